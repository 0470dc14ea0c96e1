/*
 * Builds the cell info pane's rows at fixed heights, and writes a block's time and cell values
 * into the value static of each row; the destructor clears the shared pane pointer when it points
 * here.
 */
#include "CellInfoWnd.h"
#include "ColorStatic.h"
#include "InfoPanes.h"

namespace {
// A gap before the averages and before the integrals.
int CellRowY(int row)
{
    // Row 7 sits at 10+140 = 150, row 8 at 10+160+15 = 185, row 15 at 10+300+30 = 340.
    return 10 + 20 * row + (row >= 8 ? 15 : 0) + (row >= 15 ? 15 : 0);
}
} // namespace

CCellInfoWnd::CCellInfoWnd(QWidget* parent) : CWhiteDockablePane(QStringLiteral("Cell Info"), parent)
{
    // The height is the y a row after the last one would take.
    SetRowsSize(QSize(132, CellRowY(InfoPaneText::CellRowCount)));
}

void CCellInfoWnd::BuildContents()
{
    for (int i = 0; i < InfoPaneText::CellRowCount; ++i)
        MakeRow(InfoPaneText::CellCaption(i), CellRowY(i));
}

CCellInfoWnd::~CCellInfoWnd()
{
    if (CellInfoPane == this)
        CellInfoPane = nullptr;
}

void CCellInfoWnd::SetData(const CAkkuDataCellInfoData& block)
{
    // The rows are made before row 0 and the rest are indexed.
    MakeContents();
    Rows()[0][2]->SetText(QString::fromStdString(InfoPaneText::CellTime(block)));
    for (int i = 1; i < InfoPaneText::CellRowCount; ++i)
        Rows()[size_t(i)][2]->SetText(QString::fromStdString(InfoPaneText::CellValue(i, block)));
}
