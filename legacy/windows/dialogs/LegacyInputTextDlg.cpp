/*
 * A fixed-size dialog with one line edit, Copy and Insert buttons wired to the edit's own copy and
 * paste, and OK and Cancel. The text lives in an 8-bit buffer of at most BufferChars bytes, which
 * is read back from the edit only on OK.
 */
#include "LegacyInputTextDlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace legacy {

TInputTextDlg::TInputTextDlg(QWidget* parent, const std::string& text, int maxLength)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dialog3"));
    setWindowTitle(QStringLiteral("Input Text"));
    setFixedSize(420, 96);
    // A longer initial text keeps its first 125 bytes, and each byte is shown as one Latin-1
    // character.
    m_buffer = text.substr(0, BufferChars);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("id303"));
    m_edit->setGeometry(10, 12, 400, 24);
    // A maxLength of 200 becomes 125, and a negative one becomes 0.
    m_edit->setMaxLength(std::clamp(maxLength, 0, BufferChars));
    m_edit->setText(QString::fromLatin1(m_buffer.data(), static_cast<int>(m_buffer.size())));

    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    copy->setObjectName(QStringLiteral("id301"));
    copy->setGeometry(10, 56, 80, 26);
    // Without auto-default, Copy does not become the default button when it has focus, so OK stays
    // the button that Return presses.
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, m_edit, &QLineEdit::copy);
    auto* insert = new QPushButton(QStringLiteral("Insert"), this);
    insert->setObjectName(QStringLiteral("id302"));
    insert->setGeometry(100, 56, 80, 26);
    insert->setAutoDefault(false);
    connect(insert, &QPushButton::clicked, m_edit, &QLineEdit::paste);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("id1"));
    ok->setGeometry(240, 56, 80, 26);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("id2"));
    cancel->setGeometry(330, 56, 80, 26);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TInputTextDlg::accept()
{
    const QByteArray bytes = m_edit->text().toLatin1();
    // The edit's text is converted to Latin-1 and cut at 125 bytes; Cancel leaves the buffer
    // holding the initial text.
    m_buffer.assign(bytes.constData(), std::min<std::size_t>(bytes.size(), BufferChars));
    QDialog::accept();
}

} // namespace legacy
