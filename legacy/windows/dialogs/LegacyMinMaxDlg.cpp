/*
 * Edits an axis's minimum and maximum in two text fields, converting between raw values and
 * displayed text by a divisor; a divisor of 60 switches to minutes and seconds. The constructor
 * formats the caller's values into the fields with FormatValue. accept parses them back with
 * ReadValue, refuses equal limits, puts the two in order and only then writes through the caller's
 * pointers. When a range pointer is given, a three-entry selector is shown and its choice is also
 * written back on OK. Without one, the selector and its label stay hidden and the dialog is
 * shorter.
 */
#include "LegacyMinMaxDlg.h"

#include "CNumber.h"
#include "LegacyMessages.h"
#include "LegacyPresets.h"
#include "LegacyYAxis.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace legacy {

// Any divisor but 60 gives three decimals of the scaled value, so 1500 with divisor 1000 shows as
// "1.500". Divisor 60 hands the raw value, unscaled, to MinutesSecondsText.
std::string TMinMaxDlg::FormatValue(double value, double divisor)
{
    if (divisor != 60.0)
        return kv::FormatC("%.3lf", value / divisor);
    return MinutesSecondsText(value).toStdString();
}

double TMinMaxDlg::ReadValue(const std::string& input, double divisor)
{
    std::string text = input;
    // Only the first comma becomes a point, so "1,5" with divisor 1000 reads as 1500.
    const std::size_t comma = text.find(',');
    if (comma != std::string::npos)
        text[comma] = '.';
    // "inf", "nan" and a number that overflows once taken into raw units
    // (1e308 volts, 1e307 minutes) make no axis limit: they read as 0.
    if (divisor != 60.0) {
        double v = 0.0;
        if (kv::ScanC(text.c_str(), "%lf", &v) != 1 || !std::isfinite(v * divisor))
            return 0.0;
        return v * divisor;
    }
    double minutes = 0.0;
    int seconds = 0;
    // A text without a colon still yields its minutes, with seconds left at 0: "3" reads as 180 s
    // and "2:15" as 135 s.
    if (kv::ScanC(text.c_str(), "%lf:%d", &minutes, &seconds) < 1 || !std::isfinite(minutes))
        minutes = 0.0;
    // The sign in front of the minutes belongs to the whole value, so that
    // "-0:05" reads back as the -5 s it shows and "-1:30" as -90 s.
    const std::size_t first = text.find_first_not_of(" \t");
    const double value = first != std::string::npos && text[first] == '-'
                             ? -(std::fabs(minutes) * 60.0 + std::abs(seconds))
                             : minutes * 60.0 + seconds;
    return std::isfinite(value) ? value : 0.0;
}

TMinMaxDlg::TMinMaxDlg(QWidget* parent, double* minimum, double* maximum, double divisor, int32_t* range)
    : QDialog(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_divisor(divisor)
    , m_range(range)
{
    setObjectName(QStringLiteral("dialog8"));
    setWindowTitle(QStringLiteral("Axis MinMax"));

    auto* maxLabel = new QLabel(QStringLiteral("Maximum"), this);
    maxLabel->setGeometry(12, 14, 70, 22);
    m_maxEdit = new QLineEdit(QStringLiteral("0:00"), this);
    m_maxEdit->setObjectName(QStringLiteral("id801"));
    m_maxEdit->setGeometry(90, 12, 110, 24);
    m_maxEdit->setMaxLength(10);
    auto* minLabel = new QLabel(QStringLiteral("Minimum"), this);
    minLabel->setGeometry(12, 46, 70, 22);
    m_minEdit = new QLineEdit(QStringLiteral("0:00"), this);
    m_minEdit->setObjectName(QStringLiteral("id802"));
    m_minEdit->setGeometry(90, 44, 110, 24);
    m_minEdit->setMaxLength(10);

    m_label = new QLabel(QStringLiteral("RangeView"), this);
    m_label->setObjectName(QStringLiteral("id804"));
    m_label->setGeometry(12, 80, 70, 22);
    m_selector = new QComboBox(this);
    m_selector->setObjectName(QStringLiteral("id805"));
    m_selector->setGeometry(90, 78, 200, 24);

    // The button row sits at y 80, or at y 130 when the selector row is present.
    const int buttons = range ? 80 + 50 : 80;
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("id1"));
    ok->setGeometry(12, buttons, 84, 26);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* all = new QPushButton(QStringLiteral("All Axis"), this);
    all->setObjectName(QStringLiteral("id803"));
    all->setGeometry(108, buttons, 84, 26);
    all->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("id2"));
    cancel->setGeometry(204, buttons, 84, 26);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // With the range selector the dialog is 50 pixels taller.
    setFixedSize(300, BaseHeight + (range ? 50 : 0));

    m_maxEdit->setText(QString::fromStdString(FormatValue(*m_maximum, m_divisor)));
    m_minEdit->setText(QString::fromStdString(FormatValue(*m_minimum, m_divisor)));

    m_label->setVisible(range != nullptr);
    m_selector->setVisible(range != nullptr);
    if (range) {
        m_selector->clear();
        m_selector->addItem(QString::fromUtf8(Tr("Fit", "Anpassen")));
        m_selector->addItem(QString::fromUtf8(Tr("RangeA-F", "Bereich A-F")));
        m_selector->addItem(QString::fromUtf8(Tr("NoChange", "Keine \xC3\x84nderung")));
        // A stored mode outside 0..2 leaves the selector without a choice, and accept then keeps
        // the caller's mode as it was.
        m_selector->setCurrentIndex(*range >= 0 && *range <= 2 ? *range : -1);
    }
}

void TMinMaxDlg::accept()
{
    double high = ReadValue(m_maxEdit->text().toStdString(), m_divisor);
    double low = ReadValue(m_minEdit->text().toStdString(), m_divisor);
    // Two unreadable fields both read as 0, so they are refused like any other equal pair.
    if (low == high) {
        Beep(MB_ICONEXCLAMATION);
        MessageBox(Tr("Minimum and maximum must be different!", "Minimum und Maximum m\xC3\xBCssen verschieden sein!"),
                   Tr("Attention", "Hinweis"), MB_ICONEXCLAMATION);
        return;
    }
    // The fields may be typed the wrong way round: a maximum of 1 and a minimum of 5 are stored as
    // minimum 1 and maximum 5. Nothing is written through the pointers before this point, so a
    // refused entry leaves the caller's values untouched.
    if (low > high)
        std::swap(low, high);
    *m_maximum = high;
    *m_minimum = low;
    // The mode is written only when the selector has a choice; see the constructor.
    if (m_range && m_selector->currentIndex() >= 0)
        *m_range = m_selector->currentIndex();
    QDialog::accept();
}

} // namespace legacy
