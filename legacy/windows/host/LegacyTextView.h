#pragma once
// A read-only view of text kept as lines of bytes (TTextLines): it paints
// only the lines in view, and keeps a caret and a selection that the mouse
// and the keys move (arrows, Home, End, Page Up and Down, with Shift to
// select, Ctrl+A to select all, Ctrl+C to copy). Text only ever arrives at
// the end; a selection or a view above it stays where it is. There is
// always at least one line (an empty text is one empty line).
#include "LegacyTextLines.h"

#include <QAbstractScrollArea>

#include <algorithm>
#include <compare>
#include <string_view>

namespace legacy {

struct TTextPos {
    long long line = 0;
    int column = 0;
    friend auto operator<=>(const TTextPos&, const TTextPos&) = default;
};

class TTextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TTextView(QWidget* parent = nullptr);

    const TTextLines& Lines() const { return m_lines; }
    long long LineCount() const { return m_lines.Count(); }
    QString LineText(long long line) const { return m_lines.LineText(line); }
    // The whole text, '\n' between the lines.
    QString Text() const;

    // Text for the end: `text` continues the last line, every '\n' in it
    // begins a new one.
    void AppendToEnd(std::string_view text);
    // The line end kept behind a line (for the text as it was received).
    void SetLineEnd(long long line, TTextLines::LineEnd end) { m_lines.SetEndOf(line, end); }
    void ClearText();

    TTextPos Caret() const { return m_caret; }
    TTextPos Anchor() const { return m_anchor; }
    bool HasSelection() const { return m_caret != m_anchor; }
    TTextPos SelectionStart() const { return std::min(m_caret, m_anchor); }
    TTextPos SelectionEnd() const { return std::max(m_caret, m_anchor); }
    QString SelectedText() const;
    // The anchor stays at `anchor`, the caret goes to `caret` (both kept
    // within the text); the view does not move.
    void Select(TTextPos anchor, TTextPos caret);
    void SelectAll();
    TTextPos End() const;
    // The caret as the viewport shows it.
    QRect CaretRect() const;
    // Scrolls as little as brings the caret into view.
    void EnsureCaretVisible();
    void CopySelection() const;
    int LineHeight() const { return m_lineHeight; }
    int VisibleLineCount() const;
    // The keyboard's context menu (the Menu key, Shift+F10) opens at the caret.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TTextPos Clamp(TTextPos pos) const;
    TTextPos PosAt(QPoint viewportPoint) const;
    int ColumnX(long long line, int column) const;
    int LineLength(long long line) const { return int(m_lines.Line(line).size()); }
    void MoveCaret(TTextPos to, bool select);
    void UpdateScrollBars();
    void MeasureFont();

    TTextLines m_lines;
    TTextPos m_caret;
    TTextPos m_anchor;
    int m_lineHeight = 1;
    int m_charWidth = 1;
    int m_longest = 0; // characters of the longest line
};

} // namespace legacy
