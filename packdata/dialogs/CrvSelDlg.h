#pragma once
// The "Graph Selection" dialog: one check box per quantity of an output's
// curve selection. The record changes only when the dialog ends with OK.
//
// Corvane offers the boxes by output and by the selected device kinds;
// Voltage 12bit and its average are never offered and pass through unchanged.
// Tessarin has no Power box, offers the two 12-bit voltages, shows every box
// of an output (no device-kind rules) and edits a copy of the record that
// goes back on OK.
#include "CurveSelection.h"
#include "WinTypes.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;

class CCrvSelDlg : public QDialog
{
public:
    static constexpr int QuantityCount = 21;
    static constexpr int FirstBoxId = 100;   // Corvane's box ids 100..120 for quantities 0..20
    // Tessarin's copy of the record: the flags by quantity 0..20 (Time's
    // slot unused) and the ten range indices.
    static constexpr int TessarinBlockSize = QuantityCount + CurveRangeSlotCount;
    static constexpr int TessarinRangeSlot = QuantityCount;

    // output 0..2; speedController tries the controller captions first.
    CCrvSelDlg(QWidget* parent, CCrvSelDlgXfer& record, int output, bool speedController);
    ~CCrvSelDlg() override;

    // Runs the dialog through the UI seam; IDOK (record updated) or IDCANCEL.
    int DoModal();

    // The box of a quantity; null where the program has none (Tessarin's Power).
    QCheckBox* Box(int quantity) const
    {
        return quantity >= 0 && quantity < QuantityCount ? m_boxes[size_t(quantity)] : nullptr;
    }
    // The box with a control id (Corvane 100..120, Tessarin the text ids).
    QCheckBox* BoxById(int controlId) const;
    int ControlId(int quantity) const;
    bool IsTessarinLayout() const { return m_tessarin; }
    // The quantity's text id (1001-1024, no 1007, 1008, 1015).
    static UINT TextId(int quantity);

private:
    void OnBoxClicked(int quantity);
    void ExchangeToRecord();
    void SetUpCorvaneBoxes();
    void SetUpTessarinBoxes();
    void Uncheck(int quantity);

    CCrvSelDlgXfer& m_record;
    int m_output;
    bool m_tessarin;
    std::array<QCheckBox*, QuantityCount> m_boxes{};
    std::array<int32_t, TessarinBlockSize> m_block{};
};
