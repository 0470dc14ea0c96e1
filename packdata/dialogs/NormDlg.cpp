/*
 * Edits a cell count kept as a double, through a digits-only up-down edit of two characters with
 * range 0..40. The constructor shows the value as a whole number. OnOK checks the length and then
 * the range; either failure warns, puts the focus back and keeps the dialog open, and otherwise
 * the number is stored and the dialog closes.
 */
#include "NormDlg.h"
#include "CNumber.h"
#include "DialogStrings.h"
#include "DialogText.h"
#include "Strings.h"
#include "UpDownEdit.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int NormFieldLength = 2;
}

CNormDlg::CNormDlg(QWidget* parent, double* value) : QDialog(parent), m_value(value)
{
    setObjectName(QStringLiteral("NormDlg"));
    setWindowTitle(QStringLiteral("Input Cell Number"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addWidget(new QLabel(QStringLiteral("Cell Number (0, 1 - 40):"), this));
    m_edit = new CUpDownEdit(this);
    m_edit->setProperty("controlId", 1001);
    m_edit->SetDigitsOnly(true);
    m_edit->SetMaxLength(NormFieldLength);
    m_edit->SetRange(0, MaxCells);
    m_edit->setFixedWidth(56);
    row->addWidget(m_edit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNormDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // "%0.0lf" rounds, so 12.6 shows "13"; a null value shows "0".
    m_edit->SetText(kv::dialogs::Q(kv::FormatC("%0.0lf", m_value ? *m_value : 0.0)));
}

CNormDlg::~CNormDlg() = default;

void CNormDlg::OnOK()
{
    const std::string text = m_edit->Text().toStdString();
    // A text that is too long is refused before any number is read from it.
    if (int(text.size()) > NormFieldLength) {
        kv::dialogs::ReportTooManyCharacters(NormFieldLength);
        m_edit->setFocus();
        return;
    }
    const double x = kv::StrToDoubleC(text.c_str());
    // For example, "41" reads as 41, which is above MaxCells and gets the out-of-limits warning.
    if (x < 0.0 || x > MaxCells) {
        // The number goes in where the text has its place holder; the text
        // itself is never used as a format.
        std::string message = kv::LoadString(kv::resources::IDS_VALUE_OUT_OF_LIMITS);
        const auto at = message.find("%0.0lf");
        if (at != std::string::npos)
            message.replace(at, 6, kv::FormatC("%0.0lf", x));
        kv::dialogs::WarnAttention(message, false);
        m_edit->setFocus();
        return;
    }
    // With a null value, OK only closes.
    if (m_value)
        *m_value = x;
    accept();
}

int CNormDlg::DoModal()
{
    return kv::dialogs::DoModal(*this);
}
