#pragma once
// "Info": the date and time of a pack (shown only) and its two comments,
// which OK stores into the pack header as 8-bit text of at most 125
// characters each.
#include <QDialog>

class CAkkuDataHd;
class CLimitedTextEdit;
class QLineEdit;

class CCrvInfoDlg : public QDialog
{
public:
    static constexpr int CommentLength = 125;

    CCrvInfoDlg(QWidget* parent, CAkkuDataHd* header);
    ~CCrvInfoDlg() override;

    int DoModal();
    void OnOK();

    QLineEdit* DateEdit() const { return m_date; }
    QLineEdit* TimeEdit() const { return m_time; }
    CLimitedTextEdit* CommentEdit(int index) const { return index == 2 ? m_comment2 : m_comment1; }

private:
    CAkkuDataHd* m_header;
    QLineEdit* m_date = nullptr;
    QLineEdit* m_time = nullptr;
    CLimitedTextEdit* m_comment1 = nullptr;
    CLimitedTextEdit* m_comment2 = nullptr;
};
