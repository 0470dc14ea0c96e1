/*
 * Sets up the process in a fixed order: the platform, the application object, the current variant,
 * its resources and its profile key. Only after that does it hand control to the caller's body.
 */
#include "ProgramMain.h"
#include "ProgramResources.h"
#include "Profile.h"
#include <QApplication>
#include <QTimer>

int RunProgramWith(const kv::ProgramVariant& program, int argc, char** argv,
                   const std::function<int(const std::vector<std::string>& arguments)>& body)
{
    // When there is no display and no chosen platform, Qt runs offscreen. This has to be set
    // before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(program.ProgramName());
    // Closing the last window never quits, so only an explicit quit ends the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    kv::SetCurrentProgram(program);
    kv::resources::InstallProgramResources(program);
    kv::Profile::Current().SetRegistryKey(program.RegistryRoot(), program.ProgramName());

    // Used by the start-up smoke tests: end the event loop after a while.
    bool ok = false;
    // If KV_QUIT_AFTER_MS is unset, unparsable or negative, no timer is set; 0 quits at the first
    // loop turn.
    int quitAfter = qEnvironmentVariableIntValue("KV_QUIT_AFTER_MS", &ok);
    if (ok && quitAfter >= 0)
        QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);

    std::vector<std::string> arguments;
    // argv[0], the program name, is skipped.
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return body(arguments);
}
