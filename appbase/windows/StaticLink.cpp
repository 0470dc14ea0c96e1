/*
 * Handles a link label's looks and activation. A click or the space key calls Navigate, which
 * tries the label's sources through TryOpen and recolours the label once one opens. Painting adds
 * a dotted focus frame, and the focus handlers repaint so the frame follows focus.
 */
#include "StaticLink.h"
#include "Strings.h"
#include "UiServices.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CStaticLink::CStaticLink(const QString& link, QWidget* parent) : QLabel(parent), m_link(link)
{
    setTextFormat(Qt::PlainText); // the link's look is the label's font and colour
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Room for the dotted focus frame around the text.
    setContentsMargins(2, 2, 2, 2);
    ApplyLook();
}

CStaticLink::~CStaticLink() = default;

void CStaticLink::Attach(UINT controlId)
{
    m_controlId = controlId;
    // The text is copied now, so later text changes do not reach the link.
    if (m_link.isEmpty())
        m_link = text();
}

bool CStaticLink::IsOpenableAddress(const QString& text)
{
    const QString t = text.trimmed();
    // A bare scheme such as "mailto:" fails the length test, and a trimmed address containing a
    // space is refused even with a known scheme.
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (t.startsWith(QLatin1String(scheme), Qt::CaseInsensitive) && t.size() > int(qstrlen(scheme)))
            return !t.contains(QLatin1Char(' '));
    return false;
}

bool CStaticLink::TryOpen(const QString& address)
{
    if (address.isEmpty() || !IsOpenableAddress(address))
        return false;
    // The answer of the UI seam decides whether this source counts as opened.
    return kv::Ui().OpenUrl(address.trimmed().toStdString());
}

BOOL CStaticLink::Navigate()
{
    bool opened = TryOpen(m_link);
    if (!opened) {
        // Each failed source overwrites m_link, so after a total failure it holds the label's
        // text. A control id of 0 never opens, whatever string it loads.
        m_link = QString::fromStdString(kv::LoadString(m_controlId));
        opened = m_controlId != 0 && TryOpen(m_link);
    }
    if (!opened) {
        m_link = text();
        opened = TryOpen(m_link);
    }
    if (!opened) {
        MessageBeep(MB_ICONHAND);
        return FALSE;
    }
    // Only a successful open switches the link to the visited colour.
    m_color = VisitedColor;
    ApplyLook();
    update();
    return TRUE;
}

void CStaticLink::ApplyLook()
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(GetRValue(m_color), GetGValue(m_color), GetBValue(m_color)));
    setPalette(pal);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setAutoFillBackground(false);
}

void CStaticLink::mouseReleaseEvent(QMouseEvent* event)
{
    // The link opens only if the button is released inside the label, so dragging off before
    // release cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Navigate();
    QLabel::mouseReleaseEvent(event);
}

void CStaticLink::keyPressEvent(QKeyEvent* event)
{
    // Space is consumed here and never reaches QLabel.
    if (event->key() == Qt::Key_Space) {
        Navigate();
        return;
    }
    QLabel::keyPressEvent(event);
}

void CStaticLink::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus() || text().isEmpty())
        return;
    // A dotted frame one pixel around the text where the alignment puts it.
    QPainter p(this);
    const QRect inner = contentsRect();
    // Measures the text inside the content rectangle with the label's alignment, so the frame sits
    // where the text is drawn.
    QRect textRect = fontMetrics().boundingRect(inner, int(alignment()), text());
    p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    // Widens the text box by one pixel at the top and left only.
    p.drawRect(textRect.adjusted(-1, -1, 0, 0));
}

void CStaticLink::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    // Repaints so the focus frame appears or disappears.
    update();
}

void CStaticLink::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}
