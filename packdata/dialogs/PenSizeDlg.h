#pragma once
// "Pensize Cells": the line widths of up to 20 curves or cells, each an edit
// with an up-down control, checked against the allowed widths on OK.
#include <QDialog>

#include <array>
#include <string>

class CUpDownEdit;
class QLabel;

class CPenSizeDlg : public QDialog
{
public:
    static constexpr int MaxRows = 20;

    // widths: count entries (a shorter array repeats over the rows); empty
    // caption or prefix: the template's title and "Cell &1:" ... labels.
    CPenSizeDlg(QWidget* parent, int* widths, int count, int minimum, int maximum,
                const std::string& caption = std::string(), const std::string& labelPrefix = std::string());
    ~CPenSizeDlg() override;

    int DoModal();
    // Checks every shown row; a wrong one gets the library's integer message
    // and the focus, and nothing is stored.
    void OnOK();

    int ShownRows() const;
    CUpDownEdit* Edit(int row) const { return m_edits[size_t(row)]; }
    QLabel* Label(int row) const { return m_labels[size_t(row)]; }

private:
    int* m_widths;
    int m_count;
    int m_minimum;
    int m_maximum;
    std::array<CUpDownEdit*, MaxRows> m_edits{};
    std::array<QLabel*, MaxRows> m_labels{};
};
