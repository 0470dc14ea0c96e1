/*
 * Edits an axis's raw minimum and maximum through text fields that show them divided by a divisor,
 * with an optional Active box and range-view combo bound to the caller's ints. The constructor
 * formats the values and remembers the texts it showed. OnOK reads each field back, and an
 * unchanged text keeps the exact original. It refuses equal values, orders the two so the larger
 * becomes the maximum, and then writes the optional flag and range view. RangeViewText supplies
 * the combo's choices, from built-in pairs for Tessarin and from the string table otherwise.
 */
#include "MinMaxDlg.h"
#include "CNumber.h"
#include "DialogStrings.h"
#include "DialogText.h"
#include "ProgramVariant.h"
#include "Strings.h"
#include "UiServices.h"
#include "YAxis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

using kv::dialogs::Q;

namespace {
constexpr int MinMaxFieldLength = 10;
constexpr int ReadLength = 20;

struct MinMaxTextPair {
    const char* english;
    const char* german;
};
// Tessarin brings these texts along instead of taking them from the table.
const MinMaxTextPair TessarinRangeViewTexts[RangeViewCount] = {
    {"Fit", "Anpassen"}, {"Range A-F", "Bereich A-F"}, {"No Change", "Keine Änderung"}};
const MinMaxTextPair TessarinWarning = {"Minimum and maximum must be different!",
                                  "Minimum und Maximum müssen verschieden sein!"};
const MinMaxTextPair TessarinAttention = {"Attention", "Achtung"};

const char* Pick(const MinMaxTextPair& pair)
{
    // Language index 1 picks the German text; any other index picks the English one.
    return kv::LanguageIndex() == 1 ? pair.german : pair.english;
}
} // namespace

QString RangeViewText(int setValue)
{
    // Outside 0..2 the text is empty.
    if (setValue < 0 || setValue >= RangeViewCount)
        return QString();
    if (kv::CurrentProgram().IsTessarin())
        return QString::fromUtf8(Pick(TessarinRangeViewTexts[setValue]));
    static const UINT ids[RangeViewCount] = {kv::resources::IDS_RANGE_FIT, kv::resources::IDS_RANGE_A_TO_F,
                                             kv::resources::IDS_RANGE_NO_CHANGE};
    return Q(kv::LoadString(ids[setValue]));
}

CMinMaxDlg::CMinMaxDlg(QWidget* parent, double* minimum, double* maximum, double divisor, int* flag,
                       int* rangeView)
    : QDialog(parent), m_minimum(minimum), m_maximum(maximum), m_divisor(divisor), m_flag(flag),
      m_rangeViewValue(rangeView)
{
    setObjectName(QStringLiteral("MinMaxDlg"));
    setWindowTitle(QStringLiteral("Axis MinMax"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_maxEdit = new QLineEdit(this);
    m_maxEdit->setMaxLength(MinMaxFieldLength);
    m_maxEdit->setProperty("controlId", 1000);
    form->addRow(QStringLiteral("Maximum:"), m_maxEdit);
    m_minEdit = new QLineEdit(this);
    m_minEdit->setMaxLength(MinMaxFieldLength);
    m_minEdit->setProperty("controlId", 1001);
    form->addRow(QStringLiteral("Minimum:"), m_minEdit);

    m_rangeViewLabel = new QLabel(QStringLiteral("RangeView:"), this);
    m_rangeView = new QComboBox(this);
    m_rangeView->setProperty("controlId", 1069);
    for (int k = 0; k < RangeViewCount; ++k)
        m_rangeView->addItem(RangeViewText(k));
    form->addRow(m_rangeViewLabel, m_rangeView);
    m_active = new QCheckBox(QStringLiteral("Active"), this);
    m_active->setProperty("controlId", 1068);
    form->addRow(QString(), m_active);

    // Hidden controls still exist; OnOK writes them back only through pointers that are not null.
    m_active->setVisible(m_flag != nullptr);
    // Without a range view the dialog is that much lower.
    m_rangeViewLabel->setVisible(m_rangeViewValue != nullptr);
    m_rangeView->setVisible(m_rangeViewValue != nullptr);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMinMaxDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The shown texts are kept so that FieldValue can tell an edited field from an unedited one.
    m_shownMax = m_maximum ? FormatValue(*m_maximum, m_divisor) : QString();
    m_shownMin = m_minimum ? FormatValue(*m_minimum, m_divisor) : QString();
    m_maxEdit->setText(m_shownMax);
    m_minEdit->setText(m_shownMin);
    if (m_flag)
        m_active->setChecked(*m_flag != 0);
    if (m_rangeViewValue) {
        // A value past the choices takes the last one.
        const int v = *m_rangeViewValue;
        // For example, -1 selects choice 0 and 5 selects choice 2.
        m_rangeView->setCurrentIndex(v < 0 ? 0 : (v >= RangeViewCount ? RangeViewCount - 1 : v));
    }
}

CMinMaxDlg::~CMinMaxDlg() = default;

QString CMinMaxDlg::FormatValue(double raw, double divisor)
{
    // A divisor of 60 marks the time axis: the raw value is taken as seconds, truncated and
    // clamped to the 32-bit range, and then formatted by FormatMinutesSeconds; 125.7 becomes 125
    // seconds.
    if (divisor == 60.0) {
        const double whole = std::trunc(raw);
        const long seconds = whole > 2147483647.0 ? 2147483647L : (whole < -2147483647.0 ? -2147483647L : long(whole));
        return Q(FormatMinutesSeconds(seconds));
    }
    // Any other divisor shows raw/divisor with three decimals, so raw 2500 with divisor 1000 shows
    // "2.500"; a divisor of 0 shows the raw value.
    return Q(kv::FormatC("%.3lf", divisor != 0.0 ? raw / divisor : raw));
}

double CMinMaxDlg::ReadValue(const QString& text, double divisor)
{
    std::string s = text.left(ReadLength).toStdString();
    // Only the first comma becomes a point, so "1,5" reads as 1.5.
    const auto comma = s.find(',');
    if (comma != std::string::npos)
        s[comma] = '.';
    // On the time axis the text is parsed into seconds without multiplying; unreadable text gives
    // 0.
    if (divisor == 60.0) {
        double seconds = 0.0;
        return ParseMinutesSeconds(s, seconds) ? seconds : 0.0;
    }
    double value = 0.0;
    // "nan" or "inf" would pass the scan but make no axis limit, nor would
    // a number such as 1e308 that overflows once taken into raw units.
    if (kv::ScanC(s.c_str(), "%lf", &value) != 1 || !std::isfinite(value * divisor))
        return 0.0;
    // "2.5" with divisor 1000 gives 2500.
    return value * divisor;
}

double CMinMaxDlg::FieldValue(QLineEdit* edit, const QString& shown, double original) const
{
    // The field shows its value rounded; read back untouched it would
    // change it, so an unedited field keeps the value it stood for.
    if (edit->text() == shown)
        return original;
    return ReadValue(edit->text(), m_divisor);
}

void CMinMaxDlg::OnOK()
{
    const double high = FieldValue(m_maxEdit, m_shownMax, m_maximum ? *m_maximum : 0.0);
    const double low = FieldValue(m_minEdit, m_shownMin, m_minimum ? *m_minimum : 0.0);
    // The test runs on the values as read, so two unreadable fields (both 0) are refused too.
    if (low == high) {
        if (kv::CurrentProgram().IsTessarin()) {
            kv::Ui().MessageBeep(MB_ICONEXCLAMATION);
            kv::Ui().MessageBox(Pick(TessarinWarning), Pick(TessarinAttention), MB_OK | MB_ICONEXCLAMATION);
        } else {
            kv::dialogs::WarnAttention(kv::LoadString(kv::resources::IDS_MINMAX_EQUAL), true);
        }
        return;
    }
    if (m_maximum)
        *m_maximum = high > low ? high : low;
    if (m_minimum)
        *m_minimum = high > low ? low : high;
    if (m_flag)
        *m_flag = m_active->isChecked() ? 1 : 0;
    // An index of -1 means nothing is selected; then the caller's value stays.
    if (m_rangeViewValue && m_rangeView->currentIndex() >= 0)
        *m_rangeViewValue = m_rangeView->currentIndex();
    accept();
}

int CMinMaxDlg::DoModal()
{
    return kv::dialogs::DoModal(*this);
}
