#pragma once
// The online window: what the serial port receives, either as a read-only
// terminal of the raw text or as a list of the received lines, in one frame
// outside the MDI area. Keys typed into either go to the port. Both keep
// their font in the ini file and can clear themselves and save what they
// hold as a text file. Received bytes are 8-bit text (Latin-1).
#include "LegacyLineList.h"
#include "LegacyMyFontColor.h"
#include "LegacyTextLines.h"
#include "LegacyTextView.h"
#include "LegacyToolFrame.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace legacy {

class CSerComm;

enum OnlineCommand : int {
    CM_LIST_EDIT_ITEM = 12501,
    CM_LIST_CLEAR_ALL = 12502,
    CM_LIST_SAVE_AS = 12503,
    CM_LIST_SCROLL = 12504,
    CM_LIST_FONT = 12505,
    CM_LIST_TERMINAL_MODE = 12506,
    CM_EDIT_CLEAR_ALL = 12512,
    CM_EDIT_SAVE_AS = 12513,
    CM_EDIT_FONT = 12515,
    CM_EDIT_TERMINAL_MODE = 12516,
    CM_EDIT_CLEAR = 24326,
};

// What the online windows need of the application: its serial port (or
// none), the deferred terminal switch and the terminal-mode flag. The
// default asks the running application.
struct TOnlineHost {
    std::function<CSerComm*()> port;
    std::function<void()> requestTerminalSwitch;
    std::function<bool()> terminalMode;
};
TOnlineHost& OnlineHost();
void ResetOnlineHost();

// Both clients read their font from [OnlineWindow] OnlnClnWFont and
// OnlnClnWFontH when they are made and write it there when they go.
void ReadOnlineFont(TMyFontColor& font);
void WriteOnlineFont(const TMyFontColor& font);

// Asks for a file (the .lad folder, filter of the online data, default
// extension "lad") and writes the bytes `write` hands it, a piece at a time;
// a file that cannot be written is reported as "ERROR on write the File
// '<name>'". False when cancelled or not written.
bool SaveOnlineText(QWidget* owner, const std::function<void(const std::function<void(std::string_view)>&)>& write);

// The terminal: the received text as its bytes, a line at a time (a day's
// text in about its own size), shown read-only with a caret and a selection.
class TOnlineEdit : public TTextView, public TMyFontColor {
    Q_OBJECT
public:
    explicit TOnlineEdit(QWidget* parent = nullptr);
    ~TOnlineEdit() override;

    // A received block, appended at the end as it came: each line end (CR LF,
    // a lone CR or a lone LF) breaks the line once and is kept for the saved
    // text. A selection or a caret above the last line stays where it is; a
    // caret on the last line follows the text.
    void AppendText(const char* block, int length);
    void ClearAll();
    bool SaveAs();
    void ChooseFont();
    void RequestTerminalModeSwitch();
    void Command(int id);
    // The text as it is saved: the received bytes as they came.
    std::string SavedText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ApplyFont();
    // The menu at a point of the viewport.
    void ShowMenu(QPoint at);
    // The last block ended with a CR: a line feed that begins the next one
    // belongs to it.
    bool m_endedWithCr = false;
    std::vector<TTextLines::LineEnd> m_ends;   // the line ends of the block being appended
};

// The received lines of the list, as their bytes.
class TOnlineLines : public TLineSource {
public:
    int LineCount() const override { return int(m_lines.Count()); }
    QString LineText(int index) const override { return m_lines.LineText(index); }
    TTextLines& Lines() { return m_lines; }
    const TTextLines& Lines() const { return m_lines; }

private:
    TTextLines m_lines;
};

class TOnlineListBox : public TLineListBox, public TMyFontColor {
    Q_OBJECT
public:
    // Beyond this many lines the first ones go as new ones come.
    static constexpr long long DefaultLineLimit = 2147483000LL;

    explicit TOnlineListBox(QWidget* parent = nullptr);
    ~TOnlineListBox() override;

    void AddLine(const QString& line);
    // A received line as its bytes.
    void AddLine(std::string_view bytes);
    // A note of the program's own, shown as a line and never saved as a
    // received one.
    void AddNote(std::string_view text);
    void EditItem();
    void ClearAll();
    bool SaveAs();
    void ChooseFont();
    void RequestTerminalModeSwitch();
    void Command(int id);
    bool IsScroll() const { return m_scroll; }
    void ToggleScroll() { m_scroll = !m_scroll; }
    // All received lines (not the notes), each followed by CR LF.
    std::string SavedText() const;
    void SetLineLimit(long long limit) { m_limit = limit; }
    const TTextLines& Lines() const { return m_lines.Lines(); }

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ApplyFont();
    // The menu at a point of the viewport.
    void ShowMenu(QPoint at);
    bool OnKey(QKeyEvent* event);

    TOnlineLines m_lines;
    bool m_scroll = true;
    long long m_limit = DefaultLineLimit;
};

class TOnlineClientWindow : public TToolFrame {
    Q_OBJECT
public:
    // Without a client the frame makes a line list.
    TOnlineClientWindow(QWidget* parent, const QString& title, QWidget* client);
    TOnlineEdit* Terminal() const;
    TOnlineListBox* List() const;

protected:
    void ShownOrHidden() override;
};

} // namespace legacy
