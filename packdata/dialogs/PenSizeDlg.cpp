/*
 * Builds 20 label-and-edit rows and shows only the first min(count, 20), ten to a column. Each
 * edit starts from widths[i % count]. OnOK parses every shown row into a local array first. It
 * writes back only when all of them are integers inside the range, so one bad row changes nothing.
 */
#include "PenSizeDlg.h"
#include "CNumber.h"
#include "DialogText.h"
#include "UpDownEdit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace kv::dialogs;

namespace {
constexpr int PenFieldLength = 2;
constexpr int RowsPerColumn = 10;

QString RowLabel(const QString& prefix, int number)
{
    // Rows 1..9 get a mnemonic, so "Cell &3:" lets Alt+3 reach its buddy field; from 10 on there
    // is no single-digit key.
    return prefix + (number <= 9 ? QStringLiteral("&") : QString()) + QString::number(number) + u':';
}
} // namespace

CPenSizeDlg::CPenSizeDlg(QWidget* parent, int* widths, int count, int minimum, int maximum,
                         const std::string& caption, const std::string& labelPrefix)
    : QDialog(parent), m_widths(widths), m_count(widths ? std::max(count, 0) : 0),
      m_minimum(std::min(minimum, maximum)), m_maximum(std::max(minimum, maximum))
{
    setObjectName(QStringLiteral("PenSizeDlg"));
    setWindowTitle(caption.empty() ? QStringLiteral("Pensize Cells") : Q(caption));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    layout->addLayout(grid);

    const QString prefix = labelPrefix.empty() ? QStringLiteral("Cell ") : Q(labelPrefix);
    const int shown = ShownRows();
    // All 20 rows are built even when fewer are shown, so Edit(row) and Label(row) return a widget
    // for every row 0..19; hidden rows are never added to the grid.
    for (int i = 0; i < MaxRows; ++i) {
        auto* label = new QLabel(RowLabel(prefix, i + 1), this);
        auto* edit = new CUpDownEdit(this);
        label->setProperty("controlId", 1041 + i);
        edit->setProperty("controlId", 1001 + i);
        edit->SetDigitsOnly(true);
        edit->SetMaxLength(PenFieldLength);
        edit->SetRange(m_minimum, m_maximum);
        edit->setFixedWidth(52);
        label->setBuddy(edit);
        if (m_count > 0)
            edit->SetText(QString::number(m_widths[i % m_count]));
        label->setVisible(i < shown);
        edit->setVisible(i < shown);
        if (i < shown) {
            // Two label-and-field columns with a gap between them.
            const int column = (i / RowsPerColumn) * 3;
            grid->addWidget(label, i % RowsPerColumn, column);
            grid->addWidget(edit, i % RowsPerColumn, column + 1);
        }
        m_labels[size_t(i)] = label;
        m_edits[size_t(i)] = edit;
    }
    grid->setColumnMinimumWidth(2, 16);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPenSizeDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CPenSizeDlg::~CPenSizeDlg() = default;

int CPenSizeDlg::ShownRows() const
{
    return std::min(m_count, MaxRows);
}

void CPenSizeDlg::OnOK()
{
    const int rows = ShownRows();
    // Values are collected first, so a bad row late in the list leaves every earlier width
    // unchanged too.
    std::array<int, MaxRows> values{};
    for (int i = 0; i < rows; ++i) {
        long long value = 0;
        if (!kv::ParseIntC(m_edits[size_t(i)]->Text().toStdString(), value) || value < m_minimum ||
            value > m_maximum) {
            ReportIntegerRange(m_minimum, m_maximum);
            m_edits[size_t(i)]->setFocus();
            m_edits[size_t(i)]->Edit()->selectAll();
            return;
        }
        values[size_t(i)] = int(value);
    }
    for (int i = 0; i < rows; ++i)
        m_widths[i % m_count] = std::clamp(values[size_t(i)], m_minimum, m_maximum);
    accept();
}

int CPenSizeDlg::DoModal()
{
    return kv::dialogs::DoModal(*this);
}
