/*
 * Shows online data in one of two views covering the same area: a list of lines, or a terminal
 * text. TerminalModeSetting picks the view, and only that view is shown and enabled. Add and
 * Append calls write only to an enabled view, so text meant for the hidden one is dropped.
 * ToggleMode copies the content across, clears the old view, then flips the setting. A progress
 * bar floats over the lower right corner while ShowWork and EndWork bracket long work. The
 * constructor registers the Clear, Save As, Font and mode commands.
 */
#include "OnlineDlg.h"
#include "MainVantor.h"
#include "OutputWnd.h"
#include "Settings.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace {
// The caption of the online dialog's layout.
const char* const TemplateCaption = "Online Data";
} // namespace

COnlineDlg::COnlineDlg(QWidget* parent, const char* title)
    : CPersistentDialog(IDD_ONLINE_INFO, parent)
    , CMyFontColor(nullptr, QStringLiteral("Courier New"), -12, 0, 0, 0, 700)
    , title_(title ? title : "")
{
    // The default position and size kept under this section.
    SetPersistence(Section, 10, 284, 400, 175);
    list_ = new COnlineListBox(*this, this);
    terminal_ = new COnlineRichEditCtrl(*this, this);
    workBar_ = new QProgressBar(this);
    workBar_->setRange(0, 100);
    workBar_->hide();
    RegisterCommands();
}

COnlineDlg::~COnlineDlg()
{
    // The chosen font is written back under the same section it is read from in OnInitDialog.
    OnlineFont::Write(*this, Section);
}

BOOL COnlineDlg::OnInitDialog()
{
    CPersistentDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(title_.empty() ? std::string(TemplateCaption) : title_));
    // Shows the view the stored setting names before the font is read and applied.
    ShowMode(TerminalModeSetting.GetValue());
    SetFixedPitchOnly(1);
    OnlineFont::Read(*this, Section);
    ApplyFont();
    return TRUE;
}

QFont COnlineDlg::ShownFont() const
{
    QFont font = GetFont() ? *GetFont() : QFont();
    // When the saved family is not installed, the system's fixed font family is used; size and
    // weight stay.
    if (!QFontDatabase::hasFamily(font.family())) {
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setFamily(fixed.family());
    }
    return font;
}

void COnlineDlg::ApplyFont()
{
    const QFont font = ShownFont();
    setFont(font);
    list_->setFont(font);
    terminal_->setFont(font);
    update();
}

void COnlineDlg::ShowMode(int mode)
{
    terminalMode_ = mode != 0;
    QWidget* shown = terminalMode_ ? static_cast<QWidget*>(terminal_) : static_cast<QWidget*>(list_);
    QWidget* hidden = terminalMode_ ? static_cast<QWidget*>(list_) : static_cast<QWidget*>(terminal_);
    hidden->hide();
    // Disabling the hidden view is what makes the Add and Append methods drop text meant for it.
    hidden->setEnabled(false);
    shown->setEnabled(true);
    shown->show();
    shown->setFocus();
}

void COnlineDlg::AddListLine(const std::string& text)
{
    if (list_->isEnabled())
        list_->AddLine(QString::fromStdString(text));
}

void COnlineDlg::AppendTerminalText(const std::string& text)
{
    if (terminal_->isEnabled())
        terminal_->AppendText(QString::fromStdString(text));
}

void COnlineDlg::AddListNote(const std::string& text)
{
    if (list_->isEnabled())
        list_->AddNote(QString::fromStdString(text));
}

void COnlineDlg::AppendTerminalNote(const std::string& text, bool afterLoneCr)
{
    if (terminal_->isEnabled())
        terminal_->AppendNote(QString::fromStdString(text), afterLoneCr);
}

bool COnlineDlg::IsEmpty() const
{
    return terminalMode_ ? terminal_->IsEmpty() : list_->GetCount() == 0;
}

void COnlineDlg::ToggleMode()
{
    // The texts move from one view to the other: not while one is written.
    if (OutputSave::RefusedWhileWriting())
        return;
    // Line by line, never the whole text at once: a long session's text is
    // far larger as one string than as lines.
    if (TerminalModeSetting.GetValue()) {
        // The text's line breaks are its lines; what follows the last one is
        // an unfinished line and goes. The program's notes stay notes.
        const CLineStore& lines = terminal_->Lines();
        // Stops one short of the last line: for "a\r\nb" only "a" moves, and the unfinished "b" is
        // cleared with the rest.
        for (int i = 0; i + 1 < lines.Count(); ++i) {
            if (lines.IsNote(i))
                list_->AddNote(lines.Line(i));
            else
                list_->AddLine(lines.Line(i));
        }
        terminal_->OnClearAll();
    } else {
        terminal_->OnClearAll();
        QString piece;
        // Lines are joined with CR LF and passed on in pieces of at least 1 << 20 characters. A
        // note first flushes the pending piece, so notes keep their places among the lines.
        for (int i = 0; i < list_->GetCount(); ++i) {
            if (list_->IsNote(i)) {
                terminal_->AppendText(piece);
                piece.clear();
                terminal_->AppendNote(list_->GetLine(i), false);
                continue;
            }
            piece += list_->GetLine(i) + QStringLiteral("\r\n");
            if (piece.size() >= (1 << 20)) {
                terminal_->AppendText(piece);
                piece.clear();
            }
        }
        // The last partial piece, then the list is emptied.
        terminal_->AppendText(piece);
        list_->Clear();
    }
    // The setting flips only after the copy; ShowMode reads its new value.
    TerminalModeSetting.SetValue(TerminalModeSetting.GetValue() ? 0 : 1);
    ShowMode(TerminalModeSetting.GetValue());
}

void COnlineDlg::OnOK()
{
    // Enter in list mode sends a carriage return through OnlineSave::SendKey; in terminal mode
    // nothing is sent here.
    if (!terminalMode_)
        OnlineSave::SendKey(this, QChar('\r'));
}

void COnlineDlg::OnCancel()
{
    // The terminal hands a character that carries no key to its own
    // handling, which sends nothing.
    if (!terminalMode_)
        OnlineSave::SendKey(this, QChar(27));
}

CMainVantor* COnlineDlg::GetEngine() const
{
    // A set engine_ comes first; otherwise the main window, or null when it is not a CMainVantor.
    if (engine_)
        return engine_;
    return dynamic_cast<CMainVantor*>(CWnd::GetMainWnd());
}

void COnlineDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Enter and Escape are accepted here and never reach the base class handler.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOK();
        event->accept();
        return;
    case Qt::Key_Escape:
        OnCancel();
        event->accept();
        return;
    default:
        CPersistentDialog::keyPressEvent(event);
    }
}

void COnlineDlg::resizeEvent(QResizeEvent* event)
{
    CPersistentDialog::resizeEvent(event);
    // Both views fill the client area; ShowMode decides which is seen.
    list_->setGeometry(rect());
    terminal_->setGeometry(rect());
    PlaceWorkBar();
}

void COnlineDlg::PlaceWorkBar()
{
    // Over the views rather than beside them: the window keeps its layout,
    // and the bar goes with the work.
    const int barHeight = std::min(workBar_->sizeHint().height(), std::max(height() / 3, 8));
    const int barWidth = std::min(240, std::max(width() - 8, 8));
    workBar_->setGeometry(width() - barWidth - 4, height() - barHeight - 4, barWidth, barHeight);
}

void COnlineDlg::ShowWork(int percent)
{
    // Drawn now: the work does not let the event loop run until it is done.
    if (percent < 0) {
        // A range of 0 to 0 makes Qt show a busy bar without a value; otherwise values above 100
        // are held at 100.
        workBar_->setRange(0, 0);
    } else {
        workBar_->setRange(0, 100);
        workBar_->setValue(std::min(percent, 100));
    }
    if (workBar_->isHidden()) {
        PlaceWorkBar();
        workBar_->raise();
        workBar_->show();
    }
    workBar_->repaint();
}

void COnlineDlg::EndWork()
{
    workBar_->hide();
    // Reset so the next ShowWork with a percentage starts from an empty bar.
    workBar_->setRange(0, 100);
    workBar_->setValue(0);
}

void COnlineDlg::RegisterCommands()
{
    OnCommandId(ID_ONLINE_CLEAR_ALL, [this] {
        if (terminalMode_)
            terminal_->OnClearAll();
        else
            list_->Clear();
    });
    // Clear is enabled only while the shown view holds something.
    OnUpdateCommandId(ID_ONLINE_CLEAR_ALL, [this](CCmdUI* ui) { ui->Enable(!IsEmpty()); });
    OnCommandId(ID_ONLINE_SAVE_AS, [this] {
        // The active view saves, once this command has returned.
        QWidget* view = terminalMode_ ? static_cast<QWidget*>(terminal_) : static_cast<QWidget*>(list_);
        CCmdTarget* target = terminalMode_ ? static_cast<CCmdTarget*>(terminal_) : static_cast<CCmdTarget*>(list_);
        // Queued on the view, so the save runs after this handler has returned.
        QMetaObject::invokeMethod(view, [target] { target->OnCmdMsg(ID_ONLINE_SAVE_AS, nullptr); },
                                  Qt::QueuedConnection);
    });
    OnCommandId(ID_ONLINE_FONT, [this] {
        if (ChooseFont())
            ApplyFont();
    });
    OnCommandId(ID_ONLINE_TERMINAL_MODE, [this] { ToggleMode(); });
    // The check mark follows the stored setting, not terminalMode_.
    OnUpdateCommandId(ID_ONLINE_TERMINAL_MODE,
                      [](CCmdUI* ui) { ui->SetCheck(TerminalModeSetting.GetValue() ? 1 : 0); });
}
