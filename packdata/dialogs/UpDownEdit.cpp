/*
 * Wraps a spin box whose line edit keeps free text: validate accepts any input unless digits-only
 * is set. The arrows go through stepBy and stepEnabled, which both take the step position from the
 * leading whole number of the text via Position, clamped to the range. Text changes of the inner
 * line edit are re-emitted as TextChanged.
 */
#include "UpDownEdit.h"
#include "CNumber.h"

#include <QLineEdit>

#include <algorithm>

CUpDownEdit::CUpDownEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    // The text stays what the user typed until the dialog reads it.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    setAccelerated(false);
    connect(lineEdit(), &QLineEdit::textChanged, this, &CUpDownEdit::TextChanged);
}

void CUpDownEdit::SetRange(int minimum, int maximum)
{
    // Reversed bounds are swapped, so SetRange(10, 1) gives the range 1..10.
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
}

void CUpDownEdit::SetMaxLength(int length)
{
    lineEdit()->setMaxLength(length);
}

int CUpDownEdit::MaxLength() const
{
    return lineEdit()->maxLength();
}

QString CUpDownEdit::Text() const
{
    return lineEdit()->text();
}

void CUpDownEdit::SetText(const QString& text)
{
    lineEdit()->setText(text);
}

int CUpDownEdit::Position() const
{
    // The control follows the whole number at the start of the field; a
    // field without one counts as the lower end.
    const std::string text = Text().toStdString();
    std::size_t used = 0;
    const long long value = kv::StrToLongC(text.c_str(), 10, &used);
    if (used == 0)
        return m_minimum;
    // A text of 250 in the range 0..100 counts as 100, so stepping down from it gives 99.
    return int(std::clamp<long long>(value, m_minimum, m_maximum));
}

void CUpDownEdit::stepBy(int steps)
{
    const int next = std::clamp(Position() + steps, m_minimum, m_maximum);
    SetText(QString::number(next));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled CUpDownEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    const int position = Position();
    StepEnabled enabled = StepNone;
    if (position < m_maximum)
        enabled |= StepUpEnabled;
    if (position > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State CUpDownEdit::validate(QString& input, int&) const
{
    // Without digits-only every input is Acceptable, so the spin box never falls back to the
    // previous value; with it, even a minus sign is refused.
    if (m_digitsOnly)
        for (QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QValidator::Invalid;
    return QValidator::Acceptable;
}
