#include "CrvSelDlg.h"
#include "PackGlobals.h"
#include "Strings.h"
#include "UiServices.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {

// Quantities the dialog exchanges: 1-9 and 12-20.
bool Exchanged(int q)
{
    return (q >= 1 && q <= 9) || (q >= 12 && q <= 20);
}

bool KindFlag(int kind)
{
    return !EngineDeviceKindFlags || EngineDeviceKindFlags[kind];
}

} // namespace

UINT CCrvSelDlg::TextId(int q)
{
    static const UINT ids[QuantityCount] = {1001, 1002, 1003, 1004, 1005, 1006, 1009, 1010, 1011, 1012, 1013,
                                            1014, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024};
    return q >= 0 && q < QuantityCount ? ids[q] : 0;
}

CCrvSelDlg::CCrvSelDlg(QWidget* parent, CCrvSelDlgXfer& record, int output, bool speedController)
    : QDialog(parent), m_record(record), m_output(output < 0 || output > 2 ? 0 : output)
{
    setObjectName(QStringLiteral("CrvSelDlg"));
    setWindowTitle(QStringLiteral("Graph Selection"));
    auto* layout = new QVBoxLayout(this);
    int number = 0;
    for (int q = 0; q < QuantityCount; ++q) {
        auto* box = new QCheckBox(this);
        box->setProperty("controlId", FirstBoxId + q);
        std::string text;
        bool loaded = false;
        // The controller's own captions are tried first; the string table has none.
        if (speedController && q <= 9)
            loaded = kv::LoadString(1025 + UINT(q), text);
        if (!loaded)
            loaded = kv::LoadString(TextId(q), text);
        if (loaded)
            box->setText(QStringLiteral("%1 %2").arg(number++).arg(QString::fromStdString(text)));
        m_boxes[size_t(q)] = box;
        layout->addWidget(box);
    }

    // Visibility by output and device kinds (all kinds: every flag set).
    const bool s = KindFlag(2), r = KindFlag(4);
    const int count = OutputQuantityCount[m_output];
    for (int q = 0; q < QuantityCount; ++q) {
        bool shown = q < count;
        if (q == 6 && s)
            shown = false;
        if (q == 9 && r)
            shown = false;
        if (q >= 12 && q <= 14 && !r)
            shown = false;
        if (q >= 15 && !s)
            shown = false;
        if (q == 10 || q == 11)
            shown = false;
        m_boxes[size_t(q)]->setVisible(shown);
    }
    m_boxes[0]->setEnabled(false);

    for (int q = 1; q < QuantityCount; ++q) {
        if (!Exchanged(q))
            continue;
        m_boxes[size_t(q)]->setChecked(m_record.flags[q - 1] == 1);
        connect(m_boxes[size_t(q)], &QCheckBox::clicked, this, [this, q] { OnBoxClicked(q); });
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CCrvSelDlg::~CCrvSelDlg() = default;

void CCrvSelDlg::OnBoxClicked(int q)
{
    // The Movrak values and the controller values exclude each other; the
    // Movrak values also exclude the cells.
    if (q >= 15 && q <= 20) {
        for (int m = 12; m <= 14; ++m)
            m_boxes[size_t(m)]->setChecked(false);
    } else if (q >= 12 && q <= 14) {
        m_boxes[9]->setChecked(false);
        for (int c = 15; c <= 20; ++c)
            m_boxes[size_t(c)]->setChecked(false);
    }
}

void CCrvSelDlg::ExchangeToRecord()
{
    for (int q = 1; q < QuantityCount; ++q)
        if (Exchanged(q))
            m_record.flags[q - 1] = m_boxes[size_t(q)]->isChecked() ? 1 : 0;
}

int CCrvSelDlg::DoModal()
{
    if (kv::Ui().RunModal(*this) != QDialog::Accepted)
        return IDCANCEL;
    ExchangeToRecord();
    return IDOK;
}
