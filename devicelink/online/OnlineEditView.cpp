/*
 * Shows an online-data file's bytes in a plain text editor, one Latin-1 character a byte, and
 * writes them back. Loading in SerializeRaw checks the size against the limit, reads the bytes and
 * hands them to SetTextBytes, which keeps them and their first line end; storing takes
 * GetTextBytes, which gives the kept bytes back untouched unless the text was edited. Edit and
 * print commands act on the editor and do nothing once it is gone. The font is read from the
 * profile at the first update and written back when the view is destroyed.
 */
#include "OnlineEditView.h"
#include "CommandStrings.h"
#include "DoSaveDocument.h"
#include "DiagramPrint.h"
#include "OnlineTextPrint.h"
#include "OutputWnd.h"
#include "PrintJob.h"
#include "Strings.h"
#include "UiServices.h"
#include "ViewPrinting.h"
#include <QAction>
#include <QFontDatabase>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <string_view>

namespace {

const char* const Section = "Online View";

} // namespace

COnlineEditView::COnlineEditView()
    : CMyFontColor(nullptr, QStringLiteral("Courier New"), -12, 0, 0, 0, 700), m_edit(new QPlainTextEdit)
{
    m_edit->setObjectName("OnlineText");
    // Long lines scroll sideways instead of wrapping; the frame draws a border.
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_edit->setFrameShape(QFrame::Box);
    m_edit->setContextMenuPolicy(Qt::CustomContextMenu);
    // The pop-up gets global coordinates, so the editor's local click position is mapped first.
    QObject::connect(m_edit.data(), &QPlainTextEdit::customContextMenuRequested, m_edit.data(),
                     [this](const QPoint& pos) { OnContextMenu(m_edit->mapToGlobal(pos)); });
    // An edit makes the document one to save.
    QObject::connect(m_edit.data(), &QPlainTextEdit::modificationChanged, m_edit.data(), [this](bool changed) {
        // Only a change to modified is passed on; setModified(false) after a load or save leaves
        // the document's flag alone.
        if (changed && GetDocument())
            GetDocument()->SetModifiedFlag(TRUE);
    });
    SetOwner(m_edit.data());
    SetWidget(m_edit.data());
    m_limit = DefaultTextLimit;
    RegisterCommands();
}

COnlineEditView::~COnlineEditView()
{
    // The font the user chose is kept for the next online view.
    WriteFont();
    // The editor normally goes with its sub-window; one never placed is ours.
    if (m_edit && !m_edit->parent())
        delete m_edit.data();
}

void COnlineEditView::RegisterCommands()
{
    // The QPointer turns null when the editor is destroyed, so each handler below checks it before
    // using it.
    auto edit = [this] { return m_edit.data(); };
    // Shared by Cut, Copy and Clear: enabled only while text is selected.
    auto hasSelection = [edit](CCmdUI* ui) { ui->Enable(edit() && edit()->textCursor().hasSelection()); };
    OnCommandId(ID_ONLINE_EDIT_UNDO, [edit] {
        if (edit())
            edit()->undo();
    });
    OnUpdateCommandId(ID_ONLINE_EDIT_UNDO,
                      [edit](CCmdUI* ui) { ui->Enable(edit() && edit()->document()->isUndoAvailable()); });
    OnCommandId(ID_ONLINE_EDIT_CUT, [edit] {
        if (edit())
            edit()->cut();
    });
    OnUpdateCommandId(ID_ONLINE_EDIT_CUT, hasSelection);
    OnCommandId(ID_ONLINE_EDIT_COPY, [edit] {
        if (edit())
            edit()->copy();
    });
    OnUpdateCommandId(ID_ONLINE_EDIT_COPY, hasSelection);
    OnCommandId(ID_ONLINE_EDIT_PASTE, [edit] {
        if (edit())
            edit()->paste();
    });
    // Paste is always offered, whatever the clipboard holds.
    OnUpdateCommandId(ID_ONLINE_EDIT_PASTE, [](CCmdUI* ui) { ui->Enable(TRUE); });
    OnCommandId(ID_ONLINE_EDIT_CLEAR, [edit] {
        if (edit())
            edit()->textCursor().removeSelectedText();
    });
    OnUpdateCommandId(ID_ONLINE_EDIT_CLEAR, hasSelection);
    OnCommandId(ID_ONLINE_EDIT_CLEAR_ALL, [this] { OnClearAll(); });
    OnUpdateCommandId(ID_ONLINE_EDIT_CLEAR_ALL,
                      [edit](CCmdUI* ui) { ui->Enable(edit() && !edit()->document()->isEmpty()); });
    OnCommandId(ID_ONLINE_FONT, [this] { OnFont(); });
    OnCommandId(ID_FILE_PRINT, [this] { OnFilePrint(); });
    OnCommandId(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    OnCommandId(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

void COnlineEditView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // The fixed-pitch setting is made before the profile's font is read and applied.
    SetFixedPitchOnly(1);
    OnlineFont::Read(*this, Section);
    ApplyFont();
}

void COnlineEditView::ApplyFont()
{
    if (!m_edit)
        return;
    // With no font set, the editor falls back to the system's general font.
    m_edit->setFont(GetFont() ? *GetFont() : QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    m_edit->viewport()->update();
}

void COnlineEditView::WriteFont()
{
    OnlineFont::Write(*this, Section);
}

std::string COnlineEditView::GetTextBytes() const
{
    if (!m_edit)
        return std::string();
    // An unedited text returns the exact loaded bytes, mixed line ends included.
    if (!m_edit->document()->isModified())
        return m_loaded;
    // Characters above 255 cannot come from a file; typed ones become '?'.
    QString text = m_edit->toPlainText();
    // Every line of an edited text ends as the file's first line did: with a CR LF file, "a" and
    // "b" on two lines give "a\r\nb".
    text.replace(QLatin1Char('\n'), QString::fromLatin1(m_lineEnd.data(), qsizetype(m_lineEnd.size())));
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

void COnlineEditView::SetTextBytes(const std::string& bytes)
{
    m_loaded = bytes;
    // The first line end of the file, CR LF when it has none.
    const std::size_t end = bytes.find_first_of("\r\n");
    // Examples: "x\ry" gives CR, "x\r" at the very end gives CR, "x\r\ny" gives CR LF, "xy" with
    // no line end gives CR LF.
    std::string_view lineEnd = "\r\n";
    if (end != std::string::npos) {
        if (bytes[end] == '\r')
            lineEnd = end + 1 < bytes.size() && bytes[end + 1] == '\n' ? "\r\n" : "\r";
        else
            lineEnd = "\n";
    }
    m_lineEnd.assign(lineEnd.data(), lineEnd.size());
    if (!m_edit)
        return;
    m_edit->setPlainText(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
    // Marks the fresh text unmodified, so GetTextBytes returns m_loaded until the user edits.
    m_edit->document()->setModified(false);
}

void COnlineEditView::SerializeRaw(CArchive& ar)
{
    if (ar.IsStoring()) {
        const std::string bytes = GetTextBytes();
        // An empty text writes nothing, so the file ends up empty.
        if (!bytes.empty())
            ar.Write(bytes.data(), UINT(bytes.size()));
        // What was written is the text's state from now on.
        m_loaded = bytes;
        if (m_edit)
            m_edit->document()->setModified(false);
        return;
    }
    // Without an underlying file the length is 0 and the text becomes empty.
    const ULONGLONG length = ar.GetFile() ? ar.GetFile()->GetLength() : 0;
    // One byte is one character, so the file's length is compared straight with the character
    // limit.
    if (length > ULONGLONG(m_limit)) {
        AfxMessageBox(kv::resources::IDS_FILE_TOO_LARGE, MB_OK | MB_ICONEXCLAMATION);
        // ReportSaveLoadException of the online document recognises this type and shows no second
        // message.
        throw COnlineLoadCancelled();
    }
    std::string bytes;
    bytes.resize(std::size_t(length));
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Reads at most 1 << 20 = 1,048,576 bytes at a time, so each count fits a UINT; a file of
        // 2.5 MiB takes three reads.
        const UINT chunk = UINT(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        const UINT n = ar.Read(bytes.data() + done, chunk);
        // A read that returns nothing stops the loop, and the short count is reported below.
        if (n == 0)
            break;
        done += n;
    }
    if (done < bytes.size())
        CArchiveException::Throw(CArchiveException::endOfFile, ar.GetFile() ? ar.GetFile()->GetFilePath() : std::string());
    // Only a complete read reaches the text; a too large or short file leaves the old text in
    // place.
    SetTextBytes(bytes);
}

QMenu* COnlineEditView::BuildContextMenu(QWidget* parent)
{
    using namespace kv::resources;
    auto* menu = new QMenu(parent);
    // A menu string holds the label and, after a tab, the shortcut: "&Copy\tCtrl+C" gives the
    // label "&Copy" and the shortcut Ctrl+C.
    auto add = [menu](UINT textId, UINT command) {
        QString text = QString::fromStdString(kv::LoadString(textId));
        QAction* a = menu->addAction(text.section('\t', 0, 0));
        if (text.contains('\t'))
            a->setShortcut(QKeySequence(text.section('\t', 1)));
        // The command id travels in the action's data; the enabling loop and OnContextMenu read it
        // back.
        a->setData(int(command));
        return a;
    };
    add(IDS_ONLINE_MENU_UNDO, ID_ONLINE_EDIT_UNDO);
    menu->addSeparator();
    add(IDS_ONLINE_MENU_CUT, ID_ONLINE_EDIT_CUT);
    add(IDS_ONLINE_MENU_COPY, ID_ONLINE_EDIT_COPY);
    add(IDS_ONLINE_MENU_PASTE, ID_ONLINE_EDIT_PASTE);
    add(IDS_ONLINE_MENU_CLEAR, ID_ONLINE_EDIT_CLEAR);
    menu->addSeparator();
    add(IDS_ONLINE_MENU_CLEAR_ALL, ID_ONLINE_EDIT_CLEAR_ALL);
    menu->addSeparator();
    // The save items show only their label; anything after a tab is dropped.
    auto addText = [menu](const std::string& text, UINT command) {
        QString t = QString::fromStdString(text);
        QAction* a = menu->addAction(t.section('\t', 0, 0));
        a->setData(int(command));
    };
    addText(kv::SaveCommandText(ID_FILE_SAVE, std::string()), ID_FILE_SAVE);
    addText(kv::SaveCommandText(ID_FILE_SAVE_AS, std::string()), ID_FILE_SAVE_AS);
    menu->addSeparator();
    add(IDS_ONLINE_MENU_FONT, ID_ONLINE_FONT);
    // Every item as the view, its document and its template say now.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // Asks the update handlers first; when none answers, a probe looks for a command handler,
        // and the item is enabled only if one exists.
        CCmdUI ui(UINT(a->data().toInt()), true);
        if (!OnCmdMsg(ui.m_nID, &ui)) {
            CCmdUI probe(ui.m_nID);
            probe.m_probeOnly = true;
            OnCmdMsg(ui.m_nID, &probe);
            ui.Enable(probe.m_probeFound ? TRUE : FALSE);
        }
        // Separators were skipped above, so every action here carries a command id.
        a->setEnabled(ui.m_enabled);
    }
    return menu;
}

void COnlineEditView::OnContextMenu(const QPoint& globalPos)
{
    // The unique_ptr deletes the menu once a choice is made, before its parent editor could.
    std::unique_ptr<QMenu> menu(BuildContextMenu(m_edit.data()));
    QAction* chosen = kv::Ui().RunPopupMenu(*menu, globalPos);
    if (!chosen)
        return;
    // The view's own road first, then the frame's commands.
    const UINT id = UINT(chosen->data().toInt());
    // Ids that the view's routing leaves unhandled go to the main window as WM_COMMAND.
    if (!OnCmdMsg(id, nullptr))
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, id);
}

void COnlineEditView::OnFont()
{
    // A cancelled font dialog leaves the font as it was.
    if (!ChooseFont())
        return;
    ApplyFont();
}

void COnlineEditView::OnClearAll()
{
    if (!m_edit)
        return;
    // One editing step, so Undo brings the text back.
    m_edit->selectAll();
    // Scrolls to the selection before it is removed.
    m_edit->ensureCursorVisible();
    m_edit->textCursor().removeSelectedText();
}

bool COnlineEditView::PrintTo(QPrinter& printer)
{
    if (!m_edit)
        return false;
    OnlineTextPrint::PageTexts texts;
    if (CDocument* doc = GetDocument())
        texts.title = QString::fromStdString(doc->GetTitle());
    texts.time = QString::fromStdString(DiagramPrint::PrintTimeText(DiagramPrint::Now()));
    // The view's size in screen pixels becomes the same size in points on paper.
    const QFont font = OnlineTextPrint::PrintFont(GetFont() ? *GetFont() : m_edit->font());
    // The wait cursor spans only the printing; Print returns rather than leaving it set.
    kv::Ui().BeginWaitCursor();
    ViewPrinting::PrintFailure failure;
    const bool ok = OnlineTextPrint::Print(printer, m_edit->toPlainText(), font, texts, &failure);
    kv::Ui().EndWaitCursor();
    // The user is told why the printer could not be written.
    if (!ok)
        AfxMessageBox(ViewPrinting::FailureMessage(kv::LoadString(kv::resources::IDS_ONLINE_PRINT_FAILED), failure),
                      MB_OK | MB_ICONEXCLAMATION);
    return ok;
}

// The pages follow from the printer's paper: the dialog offers every page.
void COnlineEditView::OnFilePrint()
{
    // Print with the dialog, print direct and preview all paint through PrintTo.
    if (m_edit)
        ViewPrinting::WithDialog(m_edit.data(), 0, [this](QPrinter& printer) { return PrintTo(printer); });
}

void COnlineEditView::OnFilePrintDirect()
{
    if (m_edit)
        ViewPrinting::Direct(0, [this](QPrinter& printer) { return PrintTo(printer); },
                             m_pDocument ? m_pDocument->GetTitle() : std::string());
}

void COnlineEditView::OnFilePrintPreview()
{
    if (m_edit)
        ViewPrinting::Preview(m_edit.data(), 0, [this](QPrinter& printer) { return PrintTo(printer); });
}
