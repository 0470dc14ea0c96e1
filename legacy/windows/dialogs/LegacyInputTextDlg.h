#pragma once
// "Input Text": one line of text for a diagram text item, with Copy and
// Insert through the clipboard. The dialog keeps its own text buffer.
#include <QDialog>

#include <string>

class QLineEdit;

namespace legacy {

class TInputTextDlg : public QDialog {
    Q_OBJECT
public:
    // The edit takes at most maxLength characters, and never more than 125.
    TInputTextDlg(QWidget* parent, const std::string& text, int maxLength);

    // The text as taken on OK (8-bit); the initial text until then.
    const std::string& GetText() const { return m_buffer; }
    QLineEdit* Edit() const { return m_edit; }

    void accept() override;

    static constexpr int BufferChars = 125;

private:
    QLineEdit* m_edit;
    std::string m_buffer;
};

} // namespace legacy
