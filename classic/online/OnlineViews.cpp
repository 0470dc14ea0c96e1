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
#include <QMenu>

namespace OnlineSave {

std::string SaveText(const QString& text, int& filterIndex, const std::string& folder, QWidget* parent)
{
    const std::string filter = kv::LoadString(154);
    CAppendFileDialog dialog(FALSE, "lad", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                             filter.c_str(), parent);
    dialog.SetFilterIndex(filterIndex);
    dialog.SetInitialFolder(folder);
    if (dialog.DoModal() != IDOK)
        return std::string();
    filterIndex = dialog.GetFilterIndex();
    const std::string path = dialog.GetPathName();
    // One byte per character, as the device sent them.
    const QByteArray bytes = text.toLatin1();
    try {
        kv::WriteFileSafely(path, [&](CFile& file) { file.Write(bytes.constData(), UINT(bytes.size())); });
    } catch (const CFileException& e) {
        e.ReportError();
        return std::string();
    }
    return path;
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
    const std::string path =
        OnlineSave::SaveText(WholeText(), FilterIndex(), engine ? engine->GetLadFolder(-1) : std::string(), this);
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
    OnlineSave::SaveText(WholeText(), FilterIndex(), std::string(), this);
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
