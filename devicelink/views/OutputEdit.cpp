#include "OutputEdit.h"
#include "Archive.h"
#include "CNumber.h"
#include "CommandMenu.h"
#include "OutputWnd.h"
#include "SystemKeys.h"
#include "UiServices.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <algorithm>
#include <utility>
#include <vector>

COutputEdit::COutputEdit(int controlId, QWidget* parent)
    : CLineTextView(parent)
    , CMyFontColor(nullptr, QStringLiteral("Courier New"), -12, 0, 0, 0, 700)
    , m_controlId(controlId)
{
    SetOwner(this);
    setReadOnly(true);
    // Reading the tab's word-wrap setting belongs to creating it.
    if (controlId > 0) {
        const std::string entry = kv::FormatC("WordWarp%02d", controlId);
        m_wordWrap.Init("Online Wnd", entry.c_str(), 0, 0, TRUE, TRUE);
    }
    ApplyWordWrap();
    RegisterCommands();
}

COutputEdit::~COutputEdit() = default;

void COutputEdit::InitTab(COutputWnd* pane, bool terminal)
{
    m_pane = pane;
    m_terminal = terminal ? 1 : 0;
    SetFixedPitchOnly(1);
    ApplyWordWrap();
}

void COutputEdit::ApplyWordWrap()
{
    SetWrapped(m_wordWrap.GetValue() != 0);
}

void COutputEdit::ToggleWordWrap()
{
    m_wordWrap.SetValue(m_wordWrap.GetValue() ? 0 : 1);
    ApplyWordWrap();
}

QString COutputEdit::PrepareText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QChar(8))
            continue;
        if (c == QChar('\n') && i == 0)
            continue;
        out += c;
        if (c == QChar('\r') && i == text.size() - 1)
            out += QChar('\n');
    }
    return out;
}

void COutputEdit::AppendText(const QString& text)
{
    const QString s = PrepareText(text);
    if (s.isEmpty())
        return;
    if (CharacterCount() >= TextLimit)
        return;
    // A CR LF pair, a lone CR and a lone LF each break the line once, and
    // each is kept as it came for the saved text.
    AppendAtEnd(s);
    m_emptyCache = 0;
}

void COutputEdit::AppendNote(const QString& note, bool afterLoneCr)
{
    if (CharacterCount() >= TextLimit)
        return;
    const CLineStore& lines = Lines();
    if (afterLoneCr && lines.Count() >= 2 && lines.LineLength(lines.Count() - 1) == 0)
        SetEndOfLine(lines.Count() - 2, CLineStore::LineEnd::Cr);
    AppendNoteAtEnd(note);
    m_emptyCache = 0;
}

namespace OutputSave {

namespace {
int writing = 0;
std::vector<std::function<void()>>& AfterWriting()
{
    static std::vector<std::function<void()>> waiting;
    return waiting;
}
} // namespace

bool IsWriting()
{
    return writing > 0;
}

bool RefusedWhileWriting()
{
    if (!IsWriting())
        return false;
    MessageBeep(MB_OK);
    return true;
}

void WhenWritten(std::function<void()> then)
{
    if (IsWriting())
        AfterWriting().push_back(std::move(then));
    else
        then();
}

} // namespace OutputSave

void WriteLinesInPieces(CFile& file, int count, const SavedLine& line, const std::function<void(int percent)>& progress)
{
    struct Writing
    {
        Writing() { ++OutputSave::writing; }
        ~Writing()
        {
            // Also when the file failed: what waited for the write goes on.
            if (--OutputSave::writing > 0)
                return;
            std::vector<std::function<void()>> waiting;
            waiting.swap(OutputSave::AfterWriting());
            for (auto& then : waiting)
                then();
        }
    } const writing;
    using Clock = std::chrono::steady_clock;
    // A piece ends at this size, or once it has taken this long to gather,
    // whichever comes first: the window answers within a blink either way.
    constexpr qsizetype PieceBytes = 1 << 20;
    constexpr auto PieceTime = std::chrono::milliseconds(40);
    QByteArray piece;
    piece.reserve(PieceBytes + 4096);
    auto pieceStart = Clock::now();
    auto flush = [&](int done) {
        file.Write(piece.constData(), UINT(piece.size()));
        piece.resize(0);
        if (progress)
            progress(int(qint64(done) * 100 / std::max(count, 1)));
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        pieceStart = Clock::now();
    };
    QString text;
    for (int i = 0; i < count; ++i) {
        QLatin1StringView end;
        if (line(i, text, end)) {
            const qsizetype at = piece.size();
            piece.resize(at + text.size());
            char* out = piece.data() + at;
            for (const QChar c : std::as_const(text))
                *out++ = c.unicode() > 0xFF ? '?' : char(c.unicode());
            piece.append(end.data(), end.size());
        }
        if (piece.size() >= PieceBytes || (i % 256 == 255 && Clock::now() - pieceStart >= PieceTime))
            flush(i + 1);
    }
    if (!piece.isEmpty())
        flush(count);
}

void COutputEdit::WriteText(CFile& file, const std::function<void(int percent)>& progress) const
{
    // Between the pieces the events run and the engine appends what arrives
    // (clearing and editing are refused meanwhile): the file holds the lines
    // there were when the write began, the last one as it was then.
    // Each line with the end it came with (a note line with CR LF); the last
    // line has none.
    const CLineStore& lines = Lines();
    const int count = lines.Count();
    const QString last = count > 0 ? lines.Line(count - 1) : QString();
    WriteLinesInPieces(
        file, count,
        [&lines, count, &last](int i, QString& text, QLatin1StringView& end) {
            text = i == count - 1 ? last : lines.Line(i);
            end = i == count - 1 ? QLatin1StringView() : CLineStore::EndText(lines.EndOf(i));
            return true;
        },
        progress);
}

QString COutputEdit::WholeText() const
{
    const CLineStore& lines = Lines();
    QString text;
    for (int i = 0; i < lines.Count(); ++i)
        text += lines.Line(i) + lines.EndTextOf(i);
    return text;
}

bool COutputEdit::IsEmptyCached()
{
    const auto now = std::chrono::steady_clock::now();
    if (now >= m_emptyDue) {
        m_emptyCache = IsEmpty() ? 1 : 0;
        m_emptyDue = now + std::chrono::milliseconds(m_emptyCache ? 1000 : 50);
    }
    return m_emptyCache != 0;
}

void COutputEdit::WithWritable(const std::function<void()>& action)
{
    if (OutputSave::RefusedWhileWriting())
        return;
    const bool wasReadOnly = isReadOnly();
    setReadOnly(false);
    action();
    setReadOnly(wasReadOnly);
}

void COutputEdit::OnClearAll()
{
    if (OutputSave::RefusedWhileWriting())
        return;
    // The text goes as a whole: selecting and erasing it first cost seconds
    // more for a long recording. What is left still takes a moment there.
    const bool large = blockCount() > LargeBlockCount;
    if (large)
        ShowWork(-1);
    kv::Ui().BeginWaitCursor();
    WithWritable([this] { clear(); });
    kv::Ui().EndWaitCursor();
    if (large)
        EndWork();
    m_emptyCache = 1;
}

void COutputEdit::ShowWork(int percent) const
{
    if (m_pane)
        m_pane->ShowWork(percent);
}

void COutputEdit::EndWork() const
{
    if (m_pane)
        m_pane->EndWork();
}

void COutputEdit::WriteTextShowingWork(CFile& file) const
{
    struct Shown
    {
        const COutputEdit* edit;
        ~Shown()
        {
            if (edit)
                edit->EndWork();
        }
    } const shown{blockCount() > LargeBlockCount ? this : nullptr};
    if (shown.edit)
        ShowWork(0);
    WriteText(file, [&shown](int percent) {
        if (shown.edit)
            shown.edit->ShowWork(percent);
    });
}

void COutputEdit::SaveAs()
{
    // The file first: the text is taken when the user has chosen where it
    // goes, with what arrived meanwhile.
    OutputSave::Save([this](CFile& file) { WriteTextShowingWork(file); }, COutputWnd::EditFilterIndex(),
                     m_pane ? m_pane->GetEngine() : nullptr, this);
}

void COutputEdit::keyPressEvent(QKeyEvent* event)
{
    // Alt with a letter chooses a menu by it, or nothing; it is never typed.
    if (m_terminal && kv::IsSystemCharacter(*event)) {
        event->ignore();
        return;
    }
    if (m_terminal && !event->text().isEmpty()) {
        // Copying and selecting everything are the view's keys, as in any text
        // view; the character the key makes goes to the device all the same
        // (Ctrl+C and Ctrl+A make control characters).
        if (event == QKeySequence::Copy || event == QKeySequence::SelectAll)
            CLineTextView::keyPressEvent(event);
        for (QChar c : event->text())
            SendTypedKey(c);
        event->accept();
        return;
    }
    // The control never sees Return and Delete.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Delete) {
        event->accept();
        return;
    }
    CLineTextView::keyPressEvent(event);
}

void COutputEdit::SendTypedKey(QChar character)
{
    if (m_pane)
        m_pane->SendKey(character);
}

bool COutputEdit::ClipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

void COutputEdit::RegisterCommands()
{
    OnCommandId(ID_OUTPUT_SAVE_AS, [this] { SaveAs(); });
    OnUpdateCommandId(ID_OUTPUT_SAVE_AS, [this](CCmdUI* ui) { ui->Enable(!IsEmpty()); });
    OnCommandId(ID_OUTPUT_FONT, [this] {
        if (m_pane)
            m_pane->PostMessage(WM_COMMAND, ID_OUTPUT_FONT, 0);
    });
    OnCommandId(ID_EDIT_CLEAR_ALL, [this] { OnClearAll(); });
    OnUpdateCommandId(ID_EDIT_CLEAR_ALL, [this](CCmdUI* ui) {
        ui->Enable(!(IsEmptyCached() && IsEmpty()));
    });
    OnCommandId(ID_OUTPUT_WORD_WRAP, [this] { ToggleWordWrap(); });
    OnUpdateCommandId(ID_OUTPUT_WORD_WRAP, [this](CCmdUI* ui) { ui->SetCheck(IsWordWrap() ? 1 : 0); });
    OnCommandId(ID_OUTPUT_ECHO, [this] { m_echo = m_echo ? 0 : 1; });
    OnUpdateCommandId(ID_OUTPUT_ECHO, [this](CCmdUI* ui) {
        ui->Enable(IsTerminal());
        ui->SetCheck(m_echo);
    });
    OnCommandId(ID_OUTPUT_TERMINAL_MODE, [this] {
        if (m_pane)
            m_pane->PostMessage(WM_COMMAND, ID_OUTPUT_TERMINAL_MODE, 0);
    });
    OnUpdateCommandId(ID_OUTPUT_TERMINAL_MODE, [this](CCmdUI* ui) {
        ui->Enable(IsTerminal());
        ui->SetCheck(TerminalModeSetting.GetValue() ? 1 : 0);
    });
    OnCommandId(ID_EDIT_CUT, [this] { WithWritable([this] { cut(); }); });
    OnCommandId(ID_EDIT_COPY, [this] { copy(); });
    OnCommandId(ID_EDIT_CLEAR, [this] { WithWritable([this] { removeSelectedText(); }); });
    auto selection = [this](CCmdUI* ui) { ui->Enable(hasSelection()); };
    OnUpdateCommandId(ID_EDIT_CUT, selection);
    OnUpdateCommandId(ID_EDIT_COPY, selection);
    OnUpdateCommandId(ID_EDIT_CLEAR, selection);
    OnCommandId(ID_EDIT_PASTE, [this] {
        // Nothing is pasted into what the device sent.
        if (IsTerminal())
            return;
        WithWritable([this] {
            if (canPaste())
                paste();
        });
    });
    OnUpdateCommandId(ID_EDIT_PASTE, [this](CCmdUI* ui) { ui->Enable(!IsTerminal() && ClipboardHasText()); });
    OnCommandId(ID_OUTPUT_TOGGLE, [this] {
        if (m_pane)
            m_pane->hide();
    });
}

void COutputEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    auto add = [&](UINT id, const QString& text) { kv::AddCommandItem(menu, *this, id, text); };
    // Every item has a letter of its own; Cut keeps its T, TerminalMode takes M.
    add(ID_EDIT_CUT, QStringLiteral("Cu&t"));
    add(ID_EDIT_COPY, QStringLiteral("&Copy"));
    add(ID_EDIT_PASTE, QStringLiteral("&Paste"));
    add(ID_EDIT_CLEAR, QStringLiteral("Clea&r"));
    menu.addSeparator();
    add(ID_EDIT_CLEAR_ALL, QStringLiteral("Clear Al&l"));
    add(ID_OUTPUT_SAVE_AS, QStringLiteral("Save &As..."));
    add(ID_OUTPUT_FONT, QStringLiteral("&Font..."));
    add(ID_OUTPUT_WORD_WRAP, QStringLiteral("Toggle &Word Wrap"));
    add(ID_OUTPUT_ECHO, QStringLiteral("&Echo"));
    add(ID_OUTPUT_TERMINAL_MODE, QStringLiteral("Ter&minalMode"));
    menu.addSeparator();
    add(ID_OUTPUT_TOGGLE, QStringLiteral("Toggle &Online Info"));
    kv::TrackCommandMenu(menu, *this, event->globalPos());
}
