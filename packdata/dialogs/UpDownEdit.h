#pragma once
// An edit field with an attached up-down control, as the dialogs of the
// window library build them: the user may type any text the field allows
// (the dialog checks it on OK), and the arrows step the whole number the
// field shows within the control's range.
#include <QAbstractSpinBox>

class QLineEdit;

class CUpDownEdit : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit CUpDownEdit(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }
    void SetMaxLength(int length);
    int MaxLength() const;
    // Only the digits 0-9 can be typed.
    void SetDigitsOnly(bool digitsOnly) { m_digitsOnly = digitsOnly; }

    QString Text() const;
    void SetText(const QString& text);
    QLineEdit* Edit() const { return lineEdit(); }

    void stepBy(int steps) override;

signals:
    void TextChanged(const QString& text);

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override {}

private:
    int Position() const;

    int m_minimum = 0;
    int m_maximum = 100;
    bool m_digitsOnly = false;
};
