/*
 * Shows a pack header's date and time read-only, and its two comments in size-limited edits. OK
 * writes both comments back through SetText, turning LF into CR LF; Cancel leaves the header
 * untouched. With a null header the fields stay empty and OK only closes the dialog.
 */
#include "CrvInfoDlg.h"
#include "AkkuDataHd.h"
#include "DialogText.h"
#include "LimitedTextEdit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace kv::dialogs;

CCrvInfoDlg::CCrvInfoDlg(QWidget* parent, CAkkuDataHd* header) : QDialog(parent), m_header(header)
{
    setObjectName(QStringLiteral("CrvInfoDlg"));
    setWindowTitle(QStringLiteral("Info"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_date = new QLineEdit(this);
    m_date->setReadOnly(true);
    m_date->setMaxLength(12);
    m_date->setFixedWidth(110);
    m_time = new QLineEdit(this);
    m_time->setReadOnly(true);
    m_time->setMaxLength(20);
    m_time->setFixedWidth(160);
    form->addRow(QStringLiteral("Date:"), m_date);
    form->addRow(QStringLiteral("Time:"), m_time);

    auto makeComment = [this] {
        auto* edit = new CLimitedTextEdit(this);
        // Each comment edit is limited to CommentLength characters.
        edit->SetLimit(CommentLength, true);
        edit->setFixedSize(420, 64);
        return edit;
    };
    m_comment1 = makeComment();
    m_comment2 = makeComment();
    form->addRow(QStringLiteral("Comment:"), m_comment1);
    form->addRow(QStringLiteral("Comment:"), m_comment2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCrvInfoDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each field is read with its header size as the byte limit; the comments also turn CR LF into
    // LF for the Qt edit.
    if (m_header) {
        // A field may be filled to its end without a NUL behind it.
        m_date->setText(FromLatin1Text(m_header->GetDate(), PackFileHeader::DateSize));
        m_time->setText(FromLatin1Text(m_header->GetTime(), PackFileHeader::TimeSize));
        m_comment1->setPlainText(FromMultiLineLatin1(m_header->GetTextBuffer(1), PackFileHeader::TextSize));
        m_comment2->setPlainText(FromMultiLineLatin1(m_header->GetTextBuffer(2), PackFileHeader::TextSize));
    }
}

CCrvInfoDlg::~CCrvInfoDlg() = default;

void CCrvInfoDlg::OnOK()
{
    // Date and time are shown only; SetText keeps at most 125 characters.
    if (m_header) {
        // The temporary byte array lives until the end of the full expression, so its data stays
        // valid during the SetText call; 1 and 2 select the comment.
        m_header->SetText(ToMultiLineLatin1(m_comment1->toPlainText()).constData(), 1);
        m_header->SetText(ToMultiLineLatin1(m_comment2->toPlainText()).constData(), 2);
    }
    accept();
}

int CCrvInfoDlg::DoModal()
{
    return kv::dialogs::DoModal(*this);
}
