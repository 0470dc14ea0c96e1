/*
 * Builds the cursor dialog: a headline static, then CAkkuInfo::Count rows of label, colon and
 * value. SetCaption replaces the headline and blanks all rows when it changes. SetInfo stores the
 * entries, and UpdateValues writes their colours and texts under the time-as-seconds setting. The
 * destructor clears the global pointers that still name this dialog, so they never point at a
 * destroyed window.
 */
#include "CrsInfoDlg.h"
#include "ClassicMetrics.h"
#include "ColorStatic.h"
#include "InfoPaneTexts.h"
#include "Settings.h"

#include <QContextMenuEvent>

using namespace kv::classic;

CCrsInfoDlg* CursorInfoDialog = nullptr;

namespace {
// The caption of the cursor dialog's layout.
const char* const CursorTemplateCaption = "Cursor Info";
const QString NoValue = QStringLiteral("---");
} // namespace

CCrsInfoDlg::CCrsInfoDlg(QWidget* parent, const char* title)
    : CInfoDialog(IDD_CURSOR_INFO, parent), title_(title ? title : "")
{
    // The default size: 139 wide, and 270 for the headline and rows plus MinimumWindowHeight.
    SetPersistence("Cursor Info", 10, 10, 139, MinimumWindowHeight + 270);
    headlineStatic_ = MakeStatic(QString(), CColorStatic::Centre, 4, 4, 128);
    for (int i = 0; i < CAkkuInfo::Count; ++i) {
        const int y = 26 + 20 * i;
        rows_[size_t(i)][0] = MakeStatic(NoValue, CColorStatic::Left, 4, y, 72);
        rows_[size_t(i)][1] = MakeStatic(QStringLiteral(":"), CColorStatic::Left, 76, y, 6);
        rows_[size_t(i)][2] = MakeStatic(NoValue, CColorStatic::Right, 82, y, 50);
    }
}

CCrsInfoDlg::~CCrsInfoDlg()
{
    // Both globals are checked, since either may name this dialog when it goes.
    if (CursorInfoTarget == this)
        CursorInfoTarget = nullptr;
    if (CursorInfoDialog == this)
        CursorInfoDialog = nullptr;
}

BOOL CCrsInfoDlg::OnInitDialog()
{
    // Narrow enough to stay beside the diagram, wide enough for its rows;
    // any height.
    setMinimumWidth(SizingFrameWidth + 136);
    // The largest width grows with the screen: 190 at 96 dpi, 237 at 120 dpi (120 * 190 / 96,
    // truncated).
    setMaximumWidth(ScaleByDpi(DpiX(), SizingFrameWidth + 186));
    CInfoDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(title_.empty() ? std::string(CursorTemplateCaption) : title_));
    return TRUE;
}

int CCrsInfoDlg::SetCaption(const QString* text)
{
    QString wanted;
    if (text) {
        // Compared after cutting to 80 characters, so a longer text that matches in its first 80
        // changes nothing and returns 0. Null skips the comparison and always blanks the rows.
        wanted = text->left(HeadlineLength);
        if (wanted == headline_)
            return 0;
    }
    headline_ = wanted;
    headlineStatic_->SetText(headline_);
    for (auto& row : rows_) {
        row[0]->SetText(NoValue);
        row[2]->SetText(NoValue);
    }
    // The stored entries go too, so a later UpdateValues shows no values from the old headline.
    info_.Reset();
    return 1;
}

void CCrsInfoDlg::SetInfo(const CAkkuInfo& info)
{
    info_ = info;
    UpdateValues();
}

void CCrsInfoDlg::UpdateValues()
{
    const bool seconds = CursorInfoTimeSecSetting.GetValue() != 0;
    for (int i = 0; i < CAkkuInfo::Count; ++i) {
        const CAkkuInfo::Entry& e = info_[i];
        auto& row = rows_[size_t(i)];
        // A row not shown keeps its colours and reads "---" twice.
        if (e.valid) {
            // Colours change only for valid entries.
            row[0]->SetTextColor(e.color);
            row[2]->SetTextColor(e.color);
        }
        row[0]->SetText(InfoPaneText::CursorCaption(e, seconds));
        row[2]->SetText(InfoPaneText::CursorValueText(e, info_.timebase, seconds));
    }
}

void CCrsInfoDlg::contextMenuEvent(QContextMenuEvent* event)
{
    RunTimeAsSecondsMenu(ID_CURSOR_TIME_SEC, CursorInfoTimeSecSetting.GetValue() != 0, event);
}
