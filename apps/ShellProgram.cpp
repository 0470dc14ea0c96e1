#include "ShellProgram.h"
#include "ProgramMain.h"
#include "ProgramWindows.h"
#include "Profile.h"
#include "Settings.h"
#include "TessarinApp.h"
#include <QApplication>

int RunShellProgram(const kv::ProgramVariant& program, int argc, char** argv,
                    const std::function<void()>& beforeStart)
{
    return RunProgramWith(program, argc, argv, [&](const std::vector<std::string>& arguments) {
        kv::shell::InstallProgramWindows();
        // The settings written in one go (start-up, a dialog's OK, exit)
        // reach the profile file as one replacement.
        kv::Profile::Current().SetWriteCoalescing(true);
        if (beforeStart)
            beforeStart();
        int rc = 0;
        {
            CTessarinApp app(program);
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
