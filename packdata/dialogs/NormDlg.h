#pragma once
// "Input Cell Number": the cell count the voltage axis is standardised to
// (0 switches the standardisation off, at most 40).
#include <QDialog>

class CUpDownEdit;

class CNormDlg : public QDialog
{
public:
    static constexpr int MaxCells = 40;

    CNormDlg(QWidget* parent, double* value);
    ~CNormDlg() override;

    int DoModal();
    void OnOK();

    CUpDownEdit* Edit() const { return m_edit; }

private:
    double* m_value;
    CUpDownEdit* m_edit = nullptr;
};
