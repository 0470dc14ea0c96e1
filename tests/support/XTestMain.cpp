#include "TestSupport.h"

// Every test process runs against a private X server with a window manager;
// see kvtest::RunTestProgram.
int main(int argc, char** argv)
{
    return kvtest::RunTestProgram(argc, argv, kvtest::Display::XServer);
}
