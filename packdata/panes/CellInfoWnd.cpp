#include "CellInfoWnd.h"
#include "ColorStatic.h"
#include "InfoPanes.h"

CCellInfoWnd::CCellInfoWnd(QWidget* parent) : CWhiteDockablePane(QStringLiteral("Cell Info"), parent)
{
    int y = 10;
    for (int i = 0; i < InfoPaneText::CellRowCount; ++i) {
        // A gap before the averages and before the integrals.
        if (i == 8 || i == 15)
            y += 15;
        m_statics[size_t(i)] = MakeRow(InfoPaneText::CellCaption(i), y);
        y += 20;
    }
    Client()->setMinimumSize(132, y);
}

CCellInfoWnd::~CCellInfoWnd()
{
    if (CellInfoPane == this)
        CellInfoPane = nullptr;
}

void CCellInfoWnd::SetData(const CAkkuDataCellInfoData& block)
{
    m_statics[0][2]->SetText(QString::fromStdString(InfoPaneText::CellTime(block)));
    for (int i = 1; i < InfoPaneText::CellRowCount; ++i)
        m_statics[size_t(i)][2]->SetText(QString::fromStdString(InfoPaneText::CellValue(i, block)));
}
