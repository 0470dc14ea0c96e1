#pragma once
// The modeless cell dialog: the time, seven cell voltages, their averages and
// their energies from the latest cell-info block of output 1.
#include "AkkuData.h"
#include "InfoDialog.h"
#include "InfoPaneTexts.h"

#include <array>
#include <string>

class CColorStatic;

constexpr UINT IDD_CELL_INFO = 169;

class CCellInfoDlg : public CInfoDialog {
public:
    // title: the window's title (null: none).
    CCellInfoDlg(QWidget* parent, const char* title);

    BOOL OnInitDialog() override;
    void SetData(const CAkkuDataCellInfoData& block);
    CColorStatic* Value(int row) const { return values_[size_t(row)]; }

private:
    std::string title_;
    std::array<CColorStatic*, InfoPaneText::CellRowCount> values_{};
};
