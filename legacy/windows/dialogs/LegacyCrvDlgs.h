#pragma once
// The graph dialogs of a pack: "Graph Selection" chooses the curves with
// check boxes and, expanded, the range each curve row starts with; "Graph
// Range" chooses the ranges only and can make them the defaults. Both edit
// a range's limits through the min/max dialog, straight in the table they
// show (such an edit stays when the dialog is then cancelled).
#include "LegacyAxisTables.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace legacy {

// The texts of the twelve curve rows.
extern const char* const CurveRowNames[CurveRowCount];

// Items of a row's range list: Fit, then ranges A to F with their limits
// (and, withModes, the name of each range's mode).
QStringList RangeListItems(const TAxisDefinition& row, int ranges, bool withModes);

class TCrvSelDlg : public QDialog {
    Q_OBJECT
public:
    TCrvSelDlg(QWidget* parent, const TCrvSelDlgXfer* transfer, bool packOne, bool rangeFlag);

    // After OK: the chosen check states and range indices.
    const TCrvSelDlgXfer& GetTransfer() const { return m_transfer; }

    QCheckBox* CheckBox(int row) const { return m_checks[row]; }   // rows 1..11
    QComboBox* RangeList(int row) const { return m_lists[row]; }
    QPushButton* EditButton(int row) const { return m_edits[row]; }
    QPushButton* ExpandButton() const { return m_expand; }
    bool IsExpanded() const { return m_expanded; }

    void accept() override;

    static constexpr int ExpandedWidth = 480;
    static constexpr int ExtraWidth = 250;

private:
    void Layout();
    void FillList(int row);
    void UpdateEditButtons();
    void EditRange(int row);
    void ToggleExpanded();

    TCrvSelDlgXfer m_transfer;
    bool m_packOne;
    bool m_rangeFlag;
    bool m_expanded = false;
    QCheckBox* m_checks[CurveRowCount] = {};
    QComboBox* m_lists[CurveRowCount] = {};
    QPushButton* m_edits[CurveRowCount] = {};
    QPushButton* m_expand = nullptr;
};

class TCrvDesDlg : public QDialog {
    Q_OBJECT
public:
    // table: the axis definitions the dialog shows and edits (rows of them,
    // ranges per row).
    TCrvDesDlg(QWidget* parent, const TCrvDesDlgXfer* transfer, TAxisDefinition* table, int rows, int ranges,
               bool packOne, bool rowsFlag, int showDefault);

    // After OK: the chosen range indices and store-as-default state.
    const TCrvDesDlgXfer& GetTransfer() const { return m_result; }
    int StoreAsDefault() const { return m_storeAsDefault; }

    QLabel* NameStatic(int row) const { return m_names[row]; }
    QComboBox* RangeList(int row) const { return m_lists[row]; }
    QPushButton* EditButton(int row) const { return m_edits[row]; }
    QCheckBox* DefaultBox() const { return m_default; }

    void accept() override;

private:
    void FillList(int row);
    void UpdateEditButtons();
    void EditRange(int row);

    TCrvDesDlgXfer m_transfer;
    TCrvDesDlgXfer m_result;
    TAxisDefinition* m_table;
    int m_rows;
    int m_ranges;
    int m_storeAsDefault = 0;
    QLabel* m_names[CurveRowCount] = {};
    QComboBox* m_lists[CurveRowCount] = {};
    QPushButton* m_edits[CurveRowCount] = {};
    QCheckBox* m_default = nullptr;
};

// Edits range b (1..6) of a table row through the min/max dialog; true on OK.
bool EditTableRange(QWidget* parent, TAxisDefinition& row, int b);

} // namespace legacy
