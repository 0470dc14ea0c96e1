/*
 * Registers the program's own windows with the application's static factory points: a
 * device-selection starter that reuses one dialog object, an about box shown modally, and a splash
 * window created over the frame's widget.
 */
#include "ProgramWindows.h"
#include "AboutDlg.h"
#include "DeviceSelDlg.h"
#include "MainFrame.h"
#include "SplashWnd.h"
#include "TessarinApp.h"

namespace kv::shell {

void InstallProgramWindows()
{
    CTessarinApp::SetDeviceSelectionStart(
        [](CTessarinApp& app, CMainFrame& frame, CSettingsArray& settings, bool confirmAtOnce) {
            // The dialog object is made once and kept by the application, so later starts reuse
            // it; the frame gets the same pointer before the settings and the showing.
            if (!app.deviceDialog)
                app.deviceDialog = std::make_unique<CDeviceSelDlg>();
            frame.SetDeviceSelection(app.deviceDialog.get());
            app.deviceDialog->SetSettings(&settings);
            // Started minimised or automated, or asked not to show it: the
            // dialog confirms the stored device by itself.
            if (confirmAtOnce)
                app.deviceDialog->ConfirmAtOnce(frame.GetWidget(), true);
            else
                app.deviceDialog->Show(frame.GetWidget(), true);
        });
    CTessarinApp::SetAboutBox([] {
        CWnd* main = AfxGetMainWnd();
        // Without a main window the about box opens with no parent.
        CAboutDlg about(main ? main->GetWidget() : nullptr);
        about.DoModal();
    });
    CTessarinApp::SetSplashFactory([](CMainFrame& frame) -> QWidget* { return new CSplashWnd(frame.GetWidget()); });
}

} // namespace kv::shell
