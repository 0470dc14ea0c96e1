#include "ProgramMain.h"
#include "ProgramResources.h"
#include "Profile.h"
#include "UiServices.h"
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int RunProgramWith(const kv::ProgramVariant& program, int argc, char** argv,
                   const std::function<int(const std::vector<std::string>& arguments)>& body)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(program.ProgramName());
    QApplication::setQuitOnLastWindowClosed(false);
    kv::SetCurrentProgram(program);
    kv::resources::InstallProgramResources(program);
    kv::Profile::Current().SetRegistryKey(program.RegistryRoot(), program.ProgramName());

    // Used by the start-up smoke tests: end the event loop after a while.
    bool ok = false;
    int quitAfter = qEnvironmentVariableIntValue("KV_QUIT_AFTER_MS", &ok);
    if (ok && quitAfter >= 0)
        QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return body(arguments);
}

int RunProgram(const kv::ProgramVariant& program, int argc, char** argv,
               const std::function<void()>& beforeTeardown)
{
    return RunProgramWith(program, argc, argv, [&](const std::vector<std::string>&) {
        QApplication::setQuitOnLastWindowClosed(true);
        int rc = 0;
        {
            QMainWindow window;
            window.setWindowTitle(program.ProgramName());
            window.resize(1024, 768);
            window.show();
            rc = QApplication::exec();
            // Settings first, while the profile and everything else still stand.
            if (beforeTeardown)
                beforeTeardown();
        }
        return rc;
    });
}
