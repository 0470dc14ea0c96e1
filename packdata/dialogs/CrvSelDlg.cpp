/*
 * Builds one check box per offered quantity, and Corvane or Tessarin rules decide which boxes are
 * visible and how their flags load. Clicking a box clears the boxes its quantity excludes. Nothing
 * reaches the caller's record until DoModal sees the dialog accepted and calls ExchangeToRecord.
 * Corvane then writes only the exchanged flags; Tessarin writes back its whole copy, including
 * range indices that no box changes.
 */
#include "CrvSelDlg.h"
#include "PackGlobals.h"
#include "ProgramVariant.h"
#include "Strings.h"
#include "UiServices.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {

// Quantities Corvane's dialog exchanges: 1-9 and 12-20.
bool CorvaneExchanged(int q)
{
    // Flags are stored at q - 1, so quantity 1 uses flags[0]; quantities 10 and 11 are left alone.
    return (q >= 1 && q <= 9) || (q >= 12 && q <= 20);
}

bool KindFlag(int kind)
{
    // Without a flag table, every device kind counts as selected.
    return !EngineDeviceKindFlags || EngineDeviceKindFlags[kind];
}

bool IsMovrak(int q) { return q >= 12 && q <= 14; }
bool IsController(int q) { return q >= 15 && q <= 20; }

} // namespace

UINT CCrvSelDlg::TextId(int q)
{
    // Example: TextId(6) gives 1009; a quantity outside 0..20 gives 0.
    static const UINT ids[QuantityCount] = {1001, 1002, 1003, 1004, 1005, 1006, 1009, 1010, 1011, 1012, 1013,
                                            1014, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024};
    return q >= 0 && q < QuantityCount ? ids[q] : 0;
}

// An output outside 0..2 falls back to 0.
CCrvSelDlg::CCrvSelDlg(QWidget* parent, CCrvSelDlgXfer& record, int output, bool speedController)
    : QDialog(parent),
      m_record(record),
      m_output(output < 0 || output > 2 ? 0 : output),
      m_tessarin(kv::CurrentProgram().IsTessarin())
{
    setObjectName(QStringLiteral("CrvSelDlg"));
    setWindowTitle(QStringLiteral("Graph Selection"));
    auto* layout = new QVBoxLayout(this);

    // The boxes in list order: every quantity in Corvane, no Power in Tessarin.
    const int* order = m_tessarin ? TessarinOfferedQuantities : nullptr;
    const int listed = m_tessarin ? TessarinOfferedQuantityCount : QuantityCount;
    int number = 0;
    for (int position = 0; position < listed; ++position) {
        // Corvane lists quantities in order, so position equals quantity.
        const int q = order ? order[position] : position;
        auto* box = new QCheckBox(this);
        // Corvane's ids count up from FirstBoxId, for example 105 for quantity 5; Tessarin uses
        // the text id.
        box->setProperty("controlId", m_tessarin ? int(TextId(q)) : FirstBoxId + q);
        std::string text;
        bool loaded = false;
        // The controller's own captions are tried first; the string table has none.
        if (speedController && q <= 9)
            loaded = kv::LoadString(1025 + UINT(q), text);
        if (!loaded)
            loaded = kv::LoadString(TextId(q), text);
        // Numbers count only the texts that loaded, so a missing text leaves no gap in the
        // numbering.
        if (loaded)
            box->setText(QStringLiteral("%1 %2").arg(number++).arg(QString::fromStdString(text)));
        m_boxes[size_t(q)] = box;
        layout->addWidget(box);
    }
    // Time's box cannot be toggled and is never exchanged.
    m_boxes[0]->setEnabled(false);

    if (m_tessarin)
        SetUpTessarinBoxes();
    else
        SetUpCorvaneBoxes();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CCrvSelDlg::~CCrvSelDlg() = default;

void CCrvSelDlg::SetUpCorvaneBoxes()
{
    // Visibility by output and device kinds (all kinds: every flag set).
    const bool s = KindFlag(2), r = KindFlag(4);
    const int count = OutputQuantityCount[m_output];
    for (int q = 0; q < QuantityCount; ++q) {
        bool shown = q < count;
        if (q == 6 && s)
            shown = false;
        if (q == 9 && r)
            shown = false;
        if (IsMovrak(q) && !r)
            shown = false;
        if (IsController(q) && !s)
            shown = false;
        if (q == 10 || q == 11)
            shown = false;
        m_boxes[size_t(q)]->setVisible(shown);
    }
    for (int q = 1; q < QuantityCount; ++q) {
        if (!CorvaneExchanged(q))
            continue;
        // Only a flag of exactly 1 checks the box.
        m_boxes[size_t(q)]->setChecked(m_record.flags[q - 1] == 1);
        // clicked comes from user activation, not from setChecked, so the unchecking in
        // OnBoxClicked does not trigger further handlers.
        connect(m_boxes[size_t(q)], &QCheckBox::clicked, this, [this, q] { OnBoxClicked(q); });
    }
}

void CCrvSelDlg::SetUpTessarinBoxes()
{
    // The dialog works on its own copy; the caller's record changes on OK only.
    for (int q = 1; q < QuantityCount; ++q)
        m_block[size_t(q)] = m_record.flags[q - 1];
    for (int i = 0; i < CurveRangeSlotCount; ++i)
        m_block[size_t(TessarinRangeSlot + i)] = m_record.rangeIndices[i];

    const int count = TessarinOutputQuantityCount[m_output];
    for (int position = 0; position < TessarinOfferedQuantityCount; ++position) {
        const int q = TessarinOfferedQuantities[position];
        // Visibility goes by list position, not by quantity number.
        m_boxes[size_t(q)]->setVisible(position < count);
        if (q == 0)
            continue;
        m_boxes[size_t(q)]->setChecked(m_block[size_t(q)] == 1);
        connect(m_boxes[size_t(q)], &QCheckBox::clicked, this, [this, q] { OnBoxClicked(q); });
    }
}

QCheckBox* CCrvSelDlg::BoxById(int controlId) const
{
    // A linear search; null boxes are skipped.
    for (QCheckBox* box : m_boxes)
        if (box && box->property("controlId").toInt() == controlId)
            return box;
    return nullptr;
}

int CCrvSelDlg::ControlId(int quantity) const
{
    const QCheckBox* box = Box(quantity);
    return box ? box->property("controlId").toInt() : 0;
}

void CCrvSelDlg::Uncheck(int q)
{
    // Null boxes, such as Tessarin's missing Power box, are skipped.
    if (QCheckBox* box = Box(q))
        box->setChecked(false);
}

void CCrvSelDlg::OnBoxClicked(int q)
{
    // The Movrak values and the controller values exclude each other; the
    // Movrak values also exclude the cells (in Tessarin both ways).
    if (IsController(q)) {
        // Example: clicking controller 16 clears Movrak 12-14. Clicking Movrak 13 clears the cells
        // (9) and controllers 15-20.
        for (int m = 12; m <= 14; ++m)
            Uncheck(m);
    } else if (IsMovrak(q)) {
        Uncheck(9);
        for (int c = 15; c <= 20; ++c)
            Uncheck(c);
    } else if (q == 9 && m_tessarin) {
        for (int m = 12; m <= 14; ++m)
            Uncheck(m);
    }
}

void CCrvSelDlg::ExchangeToRecord()
{
    if (!m_tessarin) {
        for (int q = 1; q < QuantityCount; ++q)
            if (CorvaneExchanged(q))
                m_record.flags[q - 1] = m_boxes[size_t(q)]->isChecked() ? 1 : 0;
        return;
    }
    // Quantities without a box keep their copied value, so Tessarin's Power flag goes back
    // unchanged.
    for (int q = 1; q < QuantityCount; ++q)
        if (m_boxes[size_t(q)])
            m_block[size_t(q)] = m_boxes[size_t(q)]->isChecked() ? 1 : 0;
    for (int q = 1; q < QuantityCount; ++q)
        m_record.flags[q - 1] = m_block[size_t(q)];
    for (int i = 0; i < CurveRangeSlotCount; ++i)
        m_record.rangeIndices[i] = m_block[size_t(TessarinRangeSlot + i)];
}

int CCrvSelDlg::DoModal()
{
    // A rejected dialog returns before the exchange, so the record stays as it was.
    if (kv::Ui().RunModal(*this) != QDialog::Accepted)
        return IDCANCEL;
    ExchangeToRecord();
    return IDOK;
}
