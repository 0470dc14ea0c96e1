#pragma once
// "Graph Range Properties": one "Range Selection" page that chooses Fit or a
// predefined range A-F for each of the first quantities and edits the limits
// of those ranges. The limits change at once when a range is edited; the
// range choices change only on OK.
#include "WinTypes.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <vector>

struct AxisDefinition;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class CCrvDesPage : public QWidget
{
public:
    static constexpr int MaxRows = 12;
    static constexpr int MaxRanges = 6;

    explicit CCrvDesPage(QWidget* parent = nullptr);
    ~CCrvDesPage() override;

    void SetData(int* rangeIndices, AxisDefinition* definitions, int rows, int ranges, int output, bool showRows,
                 bool defaultOption);
    // Fills the rows from the data (the page's initialisation).
    void OnInitDialog();
    // Stores the rows' choices into the range indices (OK).
    void StoreRanges();

    // The range choice of row i: Fit, then "Range A: min - max unit (remark)" ...
    void FillRangeCombo(int row);
    // "Edit" of row i: the minimum/maximum dialog on the chosen range.
    void EditRange(int row);

    int RowCount() const { return int(m_rowQuantity.size()); }
    // The quantity (definition row) that page row i stands for.
    int RowQuantity(int row) const { return m_rowQuantity[size_t(row)]; }
    QLabel* Label(int row) const { return m_labels[size_t(row)]; }
    QComboBox* Combo(int row) const { return m_combos[size_t(row)]; }
    QPushButton* EditButton(int row) const { return m_edits[size_t(row)]; }
    QCheckBox* DefaultBox() const { return m_defaultBox; }
    bool SetToDefault() const { return m_setToDefault; }

private:
    void OnSelectionChanged();
    // The range index slot of row i, or the page's own when the caller has none.
    int& RangeIndexOf(int row);

    std::vector<int> m_rowQuantity;
    std::vector<QLabel*> m_labels;
    std::vector<QComboBox*> m_combos;
    std::vector<QPushButton*> m_edits;
    QCheckBox* m_defaultBox = nullptr;

    int* m_rangeIndices = nullptr;
    std::array<int, MaxRows> m_ownIndices{};
    AxisDefinition* m_definitions = nullptr;
    int m_rows = 0;
    int m_ranges = 0;
    int m_output = 0;
    bool m_showRows = true;
    bool m_defaultOption = false;
    bool m_setToDefault = false;
    bool m_filling = false;
};

class CCrvDesSheet : public QDialog
{
public:
    CCrvDesSheet(UINT captionId, QWidget* parent);
    ~CCrvDesSheet() override;

    // rangeIndices: the ten range indices (0 Fit, 1..6 A..F), changed on OK;
    // definitions: the 21 axis definitions whose ranges "Edit" changes.
    void SetData(int* rangeIndices, AxisDefinition* definitions, int rows, int ranges, int output,
                 bool showRows = true, bool defaultOption = false);
    // IDOK or IDCANCEL.
    int DoModal();
    void OnOK();

    CCrvDesPage* Page() const { return m_page; }

private:
    CCrvDesPage* m_page;
};

// Ten range indices that are all Fit.
void ClearRangeIndices(int* rangeIndices);
