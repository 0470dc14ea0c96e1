#include "ProgramMain.h"
#include "ProgramResources.h"
#include "Profile.h"
#include "UiServices.h"
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int RunProgram(const kv::ProgramVariant& program, int argc, char** argv,
               const std::function<void()>& beforeTeardown)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(program.ProgramName());
        kv::SetCurrentProgram(program);
        kv::resources::InstallProgramResources(program);
        kv::Profile::Current().SetRegistryKey(program.RegistryRoot(), program.ProgramName());

        QMainWindow window;
        window.setWindowTitle(program.ProgramName());
        window.resize(1024, 768);
        window.show();

        // Used by the start-up smoke test: end the event loop after a while.
        bool ok = false;
        int quitAfter = qEnvironmentVariableIntValue("KV_QUIT_AFTER_MS", &ok);
        if (ok && quitAfter >= 0)
            QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);

        rc = app.exec();
        // Settings first, while the profile and everything else still stand.
        if (beforeTeardown)
            beforeTeardown();
    }
    return rc;
}
