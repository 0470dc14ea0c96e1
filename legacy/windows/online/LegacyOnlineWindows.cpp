/*
 * Runs the online data window: a TToolFrame whose client is either a terminal text view or a line
 * list, both fed with data received from the device and both sending typed characters to the
 * serial port as single bytes. The port, the terminal-mode switch and its state come from a
 * function-local TOnlineHost whose default asks MirelApp at call time; tests or other code can
 * replace its members through OnlineHost and restore them with ResetOnlineHost. Both clients read
 * their font from the ini section "OnlineWindow" when built and write it back when destroyed, and
 * both save through SaveOnlineText's file prompt. Their menus return a command id that Command
 * dispatches, sharing the clear, save, font and terminal-mode actions.
 */
#include "LegacyOnlineWindows.h"

#include "Archive.h"
#include "FieldScan.h"
#include "LegacyInputDialog.h"
#include "LegacyMessages.h"
#include "LegacyMirelApp.h"
#include "LegacyPictures.h"
#include "LegacyPresets.h"
#include "LegacySerComm.h"
#include "SystemKeys.h"
#include "UiServices.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <string>
#include <vector>

namespace legacy {

namespace {

TOnlineHost DefaultHost()
{
    TOnlineHost host;
    // Each lambda asks for MirelApp when it is called, so without an application there is no port,
    // no switch and terminal mode reads false.
    host.port = [] { return MirelApp() ? MirelApp()->GetPort() : nullptr; };
    host.requestTerminalSwitch = [] {
        if (MirelApp())
            MirelApp()->RequestTerminalSwitch();
    };
    host.terminalMode = [] { return MirelApp() && MirelApp()->Presets().terminalMode != 0; };
    return host;
}

TOnlineHost& Host()
{
    // Built once on first use; callers get a reference, so a replaced member stays in force until
    // ResetOnlineHost.
    static TOnlineHost host = DefaultHost();
    return host;
}

std::string Bytes(const QString& text)
{
    const QByteArray b = text.toLatin1();
    return std::string(b.constData(), std::size_t(b.size()));
}

// The byte of a typed character; false for one beyond the 8-bit set.
bool LatinByte(QChar character, char& byte)
{
    // A character such as U+00E9 gives byte 0xE9; U+20AC has no byte and is refused.
    if (character.unicode() > 0xFF)
        return false;
    byte = char(character.unicode());
    return true;
}

QFont ScreenFont(const TMyFontColor& font)
{
    // Without a created font the default QFont is used.
    QFont f = font.GetFont() ? *font.GetFont() : QFont();
    // "Terminal" is a fixed-pitch face; where it is missing a fixed one stands in.
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

// A menu of command items; the chosen command or 0.
struct OnlineMenuItem {
    int id;
    const char* text;
    bool enabled;
    bool checked;
};
int RunMenu(QWidget* owner, QPoint at, std::initializer_list<OnlineMenuItem> items)
{
    QMenu menu(owner);
    for (const OnlineMenuItem& item : items) {
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(QString::fromLatin1(item.text));
        a->setData(item.id);
        a->setEnabled(item.enabled);
        if (item.checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
    QAction* chosen = kv::Ui().RunPopupMenu(menu, owner->mapToGlobal(at));
    // Dismissing the menu, or choosing a disabled item, gives 0, which Command ignores.
    return chosen && chosen->isEnabled() ? chosen->data().toInt() : 0;
}

} // namespace

TOnlineHost& OnlineHost()
{
    return Host();
}

void ResetOnlineHost()
{
    Host() = DefaultHost();
}

void ReadOnlineFont(TMyFontColor& font)
{
    int32_t height = -12, width = 0, escapement = 0, orientation = 0, weight = 0;
    const std::string face = Ini().GetString("OnlineWindow", "OnlnClnWFont", "Terminal", 80);
    const std::string sizes = Ini().GetString("OnlineWindow", "OnlnClnWFontH", "-12");
    // An empty face or size text leaves the font as it was built.
    if (face.empty() || sizes.empty())
        return;
    ScanFields(sizes, "%d %d %d %d %d", height, width, escapement, orientation, weight);
    font.CreateFont(QString::fromLatin1(face.c_str()), height, width, escapement, orientation, weight);
}

void WriteOnlineFont(const TMyFontColor& font)
{
    const FontDescription& d = font.GetFontDescription();
    // Both keys are written inside one Batch of the ini file; the terminal and the list write the
    // same keys, so the last one destroyed decides.
    kv::IniFile::Batch batch(Ini());
    Ini().WriteString("OnlineWindow", "OnlnClnWFont", FormatString("%s", d.faceName.toLatin1().constData()));
    Ini().WriteString("OnlineWindow", "OnlnClnWFontH",
                      FormatString("%d %d %d %d %d", d.height, d.width, d.escapement, d.orientation, d.weight));
}

bool SaveOnlineText(QWidget* owner, const std::function<void(const std::function<void(std::string_view)>&)>& write)
{
    (void)owner;
    const char* word = Tr("Original Data", "Original Daten");
    kv::FilePromptRequest request;
    request.open = false;
    request.filters = {{FormatString("%s (*.lad)", word), "*.lad"},
                       {FormatString("%s (*.txt)", word), "*.txt"},
                       {FormatString("%s (*.lad;*.txt)", word), "*.lad;*.txt"}};
    request.initialFolder = LadPath;
    request.defaultExtension = ".lad";
    request.flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    // A cancelled prompt returns false without writing.
    if (!kv::Ui().PromptFile(request))
        return false;
    // The file is written beside the target and replaces it only when every
    // byte got there: a full disk is reported like a file that cannot be opened.
    try {
        kv::WriteFileSafely(request.fileName, [&write](CFile& file) {
            write([&file](std::string_view piece) { file.Write(piece.data(), UINT(piece.size())); });
        });
    } catch (const CException&) {
        legacy::MessageBox(FormatString("%s '%s'", Tr("ERROR on write the File", "Fehler beim Schreiben der Datei"),
                                        request.fileName.c_str()),
                           "Tessarin", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// ---- terminal -------------------------------------------------------------------------

TOnlineEdit::TOnlineEdit(QWidget* parent)
    : TTextView(parent), TMyFontColor(nullptr, QStringLiteral("Terminal"), -12, 0, 0, 0, 400)
{
    SetOwner(this);
    setObjectName(QStringLiteral("id100"));
    // The ini font replaces the "Terminal" -12, weight 400 default given to TMyFontColor.
    ReadOnlineFont(*this);
    ApplyFont();
}

TOnlineEdit::~TOnlineEdit()
{
    // A font chosen in the window is kept for the next session.
    WriteOnlineFont(*this);
}

void TOnlineEdit::ApplyFont()
{
    setFont(ScreenFont(*this));
}

void TOnlineEdit::AppendText(const char* block, int length)
{
    if (!block || length <= 0)
        return;
    // A line ends with CR LF, LF or a lone CR, each kept as it came; a CR LF
    // that two blocks split still ends the line once.
    using LineEnd = TTextLines::LineEnd;
    int i = 0;
    // Example: a block "ab\r" appends the line "ab" with a CR end and sets m_endedWithCr; the next
    // block "\ncd" turns that line's end into CR LF, since after "ab\n" the last line is the empty
    // one and "ab" is at LineCount() - 2, then skips the LF and appends "cd".
    if (m_endedWithCr && block[0] == '\n') {
        SetLineEnd(LineCount() - 2, LineEnd::CrLf);
        i = 1;
    }
    m_endedWithCr = false;
    std::string text;
    text.reserve(std::size_t(length));
    // The member vector is reused so that each block does not allocate a new one.
    std::vector<LineEnd>& ends = m_ends;
    ends.clear();
    for (; i < length; ++i) {
        const char c = block[i];
        if (c == '\n') {
            text += '\n';
            ends.push_back(LineEnd::Lf);
        } else if (c != '\r') {
            text += c;
        } else {
            text += '\n';
            if (i + 1 < length && block[i + 1] == '\n') {
                ends.push_back(LineEnd::CrLf);
                ++i;
            } else {
                ends.push_back(LineEnd::Cr);
                // Only a CR that is the block's last byte can be joined to an LF in the next
                // block.
                m_endedWithCr = i + 1 == length;
            }
        }
    }
    // A block that held only the LF of a split CR LF adds no text.
    if (text.empty())
        return;

    // The caret line, the selection and the scroll position are taken before the append changes
    // them.
    const bool noSelection = !HasSelection();
    const long long lines = LineCount();
    const long long selectionLine = SelectionEnd().line;
    QScrollBar* bar = verticalScrollBar();
    const int barValue = bar->value();

    AppendToEnd(text);
    for (std::size_t k = 0; k < ends.size(); ++k)
        SetLineEnd(lines - 1 + static_cast<long long>(k), ends[k]);

    // The view follows the new text only when the caret was on the last line with nothing
    // selected; otherwise the scroll position is put back so earlier text being read stays in
    // place.
    if (selectionLine + 1 >= lines && noSelection) {
        Select(End(), End());
        EnsureCaretVisible();
    } else {
        bar->setValue(barValue);
    }
}

void TOnlineEdit::ClearAll()
{
    ClearText();
    // Cleared too, so an LF at the start of the next block is not joined to a line that no longer
    // exists.
    m_endedWithCr = false;
}

std::string TOnlineEdit::SavedText() const
{
    std::string out;
    // The same bytes SaveAs writes, gathered into one string.
    Lines().WriteAsReceived([&out](std::string_view piece) { out += piece; });
    return out;
}

bool TOnlineEdit::SaveAs()
{
    // Without changing any character: the line ends as the device sent them.
    return SaveOnlineText(this, [this](const auto& write) { Lines().WriteAsReceived(write); });
}

void TOnlineEdit::ChooseFont()
{
    // The view is repainted only when a new font was chosen.
    if (SelectFont()) {
        ApplyFont();
        viewport()->update();
    }
}

void TOnlineEdit::RequestTerminalModeSwitch()
{
    if (OnlineHost().requestTerminalSwitch)
        OnlineHost().requestTerminalSwitch();
}

void TOnlineEdit::Command(int id)
{
    switch (id) {
    // Both ids clear the whole text; an unknown id, including the 0 of a dismissed menu, does
    // nothing.
    case CM_EDIT_CLEAR_ALL:
    case CM_EDIT_CLEAR:
        ClearAll();
        break;
    case CM_EDIT_SAVE_AS:
        SaveAs();
        break;
    case CM_EDIT_FONT:
        ChooseFont();
        break;
    case CM_EDIT_TERMINAL_MODE:
        RequestTerminalModeSwitch();
        break;
    default:
        break;
    }
}

void TOnlineEdit::keyPressEvent(QKeyEvent* event)
{
    // Selecting and copying stay with the control; every character goes to
    // the device, repeated as often as the key repeated, and never into the text.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll))
        TTextView::keyPressEvent(event);
    const QString text = event->text();
    if (text.isEmpty()) {
        // Keys without text (arrows, paging) still move through the view; Copy was already handled
        // above.
        if (!event->matches(QKeySequence::Copy))
            TTextView::keyPressEvent(event);
        return;
    }
    // Alt with a letter chooses a menu by it, or nothing; it is never typed.
    if (kv::IsSystemCharacter(*event)) {
        event->ignore();
        return;
    }
    CSerComm* port = OnlineHost().port ? OnlineHost().port() : nullptr;
    char c = 0;
    // A character with no byte of the 8-bit set is nothing the device reads.
    if (!port || !LatinByte(text.at(0), c))
        return;
    // An auto-repeated key event may stand for several presses; the byte is written that many
    // times, at least once.
    for (int i = 0; i < std::max(1, event->count()); ++i)
        port->WriteByte(c);
}

void TOnlineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button's release shows the window's own menu; the keyboard
    // (the Menu key, Shift+F10) shows it at the caret.
    event->accept();
    // A mouse-caused event is only accepted, since mouseReleaseEvent already shows the menu for
    // it.
    if (event->reason() == QContextMenuEvent::Keyboard)
        ShowMenu(viewport()->mapFrom(this, event->pos()));
}

void TOnlineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    TTextView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        ShowMenu(event->position().toPoint());
}

void TOnlineEdit::ShowMenu(QPoint at)
{
    // Without a terminal-mode function the item shows unchecked.
    const bool terminal = OnlineHost().terminalMode && OnlineHost().terminalMode();
    Command(RunMenu(viewport(), at,
                    {{CM_EDIT_CLEAR_ALL, "C&lear All", true, false},
                     {0, nullptr, true, false},
                     {CM_EDIT_SAVE_AS, "Save &as...", true, false},
                     {0, nullptr, true, false},
                     {CM_EDIT_FONT, "&Font...", true, false},
                     {0, nullptr, true, false},
                     {CM_EDIT_TERMINAL_MODE, "&TerminalMode", true, terminal}}));
}

// ---- line list ------------------------------------------------------------------------

TOnlineListBox::TOnlineListBox(QWidget* parent)
    : TLineListBox(parent), TMyFontColor(nullptr, QStringLiteral("Terminal"), -12, 0, 0, 0, 400)
{
    SetOwner(this);
    setObjectName(QStringLiteral("id100"));
    // The list shows m_lines, so all of its line edits go through m_lines.Lines() followed by the
    // matching notification.
    SetSource(&m_lines);
    ReadOnlineFont(*this);
    ApplyFont();
    onKey = [this](QKeyEvent* e) { return OnKey(e); };
    onDoubleClick = [this](int) { EditItem(); };
    onRightButtonUp = [this](QPoint at) { ShowMenu(at); };
}

TOnlineListBox::~TOnlineListBox()
{
    WriteOnlineFont(*this);
}

void TOnlineListBox::ApplyFont()
{
    setFont(ScreenFont(*this));
}

void TOnlineListBox::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button's release shows the list's own menu; the keyboard
    // (the Menu key, Shift+F10) shows it at the selected line.
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard)
        ShowMenu(viewport()->mapFrom(this, event->pos()));
}

bool TOnlineListBox::event(QEvent* e)
{
    // Scroll Lock flips following the new lines whatever has focus in the list, and the key still
    // reaches the base handler.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_ScrollLock)
        ToggleScroll();
    return TLineListBox::event(e);
}

bool TOnlineListBox::OnKey(QKeyEvent* event)
{
    const QString text = event->text();
    // False leaves keys without text, such as navigation, and Alt letters to the list.
    if (text.isEmpty() || kv::IsSystemCharacter(*event))
        return false;
    // One byte, however often the key repeated; none for a character that
    // has no byte of the 8-bit set.
    char c = 0;
    if (CSerComm* port = OnlineHost().port ? OnlineHost().port() : nullptr; port && LatinByte(text.at(0), c))
        port->Write(&c, 1);
    // A key with text is consumed even when no byte was sent, so it never reaches the list's own
    // handling.
    return true;
}

void TOnlineListBox::AddLine(const QString& line)
{
    AddLine(std::string_view(Bytes(line)));
}

void TOnlineListBox::AddLine(std::string_view bytes)
{
    TTextLines& lines = m_lines.Lines();
    // At most 256 of the oldest lines go per call, enough to bring the count down to m_limit
    // before the append; with a limit of 1000, 1001 lines lose 1 and hold 1001 again afterwards,
    // while 1500 lines (a lowered limit) lose 256.
    const long long dropped = std::min<long long>(256, lines.Count() - m_limit);
    if (dropped > 0) {
        lines.DropFirst(dropped);
        LinesRemoved(0, int(dropped));
    }
    lines.Append(bytes);
    const int count = int(lines.Count());
    // The new line and the list following it in one step.
    const bool follow = count >= 2 && m_scroll;
    LinesInserted(count - 1, 1, follow);
    // The selection moves to the new line only when it was on the line that had been last, i.e. at
    // count - 2 or beyond.
    if (follow && GetCurSel() >= 0 && GetCurSel() + 2 >= count)
        SetCurSel(count - 1);
}

void TOnlineListBox::AddNote(std::string_view text)
{
    AddLine(text);
    // The line just appended, now the last one, is marked as a note.
    m_lines.Lines().MarkNote(m_lines.Lines().Count() - 1);
}

void TOnlineListBox::EditItem()
{
    const int index = GetCurSel();
    if (index < 0)
        return;
    // The dialog takes at most 4095 characters; an empty line is not opened for editing.
    const QString line = GetLine(index).left(4095);
    if (line.isEmpty())
        return;
    TInputDialog dialog(this, QString::fromLatin1(Tr("Online Data", "Online Daten")),
                        QString::fromLatin1(FormatString("Line:%d, Len:%d", index, int(line.size())).c_str()), line,
                        4095);
    if (kv::Ui().RunModal(dialog) != QDialog::Accepted)
        return;
    // The edited text is stored as Latin-1 bytes in the line's place, and the list is told of the
    // change.
    m_lines.Lines().Replace(index, Bytes(dialog.GetText()));
    LineChanged(index);
    SetCurSel(index);
}

void TOnlineListBox::ClearAll()
{
    m_lines.Lines().Clear();
    // Reload makes the list show the now empty lines.
    Reload();
}

std::string TOnlineListBox::SavedText() const
{
    std::string out;
    Lines().WriteAll("\r\n", true, [&out](std::string_view piece) { out += piece; });
    return out;
}

bool TOnlineListBox::SaveAs()
{
    // A day's lines go to the file as they lie, never as one text; the
    // program's notes are no received lines.
    return SaveOnlineText(this, [this](const auto& write) { Lines().WriteAll("\r\n", true, write); });
}

void TOnlineListBox::ChooseFont()
{
    if (SelectFont()) {
        ApplyFont();
        viewport()->update();
    }
}

void TOnlineListBox::RequestTerminalModeSwitch()
{
    if (OnlineHost().requestTerminalSwitch)
        OnlineHost().requestTerminalSwitch();
}

void TOnlineListBox::Command(int id)
{
    // Both the list's and the terminal's ids are accepted, so either set of commands works on the
    // list.
    switch (id) {
    case CM_LIST_EDIT_ITEM:
        EditItem();
        break;
    case CM_LIST_CLEAR_ALL:
    case CM_EDIT_CLEAR_ALL:
        ClearAll();
        break;
    case CM_LIST_SAVE_AS:
    case CM_EDIT_SAVE_AS:
        SaveAs();
        break;
    case CM_LIST_SCROLL:
        ToggleScroll();
        break;
    case CM_LIST_FONT:
    case CM_EDIT_FONT:
        ChooseFont();
        break;
    case CM_LIST_TERMINAL_MODE:
    case CM_EDIT_TERMINAL_MODE:
        RequestTerminalModeSwitch();
        break;
    default:
        break;
    }
}

void TOnlineListBox::ShowMenu(QPoint at)
{
    const bool terminal = OnlineHost().terminalMode && OnlineHost().terminalMode();
    const bool lines = GetCount() > 0;
    // Edit Item needs a selected line; clearing and saving need at least one line.
    Command(RunMenu(viewport(), at,
                    {{CM_LIST_EDIT_ITEM, "&Edit Item...", GetCurSel() >= 0, false},
                     {0, nullptr, true, false},
                     {CM_LIST_CLEAR_ALL, "C&lear All", lines, false},
                     {CM_LIST_SAVE_AS, "Save &as...", lines, false},
                     {0, nullptr, true, false},
                     {CM_LIST_SCROLL, "&Scroll", true, m_scroll},
                     {CM_LIST_FONT, "&Font...", true, false},
                     {0, nullptr, true, false},
                     {CM_LIST_TERMINAL_MODE, "&TerminalMode", true, terminal}}));
}

// ---- frame ----------------------------------------------------------------------------

TOnlineClientWindow::TOnlineClientWindow(QWidget* parent, const QString& title, QWidget* client)
    : TToolFrame(parent, title, "OnlineWindow", "OnlnClnW", IconOnline)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    // Without a client the frame makes a line list of its own.
    SetClient(client ? client : new TOnlineListBox);
    FramePlacement p{10, 284, 400, 175};
    ReadPlacement(m_section, m_key, "10 284 400 175", p);
    Place(p);
}

TOnlineEdit* TOnlineClientWindow::Terminal() const
{
    // Null when the client is the line list; List gives null when it is the terminal.
    return dynamic_cast<TOnlineEdit*>(Client());
}

TOnlineListBox* TOnlineClientWindow::List() const
{
    return dynamic_cast<TOnlineListBox*>(Client());
}

void TOnlineClientWindow::ShownOrHidden()
{
    // Called on both show and hide, the title follows the current language.
    setWindowTitle(QString::fromLatin1(Tr("Online Data", "Online Daten")));
}

} // namespace legacy
