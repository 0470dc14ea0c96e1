#pragma once
// The output pane: what passes over the serial link in three tabs, Terminal
// (received bytes, and typed keys to the device), ListView (received lines)
// and Datafile (a replayed online-data file), with a tool bar for Save As,
// Font, Clear All, word wrap and echo. The pane's font is kept in the profile.
#include "MyFontColor.h"
#include "Window.h"

#include <QDockWidget>

#include <functional>
#include <string>

class CMainVantor;
class COutputEdit;
class COutputList;
class CFile;
class QProgressBar;
class QTabWidget;
class QToolBar;

enum OutputCommand : UINT {
    ID_OUTPUT_TOGGLE = 706,
    ID_OUTPUT_EDIT_ITEM = 32864,
    ID_OUTPUT_LIST_CLEAR = 32865,
    ID_OUTPUT_SAVE_AS = 32866,
    ID_OUTPUT_FONT = 32867,
    ID_OUTPUT_TERMINAL_MODE = 32868,
    ID_OUTPUT_SCROLL = 32926,
    ID_OUTPUT_WORD_WRAP = 32949,
    ID_OUTPUT_ECHO = 32950,
    ID_EDIT_CLEAR = 57632,
    ID_EDIT_CLEAR_ALL = 57633,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637
};

class COutputWnd : public QDockWidget, public CWnd, public CMyFontColor
{
public:
    enum Tab { TerminalTab = 0, ListTab = 1, DatafileTab = 2 };

    explicit COutputWnd(QWidget* parent = nullptr);
    ~COutputWnd() override;

    // The engine whose port the typed keys go to (null: nothing is sent).
    void SetEngine(CMainVantor* engine) { m_engine = engine; }
    CMainVantor* GetEngine() const { return m_engine; }

    // Texts from the engine (UTF-8, each byte's character).
    void AppendTerminal(const std::string& text);
    void AppendDatafile(const std::string& text);
    void AddListLine(const std::string& text);
    // The program's notes on the received data, each a whole line of its own
    // (COutputEdit::AppendNote, COutputList::AddNote).
    void AppendTerminalNote(const std::string& text, bool afterLoneCr);
    void AddListNote(const std::string& text);
    void ActivateTab(int index);
    int ActiveTab() const;
    bool IsEchoOn() const;
    void ApplyFont();

    // A typed character: to the device unless a transfer is busy.
    void SendKey(QChar character);

    COutputEdit* Terminal() const { return m_terminal; }
    COutputList* List() const { return m_list; }
    COutputEdit* Datafile() const { return m_datafile; }
    QTabWidget* Tabs() const { return m_tabs; }
    QToolBar* ToolBar() const { return m_toolBar; }
    // Enables and checks the tool buttons from the update handlers.
    void UpdateToolBar();
    // A tab's long piece of work (saving or clearing a big text) holds the
    // event loop: the pane shows a bar, drawn at once, with how far it got
    // (percent; below 0 for work that cannot tell) until EndWork.
    void ShowWork(int percent);
    void EndWork();
    QProgressBar* WorkBar() const { return m_workBar; }

    // The filter index of the save dialogs, remembered for the program's run.
    static int& ListFilterIndex();
    static int& EditFilterIndex();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void RegisterCommands();
    void ReadFont();
    void WriteFont();
    void Forward(UINT id);
    void FocusActiveTab();
    QWidget* ActiveWindow() const;
    COutputEdit* ActiveEdit() const;

    QTabWidget* m_tabs = nullptr;
    QToolBar* m_toolBar = nullptr;
    COutputEdit* m_terminal = nullptr;
    COutputList* m_list = nullptr;
    COutputEdit* m_datafile = nullptr;
    QProgressBar* m_workBar = nullptr;
    CMainVantor* m_engine = nullptr;
    class QTimer* m_updateTimer = nullptr;
};

namespace OnlineFont {
// The font kept in a profile section: "FaceName" and "LogFont" ("%d %d %d %d
// %d": height, width, escapement, orientation, weight). Reading starts from
// Courier New, -12, 0, 0, 0, 700; an empty "LogFont" leaves the font as it is.
void Read(CMyFontColor& font, const char* section);
// Writes both values when the font part holds a font.
void Write(const CMyFontColor& font, const char* section);
} // namespace OnlineFont

namespace OutputSave {
// Puts a tab's bytes into the chosen file.
using Writer = std::function<void(CFile& file)>;
// Asks for a file in the append-file dialog first; then `write` puts the
// tab's bytes into it, replacing it or behind what it holds, under the wait
// cursor. Reports file errors; a save that fails leaves the file as it was.
// Used by both kinds of tabs.
bool Save(const Writer& write, int& filterIndex, CMainVantor* engine, QWidget* parent);
// Text as 8-bit bytes, each character's Latin-1 code.
void WriteLatin1(CFile& file, const QString& text);
} // namespace OutputSave
