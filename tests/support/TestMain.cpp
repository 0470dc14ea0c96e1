#include "TestSupport.h"

// Every test process runs offscreen; see kvtest::RunTestProgram.
int main(int argc, char** argv)
{
    return kvtest::RunTestProgram(argc, argv, kvtest::Display::Offscreen);
}
