#pragma once
// Keeping the program's windows on the screens while screens come and go.
//
// When a monitor is unplugged, or a screen's size or work area changes, the
// window manager leaves the windows that were on it where it can: as strips
// at the remaining screen's edge. The window system of the original platform
// moves them onto the remaining screens; so does this. Every top-level window
// of the program that lay on the screens before and no longer does comes
// onto one, whole: the small windows a user arranges side by side (info
// windows, floating panes and tool bars) together, keeping their arrangement
// (FitTogetherIntoAreas), every other window (main window, dialogs, message
// boxes) on its own. A window hidden then is brought onto a screen when it
// is shown again. A screen added changes nothing.
//
// A window's place as the user chose it is told apart from the places the
// program gives it by what moved it, not by when: moves and sizes the
// program asks for, the window manager's framing of a window being shown,
// and the window manager's moves while the screens change are not the
// user's; any other move or size the window system reports is.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <deque>
#include <memory>
#include <optional>

class QWidget;

namespace kv {

// Starts keeping the windows on the screens (once per program; the
// placement helpers call it, so do the programs at start).
void KeepWindowsOnScreens();

// Marks `window` as one of the small windows kept side by side (a tool
// window, such as a floating tool bar, is one without it).
void KeepTogetherOnScreens(QWidget* window);

// True while screens are changing: from the change until the program's
// windows have been brought back onto the remaining screens.
bool ScreensChanging();
// True for a window the program brought back onto the screens after they
// changed, until the user moves it.
bool BroughtBackOntoScreens(const QWidget* window);

// Where a top-level window stands and who put it there.
class PlaceEvents : public QObject {
    Q_OBJECT
public:
    // The watcher of `window` (made on first use; it goes with the window).
    static PlaceEvents* Of(QWidget* window);

    // The window has been shown, and the window manager has framed it (or
    // shown it in another state).
    bool WasShown() const { return shown_; }
    bool Framed() const;
    // The window's rectangle lies at least in part on a screen.
    bool OnScreen() const;

    // The user moved or sized the window in a way the window system does
    // not tell (a window that draws its own frame and title, moved by them).
    void PlacedByUser();

signals:
    // The user moved or sized the window.
    void UserPlaced();
    // The screens changed and the program is about to move the window onto
    // the remaining ones: where it stood before (normal rectangle and frame).
    void Displaced(const QRect& normal, const QRect& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PlaceEvents(QWidget* window);
    bool ByWindowManager(const QRect& before, const QRect& now) const;
    void Asked(const QRect& geometry);
    bool AskedFor(const QRect& now, bool moved) const;

    QWidget* window_;
    QRect last_;
    // The geometries the program gave it lately: the window manager may
    // answer a request after the program has made the next.
    std::deque<QRect> program_;
    QRect normal_; // while maximised or minimised: the normal place
    QPointer<QWindow> native_;
    bool shown_ = false;
    bool mapping_ = false;

    friend class ScreenKeeper;
};

// A stored place that had to be fitted to a smaller or another screen is
// the user's layout for the larger one: it is shown fitted, but stored again
// as it was until the user moves or sizes the window, so that the layout
// comes back on the screen it was made for. So is the place a window had on
// a monitor that went away while the program ran. What moved a window is
// told by the window system's events (PlaceEvents), not by time.
class KeptPlace {
public:
    KeptPlace();
    ~KeptPlace();
    KeptPlace(const KeptPlace&) = delete;
    KeptPlace& operator=(const KeptPlace&) = delete;

    // The window got the normal rectangle `client` for the stored `stored`.
    void Placed(const std::optional<QRect>& stored, const QRect& client);
    // The window is about to show: from now on its moves are watched.
    void Shown(QWidget& window);
    // The normal rectangle to store for the window; none when it lies off
    // every screen, so that the stored one stays as it was.
    std::optional<QRect> ToStore(const QWidget& window) const;

private:
    std::optional<QRect> stored_;
    std::optional<QRect> kept_;
    std::unique_ptr<QObject> watch_;
};

} // namespace kv
