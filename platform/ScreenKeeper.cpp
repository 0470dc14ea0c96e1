#include "ScreenKeeper.h"
#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace kv {

namespace {

constexpr const char* TogetherProperty = "kv-kept-together";
constexpr const char* ShownProperty = "kv-shown-once";
constexpr const char* ScaleProperty = "kv-scale";
constexpr const char* PlaceEventsName = "kv-place-events";
constexpr Qt::WindowStates LargeStates = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;

bool Kept(const QWidget* w)
{
    if (!w || !w->isWindow() || w->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::SplashScreen:
        return false;
    default:
        return true;
    }
}

// One of the small windows a user arranges around the main window: those
// marked so, and every tool window (a floating tool bar, a dialog of live
// values), which stands beside the others as they do.
bool KeptTogether(const QWidget* w)
{
    return w->property(TogetherProperty).toBool() || w->windowType() == Qt::Tool;
}

QRegion Union(const std::vector<QRect>& areas)
{
    QRegion region;
    for (const QRect& a : areas)
        region += a;
    return region;
}

// Wholly on the screens, also across the seam of two of them.
bool Covered(const QRect& rect, const QRegion& region)
{
    return !rect.isEmpty() && QRegion(rect).subtracted(region).isEmpty();
}

QRect NormalOf(const QWidget* w)
{
    const QRect normal = w->normalGeometry();
    return normal.isValid() ? normal : w->geometry();
}

// The frame of a window in its normal state. A hidden window may have
// forgotten its frame: it gets the one the window manager gives the others.
QRect NormalFrameOf(const QWidget* w)
{
    if (!w->isVisible() && w->frameGeometry() == w->geometry() && !(w->windowFlags() & Qt::FramelessWindowHint))
        return NormalOf(w).marginsAdded(ExpectedFrameMargins(w));
    if (!(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return w->frameGeometry();
    const QRect frame = w->frameGeometry(), client = w->geometry();
    const QMargins m(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                     frame.bottom() - client.bottom());
    return NormalOf(w).marginsAdded(m.isNull() ? ExpectedFrameMargins(w) : m);
}

} // namespace

class ScreenKeeper : public QObject {
public:
    static ScreenKeeper* Instance(bool make)
    {
        static QPointer<ScreenKeeper> keeper;
        if (!keeper && make && qApp)
            keeper = new ScreenKeeper;
        return keeper;
    }

    bool Changing() const { return pending_; }
    bool Displaced(const QWidget* w) const { return displaced_.count(w) != 0; }
    // The user moved a window the program had brought back.
    void Released(const QWidget* w) { displaced_.erase(w); }
    // The window manager left a window the program had brought back off
    // the screens (it answered the change after the program did): in
    // again, a few times at most.
    void LeftOff(const QWidget* w)
    {
        if (auto it = displaced_.find(w); it != displaced_.end() && it->second.tries++ < 3)
            Schedule();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::ScreenChangeInternal && type != QEvent::Resize)
            || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !Kept(w))
            return false;
        if (type != QEvent::Show) {
            KeepSizeAcrossScales(w, type);
            return false;
        }
        w->setProperty(ScaleProperty, w->devicePixelRatioF());
        CheckWhenShown(w);
        // A window hidden while its screen went away comes onto one when it
        // is shown again (a command that shows an info window).
        w->setProperty(ShownProperty, true);
        if (auto it = hiddenOff_.find(w); it != hiddenOff_.end()) {
            const Before at = it->second;
            hiddenOff_.erase(it);
            BringBack(w, at);
        }
        return false;
    }

private:
    struct Before {
        QRect normal, frame;
        int tries = 0;
    };

    struct Rescaled {
        QSize size; // the size it had at the scale `from`
        qreal from;
    };

    // A window that goes onto a screen of another scale keeps its pixels:
    // Qt tells it of the new screen while it still has its size there, then
    // gives it the size those pixels make at the new scale (half as large on
    // a screen of twice the scale, its values cut). It gets the size it had
    // instead, as far as the screen's area holds it. Sizes the program or
    // the user give it stay theirs: only a new size of the same pixels is
    // the scale's.
    void KeepSizeAcrossScales(QWidget* w, QEvent::Type type)
    {
        const qreal now = w->devicePixelRatioF();
        if (type == QEvent::ScreenChangeInternal) {
            const QVariant was = w->property(ScaleProperty);
            w->setProperty(ScaleProperty, now);
            rescaled_.erase(w);
            if (!was.isValid() || qFuzzyCompare(was.toReal(), now) || !w->isVisible()
                || (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
                return;
            rescaled_[w] = {w->size(), was.toReal()};
            connect(w, &QObject::destroyed, this, [this, w] { rescaled_.erase(w); }, Qt::UniqueConnection);
            return;
        }
        const auto it = rescaled_.find(w);
        if (it == rescaled_.end())
            return;
        const Rescaled r = it->second;
        rescaled_.erase(it);
        const auto samePixels = [&](int had, int has) { return std::abs(had * r.from - has * now) <= now; };
        if (!samePixels(r.size.width(), w->width()) || !samePixels(r.size.height(), w->height()))
            return;
        QSize size = r.size;
        if (QScreen* screen = w->screen()) {
            const QMargins m = ExpectedFrameMargins();
            size = size.boundedTo(screen->availableGeometry().marginsRemoved(m).size());
        }
        w->resize(size.expandedTo(w->minimumSize()).boundedTo(w->maximumSize()));
    }

    ScreenKeeper() : QObject(qApp)
    {
        areas_ = AvailableAreas();
        for (QScreen* s : QGuiApplication::screens())
            Watch(s);
        connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
            Watch(s);
            Changed();
        });
        connect(qApp, &QGuiApplication::screenRemoved, this, [this] { Changed(); });
        connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { Changed(); });
        qApp->installEventFilter(this);
    }

    void Watch(QScreen* s)
    {
        connect(s, &QScreen::geometryChanged, this, [this] { Changed(); });
        connect(s, &QScreen::availableGeometryChanged, this, [this] { Changed(); });
        connect(s, &QScreen::virtualGeometryChanged, this, [this] { Changed(); });
    }

    void Changed()
    {
        if (pending_)
            return;
        // Where the windows stood before the window manager moves them: the
        // change reaches the program before the window manager's answer to it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (Kept(w) && !before_.count(w) && !displaced_.count(w))
                before_[w] = {NormalOf(w), NormalFrameOf(w), 0};
        Schedule();
    }

    void Schedule()
    {
        if (pending_)
            return;
        pending_ = true;
        QMetaObject::invokeMethod(this, [this] { Fit(); }, Qt::QueuedConnection);
    }

    // The place a window had before the screens changed.
    Before PlaceBefore(QWidget* w) const
    {
        if (auto d = displaced_.find(w); d != displaced_.end())
            return d->second;
        if (auto b = before_.find(w); b != before_.end())
            return b->second;
        return {NormalOf(w), NormalFrameOf(w), 0};
    }

    void Fit()
    {
        pending_ = false;
        const std::vector<QRect> areas = AvailableAreas();
        std::map<const QWidget*, Before> before;
        before.swap(before_);
        if (areas.empty())
            return; // no screen at all: nothing to come onto
        const QRegion was = Union(areas_), now = Union(areas);
        areas_ = areas;
        // A screen plugged in (room gained, none lost) moves nothing: the
        // windows brought onto the others stay where they are, from now on
        // as windows that stand on a screen.
        if (!now.subtracted(was).isEmpty() && was.subtracted(now).isEmpty())
            displaced_.clear();

        struct Item {
            QWidget* w;
            Before at;
            bool moves;
        };
        std::vector<Item> together, alone;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!Kept(w))
                continue;
            if (!w->isVisible() || (w->windowState() & Qt::WindowMinimized)) {
                // Hidden or minimised: brought back when it shows again.
                const QRect frame = NormalFrameOf(w);
                if (!hiddenOff_.count(w) && Covered(frame, was) && !Covered(frame, now)) {
                    hiddenOff_[w] = before.count(w) ? before[w] : Before{NormalOf(w), frame, 0};
                    connect(w, &QObject::destroyed, this, [this, w] { hiddenOff_.erase(w); });
                }
                continue;
            }
            Before at = displaced_.count(w) ? displaced_[w] : (before.count(w) ? before[w] : PlaceBefore(w));
            const QRect frame = NormalFrameOf(w);
            const bool maximised = w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
            // Only a window that lay on the screens and does so no longer: one
            // the user left partly off the screen stays as it is.
            const bool lay = Covered(at.frame, was) || Covered(frame, was) || displaced_.count(w);
            // One brought back already is the program's until the user
            // moves it: it goes where the arrangement puts it, also when
            // something pulled it onto the screen on its own meanwhile.
            // By its place before the change too: the window manager may
            // have pulled it to the screen's edge already, onto the others.
            // Pulled aside by the window manager in the middle of the change
            // (to the edge of a screen that went for a moment), though its
            // place before is on the screens now: back there.
            const bool pulled =
                lay && !maximised && Covered(at.frame, now) && frame.topLeft() != at.frame.topLeft();
            const bool moves = displaced_.count(w) || pulled
                               || (lay && (!Covered(maximised ? w->frameGeometry() : frame, now)
                                           || (!maximised && !Covered(at.frame, now))));
            if (!moves && !Covered(frame, now))
                continue;
            if (!moves)
                at = {NormalOf(w), frame, 0};
            (KeptTogether(w) ? together : alone).push_back({w, at, moves});
        }

        const auto bring = [&](const std::vector<Item>& items) {
            std::vector<QRect> frames;
            for (const Item& i : items)
                frames.push_back(i.at.frame);
            const int step = ExpectedFrameMargins().top();
            const std::vector<QRect> placed = FitTogetherIntoAreas(frames, areas, step);
            for (std::size_t k = 0; k < items.size(); ++k)
                if (items[k].moves)
                    Move(items[k].w, items[k].at, NormalFrameOf(items[k].w), placed[k]);
        };
        bring(together);
        for (const Item& i : alone)
            bring({i});
    }

    // Onto a screen: a window shown again where no screen is.
    void BringBack(QWidget* w, const Before& at)
    {
        const std::vector<QRect> areas = AvailableAreas();
        // Its real frame is kept on the screen once it shows.
        const QRect frame = NormalFrameOf(w);
        if (areas.empty() || Covered(frame, Union(areas)) || (w->windowState() & Qt::WindowMinimized))
            return;
        std::vector<QRect> frames{frame};
        if (KeptTogether(w))
            for (QWidget* other : QApplication::topLevelWidgets())
                if (other != w && Kept(other) && other->isVisible() && KeptTogether(other)
                    && Covered(other->frameGeometry(), Union(areas)))
                    frames.push_back(other->frameGeometry());
        const QRect placed = FitTogetherIntoAreas(frames, areas, ExpectedFrameMargins().top()).front();
        Move(w, at, frame, placed);
        KeepFrameOnScreen(w);
    }

    // Moves the window whose frame is `now` so that its frame is `frame`.
    void Move(QWidget* w, const Before& at, const QRect& now, const QRect& frame)
    {
        if (frame == now)
            return;
        Before& d = displaced_[w];
        if (d.frame.isNull()) {
            d = at;
            connect(w, &QObject::destroyed, this, [this, w] { displaced_.erase(w); });
        }
        emit PlaceEvents::Of(w)->Displaced(d.normal, d.frame);
        const QRect client = NormalOf(w);
        const QMargins margins(client.left() - now.left(), client.top() - now.top(), now.right() - client.right(),
                               now.bottom() - client.bottom());
        const QRect fitted = ClientOfFrame(frame, margins);
        const Qt::WindowStates state = w->windowState();
        if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            // Its normal place onto the screen, then its state there again.
            w->setWindowState(Qt::WindowNoState);
            w->setGeometry(QRect(fitted.topLeft(), fitted.size().expandedTo(w->minimumSize()).boundedTo(w->maximumSize())));
            w->setWindowState(state);
        } else {
            if (fitted.size() != w->size())
                w->resize(fitted.size().expandedTo(w->minimumSize()).boundedTo(w->maximumSize()));
            // A top-level window's position is its frame's.
            w->move(frame.topLeft());
        }
    }

    std::vector<QRect> areas_;
    std::map<const QWidget*, Before> before_;
    std::map<const QWidget*, Before> displaced_;
    std::map<const QWidget*, Before> hiddenOff_;
    std::map<const QWidget*, Rescaled> rescaled_;
    bool pending_ = false;
};

void KeepWindowsOnScreens()
{
    ScreenKeeper::Instance(true);
}

void KeepTogetherOnScreens(QWidget* window)
{
    if (window)
        window->setProperty(TogetherProperty, true);
    KeepWindowsOnScreens();
}

bool ScreensChanging()
{
    const ScreenKeeper* keeper = ScreenKeeper::Instance(false);
    return keeper && keeper->Changing();
}

bool BroughtBackOntoScreens(const QWidget* window)
{
    const ScreenKeeper* keeper = ScreenKeeper::Instance(false);
    return keeper && keeper->Displaced(window);
}

// ---- PlaceEvents -------------------------------------------------------------------------

PlaceEvents* PlaceEvents::Of(QWidget* window)
{
    if (!window)
        return nullptr;
    if (auto* p = window->findChild<PlaceEvents*>(PlaceEventsName, Qt::FindDirectChildrenOnly))
        return p;
    KeepWindowsOnScreens();
    return new PlaceEvents(window);
}

PlaceEvents::PlaceEvents(QWidget* window) : QObject(window), window_(window)
{
    setObjectName(PlaceEventsName);
    last_ = window->geometry();
    shown_ = window->property(ShownProperty).toBool();
    // Maximised or minimised already: restored, it goes back to its normal
    // place, which is no place of the user's.
    if (window->windowState() & LargeStates)
        normal_ = window->normalGeometry();
    window->installEventFilter(this);
}

bool PlaceEvents::Framed() const
{
    return WindowFramed(window_);
}

bool PlaceEvents::OnScreen() const
{
    const QRect frame = NormalFrameOf(window_);
    for (QScreen* s : QGuiApplication::screens())
        if (s->geometry().intersects(frame))
            return true;
    return false;
}

bool PlaceEvents::ByWindowManager(const QRect& before, const QRect& now) const
{
    // Framing or unframing: the client area moved by the frame's margins.
    const QRect frame = window_->frameGeometry(), client = window_->geometry();
    const QPoint margins(client.left() - frame.left(), client.top() - frame.top());
    const QPoint moved = now.topLeft() - before.topLeft();
    return now.size() == before.size() && !margins.isNull() && (moved == margins || moved == -margins);
}

void PlaceEvents::Asked(const QRect& geometry)
{
    // The geometries asked for lately, each once: one request reports its
    // place and its size as two events, and a place asked for again while
    // the window manager still answers the requests before must not push
    // out those it has yet to answer.
    program_.erase(std::remove(program_.begin(), program_.end(), geometry), program_.end());
    program_.push_back(geometry);
    if (program_.size() > 4)
        program_.pop_front();
}

bool PlaceEvents::AskedFor(const QRect& now, bool moved) const
{
    // Qt reports a new position and a new size as events of their own, each
    // with the other part as it was: a move is compared by position (as
    // asked, or the frame where asked), a resize by size.
    const QRect frame = window_->frameGeometry(), client = window_->geometry();
    const QPoint margins(client.left() - frame.left(), client.top() - frame.top());
    return std::any_of(program_.begin(), program_.end(), [&](const QRect& asked) {
        return moved ? asked.topLeft() == now.topLeft() || asked.topLeft() + margins == now.topLeft()
                     : asked.size() == now.size();
    });
}

bool PlaceEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ && watched != native_)
        return false;
    if (watched == native_) {
        // Mapped with its frame: the window manager's framing is over.
        if (event->type() == QEvent::Expose && native_->isExposed())
            mapping_ = false;
        return false;
    }
    if (event->type() == QEvent::Show) {
        shown_ = true;
        // Until it is shown on the screen, the window manager reports the
        // window where it puts it while it frames it (also at its corner of
        // the frame, for a moment).
        mapping_ = true;
        if (!native_ && (native_ = window_->windowHandle()))
            native_->installEventFilter(this);
    }
    if (event->type() == QEvent::WindowStateChange) {
        // Restored, it goes back to its normal place, no place of the user's,
        // framed anew (as when it is mapped, reported for a moment at its
        // frame's corner with the margins of its maximised frame).
        if (window_->windowState() & LargeStates) {
            normal_ = window_->normalGeometry();
        } else if (normal_.isValid()) {
            Asked(std::exchange(normal_, QRect()));
            mapping_ = true;
        }
        return false;
    }
    if (event->type() != QEvent::Move && event->type() != QEvent::Resize)
        return false;
    const QRect now = window_->geometry();
    if (!event->spontaneous()) {
        Asked(now);
        last_ = now;
        return false;
    }
    // Maximised or minimised, the window manager places it; its normal
    // place stays where it was.
    if (window_->windowState() & LargeStates) {
        normal_ = window_->normalGeometry();
        return false;
    }
    // Not framed (being framed, or framed again as it shows again): the
    // window manager's business; the place before stays the one compared.
    if (!window_->isVisible() || !WindowFramed(window_))
        return false;
    const QRect before = last_;
    last_ = now;
    if (mapping_)
        return false;
    // The window manager framing the window, or answering the program, or
    // moving it while the screens change: none is the user's place.
    if (AskedFor(now, event->type() == QEvent::Move) || ByWindowManager(before, now) || ScreensChanging())
        return false;
    if (ScreenKeeper* keeper = ScreenKeeper::Instance(false); keeper && keeper->Displaced(window_)) {
        // Off the screens again: the window manager's late answer to the
        // change (it pulls a window to the screen's edge, no further).
        if (!Covered(window_->frameGeometry(), Union(AvailableAreas()))) {
            keeper->LeftOff(window_);
            return false;
        }
    }
    PlacedByUser();
    return false;
}

void PlaceEvents::PlacedByUser()
{
    if (ScreenKeeper* keeper = ScreenKeeper::Instance(false))
        keeper->Released(window_);
    program_.clear();
    emit UserPlaced();
}

// ---- KeptPlace ---------------------------------------------------------------------------

KeptPlace::KeptPlace() = default;
KeptPlace::~KeptPlace() = default;

void KeptPlace::Placed(const std::optional<QRect>& stored, const QRect& client)
{
    stored_ = stored;
    kept_.reset();
    if (stored && *stored != client)
        kept_ = stored;
}

void KeptPlace::Shown(QWidget& window)
{
    if (watch_)
        return;
    watch_ = std::make_unique<QObject>();
    PlaceEvents* events = PlaceEvents::Of(&window);
    QObject::connect(events, &PlaceEvents::UserPlaced, watch_.get(), [this] { kept_.reset(); });
    // Moved off a monitor that went away: the place there stays the user's.
    QObject::connect(events, &PlaceEvents::Displaced, watch_.get(), [this](const QRect& normal, const QRect&) {
        if (!kept_)
            kept_ = normal;
    });
}

std::optional<QRect> KeptPlace::ToStore(const QWidget& window) const
{
    if (kept_)
        return kept_;
    // A window never shown has the place it was given; one off every screen
    // has none to store.
    const QRect normal = NormalOf(&window);
    const QRect frame = normal.marginsAdded(ExpectedFrameMargins(&window));
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (std::none_of(screens.begin(), screens.end(), [&](QScreen* s) { return s->geometry().intersects(frame); }))
        return stored_;
    return normal;
}

} // namespace kv
