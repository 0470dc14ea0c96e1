#include "ShellProgram.h"
#include "ProgramMain.h"
#include "ProgramWindows.h"
#include "Profile.h"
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
        return kv::shell::RunApplication(program, arguments, [] { return QApplication::exec(); });
    });
}
