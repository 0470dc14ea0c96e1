#include "AkkuInfoDlg.h"
#include "ClassicMetrics.h"
#include "CNumber.h"
#include "ColorStatic.h"
#include "Settings.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>

using namespace kv::classic;

namespace {

// The caption of the pack dialog's layout: empty, so the dialogs are named
// "Pack1" to "Pack3" as the main frame names their sections.
const char* const PackTemplateCaption = "";

CAkkuInfoDlg::MillisecondClock& Clock()
{
    static CAkkuInfoDlg::MillisecondClock clock;
    return clock;
}

// Rows each output's dialog may be made tall enough to show.
const int RowLimits[3] = {25, 18, 9};

} // namespace

void CAkkuInfoDlg::SetClock(MillisecondClock clock)
{
    Clock() = std::move(clock);
}

uint32_t CAkkuInfoDlg::TickCount()
{
    if (Clock())
        return Clock()();
    static QElapsedTimer start = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return uint32_t(start.elapsed());
}

CAkkuInfoDlg::CAkkuInfoDlg(QWidget* parent, const char* name, int output)
    : CInfoDialog(IDD_AKKU_INFO, parent), name_(name ? name : ""), output_(output)
{
    for (int i = 0; i < InfoDlgText::PackRowCount; ++i) {
        const int y = 4 + 20 * i;
        labels_[size_t(i)] = MakeStatic(InfoDlgText::PackLabel(i), 0, 6, y, 64);
        MakeStatic(QStringLiteral(":"), 0, 70, y, 6);
        values_[size_t(i)] = MakeStatic(QString(), 2, 76, y, 56);
    }
}

CAkkuInfoDlg::~CAkkuInfoDlg()
{
    KillTimer(1);
}

int CAkkuInfoDlg::VisibleRowCount() const
{
    return output_ >= 1 && output_ <= 3 ? RowLimits[output_ - 1] : RowLimits[0];
}

BOOL CAkkuInfoDlg::OnInitDialog()
{
    std::string name = name_;
    if (name.empty())
        name = std::string(PackTemplateCaption).substr(0, 9);
    if (name.empty())
        name = "Pack";
    title_ = kv::FormatC("%s%d", name.c_str(), output_);
    setWindowTitle(QString::fromStdString(title_));
    const std::string section = title_ + " Info";
    SetPersistence(section.c_str(), 10 * output_, 10 * output_, 140, 612);
    ApplySizeLimits();
    CInfoDialog::OnInitDialog();
    SetTimer(1, RefreshMilliseconds);
    return TRUE;
}

void CAkkuInfoDlg::ApplySizeLimits()
{
    FixTrackingWidth();
    // The caption and frames the system's limit leaves room for lie outside
    // a Qt window's geometry: the limit here is the rows' own height (rows
    // start 4 pixels down, 20 apart), so the last row is never cut in half
    // and nothing of the next one shows.
    setMaximumHeight(ScaleByDpi(DpiY(), 20 * VisibleRowCount() + 4));
}

void CAkkuInfoDlg::SetData(const CAkkuDataClw& row)
{
    data_ = row;
    Refresh();
}

void CAkkuInfoDlg::Refresh()
{
    // A refresh time far ahead comes from a wrapped tick count: refresh now.
    const uint32_t now = TickCount();
    if (int32_t(refreshTime_ - now) > 0 && refreshTime_ - now < RefreshMilliseconds)
        return;
    refreshTime_ = now + RefreshMilliseconds;

    const bool seconds = PackInfoTimeSecSetting.GetValue() != 0;
    for (int i = 0; i < InfoDlgText::PackRowCount; ++i) {
        if (i == InfoDlgText::TimeRow || i == InfoDlgText::TemperatureRow)
            labels_[size_t(i)]->SetText(InfoDlgText::PackShownLabel(i, data_, seconds));
        values_[size_t(i)]->SetText(QString::fromStdString(InfoDlgText::PackValue(i, data_, seconds)));
    }
}

void CAkkuInfoDlg::OnTimer(UINT_PTR)
{
    Refresh();
}

void CAkkuInfoDlg::contextMenuEvent(QContextMenuEvent* event)
{
    RunTimeAsSecondsMenu(ID_PACK_INFO_TIME_SEC, PackInfoTimeSecSetting.GetValue() != 0, event);
}
