#pragma once
// TessarinFull's windows as the application sees them: the document
// templates with their views, the main menu with its command table and
// accelerators, the pack, cell and cursor info windows, the online window,
// the replay progress, the recording info, printing, the splash and the
// about box. The application calls the hooks; the command table calls the
// windows back.
#include "LegacyWindowsHooks.h"

#include <QPointer>

#include <memory>

class CDocument;
class CMDIFrameWnd;
class QWidget;

namespace legacy {

class TAkkuInfoClientWindow;
class TCellInfoDlg;
class TCursorInfoClientWindow;
class TLadFileReadDlg;
class TMainCommands;
class TMirelPrinting;
class TOnlineClientWindow;
class TOnlineEdit;
class TOnlineListBox;
class TSplashWin;

class TProgramWindows : public TLegacyWindows {
public:
    TProgramWindows();
    ~TProgramWindows() override;

    bool AddDocTemplates(TMirelApp& app) override;
    void FrameCreated(TMirelApp& app) override;
    void ShowSplash(TMirelApp& app) override;

    void CreateInfoWindows(TMirelApp& app) override;
    void CreateOnlineWindow(TMirelApp& app) override;
    void SwitchTerminalMode(TMirelApp& app) override;
    bool IsCellDialogVisible() override;
    bool IsCursorInfoVisible() override;
    bool IsOnlineWindowVisible() override;

    void ShowPackInfo(int index) override;
    void ShowPackRow(int index, const TAkkuDataClw& row) override;
    void ShowCellInfo(const CAkkuDataCellInfoData& cells) override;
    void ShowCursorInfo(const TAkkuInfo& info) override;
    void EchoRawBlock(const char* block, int length) override;
    void EchoLine(const char* line) override;
    void EchoNote(const char* note) override;

    bool BeginReplayProgress(uint64_t size) override;
    bool UpdateReplayProgress(uint64_t position) override;
    bool IsReplayStopped() override;
    void FocusReplayProgress() override;
    void EndReplayProgress() override;

    void RecordingInfo(TDrawDocument& document) override;

    // --- for the command table and the tests
    QWidget* MainWindow() const;
    TAkkuInfoClientWindow* PackFrame(int index) const;
    TCursorInfoClientWindow* CursorFrame() const;
    TCellInfoDlg* CellDialog() const;
    TOnlineClientWindow* OnlineFrame() const;
    TOnlineListBox* OnlineList() const;
    TOnlineEdit* OnlineTerminal() const;
    TLadFileReadDlg* ReplayProgress() const;
    TSplashWin* Splash() const;
    TMirelPrinting* Printing() const;
    TMainCommands* Commands() const { return m_commands.get(); }
    // The "Cells" dialog, made on first use, shown (hidden while the main
    // window is minimised) and given the focus.
    void ShowCellDialog();
    // The online window with the client the terminal mode asks for, made
    // when there is none, shown and given the focus.
    void ShowOnlineWindow();
    // Destroys the online window and its client (their font and place are written).
    void DestroyOnlineWindow();
    // The main menu again (after a language switch or a new active view).
    void RebuildMenu();
    // The current document of the active child window.
    CDocument* CurrentDocument() const;

private:
    void MakeCursorWindow(bool show);

    TMirelApp* m_app = nullptr;
    QPointer<TAkkuInfoClientWindow> m_packs[3];
    QPointer<TCursorInfoClientWindow> m_cursor;
    QPointer<TCellInfoDlg> m_cells;
    QPointer<TOnlineClientWindow> m_online;
    QPointer<TLadFileReadDlg> m_progress;
    QPointer<TSplashWin> m_splash;
    std::unique_ptr<TMainCommands> m_commands;
    std::unique_ptr<TMirelPrinting> m_printing;
    CMDIFrameWnd* m_printingFrame = nullptr;
    bool m_menuRebuildPending = false;
};

// The installed windows (null before InstallLegacyWindows).
TProgramWindows* ProgramWindows();
// Installs the diagram's chart, the windows library and its graph services.
// Call once before the application object is made.
void InstallLegacyWindows();

} // namespace legacy
