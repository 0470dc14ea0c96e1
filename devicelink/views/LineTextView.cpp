#include "LineTextView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Wide enough that a line laid out without wrapping is never broken.
constexpr qreal UnwrappedWidth = 1e7;

bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QChar('_');
}

} // namespace

CLineTextView::CLineTextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    UpdateScrollBars();
}

QString CLineTextView::toPlainText() const
{
    return m_lines.Text(0, 0, m_lines.Count() - 1, INT_MAX);
}

int CLineTextView::LineHeight() const
{
    return std::max(1, int(std::ceil(QFontMetricsF(font()).height())));
}

qreal CLineTextView::CharWidth() const
{
    return std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('M')));
}

int CLineTextView::WrapWidth() const
{
    return std::max(1, viewport()->width() - 2 * Margin);
}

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
    return std::max(1, viewport()->height() / LineHeight());
}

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
    return TopShowingAtBottom(last, RowsOf(last) - 1);
}

void CLineTextView::UpdateScrollBars()
{
    m_settingBars = true;
    QScrollBar* v = verticalScrollBar();
    v->setPageStep(VisibleRows());
    v->setRange(0, MaxTop().line);
    v->setValue(m_topLine);
    QScrollBar* h = horizontalScrollBar();
    if (m_wrap) {
        h->setRange(0, 0);
    } else {
        const qreal charWidth = CharWidth();
        const qint64 width = qint64(std::ceil(m_lines.LongestLine() * charWidth)) + 2 * Margin;
        h->setPageStep(std::max(1, viewport()->width()));
        h->setSingleStep(int(std::ceil(charWidth)));
        h->setRange(0, int(std::clamp<qint64>(width - viewport()->width(), 0, INT_MAX / 2)));
    }
    m_settingBars = false;
}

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
    verticalScrollBar()->setValue(m_topLine);
    m_settingBars = false;
    viewport()->update();
}

void CLineTextView::scrollContentsBy(int, int)
{
    // The scroll bars moved: the user dragged them, or they were given a value.
    if (!m_settingBars && verticalScrollBar()->value() != m_topLine) {
        m_topLine = verticalScrollBar()->value();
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
    if (!m_wrap) {
        QScrollBar* h = horizontalScrollBar();
        const int x = int(std::ceil(m_caret.column * CharWidth()));
        if (x < h->value())
            h->setValue(x);
        else if (x + 2 * Margin > h->value() + viewport()->width())
            h->setValue(x + 2 * Margin - viewport()->width());
    }
}

void CLineTextView::AppendAtEnd(QStringView text)
{
    m_lines.AppendText(text);
    m_caret = m_anchor = EndPlace();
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

void CLineTextView::ReplaceSelection(QStringView text)
{
    const Place a = std::min(m_anchor, m_caret);
    const Place b = std::max(m_anchor, m_caret);
    m_lines.Replace(a.line, a.column, b.line, b.column, text);
    // The caret goes behind what was put in.
    Place c = a;
    const qsizetype lastBreak = text.lastIndexOf(QChar('\n'));
    c.line += int(text.count(QChar('\n')));
    c.column = lastBreak < 0 ? a.column + int(text.size()) : int(text.size() - lastBreak - 1);
    m_caret = m_anchor = Clamped(c);
    UpdateScrollBars();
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
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    ReplaceSelection(text);
}

CLineTextView::Place CLineTextView::PlaceAt(QPoint point) const
{
    if (m_lines.IsEmpty())
        return {};
    const int h = LineHeight();
    int y = (m_topLine == 0 && m_topRow == 0 ? Margin : 0) - m_topRow * h;
    const int x = point.x() - Margin + horizontalScrollBar()->value();
    // Above the first row (the margin) counts as the first row.
    point.setY(std::max(point.y(), y));
    for (int i = m_topLine; i < m_lines.Count(); ++i) {
        if (!m_wrap) {
            if (point.y() < y + h || i + 1 == m_lines.Count())
                return {i, std::clamp(int(std::lround(x / CharWidth())), 0, m_lines.LineLength(i))};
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
    // device that sends no line ends grows without end.
    const int firstColumn = m_wrap ? 0 : std::max(0, int(horizontalScrollBar()->value() / CharWidth()) - 2);
    const int columns = m_wrap ? INT_MAX : int(viewport()->width() / CharWidth()) + 5;
    for (int i = m_topLine; i < m_lines.Count() && y < viewport()->height(); ++i) {
        const QString line = m_lines.Line(i);
        const QString text = line.mid(firstColumn, columns);
        QTextLayout layout;
        LayOut(layout, text);
        QList<QTextLayout::FormatRange> ranges;
        if (a != b && a.line <= i && i <= b.line) {
            const int from = std::max(0, (i == a.line ? a.column : 0) - firstColumn);
            const int to = std::min(int(text.size()), (i == b.line ? b.column : int(line.size())) - firstColumn);
            if (to > from)
                ranges.append({from, to - from, selected});
        }
        layout.draw(&p, QPointF(x + firstColumn * CharWidth(), y), ranges);
        y += std::max(1, layout.lineCount()) * h;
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
        if (m_caret == EndPlace())
            ensureCursorVisible();
    } else {
        SetTop(m_topLine, m_topRow);
    }
}

void CLineTextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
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
    const int steps = event->angleDelta().y() / 40;   // three rows a notch
    if (m_wrap && steps != 0 && event->angleDelta().x() == 0) {
        ScrollRows(-steps);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void CLineTextView::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::MoveToStartOfDocument) {
        SetTop(0, 0);
    } else if (event == QKeySequence::MoveToEndOfDocument) {
        const Place max = MaxTop();
        SetTop(max.line, max.column);
    } else {
        QScrollBar* hbar = horizontalScrollBar();
        switch (event->key()) {
        case Qt::Key_Up: ScrollRows(-1); break;
        case Qt::Key_Down: ScrollRows(1); break;
        case Qt::Key_PageUp: ScrollRows(-VisibleRows()); break;
        case Qt::Key_PageDown: ScrollRows(VisibleRows()); break;
        case Qt::Key_Left: hbar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
        case Qt::Key_Right: hbar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
        case Qt::Key_Home: hbar->setValue(0); break;
        case Qt::Key_End: hbar->setValue(hbar->maximum()); break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
    }
    event->accept();
}
