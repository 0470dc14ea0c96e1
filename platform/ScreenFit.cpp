#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace kv {

namespace {

long long Overlap(const QRect& a, const QRect& b)
{
    const QRect i = a.intersected(b);
    return i.isEmpty() ? 0 : (long long)i.width() * i.height();
}

long long DistanceSquared(const QRect& a, const QRect& b)
{
    const long long dx = std::max({0LL, (long long)b.left() - a.right(), (long long)a.left() - b.right()});
    const long long dy = std::max({0LL, (long long)b.top() - a.bottom(), (long long)a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

bool Framed(const QWidget* w)
{
    return w->isVisible() && w->frameGeometry() != w->geometry();
}

bool LeftToItsState(const QWidget* w)
{
    return w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

// Pulls the frame back into the area once the window manager has framed the
// window, and keeps it there while the window settles (the program and the
// window manager may still move it in its first moments). After that a move
// off the screen is the user's.
class FrameWatch : public QObject {
public:
    static constexpr const char* Name = "kv-frame-watch";
    static constexpr int SettleMs = 1000;

    FrameWatch(QWidget* window, const QRect& wanted) : QObject(window), m_window(window), m_wanted(wanted)
    {
        setObjectName(Name);
        window->installEventFilter(this);
        m_check.setSingleShot(true);
        m_check.setInterval(0);
        connect(&m_check, &QTimer::timeout, this, [this] { Check(); });
        // A window that the window manager puts exactly where it asked to be
        // neither moves nor resizes once framed: no event tells of its frame,
        // so a shown window that is not framed yet is looked at again.
        m_poll.setSingleShot(true);
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] { Seen(); });
        // A platform without a window manager never frames the window; the
        // watch must not outlive the first moments of the window either way.
        QTimer::singleShot(10000, this, [this] { Done(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            break;
        default:
            return false;
        }
        if (event->type() == QEvent::Show)
            m_poll.start();
        Seen();
        return false;
    }

private:
    void Seen()
    {
        if (!m_window || m_done)
            return;
        if (LeftToItsState(m_window)) {
            Done();
            return;
        }
        if (!Framed(m_window)) {
            if (m_window->isVisible())
                m_poll.start();
            return;
        }
        if (!m_settling) {
            m_settling = true;
            QTimer::singleShot(SettleMs, this, [this] { Done(); });
        }
        // Outside the event that reported the frame: the window manager may
        // still be answering the window's own requests.
        m_check.start();
    }

    void Check()
    {
        if (!m_window || m_done)
            return;
        if (LeftToItsState(m_window) || !Framed(m_window))
            return;
        const QRect frame = m_window->frameGeometry();
        // A place asked for before the frame was known was computed with
        // guessed margins: the real ones give it its size, once.
        const QRect target = m_wanted.isEmpty() ? frame : m_wanted;
        m_wanted = QRect();
        const QRect fitted = FitIntoArea(target, AvailableAreaFor(target));
        if (fitted == frame)
            return;
        const QRect client = m_window->geometry();
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
        const QSize size = ClientOfFrame(fitted, margins).size();
        if (size != m_window->size())
            m_window->resize(size.expandedTo(m_window->minimumSize()).boundedTo(m_window->maximumSize()));
        m_window->move(fitted.topLeft());
    }

    void Done()
    {
        if (m_done)
            return;
        m_done = true;
        if (m_window)
            m_window->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> m_window;
    QRect m_wanted;
    QTimer m_check;
    QTimer m_poll;
    bool m_settling = false;
    bool m_done = false;
};

void Watch(QWidget* window, const QRect& wanted)
{
    if (!window)
        return;
    delete window->findChild<QObject*>(FrameWatch::Name, Qt::FindDirectChildrenOnly);
    new FrameWatch(window, wanted);
}

} // namespace

QRect AvailableAreaFor(const QRect& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* best = nullptr;
    long long bestOverlap = 0;
    for (QScreen* s : screens) {
        const long long o = Overlap(rect, s->geometry());
        if (o > bestOverlap) {
            best = s;
            bestOverlap = o;
        }
    }
    if (!best) {
        long long bestDistance = 0;
        for (QScreen* s : screens) {
            const long long d = DistanceSquared(rect, s->geometry());
            if (!best || d < bestDistance) {
                best = s;
                bestDistance = d;
            }
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    return best ? best->availableGeometry() : QRect();
}

QRect FitIntoArea(QRect rect, const QRect& area)
{
    if (area.isEmpty())
        return rect;
    if (rect.width() > area.width())
        rect.setWidth(area.width());
    if (rect.height() > area.height())
        rect.setHeight(area.height());
    if (rect.right() > area.right())
        rect.moveRight(area.right());
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    if (rect.bottom() > area.bottom())
        rect.moveBottom(area.bottom());
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    return rect;
}

QMargins ExpectedFrameMargins(const QWidget* besides)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == besides || !Framed(w) || LeftToItsState(w) || w->windowType() == Qt::Popup
            || w->windowType() == Qt::ToolTip)
            continue;
        const QRect f = w->frameGeometry(), c = w->geometry();
        return QMargins(c.left() - f.left(), c.top() - f.top(), f.right() - c.right(), f.bottom() - c.bottom());
    }
    // Nothing framed yet: larger than the frames of the usual window managers,
    // so that a guessed frame fits where the real one does.
    return QMargins(8, 40, 8, 8);
}

QRect ClientOfFrame(const QRect& frame, const QMargins& margins)
{
    return frame.marginsRemoved(margins);
}

void PlaceFrameOnScreen(QWidget* window, const QRect& frame)
{
    if (!window)
        return;
    const QMargins margins = ExpectedFrameMargins(window);
    QRect wanted = frame;
    if (wanted.isEmpty())
        wanted = window->geometry().marginsAdded(margins);
    const QRect fitted = FitIntoArea(wanted, AvailableAreaFor(wanted));
    const QRect client = ClientOfFrame(fitted, margins);
    if (client.size() != window->size())
        window->resize(client.size().expandedTo(window->minimumSize()).boundedTo(window->maximumSize()));
    // Before the window is shown, Qt places a top-level window by its frame.
    window->move(fitted.topLeft());
    Watch(window, fitted);
}

void KeepFrameOnScreen(QWidget* window)
{
    Watch(window, QRect());
}

} // namespace kv
