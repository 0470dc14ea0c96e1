// TessarinFull under a window manager: where its main window and its small
// windows come up from the places its ini file keeps, what their frames
// offer, how they stack once the print preview hid the main window, and the
// keys of the online window.
#include "LegacyAppWindowsFixture.h"
#include "LegacyInfoWindows.h"
#include "LegacyOnlineWindows.h"
#include "MyFontColor.h"
#include "XSession.h"

#include "FieldScan.h"
#include "QtTranslations.h"
#include "ScreenFit.h"
#include "SystemKeys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string_view>

using namespace legacy;
using namespace legacytest;
using kv::RecordingUiServices;

namespace {

QRect Available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// By the native window's margins: QWidget::frameGeometry keeps the margins
// it first saw until the window moves or changes its size.
bool Framed(const QWidget* w)
{
    return kvx::IsFramed(w);
}

// Framed and active. A window manager may leave the focus where it was when a
// window shows on a busy machine (its focus-stealing rule compares times);
// then the window is activated as the user would, by the window manager.
bool FramedAndActive(QWidget* w)
{
    // Shown again after a hide, a window may learn its frame only once it is
    // active: wait for either before asking the window manager.
    if (!kvx::WaitUntil([&] { return w->isVisible() && (Framed(w) || w->isActiveWindow()); }))
        return false;
    if (kvx::WaitUntil([&] { return w->isActiveWindow(); }, 2000))
        return true;
    for (int attempt = 0; attempt < 3; ++attempt) {
        kvx::Current()->Activate(w->winId());
        if (kvx::WaitUntil([&] { return w->isActiveWindow(); }, 3000))
            return true;
    }
    return false;
}

// The client windows of the screen, bottom first, as the window manager stacks them.
QList<quint64> Stacking()
{
    const QString text = kvx::Current()->Tool(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
    QList<quint64> ids;
    for (const QString& part : text.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << part.trimmed().toULongLong(nullptr, 16);
    return ids;
}

bool Above(const QWidget* upper, const QWidget* lower)
{
    const QList<quint64> ids = Stacking();
    const qsizetype u = ids.indexOf(quint64(upper->winId())), l = ids.indexOf(quint64(lower->winId()));
    return u >= 0 && l >= 0 && u > l;
}

QString AllowedActions(const QWidget* w)
{
    return kvx::Current()->Tool(QStringLiteral("xprop"),
                                {"-id", QString::number(quint64(w->winId())), "_NET_WM_ALLOWED_ACTIONS"});
}

std::string Text(const QRect& r)
{
    return FormatString("%d %d %d %d", r.x(), r.y(), r.width(), r.height());
}

class LegacyPlacesX : public LegacyAppWindowsTest {
protected:
    void SetUp() override
    {
        LegacyAppWindowsTest::SetUp();
        // The window manager keeps its strip free before a window is placed.
        ASSERT_TRUE(kvx::WaitUntil(
            [] { return Available().height() < QGuiApplication::primaryScreen()->size().height(); }));
    }
    QWidget* Main() { return Frame().GetWidget(); }
    // Starts the program with these ini lines and waits for its first tick
    // and its framed main window.
    void StartShown(const std::string& ini = std::string())
    {
        Start(ini);
        ASSERT_TRUE(kvx::WaitUntil([&] { return app->IsFirstTickDone() && Framed(Main()); }));
    }
    static std::string Stored(const char* section, const char* key)
    {
        return legacy::Ini().GetString(section, key, "<missing>", std::string::npos);
    }
    void Shot(const char* what) const
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        kvx::Current()->Screenshot(QStringLiteral("legacy-%1-%2-%3")
                                       .arg(QString::fromLatin1(info->test_suite_name()),
                                            QString::fromLatin1(info->name()), QString::fromLatin1(what)));
    }
    std::string SavePack(const std::string& name)
    {
        TDrawDocument doc;
        doc.OnNewDocument();
        for (int i = 0; i < 5; ++i) {
            TAkkuData r(16);
            r.GetValues()[Rec::Time] = 60 * i;
            r.GetValues()[Rec::Voltage] = 12000 + 10 * i;
            r.GetValues()[Rec::Current] = 2000;
            doc.AddRecord(r);
        }
        const std::string path = Path(name);
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }

    void MainWindowPlaces();
    void SmallWindowPlaces();
};

class LegacyPlacesX_1366x768 : public LegacyPlacesX {};

// A stored place of the main window comes back inside the screen's available
// area and no larger than it (a huge one never costs more than the screen);
// a place that fits stays as it was; closing keeps the place it then has.
void LegacyPlacesX::MainWindowPlaces()
{
    const QRect area = Available();
    struct Case {
        const char* app;
        QRect frame;
    } cases[] = {
        {"-5000 -5000 99999 99999", area},
        {"40 30 2560 1400", area},
        {"3000 2000 640 480", QRect(QPoint(area.right() - 639, area.bottom() - 479), QSize(640, 480))},
        {"-700 -500 640 480", QRect(area.topLeft(), QSize(640, 480))},
        {"200 150 640 480", QRect(200, 150, 640, 480)},
    };
    for (const Case& c : cases) {
        Start(std::string("App=") + c.app + "\n");
        // Asked for no more than the screen from the start.
        EXPECT_LE(Main()->width(), area.width()) << c.app;
        EXPECT_LE(Main()->height(), area.height()) << c.app;
        ASSERT_TRUE(kvx::WaitUntil([&] { return app->IsFirstTickDone() && Framed(Main()); }));
        kvx::WaitUntil([&] { return Main()->frameGeometry() == c.frame; }, 5000);
        EXPECT_EQ(Main()->frameGeometry(), c.frame) << c.app;
        EXPECT_LE(Main()->width(), area.width()) << c.app;
        EXPECT_LE(Main()->height(), area.height()) << c.app;
        if (c.app[0] == '-' && c.app[1] == '5')
            Shot("huge");
        const QRect shown = Main()->frameGeometry();
        ASSERT_TRUE(Frame().Close()) << c.app;
        EXPECT_EQ(Stored("Tessarin", "App"), Text(shown)) << c.app;
    }
}

TEST_F(LegacyPlacesX, AStoredPlaceOfTheMainWindowComesBackOnTheScreen)
{
    MainWindowPlaces();
}

TEST_F(LegacyPlacesX_1366x768, AStoredPlaceOfTheMainWindowComesBackOnTheScreen)
{
    MainWindowPlaces();
}

// The info and online windows: a fresh start puts the pack and cursor info
// windows' frames at 10,10, moved down just off the main window's menu
// titles, title bar on the screen; stored places off the screen or larger
// than it come back inside it; closing keeps the frames.
void LegacyPlacesX::SmallWindowPlaces()
{
    const QRect area = Available();
    StartShown("cursrinfshow=1\n");
    Run(11881);
    QWidget* pack = Windows().PackFrame(0);
    QWidget* cursor = Windows().CursorFrame();
    ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(pack) && Framed(cursor); }));
    QRect titles;
    for (const QRect& r : kv::MenuTitleAreas(Main()))
        titles |= r;
    ASSERT_GT(titles.bottom(), 10) << "the menu titles where 10,10 would cover them";
    const QPoint below(10, titles.bottom() + 1);
    kvx::WaitUntil([&] { return pack->frameGeometry().topLeft() == below; }, 3000);
    EXPECT_EQ(pack->frameGeometry().topLeft(), below);
    EXPECT_EQ(cursor->frameGeometry().topLeft(), below);
    EXPECT_TRUE(area.contains(pack->frameGeometry())) << ::testing::PrintToString(pack->frameGeometry());
    // Below the title bar there is room for every row of pack 1.
    const TAkkuInfoWindow* rows = Windows().PackFrame(0)->InfoWindow();
    kvx::WaitUntil([&] { return rows->Value(24)->geometry().bottom() <= rows->rect().bottom(); }, 3000);
    EXPECT_LE(rows->Value(24)->geometry().bottom(), rows->rect().bottom()) << "the last row shows whole";
    Shot("fresh");
    // The default place was nobody's: where the window went is stored.
    const QRect went = pack->frameGeometry();
    ASSERT_TRUE(Frame().Close());
    app.reset();
    EXPECT_EQ(Stored("AkkuInfo", "Akku1 Info"), Text(went));

    StartShown("cursrinfshow=1\nonlnclnwshow=1\n"
               "[AkkuInfo]\nAkku1 Info=-3000 5000 900 99999\nAkku2 Info=99999 99999\n"
               "[CursorWindow]\nCursrinf=5000 -400 139 300\n"
               "[OnlineWindow]\nOnlnClnW=-50 900 3000 3000\n");
    Run(11881);
    Run(11882);
    QWidget* windows[] = {Windows().PackFrame(0), Windows().PackFrame(1), Windows().CursorFrame(),
                          Windows().OnlineFrame()};
    for (QWidget* w : windows)
        ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(w); })) << w->windowTitle().toStdString();
    for (QWidget* w : windows) {
        kvx::WaitUntil([&] { return area.contains(w->frameGeometry()); }, 3000);
        EXPECT_TRUE(area.contains(w->frameGeometry()))
            << w->windowTitle().toStdString() << " " << ::testing::PrintToString(w->frameGeometry());
    }
    EXPECT_EQ(windows[3]->frameGeometry(), area) << "the online window takes the whole area, no more";
    Shot("pulled-back");

    // What closing writes brings each window back where it is now.
    const QRect places[] = {windows[0]->frameGeometry(), windows[2]->frameGeometry(), windows[3]->frameGeometry()};
    ASSERT_TRUE(Frame().Close());
    app.reset();
    StartShown("cursrinfshow=1\nonlnclnwshow=1\n[AkkuInfo]\nAkku1 Info=" + Stored("AkkuInfo", "Akku1 Info")
               + "\n[CursorWindow]\nCursrinf=" + Stored("CursorWindow", "Cursrinf")
               + "\n[OnlineWindow]\nOnlnClnW=" + Stored("OnlineWindow", "OnlnClnW") + "\n");
    Run(11881);
    QWidget* again[] = {Windows().PackFrame(0), Windows().CursorFrame(), Windows().OnlineFrame()};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(again[i]); })) << again[i]->windowTitle().toStdString();
        kvx::WaitUntil([&] { return again[i]->frameGeometry() == places[i]; }, 3000);
        EXPECT_EQ(again[i]->frameGeometry(), places[i]) << again[i]->windowTitle().toStdString();
    }
    // Moved by the user (through the window manager), a window is written
    // where it is, however soon after it came up.
    const QRect before = again[1]->frameGeometry();
    const QPoint to = again[1]->geometry().topLeft() + QPoint(-20, 15);
    kvx::Current()->Tool("xdotool", {"windowmove", QString::number(again[1]->winId()), QString::number(to.x()),
                                     QString::number(to.y())});
    ASSERT_TRUE(kvx::WaitUntil([&] { return again[1]->frameGeometry() != before; }));
    const QRect moved = again[1]->frameGeometry();
    ASSERT_TRUE(Frame().Close());
    app.reset();
    EXPECT_EQ(Stored("CursorWindow", "Cursrinf"), Text(moved));
}

TEST_F(LegacyPlacesX, InfoAndOnlineWindowsComeUpOnTheScreen)
{
    SmallWindowPlaces();
}

TEST_F(LegacyPlacesX_1366x768, InfoAndOnlineWindowsComeUpOnTheScreen)
{
    SmallWindowPlaces();
}

// The pack and cursor info windows left side by side on a right-hand monitor
// that is gone: they come back onto this screen together, side by side, and
// none lies under another (pulled in one by one, Akku3 went exactly under
// Akku2 at the screen's right edge).
TEST_F(LegacyPlacesX_1366x768, InfoWindowsLeftSideBySideComeBackSideBySide)
{
    StartShown("cursrinfshow=1\n"
               "[AkkuInfo]\nAkku1 Info=1400 10 160 640\nAkku2 Info=1570 10 160 480\nAkku3 Info=1740 10 160 480\n"
               "[CursorWindow]\nCursrinf=1910 10 139 300\n");
    for (UINT id : {11881, 11882, 11883})
        Run(id);
    QWidget* windows[] = {Windows().PackFrame(0), Windows().PackFrame(1), Windows().PackFrame(2),
                          Windows().CursorFrame()};
    const QRect area = Available();
    for (QWidget* w : windows) {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(w); })) << w->windowTitle().toStdString();
        kvx::WaitUntil([&] { return area.contains(w->frameGeometry()); }, 5000);
    }
    kvx::WaitUntilStill([&] {
        std::vector<QRect> frames;
        for (QWidget* w : windows)
            frames.push_back(w->frameGeometry());
        return frames;
    });
    Shot("side-by-side");
    const QPoint left[] = {QPoint(1400, 10), QPoint(1570, 10), QPoint(1740, 10), QPoint(1910, 10)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(windows[i]->windowTitle().toStdString());
        const QRect frame = windows[i]->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << ::testing::PrintToString(frame);
        for (int j = 0; j < 4; ++j)
            if (j != i) {
                EXPECT_FALSE(windows[j]->frameGeometry().contains(frame))
                    << "under " << windows[j]->windowTitle().toStdString();
            }
        if (i > 0) {
            EXPECT_EQ(frame.topLeft() - windows[0]->frameGeometry().topLeft(), left[i] - left[0]) << "beside the others";
        }
    }
    // Left where they came, the layout stays the one for the larger screen;
    // the one the user moves (at once: no time to wait) is stored where it went.
    QWidget* cursor = windows[3];
    const QRect came = cursor->frameGeometry();
    kvx::Current()->Tool("xdotool", {"windowmove", QString::number(cursor->winId()), "40", "200"});
    ASSERT_TRUE(kvx::WaitUntil([&] { return cursor->frameGeometry() != came; }));
    const QRect moved = cursor->frameGeometry();
    ASSERT_TRUE(Frame().Close());
    app.reset(); // the small windows write their places as they go
    EXPECT_EQ(Stored("CursorWindow", "Cursrinf"), Text(moved));
    EXPECT_EQ(Stored("AkkuInfo", "Akku1 Info"), "1400 10 160 640");
    EXPECT_EQ(Stored("AkkuInfo", "Akku2 Info"), "1570 10 160 480");
    EXPECT_EQ(Stored("AkkuInfo", "Akku3 Info"), "1740 10 160 480");
}

// While the window manager frames a window, Qt hears of it for a moment at
// the frame's corner, the screen's origin; a size the program asked for
// then took the window there: now and then the cursor window came up at
// 0,0 instead of its stored place. Qt may hear of it there before it knows
// the frame's margins too, and then reports a frame of a point at the
// corner: the window was sized by those margins, to about twice its stored
// size. Here the window manager is held in the middle of it, as a busy
// machine holds it.
TEST_F(LegacyPlacesX, AnInfoWindowFramedLateComesUpWhereItWasLeft)
{
    struct Case {
        const char* what;
        bool marginsKnown;
    };
    for (const Case c : {Case{"with the frame's margins", true}, Case{"before its margins", false}}) {
        SCOPED_TRACE(c.what);
        StartShown("[CursorWindow]\nCursrinf=900 110 139 300\n");
        kvx::XServer& x = *kvx::Current();
        const QMargins margins = Main()->windowHandle()->frameMargins();
        x.PauseWindowManager(true);
        Run(11885);
        QWidget* cursor = Windows().CursorFrame();
        // Qt's report of the window at the corner.
        struct Reports : QObject {
            bool atCorner = false;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Move
                    && static_cast<QWidget*>(watched)->geometry().topLeft() == QPoint(0, 0))
                    atCorner = true;
                return false;
            }
        } reports;
        const bool shown = cursor && kvx::WaitUntil([&] { return cursor->isVisible(); });
        bool reported = false;
        if (shown) {
            cursor->installEventFilter(&reports);
            const QPoint place = cursor->geometry().topLeft();
            quint64 unsized = 0;
            if (c.marginsKnown)
                kvx::ReportFraming(cursor, QPoint(0, 0), margins);
            else
                unsized = kvx::TakeIntoUnsizedFrame(cursor);
            reported = kvx::WaitUntil([&] { return reports.atCorner; });
            // Whatever the program asks for meanwhile waits for the window manager.
            kvx::RoundTrip();
            cursor->removeEventFilter(&reports);
            kvx::ReleaseFromFrame(cursor, unsized, place);
        }
        x.PauseWindowManager(false);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(reported) << "the report at the frame's corner did not come";
        ASSERT_TRUE(kvx::WaitUntilPlaced(cursor));
        Shot(c.marginsKnown ? "framed-late" : "framed-late-no-margins");
        EXPECT_EQ(x.FrameRect(cursor->winId()), QRect(900, 110, 139, 300));
        EXPECT_EQ(kvx::FrameOf(cursor), QRect(900, 110, 139, 300));
        ASSERT_TRUE(Frame().Close());
        app.reset();
        EXPECT_EQ(Stored("CursorWindow", "Cursrinf"), "900 110 139 300");
    }
}

// The message boxes of the first tick ("Can't open Commport") open over the
// main window, which stands on the screen's right half, not in the middle
// of the screen over whatever program is there.
TEST_F(LegacyPlacesX, TheFirstTicksMessageOpensOverTheMainWindow)
{
    kv::QtUiServices qt;
    kv::UiServices* recording = kv::SetUiServices(&qt);
    std::vector<std::pair<std::string, QRect>> shown;
    bool looking = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (looking || !box || !Framed(box))
            return;
        // Once the window manager has placed it and it stays there over a
        // round trip; the wait runs this timer again meanwhile.
        looking = true;
        const QPointer<QMessageBox> placed(box);
        const bool still = kvx::WaitUntilPlaced(box);
        looking = false;
        if (!placed || !still)
            return;
        shown.emplace_back(box->text().toStdString(), kvx::FrameOf(box));
        Shot("commport");
        box->reject();
    });
    poll.start();
    Start("App=900 100 640 480\n[Commport]\nCommPort=/dev/kv-no-such-port\n");
    const bool came = kvx::WaitUntil([&] { return !shown.empty(); }, 20000);
    poll.stop();
    kv::SetUiServices(recording);
    ASSERT_TRUE(came);
    ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(Main()); }));
    const QRect main = kvx::FrameOf(Main());
    for (const auto& [text, frame] : shown) {
        SCOPED_TRACE(text);
        const QPoint apart = frame.center() - main.center();
        EXPECT_LE(std::abs(apart.x()), 30) << ::testing::PrintToString(frame) << " over " << ::testing::PrintToString(main);
        EXPECT_LE(std::abs(apart.y()), 40) << ::testing::PrintToString(frame) << " over " << ::testing::PrintToString(main);
    }
}

// Qt's own dialogs speak the program's language, English at the start
// whatever the machine's locale, and the language commands take them along
// with the program's texts.
TEST_F(LegacyPlacesX, QtsOwnDialogsFollowTheLanguage)
{
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(); };
    for (const QLocale& machine : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(machine.name().toStdString());
        QLocale::setDefault(machine);
        StartShown();
        EXPECT_EQ(cancel(), "Cancel") << "at the start";
        Run(11949);
        EXPECT_EQ(cancel(), "Abbrechen") << "after Language German";
        Run(11950);
        EXPECT_EQ(cancel(), "Cancel") << "after Language English";
    }
    QLocale::setDefault(QLocale::c());
    kv::UseQtTranslations(QLocale::c());
}

// The narrow pack windows get a close box only, so that their titles show.
TEST_F(LegacyPlacesX, PackWindowsHaveNeitherAMinimiseNorAMaximiseBox)
{
    StartShown();
    for (UINT id : {11881, 11882}) {
        Run(id);
        QWidget* pack = Windows().PackFrame(int(id - 11881));
        ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(pack); }));
        const QString actions = AllowedActions(pack);
        EXPECT_TRUE(actions.contains(QLatin1String("_NET_WM_ACTION_CLOSE"))) << actions.toStdString();
        EXPECT_FALSE(actions.contains(QLatin1String("MINIMIZE"))) << actions.toStdString();
        EXPECT_FALSE(actions.contains(QLatin1String("MAXIMIZE"))) << actions.toStdString();
    }
    Shot("titles");
}

// The print preview hides the main window; once it is back, the info and
// online windows are above it again, maximised or not, and the Info menu
// brings a ticked pack window to the front.
TEST_F(LegacyPlacesX, InfoWindowsStayAboveTheMainWindowAfterThePrintPreview)
{
    for (bool maximised : {false, true}) {
        StartShown("onlnclnwshow=1\n");
        ASSERT_NE(app->OpenFile(SavePack("preview.ak1")), nullptr);
        Run(11881);
        QWidget* pack = Windows().PackFrame(0);
        QWidget* online = Windows().OnlineFrame();
        ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(pack) && Framed(online); }));
        if (maximised) {
            Main()->showMaximized();
            ASSERT_TRUE(kvx::WaitUntil([&] { return Main()->isMaximized() && Framed(Main()); }));
        }
        ASSERT_TRUE(kvx::WaitUntil([&] { return Above(pack, Main()) && Above(online, Main()); }))
            << "before the preview";

        bool previewShown = false;
        Modal().Queue([&](QDialog& preview) {
            previewShown = kvx::WaitUntil([&] { return Framed(&preview) && !Main()->isVisible(); });
            return int(QDialog::Rejected);
        });
        Run(24340);
        ASSERT_TRUE(previewShown) << "maximised " << maximised;
        ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(Main()); }));
        EXPECT_TRUE(kvx::WaitUntil([&] { return Above(pack, Main()) && Above(online, Main()); }, 5000))
            << "maximised " << maximised;
        Shot(maximised ? "after-preview-maximised" : "after-preview");

        // The online window over the pack window; the ticked item brings the pack window up.
        online->raise();
        ASSERT_TRUE(kvx::WaitUntil([&] { return Above(online, pack); }));
        EXPECT_EQ(State(11881).m_check, 1);
        Run(11881);
        EXPECT_TRUE(kvx::WaitUntil([&] { return Above(pack, online); }, 5000)) << "maximised " << maximised;
    }
}

// The print preview hides the main window meanwhile; the window it showed
// is still the active one afterwards, and the commands go to it. Also when
// the window manager was held all the while, as a busy machine holds it:
// the main window went and came back with the focus, and the program took
// itself for inactive (no key worked until a click).
TEST_F(LegacyPlacesX, ThePreviewedWindowStaysTheActiveOne)
{
    StartShown();
    for (const char* name : {"first.ak1", "second.ak2", "third.ak3"})
        ASSERT_NE(app->OpenFile(SavePack(name)), nullptr);
    ASSERT_EQ(Frame().GetChildren().size(), 3u);
    kvx::XServer& x = *kvx::Current();
    const struct {
        CMDIChildWnd* previewed;
        bool held;
    } cases[] = {{Frame().GetChildren()[0], false}, {Frame().GetChildren()[2], true}, {Frame().GetChildren()[1], false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held ? "window manager held" : "window manager at work");
        Frame().MDIActivate(c.previewed);
        ASSERT_EQ(Frame().MDIGetActive(), c.previewed);
        Modal().Queue([&](QDialog& preview) {
            if (!c.held)
                kvx::WaitUntil([&] { return Framed(&preview) && !Main()->isVisible(); });
            return int(QDialog::Rejected);
        });
        if (c.held)
            x.PauseWindowManager(true);
        Run(24340);
        if (c.held) {
            kvx::RoundTrip();
            x.PauseWindowManager(false);
        }
        // The program is the active one again: its main window, or one of the
        // info windows shown above it once more.
        const auto programActive = [&] {
            QWidget* active = QApplication::activeWindow();
            return active
                   && (active == Main() || (active->parentWidget() && active->parentWidget()->window() == Main()));
        };
        ASSERT_TRUE(kvx::WaitUntil([&] { return Main()->isVisible() && programActive(); }));
        kvx::Pump(300);
        EXPECT_EQ(Frame().MDIGetActive(), c.previewed) << c.previewed->GetWidget()->windowTitle().toStdString();
        EXPECT_EQ(static_cast<QWidget*>(Frame().GetMdiArea()->activeSubWindow()), c.previewed->GetWidget());
    }
    Shot("after-preview");
}

// Tab goes from number field to number field in the pen sizes, as in the
// other dialogs; the arrows beside the fields are for the mouse.
TEST_F(LegacyPlacesX, TabMovesFromPenSizeFieldToField)
{
    StartShown();
    std::vector<std::string> visited;
    Modal().Queue([&](QDialog& d) {
        d.show();
        if (!FramedAndActive(&d))
            return int(QDialog::Rejected);
        d.findChild<QWidget*>(QStringLiteral("id341"))->setFocus();
        for (int i = 0; i < 3; ++i) {
            const QWidget* before = QApplication::focusWidget();
            kvx::SendKeys(QStringLiteral("Tab"));
            kvx::WaitUntil([&] { return QApplication::focusWidget() != before; }, 3000);
            visited.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                           : std::string("(none)"));
        }
        d.hide();
        return int(QDialog::Rejected);
    });
    Run(11936);
    EXPECT_EQ(visited, (std::vector<std::string>{"id342", "id343", "id344"}));
}

// A maximised main window comes back from the print preview maximised, as
// the window manager shows it and as closing then keeps it; the preview in
// its place shows its frame on the screen.
TEST_F(LegacyPlacesX, AMaximisedMainWindowStaysMaximisedAfterThePrintPreview)
{
    StartShown("Zoomed=1\nApp=200 150 640 480\n");
    ASSERT_NE(app->OpenFile(SavePack("preview.ak1")), nullptr);
    const QRect area = Available();
    ASSERT_TRUE(kvx::WaitUntil([&] { return Main()->isMaximized() && Main()->frameGeometry() == area; }));
    QRect previewFrame;
    Modal().Queue([&](QDialog& preview) {
        kvx::WaitUntil([&] { return Framed(&preview) && !Main()->isVisible(); });
        kvx::WaitUntil([&] { return area.contains(preview.frameGeometry()); }, 3000);
        previewFrame = preview.frameGeometry();
        return int(QDialog::Rejected);
    });
    Run(24340);
    EXPECT_TRUE(area.contains(previewFrame)) << ::testing::PrintToString(previewFrame);
    ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(Main()) || Main()->frameGeometry() == area; }));
    auto wmMaximised = [&] {
        return kvx::Current()
            ->Tool(QStringLiteral("xprop"), {"-id", QString::number(quint64(Main()->winId())), "_NET_WM_STATE"})
            .contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"));
    };
    kvx::WaitUntil([&] { return Main()->isMaximized() && wmMaximised() && Main()->frameGeometry() == area; }, 5000);
    EXPECT_TRUE(Main()->isMaximized());
    EXPECT_TRUE(wmMaximised());
    EXPECT_EQ(Main()->frameGeometry(), area);
    Shot("after");
    ASSERT_TRUE(Frame().Close());
    EXPECT_EQ(Stored("Tessarin", "Zoomed"), "1");
    EXPECT_EQ(Stored("Tessarin", "App"), "200 150 640 480") << "a maximised window keeps its normal place";
}

// Keys typed while the online window is active reach the main window's
// accelerators, as they do from the main window.
TEST_F(LegacyPlacesX, TheOnlineWindowPassesTheAcceleratorsOn)
{
    StartShown();
    Run(11886);
    QWidget* online = Windows().OnlineFrame();
    ASSERT_TRUE(FramedAndActive(online));
    struct Case {
        const char* keys;
        const char* what;
    } cases[] = {{"ctrl+o", "Open Pack File"}, {"ctrl+l", "Read Original Data from File"}};
    for (const Case& c : cases) {
        kvtest::Ui().Clear();
        kvx::SendKeys(QString::fromLatin1(c.keys));
        EXPECT_TRUE(kvx::WaitUntil(
            [] { return !kvtest::Ui().EventsOf(RecordingUiServices::Kind::FilePrompt).empty(); }, 5000))
            << c.keys << " " << c.what;
        EXPECT_TRUE(online->isActiveWindow()) << c.keys;
    }
}

// A question asked from the online window gives it the keyboard back when
// it is answered, as the system gives it back to a dialog's owner: the
// window manager on its own passes over tool windows and gave it to the
// main window, where the next keys missed the device.
TEST_F(LegacyPlacesX, TheOnlineWindowHasTheKeyboardAgainAfterItsQuestions)
{
    StartShown();
    ASSERT_NE(app->OpenFile(SavePack("asked.ak1")), nullptr);
    Run(11886);
    TOnlineClientWindow* online = Windows().OnlineFrame();
    ASSERT_TRUE(FramedAndActive(online));
    if (TOnlineListBox* list = online->List())
        list->AddLine(std::string_view("a line to save"));
    else
        online->Terminal()->AppendText("a line to save\r\n", 16);
    Frame().MDIGetActive()->GetActiveDocument()->SetModifiedFlag();

    kv::QtUiServices qt;
    kv::UiServices* recording = kv::SetUiServices(&qt);
    FontColorDialogs* scripted = SetFontColorDialogService(nullptr);
    // From the loops of the menus and questions: the letter of the menu
    // item once its menu is open, Escape once the question has the keyboard.
    const char* letter = nullptr;
    int answered = 0;
    bool busy = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (busy)
            return;
        busy = true;
        if (QWidget* menu = QApplication::activePopupWidget(); menu && letter && menu->isVisible()) {
            kvx::Current()->Keys(QString::fromLatin1(letter));
            letter = nullptr;
        } else if (QWidget* modal = QApplication::activeModalWidget();
                   modal && modal->isActiveWindow() && Framed(modal)) {
            const QPointer<QWidget> asked(modal);
            Shot(asked->metaObject()->className());
            kvx::Current()->Keys(QStringLiteral("Escape"));
            if (kvx::WaitUntil([&] { return !asked || !asked->isVisible(); }, 5000))
                ++answered;
        }
        busy = false;
    });
    poll.start();
    const struct {
        const char* keys;
        const char* letter;
        const char* what;
    } cases[] = {{"shift+F10", "f", "Font..."},
                 {"shift+F10", "a", "Save as..."},
                 {"ctrl+F4", nullptr, "the save question of a changed pack"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(FramedAndActive(online));
        const int before = answered;
        letter = c.letter;
        kvx::Current()->Keys(QString::fromLatin1(c.keys));
        ASSERT_TRUE(kvx::WaitUntil([&] { return answered == before + 1; }, 20000)) << "asked and answered";
        EXPECT_TRUE(kvx::WaitUntil([&] { return online->isActiveWindow(); }, 5000))
            << "the keyboard is in "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
        EXPECT_TRUE(online->isAncestorOf(QApplication::focusWidget())) << "its list or terminal has it";
    }
    poll.stop();
    kv::SetUiServices(recording);
    SetFontColorDialogService(scripted);
    Frame().MDIGetActive()->GetActiveDocument()->SetModifiedFlag(FALSE);
}

// F10 takes the keyboard to the menu bar as Alt does; Alt+F6 goes round the
// main window, the online window and the info windows, Shift+Alt+F6 back.
TEST_F(LegacyPlacesX, F10OpensTheMenuBarAndAltF6GoesRoundTheSmallWindows)
{
    StartShown();
    ASSERT_TRUE(FramedAndActive(Main()));
    QMenuBar* bar = static_cast<QMainWindow*>(Main())->menuBar();
    kvx::SendKeys("F10");
    ASSERT_TRUE(kvx::WaitUntil([&] { return bar->activeAction() == bar->actions().value(0); }))
        << "the first title highlighted";
    kvx::SendKeys("Down");
    QMenu* file = bar->actions().value(0)->menu();
    ASSERT_TRUE(file);
    EXPECT_TRUE(kvx::WaitUntil([&] { return file->isVisible(); })) << "Down opens the File menu";
    Shot("f10");
    kvx::SendKeys("Escape Escape");
    EXPECT_TRUE(kvx::WaitUntil([&] { return !file->isVisible() && !bar->activeAction(); }));

    for (UINT id : {11886, 11881, 11885})
        Run(id);
    QWidget* windows[] = {Main(), Windows().OnlineFrame(), Windows().PackFrame(0), Windows().CursorFrame()};
    for (QWidget* w : windows)
        ASSERT_TRUE(w && kvx::WaitUntil([&] { return Framed(w); })) << (w ? w->windowTitle().toStdString() : "");
    ASSERT_TRUE(FramedAndActive(Main()));
    const QList<QWidget*> ring = kv::WindowRing();
    ASSERT_EQ(ring.size(), 4);
    ASSERT_EQ(ring.front(), Main()) << "the main window was shown first";
    for (int step = 1; step <= 4; ++step) {
        kvx::SendKeys("alt+F6");
        QWidget* next = ring[step % 4];
        EXPECT_TRUE(kvx::WaitUntil([&] { return next->isActiveWindow(); }))
            << "Alt+F6 number " << step << " to " << next->windowTitle().toStdString();
    }
    kvx::SendKeys("shift+alt+F6");
    EXPECT_TRUE(kvx::WaitUntil([&] { return ring[3]->isActiveWindow(); })) << "Shift+Alt+F6 goes back";
}

// The document-window keys with real keys: Ctrl+F6 and Ctrl+Shift+F6 go
// round the pack windows, Ctrl+F4 closes the active one as its close box
// does, asking first for a pack with changes.
TEST_F(LegacyPlacesX, TheDocumentWindowKeysGoRoundAndCloseThePackWindows)
{
    StartShown();
    for (const char* name : {"first.ak1", "second.ak1", "third.ak1"})
        ASSERT_NE(app->OpenFile(SavePack(name)), nullptr) << name;
    ASSERT_TRUE(FramedAndActive(Main()));
    const std::vector<CMDIChildWnd*> children = Frame().GetChildren();
    ASSERT_EQ(children.size(), 3u);
    ASSERT_EQ(Frame().MDIGetActive(), children[2]);
    struct Step {
        const char* keys;
        int active;
    };
    for (const Step& s : {Step{"ctrl+F6", 0}, Step{"ctrl+F6", 1}, Step{"ctrl+shift+F6", 0}, Step{"ctrl+shift+F6", 2}}) {
        kvx::SendKeys(QString::fromLatin1(s.keys));
        EXPECT_TRUE(kvx::WaitUntil([&] { return Frame().MDIGetActive() == children[std::size_t(s.active)]; }))
            << s.keys << " to window " << s.active;
    }
    Shot("document-keys");

    Frame().MDIGetActive()->GetActiveDocument()->SetModifiedFlag();
    auto boxes = [] { return kvtest::Ui().CountOf(RecordingUiServices::Kind::MessageBox); };
    const int before = boxes();
    kvtest::Ui().QueueAnswer(IDCANCEL);
    kvx::SendKeys("ctrl+F4");
    ASSERT_TRUE(kvx::WaitUntil([&] { return boxes() == before + 1; })) << "the save question";
    kvx::RoundTrip();
    EXPECT_EQ(Frame().GetChildren().size(), 3u);
    kvtest::Ui().QueueAnswer(IDNO);
    kvx::SendKeys("ctrl+F4");
    EXPECT_TRUE(kvx::WaitUntil([&] { return Frame().GetChildren().size() == 2; }));
    EXPECT_EQ(boxes(), before + 2);
}

} // namespace
