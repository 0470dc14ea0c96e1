#pragma once
// Tessarin's classic windows around the shared main frame: a menu bar,
// four tool bars (a right click on any bar offers them all), a status bar,
// drop-down menus on the New and New Window buttons, and the modeless pack,
// cell, cursor and online dialogs, which the frame creates on first use,
// shows and hides, feeds, and reopens at the first timer tick when they were
// visible at the last close. The main window keeps its placement and its
// bars' layout.
#include "ClassicBars.h"
#include "ClassicMenus.h"
#include "FrameLayer.h"

#include <QPointer>

#include <array>
#include <memory>

class CAkkuInfoDlg;
class CCellInfoDlg;
class CCrsInfoDlg;
class CMainFrame;
class COnlineDlg;
class CPersistentFramePlacement;
class QMainWindow;
class QMenu;
class QMenuBar;
class QTimer;
class QToolButton;

class CClassicFrameLayer : public CFrameLayer, public QObject {
public:
    explicit CClassicFrameLayer(CMainFrame& frame);
    ~CClassicFrameLayer() override;

    // --- CFrameLayer ---
    bool Create() override;
    void ActivateFrame(int showCommand) override;
    void OnTimer() override;
    void OnCloseAsked() override;
    void SavePlacement() override;
    void Destroy() override;
    void SetStatusPaneText(UINT paneId, const std::string& text) override;
    void UpdateStatusPanes() override;
    void ShowPackInfo(int index) override { ShowPackInfo(index, false); }
    void ShowPackValues(int index, const CAkkuDataClw& row) override;
    void ShowCellValues(const CAkkuDataCellInfoData& cells) override;
    void EchoTerminal(const std::string& text) override;
    void EchoList(const std::string& text) override;
    void EchoTerminalNote(const std::string& text, bool afterLoneCr) override;
    void EchoListNote(const std::string& text) override;

    // --- the dialogs: made on first use; forced: shown, else shown when
    // hidden and hidden when shown ---
    void ShowPackInfo(int index, bool force);
    void ShowCellInfo(bool force);
    void ShowCursorInfo(bool force);
    void ShowOnlineInfo(bool force);
    CAkkuInfoDlg* GetPackDialog(int index) const;
    CCellInfoDlg* GetCellDialog() const;
    CCrsInfoDlg* GetCursorDialog() const;
    COnlineDlg* GetOnlineDialog() const;

    // --- bars and menus ---
    CClassicToolBar* GetBar(UINT barId) const;
    CClassicStatusBar* GetStatusBar() const { return statusBar_; }
    QMenuBar* GetMenuBar() const;
    const ClassicMenu& GetMenu() const { return menu_; }
    // The New and New Window buttons' menus at the button's lower left corner.
    void OnToolBarDropDown(UINT buttonId, QToolButton* button);
    // The bars' menu at a screen position.
    void ShowToolbarsMenu(const QPoint& globalPos);
    // Enables and checks the bars' buttons and shows the serial activity.
    void UpdateBars();
    bool IsFirstTickDone() const { return firstTickDone_; }

    // The sections the dialogs keep their visibility in.
    static std::string PackSection(int output);
    static constexpr const char* CellSection = "Cells Info";
    static constexpr const char* CursorSection = "Cursor Info";
    static constexpr const char* OnlineSection = "Online Info";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RegisterCommands();
    bool CreateBars();
    void BuildMenuBar();
    // The open windows in the Window menu as it opens.
    void ListOpenWindows(QMenu& windows);
    void RunCommand(UINT id);
    void ToggleBar(QWidget* bar);
    template <class Dialog, class... Args>
    Dialog* Made(QPointer<Dialog>& dialog, Args... args);
    COnlineDlg* MadeOnlineDialog();
    void OpenContextMenu(QWidget* target);

    CMainFrame& frame_;
    QMainWindow* window_ = nullptr;
    std::unique_ptr<CPersistentFramePlacement> placement_;
    std::vector<CClassicToolBar*> bars_;
    CClassicStatusBar* statusBar_ = nullptr;
    QTimer* updateTimer_ = nullptr;
    int updateCount_ = 0;
    ClassicMenu menu_;
    std::array<QPointer<CAkkuInfoDlg>, 3> packs_;
    QPointer<CCellInfoDlg> cell_;
    QPointer<CCrsInfoDlg> cursor_;
    QPointer<COnlineDlg> online_;
    bool firstTickDone_ = false;
};

namespace kv::classic {
// Tessarin's main frame builds these windows in place of ribbon and panes.
void InstallClassicFrameLayer();
} // namespace kv::classic
