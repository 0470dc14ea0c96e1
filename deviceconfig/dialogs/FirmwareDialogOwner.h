#pragma once
// The main frame's share of the firmware update: the firmware dialog exists
// while the engine has a path or an image (checked on every timer tick,
// before the engine's tick) and shows what the engine's display slots say;
// the dialog's two messages reach the engine as Cancel and OnProceed.
//
// A frame keeps one of these, calls UpdateLifetime from its WM_TIMER handler,
// forwards its CEngineHost firmware slots to the methods of the same name and
// installs the message handlers once.
#include "WinTypes.h"

#include <memory>
#include <string>

class CFirmwareClock;
class CFirmwareUpdateDlg;
class CMainFirmUpd;
class CWnd;
class QWidget;

class CFirmwareDialogOwner
{
public:
    // frame: the owner the dialog posts to; parent: the dialog's parent widget.
    explicit CFirmwareDialogOwner(CWnd* frame, QWidget* parent = nullptr);
    ~CFirmwareDialogOwner();
    CFirmwareDialogOwner(const CFirmwareDialogOwner&) = delete;
    CFirmwareDialogOwner& operator=(const CFirmwareDialogOwner&) = delete;

    // Creates and shows the dialog while the engine has a path or an image;
    // otherwise hides and destroys one that exists.
    void UpdateLifetime(const CMainFirmUpd& engine);
    CFirmwareUpdateDlg* GetDialog() const { return m_dialog.get(); }
    // The clock a new dialog's statistics read (tests).
    void SetClock(CFirmwareClock* clock) { m_clock = clock; }

    // WM_FIRMWARE_CLOSE and WM_FIRMWARE_PROCEED of `frame` go to the engine.
    static void InstallMessageHandlers(CWnd& frame, CMainFirmUpd& engine);

    // The engine's display slots (each does nothing without a dialog).
    void OnUpdateAnimate(int flag);
    void OnUpdateFinished();
    void OnUpdateTotalCounts(int pages, int lines, int bytes);
    void OnUpdateSentCounts(int pages, int lines, int bytes);
    void OnUpdateLanguage(const std::string& text);
    void OnUpdateStatus(const std::string& text);
    void OnUpdateInfoText(const std::string& text, int from, int to);
    void OnUpdateListTitle(const std::string& text);
    void OnUpdateCountdown(long seconds, bool closing);

private:
    CWnd* m_frame;
    QWidget* m_parent;
    CFirmwareClock* m_clock = nullptr;
    std::unique_ptr<CFirmwareUpdateDlg> m_dialog;
};
