#pragma once
// The application object of Corvane and Tessarin: it reads the command line,
// fixes the profile root, builds the document templates and the main frame,
// registers the file types with the user's desktop, takes or hands over a
// file the desktop gave it, opens the file named on the command line and
// starts the device selection. It also owns the application's commands
// (About, New, Open, Print Setup, Close All, Close All without Save, Save All).
// Every dialog goes through the UI seam, so a start never blocks a test.
#include "AkkuCommandLineInfo.h"
#include "DocView.h"
#include "ProgramVariant.h"
#include "Settings.h"
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDeviceSelDlg;
class CMainFrame;
class CShellOpenServer;
namespace kv {
class DesktopDatabase;
}

class CTessarinApp : public CWinApp {
public:
    explicit CTessarinApp(const kv::ProgramVariant& program = kv::CurrentProgram());
    ~CTessarinApp() override;

    // The arguments after the program name (before InitInstance).
    void SetCommandLine(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    // The start-up sequence; FALSE ends the program (see GetExitCode).
    BOOL InitInstance() override;
    int ExitInstance() override;
    // 0 after a start that ended as it should (registration, hand-over,
    // printing, uninstalling); 1 when the start failed.
    int GetExitCode() const { return exitCode_; }
    const CAkkuCommandLineInfo& GetCommandLineInfo() const { return cmdInfo_; }
    CMainFrame* GetMainFrame() const { return mainFrame_; }

    // The shell command: open, DDE (the file was taken or handed over before),
    // print, register, unregister. FALSE ends the program.
    BOOL ProcessShellCommand(CAkkuCommandLineInfo& info);
    CDocManager* CreateDocManager() override;
    // The application's own open dialog (filters, remembered filter, folder).
    BOOL DoPromptFileName(std::string& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                          CDocTemplate* tmpl) override;

    // The administrator environment test: TRUE when the user name equals the
    // profile's administrator name (any case) and the registered organisation
    // equals its company exactly. Linux has no registered organisation, so
    // the default provider answers none and the test FALSE. Corvane never asks.
    BOOL IsAdminEnvironment();
    BOOL GetRegisteredOrganization(std::string& organization);

    // Commands.
    void OnAppAbout();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnCloseAll();
    void OnCloseAllWithoutSave();
    void OnSaveAll();
    void OnUpdateFileNew(CCmdUI* cmdUI);
    void OnUpdateCloseAll(CCmdUI* cmdUI);
    void OnUpdateSaveAll(CCmdUI* cmdUI);

    // Registers the document types with the user's desktop (silently; a type
    // that cannot be registered is skipped).
    void RegisterShellFileTypes();
    CDocTemplate* listTemplate = nullptr;      // 130 with the value list; not registered, owned here
    CDocTemplate* onlineTemplate = nullptr;    // 134
    CDocTemplate* parameterTemplate = nullptr; // 144
    CSettingsArray startSettings;
    // The device selection (made by the start-up's device selection when it runs).
    std::unique_ptr<CDeviceSelDlg> deviceDialog;
    CBoolSetting showDevSelOnStart{0};
    CBoolSetting newVantorParameter{0};
    int CurrentApplicationLook = 0;
    BOOL highColourIcons = TRUE;
    // The frame starts minimised (the desktop has no such start option here;
    // a caller that wants the minimised start sets it).
    bool startMinimized = false;

    // --- seams ---
    // The start-up device selection (start-up mode; confirmAtOnce: the dialog
    // confirms the stored device kind by itself). Does nothing until the
    // device selection dialog plugs in here.
    using DeviceSelectionStart =
        std::function<void(CTessarinApp& app, CMainFrame& frame, CSettingsArray& settings, bool confirmAtOnce)>;
    static void SetDeviceSelectionStart(DeviceSelectionStart start);
    // The user name and the registered organisation of the machine (empty: none).
    using TextProvider = std::function<std::string()>;
    static void SetUserNameProvider(TextProvider provider);
    static void SetOrganizationProvider(TextProvider provider);
    // The desktop that the file types are registered with (null: the real one).
    static void SetDesktopDatabase(kv::DesktopDatabase* database);
    // The about box (null: the default message).
    static void SetAboutBox(std::function<void()> show);
    // Tessarin's start-up picture over the frame (null: none). It closes at
    // the first tick of its own timer, or at the first key or mouse press
    // before that. (The idle limit of 2501 ms that would close it too never
    // comes first.)
    using SplashFactory = std::function<QWidget*(CMainFrame& frame)>;
    static void SetSplashFactory(SplashFactory factory);
    static constexpr int kSplashTimerMilliseconds = 500;
    bool IsSplashShown() const;
    void CloseSplash();
    // Since the end of a Tessarin start (the splash time is measured from it).
    const QElapsedTimer& GetStartTime() const { return startTime_; }

private:
    class SplashCloser;
    void ShowSplash();
    void RegisterCommands();
    bool CreateDocumentTemplates();
    bool OfferFileToRunningProgram();
    void StartShellOpenServer();
    void UnregisterDesktop();
    std::string SocketName() const;

    const kv::ProgramVariant& program_;
    std::vector<std::string> arguments_;
    CAkkuCommandLineInfo cmdInfo_;
    CMainFrame* mainFrame_ = nullptr;
    std::unique_ptr<CShellOpenServer> openServer_;
    QPointer<QWidget> splash_;
    std::unique_ptr<SplashCloser> splashCloser_;
    QElapsedTimer startTime_;
    int exitCode_ = 0;
    int openFilterIndex_ = -1;     // remembered between calls without a template
    int templateFilterIndex_ = -1; // ... and with one
};

// The application object as CTessarinApp (null when there is none or another).
CTessarinApp* TheTessarinApp();

namespace kv::shell {
// One run of Corvane or Tessarin with the arguments after the program name:
// the start, `eventLoop` when the start succeeded (the application's event
// loop; it returns the exit code), the application's end, the process-wide
// settings while everything else still stands, and the application object.
// The settings of the end wait for a turn of the event loop that no longer
// comes: they are written last, while a message saying that they could not
// be kept still reaches the user.
int RunApplication(const kv::ProgramVariant& program, std::vector<std::string> arguments,
                   const std::function<int()>& eventLoop);
} // namespace kv::shell
