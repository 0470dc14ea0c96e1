/*
 * Implements the two graph dialogs on axis definition rows. Each curve row gets a combo list of
 * Fit plus ranges A to F, built by RangeListItems, and an Edit button that is enabled only while a
 * range other than Fit is chosen. Edit runs EditTableRange on the row and refills the list so the
 * new limits show. Both dialogs work on their own copy of the transfer structure and write the
 * chosen indices back only in accept. Graph Selection also shows or hides its lists by changing
 * its width.
 */
#include "LegacyCrvDlgs.h"

#include "LegacyGdi.h"
#include "LegacyMinMaxDlg.h"
#include "UiServices.h"
#include "LegacyPresets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace legacy {

const char* const CurveRowNames[CurveRowCount] = {
    "Time", "Voltage", "Current", "Capacity", "Energy", "Temperature", "Slope", "Average Voltage",
    "auto4/7/8/14 Cells Voltage", "Voltage 12bit", "Average Voltage 12bit", "Movrak"};

namespace {
// Control ids of the check boxes of rows 1 to 11.
constexpr int CheckIds[CheckCount] = {901, 902, 903, 904, 905, 906, 907, 908, 910, 911, 912};
// Every control of row r sits at RowTop + r * RowPitch; row 3, for example, sits at 12 + 78 = 90.
constexpr int RowTop = 12;
constexpr int RowPitch = 26;

QString RangeName(int item)
{
    if (item == 0)
        return QString::fromUtf8(Tr("Fit", "Anpassen"));
    // Item 1 gives 'A' and item 3 gives 'C'; the English text has no space before the letter, the
    // German one does.
    const QChar letter('A' + item - 1);
    return LanguageGerman ? QStringLiteral("Bereich ") + letter : QStringLiteral("Range") + letter;
}

QString ModeName(int mode)
{
    switch (mode) {
    case RangeFit: return QString::fromUtf8(Tr("Fit", "Anpassen"));
    case RangeFixed: return QString::fromUtf8(Tr("RangeA-F", "Bereich A-F"));
    case RangeUndefined: return QString::fromUtf8(Tr("NoChange", "Keine \xC3\x84nderung"));
    default: return QString();
    }
}

int ClampIndex(int32_t index)
{
    // Index 0 is Fit and 1 to 6 are the ranges; a stored -2 becomes 0 and a stored 9 becomes 6.
    return std::clamp<int32_t>(index, 0, 6);
}

QPushButton* MakeButton(QWidget* parent, int id, const QString& text, QRect geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("id%1").arg(id));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

QComboBox* MakeList(QWidget* parent, int id, QRect geometry)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("id%1").arg(id));
    list->setGeometry(geometry);
    return list;
}
} // namespace

QStringList RangeListItems(const TAxisDefinition& row, int ranges, bool withModes)
{
    QStringList items;
    items << RangeName(0);
    const QString unit = FromTableText(row.unit, sizeof row.unit);
    // At most RangeCount ranges are listed, after Fit, so item i of the list is range i.
    for (int i = 1; i <= std::min(ranges, RangeCount); ++i) {
        const TAxisDefinition::Range& r = row.ranges[i - 1];
        QString text = RangeName(i) + QString::asprintf(": %g - %g ", r.minimum, r.maximum) + unit;
        if (withModes)
            text += QStringLiteral(" (") + ModeName(r.mode) + QStringLiteral(")");
        items << text;
    }
    return items;
}

bool EditTableRange(QWidget* parent, TAxisDefinition& row, int b)
{
    if (b < 1 || b > RangeCount)
        return false;
    TAxisDefinition::Range& range = row.ranges[b - 1];
    const double divisor = row.divisor;
    // The dialog edits values multiplied by the row's divisor, and they are divided back on OK:
    // with divisor 1000, a stored 1.2 shows as 1200, and an entered 1500 is stored as 1.5.
    double low = range.minimum * divisor, high = range.maximum * divisor;
    // The table is packed: the dialog works on aligned copies.
    int32_t mode = range.mode;
    TMinMaxDlg dialog(parent, &low, &high, divisor, &mode);
    // On cancel nothing in the row changes.
    if (kv::Ui().RunModal(dialog) != QDialog::Accepted)
        return false;
    range.minimum = low / divisor;
    range.maximum = high / divisor;
    range.mode = mode;
    return true;
}

// ---------------------------------------------------------------------------
// Graph Selection

TCrvSelDlg::TCrvSelDlg(QWidget* parent, const TCrvSelDlgXfer* transfer, bool packOne, bool rangeFlag)
    : QDialog(parent)
    , m_packOne(packOne)
    , m_rangeFlag(rangeFlag)
{
    setObjectName(QStringLiteral("dialog9"));
    setWindowTitle(QStringLiteral("Graph Selection"));
    // Without a transfer the dialog starts from a default-constructed one.
    if (transfer)
        m_transfer = *transfer;

    // Row 0 has a check box that is always disabled and has no state.
    auto* time = new QCheckBox(QString::fromLatin1(CurveRowNames[0]), this);
    time->setObjectName(QStringLiteral("id900"));
    time->setGeometry(12, RowTop, 200, 22);
    time->setEnabled(false);
    for (int r = 1; r < CurveRowCount; ++r) {
        auto* box = new QCheckBox(QString::fromLatin1(CurveRowNames[r]), this);
        box->setObjectName(QStringLiteral("id%1").arg(CheckIds[r - 1]));
        box->setGeometry(12, RowTop + r * RowPitch, 200, 22);
        box->setChecked(m_transfer.checks[r - 1] != 0);
        // m_checks[0] stays null; only rows 1 to 11 have entries, and checks[r - 1] holds row r's
        // state.
        m_checks[r] = box;
    }
    for (int r = 0; r < CurveRowCount; ++r) {
        m_lists[r] = MakeList(this, 941 + r, QRect(226, RowTop + r * RowPitch, 180, 24));
        // The signal is connected before the lists are filled; FillList blocks it, and the later
        // setCurrentIndex calls let it update the Edit buttons.
        connect(m_lists[r], &QComboBox::currentIndexChanged, this, [this] { UpdateEditButtons(); });
    }
    for (int r = 0; r < CurveRowCount; ++r) {
        m_edits[r] = MakeButton(this, 961 + r, QStringLiteral("Edit"), QRect(412, RowTop + r * RowPitch, 56, 24));
        connect(m_edits[r], &QPushButton::clicked, this, [this, r] { EditRange(r); });
    }
    const int bottom = RowTop + CurveRowCount * RowPitch + 10;
    m_expand = MakeButton(this, 973, QStringLiteral("Range define >>"), QRect(12, bottom, 200, 26));
    connect(m_expand, &QPushButton::clicked, this, [this] { ToggleExpanded(); });
    auto* ok = MakeButton(this, 1, QStringLiteral("OK"), QRect(12, bottom + 34, 96, 26));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = MakeButton(this, 2, QStringLiteral("Cancel"), QRect(116, bottom + 34, 96, 26));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is first sized expanded; the collapsed Layout call below takes ExtraWidth off,
    // leaving 480 - 250 = 230.
    resize(ExpandedWidth, bottom + 72);

    // The collapsed layout runs once, so the dialog opens without the lists.
    Layout();
    for (int r = 0; r < CurveRowCount; ++r) {
        // The clamped index is written back, so GetTransfer after Cancel returns the clamped
        // values.
        m_transfer.rangeIndex[r] = ClampIndex(m_transfer.rangeIndex[r]);
        FillList(r);
        m_lists[r]->setCurrentIndex(m_transfer.rangeIndex[r]);
    }
    for (int r = 0; r < CurveRowCount; ++r)
        m_edits[r]->setEnabled(m_transfer.rangeIndex[r] > 0);
}

void TCrvSelDlg::FillList(int row)
{
    // Blocking stops clear and addItems from firing currentIndexChanged while the list is empty or
    // only partly filled.
    const QSignalBlocker block(m_lists[row]);
    m_lists[row]->clear();
    m_lists[row]->addItems(RangeListItems(AxisDefinitionTable[row], RangeCount, false));
}

void TCrvSelDlg::Layout()
{
    // Lists shown when expanded: 12 rows when packOne and rangeFlag are both set, the first 8 rows
    // with rangeFlag alone, and none without it.
    const int n = m_packOne && m_rangeFlag ? 12 : m_rangeFlag ? 8 : 0;
    // The check boxes of rows 8 to 11 always exist but are shown only for packOne.
    for (int r = 8; r < CurveRowCount; ++r)
        m_checks[r]->setVisible(m_packOne);
    for (int r = 0; r < CurveRowCount; ++r) {
        const bool shown = m_expanded && r < n;
        m_lists[r]->setVisible(shown);
        m_edits[r]->setVisible(shown);
    }
    m_expand->setEnabled(m_rangeFlag);
    // Only the arrow pair is swapped: on expanding, ">>" turns into "<<", and on collapsing the
    // reverse. In the first, collapsed call the text has no "<<", so it stays "Range define >>".
    QString text = m_expand->text().left(39);
    const QString from = m_expanded ? QStringLiteral(">>") : QStringLiteral("<<");
    const int at = text.indexOf(from);
    if (at >= 0)
        text.replace(at, 2, m_expanded ? QStringLiteral("<<") : QStringLiteral(">>"));
    m_expand->setText(text);
    // The right edge moves; position and height stay.
    resize(width() + (m_expanded ? ExtraWidth : -ExtraWidth), height());
}

void TCrvSelDlg::ToggleExpanded()
{
    m_expanded = !m_expanded;
    // Each toggle widens or narrows the dialog by ExtraWidth through Layout.
    Layout();
}

void TCrvSelDlg::UpdateEditButtons()
{
    for (int r = 0; r < CurveRowCount; ++r)
        m_edits[r]->setEnabled(m_lists[r]->currentIndex() > 0);
}

void TCrvSelDlg::EditRange(int row)
{
    const int b = m_lists[row]->currentIndex();
    // Only ranges A to F can be edited; Fit or no selection does nothing.
    if (b < 1 || b > 6)
        return;
    if (!EditTableRange(this, AxisDefinitionTable[row], b))
        return;
    // Refilling clears the selection, so b is chosen again; that selection's signal then refreshes
    // the Edit buttons.
    FillList(row);
    m_lists[row]->setCurrentIndex(b);
}

void TCrvSelDlg::accept()
{
    for (int r = 0; r < CurveRowCount; ++r)
        m_transfer.rangeIndex[r] = m_lists[r]->currentIndex();
    for (int r = 1; r < CurveRowCount; ++r)
        m_transfer.checks[r - 1] = m_checks[r]->isChecked() ? 1 : 0;
    QDialog::accept();
}

// ---------------------------------------------------------------------------
// Graph Range

TCrvDesDlg::TCrvDesDlg(QWidget* parent, const TCrvDesDlgXfer* transfer, TAxisDefinition* table, int rows,
                       int ranges, bool packOne, bool rowsFlag, int showDefault)
    : QDialog(parent)
    , m_table(table)
    , m_rows(rows)
    , m_ranges(std::min(ranges, RangeCount))
{
    setObjectName(QStringLiteral("dialog16"));
    setWindowTitle(QStringLiteral("Graph Range"));
    if (transfer) {
        m_transfer.storeAsDefault = transfer->storeAsDefault;
        // Only the store-as-default flag, the range indices and the lists are copied from the
        // transfer.
        std::copy(std::begin(transfer->rangeIndex), std::end(transfer->rangeIndex), m_transfer.rangeIndex);
        for (int r = 0; r < CurveRowCount; ++r)
            m_transfer.lists[r] = transfer->lists[r];
    }
    // m_result, which GetTransfer returns, starts with store-as-default set and is otherwise
    // filled only by accept.
    m_result.storeAsDefault = 1;

    for (int r = 0; r < CurveRowCount; ++r) {
        m_names[r] = new QLabel(QString::fromLatin1(CurveRowNames[r]), this);
        m_names[r]->setObjectName(QStringLiteral("id%1").arg(921 + r));
        m_names[r]->setGeometry(12, RowTop + r * RowPitch, 180, 22);
    }
    for (int r = 0; r < CurveRowCount; ++r) {
        m_lists[r] = MakeList(this, 941 + r, QRect(196, RowTop + r * RowPitch, 250, 24));
        connect(m_lists[r], &QComboBox::currentIndexChanged, this, [this] { UpdateEditButtons(); });
    }
    for (int r = 0; r < CurveRowCount; ++r) {
        m_edits[r] = MakeButton(this, 961 + r, QStringLiteral("Edit"), QRect(452, RowTop + r * RowPitch, 56, 24));
        connect(m_edits[r], &QPushButton::clicked, this, [this, r] { EditRange(r); });
    }
    const int bottom = RowTop + CurveRowCount * RowPitch + 10;
    m_default = new QCheckBox(QStringLiteral("Set to &default"), this);
    m_default->setObjectName(QStringLiteral("id974"));
    m_default->setGeometry(12, bottom, 200, 24);
    m_default->setChecked(m_transfer.storeAsDefault != 0);
    auto* ok = MakeButton(this, 1, QStringLiteral("OK"), QRect(300, bottom + 34, 96, 26));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = MakeButton(this, 2, QStringLiteral("Cancel"), QRect(410, bottom + 34, 96, 26));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(520, bottom + 72);
    // Tab goes along each row, from its list to its Edit button.
    std::vector<QWidget*> order;
    for (int r = 0; r < CurveRowCount; ++r) {
        order.push_back(m_lists[r]);
        order.push_back(m_edits[r]);
    }
    order.insert(order.end(), {m_default, ok, cancel});
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Rows are shown as in Graph Selection (12, 8 or none), and never beyond the table's row
    // count; with both flags and 5 rows, rows 0 to 4 show.
    const int n = packOne && rowsFlag ? 12 : rowsFlag ? 8 : 0;
    for (int r = 0; r < CurveRowCount; ++r) {
        const bool shown = r < n && r < m_rows;
        m_names[r]->setVisible(shown);
        m_lists[r]->setVisible(shown);
        m_edits[r]->setVisible(shown);
    }
    m_default->setVisible(showDefault != 0);

    // Only rows inside the table get items; the others keep an empty list.
    for (int r = 0; r < CurveRowCount && r < m_rows; ++r) {
        m_transfer.rangeIndex[r] = ClampIndex(m_transfer.rangeIndex[r]);
        FillList(r);
    }
    for (int r = 0; r < CurveRowCount; ++r) {
        const QSignalBlocker block(m_lists[r]);
        const int index = m_transfer.rangeIndex[r];
        // An index past the list's end selects nothing. An unfilled row has 0 items, and with
        // m_ranges 3 a list has 4 items, so index 5 gives -1.
        m_lists[r]->setCurrentIndex(index < m_lists[r]->count() ? index : -1);
    }
    for (int r = 0; r < CurveRowCount; ++r)
        m_edits[r]->setEnabled(m_transfer.rangeIndex[r] > 0);
}

void TCrvDesDlg::FillList(int row)
{
    const QSignalBlocker block(m_lists[row]);
    m_lists[row]->clear();
    // Without a table the list stays empty.
    if (m_table)
        m_lists[row]->addItems(RangeListItems(m_table[row], m_ranges, true));
}

void TCrvDesDlg::UpdateEditButtons()
{
    for (int r = 0; r < CurveRowCount; ++r)
        m_edits[r]->setEnabled(m_lists[r]->currentIndex() > 0);
}

void TCrvDesDlg::EditRange(int row)
{
    const int b = m_lists[row]->currentIndex();
    // Besides the index check, the range must exist in this dialog's table (b up to m_ranges), and
    // the row must be one of its rows.
    if (b < 1 || b > 6 || b > m_ranges || !m_table || row >= m_rows)
        return;
    if (!EditTableRange(this, m_table[row], b))
        return;
    FillList(row);
    m_lists[row]->setCurrentIndex(b);
}

void TCrvDesDlg::accept()
{
    for (int r = 0; r < CurveRowCount; ++r) {
        // A row with nothing selected stores -1.
        m_transfer.rangeIndex[r] = m_lists[r]->currentIndex();
        m_result.rangeIndex[r] = m_transfer.rangeIndex[r];
    }
    m_storeAsDefault = m_default->isChecked() ? 1 : 0;
    // The box state goes to StoreAsDefault and to both structures as 0 or 1.
    m_transfer.storeAsDefault = m_result.storeAsDefault = static_cast<uint16_t>(m_storeAsDefault);
    QDialog::accept();
}

} // namespace legacy
