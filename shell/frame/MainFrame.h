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
#include "RibbonModel.h"
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QDockWidget;
class QTimer;
class CFrameStatusBar;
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
    BOOL OnClose() override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    // Every WM_TIMER: the replay step, then the engine tick.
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

    // --- panes and status bar ---
    bool CreateDockingWindows();
    QDockWidget* GetPane(UINT paneId) const;
    CFrameStatusBar* GetStatusBar() const { return statusBar_; }
    // Recomputes the four status texts (once a second while the frame lives).
    void UpdateStatusPanes();
    // The confirmed device entry's name (the status bar's first pane).
    void SetSelectedDeviceName(const std::string& name) { selectedDeviceName_ = name; }

    // --- documents and windows ---
    bool IsTabbedMdi() const { return tabbedMdi_; }
    void OnWindowCascade();
    void OnWindowTile(bool horizontal);
    // Files dropped on the frame or handed over by another start: each opens
    // through the application, then the frame comes to the front.
    void OnDropFiles(const std::vector<std::string>& paths);
    void BringToFront();
    // A ".lad" file is replayed instead of opened as a document.
    BOOL OpenLadPlayback(const std::string& path);

    // Saved docking layout and window geometry (profile section "Workspace").
    void SaveWorkspace();
    void LoadWorkspace();

private:
    class EngineHost;
    class WidgetEvents;
    void RegisterCommands();
    void CreateStatusBar();
    void ApplyTabbedMdi();
    std::string Text(UINT id) const;

    std::unique_ptr<EngineHost> engineHost_;
    std::unique_ptr<CFrameLayer> layer_;
    CRibbonBarModel ribbon_;
    CRibbonBarWidget* ribbonWidget_ = nullptr;
    CFrameStatusBar* statusBar_ = nullptr;
    std::map<UINT, QDockWidget*> panes_;
    QTimer* statusTimer_ = nullptr;
    WidgetEvents* events_ = nullptr;
    bool tabbedMdi_ = false;
    bool created_ = false;
    bool destroying_ = false;
    std::string selectedDeviceName_;
};
