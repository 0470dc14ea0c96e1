/*
 * Builds a dialog page of rows, each with a quantity label, a combo that picks Fit or a predefined
 * range, and an Edit button that changes that range's limits. The sheet's SetData hands the
 * caller's range-index array and axis-definition table to the page, then runs OnInitDialog, which
 * needs that data already set. Edit writes new limits straight into the definitions. StoreRanges
 * copies the combo choices back only from the sheet's OK. The m_filling flag keeps combo refills
 * from re-running the handler that enables the Edit buttons.
 */
#include "CrvDesSheet.h"
#include "AxisDefinition.h"
#include "CNumber.h"
#include "CurveSelection.h"
#include "DialogStrings.h"
#include "DialogText.h"
#include "MinMaxDlg.h"
#include "ProgramVariant.h"
#include "Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using kv::dialogs::Q;

namespace {

// Corvane: Time to Cells Voltage. Tessarin has no Power and three more rows,
// up to Movrak Uc12 (quantity numbers of the shared definitions).
const int CorvaneRows[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// Page row i stands for quantity TessarinRows[i]; quantity 3 is skipped, so Tessarin's row 3
// stands for quantity 4.
const int TessarinRows[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// Length of the caller's range-index array; quantities at or above it have no slot there.
constexpr int RangeSlots = 10;

struct TextPair {
    const char* english;
    const char* german;
};
// Index 0 is Fit and 1..MaxRanges are the ranges, in the same order as the combo items.
const TextPair TessarinRangeNames[CCrvDesPage::MaxRanges + 1] = {
    {"Fit", "Anpassen"},          {"Range A", "Bereich A"}, {"Range B", "Bereich B"}, {"Range C", "Bereich C"},
    {"Range D", "Bereich D"},     {"Range E", "Bereich E"}, {"Range F", "Bereich F"}};

// "Fit" for 0, "Range A" .. "Range F" for 1..6.
QString RangeName(int k)
{
    // Tessarin takes the text from the table by language index, where 1 selects the German text.
    // The other program loads a resource string, with range k at IDS_RANGE_NAME_A + k - 1.
    if (kv::CurrentProgram().IsTessarin()) {
        const TextPair& pair = TessarinRangeNames[k];
        return QString::fromUtf8(kv::LanguageIndex() == 1 ? pair.german : pair.english);
    }
    return Q(kv::LoadString(k == 0 ? kv::resources::IDS_RANGE_FIT : UINT(kv::resources::IDS_RANGE_NAME_A + k - 1)));
}

} // namespace

// Sets all ten slots to 0 (Fit); a null pointer is ignored.
void ClearRangeIndices(int* rangeIndices)
{
    if (rangeIndices)
        std::fill(rangeIndices, rangeIndices + RangeSlots, 0);
}

CCrvDesPage::CCrvDesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CrvDesPage"));
    // The row-to-quantity map is fixed here, so RowCount is 10 for Corvane and 12 for Tessarin,
    // and the widget vectors are indexed by row.
    if (kv::CurrentProgram().IsTessarin())
        m_rowQuantity.assign(std::begin(TessarinRows), std::end(TessarinRows));
    else
        m_rowQuantity.assign(std::begin(CorvaneRows), std::end(CorvaneRows));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    for (int i = 0; i < RowCount(); ++i) {
        auto* label = new QLabel(this);
        auto* combo = new QComboBox(this);
        combo->setMinimumContentsLength(34);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        auto* edit = new QPushButton(QStringLiteral("Edit"), this);
        // Keeps Enter from pressing Edit, leaving it to the dialog's own buttons.
        edit->setAutoDefault(false);
        label->setProperty("controlId", 100 + i);
        edit->setProperty("controlId", 1049 + i);
        grid->addWidget(label, i, 0);
        grid->addWidget(combo, i, 1);
        grid->addWidget(edit, i, 2);
        m_labels.push_back(label);
        m_combos.push_back(combo);
        m_edits.push_back(edit);
        // Any combo change re-evaluates every Edit button; while m_filling is set, the handler
        // returns at once.
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { OnSelectionChanged(); });
        // The row index is captured by value, so each button edits its own row's range.
        connect(edit, &QPushButton::clicked, this, [this, i] { EditRange(i); });
    }
    m_defaultBox = new QCheckBox(QStringLiteral("Set to default"), this);
    m_defaultBox->setProperty("controlId", 1063);
    layout->addWidget(m_defaultBox);
    layout->addStretch(1);
}

CCrvDesPage::~CCrvDesPage() = default;

// The pointers are kept, not copied, so both arrays must outlive the page. Negative rows become 0,
// ranges is clamped to 0..MaxRanges and output to a valid output index. The set-to-default result
// and the page's own indices are reset.
void CCrvDesPage::SetData(int* rangeIndices, AxisDefinition* definitions, int rows, int ranges, int output,
                          bool showRows, bool defaultOption)
{
    m_rangeIndices = rangeIndices;
    m_definitions = definitions;
    m_rows = std::max(rows, 0);
    m_ranges = std::clamp(ranges, 0, MaxRanges);
    m_output = std::clamp(output, 0, CurveOutputCount - 1);
    m_showRows = showRows;
    m_defaultOption = defaultOption;
    m_setToDefault = false;
    m_ownIndices.fill(0);
}

// Example: Tessarin row 3 maps to quantity 4 and returns m_rangeIndices[4]. Row 11 maps to
// quantity 12, past the ten slots, and returns m_ownIndices[11]. Without a caller array, every row
// uses its own slot.
int& CCrvDesPage::RangeIndexOf(int row)
{
    // Rows past the ten range slots (Tessarin's last two) keep their choice here.
    const int q = RowQuantity(row);
    if (m_rangeIndices && q < RangeSlots)
        return m_rangeIndices[q];
    return m_ownIndices[size_t(row)];
}

void CCrvDesPage::OnInitDialog()
{
    m_filling = true;
    const int count = OutputQuantityCount[m_output];
    for (int i = 0; i < RowCount(); ++i) {
        // A row shows only when rows are enabled, its quantity is among the output's quantities
        // and it lies within the caller's row count.
        const bool shown = m_showRows && RowQuantity(i) < count && i < m_rows;
        m_labels[size_t(i)]->setVisible(shown);
        m_combos[size_t(i)]->setVisible(shown);
        m_edits[size_t(i)]->setVisible(shown);
    }
    for (int i = 0; i < RowCount() && i < m_rows; ++i)
        FillRangeCombo(i);
    // "0 Time", "1 Voltage" ...: the number counts the texts that exist.
    int number = 0;
    for (int i = 0; i < RowCount(); ++i) {
        std::string text;
        // A label whose text fails to load gets no text and takes no number, so the following
        // labels stay consecutive.
        if (kv::LoadString(UINT(QuantityStringId(RowQuantity(i))), text))
            m_labels[size_t(i)]->setText(QStringLiteral("%1 %2").arg(number++).arg(Q(text)));
    }
    for (int i = 0; i < RowCount() && i < m_rows; ++i) {
        // An index outside Fit..F shows as the nearest; it is stored only on OK.
        const int index = std::clamp(RangeIndexOf(i), 0, MaxRanges);
        // Example: with ranges 3 the combo holds four items, so a stored 5 selects nothing (-1)
        // and a stored 2 selects "Range B".
        m_combos[size_t(i)]->setCurrentIndex(index < m_combos[size_t(i)]->count() ? index : -1);
        m_edits[size_t(i)]->setEnabled(index > 0);
    }
    // Rows past the caller's row count have empty combos, so their Edit buttons stay off.
    for (int i = m_rows; i < RowCount(); ++i)
        m_edits[size_t(i)]->setEnabled(false);
    m_defaultBox->setVisible(m_defaultOption);
    m_defaultBox->setChecked(m_setToDefault);
    m_filling = false;
}

void CCrvDesPage::FillRangeCombo(int row)
{
    QComboBox* combo = m_combos[size_t(row)];
    // The previous flag value is restored at the end, so a refill inside OnInitDialog leaves the
    // flag set until that method finishes.
    const bool filling = m_filling;
    m_filling = true;
    combo->clear();
    combo->addItem(RangeName(0));
    // Definitions are indexed by quantity, not by row. Item k describes ranges[k-1], for example
    // "Range B: 0 - 5 " followed by the unit, plus the view text in brackets when set lies in
    // 0..RangeViewCount-1.
    const AxisDefinition* definition = m_definitions ? &m_definitions[RowQuantity(row)] : nullptr;
    for (int k = 1; k <= m_ranges; ++k) {
        QString text = RangeName(k);
        if (definition) {
            const AxisRange& range = definition->ranges[k - 1];
            text += Q(kv::FormatC(": %g - %g ", range.min, range.max)) + QString::fromWCharArray(definition->unit);
            if (range.set >= 0 && range.set < RangeViewCount)
                text += QStringLiteral(" (%1)").arg(RangeViewText(range.set));
        }
        combo->addItem(text);
    }
    m_filling = filling;
}

void CCrvDesPage::OnSelectionChanged()
{
    if (m_filling)
        return;
    for (int i = 0; i < RowCount(); ++i)
        m_edits[size_t(i)]->setEnabled(m_combos[size_t(i)]->currentIndex() > 0 && i < m_rows);
}

void CCrvDesPage::EditRange(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // Only a real range (1..ranges) of a filled row with definitions can be edited; Fit or no
    // selection does nothing.
    const int s = m_combos[size_t(row)]->currentIndex();
    if (s < 1 || s > MaxRanges || s > m_ranges || !m_definitions || row >= m_rows)
        return;
    AxisDefinition& definition = m_definitions[RowQuantity(row)];
    AxisRange& range = definition.ranges[s - 1];
    // Limits are stored divided by the divisor and shown multiplied by it. With divisor 1000 and
    // min 0.5 the dialog shows 500, and entering 600 stores 0.6. A zero divisor counts as 1, which
    // avoids a division by zero.
    const double divisor = definition.divisor != 0.0 ? definition.divisor : 1.0;
    double minimum = range.min * divisor;
    double maximum = range.max * divisor;
    CMinMaxDlg dialog(this, &minimum, &maximum, divisor, nullptr, &range.set);
    // On Cancel the limits stay as they were; range.set is handed to the dialog by address.
    if (dialog.DoModal() != IDOK)
        return;
    range.min = minimum / divisor;
    range.max = maximum / divisor;
    // The refill clears the combo and loses its selection, so the edited range is selected again
    // afterwards.
    FillRangeCombo(row);
    m_combos[size_t(row)]->setCurrentIndex(s);
}

void CCrvDesPage::StoreRanges()
{
    // True only when the option was offered and the box is checked.
    m_setToDefault = m_defaultOption && m_defaultBox->isChecked();
    for (int i = 0; i < RowCount(); ++i) {
        // Without a caller array, only rows at or past the ten slots are stored, into the page's
        // own indices.
        if (!m_rangeIndices && RowQuantity(i) < RangeSlots)
            continue;
        const int selection = m_combos[size_t(i)]->currentIndex();
        // A row with no selection (-1) stores 0, which is Fit.
        RangeIndexOf(i) = selection >= 0 ? selection : 0;
    }
}

CCrvDesSheet::CCrvDesSheet(UINT captionId, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CrvDesSheet"));
    setWindowTitle(Q(kv::LoadString(captionId)));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    m_page = new CCrvDesPage(tabs);
    tabs->addTab(m_page, QStringLiteral("Range Selection"));
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCrvDesSheet::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CCrvDesSheet::~CCrvDesSheet() = default;

void CCrvDesSheet::SetData(int* rangeIndices, AxisDefinition* definitions, int rows, int ranges, int output,
                           bool showRows, bool defaultOption)
{
    m_page->SetData(rangeIndices, definitions, rows, ranges, output, showRows, defaultOption);
    // The page reads its data in OnInitDialog, so SetData must run first.
    m_page->OnInitDialog();
}

void CCrvDesSheet::OnOK()
{
    // Choices are stored before accept, so the caller sees them as soon as DoModal returns IDOK.
    m_page->StoreRanges();
    accept();
}

int CCrvDesSheet::DoModal()
{
    return kv::dialogs::DoModal(*this);
}
