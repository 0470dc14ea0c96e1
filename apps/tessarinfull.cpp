#include "LegacyMirelApp.h"
#include "LegacyProgramWindows.h"
#include "ProgramResources.h"
#include "ProgramVariant.h"

// TessarinFull: the legacy program's own entry on its application object.
int main(int argc, char** argv)
{
    kv::SetCurrentProgram(kv::ProgramVariant::TessarinFull());
    kv::resources::InstallProgramResources(kv::ProgramVariant::TessarinFull());
    legacy::InstallLegacyWindows();
    return legacy::OwlMain(argc, argv);
}
