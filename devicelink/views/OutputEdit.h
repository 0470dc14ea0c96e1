#pragma once
// A text tab of the output pane: "Terminal" (received bytes as they come,
// typed keys go to the device) or "Datafile" (the lines of a replayed
// online-data file). Read-only; the text is appended at the end, and its
// lines are kept packed (LineTextView.h), as a session's terminal takes
// every line the device sends.
#include "LineTextView.h"
#include "MyFontColor.h"
#include "Settings.h"
#include "Window.h"

#include <QLatin1StringView>

#include <chrono>
#include <functional>

class CFile;
class COutputWnd;
class QString;

// Writes `count` lines as bytes (each character's Latin-1 code, the byte the
// device sent; '?' beyond it) into a file, a piece at a time. `line(i, text,
// end)` is asked for the lines in order: it gives the line's text and the
// line end written behind it, or false for a line not written. `progress`
// hears how far it got (percent) after every piece: a long session's text
// as one string first held the window for seconds and took twice its memory.
// Between the pieces the program's events run, so that the window stays
// drawn and answers while a long text is written (the engine's ticks, which
// append, included): `line` must find its place again in a text that grew
// meanwhile.
using SavedLine = std::function<bool(int index, QString& text, QLatin1StringView& end)>;
void WriteLinesInPieces(CFile& file, int count, const SavedLine& line,
                        const std::function<void(int percent)>& progress);

namespace OutputSave {
// True while a text of the Online Data is being written. The events that run
// between its pieces may not take the text away: clearing, cutting and
// pasting in the online texts, switching Tessarin's online view and another
// save are refused (with a beep) meanwhile.
bool IsWriting();
// Refuses with a beep while a text is being written; true when refused.
bool RefusedWhileWriting();
// Runs `then` once no text is being written any more (at once when none is).
void WhenWritten(std::function<void()> then);
} // namespace OutputSave

class COutputEdit : public CLineTextView, public CCmdTarget, public CMyFontColor
{
public:
    static constexpr int TextLimit = 0x3FFFFFFE;
    // From this many lines on, saving and clearing show the pane's work bar.
    static constexpr int LargeBlockCount = 100000;

    // controlId names the word-wrap setting ("Online Wnd"/"WordWarp%02d");
    // 0 keeps no setting (no word wrap).
    COutputEdit(int controlId, QWidget* parent = nullptr);
    ~COutputEdit() override;

    // Binds the tab to its pane: the terminal flag, fixed-pitch fonts, word wrap.
    void InitTab(COutputWnd* pane, bool terminal);
    bool IsTerminal() const { return m_terminal != 0; }
    int GetControlId() const { return m_controlId; }

    // Appends received text: backspaces are dropped, a leading line feed is
    // dropped, a final carriage return gets its line feed, so a CR LF split
    // between two blocks gives one line break. Every other line end stays as
    // it came.
    void AppendText(const QString& text);
    // A note of the program's own on the received text, as a whole line
    // behind the line break that ends the text: the terminal's text, as shown
    // and as saved, is what was received with whole note lines between its
    // lines. afterLoneCr: the text's last line end is a CR that the received
    // text does not follow with a line feed (the one added to a block's last
    // CR does not belong to it).
    void AppendNote(const QString& note, bool afterLoneCr);
    // The transformation alone (for the checks).
    static QString PrepareText(const QString& text);

    bool IsEchoOn() const { return m_echo != 0; }
    void SetEcho(bool on) { m_echo = on ? 1 : 0; }
    bool IsWordWrap() const { return m_wordWrap.GetValue() != 0; }
    void ToggleWordWrap();
    // Whether the text is empty, looked at again at most every 50 ms (1 s while empty).
    bool IsEmptyCached();
    // The whole text as it is saved, each line with its own line end.
    QString WholeText() const;
    // The same as bytes (each character's Latin-1 code, the byte the device
    // sent) into a file, a piece at a time (WriteLinesInPieces); `progress`
    // hears how far it got (percent) after every piece. The text is the one
    // there when the write starts; what arrives meanwhile is not in it.
    void WriteText(CFile& file, const std::function<void(int percent)>& progress = {}) const;
    // Saves the text through the save dialog (Save As).
    void SaveAs();

    void OnClearAll();

protected:
    // WriteText for a save: a long text shows the work bar while it goes
    // and takes it away however the writing ends (a full disk throws).
    void WriteTextShowingWork(CFile& file) const;
    // The sign of long work, drawn at once since clearing keeps the event
    // loop from running (percent < 0: no measure). The pane's bar by default.
    virtual void ShowWork(int percent) const;
    virtual void EndWork() const;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A character typed into the terminal, for the device.
    virtual void SendTypedKey(QChar character);
    void WithWritable(const std::function<void()>& action);
    static bool ClipboardHasText();

private:
    void RegisterCommands();
    void ApplyWordWrap();

    int m_controlId;
    int m_terminal = 1;
    int m_emptyCache = 1;
    int m_echo = 0;
    CBoolSetting m_wordWrap;
    std::chrono::steady_clock::time_point m_emptyDue{};
    COutputWnd* m_pane = nullptr;
};
