#include "ProgramMain.h"
#include "Settings.h"

int main(int argc, char** argv)
{
    return RunProgram(kv::ProgramVariant::Corvane(), argc, argv, [] { kv::SaveProcessWideSettings(); });
}
