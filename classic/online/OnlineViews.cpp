#include "OnlineViews.h"
#include "AppendFileDialog.h"
#include "Archive.h"
#include "CommandMenu.h"
#include "MainVantor.h"
#include "OnlineDlg.h"
#include "OutputWnd.h"
#include "Settings.h"
#include "Strings.h"
#include "UiServices.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLatin1StringView>
#include <QMenu>
#include <QString>

#include <algorithm>

namespace OnlineSave {

std::string SaveText(const Writer& write, int& filterIndex, const std::string& folder, QWidget* parent)
{
    if (OutputSave::RefusedWhileWriting())
        return std::string();
    struct WaitCursor
    {
        WaitCursor() { kv::Ui().BeginWaitCursor(); }
        ~WaitCursor() { kv::Ui().EndWaitCursor(); }
    };
    // The wait until the dialog shows is the program's: the busy cursor says
    // so (the dialog itself shows the normal one).
    const WaitCursor preparing;
    const std::string filter = kv::LoadString(154);
    CAppendFileDialog dialog(FALSE, "lad", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                             filter.c_str(), parent);
    dialog.SetFilterIndex(filterIndex);
    dialog.SetInitialFolder(folder);
    if (dialog.DoModal() != IDOK)
        return std::string();
    filterIndex = dialog.GetFilterIndex();
    const std::string path = dialog.GetPathName();
    try {
        kv::WriteFileSafely(path, write);
    } catch (const CFileException& e) {
        e.ReportError();
        return std::string();
    }
    return path;
}

void WriteLines(CFile& file, const COutputList& list, const std::function<void(int percent)>& progress)
{
    // Every received line ends with CR LF, the last one too, as the list was
    // always saved; the program's notes are no received lines.
    WriteLinesInPieces(
        file, list.GetCount(),
        [&list](int i, QString& text, QLatin1StringView& end) {
            if (list.IsNote(i))
                return false;
            text = list.GetLine(i);
            end = QLatin1StringView("\r\n");
            return true;
        },
        progress);
}

bool SendKey(COnlineDlg* dialog, QChar character)
{
    // A character beyond the 8-bit set has no byte the device would understand.
    if (character.unicode() > 0xFF) {
        MessageBeep(MB_OK);
        return false;
    }
    CMainVantor* engine = dialog ? dialog->GetEngine() : nullptr;
    if (!engine || engine->IsBusy())
        return false;
    engine->SendChar(character.unicode() & 0xFF);
    return true;
}

} // namespace OnlineSave

// ---- the list ----------------------------------------------------------------------------

COnlineListBox::COnlineListBox(COnlineDlg& dialog, QWidget* parent) : COutputList(parent), dialog_(dialog)
{
    OnCommandId(ID_ONLINE_SAVE_AS, [this] { SaveAs(); });
    OnUpdateCommandId(ID_ONLINE_SAVE_AS, [](CCmdUI* ui) { ui->Enable(TRUE); });
    OnCommandId(ID_ONLINE_FONT, [this] { dialog_.PostMessage(WM_COMMAND, ID_ONLINE_FONT); });
    OnCommandId(ID_ONLINE_TERMINAL_MODE, [this] { dialog_.PostMessage(WM_COMMAND, ID_ONLINE_TERMINAL_MODE); });
}

int& COnlineListBox::FilterIndex()
{
    static int index = 0;
    return index;
}

void COnlineListBox::SaveAs()
{
    CMainVantor* engine = dialog_.GetEngine();
    // The lines are taken once the file is chosen, with those that arrived
    // while the user chose it.
    const std::string path = OnlineSave::SaveText(
        [this](CFile& file) {
            struct Shown
            {
                COnlineDlg* dialog;
                ~Shown()
                {
                    if (dialog)
                        dialog->EndWork();
                }
            } const shown{GetCount() > COutputEdit::LargeBlockCount ? &dialog_ : nullptr};
            if (shown.dialog)
                shown.dialog->ShowWork(0);
            OnlineSave::WriteLines(file, *this, [&shown](int percent) {
                if (shown.dialog)
                    shown.dialog->ShowWork(percent);
            });
        },
        FilterIndex(), engine ? engine->GetLadFolder(-1) : std::string(), this);
    if (!path.empty() && engine)
        engine->SetLadFolder(path);
}

void COnlineListBox::SendTypedKey(QChar character)
{
    OnlineSave::SendKey(&dialog_, character);
}

void COnlineListBox::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    auto add = [&](UINT id, const QString& text) { kv::AddCommandItem(menu, *this, id, text); };
    add(ID_ONLINE_CLEAR_ALL, QStringLiteral("Clear Al&l"));
    add(ID_ONLINE_SAVE_AS, QStringLiteral("Save &As..."));
    add(ID_ONLINE_FONT, QStringLiteral("&Font..."));
    menu.addSeparator();
    add(ID_ONLINE_SCROLL, QStringLiteral("&Scroll"));
    add(ID_ONLINE_TERMINAL_MODE, QStringLiteral("&TerminalMode"));
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(-1, -1)) : event->globalPos();
    kv::TrackCommandMenu(menu, *this, at);
}

// ---- the terminal ------------------------------------------------------------------------

COnlineRichEditCtrl::COnlineRichEditCtrl(COnlineDlg& dialog, QWidget* parent)
    : COutputEdit(0, parent), dialog_(dialog)
{
    SetFixedPitchOnly(1);
    // Cut, paste and clear work on the received text too: read-only is
    // lifted for the operation.
    OnCommandId(ID_EDIT_PASTE, [this] { WithWritable([this] { paste(); }); });
    OnUpdateCommandId(ID_EDIT_PASTE, [](CCmdUI* ui) { ui->Enable(ClipboardHasText()); });
    OnUpdateCommandId(ID_EDIT_CLEAR, [](CCmdUI* ui) { ui->Enable(TRUE); });
    OnCommandId(ID_ONLINE_SAVE_AS, [this] { SaveAs(); });
    OnUpdateCommandId(ID_ONLINE_SAVE_AS, [](CCmdUI* ui) { ui->Enable(TRUE); });
    OnCommandId(ID_ONLINE_FONT, [this] { dialog_.PostMessage(WM_COMMAND, ID_ONLINE_FONT); });
    OnCommandId(ID_ONLINE_TERMINAL_MODE, [this] { dialog_.PostMessage(WM_COMMAND, ID_ONLINE_TERMINAL_MODE); });
    OnUpdateCommandId(ID_ONLINE_TERMINAL_MODE, [](CCmdUI* ui) {
        const bool on = TerminalModeSetting.GetValue() != 0;
        ui->Enable(on);
        ui->SetCheck(on ? 1 : 0);
    });
}

int& COnlineRichEditCtrl::FilterIndex()
{
    static int index = 0;
    return index;
}

void COnlineRichEditCtrl::SaveAs()
{
    // The text is taken once the file is chosen, with what arrived while the
    // user chose it.
    OnlineSave::SaveText([this](CFile& file) { WriteTextShowingWork(file); }, FilterIndex(), std::string(), this);
}

void COnlineRichEditCtrl::ShowWork(int percent) const
{
    dialog_.ShowWork(percent);
}

void COnlineRichEditCtrl::EndWork() const
{
    dialog_.EndWork();
}

void COnlineRichEditCtrl::SendTypedKey(QChar character)
{
    OnlineSave::SendKey(&dialog_, character);
}

void COnlineRichEditCtrl::keyPressEvent(QKeyEvent* event)
{
    // Escape reaches the terminal as the dialog's cancel, without a key:
    // nothing goes to the device.
    if (event->key() == Qt::Key_Escape) {
        dialog_.OnCancel();
        event->accept();
        return;
    }
    COutputEdit::keyPressEvent(event);
}

void COnlineRichEditCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    auto add = [&](UINT id, const QString& text) { kv::AddCommandItem(menu, *this, id, text); };
    // Every item has a letter of its own; Cut keeps its T, TerminalMode takes M.
    add(ID_EDIT_CUT, QStringLiteral("Cu&t\tCtrl+X"));
    add(ID_EDIT_COPY, QStringLiteral("&Copy\tCtrl+C"));
    add(ID_EDIT_PASTE, QStringLiteral("&Paste\tCtrl+V"));
    add(ID_EDIT_CLEAR, QStringLiteral("Clea&r"));
    menu.addSeparator();
    add(ID_EDIT_CLEAR_ALL, QStringLiteral("Clear Al&l"));
    add(ID_ONLINE_SAVE_AS, QStringLiteral("Save &As..."));
    add(ID_ONLINE_FONT, QStringLiteral("&Font..."));
    add(ID_ONLINE_TERMINAL_MODE, QStringLiteral("Ter&minalMode"));
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(-1, -1)) : event->globalPos();
    kv::TrackCommandMenu(menu, *this, at);
}
