#pragma once
// The "Graph Selection" dialog: one check box per quantity of an output's
// curve selection. Which boxes it offers follows the output and the selected
// device kinds; Voltage 12bit and its average are never offered and pass
// through unchanged. The record changes only when the dialog ends with OK.
#include "CurveSelection.h"
#include "WinTypes.h"

#include <QDialog>

#include <array>

class QCheckBox;

class CCrvSelDlg : public QDialog
{
public:
    static constexpr int QuantityCount = 21;
    static constexpr int FirstBoxId = 100;   // box ids 100..120 for quantities 0..20

    // output 0..2; speedController tries the controller captions first.
    CCrvSelDlg(QWidget* parent, CCrvSelDlgXfer& record, int output, bool speedController);
    ~CCrvSelDlg() override;

    // Runs the dialog through the UI seam; IDOK (record updated) or IDCANCEL.
    int DoModal();

    QCheckBox* Box(int quantity) const { return m_boxes[size_t(quantity)]; }
    // The quantity's text id (1001-1024, no 1007, 1008, 1015).
    static UINT TextId(int quantity);

private:
    void OnBoxClicked(int quantity);
    void ExchangeToRecord();

    CCrvSelDlgXfer& m_record;
    int m_output;
    std::array<QCheckBox*, QuantityCount> m_boxes{};
};
