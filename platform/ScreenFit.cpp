#include "ScreenFit.h"
#include "ScreenKeeper.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <xcb/xcb.h>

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
    return WindowFramed(w);
}

bool LeftToItsState(const QWidget* w)
{
    return w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

// The frame around a top-level window as the window manager reports it.
// QWidget::frameGeometry may still hold the frame from before the window
// had its size (a point at its corner) after the window is exposed.
QRect CurrentFrame(const QWidget* w)
{
    const QWindow* native = w->windowHandle();
    return native ? w->geometry().marginsAdded(native->frameMargins()) : w->frameGeometry();
}

// The frame around a top-level window as Qt last reported it to the widget,
// or, where the widget has no frame, as the window manager gave it to the
// native window: the widget takes its frame anew only when the window moves
// or changes its size, and a window shown again (whose widget lost its frame
// while it was hidden) is framed around the place it asked for, without a
// move.
QRect KnownFrame(const QWidget* w)
{
    const QRect frame = w->frameGeometry(), client = w->geometry();
    const QWindow* native = w->windowHandle();
    return frame != client || !native ? frame : client.marginsAdded(native->frameMargins());
}

// Shown on the screen: a window manager maps a window once it has framed
// and placed it, so an exposed window stands where it puts it.
bool Exposed(const QWidget* w)
{
    const QWindow* native = w->windowHandle();
    return w->isVisible() && native && native->isExposed();
}

// The window manager frames a window, and gives it other margins when it is
// restored, through properties of the native window (and by taking it into
// its frame window): Qt reads them anew without telling the widget. The
// widget gets FrameChanged once Qt has read them; the watches below look at
// the frame again then, instead of now and then.
const QEvent::Type FrameChanged = QEvent::Type(QEvent::registerEventType());

class FrameChanges : public QAbstractNativeEventFilter {
public:
    static void Install()
    {
        static FrameChanges* filter = nullptr;
        if (filter || !qApp || QGuiApplication::platformName() != "xcb")
            return;
        filter = new FrameChanges;
        qApp->installNativeEventFilter(filter);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t id = 0;
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY:
            id = reinterpret_cast<const xcb_property_notify_event_t*>(event)->window;
            break;
        case XCB_REPARENT_NOTIFY:
            id = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
            break;
        default:
            return false;
        }
        // Posted: Qt reads the frame after this filter has seen the event.
        if (QWidget* w = QWidget::find(WId(id)); w && w->isWindow())
            QCoreApplication::postEvent(w, new QEvent(FrameChanged));
        return false;
    }
};

// The events after which a watch looks at a window's frame again: its own,
// its native window's exposure, and FrameChanged.
class FrameEventsWatch : public QObject {
protected:
    void Follow(QWidget* window)
    {
        FrameChanges::Install();
        window->installEventFilter(this);
        FollowNative(window);
    }
    void FollowNative(QWidget* window)
    {
        QWindow* native = window->windowHandle();
        if (native && std::find(m_natives.begin(), m_natives.end(), native) == m_natives.end()) {
            m_natives.push_back(native);
            native->installEventFilter(this);
        }
    }
    void Unfollow(QWidget* window)
    {
        if (!window)
            return;
        window->removeEventFilter(this);
        for (QPointer<QWindow>& native : m_natives)
            if (native && native == window->windowHandle())
                native->removeEventFilter(this);
    }
    // True for an event after which the frame may be another.
    bool FrameEvent(QObject* watched, QEvent* event)
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            FollowNative(static_cast<QWidget*>(watched));
        if (event->type() == FrameChanged)
            return true;
        if (watched->isWindowType())
            return event->type() == QEvent::Expose;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            return true;
        default:
            return false;
        }
    }

private:
    std::vector<QPointer<QWindow>> m_natives;
};

// Pulls the frame back into the area once the window manager has framed the
// window, and keeps it there while the program and the window manager still
// place it. A move or size of the user's ends it: from then on the place is
// the user's, also off the screen. A window shown maximised or minimised is
// left to its state until it is restored: only then does the window manager
// give it its normal place, which the frame may not fit (a title bar above
// the screen, kept from a place whose frame nobody knew).
class FrameWatch : public FrameEventsWatch {
public:
    static constexpr const char* Name = "kv-frame-watch";

    FrameWatch(QWidget* window, const QRect& wanted) : m_window(window), m_wanted(wanted)
    {
        setParent(window);
        setObjectName(Name);
        Follow(window);
        m_check.setSingleShot(true);
        m_check.setInterval(0);
        connect(&m_check, &QTimer::timeout, this, [this] { Check(); });
        connect(PlaceEvents::Of(window), &PlaceEvents::UserPlaced, this, [this] { Done(); });
        Look();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Shown again later, it is the user's or the screen keeper's.
        if (watched == m_window && event->type() == QEvent::Hide && m_framed)
            Done();
        else if (FrameEvent(watched, event))
            Look();
        return false;
    }

private:
    void Look()
    {
        // Maximised or minimised: its restoring is a change of state, which
        // brings it here again.
        if (!m_window || m_done || LeftToItsState(m_window) || !Framed(m_window))
            return;
        m_framed = true;
        // Outside the event that reported the frame: the window manager may
        // still be answering the window's own requests.
        m_check.start();
    }

    void Check()
    {
        if (!m_window || m_done)
            return;
        // While the screens change, the screen keeper brings the windows
        // back, together; it leaves them inside.
        if (LeftToItsState(m_window) || !Framed(m_window) || ScreensChanging())
            return;
        const QRect frame = KnownFrame(m_window);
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
        Unfollow(m_window);
        deleteLater();
    }

    QPointer<QWidget> m_window;
    QRect m_wanted;
    QTimer m_check;
    bool m_framed = false;
    bool m_done = false;
};

bool WithoutWindowManager()
{
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

void Watch(QWidget* window, const QRect& wanted)
{
    KeepWindowsOnScreens();
    // Without a window manager nothing frames the window.
    if (!window || WithoutWindowManager())
        return;
    delete window->findChild<QObject*>(FrameWatch::Name, Qt::FindDirectChildrenOnly);
    new FrameWatch(window, wanted);
}

// Centres a dialog over its owner once the window manager has put both
// where they go: a window manager may place the dialog by its own rule (at
// the screen's corner when it takes no note of the owner), and Qt centres it
// over the place it knows for an owner the window manager has not placed yet.
// A dialog may be mapped before it has its size and grow from its corner
// once placed: a new size of it is centred again, until the user moves it or
// it is hidden. The owner's later moves are not followed.
class OwnerWatch : public FrameEventsWatch {
public:
    static constexpr const char* Name = "kv-owner-watch";

    OwnerWatch(QWidget* dialog, QWidget* owner) : m_dialog(dialog), m_owner(owner)
    {
        setParent(dialog);
        setObjectName(Name);
        Follow(dialog);
        Follow(owner);
        m_look.setSingleShot(true);
        m_look.setInterval(0);
        connect(&m_look, &QTimer::timeout, this, [this] { Look(); });
        connect(PlaceEvents::Of(dialog), &PlaceEvents::UserPlaced, this, [this] { Done(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Hide && m_shown) {
            Done();
            return false;
        }
        if (!FrameEvent(watched, event))
            return false;
        // Once both are placed only the dialog's own size counts.
        if (m_placed && !(watched == m_dialog && event->type() == QEvent::Resize))
            return false;
        m_look.start();
        return false;
    }

private:
    static bool Placed(const QWidget* w) { return Framed(w) || LeftToItsState(w) || Exposed(w); }

    void Look()
    {
        if (!m_dialog || !m_owner || !m_owner->isVisible()) {
            Done();
            return;
        }
        if (!m_dialog->isVisible() || !Placed(m_dialog) || !Placed(m_owner))
            return;
        m_shown = true;
        if (LeftToItsState(m_dialog)) {
            Done();
            return;
        }
        m_placed = true;
        const QRect owner = CurrentFrame(m_owner);
        const QRect frame = CurrentFrame(m_dialog);
        const QPoint at = owner.center() - QPoint(frame.width() / 2, frame.height() / 2);
        // Qt's own centring is off by its guess of the frame; that stays.
        const QPoint off = at - frame.topLeft();
        if (std::abs(off.x()) > 16 || std::abs(off.y()) > 24) {
            m_dialog->move(at);
            // As Qt's own centring: no place of the program's.
            m_dialog->setAttribute(Qt::WA_Moved, false);
            KeepFrameOnScreen(m_dialog);
        }
    }

    void Done()
    {
        if (m_done)
            return;
        m_done = true;
        Unfollow(m_dialog);
        Unfollow(m_owner);
        deleteLater();
    }

    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_owner;
    QTimer m_look;
    bool m_shown = false;
    bool m_placed = false;
    bool m_done = false;
};

// Waits for a window to be placed by the window manager: framed, shown in
// its state, or exposed (a window manager maps a window once it has placed
// it; without one it is mapped at once).
class PlacedWait : public FrameEventsWatch {
public:
    PlacedWait(QWidget* window, QObject* context, std::function<void()> then)
        : m_window(window), m_then(std::move(then))
    {
        setParent(context);
        Follow(window);
        connect(window, &QObject::destroyed, this, [this] { Look(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((watched == m_window && event->type() == QEvent::Hide) || FrameEvent(watched, event))
            QMetaObject::invokeMethod(this, [this] { Look(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void Look()
    {
        if (m_done || !(!m_window || !m_window->isVisible() || Framed(m_window) || LeftToItsState(m_window)
                        || Exposed(m_window)))
            return;
        m_done = true;
        Unfollow(m_window);
        deleteLater();
        m_then();
    }

    QPointer<QWidget> m_window;
    std::function<void()> m_then;
    bool m_done = false;
};

// Along one axis (x when `horizontal`): the windows' spans, with the
// empty stretches between them closed, the widest first and each wholly,
// until the group is no longer than `length`. Windows side by side stay
// side by side and in their order; a group whose windows alone are longer
// than `length` then has their starts drawn closer in proportion, so that
// each still shows its start beside the one before it.
void PushTogether(std::vector<QRect>& rects, int length, bool horizontal)
{
    const auto start = [&](const QRect& r) { return horizontal ? r.left() : r.top(); };
    const auto size = [&](const QRect& r) { return horizontal ? r.width() : r.height(); };
    const auto shift = [&](QRect& r, int by) { r.translate(horizontal ? by : 0, horizontal ? 0 : by); };
    int first = INT_MAX, last = INT_MIN;
    for (const QRect& r : rects) {
        first = std::min(first, start(r));
        last = std::max(last, start(r) + size(r));
    }
    if (rects.empty() || last - first <= length)
        return;
    // The stretches no window covers: from where one run of windows ends to
    // where the next begins.
    std::vector<std::pair<int, int>> spans;
    for (const QRect& r : rects)
        spans.emplace_back(start(r), start(r) + size(r));
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> gaps; // (begin, end)
    int reach = spans.front().second;
    for (const auto& [b, e] : spans) {
        if (b > reach)
            gaps.emplace_back(reach, b);
        reach = std::max(reach, e);
    }
    std::stable_sort(gaps.begin(), gaps.end(),
                     [](const auto& a, const auto& b) { return a.second - a.first > b.second - b.first; });
    int over = last - first - length;
    std::vector<std::pair<int, int>> closed;
    for (const auto& g : gaps) {
        if (over <= 0)
            break;
        closed.push_back(g);
        over -= g.second - g.first;
    }
    for (QRect& r : rects) {
        int by = 0;
        for (const auto& [b, e] : closed)
            if (start(r) >= e)
                by -= e - b;
        shift(r, by);
    }
    if (over <= 0)
        return;
    // The windows alone are longer: their starts come closer.
    first = INT_MAX;
    int room = INT_MAX;
    for (const QRect& r : rects)
        first = std::min(first, start(r));
    last = INT_MIN;
    for (const QRect& r : rects)
        last = std::max(last, start(r));
    for (const QRect& r : rects)
        room = std::min(room, length - size(r));
    if (last == first)
        return;
    const double k = std::clamp(double(std::max(room, 0)) / double(last - first), 0.0, 1.0);
    for (QRect& r : rects)
        shift(r, first + int(std::lround((start(r) - first) * k)) - start(r));
}

void PushTogether(std::vector<QRect>& rects, const QRect& area)
{
    PushTogether(rects, area.width(), true);
    PushTogether(rects, area.height(), false);
}

// The least move (along one axis) of the whole `group` that leaves none of
// its windows over one of `stayed` and the group inside `area`; none when
// no such move exists or none is needed.
QPoint BesideThoseThatStayed(const std::vector<QRect>& group, const std::vector<QRect>& stayed, const QRect& area)
{
    const auto clear = [&](const QPoint& by) {
        for (const QRect& g : group) {
            const QRect r = g.translated(by);
            if (!area.contains(r))
                return false;
            for (const QRect& s : stayed)
                if (r.intersects(s))
                    return false;
        }
        return true;
    };
    if (clear(QPoint()))
        return QPoint();
    std::vector<QPoint> moves;
    for (const QRect& g : group)
        for (const QRect& s : stayed) {
            moves.emplace_back(s.left() - 1 - g.right(), 0);
            moves.emplace_back(s.right() + 1 - g.left(), 0);
            moves.emplace_back(0, s.top() - 1 - g.bottom());
            moves.emplace_back(0, s.bottom() + 1 - g.top());
        }
    std::stable_sort(moves.begin(), moves.end(),
                     [](const QPoint& a, const QPoint& b) { return a.manhattanLength() < b.manhattanLength(); });
    for (const QPoint& by : moves)
        if (clear(by))
            return by;
    return QPoint();
}

} // namespace

bool WindowFramed(const QWidget* w)
{
    // Qt may report a frame from before the window had its size (a frame
    // of 1 x 1 at the client's corner): no frame the window manager made.
    // While the window manager takes the window into its frame, Qt reports
    // it for a moment at the frame's own corner (0,0 on the screen), with
    // the new margins: only once the window manager has mapped it, which it
    // does after it has told where the window stands, is the frame real.
    const QRect frame = KnownFrame(w), client = w->geometry();
    return Exposed(w) && frame != client && frame.contains(client);
}

std::vector<QRect> AvailableAreas()
{
    std::vector<QRect> areas;
    for (QScreen* s : QGuiApplication::screens())
        areas.push_back(s->availableGeometry());
    return areas;
}

const QRect* AreaFor(const QRect& rect, const std::vector<QRect>& areas)
{
    const QRect* best = nullptr;
    long long bestOverlap = 0;
    for (const QRect& a : areas) {
        const long long o = Overlap(rect, a);
        if (o > bestOverlap) {
            best = &a;
            bestOverlap = o;
        }
    }
    if (best)
        return best;
    long long bestDistance = 0;
    for (const QRect& a : areas) {
        const long long d = DistanceSquared(rect, a);
        if (!best || d < bestDistance) {
            best = &a;
            bestDistance = d;
        }
    }
    return best;
}

QRect AvailableAreaFor(const QRect& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<QRect> geometries;
    for (QScreen* s : screens)
        geometries.push_back(s->geometry());
    const QRect* best = AreaFor(rect, geometries);
    if (best)
        return screens[best - geometries.data()]->availableGeometry();
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry() : QRect();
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

std::vector<QRect> FitTogetherIntoAreas(const std::vector<QRect>& frames, const std::vector<QRect>& areas, int step)
{
    std::vector<QRect> placed = frames;
    const std::size_t n = frames.size();
    // The area each window outside every area comes back to; null for the
    // windows that stay.
    std::vector<const QRect*> target(n, nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        if (frames[i].isEmpty()
            || std::any_of(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(frames[i]); }))
            continue;
        target[i] = AreaFor(frames[i], areas);
    }
    for (const QRect& area : areas) {
        std::vector<std::size_t> members;
        for (std::size_t i = 0; i < n; ++i)
            if (target[i] == &area)
                members.push_back(i);
        if (members.empty())
            continue;
        // A group wider or taller than the area is pushed together first,
        // its order kept, so that it comes in side by side.
        std::vector<QRect> group;
        for (std::size_t i : members)
            group.push_back(frames[i]);
        PushTogether(group, area);
        QRect bounds;
        for (const QRect& r : group)
            bounds |= r;
        // The offset that brings the group in as one window would come in,
        // then, where that puts one over a window that stayed, the least
        // move of the whole group beside it.
        const QPoint offset = FitIntoArea(bounds, area).topLeft() - bounds.topLeft();
        for (QRect& r : group)
            r.translate(offset);
        std::vector<QRect> stayed;
        for (std::size_t i = 0; i < n; ++i)
            if (!target[i] && !frames[i].isEmpty() && area.intersects(frames[i]))
                stayed.push_back(frames[i]);
        const QPoint aside = BesideThoseThatStayed(group, stayed, area);
        for (std::size_t k = 0; k < members.size(); ++k)
            placed[members[k]] = FitIntoArea(group[k].translated(aside), area);
    }

    // Wholly under another, or wholly over one that stayed where the user
    // left it: either way one of the two cannot be reached.
    const auto hides = [&](std::size_t i, const QRect& r) {
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i || placed[j].isEmpty())
                continue;
            if (placed[j].contains(r) || (!target[j] && r.contains(placed[j])))
                return true;
        }
        return false;
    };
    step = std::max(step, 1);
    static const QPoint directions[] = {QPoint(1, 1),  QPoint(-1, 1), QPoint(1, -1), QPoint(-1, -1),
                                        QPoint(1, 0),  QPoint(0, 1),  QPoint(-1, 0), QPoint(0, -1)};
    for (std::size_t i = 0; i < n; ++i) {
        if (!target[i] || !hides(i, placed[i]))
            continue;
        const QRect& area = *target[i];
        const int reach = std::max(area.width(), area.height()) / step + 1;
        bool moved = false;
        for (int k = 1; k <= reach && !moved; ++k) {
            for (const QPoint& d : directions) {
                const QRect candidate = placed[i].translated(d * (k * step));
                if (area.contains(candidate) && !hides(i, candidate)) {
                    placed[i] = candidate;
                    moved = true;
                    break;
                }
            }
        }
    }
    return placed;
}

QMargins ExpectedFrameMargins(const QWidget* besides)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == besides || !Framed(w) || LeftToItsState(w) || w->windowType() == Qt::Popup
            || w->windowType() == Qt::ToolTip)
            continue;
        const QRect f = KnownFrame(w), c = w->geometry();
        const QMargins m(c.left() - f.left(), c.top() - f.top(), f.right() - c.right(), f.bottom() - c.bottom());
        // A window moved a moment ago may report its frame where it was:
        // margins no frame has.
        if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0 || m.left() > 32 || m.right() > 32
            || m.bottom() > 32 || m.top() > 80)
            continue;
        return m;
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

void WhenPlaced(QWidget* window, QObject* context, std::function<void()> then)
{
    const QString platform = QGuiApplication::platformName();
    if (!window || !window->isVisible() || Framed(window) || LeftToItsState(window) || Exposed(window)
        || platform == "offscreen" || platform == "minimal") {
        then();
        return;
    }
    new PlacedWait(window, context, std::move(then));
}

void CentreOverOwner(QWidget* dialog, QWidget* owner)
{
    if (!dialog)
        return;
    if (!owner && dialog->parentWidget())
        owner = dialog->parentWidget()->window();
    KeepFrameOnScreen(dialog);
    // A dialog the program placed itself keeps its place.
    if (!owner || owner == dialog || !owner->isVisible() || dialog->isVisible()
        || dialog->testAttribute(Qt::WA_Moved))
        return;
    delete dialog->findChild<QObject*>(OwnerWatch::Name, Qt::FindDirectChildrenOnly);
    new OwnerWatch(dialog, owner);
}

} // namespace kv
