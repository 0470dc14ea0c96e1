/*
 * A plain Qt input dialog: a vertical layout of the prompt, a one-line edit limited to maxChars,
 * and OK and Cancel buttons that accept or reject.
 */
#include "LegacyInputDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace legacy {

TInputDialog::TInputDialog(QWidget* parent, const QString& title, const QString& prompt, const QString& text,
                           int maxChars)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InputDialog"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(prompt, this);
    m_edit = new QLineEdit(this);
    m_edit->setMaxLength(maxChars);
    // A longer initial text is cut to its first maxChars characters.
    m_edit->setText(text.left(maxChars));
    m_edit->setMinimumWidth(360);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

QString TInputDialog::GetText() const
{
    // Reads the edit live, so it returns the typed text even after Cancel; callers check the
    // dialog's result.
    return m_edit->text();
}

} // namespace legacy
