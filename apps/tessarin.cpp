#include "ClassicFrameLayer.h"
#include "ShellProgram.h"

// Tessarin: Corvane's core with the classic windows (menus, tool bars, status
// bar, modeless info and online dialogs) in place of ribbon and panes.
int main(int argc, char** argv)
{
    return RunShellProgram(kv::ProgramVariant::Tessarin(), argc, argv, [] { kv::classic::InstallClassicFrameLayer(); });
}
