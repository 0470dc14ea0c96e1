#pragma once
// "Input Text": the text of a diagram text item, at most 125 characters
// whatever the item could hold. Enter is OK; Ctrl+Enter starts a new line.
#include <QDialog>
#include <QString>

class CLimitedTextEdit;

class CInputTextDlg : public QDialog
{
public:
    static constexpr int MaxLength = 125;

    CInputTextDlg(QWidget* parent, const QString& text, int maxLength);
    // From an 8-bit text (lines separated by CR LF).
    CInputTextDlg(QWidget* parent, const char* text, int maxLength);
    ~CInputTextDlg() override;

    int DoModal();
    void OnOK();
    // The entered text after OK.
    QString GetText() const { return m_text; }

    CLimitedTextEdit* Edit() const { return m_edit; }

private:
    void Build(const QString& text, int maxLength);

    CLimitedTextEdit* m_edit = nullptr;
    QString m_text;
};
