#pragma once
// A multi-line edit with a length limit, as the window library's edits have
// one: what is typed or pasted beyond the limit is not taken. As a dialog's
// multi-line edit there, Enter is the dialog's default button and
// Ctrl+Enter starts a new line.
#include <QPlainTextEdit>

class CLimitedTextEdit : public QPlainTextEdit
{
public:
    explicit CLimitedTextEdit(QWidget* parent = nullptr);

    // maximum characters (negative: none); lineBreakCountsTwo for texts that
    // are stored with CR LF between lines.
    void SetLimit(int maximum, bool lineBreakCountsTwo);
    int Limit() const { return m_limit; }
    // The length as the limit counts it.
    int CountedLength(const QString& text) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Enforce();

    int m_limit = -1;
    bool m_lineBreakCountsTwo = false;
    bool m_enforcing = false;
};
