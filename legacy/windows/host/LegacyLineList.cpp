#include "LegacyLineList.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace legacy {

TLineListBox::TLineListBox(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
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
    return std::max(1, fontMetrics().height());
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
    verticalScrollBar()->setValue(std::max(0, index));
    viewport()->update();
}

void TLineListBox::UpdateScrollBars()
{
    QScrollBar* v = verticalScrollBar();
    v->setPageStep(VisibleLineCount());
    v->setRange(0, std::max(0, GetCount() - VisibleLineCount()));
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
    viewport()->update();
}

void TLineListBox::LinesInserted(int at, int count)
{
    if (m_current >= at)
        m_current += count;
    UpdateScrollBars();
    viewport()->update();
}

void TLineListBox::LinesRemoved(int at, int count)
{
    if (m_current >= at + count)
        m_current -= count;
    else if (m_current >= at)
        m_current = -1;
    UpdateScrollBars();
    viewport()->update();
}

void TLineListBox::LineChanged(int index)
{
    if (index >= GetTopIndex() && index <= GetTopIndex() + VisibleLineCount())
        viewport()->update();
}

void TLineListBox::SetCurSel(int index)
{
    m_current = index >= 0 && index < GetCount() ? index : -1;
    if (m_current >= 0)
        EnsureVisible(m_current);
    viewport()->update();
}

void TLineListBox::EnsureVisible(int index)
{
    QScrollBar* v = verticalScrollBar();
    if (index < v->value())
        v->setValue(index);
    else if (index >= v->value() + VisibleLineCount())
        v->setValue(index - VisibleLineCount() + 1);
}

void TLineListBox::SetTextColour(const QColor& colour)
{
    m_textColour = colour;
    viewport()->update();
}

int TLineListBox::LineAt(QPoint point) const
{
    const int i = GetTopIndex() + point.y() / LineHeight();
    return i >= 0 && i < GetCount() ? i : -1;
}

void TLineListBox::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int h = LineHeight();
    const int top = GetTopIndex();
    const int x = 2 - horizontalScrollBar()->value();
    const int last = std::min(GetCount(), top + VisibleLineCount() + 1);
    const QPalette& pal = palette();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const int widestBefore = m_widest;
    for (int i = top; i < last; ++i) {
        const QString text = m_source->LineText(i);
        m_widest = std::max(m_widest, fontMetrics().horizontalAdvance(text));
        const QRect row(0, (i - top) * h, viewport()->width(), h);
        if (i == m_current) {
            p.fillRect(row, pal.color(group, QPalette::Highlight));
            p.setPen(pal.color(group, QPalette::HighlightedText));
        } else {
            p.setPen(m_textColour.isValid() ? m_textColour : pal.color(QPalette::Text));
        }
        p.drawText(QRect(x, row.top(), std::max(row.width(), m_widest + 4), h),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs, text);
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
    if (event->type() == QEvent::FontChange) {
        m_widest = 0;
        UpdateScrollBars();
        viewport()->update();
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
