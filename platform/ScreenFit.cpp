#include "ScreenFit.h"
#include "ScreenKeeper.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>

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

bool WithoutWindowManager()
{
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

xcb_connection_t* XConnection()
{
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!gui || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The margins of the window manager's frame around a top-level window as
// the server has them now, in Qt's pixels (a screen's scale may split a
// border's pixel); none where the window manager announced no frame.
std::optional<QMarginsF> FrameMarginsOnServer(const QWidget* window)
{
    xcb_connection_t* connection = XConnection();
    if (!connection || !window || !window->windowHandle())
        return std::nullopt;
    static xcb_atom_t extentsAtom = XCB_ATOM_NONE;
    if (extentsAtom == XCB_ATOM_NONE) {
        static const char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (!atom)
            return std::nullopt;
        extentsAtom = atom->atom;
        std::free(atom);
    }
    xcb_get_property_reply_t* extents = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(window->winId()), extentsAtom, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    if (!extents)
        return std::nullopt;
    std::optional<QMarginsF> margins;
    if (extents->type == XCB_ATOM_CARDINAL && extents->format == 32 && xcb_get_property_value_length(extents) == 16) {
        // left, right, top, bottom
        const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents));
        const QScreen* screen = window->screen();
        const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
        margins = QMarginsF(e[0], e[2], e[1], e[3]) / scale;
    }
    std::free(extents);
    return margins;
}

QMargins RoundedOut(const QMarginsF& m)
{
    const auto out = [](qreal v) { return int(std::ceil(v - 1e-6)); };
    return QMargins(out(m.left()), out(m.top()), out(m.right()), out(m.bottom()));
}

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
        if (!m_window || m_done)
            return;
        // Maximised or minimised: its restoring is a change of state, which
        // brings it here again. Where the window stands meanwhile is noted,
        // with its normal place: the window manager reports the restore
        // before it gives the window its normal place back, and may report
        // the new place and the new size one after the other.
        if (LeftToItsState(m_window)) {
            const QRect now = m_window->geometry(), normal = m_window->normalGeometry();
            m_large = now != normal ? now : QRect();
            m_normal = normal;
            return;
        }
        if (!Framed(m_window))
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
        // Just restored, with the place or the size it had maximised: that
        // is no place of its own to fit (fitted, it would keep the maximised
        // size as its normal one); the normal place comes next, and is
        // looked at then.
        const QRect now = m_window->geometry();
        if (m_large.isValid() && now != m_normal
            && (now.topLeft() == m_large.topLeft() || now.size() == m_large.size()))
            return;
        m_large = QRect();
        // The frame's margins as the server has them, not as Qt last heard
        // of them: a window manager that restores a window reports its size
        // before its new frame, and Qt keeps a window's margins until it
        // moves or changes its size (those of the maximised frame, without
        // borders, after a restore).
        const QRect client = now;
        QRect frame = KnownFrame(m_window);
        QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
        if (const std::optional<QMarginsF> server = FrameMarginsOnServer(m_window)) {
            margins = RoundedOut(*server);
            frame = client.marginsAdded(margins);
        }
        // A place asked for before the frame was known was computed with
        // guessed margins: the real ones give it its size, once.
        const QRect target = m_wanted.isEmpty() ? frame : m_wanted;
        m_wanted = QRect();
        const QRect fitted = FitIntoArea(target, AvailableAreaFor(target));
        if (fitted == frame)
            return;
        const QSize size = ClientOfFrame(fitted, margins).size();
        const QRect wanted(fitted.topLeft() + QPoint(margins.left(), margins.top()),
                           size.expandedTo(m_window->minimumSize()).boundedTo(m_window->maximumSize()));
        // Place and size in one request: the window manager's answer is one
        // place asked for, not two (of which only the last few count). And
        // Qt sends a move alone with the size the window manager reported
        // last, which may be one from before the program's last resize.
        if (QWindow* native = m_window->windowHandle())
            native->setGeometry(wanted);
        // The widget's own record (the request is sent already).
        m_window->setGeometry(wanted);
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
    QRect m_large;  // where it stood maximised, when not at its normal place
    QRect m_normal; // its normal place then
    QTimer m_check;
    bool m_framed = false;
    bool m_done = false;
};

// Where the server has a window that a window manager's frame holds, in
// the server's pixels; none for a window no frame holds.
std::optional<QPoint> FramedPlaceOnServer(const QWidget* window)
{
    xcb_connection_t* connection = XConnection();
    if (!connection)
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    if (!tree)
        return std::nullopt;
    const xcb_window_t root = tree->root, parent = tree->parent;
    std::free(tree);
    if (parent == root || parent == XCB_NONE)
        return std::nullopt;
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr);
    if (!at)
        return std::nullopt;
    const QPoint place(at->dst_x, at->dst_y);
    std::free(at);
    return place;
}

// What Qt knows of a window once it is shown on the screen is set to what
// the server has; Qt can miss two things while the window manager frames it.
//
// Its place. The window manager takes a window that is being shown into its
// frame, then moves the frame where the window asked to be. Qt reads the
// window's place from the server when it learns of the window's move into
// the frame: a frame not moved yet gives the frame's corner, the screen's
// origin. The window manager tells a window of its frame's move only when
// the window itself moved on the screen; a window without a title bar of
// the window manager's (a floating pane) stands where it asked to, so
// nothing tells Qt, and Qt keeps the corner: a size the program then asks
// for moves the window there, and a floating pane no longer followed its
// title when dragged. Once the window is shown on the screen, its place is
// read from the server, and a place Qt has wrong is set to where the window
// stands (a move of the program's to where it is: nothing moves). A window
// the program moved or sized meanwhile goes where the program asked.
//
// Whether it is the active window. Hidden, the active window stops being
// the program's active one at once, while the focus leaves it only when the
// server says so, and Qt waits a moment for it to come back. A window hidden
// and shown again before that moment is over (the main window around the
// print preview, the window manager held meanwhile) has the focus again,
// which to Qt is no change: the program took itself for inactive, and no key
// worked until a click. Shown with the focus, it is the active one.
class ShownCheck : public FrameEventsWatch {
public:
    static constexpr const char* Name = "kv-shown-check";

    explicit ShownCheck(QWidget* window) : m_window(window)
    {
        setParent(window);
        setObjectName(Name);
        Follow(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !event->spontaneous())
                m_programPlaced = true;
            else if (event->type() == QEvent::Show)
                FollowNative(m_window);
            else if (event->type() == QEvent::Hide)
                Done();
        } else if (event->type() == QEvent::Expose && watched->isWindowType()
                   && static_cast<QWindow*>(watched)->isExposed() && !m_looking) {
            // After Qt has handled what came with the exposure.
            m_looking = true;
            QMetaObject::invokeMethod(this, [this] { Check(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Check()
    {
        if (m_done || !m_window)
            return;
        if (m_window->isVisible() && QGuiApplication::focusWindow() == m_window->windowHandle()
            && QApplication::activeWindow() != m_window) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            QApplication::setActiveWindow(m_window);
            QT_WARNING_POP
        }
        const std::optional<QPoint> onServer = !m_programPlaced && m_window->isVisible() && !LeftToItsState(m_window)
                                                   ? FramedPlaceOnServer(m_window)
                                                   : std::nullopt;
        if (onServer) {
            // Qt's places are the server's pixels divided by the screen's
            // scale, from the screen's corner.
            QScreen* screen = m_window->screen();
            const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
            const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
            const QPoint now = m_window->geometry().topLeft();
            const QPointF believed = QPointF(origin) + QPointF(now - origin) * scale;
            if (std::abs(believed.x() - onServer->x()) > scale || std::abs(believed.y() - onServer->y()) > scale) {
                const QPointF there = QPointF(origin) + QPointF(*onServer - origin) / scale;
                m_window->setGeometry(QRect(there.toPoint(), m_window->size()));
            }
        }
        Done();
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
    bool m_programPlaced = false;
    bool m_looking = false;
    bool m_done = false;
};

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
// than `length` then has their starts drawn closer in proportion, as
// little as keeps every window within `length`, so that each still shows
// its start beside the one before it and the group uses all the room.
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
    // The windows alone are longer: their starts come closer, by the one
    // ratio that still keeps each window within the length.
    first = INT_MAX;
    for (const QRect& r : rects)
        first = std::min(first, start(r));
    double k = 1.0;
    bool apart = false;
    for (const QRect& r : rects)
        if (start(r) > first) {
            apart = true;
            k = std::min(k, double(std::max(length - size(r), 0)) / double(start(r) - first));
        }
    if (!apart)
        return;
    for (QRect& r : rects)
        shift(r, first + int(std::floor((start(r) - first) * k)) - start(r));
}

void PushTogether(std::vector<QRect>& rects, const QRect& area)
{
    PushTogether(rects, area.width(), true);
    PushTogether(rects, area.height(), false);
}

// The rows of a group of windows: taken from the top, each window joins the
// row above unless it lies wholly below one of that row's windows.
std::vector<std::vector<std::size_t>> RowsOf(const std::vector<QRect>& rects)
{
    std::vector<std::size_t> order(rects.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::make_pair(rects[a].top(), rects[a].left()) < std::make_pair(rects[b].top(), rects[b].left());
    });
    std::vector<std::vector<std::size_t>> rows;
    for (std::size_t i : order) {
        if (rows.empty() || std::any_of(rows.back().begin(), rows.back().end(),
                                        [&](std::size_t j) { return rects[i].top() > rects[j].bottom(); }))
            rows.emplace_back();
        rows.back().push_back(i);
    }
    return rows;
}

// Moves the windows `members` of each block by what PushTogether does to
// the block's bounds along one axis: blocks in a line that is too long come
// closer as wholes.
void PushBlocksTogether(std::vector<QRect>& rects, const std::vector<std::vector<std::size_t>>& blocks, int length,
                        bool horizontal)
{
    std::vector<QRect> bounds;
    for (const auto& block : blocks) {
        QRect b;
        for (std::size_t i : block)
            b |= rects[i];
        bounds.push_back(b);
    }
    std::vector<QRect> pushed = bounds;
    PushTogether(pushed, length, horizontal);
    for (std::size_t k = 0; k < blocks.size(); ++k)
        for (std::size_t i : blocks[k])
            rects[i].translate(pushed[k].topLeft() - bounds[k].topLeft());
}

bool SpansMeet(int a0, int a1, int b0, int b1)
{
    return a0 <= b1 && b0 <= a1;
}

// The group laid out row by row (RowsOf), for a room too small for it as it
// stood: each row no wider than the room (PushTogether), moved up as far as
// the windows above it let it; with `columns`, a row that would then reach
// below the room goes beside the rows before it, at their top, as the next
// column. So windows that stood apart stay apart while the room holds them;
// where it does not, the columns (or the rows of the one column) come closer
// as wholes, and the windows of a row stay side by side.
std::vector<QRect> InRows(const std::vector<QRect>& group, const QSize& room, bool columns)
{
    std::vector<QRect> out = group;
    const std::vector<std::vector<std::size_t>> rows = RowsOf(group);
    for (const auto& row : rows) {
        std::vector<QRect> rects;
        for (std::size_t i : row)
            rects.push_back(out[i]);
        PushTogether(rects, room.width(), true);
        for (std::size_t k = 0; k < row.size(); ++k)
            out[row[k]] = rects[k];
    }
    int top = INT_MAX;
    for (const QRect& r : group)
        top = std::min(top, r.top());
    std::vector<std::vector<std::size_t>> cols; // the rows of each column
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::vector<std::size_t>& row = rows[k];
        int rowTop = INT_MAX, rowBottom = INT_MIN;
        for (std::size_t w : row) {
            rowTop = std::min(rowTop, out[w].top());
            rowBottom = std::max(rowBottom, out[w].bottom());
        }
        // Up to the windows that stood above its windows.
        int to = top;
        if (!cols.empty())
            for (std::size_t m : cols.back())
                for (std::size_t v : rows[m])
                    for (std::size_t w : row)
                        if (group[v].bottom() < group[w].top()
                            && SpansMeet(out[v].left(), out[v].right(), out[w].left(), out[w].right()))
                            to = std::max(to, out[v].bottom() + 1 - (out[w].top() - rowTop));
        const bool beside = columns && !cols.empty() && to + (rowBottom - rowTop) - top + 1 > room.height();
        if (cols.empty() || beside) {
            cols.emplace_back();
            to = top;
        }
        cols.back().push_back(k);
        for (std::size_t w : row)
            out[w].translate(0, to - rowTop);
    }
    // Each column right of the one before.
    std::vector<std::vector<std::size_t>> colWindows;
    int right = INT_MIN;
    for (const auto& col : cols) {
        std::vector<std::size_t> windows;
        int left = INT_MAX;
        for (std::size_t m : col)
            for (std::size_t w : rows[m]) {
                windows.push_back(w);
                left = std::min(left, out[w].left());
            }
        const int by = colWindows.empty() ? 0 : right + 1 - left;
        for (std::size_t w : windows) {
            out[w].translate(by, 0);
            right = std::max(right, out[w].right());
        }
        colWindows.push_back(std::move(windows));
    }
    if (cols.size() > 1)
        PushBlocksTogether(out, colWindows, room.width(), true);
    else
        PushBlocksTogether(out, rows, room.height(), false);
    return out;
}

long long Covering(const std::vector<QRect>& placed, const std::vector<QRect>& before, const std::vector<QRect>& clear)
{
    long long covered = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            if (!before[i].intersects(before[j]))
                covered += Overlap(placed[i], placed[j]);
        for (const QRect& c : clear)
            covered += Overlap(placed[i], c);
    }
    return covered;
}

// The move of the whole `group`, inside `area`, that leaves it over as
// little of `clear` (windows that stayed, menus) as there is room for, the
// least of those moves; none when none is needed or the group is larger
// than the area.
QPoint BesideThoseThatStayed(const std::vector<QRect>& group, const std::vector<QRect>& clear, const QRect& area)
{
    QRect bounds;
    for (const QRect& g : group)
        bounds |= g;
    const auto covers = [&](const QPoint& by) {
        long long c = 0;
        for (const QRect& g : group)
            for (const QRect& s : clear)
                c += Overlap(g.translated(by), s);
        return c;
    };
    if (covers(QPoint()) == 0 || !area.contains(bounds))
        return QPoint();
    std::vector<int> xs{0, area.left() - bounds.left(), area.right() - bounds.right()};
    std::vector<int> ys{0, area.top() - bounds.top(), area.bottom() - bounds.bottom()};
    for (const QRect& g : group)
        for (const QRect& s : clear) {
            xs.push_back(s.left() - 1 - g.right());
            xs.push_back(s.right() + 1 - g.left());
            ys.push_back(s.top() - 1 - g.bottom());
            ys.push_back(s.bottom() + 1 - g.top());
        }
    for (std::vector<int>* v : {&xs, &ys}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    // Least covered, then nearest; ties go the same way whatever the
    // order of the windows.
    QPoint best;
    long long bestCovered = covers(QPoint());
    for (int dx : xs)
        for (int dy : ys) {
            const QPoint by(dx, dy);
            if (!area.contains(bounds.translated(by)))
                continue;
            const long long c = covers(by);
            const auto key = [](long long covered, const QPoint& p) {
                return std::make_tuple(covered, p.manhattanLength(), p.y(), p.x());
            };
            if (key(c, by) < key(bestCovered, best)) {
                best = by;
                bestCovered = c;
            }
        }
    return best;
}

// What `placed` (the windows of a group brought into `area`, in the
// order of `before`, where they stood) covers that it may not: a window it
// stood apart from, one of `clear`. The windows of a row longer than the
// area (`crowded`) may cover each other, as they have to. Only `which` is
// looked at, moved by `by`; null: all of them, as they are.
long long NewlyCovered(const std::vector<QRect>& placed, const std::vector<QRect>& before,
                       const std::vector<int>& rowOf, const std::vector<bool>& crowded, const std::vector<QRect>& clear,
                       const std::vector<std::size_t>* which = nullptr, const QPoint& by = QPoint())
{
    std::vector<bool> moving(placed.size(), which == nullptr);
    if (which)
        for (std::size_t i : *which)
            moving[i] = true;
    const auto at = [&](std::size_t i) { return moving[i] ? placed[i].translated(by) : placed[i]; };
    long long covered = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (!moving[i])
            continue;
        const QRect r = at(i);
        for (const QRect& c : clear)
            covered += Overlap(r, c);
        for (std::size_t j = 0; j < placed.size(); ++j) {
            // A pair that moves together is counted once, from its first.
            if (j == i || (moving[j] && j < i) || before[i].intersects(before[j]))
                continue;
            if (rowOf[i] == rowOf[j] && crowded[rowOf[i]])
                continue;
            covered += Overlap(r, at(j));
        }
    }
    return covered;
}

// The way the group came in still covers what it may not (a window it stood
// apart from in another row, one that stayed, a menu): a row that does goes
// as it is where the area has room for it, the nearest such place, the
// lowest row first (the rows above stood where the user began the
// arrangement); where no room holds the whole row, each of its windows that
// covers goes on its own where there is room for it. A window the area has
// no room for stays where the way put it.
void IntoTheRoomLeft(std::vector<QRect>& placed, const std::vector<QRect>& before, const std::vector<QRect>& clear,
                     const QRect& area)
{
    const std::vector<std::vector<std::size_t>> rows = RowsOf(before);
    std::vector<int> rowOf(before.size(), 0);
    std::vector<bool> crowded(rows.size(), false);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        std::vector<QRect> row;
        for (std::size_t i : rows[k]) {
            rowOf[i] = int(k);
            row.push_back(before[i]);
        }
        PushTogether(row, area.width(), true);
        for (std::size_t a = 0; a < row.size() && !crowded[k]; ++a)
            for (std::size_t b = a + 1; b < row.size(); ++b)
                if (row[a].intersects(row[b]) && !before[rows[k][a]].intersects(before[rows[k][b]]))
                    crowded[k] = true;
    }
    // The places the windows of `which` may not cover.
    const auto obstacles = [&](const std::vector<std::size_t>& which) {
        std::vector<QRect> o = clear;
        for (std::size_t j = 0; j < placed.size(); ++j) {
            if (std::find(which.begin(), which.end(), j) != which.end())
                continue;
            const bool stoodApart = std::none_of(which.begin(), which.end(), [&](std::size_t i) {
                return before[i].intersects(before[j]) || (rowOf[i] == rowOf[j] && crowded[rowOf[i]]);
            });
            if (stoodApart)
                o.push_back(placed[j]);
        }
        return o;
    };
    const auto moveIfFree = [&](const std::vector<std::size_t>& which) {
        std::vector<QRect> rects;
        for (std::size_t i : which)
            rects.push_back(placed[i]);
        const QPoint by = BesideThoseThatStayed(rects, obstacles(which), area);
        if (by.isNull() || NewlyCovered(placed, before, rowOf, crowded, clear, &which, by) != 0)
            return false;
        for (std::size_t i : which)
            placed[i].translate(by);
        return true;
    };
    for (std::size_t k = rows.size(); k-- > 0;) {
        if (NewlyCovered(placed, before, rowOf, crowded, clear, &rows[k]) == 0 || moveIfFree(rows[k]))
            continue;
        for (std::size_t i : rows[k]) {
            const std::vector<std::size_t> one{i};
            if (NewlyCovered(placed, before, rowOf, crowded, clear, &one) != 0)
                moveIfFree(one);
        }
    }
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

std::vector<QRect> FitTogetherIntoAreas(const std::vector<QRect>& frames, const std::vector<QRect>& areas, int step,
                                        const std::vector<QRect>& keepClear, const std::vector<bool>& placing)
{
    std::vector<QRect> placed = frames;
    const std::size_t n = frames.size();
    // The area each window outside every area (or being placed) comes back
    // to; null for the windows that stay.
    std::vector<const QRect*> target(n, nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        const bool beingPlaced = i < placing.size() && placing[i];
        if (frames[i].isEmpty()
            || (!beingPlaced
                && std::any_of(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(frames[i]); })))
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
        std::vector<QRect> group;
        for (std::size_t i : members)
            group.push_back(frames[i]);
        std::vector<QRect> clear;
        for (std::size_t i = 0; i < n; ++i)
            if (!target[i] && !frames[i].isEmpty() && area.intersects(frames[i]))
                clear.push_back(frames[i]);
        for (const QRect& c : keepClear)
            if (area.intersects(c))
                clear.push_back(c);
        // The group comes in as one window would come in, then, where that
        // puts one over a window that stayed (or a menu), by the least move
        // of the whole group beside it.
        std::vector<QRect> best;
        long long bestCovered = -1;
        const auto bring = [&](std::vector<QRect> way) {
            QRect bounds;
            for (const QRect& r : way)
                bounds |= r;
            const QPoint offset = FitIntoArea(bounds, area).topLeft() - bounds.topLeft();
            for (QRect& r : way)
                r.translate(offset);
            const QPoint aside = BesideThoseThatStayed(way, clear, area);
            for (QRect& r : way)
                r = FitIntoArea(r.translated(aside), area);
            const long long covered = Covering(way, group, clear);
            if (bestCovered < 0 || covered < bestCovered) {
                best = std::move(way);
                bestCovered = covered;
            }
            return covered == 0;
        };
        // As it stood, pushed together in its order where the area is too
        // small for it. Where that covers a window, row by row: rows that
        // no longer fit below each other go side by side, so that windows
        // that stood apart stay apart while the area has room for them;
        // else what covers least.
        std::vector<QRect> asItStood = group;
        PushTogether(asItStood, area);
        if (!bring(std::move(asItStood)) && !bring(InRows(group, area.size(), true))
            && !bring(InRows(group, area.size(), false)))
            IntoTheRoomLeft(best, group, clear, area);
        for (std::size_t k = 0; k < members.size(); ++k)
            placed[members[k]] = best[k];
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

std::vector<QRect> MenuTitleAreas(const QWidget* window)
{
    std::vector<QRect> menus;
    const auto of = [&](const QWidget* w) {
        if (!w->isVisible() || (w->windowState() & Qt::WindowMinimized))
            return;
        for (const QMenuBar* bar : w->findChildren<QMenuBar*>()) {
            if (bar->window() != w || !bar->isVisible() || bar->isNativeMenuBar())
                continue;
            QRect titles;
            for (QAction* a : bar->actions())
                if (a->isVisible() && !a->isSeparator())
                    titles |= bar->actionGeometry(a);
            if (!titles.isEmpty())
                menus.emplace_back(bar->mapToGlobal(titles.topLeft()), titles.size());
        }
    };
    if (window) {
        of(window);
        return menus;
    }
    for (const QWidget* w : QApplication::topLevelWidgets())
        of(w);
    return menus;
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

void CheckWhenShown(QWidget* window)
{
    if (!window || !window->isWindow() || !XConnection())
        return;
    delete window->findChild<QObject*>(ShownCheck::Name, Qt::FindDirectChildrenOnly);
    new ShownCheck(window);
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
