// Under a real window manager a window's frame is known only once it is
// framed; what the helpers promise must hold for the frame, not the client.
#include "ScreenFit.h"
#include "ScreenKeeper.h"
#include "XSession.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

QRect Available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

bool Framed(const QWidget& w)
{
    return w.isVisible() && w.frameGeometry() != w.geometry();
}

TEST(ScreenFitX_1366x768, AStoredPlaceLargerThanTheScreenComesBackInsideIt)
{
    ASSERT_TRUE(kvx::WaitUntil([] { return Available().height() < 768; }));
    QWidget w;
    w.setWindowTitle("Stored place");
    kv::PlaceFrameOnScreen(&w, QRect(40, 30, 2600, 1430));
    w.show();
    ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(w); }));
    // Cut to the area, not smaller, and inside it.
    kvx::WaitUntil([&] { return w.frameGeometry() == Available(); }, 5000);
    EXPECT_EQ(w.frameGeometry(), Available());
    kvx::Current()->Screenshot("screenfit-stored-place-1366x768");
}

TEST(ScreenFitX, APlaceThatFitsStaysWhereItWas)
{
    QWidget w;
    w.setWindowTitle("Fits");
    kv::PlaceFrameOnScreen(&w, QRect(200, 150, 640, 480));
    w.show();
    ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(w); }));
    kvx::WaitUntil([&] { return w.frameGeometry() == QRect(200, 150, 640, 480); }, 5000);
    EXPECT_EQ(w.frameGeometry(), QRect(200, 150, 640, 480));
}

// A window whose client area is put at the screen's top edge (or a place
// computed from another window's client area) has its title bar above the
// screen; kept on the screen, its close box stays in reach.
TEST(ScreenFitX, AWindowPlacedByItsClientAreaKeepsItsTitleBarOnTheScreen)
{
    QWidget parent;
    parent.setWindowTitle("Parent");
    kv::PlaceFrameOnScreen(&parent, QRect(0, 0, 300, 120));
    parent.show();
    ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(parent); }));

    QDialog dialog(&parent);
    dialog.setWindowTitle("Tall dialog");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("A dialog taller than its parent", &dialog));
    kv::KeepFrameOnScreen(&dialog);
    dialog.show();
    dialog.setGeometry(0, 0, 500, 600);
    ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(dialog); }));
    kvx::WaitUntil([&] { return Available().contains(dialog.frameGeometry()); }, 5000);
    EXPECT_TRUE(Available().contains(dialog.frameGeometry())) << ::testing::PrintToString(dialog.frameGeometry());
}

// A window put where it asks to be never moves or resizes once framed, so
// nothing tells it that its title bar lies above the screen: the watch must
// look at the frame once the window manager has put it there.
TEST(ScreenFitX, AWindowShownWhereItAskedHasItsTitleBarPulledOntoTheScreen)
{
    struct Case { QRect client; const char* why; };
    for (const Case& c : {Case{QRect(300, 0, 400, 300), "kept on the screen"},
                          Case{QRect(200, 150, 1200, 1200), "taller than the screen, cut to it"}}) {
        SCOPED_TRACE(c.why);
        QWidget w;
        w.setWindowTitle("At the top edge");
        w.setGeometry(c.client);
        if (Available().contains(c.client))
            kv::KeepFrameOnScreen(&w);
        else
            kv::PlaceFrameOnScreen(&w, kv::FitIntoArea(c.client.marginsAdded(kv::ExpectedFrameMargins(&w)), Available()));
        w.show();
        ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(w); }));
        kvx::WaitUntil([&] { return Available().contains(w.frameGeometry()); }, 5000);
        EXPECT_TRUE(Available().contains(w.frameGeometry())) << ::testing::PrintToString(w.frameGeometry());
    }
}

// While the window manager takes a window into its frame, Qt reports it for
// a moment at the frame's corner, the screen's origin, with the frame's
// margins already: a watch that took that for the framed window pulled it
// "onto the screen" there, and a dialog of a row shown at start came up at
// the screen's top left corner instead of in the row. Here the window
// manager is held in the middle of it, as a busy machine holds it.
TEST(ScreenFitX, AWindowReportedAtTheFramesCornerWhileBeingFramedStaysWhereItAsked)
{
    kvx::XServer& x = *kvx::Current();
    QWidget owner;
    owner.setWindowTitle("Owner");
    kv::PlaceFrameOnScreen(&owner, QRect(0, 0, 900, 600));
    owner.show();
    ASSERT_TRUE(kvx::WaitUntilPlaced(&owner));

    QDialog dialog(&owner);
    dialog.setWindowTitle("Pack");
    const QRect asked(620, 140, 160, 300);
    dialog.setGeometry(asked);
    kv::KeepFrameOnScreen(&dialog);
    // Qt's report of the window at the corner.
    struct Reports : QObject {
        bool atCorner = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Move && static_cast<QWidget*>(watched)->geometry().topLeft() == QPoint(0, 0))
                atCorner = true;
            return false;
        }
    } reports;
    dialog.installEventFilter(&reports);
    x.PauseWindowManager(true);
    dialog.show();
    const QMargins margins = owner.windowHandle()->frameMargins();
    kvx::ReportFraming(&dialog, QPoint(0, 0), margins);
    const bool reported = kvx::WaitUntil([&] { return reports.atCorner; });
    // Whatever the program asks for meanwhile waits for the window manager.
    kvx::RoundTrip();
    x.PauseWindowManager(false);
    ASSERT_TRUE(reported) << "the report at the frame's corner did not come";
    ASSERT_TRUE(kvx::WaitUntilPlaced(&dialog));
    x.Screenshot("screenfit-framed-at-the-corner");
    EXPECT_EQ(dialog.geometry(), asked);
    EXPECT_EQ(x.ClientRect(dialog.winId()), asked);
}

} // namespace

namespace {

// A double click on the window manager's title bar of a window, as the user
// restores a maximised window.
void DoubleClickTitle(const kvx::XServer& x, const QWidget& w)
{
    const QRect frame = x.FrameRect(w.winId()), client = x.ClientRect(w.winId());
    x.MoveMouse(QPoint(frame.center().x(), frame.top() + (client.top() - frame.top()) / 2));
    x.Tool("xdotool", {"click", "--repeat", "2", "--delay", "80", "1"});
}

xcb_connection_t* Connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(const char* name)
{
    xcb_connection_t* c = Connection();
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// What a window manager reports to a window of where it put it (a
// synthetic ConfigureNotify: Qt takes its place as it stands).
void ReportPlace(const QWidget& w, const QRect& client)
{
    xcb_connection_t* c = Connection();
    const auto id = xcb_window_t(w.winId());
    xcb_configure_notify_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = id;
    event.window = id;
    event.x = int16_t(client.x());
    event.y = int16_t(client.y());
    event.width = uint16_t(client.width());
    event.height = uint16_t(client.height());
    xcb_send_event(c, 0, id, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// What a window manager tells a window first when it restores it from
// maximised: its state, and its client area at its normal place (the new
// margins of its frame it tells after).
void ReportRestored(const QWidget& w, const QRect& client)
{
    xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(w.winId()), Atom("_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 0, nullptr);
    ReportPlace(w, client);
}

// The margins of the window manager's frame, as it tells them to a window.
void ReportFrameMargins(const QWidget& w, const QMargins& m)
{
    const uint32_t extents[] = {uint32_t(m.left()), uint32_t(m.right()), uint32_t(m.top()), uint32_t(m.bottom())};
    xcb_change_property(Connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(w.winId()), Atom("_NET_FRAME_EXTENTS"),
                        XCB_ATOM_CARDINAL, 32, 4, extents);
    xcb_flush(Connection());
}

// The window shown on the screen anew (its frame redrawn around it).
void ReportExposed(const QWidget& w)
{
    xcb_clear_area(Connection(), 1, xcb_window_t(w.winId()), 0, 0, 0, 0);
    xcb_flush(Connection());
}

// Once this process has handled what came before, what the program asked
// for meanwhile has reached the window manager: a round trip began after
// the window's last change.
void ProgramAnswered(const QWidget& w)
{
    ASSERT_TRUE(kvx::RoundTrip());
    ASSERT_TRUE(kvx::WaitUntilStill([&] { return w.geometry(); }));
}

// A window maximised whose normal place fills the available area with its
// client area (its title bar above the screen), restored by the user: its
// frame comes onto the screen, and nothing counts as a place of the user's.
// Also when its watch began only once it was shown maximised (no normal
// place seen), and when the window manager is busy, held meanwhile:
// - it tells the window of the restore in steps, each handled before the
//   next: the state and the client area first, the margins of its new
//   frame after, the window exposed in it, its answer to the program's
//   first correction late, and the restored place once more;
// - the window hears of its restored place before the window manager has
//   done the restore (the margins still those of the maximised frame), the
//   program's correction reaches the window manager before the user's
//   double click does, and the window manager's report of the restore, the
//   same as the one before, Qt takes together with its others (the program
//   is behind) and passes on to nobody.
TEST(ScreenFitX, AWindowRestoredFromMaximisedHasItsTitleBarPulledOntoTheScreen)
{
    enum class Busy { No, InSteps, ReportedBefore };
    struct Case {
        const char* why;
        bool watchedOnceShown;
        Busy busy;
    };
    for (const Case& c : {Case{"watched", false, Busy::No}, Case{"watched-once-shown", true, Busy::No},
                          Case{"in-steps", false, Busy::InSteps}, Case{"reported-before", false, Busy::ReportedBefore}}) {
        SCOPED_TRACE(c.why);
        kvx::XServer& x = *kvx::Current();
        const QRect area = Available();
        QWidget w;
        w.setWindowTitle("Restored");
        w.setGeometry(area);
        if (!c.watchedOnceShown)
            kv::KeepFrameOnScreen(&w);
        w.setWindowState(Qt::WindowMaximized);
        w.show();
        ASSERT_TRUE(kvx::WaitUntil([&] { return x.IsMaximized(w.winId()) && w.isMaximized(); }));
        ASSERT_TRUE(kvx::WaitUntilPlaced(&w));
        if (c.watchedOnceShown)
            kv::KeepFrameOnScreen(&w);
        bool userPlaced = false;
        QObject::connect(kv::PlaceEvents::Of(&w), &kv::PlaceEvents::UserPlaced, [&] { userPlaced = true; });
        if (c.busy != Busy::No)
            x.PauseWindowManager(true);
        if (c.busy == Busy::ReportedBefore) {
            ReportRestored(w, area);
            ASSERT_NO_FATAL_FAILURE(ProgramAnswered(w));
        }
        DoubleClickTitle(x, w);
        if (c.busy == Busy::InSteps) {
            ReportRestored(w, area);
            ASSERT_NO_FATAL_FAILURE(ProgramAnswered(w));
            const QRect first = w.geometry();
            // openbox's margins of a window that is not maximised
            ReportFrameMargins(w, QMargins(1, 20, 1, 5));
            ASSERT_NO_FATAL_FAILURE(ProgramAnswered(w));
            ReportExposed(w);
            ASSERT_NO_FATAL_FAILURE(ProgramAnswered(w));
            ReportPlace(w, first);
            ASSERT_NO_FATAL_FAILURE(ProgramAnswered(w));
            ReportPlace(w, area);
            ASSERT_NO_FATAL_FAILURE(ProgramAnswered(w));
        }
        x.PauseWindowManager(false);
        if (c.busy == Busy::ReportedBefore) {
            ASSERT_TRUE(x.WaitForWindowManager());
        }
        ASSERT_TRUE(kvx::WaitUntil([&] { return !x.IsMaximized(w.winId()); }));
        kvx::WaitUntil([&] { return area.contains(x.FrameRect(w.winId())); });
        ASSERT_TRUE(kvx::WaitUntilPlaced(&w));
        x.Screenshot(QString("screenfit-restored-%1").arg(c.why));
        EXPECT_TRUE(area.contains(x.FrameRect(w.winId()))) << ::testing::PrintToString(x.FrameRect(w.winId()));
        EXPECT_FALSE(userPlaced) << "the window manager's restore or the program's correction taken for the user's";
    }
}

} // namespace
