#pragma once
// The two views of Tessarin's online dialog, built on the output pane's
// widgets: the list of received lines and the read-only terminal of the raw
// received text. Keys typed into either go to the device one by one (none
// while a firmware update or parameter transfer is busy; a character beyond
// the 8-bit set has no byte for the device and is refused with a beep). Both
// save their content as 8-bit text, one byte per character.
#include "OutputEdit.h"
#include "OutputList.h"

#include <functional>
#include <string>

class CFile;
class COnlineDlg;

constexpr UINT IDC_ONLINE_LIST = 1035;
constexpr UINT IDC_ONLINE_TERMINAL = 1062;
constexpr UINT ID_ONLINE_SAVE_AS = 32866;
constexpr UINT ID_ONLINE_FONT = 32867;
constexpr UINT ID_ONLINE_TERMINAL_MODE = 32868;
constexpr UINT ID_ONLINE_CLEAR_ALL = 32865;
constexpr UINT ID_ONLINE_EDIT_ITEM = 32864;
constexpr UINT ID_ONLINE_SCROLL = 32926;

namespace OnlineSave {
// Puts a view's bytes into the chosen file.
using Writer = std::function<void(CFile& file)>;
// The save dialog of the online views (filters of string 154, default
// extension "lad", overwrite question) starting in `folder`; only then
// `write` puts the view's bytes, one per character, into the file through a
// safe file write, under the wait cursor. A failed write is reported; the
// chosen path on success, empty otherwise.
std::string SaveText(const Writer& write, int& filterIndex, const std::string& folder, QWidget* parent);
// The list's received lines, each with CR LF, a piece at a time (the
// program's notes are left out); `progress` hears how far it got (percent)
// after every piece.
void WriteLines(CFile& file, const COutputList& list, const std::function<void(int percent)>& progress = {});
// Sends a typed character to the dialog's device; false when it was refused.
bool SendKey(COnlineDlg* dialog, QChar character);
} // namespace OnlineSave

class COnlineListBox : public COutputList {
public:
    explicit COnlineListBox(COnlineDlg& dialog, QWidget* parent = nullptr);
    void SaveAs();
    // The filter chosen last in the list's save dialog (kept for the run).
    static int& FilterIndex();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void SendTypedKey(QChar character) override;

private:
    COnlineDlg& dialog_;
};

class COnlineRichEditCtrl : public COutputEdit {
public:
    explicit COnlineRichEditCtrl(COnlineDlg& dialog, QWidget* parent = nullptr);
    void SaveAs();
    static int& FilterIndex();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void SendTypedKey(QChar character) override;
    void ShowWork(int percent) const override;
    void EndWork() const override;

private:
    COnlineDlg& dialog_;
};
