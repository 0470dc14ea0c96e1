#pragma once
// The main window: an MDI frame (a QMainWindow with a QMdiArea, in tab
// mode when "Settings"/"MDITabs" is on at creation) with Corvane's ribbon, six
// dockable panes and a status bar, or, for a program without them, the
// layer that stands in their place (Tessarin's classic windows). It is the
// online engine as well: the engine chain is its second base, its timer
// drives the serial link from the frame's creation on, and it answers the
// engine's callbacks.
#include "DocView.h"
#include "EngineHost.h"
#include "FrameLayer.h"
#include "MainAkku.h"
#include "MainFirmUpd.h"
#include "OutputWnd.h"
#include "RibbonModel.h"
#include "ScreenKeeper.h"
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QDockWidget;
class QMainWindow;
class QTimer;
class CFrameStatusBar;
class CPaneDocking;
class CRibbonBarWidget;

// The MDI frame base. In Corvane it adds nothing but the layout revision;
// Tessarin's frame keeps its window placement through it.
class CPersistentMDIFrameWnd : public CMDIFrameWnd {
public:
    static void SetLayoutRevision(int revision);
    static int GetLayoutRevision();

protected:
    int persistent_ = 1;
};

// The file-type filters last chosen in the recording and the replay dialogs
// (0-based, for the program's run).
extern int RecordingFilterIndex;
extern int ReplayFilterIndex;

class CDeviceSelDlg;
class CVantorSheet;
class CFirmwareDialogOwner;
class CLadFileReadWnd;
namespace kv::shell {
struct FrameCommandState;
}

class CMainFrame : public CPersistentMDIFrameWnd, public CMainAkku {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds the window and runs the creation steps; FALSE on failure.
    BOOL LoadFrame();
    // The creation steps: 0, or -1 when one failed.
    int OnCreate();
    // Stops the engine and saves the workspace before the window goes.
    BOOL DestroyWindow() override;
    // WM_CLOSE: asks before it ends a connection that is in use.
    BOOL OnClose() override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    // Every WM_TIMER, whatever its id: the replay's lines, the firmware
    // dialog, then the engine tick.
    void OnTimer(UINT_PTR id) override;
    bool IsCreated() const { return created_; }
    // Shows the window (SW_* command); a layer restores its kept placement
    // at the first call.
    void ActivateFrame(int showCommand = -1) override;
    // The layer's commands first, then the frame's routing.
    BOOL OnCmdMsg(UINT id, CCmdUI* cmdUI) override;
    // The classic windows in place of ribbon and panes (null in Corvane).
    CFrameLayer* GetLayer() const { return layer_.get(); }

    // --- engine callbacks the layer shows ---
    void ShowPackValues(int index, const CAkkuDataClw& row) override;
    void ShowCellValues(const CAkkuDataCellInfoData& cells) override;
    // Runs once the window is gone (the application ends its event loop there).
    std::function<void()> onDestroyed;

    // The frame's title text (the window text without the active document):
    // the program's name, or the recording's or the replay's title.
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& title);
    std::string AppName() const;

    // --- application looks (commands 205 to 219) ---
    void OnApplicationLook(UINT id);
    void OnUpdateApplicationLook(CCmdUI* cmdUI);
    UINT GetApplicationLook() const;

    // --- ribbon ---
    void BuildRibbon();
    // creation 1: while the frame is made; 0: a rebuild after the device kind changed.
    void BuildHomeCategory(int creation);
    void BuildPresetsCategory();
    void BuildViewCategory();
    void AddVantorPanel(CRibbonCategory& category);
    void AddBalancerPanel(CRibbonCategory& category);
    // Removes the category named by the string (without '&', up to its line break).
    bool RemoveRibbonCategory(UINT stringId);
    // The device kind changed: the Home category anew.
    void RebuildHomeCategory();
    CRibbonBarModel& GetRibbon() { return ribbon_; }
    CRibbonBarWidget* GetRibbonWidget() const { return ribbonWidget_; }
    // Asks the update routing for every ribbon element now.
    void UpdateRibbonStates();
    // An accelerator's key: its command runs when its rule enables it, as a menu item would.
    void RunAccelerator(UINT id);

    // --- panes and status bar ---
    // Ribbon, status bar and panes of a program that has them, then the stored layout.
    bool CreateRibbonAndPanes(QMainWindow* window);
    bool CreateDockingWindows();
    // The panes' small window icons (shown on their tabs).
    void SetDockingWindowIcons();
    QDockWidget* GetPane(UINT paneId) const;
    // Auto-hide and smart docking of the panes (null without panes).
    CPaneDocking* GetPaneDocking() const { return docking_; }
    // A pane as its view command sees it (a collapsed pane counts while its tab shows).
    bool IsPaneShown(UINT paneId) const;
    // F6 (forward) and Shift+F6: the keyboard to the next of the active
    // document window and the panes a user sees, in PaneRing's order and
    // round, from the frame or a floating pane.
    void OnNextPane(bool forward);
    // The active document window, then the shown panes from the top of the
    // screen and from the left.
    std::vector<QWidget*> PaneRing() const;
    // The output pane while it exists.
    COutputWnd* GetOutputPane() const { return outputPane_.data(); }
    CFrameStatusBar* GetStatusBar() const { return statusBar_; }
    // Recomputes the four status texts (once a second while the frame lives).
    void UpdateStatusPanes();
    // The confirmed device entry's name (the status bar's first pane).
    void SetSelectedDeviceName(const std::string& name) { selectedDeviceName_ = name; }
    const std::string& GetSelectedDeviceName() const { return selectedDeviceName_; }

    // --- documents and windows ---
    bool IsTabbedMdi() const { return tabbedMdi_; }
    void OnWindowNew();
    void OnWindowArrange();
    void OnWindowCascade();
    void OnWindowTile(bool horizontal);
    void OnWindowManager();
    void OnNewListWindow();
    // Files dropped on the frame or handed over by another start: each opens
    // through the application, then the frame comes to the front.
    void OnDropFiles(const std::vector<std::string>& paths);
    void BringToFront();

    // --- online-data files ---
    // Starts a replay of `path`; FALSE (with a beep) while a pack slot is
    // used or a recording is open, FALSE (with the file's error) when the
    // file cannot be opened.
    BOOL OpenLadPlayback(const std::string& path);
    // One replay step: true when a line was passed on.
    bool PlayBackLadLine();
    void OnReadOnlineData();
    void OnStartRecording();
    void OnCloseRecording();
    void OnSaveOnlineDataAs();
    // The replay's progress window while a replay runs; null otherwise.
    CLadFileReadWnd* GetReplayWindow() const;

    // --- the command table ---
    // What the command rules look at, now.
    kv::shell::FrameCommandState CommandState();
    // Runs a command of the table; a command whose rule disables it does nothing.
    void RunFrameCommand(UINT id);
    void UpdateFrameCommand(CCmdUI* cmdUI);

    // --- panes, info and settings commands ---
    void OnTogglePane(UINT paneId);
    void OnToggleStatusBar();
    void OnPackInfoTimeSec();
    void OnCursorInfoTimeSec();
    void OnOptions();
    void OnCheckForUpdates();
    void OnPortProperties();
    void OnSendMail();
    void OnTerminalMode();

    // --- device kind, controller and firmware ---
    // The application's device selection dialog (not owned; null: none).
    void SetDeviceSelection(CDeviceSelDlg* dialog) { deviceSelection_ = dialog; }
    CDeviceSelDlg* GetDeviceSelection() const { return deviceSelection_; }
    // WM_SELECT_DEVICE (DeviceSelDlg.h).
    LRESULT OnSelectDevice(WPARAM wParam, LPARAM lParam);
    void OnDeviceSelection();
    void OnFirmwareUpdate();
    void OnVantorProperties();
    void OnNewVantorParameter();
    void OnReadConfig();
    void OnWriteConfig();
    void OnResetConfig();
    void OnBalancerCommand(UINT id);
    bool IsVantorSheetOpen() const;
    CVantorSheet* GetVantorSheet() const { return vantorSheet_.get(); }
    bool IsFirmwareDialogShown() const;
    // The firmware update installed on the frame's engine.
    CMainFirmUpd& GetFirmware() const { return *firmware_; }
    // The firmware dialog's owner (the dialog exists while the update holds a path or an image).
    CFirmwareDialogOwner* GetFirmwareDialogOwner() const { return firmwareDialog_.get(); }

    // --- diagrams and presets ---
    void OnNewPackOnline(int output);
    void OnAutoWindow(int output);
    void OnGraphSelection(int output);
    void OnGraphDesign(int output);
    // All ten range indices of the output's current selection := mode (0 Fit, 1..6 A..F).
    void OnGraphRange(int output, int mode);
    void OnGridToggle(int axisKind);
    void OnUcellLevel();
    void OnColors(bool cells);
    void OnPenSize(bool cells);
    void OnGraphDrawMode();
    void OnTrickle();
    void OnDontSavePacks();

    // --- engine slots the frame implements ---
    CTessarinDoc* CreatePackDocument(int n) override;
    void EchoDatafile(const std::string& text) override;
    void ShowReport(const std::string& text) override;
    void OnRecordingStopped() override;

    // Saved docking layout and window geometry (profile section "Workspace").
    void SaveWorkspace();
    void LoadWorkspace();

protected:
    void OnReplayEnd() override;

private:
    class EngineHost;
    class WidgetEvents;
    class PreTranslate;
    void RegisterCommands();
    void RegisterCommandTable();
    void CreateStatusBar();
    void ApplyTabbedMdi();
    void UpdateFirmwareDialog();
    // The message to the views of every firmware container document.
    void BroadcastToContainers(UINT message, LPARAM lParam);
    void CloseReplayWindow();
    std::string Text(UINT id) const;

    std::unique_ptr<EngineHost> engineHost_;
    std::unique_ptr<CMainFirmUpd> firmware_;
    std::unique_ptr<CFrameLayer> layer_;
    std::unique_ptr<CFirmwareDialogOwner> firmwareDialog_;
    CRibbonBarModel ribbon_;
    CRibbonBarWidget* ribbonWidget_ = nullptr;
    CPaneDocking* docking_ = nullptr;
    CFrameStatusBar* statusBar_ = nullptr;
    std::map<UINT, QDockWidget*> panes_;
    QTimer* statusTimer_ = nullptr;
    WidgetEvents* events_ = nullptr;
    QPointer<QWidget> replayWindow_;
    std::unique_ptr<CVantorSheet> vantorSheet_;
    QPointer<COutputWnd> outputPane_;
    // Floating panes of the stored layout, shown with the frame, and the
    // places the user left them at.
    std::vector<QPointer<QDockWidget>> floatingAtStart_;
    std::map<QDockWidget*, QRect> panePlacesAtStart_;
    // The places the user chose for the frame and the floating panes, kept
    // stored while the program moves them off a monitor that went away.
    std::unique_ptr<kv::KeptPlace> frameKept_;
    std::map<QDockWidget*, std::unique_ptr<kv::KeptPlace>> paneKept_;
    kv::KeptPlace& KeptOf(QWidget* window);
    CDeviceSelDlg* deviceSelection_ = nullptr;
    bool tabbedMdi_ = false;
    bool created_ = false;
    bool destroying_ = false;
    std::string title_;
    std::string selectedDeviceName_;
};
