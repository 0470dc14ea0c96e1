#include "ProgramMain.h"
#include "Settings.h"

int main(int argc, char** argv)
{
    return RunProgram(kv::ProgramVariant::Tessarin(), argc, argv, [] { kv::SaveProcessWideSettings(); });
}
