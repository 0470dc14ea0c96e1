#include "ScreenKeeper.h"
#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>
#include <vector>

namespace kv {

namespace {

constexpr const char* TogetherProperty = "kv-kept-together";
constexpr const char* ShownProperty = "kv-shown-once";
constexpr const char* PlaceEventsName = "kv-place-events";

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

// The frame of a window in its normal state.
QRect NormalFrameOf(const QWidget* w)
{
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            break;
        default:
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !Kept(w))
            return false;
        if (event->type() == QEvent::Show) {
            // A window hidden while its screen went away comes onto one when
            // it is shown again (a command that shows an info window).
            w->setProperty(ShownProperty, true);
            if (auto it = hiddenOff_.find(w); it != hiddenOff_.end()) {
                const Before at = it->second;
                hiddenOff_.erase(it);
                BringBack(w, at);
            }
            return false;
        }
        auto it = displaced_.find(w);
        if (it == displaced_.end() || !event->spontaneous() || !w->isVisible())
            return false;
        // The window manager's answer to the program's move.
        if (w->geometry() == it->second.asked)
            return false;
        if (Covered(w->frameGeometry(), Union(AvailableAreas()))) {
            // On the screen by the window system's move: the user's (the
            // window manager pulls a window to the screen's edge, no further).
            displaced_.erase(it);
            return false;
        }
        // The window manager left it at the edge after the program had
        // brought it in: in again, once.
        if (it->second.tries++ < 3)
            Schedule();
        return false;
    }

private:
    struct Before {
        QRect normal, frame;
        QRect asked; // the geometry the program gave it
        int tries = 0;
    };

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
                before_[w] = {NormalOf(w), NormalFrameOf(w), QRect(), 0};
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
        return {NormalOf(w), NormalFrameOf(w), QRect(), 0};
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
                    hiddenOff_[w] = before.count(w) ? before[w] : Before{NormalOf(w), frame, QRect(), 0};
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
            const bool moves = lay && !Covered(maximised ? w->frameGeometry() : frame, now);
            if (!moves && !Covered(frame, now))
                continue;
            if (!moves)
                at = {NormalOf(w), frame, QRect(), 0};
            (w->property(TogetherProperty).toBool() ? together : alone).push_back({w, at, moves});
        }

        const auto bring = [&](const std::vector<Item>& items) {
            std::vector<QRect> frames;
            for (const Item& i : items)
                frames.push_back(i.at.frame);
            const int step = ExpectedFrameMargins().top();
            const std::vector<QRect> placed = FitTogetherIntoAreas(frames, areas, step);
            for (std::size_t k = 0; k < items.size(); ++k)
                if (items[k].moves)
                    Move(items[k].w, items[k].at, placed[k]);
        };
        bring(together);
        for (const Item& i : alone)
            bring({i});
    }

    // Onto a screen: a window shown again where no screen is.
    void BringBack(QWidget* w, const Before& at)
    {
        const std::vector<QRect> areas = AvailableAreas();
        const QRect frame = NormalFrameOf(w);
        if (areas.empty() || Covered(frame, Union(areas)) || (w->windowState() & Qt::WindowMinimized))
            return;
        std::vector<QRect> frames{frame};
        if (w->property(TogetherProperty).toBool())
            for (QWidget* other : QApplication::topLevelWidgets())
                if (other != w && Kept(other) && other->isVisible() && other->property(TogetherProperty).toBool()
                    && Covered(other->frameGeometry(), Union(areas)))
                    frames.push_back(other->frameGeometry());
        const QRect placed = FitTogetherIntoAreas(frames, areas, ExpectedFrameMargins().top()).front();
        Move(w, at, placed);
    }

    void Move(QWidget* w, const Before& at, const QRect& frame)
    {
        const QRect now = NormalFrameOf(w);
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
        d.asked = w->geometry();
    }

    std::vector<QRect> areas_;
    std::map<const QWidget*, Before> before_;
    std::map<const QWidget*, Before> displaced_;
    std::map<const QWidget*, Before> hiddenOff_;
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
    window->installEventFilter(this);
}

bool PlaceEvents::Framed() const
{
    return framed_;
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

bool PlaceEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        shown_ = true;
        break;
    case QEvent::Move:
    case QEvent::Resize:
        break;
    default:
        return false;
    }
    const QRect now = window_->geometry();
    if (!framed_ && WindowFramed(window_))
        framed_ = true;
    if (event->type() == QEvent::Show)
        return false;
    const QRect before = last_;
    last_ = now;
    if (!event->spontaneous()) {
        program_ = now;
        return false;
    }
    // The window manager framing the window, or answering the program, or
    // moving it while the screens change: none is the user's place.
    if (!window_->isVisible() || !framed_ || now == program_ || ByWindowManager(before, now) || ScreensChanging())
        return false;
    if (BroughtBackOntoScreens(window_))
        return false;
    program_ = QRect();
    emit UserPlaced();
    return false;
}

} // namespace kv
