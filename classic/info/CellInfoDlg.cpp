/*
 * Builds the cell dialog's rows, each a caption, a colon and a value static 20 units below the
 * last. OnInitDialog fixes the window's size and shows a default block, so every value has a text
 * from the start. Each later block passes through SetData.
 */
#include "CellInfoDlg.h"
#include "ClassicMetrics.h"
#include "ColorStatic.h"

using namespace kv::classic;

namespace {
// The caption of the cell dialog's layout.
const char* const CellTemplateCaption = "Cells Info";
} // namespace

CCellInfoDlg::CCellInfoDlg(QWidget* parent, const char* title)
    : CInfoDialog(IDD_CELL_INFO, parent), title_(title ? title : "")
{
    SetPersistence("Cells Info", 10, 10, 140, 512);
    for (int i = 0; i < InfoPaneText::CellRowCount; ++i) {
        const int y = 4 + 20 * i;
        MakeStatic(InfoPaneText::CellCaption(i), 0, 6, y, 64);
        MakeStatic(QStringLiteral(":"), 0, 70, y, 6);
        values_[size_t(i)] = MakeStatic(QString(), 2, 76, y, 56);
    }
}

BOOL CCellInfoDlg::OnInitDialog()
{
    FixTrackingWidth();
    // The rows' height in 96-dpi units, scaled to the screen: 478 becomes 717 at 144 dpi.
    setMaximumHeight(ScaleByDpi(DpiY(), 478));
    CInfoDialog::OnInitDialog();
    setWindowTitle(QString::fromStdString(title_.empty() ? std::string(CellTemplateCaption) : title_));
    SetData(CAkkuDataCellInfoData());
    return TRUE;
}

void CCellInfoDlg::SetData(const CAkkuDataCellInfoData& block)
{
    // Row 0 takes the block's time text; every other row takes its value by index.
    values_[0]->SetText(QString::fromStdString(InfoPaneText::CellTime(block)));
    for (int i = 1; i < InfoPaneText::CellRowCount; ++i)
        values_[size_t(i)]->SetText(QString::fromStdString(InfoPaneText::CellValue(i, block)));
}
