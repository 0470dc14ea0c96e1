/*
 * Asks for the text of an item in a modal dialog built on a length-limited multi-line edit. Both
 * constructors end in Build; the 8-bit one first converts its CR LF text. OK copies the edit's
 * text into m_text for GetText, and Cancel leaves it as it was.
 */
#include "InputTextDlg.h"
#include "DialogText.h"
#include "LimitedTextEdit.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include <algorithm>

CInputTextDlg::CInputTextDlg(QWidget* parent, const QString& text, int maxLength) : QDialog(parent)
{
    Build(text, maxLength);
}

CInputTextDlg::CInputTextDlg(QWidget* parent, const char* text, int maxLength) : QDialog(parent)
{
    Build(kv::dialogs::FromMultiLineLatin1(text), maxLength);
}

CInputTextDlg::~CInputTextDlg() = default;

void CInputTextDlg::Build(const QString& text, int maxLength)
{
    setObjectName(QStringLiteral("InputTextDlg"));
    setWindowTitle(QStringLiteral("Input Text"));
    auto* layout = new QVBoxLayout(this);
    m_edit = new CLimitedTextEdit(this);
    m_edit->setProperty("controlId", 1001);
    m_edit->setFixedSize(360, 72);
    // Stored with CR LF between lines, so a line break takes two of them.
    m_edit->SetLimit(std::clamp(maxLength, 0, MaxLength), true);
    // The text goes in after the limit, so a starting text that is too long is trimmed at once; a
    // maxLength of 200 is clamped to 125, and a negative one to 0.
    m_edit->setPlainText(text);
    layout->addWidget(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CInputTextDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CInputTextDlg::OnOK()
{
    // The text comes back with "\n" between lines, not CR LF.
    m_text = m_edit->toPlainText();
    accept();
}

int CInputTextDlg::DoModal()
{
    return kv::dialogs::DoModal(*this);
}
