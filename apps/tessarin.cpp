#include "ClassicFrameLayer.h"
#include "ProgramMain.h"
#include "Settings.h"
#include "TessarinApp.h"
#include <QApplication>

// Tessarin: Corvane's core with the classic windows (menus, tool bars, status
// bar, modeless info and online dialogs) in place of ribbon and panes.
int main(int argc, char** argv)
{
    return RunProgramWith(kv::ProgramVariant::Tessarin(), argc, argv, [](const std::vector<std::string>& arguments) {
        kv::classic::InstallClassicFrameLayer();
        int rc = 0;
        {
            CTessarinApp app(kv::ProgramVariant::Tessarin());
            app.SetCommandLine(arguments);
            if (app.InitInstance()) {
                rc = QApplication::exec();
                app.ExitInstance();
            } else {
                app.ExitInstance();
                rc = app.GetExitCode();
            }
            // Settings first, while the profile and everything else still stand.
            kv::SaveProcessWideSettings();
        }
        return rc;
    });
}
