#pragma once
// Tessarin's modeless "Online Data" window: what the attached device sends,
// either as a list of received lines or as a read-only terminal of the raw
// received text ("Presets"/"TerminalMode" chooses; command 32868 switches
// and carries the content over). Keys typed into either view go to the
// device. Both views can be cleared, saved and given another font, which is
// kept in "Online Info" ("FaceName", "LogFont").
#include "MyFontColor.h"
#include "OnlineViews.h"
#include "PersistentDialog.h"

#include <string>

class CMainVantor;
class QProgressBar;

constexpr UINT IDD_ONLINE_INFO = 170;

class COnlineDlg : public CPersistentDialog, public CMyFontColor {
public:
    static constexpr const char* Section = "Online Info";
    static constexpr int TextLimit = COutputEdit::TextLimit;

    // title: the window's title (null: the layout's).
    COnlineDlg(QWidget* parent, const char* title);
    // Stores the font.
    ~COnlineDlg() override;

    BOOL OnInitDialog() override;
    // Nonzero: the terminal shows (enabled, focused), the list hides; 0: the reverse.
    void ShowMode(int mode);
    bool IsTerminalMode() const { return terminalMode_; }
    // Received lines (list mode only) and received text (terminal mode only),
    // UTF-8 with one character per received byte.
    void AddListLine(const std::string& text);
    void AppendTerminalText(const std::string& text);
    // The program's notes on the received data, in the active view as whole
    // lines of their own, never saved as received lines.
    void AddListNote(const std::string& text);
    void AppendTerminalNote(const std::string& text, bool afterLoneCr);
    // The active view holds nothing.
    bool IsEmpty() const;
    // Command 32868: carries the content over to the other view and switches.
    void ToggleMode();
    // Enter not taken by a view: in list mode a carriage return for the device.
    void OnOK();
    // Escape: to the active view (the list sends it; the terminal does not).
    void OnCancel();
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

    // The engine the typed keys go to (null: the main window's, when it has one).
    void SetEngine(CMainVantor* engine) { engine_ = engine; }
    CMainVantor* GetEngine() const;
    COnlineListBox* List() const { return list_; }
    COnlineRichEditCtrl* Terminal() const { return terminal_; }
    // The font shown: the font part's, or the system's fixed-pitch face when
    // the named one is not installed.
    QFont ShownFont() const;
    // The bar over the foot of the views while saving or clearing a long
    // text: drawn at once (percent < 0: no measure); EndWork takes it away.
    void ShowWork(int percent);
    void EndWork();
    QProgressBar* WorkBar() const { return workBar_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RegisterCommands();
    void ApplyFont();
    void PlaceWorkBar();

    std::string title_;
    bool terminalMode_ = false;
    COnlineListBox* list_ = nullptr;
    COnlineRichEditCtrl* terminal_ = nullptr;
    QProgressBar* workBar_ = nullptr;
    CMainVantor* engine_ = nullptr;
};
