#pragma once
// The window library's input dialog: a caption, a prompt and one line of
// text of at most a given length.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace legacy {

class TInputDialog : public QDialog {
    Q_OBJECT
public:
    TInputDialog(QWidget* parent, const QString& title, const QString& prompt, const QString& text, int maxChars);
    QString GetText() const;
    QLineEdit* Edit() const { return m_edit; }
    QLabel* Prompt() const { return m_prompt; }

private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
};

} // namespace legacy
