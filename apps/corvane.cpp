#include "ProgramMain.h"
#include "ProgramWindows.h"
#include "Settings.h"
#include "TessarinApp.h"
#include <QApplication>

int main(int argc, char** argv)
{
    return RunProgramWith(kv::ProgramVariant::Corvane(), argc, argv, [](const std::vector<std::string>& arguments) {
        int rc = 0;
        kv::shell::InstallProgramWindows();
        {
            CTessarinApp app(kv::ProgramVariant::Corvane());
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
