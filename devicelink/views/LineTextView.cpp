/*
 * Shows the lines of a CLineStore in a scroll area with a caret and a selection, and lets the user
 * copy, and unless read-only, cut, paste and delete. The view's place is a top line plus a row
 * within it when lines wrap; the vertical bar holds only the line, and SetTop keeps the top at or
 * before MaxTop, the top that puts the last row at the bottom. Each line is laid out with
 * QTextLayout whenever it is needed, by LayOut, and nothing is cached between calls. When every
 * tested character is as wide as 'M' and lines do not wrap, columns map to x by CharWidth alone.
 * Keys become a Motion for Moved, and MoveCaret keeps an x for runs of up and down moves.
 */
#include "LineTextView.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Wide enough that a line laid out without wrapping is never broken.
constexpr qreal UnwrappedWidth = 1e7;

// Letters, digits and '_' make up a word, for double clicks and the word motions.
bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QChar('_');
}

} // namespace

// NoteFont comes before UpdateScrollBars, which reads m_byCharacters to size the horizontal range.
CLineTextView::CLineTextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    // The bar's value is a line index, so one step is one line.
    verticalScrollBar()->setSingleStep(1);
    NoteFont();
    UpdateScrollBars();
}

// INT_MAX as the column takes all of the last line; breaks come out as '\n', not as they were
// received.
QString CLineTextView::toPlainText() const
{
    return m_lines.Text(0, 0, m_lines.Count() - 1, INT_MAX);
}

int CLineTextView::LineHeight() const
{
    // Rounded up and at least 1, since VisibleRows and the row arithmetic divide by it and
    // multiply by it.
    return std::max(1, int(std::ceil(QFontMetricsF(font()).height())));
}

qreal CLineTextView::CharWidth() const
{
    return std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M')));
}

void CLineTextView::NoteFont()
{
    // Placed by their characters only where every character is as wide as
    // the next: a proportional font (a face named in the profile, or one
    // that stands in for a face the machine lacks) is laid out line by line.
    const QFontMetricsF metrics(font());
    const qreal m = metrics.horizontalAdvance(QLatin1Char('M'));
    m_byCharacters = true;
    // Only when 'i', 'W', a space, '1' and '.' each come within 0.01 px of 'M' is the flag left
    // true; a font with a 3 px 'i' and a 9 px 'M' is laid out line by line.
    for (QChar c : {QLatin1Char('i'), QLatin1Char('W'), QLatin1Char(' '), QLatin1Char('1'), QLatin1Char('.')})
        m_byCharacters = m_byCharacters && std::abs(metrics.horizontalAdvance(c) - m) < 0.01;
}

qreal CLineTextView::ColumnX(int line, int column) const
{
    // With even widths a column is CharWidth apart: at 8 px, column 10 is at x 80. Callers use the
    // layout branch only unwrapped, so row 0 holds the whole line.
    if (m_byCharacters || line < 0 || line >= m_lines.Count())
        return column * CharWidth();
    QTextLayout layout;
    LayOut(layout, m_lines.Line(line));
    const QTextLine row = layout.lineAt(0);
    return row.isValid() ? row.cursorToX(column) : 0;
}

int CLineTextView::ColumnAt(int line, qreal x) const
{
    if (line < 0 || line >= m_lines.Count())
        return 0;
    // Rounds to the nearest column, so at 8 px x 83 gives column 10 and x 85 gives 11, kept within
    // the line's length.
    if (m_byCharacters)
        return std::clamp(int(std::lround(x / CharWidth())), 0, m_lines.LineLength(line));
    QTextLayout layout;
    LayOut(layout, m_lines.Line(line));
    const QTextLine row = layout.lineAt(0);
    return row.isValid() ? row.xToCursor(x) : 0;
}

int CLineTextView::WrapWidth() const
{
    // The viewport less a margin on each side, at least 1.
    return std::max(1, viewport()->width() - 2 * Margin);
}

// Each row is placed one LineHeight below the last, so row i of a line starts i × h below the
// line's top, which the row counting elsewhere relies on. The text may be a slice of a line, as
// when painting.
void CLineTextView::LayOut(QTextLayout& layout, const QString& text) const
{
    layout.setText(text);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(m_wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const int h = LineHeight();
    int row = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(m_wrap ? WrapWidth() : UnwrappedWidth);
        line.setPosition(QPointF(0, row * h));
        ++row;
    }
    layout.endLayout();
}

// Lays the line out anew on each call; unwrapped a line is always one row, and an empty line still
// counts one.
int CLineTextView::RowsOf(int line) const
{
    if (!m_wrap)
        return 1;
    QTextLayout layout;
    LayOut(layout, m_lines.Line(line));
    return std::max(1, layout.lineCount());
}

int CLineTextView::VisibleRows() const
{
    // Only whole rows count: a partial row at the bottom does not.
    return std::max(1, viewport()->height() / LineHeight());
}

// Behind the last character of the last line; the default Place when there are no lines.
CLineTextView::Place CLineTextView::EndPlace() const
{
    if (m_lines.IsEmpty())
        return {};
    const int last = m_lines.Count() - 1;
    return {last, m_lines.LineLength(last)};
}

CLineTextView::Place CLineTextView::TopShowingAtBottom(int line, int row) const
{
    // Rows are counted back from the given one until the view is full.
    int wanted = VisibleRows() - 1 - row;
    if (wanted <= 0)
        return {line, -wanted};
    for (int i = line - 1; i >= 0; --i) {
        const int rows = RowsOf(i);
        if (rows >= wanted)
            return {i, rows - wanted};
        wanted -= rows;
    }
    return {};
}

CLineTextView::Place CLineTextView::MaxTop() const
{
    if (m_lines.IsEmpty())
        return {};
    const int last = m_lines.Count() - 1;
    // SetTop clamps to this, so the view never scrolls into empty space below the last row.
    return TopShowingAtBottom(last, RowsOf(last) - 1);
}

void CLineTextView::UpdateScrollBars()
{
    // Set while the bars change, so scrollContentsBy does not take a value the code gives them, or
    // a clamp of the range, as a drag.
    m_settingBars = true;
    // The area hears of a new range by a queued call, to show or hide the
    // bar: only a range that comes or goes is told, not every line's.
    const auto setRange = [](QScrollBar* bar, int maximum) {
        const QSignalBlocker quiet(bar->maximum() > 0 && maximum > 0 ? bar : nullptr);
        bar->setRange(0, maximum);
    };
    QScrollBar* v = verticalScrollBar();
    v->setPageStep(VisibleRows());
    // The bar's maximum is MaxTop's line, so dragging to the end reaches the last possible top
    // line, at row 0.
    setRange(v, MaxTop().line);
    v->setValue(m_topLine);
    QScrollBar* h = horizontalScrollBar();
    if (m_wrap) {
        setRange(h, 0);
    } else {
        const qreal charWidth = CharWidth();
        // Laid out, a line may be as wide as its widest character allows.
        const qreal widest = m_byCharacters ? charWidth : std::max(charWidth, QFontMetricsF(font()).maxWidth());
        // A longest line of 120 characters at 8 px gives 960 px plus both margins; the range is
        // that less the viewport width, at least 0 and capped at INT_MAX / 2.
        const qint64 width = qint64(std::ceil(m_lines.LongestLine() * widest)) + 2 * Margin;
        h->setPageStep(std::max(1, viewport()->width()));
        h->setSingleStep(int(std::ceil(charWidth)));
        setRange(h, int(std::clamp<qint64>(width - viewport()->width(), 0, INT_MAX / 2)));
    }
    m_settingBars = false;
}

// Rows below 0 become 0 and a top past MaxTop is pulled back to it; m_showsEnd records whether the
// top is MaxTop, so a resize can keep the end in view.
void CLineTextView::SetTop(int line, int row)
{
    const Place max = MaxTop();
    Place top{std::max(0, line), std::max(0, row)};
    if (max < top)
        top = max;
    m_topLine = top.line;
    m_topRow = top.column;
    m_showsEnd = top == max;
    m_settingBars = true;
    // Under the flag, scrollContentsBy does not reset m_topRow to 0.
    verticalScrollBar()->setValue(m_topLine);
    m_settingBars = false;
    viewport()->update();
}

// The view does not shift pixels; painting reads the top and the horizontal bar, so a repaint is
// enough.
void CLineTextView::scrollContentsBy(int, int)
{
    // The scroll bars moved: the user dragged them, or they were given a value.
    if (!m_settingBars && verticalScrollBar()->value() != m_topLine) {
        m_topLine = verticalScrollBar()->value();
        // The bar holds only lines, so a drag starts the top line at its first row.
        m_topRow = 0;
        m_showsEnd = m_topLine >= verticalScrollBar()->maximum();
    }
    viewport()->update();
}

void CLineTextView::ScrollRows(int rows)
{
    if (!m_wrap) {
        SetTop(m_topLine + rows, 0);
        return;
    }
    int line = m_topLine;
    int row = m_topRow;
    while (rows > 0 && line < m_lines.Count()) {
        const int left = RowsOf(line) - row;
        if (rows < left) {
            row += rows;
            rows = 0;
        } else {
            rows -= left;
            ++line;
            row = 0;
        }
    }
    while (rows < 0 && (line > 0 || row > 0)) {
        if (row >= -rows) {
            row += rows;
            rows = 0;
        } else {
            rows += row + 1;
            --line;
            row = line >= 0 ? RowsOf(line) - 1 : 0;
        }
    }
    SetTop(line, row);
}

// Rows and x change meaning when wrapping changes, so the row and the horizontal offset go back to
// 0. UpdateScrollBars runs first, giving the horizontal bar no range while wrapping.
void CLineTextView::SetWrapped(bool on)
{
    if (m_wrap == on)
        return;
    m_wrap = on;
    m_topRow = 0;
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    SetTop(m_topLine, 0);
}

void CLineTextView::ensureCursorVisible()
{
    int caretRow = 0;
    // The line check keeps an empty store, where the caret is the default Place, from being laid
    // out.
    if (m_wrap && m_caret.line < m_lines.Count()) {
        QTextLayout layout;
        LayOut(layout, m_lines.Line(m_caret.line));
        const QTextLine at = layout.lineForTextPosition(m_caret.column);
        caretRow = at.isValid() ? at.lineNumber() : 0;
    }
    if (Place{m_caret.line, caretRow} < Place{m_topLine, m_topRow}) {
        SetTop(m_caret.line, caretRow);
    } else {
        // The rows from the top of the view down to the caret's.
        int rows = caretRow - m_topRow;
        for (int i = m_topLine; i < m_caret.line && rows < VisibleRows(); ++i)
            rows += RowsOf(i);
        if (rows >= VisibleRows()) {
            const Place t = TopShowingAtBottom(m_caret.line, caretRow);
            SetTop(t.line, t.column);
        }
    }
    // Unwrapped, the horizontal bar moves so the caret's x lies in the viewport with room for both
    // margins.
    if (!m_wrap) {
        QScrollBar* h = horizontalScrollBar();
        const int x = int(std::ceil(ColumnX(m_caret.line, m_caret.column)));
        if (x < h->value())
            h->setValue(x);
        else if (x + 2 * Margin > h->value() + viewport()->width())
            h->setValue(x + 2 * Margin - viewport()->width());
    }
}

// The caret and anchor go to the end, dropping any selection, and ensureCursorVisible then scrolls
// there: each append brings the end into view.
void CLineTextView::AppendAtEnd(QStringView text)
{
    m_lines.AppendReceived(text);
    m_caret = m_anchor = EndPlace();
    m_caretX = -1;
    UpdateScrollBars();
    ensureCursorVisible();
    viewport()->update();
}

// A note gets a line of its own: after "ok" the lines become "ok", the note, and an empty line, so
// the next received text does not join the note. An empty last line takes the note as it is.
void CLineTextView::AppendNoteAtEnd(QStringView note)
{
    if (!m_lines.IsEmpty() && m_lines.LineLength(m_lines.Count() - 1) > 0)
        m_lines.AppendLine(QStringView());
    if (m_lines.IsEmpty())
        m_lines.AppendLine(note);
    else
        m_lines.AppendToLast(note);
    m_lines.MarkNote(m_lines.Count() - 1);
    m_lines.AppendLine(QStringView());
    m_caret = m_anchor = EndPlace();
    m_caretX = -1;
    UpdateScrollBars();
    ensureCursorVisible();
    viewport()->update();
}

void CLineTextView::clear()
{
    m_lines.Clear();
    m_caret = m_anchor = Place{};
    m_topLine = m_topRow = 0;
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
}

QString CLineTextView::SelectedText() const
{
    // Ordered, since the anchor may lie behind the caret.
    const Place a = std::min(m_anchor, m_caret);
    const Place b = std::max(m_anchor, m_caret);
    return a == b ? QString() : m_lines.Text(a.line, a.column, b.line, b.column);
}

void CLineTextView::selectAll()
{
    SetSelection(Place{}, EndPlace());
}

void CLineTextView::SetSelection(Place anchor, Place caret)
{
    m_anchor = Clamped(anchor);
    m_caret = Clamped(caret);
    viewport()->update();
}

// Line into 0 to Count - 1, column into 0 to that line's length; with no lines, the default Place.
CLineTextView::Place CLineTextView::Clamped(Place p) const
{
    if (m_lines.IsEmpty())
        return {};
    p.line = std::clamp(p.line, 0, m_lines.Count() - 1);
    p.column = std::clamp(p.column, 0, m_lines.LineLength(p.line));
    return p;
}

void CLineTextView::copy() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

// The read-only check is left to the callers shown here: removeSelectedText, cut and paste through
// canPaste.
void CLineTextView::ReplaceSelection(QStringView text)
{
    const Place a = std::min(m_anchor, m_caret);
    const Place b = std::max(m_anchor, m_caret);
    m_lines.Replace(a.line, a.column, b.line, b.column, text);
    // The caret goes behind what was put in.
    Place c = a;
    const qsizetype lastBreak = text.lastIndexOf(QChar('\n'));
    c.line += int(text.count(QChar('\n')));
    // From {3, 5}, "ab\ncde" has one break at index 2, so the caret goes to {4, 3}, behind "cde";
    // "xy" with no break puts it at {3, 7}.
    c.column = lastBreak < 0 ? a.column + int(text.size()) : int(text.size() - lastBreak - 1);
    m_caret = m_anchor = Clamped(c);
    UpdateScrollBars();
    // Replacing may remove lines, so the top is clamped anew to MaxTop.
    SetTop(m_topLine, m_topRow);
    ensureCursorVisible();
    viewport()->update();
}

void CLineTextView::removeSelectedText()
{
    if (m_readOnly || !hasSelection())
        return;
    ReplaceSelection(QStringView());
}

void CLineTextView::cut()
{
    if (m_readOnly || !hasSelection())
        return;
    // Copied before the removal, while the selection still holds the text.
    copy();
    removeSelectedText();
}

bool CLineTextView::canPaste() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return !m_readOnly && data && data->hasText();
}

void CLineTextView::paste()
{
    if (!canPaste())
        return;
    QString text = QGuiApplication::clipboard()->text();
    // CR LF becomes '\n' before lone CRs do, since Replace breaks lines only on '\n': the other
    // order would turn each CR LF into two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    ReplaceSelection(text);
}

CLineTextView::Place CLineTextView::PlaceAt(QPoint point) const
{
    if (m_lines.IsEmpty())
        return {};
    const int h = LineHeight();
    // Where the top line's first row lies: below the margin at the very start, otherwise above the
    // viewport by the rows hidden before m_topRow, so a top row of 2 at 16 px puts it at -32.
    int y = (m_topLine == 0 && m_topRow == 0 ? Margin : 0) - m_topRow * h;
    // The x in the text, without the margin and with the horizontal scroll added back.
    const int x = point.x() - Margin + horizontalScrollBar()->value();
    // Above the first row (the margin) counts as the first row.
    point.setY(std::max(point.y(), y));
    for (int i = m_topLine; i < m_lines.Count(); ++i) {
        if (!m_wrap) {
            // A point below the last line lands on the last line.
            if (point.y() < y + h || i + 1 == m_lines.Count())
                return {i, ColumnAt(i, x)};
            y += h;
            continue;
        }
        QTextLayout layout;
        LayOut(layout, m_lines.Line(i));
        const int rows = std::max(1, layout.lineCount());
        if (point.y() < y + rows * h || i + 1 == m_lines.Count()) {
            const int row = std::clamp((point.y() - y) / h, 0, rows - 1);
            const QTextLine line = layout.lineAt(row);
            return {i, line.isValid() ? line.xToCursor(x) : 0};
        }
        y += rows * h;
        // Once the walk goes a row past the bottom of the viewport, it stops with the start of the
        // line it reached.
        if (y > viewport()->height() + h)
            return {i, 0};
    }
    return EndPlace();
}

void CLineTextView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int h = LineHeight();
    int y = (m_topLine == 0 && m_topRow == 0 ? Margin : 0) - m_topRow * h;
    const qreal x = Margin - horizontalScrollBar()->value();
    const Place a = std::min(m_anchor, m_caret);
    const Place b = std::max(m_anchor, m_caret);
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));
    p.setPen(palette().color(QPalette::Text));
    // Unwrapped, only the characters in view are laid out: a line of a
    // device that sends no line ends grows without end. (A proportional font
    // has no columns to cut at: its lines are laid out whole.)
    const bool cut = !m_wrap && m_byCharacters;
    // Scrolled 800 px at 8 px a character, the slice begins at column 98, two before the first
    // shown, and takes five columns more than fit; it is drawn at 98 × 8 px so its characters fall
    // where the whole line's would.
    const int firstColumn = cut ? std::max(0, int(horizontalScrollBar()->value() / CharWidth()) - 2) : 0;
    const int columns = cut ? int(viewport()->width() / CharWidth()) + 5 : INT_MAX;
    for (int i = m_topLine; i < m_lines.Count() && y < viewport()->height(); ++i) {
        const QString line = m_lines.Line(i);
        const QString text = line.mid(firstColumn, columns);
        QTextLayout layout;
        LayOut(layout, text);
        QList<QTextLayout::FormatRange> ranges;
        if (a != b && a.line <= i && i <= b.line) {
            const int from = std::max(0, (i == a.line ? a.column : 0) - firstColumn);
            // Selection columns move with the slice and are cut to it; a line inside the selection
            // is marked to its end, its break not shown.
            const int to = std::min(int(text.size()), (i == b.line ? b.column : int(line.size())) - firstColumn);
            if (to > from)
                ranges.append({from, to - from, selected});
        }
        layout.draw(&p, QPointF(x + firstColumn * CharWidth(), y), ranges);
        y += std::max(1, layout.lineCount()) * h;
    }
    // The caret, where the keys move and select from.
    if (hasFocus()) {
        // The caret is a bar one pixel wide, drawn only while the view has focus.
        const QRect caret = CaretRect();
        if (caret.isValid() && caret.intersects(viewport()->rect()))
            p.fillRect(caret, palette().color(QPalette::Text));
    }
}

void CLineTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A view that showed the end goes on showing it (a scroll bar that came
    // takes room from the rows).
    const bool showedEnd = m_showsEnd;
    UpdateScrollBars();
    if (showedEnd) {
        const Place max = MaxTop();
        SetTop(max.line, max.column);
        // A caret at the end is scrolled to as well, for the horizontal bar.
        if (m_caret == EndPlace())
            ensureCursorVisible();
    } else {
        SetTop(m_topLine, m_topRow);
    }
}

void CLineTextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes the widths, the row height and where lines wrap, so the font is tested
    // again and the top goes back to the first row of its line.
    if (event->type() == QEvent::FontChange) {
        NoteFont();
        UpdateScrollBars();
        SetTop(m_topLine, 0);
    }
}

void CLineTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const Place at = PlaceAt(event->position().toPoint());
    m_caret = at;
    // With Shift the anchor stays, extending the selection from it.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = at;
    m_selecting = true;
    viewport()->update();
}

void CLineTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    // Dragging beyond the view scrolls it.
    if (at.y() < 0)
        ScrollRows(-1);
    else if (at.y() > viewport()->height())
        ScrollRows(1);
    m_caret = PlaceAt(at);
    viewport()->update();
}

void CLineTextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_selecting = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CLineTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_lines.IsEmpty())
        return;
    const Place at = PlaceAt(event->position().toPoint());
    const QString line = m_lines.Line(at.line);
    // Runs of word characters on either side make the selection: in "abc def", column 5 gives 4 to
    // 7, "def". Between two non-word characters the selection is empty.
    int from = std::min(at.column, int(line.size()));
    int to = from;
    while (from > 0 && IsWordCharacter(line[from - 1]))
        --from;
    while (to < line.size() && IsWordCharacter(line[to]))
        ++to;
    SetSelection({at.line, from}, {at.line, to});
}

void CLineTextView::wheelEvent(QWheelEvent* event)
{
    // A notch is 120, giving 3 rows; smaller deltas give 0 and go to the scroll area, as does any
    // horizontal or unwrapped wheel.
    const int steps = event->angleDelta().y() / 40;   // three rows a notch
    if (m_wrap && steps != 0 && event->angleDelta().x() == 0) {
        ScrollRows(-steps);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void CLineTextView::RowAndX(Place p, int& row, qreal& x) const
{
    // Unwrapped, or past the last line, the row is 0 and the x comes from ColumnX.
    if (!m_wrap || p.line >= m_lines.Count()) {
        row = 0;
        x = ColumnX(p.line, p.column);
        return;
    }
    QTextLayout layout;
    LayOut(layout, m_lines.Line(p.line));
    const QTextLine at = layout.lineForTextPosition(p.column);
    row = at.isValid() ? at.lineNumber() : 0;
    x = at.isValid() ? at.cursorToX(p.column) : 0;
}

CLineTextView::Place CLineTextView::AtRowAndX(int line, int row, qreal x) const
{
    if (!m_wrap)
        return {line, ColumnAt(line, x)};
    QTextLayout layout;
    LayOut(layout, m_lines.Line(line));
    // The row is kept within the line's rows.
    const QTextLine at = layout.lineAt(std::clamp(row, 0, std::max(0, layout.lineCount() - 1)));
    return {line, at.isValid() ? at.xToCursor(x) : 0};
}

// The x is the one kept in m_caretX when a run of vertical moves is under way. Returns false only
// when no step could be taken, as going up from the first row; a page of 10 with 4 rows left still
// moves those 4.
bool CLineTextView::MovedByRows(Place from, int rows, Place& to) const
{
    int row = 0;
    qreal x = 0;
    RowAndX(from, row, x);
    if (m_caretX >= 0)
        x = m_caretX;
    int line = from.line;
    const int wanted = rows;
    while (rows > 0) {
        if (row + 1 < RowsOf(line)) {
            ++row;
        } else if (line + 1 < m_lines.Count()) {
            ++line;
            row = 0;
        } else {
            break;
        }
        --rows;
    }
    while (rows < 0) {
        if (row > 0) {
            --row;
        } else if (line > 0) {
            --line;
            row = RowsOf(line) - 1;
        } else {
            break;
        }
        ++rows;
    }
    if (rows == wanted)
        return false;
    to = AtRowAndX(line, row, x);
    return true;
}

CLineTextView::Place CLineTextView::Moved(Place from, Motion motion) const
{
    if (m_lines.IsEmpty())
        return {};
    const int length = m_lines.LineLength(from.line);
    switch (motion) {
    case Motion::NextChar:
        if (from.column < length)
            return {from.line, from.column + 1};
        // At a line's end the caret goes to the next line's start; at the text's end it stays.
        return from.line + 1 < m_lines.Count() ? Place{from.line + 1, 0} : from;
    case Motion::PreviousChar:
        if (from.column > 0)
            return {from.line, from.column - 1};
        return from.line > 0 ? Place{from.line - 1, m_lines.LineLength(from.line - 1)} : from;
    // In "foo, bar" from column 0 the caret stops at 3, before the comma; from 3, a non-word
    // character, it steps one and over the space to 5.
    case Motion::NextWord: {
        // Over the rest of the word and the gap behind it, as a text edit goes.
        if (from.column >= length)
            return Moved(from, Motion::NextChar);
        const QString line = m_lines.Line(from.line);
        int c = from.column;
        while (c < length && IsWordCharacter(line[c]))
            ++c;
        if (c == from.column)
            ++c;
        while (c < length && line[c].isSpace())
            ++c;
        return {from.line, c};
    }
    case Motion::PreviousWord: {
        if (from.column == 0)
            return Moved(from, Motion::PreviousChar);
        const QString line = m_lines.Line(from.line);
        int c = from.column;
        while (c > 0 && line[c - 1].isSpace())
            --c;
        // Back from 5 in "foo, bar" the space is passed and the caret stops at 3, before the
        // comma; from 3 the word goes back to 0.
        if (c > 0 && !IsWordCharacter(line[c - 1]))
            return {from.line, c - 1};
        while (c > 0 && IsWordCharacter(line[c - 1]))
            --c;
        return {from.line, c};
    }
    case Motion::NextLine:
    case Motion::PreviousLine:
    case Motion::NextPage:
    case Motion::PreviousPage: {
        const bool page = motion == Motion::NextPage || motion == Motion::PreviousPage;
        const bool down = motion == Motion::NextLine || motion == Motion::NextPage;
        Place to = from;
        return MovedByRows(from, (page ? VisibleRows() : 1) * (down ? 1 : -1), to) ? to : from;
    }
    case Motion::StartOfLine:
    case Motion::EndOfLine: {
        // The row's ends when a line wraps, the line's otherwise.
        if (!m_wrap)
            return {from.line, motion == Motion::StartOfLine ? 0 : length};
        QTextLayout layout;
        LayOut(layout, m_lines.Line(from.line));
        const QTextLine row = layout.lineForTextPosition(from.column);
        if (!row.isValid())
            return {from.line, motion == Motion::StartOfLine ? 0 : length};
        if (motion == Motion::StartOfLine)
            return {from.line, row.textStart()};
        const int end = row.textStart() + row.textLength();
        // A wrapped row ends before the break, where the next row begins.
        return {from.line, end < length && end > row.textStart() ? end - 1 : end};
    }
    case Motion::StartOfDocument:
        return {};
    case Motion::EndOfDocument:
        return EndPlace();
    }
    return from;
}

void CLineTextView::MoveCaret(Place to, bool select, bool vertical)
{
    if (vertical) {
        // Up and down keep the x the caret had when it began to go so.
        if (m_caretX < 0) {
            int row = 0;
            RowAndX(m_caret, row, m_caretX);
        }
    } else {
        m_caretX = -1;
    }
    m_caret = Clamped(to);
    if (!select)
        m_anchor = m_caret;
    ensureCursorVisible();
    viewport()->update();
}

QRect CLineTextView::CaretRect() const
{
    // An invalid rectangle when the caret is on a line above the top line.
    if (m_caret < Place{m_topLine, 0})
        return {};
    int row = 0;
    qreal x = 0;
    RowAndX(m_caret, row, x);
    const int h = LineHeight();
    int y = (m_topLine == 0 && m_topRow == 0 ? Margin : 0) - m_topRow * h;
    // The count stops once y passes the viewport, where the caret cannot be drawn.
    for (int i = m_topLine; i < m_caret.line && y < viewport()->height(); ++i)
        y += RowsOf(i) * h;
    y += row * h;
    const int left = Margin - horizontalScrollBar()->value() + int(std::lround(x));
    return QRect(left, y, 1, h);
}

void CLineTextView::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::SelectAll) {
        selectAll();
        event->accept();
        return;
    }
    if (event == QKeySequence::Copy) {
        copy();
        event->accept();
        return;
    }
    struct Key
    {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        Motion motion;
    };
    static const Key keys[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, Motion::NextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, Motion::PreviousChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, Motion::NextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, Motion::PreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, Motion::NextLine},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, Motion::PreviousLine},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, Motion::NextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, Motion::PreviousPage},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, Motion::StartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, Motion::EndOfLine},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, Motion::StartOfDocument},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, Motion::EndOfDocument},
    };
    for (const Key& key : keys) {
        // The select and move sequences of each entry are told apart, so one table serves both;
        // keys not in it go to the scroll area, and typing changes nothing here.
        const bool select = event == key.select;
        if (!select && event != key.move)
            continue;
        const bool vertical = key.motion == Motion::NextLine || key.motion == Motion::PreviousLine
                              || key.motion == Motion::NextPage || key.motion == Motion::PreviousPage;
        Place to = Moved(m_caret, key.motion);
        // Selecting down from the last row takes the rest of the text, up from
        // the first row all before the caret, as a text edit does.
        if (select && to == m_caret && key.motion == Motion::NextLine)
            to = EndPlace();
        else if (select && to == m_caret && key.motion == Motion::PreviousLine)
            to = Place{};
        MoveCaret(to, select, vertical);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CLineTextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Repainted since the caret shows only with focus and the selection's colours differ between
    // the Active and Inactive groups.
    viewport()->update();
}

void CLineTextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The caret goes and the selection takes the Inactive colours.
    viewport()->update();
}
