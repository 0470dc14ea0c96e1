#include "LegacyLineList.h"
#include "QuietScrollBar.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <cstdlib>

namespace legacy {

TLineListBox::TLineListBox(QWidget* parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBar(new kv::QuietScrollBar(Qt::Vertical));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    MeasureFont();
    NoteStyle();
    UpdateScrollBars();
}

void TLineListBox::SetSource(const TLineSource* source)
{
    m_source = source;
    Reload();
}

QString TLineListBox::GetLine(int index) const
{
    return index >= 0 && index < GetCount() ? m_source->LineText(index) : QString();
}

int TLineListBox::LineHeight() const
{
    return m_lineHeight;
}

void TLineListBox::NoteStyle()
{
    m_barsFlash = style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, verticalScrollBar()) != 0;
}

void TLineListBox::MeasureFont()
{
    // Asked for at every line that arrives: measured once per font.
    m_lineHeight = std::max(1, fontMetrics().height());
}

int TLineListBox::VisibleLineCount() const
{
    return std::max(1, viewport()->height() / LineHeight());
}

int TLineListBox::GetTopIndex() const
{
    return verticalScrollBar()->value();
}

void TLineListBox::SetTopIndex(int index)
{
    MoveTop(std::max(0, index));
}

void TLineListBox::MoveTop(int index)
{
    QScrollBar* v = verticalScrollBar();
    if (m_barsFlash) {
        // The scroll area moves the picture and shows the bar it flashes.
        v->setValue(index);
        return;
    }
    // The scroll area would ask the bar to flash (which a style that keeps
    // its bars shown answers with a timer that does nothing) at every line
    // the list follows: the list moves its picture itself.
    {
        const QSignalBlocker quiet(v);
        v->setValue(index);
    }
    TopMoved();
}

namespace {
constexpr int FrameMs = 16;
} // namespace

void TLineListBox::scrollContentsBy(int dx, int dy)
{
    if (dx != 0) {
        RepaintAll();
        return;
    }
    if (dy != 0)
        TopMoved();
}

void TLineListBox::TopMoved()
{
    // By how much from the top line of the last move, whichever way the bar
    // got there (the scroll area counts only the moves it was told of).
    const int dy = m_top - GetTopIndex();
    m_top = GetTopIndex();
    if (dy == 0 || m_behind)
        return;
    if (m_coalesce && m_lastMove.isValid() && m_lastMove.elapsed() < FrameMs) {
        // The picture still shows the top line before this move.
        m_paintedTop = GetTopIndex() + dy;
        m_behind = true;
        m_frameEnd.start(int(std::max<qint64>(1, FrameMs - m_lastMove.elapsed())), this);
        return;
    }
    MovePicture(dy);
}

void TLineListBox::MovePicture(int lines)
{
    m_lastMove.start();
    // A few lines up or down: what stays in view moves, and only the lines
    // that come into view are painted.
    if (lines != 0 && std::abs(lines) < VisibleLineCount())
        viewport()->scroll(0, lines * LineHeight());
    else if (lines != 0)
        viewport()->update();
}

void TLineListBox::RepaintAll()
{
    // The whole picture anew: nothing waits for the frame's end any more.
    m_behind = false;
    m_wholeAtFrameEnd = false;
    m_frameEnd.stop();
    viewport()->update();
}

void TLineListBox::CatchUp()
{
    m_frameEnd.stop();
    if (!m_behind)
        return;
    m_behind = false;
    if (m_wholeAtFrameEnd) {
        m_wholeAtFrameEnd = false;
        m_lastMove.start();
        viewport()->update();
        return;
    }
    MovePicture(m_paintedTop - GetTopIndex());
}

void TLineListBox::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_frameEnd.timerId()) {
        CatchUp();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

void TLineListBox::UpdateScrollBars()
{
    QScrollBar* v = verticalScrollBar();
    const kv::ScrollBarHold hold(v);
    v->setPageStep(VisibleLineCount());
    const int max = std::max(0, GetCount() - VisibleLineCount());
    {
        // The scroll area lays itself out again at every new range, which a
        // line arriving each second does not need while the bar stays shown.
        // The top line must not move here unseen: a range that would pull
        // it back is announced.
        const bool shownBefore = v->maximum() > v->minimum(), shownAfter = max > v->minimum();
        const QSignalBlocker quiet(shownBefore && shownAfter && v->value() <= max ? v : nullptr);
        v->setRange(0, max);
    }
    QScrollBar* h = horizontalScrollBar();
    h->setPageStep(viewport()->width());
    h->setRange(0, std::max(0, m_widest + 4 - viewport()->width()));
}

void TLineListBox::Reload()
{
    m_widest = 0;
    if (m_current >= GetCount())
        m_current = -1;
    UpdateScrollBars();
    RepaintAll();
}

void TLineListBox::LinesInserted(int at, int count, bool follow)
{
    const kv::ScrollBarHold hold(verticalScrollBar());
    if (m_current >= at)
        m_current += count;
    UpdateScrollBars();
    // The lines from `at` on move down; lines that arrive below the view
    // change nothing in it.
    const int row = at - PaintedTop();
    if (row <= VisibleLineCount()) {
        const int y = std::max(0, row) * LineHeight();
        viewport()->update(QRect(0, y, viewport()->width(), viewport()->height() - y));
    }
    if (follow)
        SetTopIndex(at);
}

void TLineListBox::LinesRemoved(int at, int count)
{
    if (m_current >= at + count)
        m_current -= count;
    else if (m_current >= at)
        m_current = -1;
    UpdateScrollBars();
    RepaintAll();
}

void TLineListBox::LineChanged(int index)
{
    if (index >= PaintedTop() && index <= PaintedTop() + VisibleLineCount())
        RepaintAll();
}

void TLineListBox::SetCurSel(int index)
{
    m_current = index >= 0 && index < GetCount() ? index : -1;
    if (m_current >= 0)
        EnsureVisible(m_current);
    RepaintAll();
}

void TLineListBox::EnsureVisible(int index)
{
    QScrollBar* v = verticalScrollBar();
    if (index < v->value())
        MoveTop(index);
    else if (index >= v->value() + VisibleLineCount())
        MoveTop(index - VisibleLineCount() + 1);
}

void TLineListBox::SetTextColour(const QColor& colour)
{
    m_textColour = colour;
    RepaintAll();
}

int TLineListBox::LineAt(QPoint point) const
{
    const int i = PaintedTop() + point.y() / LineHeight();
    return i >= 0 && i < GetCount() ? i : -1;
}

void TLineListBox::paintEvent(QPaintEvent* event)
{
    const QRect dirty = event->rect();
    if (m_behind && dirty.contains(viewport()->rect())) {
        // The whole picture is painted anew, with the top line as it is now.
        // A grab paints it elsewhere: the frame's end paints the screen whole.
        m_paintedTop = GetTopIndex();
        m_wholeAtFrameEnd = true;
    }
    QPainter p(viewport());
    const int h = LineHeight();
    const int top = PaintedTop();
    const int x = 2 - horizontalScrollBar()->value();
    // Only the lines the paint asks for.
    const int first = top + std::max(0, dirty.top() / h);
    const int last = std::min(GetCount(), top + std::max(0, dirty.bottom()) / h + 1);
    const QPalette& pal = palette();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const int widestBefore = m_widest;
    for (int i = first; i < last; ++i) {
        const QString text = m_source->LineText(i);
        const QRect row(0, (i - top) * h, viewport()->width(), h);
        if (i == m_current) {
            p.fillRect(row, pal.color(group, QPalette::Highlight));
            p.setPen(pal.color(group, QPalette::HighlightedText));
        } else {
            p.setPen(m_textColour.isValid() ? m_textColour : pal.color(QPalette::Text));
        }
        // The line's width comes with its drawing: laying the text out a
        // second time only to measure it cost as much as the drawing.
        QRect drawn;
        p.drawText(QRect(x, row.top(), std::max(row.width(), m_widest + 4), h),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs, text, &drawn);
        m_widest = std::max(m_widest, drawn.width());
    }
    // Lines wider than any seen before widen the scroll range.
    if (m_widest != widestBefore)
        UpdateScrollBars();
}

void TLineListBox::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TLineListBox::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        NoteStyle();
    if (event->type() == QEvent::FontChange) {
        MeasureFont();
        m_widest = 0;
        UpdateScrollBars();
        RepaintAll();
    }
}

void TLineListBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        const int line = LineAt(event->position().toPoint());
        if (line >= 0)
            SetCurSel(line);
    }
    if (event->button() == Qt::RightButton && onRightButtonDown)
        onRightButtonDown(event->position().toPoint());
    QAbstractScrollArea::mousePressEvent(event);
}

void TLineListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QAbstractScrollArea::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton && onRightButtonUp)
        onRightButtonUp(event->position().toPoint());
}

void TLineListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && onDoubleClick)
        onDoubleClick(LineAt(event->position().toPoint()));
}

void TLineListBox::contextMenuEvent(QContextMenuEvent* event)
{
    // The menus come with the right button's own events.
    event->accept();
}

QVariant TLineListBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query != Qt::ImCursorRectangle)
        return QAbstractScrollArea::inputMethodQuery(query);
    const int row = m_current - PaintedTop();
    const int y = row >= 0 && row < VisibleLineCount() ? row * LineHeight() : 0;
    return QRect(viewport()->pos() + QPoint(0, y), QSize(std::min(viewport()->width(), 40), LineHeight()));
}

void TLineListBox::keyPressEvent(QKeyEvent* event)
{
    const int n = GetCount();
    int next = m_current;
    switch (event->key()) {
    case Qt::Key_Up:
        next = m_current > 0 ? m_current - 1 : 0;
        break;
    case Qt::Key_Down:
        next = std::min(n - 1, m_current + 1);
        break;
    case Qt::Key_PageUp:
        next = std::max(0, m_current - VisibleLineCount());
        break;
    case Qt::Key_PageDown:
        next = std::min(n - 1, (m_current < 0 ? 0 : m_current) + VisibleLineCount());
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = n - 1;
        break;
    default:
        if (onKey && onKey(event))
            return;
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (n > 0)
        SetCurSel(next);
    event->accept();
}

} // namespace legacy
