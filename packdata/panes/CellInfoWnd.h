#pragma once
// The cell info pane: the time and, for cells 1 to 7 of output 1, the
// voltage, its average and its integral.
#include "AkkuData.h"
#include "InfoPaneTexts.h"
#include "WhiteDockablePane.h"

#include <array>

class CCellInfoWnd : public CWhiteDockablePane
{
public:
    explicit CCellInfoWnd(QWidget* parent = nullptr);
    ~CCellInfoWnd() override;

    void SetData(const CAkkuDataCellInfoData& block);


protected:
    void BuildContents() override;

private:
};
