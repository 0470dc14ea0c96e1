/*
 * Paints the lines of a TTextLines store in a QAbstractScrollArea and moves a caret and an anchor
 * with the mouse and the keys. The vertical scroll bar counts whole lines: its value is the first
 * line shown. The horizontal one counts pixels. PosAt, CaretRect, EnsureCaretVisible and
 * paintEvent all apply the same 2-pixel left margin. Select and MoveCaret pass positions through
 * Clamp, so the caret and the anchor stay inside the text. UpdateScrollBars has to run again
 * whenever the line count, m_longest, the font metrics or the viewport size change.
 */
#include "LegacyTextView.h"
#include "QuietScrollBar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace legacy {

namespace {

// A double click's word ends only at a space, a tab, ';' or ':'. Any other byte, punctuation
// included, counts as part of the word.
bool IsWordCharacter(char c)
{
    return c != ' ' && c != '\t' && c != ';' && c != ':';
}

} // namespace

TTextView::TTextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // The vertical bar's value is a line index, so one arrow step (set below) scrolls by exactly
    // one line.
    setVerticalScrollBar(new kv::QuietScrollBar(Qt::Vertical));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    // The empty first line keeps the rule that there is always at least one line. MeasureFont must
    // come before UpdateScrollBars, because the ranges divide and multiply by the measured sizes.
    m_lines.Append({});
    MeasureFont();
    UpdateScrollBars();
}

QString TTextView::Text() const
{
    QString text;
    for (long long i = 0; i < LineCount(); ++i) {
        if (i)
            text += QLatin1Char('\n');
        text += LineText(i);
    }
    return text;
}

// Trace with last line "x" and text "ab\ncd": "ab" is added to that line, making "xab", and "cd"
// becomes a new line. A trailing '\n' yields a final empty piece and so begins an empty line.
void TTextView::AppendToEnd(std::string_view text)
{
    // The last line before the append is the first one that can change, because the first piece
    // grows it.
    const long long changedFrom = LineCount() - 1;
    std::size_t start = 0;
    bool first = true;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                                                        : end - start);
        if (first)
            m_lines.AppendToLast(piece);
        else
            m_lines.Append(piece);
        first = false;
        // m_longest only grows here. Only ClearText brings it back to 0.
        m_longest = std::max(m_longest, LineLength(LineCount() - 1));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    UpdateScrollBars();
    // Only what arrived in view is painted again.
    const long long row = changedFrom - verticalScrollBar()->value();
    if (row < VisibleLineCount() + 1) {
        const int y = int(std::max<long long>(0, row)) * m_lineHeight;
        viewport()->update(QRect(0, y, viewport()->width(), viewport()->height() - y));
    }
}

void TTextView::ClearText()
{
    m_lines.Clear();
    m_lines.Append({});
    // The caret and the anchor both go back to (0, 0) so they cannot point past the single empty
    // line.
    m_caret = m_anchor = TTextPos{};
    m_longest = 0;
    UpdateScrollBars();
    viewport()->update();
}

TTextPos TTextView::End() const
{
    const long long last = LineCount() - 1;
    return {last, LineLength(last)};
}

// The line is clamped first, because the column's bound is the length of the clamped line.
// Example: (99, 5) on three lines whose last has 3 characters becomes (2, 3).
TTextPos TTextView::Clamp(TTextPos pos) const
{
    pos.line = std::clamp<long long>(pos.line, 0, LineCount() - 1);
    pos.column = std::clamp(pos.column, 0, LineLength(pos.line));
    return pos;
}

// Example: selection (0, 2) to (1, 3) over "hello" and "world" gives "llo\nwor".
QString TTextView::SelectedText() const
{
    const TTextPos a = SelectionStart(), b = SelectionEnd();
    QString text;
    for (long long i = a.line; i <= b.line; ++i) {
        const QString line = LineText(i);
        const int from = i == a.line ? a.column : 0;
        const int to = i == b.line ? b.column : int(line.size());
        if (i > a.line)
            text += QLatin1Char('\n');
        text += line.mid(from, to - from);
    }
    return text;
}

void TTextView::Select(TTextPos anchor, TTextPos caret)
{
    m_anchor = Clamp(anchor);
    m_caret = Clamp(caret);
    viewport()->update();
}

void TTextView::SelectAll()
{
    Select(TTextPos{}, End());
}

void TTextView::CopySelection() const
{
    // With the caret on the anchor the clipboard is left as it was.
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

int TTextView::VisibleLineCount() const
{
    // Counts only whole lines and is at least 1. Example: a 50-pixel viewport with 16-pixel lines
    // gives 3.
    return std::max(1, viewport()->height() / m_lineHeight);
}

int TTextView::ColumnX(long long line, int column) const
{
    if (column <= 0)
        return 0;
    // Pixel width of the line's first `column` characters in the widget's font.
    return fontMetrics().horizontalAdvance(LineText(line).left(column));
}

QVariant TTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query != Qt::ImCursorRectangle)
        return QAbstractScrollArea::inputMethodQuery(query);
    // The caret within the view: one scrolled away shows its menu at the
    // view's edge nearest to it.
    const QRect caret = CaretRect();
    // The area excludes the last pixel column and the last line's height, so the reported
    // rectangle stays inside the viewport.
    const QRect inside = viewport()->rect().adjusted(0, 0, -1, -m_lineHeight);
    // std::max keeps each clamp's low bound at or below its high one when the viewport is smaller
    // than one line.
    const QPoint at(std::clamp(caret.left(), inside.left(), std::max(inside.left(), inside.right())),
                    std::clamp(caret.top(), inside.top(), std::max(inside.top(), inside.bottom())));
    // Adding the viewport's position turns viewport coordinates into widget coordinates.
    return QRect(viewport()->pos() + at, caret.size());
}

QRect TTextView::CaretRect() const
{
    // The caret is a 1-pixel bar. Its y is negative, or past the viewport, when its line is
    // scrolled out of view.
    const int x = 2 - horizontalScrollBar()->value() + ColumnX(m_caret.line, m_caret.column);
    const int y = int(m_caret.line - verticalScrollBar()->value()) * m_lineHeight;
    return QRect(x, y, 1, m_lineHeight);
}

void TTextView::EnsureCaretVisible()
{
    QScrollBar* v = verticalScrollBar();
    const int visible = VisibleLineCount();
    if (m_caret.line < v->value())
        v->setValue(int(m_caret.line));
    else if (m_caret.line >= v->value() + visible)
        v->setValue(int(m_caret.line - visible + 1));
    QScrollBar* h = horizontalScrollBar();
    const int x = ColumnX(m_caret.line, m_caret.column);
    // The 4 pixels hold the left margin and an equal one on the right.
    const int width = viewport()->width() - 4;
    if (x < h->value())
        h->setValue(x);
    else if (x > h->value() + width)
        h->setValue(x - width);
}

void TTextView::MoveCaret(TTextPos to, bool select)
{
    m_caret = Clamp(to);
    // Without `select` the anchor follows the caret and the selection collapses.
    if (!select)
        m_anchor = m_caret;
    EnsureCaretVisible();
    viewport()->update();
}

TTextPos TTextView::PosAt(QPoint point) const
{
    // A point below the last line picks the last line.
    const long long line = std::clamp<long long>(verticalScrollBar()->value() + point.y() / m_lineHeight, 0,
                                                 LineCount() - 1);
    const int x = point.x() - 2 + horizontalScrollBar()->value();
    const QString text = LineText(line);
    const QFontMetrics metrics = fontMetrics();
    int left = 0;
    for (int c = 0; c < text.size(); ++c) {
        const int advance = metrics.horizontalAdvance(text.at(c));
        // A point past the middle of a character's advance lands after that character. Example:
        // advances of 8 and x = 11 give column 1. A point past the line's end gives its length.
        if (x < left + advance / 2)
            return {line, c};
        left += advance;
    }
    return {line, int(text.size())};
}

void TTextView::UpdateScrollBars()
{
    QScrollBar* v = verticalScrollBar();
    v->setPageStep(VisibleLineCount());
    // The range ends where the last page just fills the view. Example: 100 lines with 20 visible
    // gives 0 to 80.
    v->setRange(0, int(std::max<long long>(0, LineCount() - VisibleLineCount())));
    QScrollBar* h = horizontalScrollBar();
    h->setPageStep(viewport()->width());
    h->setSingleStep(m_charWidth);
    // The width of the widest line is estimated as its character count times the width of 'M',
    // plus the two margins.
    h->setRange(0, std::max(0, m_longest * m_charWidth + 4 - viewport()->width()));
}

void TTextView::MeasureFont()
{
    const QFontMetrics metrics = fontMetrics();
    // Both sizes are at least 1, because VisibleLineCount, PosAt and paintEvent divide by the line
    // height.
    m_lineHeight = std::max(1, metrics.height());
    m_charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
}

void TTextView::scrollContentsBy(int, int)
{
    // Every drawn position is computed from the scroll values, so the whole viewport is painted
    // again instead of moved.
    viewport()->update();
}

void TTextView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QRect dirty = event->rect();
    const int h = m_lineHeight;
    const long long top = verticalScrollBar()->value();
    const int x0 = 2 - horizontalScrollBar()->value();
    const long long first = top + std::max(0, dirty.top() / h);
    const long long last = std::min(LineCount(), top + std::max(0, dirty.bottom()) / h + 1);
    const QPalette& pal = palette();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const TTextPos a = SelectionStart(), b = SelectionEnd();
    const int ascent = fontMetrics().ascent();
    for (long long i = first; i < last; ++i) {
        const QString text = LineText(i);
        const int y = int(i - top) * h;
        p.setPen(pal.color(group, QPalette::Text));
        p.drawText(QPoint(x0, y + ascent), text);
        // The selected part is filled and the whole line is drawn again clipped to that part, so
        // glyphs cut by the selection's edge take both colours.
        if (HasSelection() && i >= a.line && i <= b.line) {
            const int from = i == a.line ? a.column : 0;
            const int to = i == b.line ? b.column : int(text.size());
            const int left = x0 + ColumnX(i, from), right = x0 + ColumnX(i, to);
            if (right > left) {
                const QRect selected(left, y, right - left, h);
                p.save();
                p.setClipRect(selected);
                p.fillRect(selected, pal.color(group, QPalette::Highlight));
                p.setPen(pal.color(group, QPalette::HighlightedText));
                p.drawText(QPoint(x0, y + ascent), text);
                p.restore();
            }
        }
    }
    // The caret shows only with focus and only on a painted row. This is why the focus handlers
    // repaint.
    if (hasFocus() && m_caret.line >= first && m_caret.line < last)
        p.fillRect(CaretRect(), pal.color(group, QPalette::Text));
}

void TTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The page steps and both ranges depend on the viewport's size.
    UpdateScrollBars();
}

void TTextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        MeasureFont();
        UpdateScrollBars();
        viewport()->update();
    }
}

void TTextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Repaints for the caret and for the switch between the Active and Inactive colours.
    viewport()->update();
}

void TTextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Takes focus first so that the caret is painted at its new place.
    setFocus(Qt::MouseFocusReason);
    // Shift keeps the anchor and extends the selection to the click.
    MoveCaret(PosAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void TTextView::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging with the left button held moves the caret while the anchor stays where the press
    // put it.
    if (event->buttons() & Qt::LeftButton)
        MoveCaret(PosAt(event->position().toPoint()), true);
}

void TTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer.
    const TTextPos at = PosAt(event->position().toPoint());
    // Works on the line's bytes. Example: a click on the 'b' of "set: abc;def" selects "abc".
    const std::string_view line = m_lines.Line(at.line);
    int from = at.column, to = at.column;
    while (from > 0 && IsWordCharacter(line[std::size_t(from - 1)]))
        --from;
    while (to < int(line.size()) && IsWordCharacter(line[std::size_t(to)]))
        ++to;
    // The anchor goes to the word's start and the caret to its end. Select does not scroll the
    // view.
    Select({at.line, from}, {at.line, to});
}

void TTextView::keyPressEvent(QKeyEvent* event)
{
    // These two are checked before the switch, so the platform's own bindings for select all and
    // copy are used.
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    const bool select = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    TTextPos to = m_caret;
    switch (event->key()) {
    case Qt::Key_Left:
        // Left at a line's start wraps to the end of the line before. Right at a line's end wraps
        // to the start of the next.
        if (to.column > 0)
            --to.column;
        else if (to.line > 0)
            to = {to.line - 1, LineLength(to.line - 1)};
        break;
    case Qt::Key_Right:
        if (to.column < LineLength(to.line))
            ++to.column;
        else if (to.line + 1 < LineCount())
            to = {to.line + 1, 0};
        break;
    case Qt::Key_Up:
        // The vertical moves may leave the text or pass the new line's end. MoveCaret clamps them,
        // so column 10 moved onto a 4-character line becomes column 4.
        --to.line;
        break;
    case Qt::Key_Down:
        ++to.line;
        break;
    case Qt::Key_PageUp:
        to.line -= VisibleLineCount();
        break;
    case Qt::Key_PageDown:
        to.line += VisibleLineCount();
        break;
    case Qt::Key_Home:
        to = control ? TTextPos{} : TTextPos{to.line, 0};
        break;
    case Qt::Key_End:
        to = control ? End() : TTextPos{to.line, LineLength(to.line)};
        break;
    default:
        // Any other key goes to the scroll area unhandled.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    MoveCaret(to, select);
    event->accept();
}

} // namespace legacy
