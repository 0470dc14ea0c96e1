/*
 * A plain-text edit that keeps a character limit after every change: each textChanged signal runs
 * Enforce, which trims the text back under the limit and puts the cursor back. Tab moves the focus
 * instead of inserting a tab. Enter without Ctrl goes up to the dialog.
 */
#include "LimitedTextEdit.h"

#include <QKeyEvent>
#include <QTextCursor>

CLimitedTextEdit::CLimitedTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    // Enforce's own setPlainText fires textChanged again; m_enforcing makes that nested call
    // return at once.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Enforce(); });
}

void CLimitedTextEdit::SetLimit(int maximum, bool lineBreakCountsTwo)
{
    m_limit = maximum;
    m_lineBreakCountsTwo = lineBreakCountsTwo;
    Enforce();
}

int CLimitedTextEdit::CountedLength(const QString& text) const
{
    int length = 0;
    for (char32_t c : text.toUcs4())
        length += (c == U'\n' && m_lineBreakCountsTwo) ? 2 : 1;
    return length;
}

void CLimitedTextEdit::Enforce()
{
    if (m_limit < 0 || m_enforcing)
        return;
    QString text = toPlainText();
    if (CountedLength(text) <= m_limit)
        return;
    // What was just typed or pasted sits before the cursor: drop from there
    // first, so the text that was already there stays as it was.
    int position = textCursor().position();
    auto removeBefore = [&text](int& at) {
        // A whole surrogate pair is removed at once, so no half character is left behind.
        const int width = (at >= 2 && text[at - 1].isLowSurrogate() && text[at - 2].isHighSurrogate()) ? 2 : 1;
        text.remove(at - width, width);
        at -= width;
    };
    // With limit 5, "XY" pasted after "ab" in "abcde" gives "abXYcde" with the cursor at 4; Y and
    // then X are dropped, leaving "abcde" with the cursor at 2.
    while (CountedLength(text) > m_limit && position > 0)
        removeBefore(position);
    int end = int(text.size());
    // Only when nothing is left before the cursor is text dropped from the end.
    while (CountedLength(text) > m_limit && end > 0)
        removeBefore(end);
    m_enforcing = true;
    setPlainText(text);
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min(position, int(text.size())));
    setTextCursor(cursor);
    m_enforcing = false;
}

void CLimitedTextEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (e->modifiers() & Qt::ControlModifier) {
            insertPlainText(QStringLiteral("\n"));
            e->accept();
            return;
        }
        // Left to the dialog, whose default button takes it (OK).
        e->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}
