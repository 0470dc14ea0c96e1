#pragma once
// "Axis MinMax": the maximum and minimum of an axis or a predefined range,
// shown divided by the divisor (as minutes:seconds for the time axis, whose
// divisor is 60), optionally with an "Active" box and the range view choice.
#include "WinTypes.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CMinMaxDlg : public QDialog
{
public:
    // minimum and maximum in raw units; flag and rangeView may be null.
    CMinMaxDlg(QWidget* parent, double* minimum, double* maximum, double divisor, int* flag = nullptr,
               int* rangeView = nullptr);
    ~CMinMaxDlg() override;

    int DoModal();
    // Reads both fields; refuses equal values with a warning (the dialog
    // stays open), else stores the larger as maximum and closes.
    void OnOK();

    // The text a raw value shows with a divisor.
    static QString FormatValue(double raw, double divisor);
    // A field's text as a raw value (0 when it cannot be read).
    static double ReadValue(const QString& text, double divisor);

    QLineEdit* MaximumEdit() const { return m_maxEdit; }
    QLineEdit* MinimumEdit() const { return m_minEdit; }
    QCheckBox* ActiveBox() const { return m_active; }
    QComboBox* RangeViewCombo() const { return m_rangeView; }
    QLabel* RangeViewLabel() const { return m_rangeViewLabel; }

private:
    double FieldValue(QLineEdit* edit, const QString& shown, double original) const;

    double* m_minimum;
    double* m_maximum;
    double m_divisor;
    int* m_flag;
    int* m_rangeViewValue;
    QString m_shownMin;
    QString m_shownMax;
    QLineEdit* m_maxEdit = nullptr;
    QLineEdit* m_minEdit = nullptr;
    QCheckBox* m_active = nullptr;
    QLabel* m_rangeViewLabel = nullptr;
    QComboBox* m_rangeView = nullptr;
};

// "Fit", "Range A-F" and "No Change": the choices of the range view (and the
// remarks of the range combo boxes), by a range's set value 0..2.
QString RangeViewText(int setValue);
constexpr int RangeViewCount = 3;
