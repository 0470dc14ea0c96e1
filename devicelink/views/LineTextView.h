#pragma once
// A read-only text view over packed lines (LineStore.h), for the text tabs
// of the online windows, which take everything a device sends for as long
// as the program runs. A text document keeps a block, its layout and the
// text in UTF-16 for every line, which made a long session's terminal hold
// several times its text; here the lines stay packed and only the lines in
// view are laid out, each time they are drawn.
//
// It behaves as a read-only plain-text edit whose text the keyboard selects:
// the mouse selects (a double click a word), the arrows, Home, End and the
// page keys move the caret (with Ctrl by words and to either end of the
// text) and with Shift select, Ctrl+A selects everything, Ctrl+C copies, the
// wheel scrolls; long lines scroll sideways or wrap at the window's width.
// Text is appended at the end with the view following it, and the owner may
// erase or cut the selection, or paste at the caret, while it lifts the
// read-only state.
#include "LineStore.h"

#include <QAbstractScrollArea>
#include <QRect>

class QTextLayout;

class CLineTextView : public QAbstractScrollArea
{
public:
    // A place in the text: a line and the characters before it in that line.
    struct Place
    {
        int line = 0;
        int column = 0;
        auto operator<=>(const Place&) const = default;
    };

    explicit CLineTextView(QWidget* parent = nullptr);

    const CLineStore& Lines() const { return m_lines; }
    // The whole text, lines joined by '\n'.
    QString toPlainText() const;
    bool IsEmpty() const { return m_lines.CharacterCount() == 0; }
    // Lines as a text document counts them (an empty text has one).
    int blockCount() const { return std::max(1, m_lines.Count()); }
    qsizetype CharacterCount() const { return m_lines.CharacterCount(); }

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool IsWrapped() const { return m_wrap; }
    void SetWrapped(bool on);

    // Appends received text at the end (its line breaks, CR LF, a lone CR or a
    // lone LF, kept as they came): the caret goes to the end, the selection
    // goes, and the view shows the end.
    void AppendAtEnd(QStringView text);
    // A note of the program's own as a whole line at the end, after the
    // line break that ends the text (one comes first when it does not end so).
    void AppendNoteAtEnd(QStringView note);
    // The line end kept behind a line.
    void SetEndOfLine(int line, CLineStore::LineEnd end) { m_lines.SetEndOf(line, end); }
    void clear();

    bool hasSelection() const { return m_anchor != m_caret; }
    QString SelectedText() const;
    void selectAll();
    void copy() const;
    // These change the text only while it is not read-only.
    void removeSelectedText();
    void cut();
    void paste();
    bool canPaste() const;
    Place Caret() const { return m_caret; }
    Place Anchor() const { return m_anchor; }
    void SetSelection(Place anchor, Place caret);
    // The first line in view.
    int TopLine() const { return m_topLine; }
    void ensureCursorVisible();
    // The caret as the viewport shows it (drawn while the view has the focus).
    QRect CaretRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    static constexpr int Margin = 4;

    int LineHeight() const;
    // The fonts of the text tabs are fixed-pitch: unwrapped lines are placed
    // by their characters, never laid out as a whole, unless the font is a
    // proportional one after all.
    qreal CharWidth() const;
    void NoteFont();
    // Where a column of an unwrapped line begins, and the column nearest to
    // an x, from the line's start.
    qreal ColumnX(int line, int column) const;
    int ColumnAt(int line, qreal x) const;
    int WrapWidth() const;
    // A line's text laid out as it is drawn (wrapped at the window's width
    // when wrapping), its rows one line height apart.
    void LayOut(QTextLayout& layout, const QString& text) const;
    int RowsOf(int line) const;
    int VisibleRows() const;
    // The last top place: the end of the text at the bottom of the view.
    Place MaxTop() const;
    // The top place that shows row `row` of `line` at the bottom of the view.
    Place TopShowingAtBottom(int line, int row) const;
    Place EndPlace() const;
    // Scrolls by rows of the view (a wrapped line has several).
    void ScrollRows(int rows);
    void UpdateScrollBars();
    void SetTop(int line, int row);
    // The place under a point of the viewport.
    Place PlaceAt(QPoint point) const;
    Place Clamped(Place p) const;
    void ReplaceSelection(QStringView text);
    // The caret's keys: where a key moves the caret to.
    enum class Motion { NextChar, PreviousChar, NextWord, PreviousWord, NextLine, PreviousLine, NextPage,
                        PreviousPage, StartOfLine, EndOfLine, StartOfDocument, EndOfDocument };
    Place Moved(Place from, Motion motion) const;
    // Rows up (negative) or down from a place, keeping the caret's x, as far
    // as the text goes; false when it could not move at all.
    bool MovedByRows(Place from, int rows, Place& to) const;
    // The caret's row within its line and its x in that row.
    void RowAndX(Place p, int& row, qreal& x) const;
    Place AtRowAndX(int line, int row, qreal x) const;
    // Moves the caret (selecting: the anchor stays) and shows it.
    void MoveCaret(Place to, bool select, bool vertical);

    CLineStore m_lines;
    bool m_readOnly = true;
    bool m_wrap = false;
    Place m_anchor;
    Place m_caret;
    int m_topLine = 0;
    int m_topRow = 0;   // rows of the top line above the view (wrapping)
    bool m_showsEnd = true;   // the end of the text is at the bottom of the view
    bool m_settingBars = false;
    bool m_selecting = false;
    bool m_byCharacters = true;   // every character of the font is as wide as the next
    // The x the caret keeps while it moves up and down (negative: its own).
    qreal m_caretX = -1;
};
