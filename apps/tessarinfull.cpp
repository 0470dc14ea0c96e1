#include "ProgramMain.h"

int main(int argc, char** argv)
{
    return RunProgram(kv::ProgramVariant::TessarinFull(), argc, argv);
}
