#pragma once
// "Axis MinMax": the minimum and maximum of an axis range in displayed
// units, or in minutes and seconds for time values (divisor 60), with an
// optional selector of the range's mode (Fit, fixed, no change).
#include <QDialog>

#include <cstdint>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;

namespace legacy {

class TMinMaxDlg : public QDialog {
    Q_OBJECT
public:
    // minimum, maximum: the caller's raw values, written on OK. range: the
    // caller's range mode (0 Fit, 1 fixed, 2 undefined) or null for none.
    TMinMaxDlg(QWidget* parent, double* minimum, double* maximum, double divisor, int32_t* range);

    QLineEdit* MaximumEdit() const { return m_maxEdit; }
    QLineEdit* MinimumEdit() const { return m_minEdit; }
    QComboBox* RangeSelector() const { return m_selector; }
    QLabel* RangeLabel() const { return m_label; }

    // The close check of OK: reads both texts; equal values are refused
    // with a message and the dialog stays open.
    void accept() override;

    // The text of a raw value: "%.3lf" of value / divisor, or minutes and
    // seconds for divisor 60.
    static std::string FormatValue(double value, double divisor);
    // A text read back as a raw value (a decimal comma is taken; what cannot
    // be read counts as 0; one sign for the whole of "m:ss").
    static double ReadValue(const std::string& text, double divisor);

    static constexpr int BaseHeight = 118;

private:
    double* m_minimum;
    double* m_maximum;
    double m_divisor;
    int32_t* m_range;
    QLineEdit* m_maxEdit;
    QLineEdit* m_minEdit;
    QLabel* m_label;
    QComboBox* m_selector;
};

} // namespace legacy
