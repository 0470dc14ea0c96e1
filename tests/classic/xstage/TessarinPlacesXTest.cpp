// Where Tessarin's windows come up under a window manager: the first start
// and every stored place (main window and modeless dialogs) with the frame
// inside the screen's available area, a stored place that fits exactly where
// it was, and what the close stores is the place the window had on the
// screen, so the next start is on the screen too.
#include "AkkuInfoDlg.h"
#include "CellInfoDlg.h"
#include "ClassicCommandIds.h"
#include "CrsInfoDlg.h"
#include "OnlineDlg.h"
#include "ScreenFit.h"
#include "TessarinXFixture.h"
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using kv::placement::ParseRectText;
using kvtest::TessarinProgram;

// The "Rect" of a section of a profile's text.
std::optional<QRect> StoredRect(const QByteArray& profile, const QString& section)
{
    const QString text = QString::fromUtf8(profile);
    const int at = text.indexOf("[" + section + "]");
    if (at < 0)
        return std::nullopt;
    const QRegularExpression rect("\nRect=sz:([^\n]*)");
    const QRegularExpressionMatch m = rect.match(text, at);
    const int next = text.indexOf("\n[", at + 1);
    if (!m.hasMatch() || (next >= 0 && m.capturedStart() > next))
        return std::nullopt;
    return ParseRectText(m.captured(1).toStdString());
}

struct StoredPlace {
    const char* rect;   // "Rect" as the profile holds it
    const char* why;
    bool kept;          // a place that fits comes back as it was
};

// Starts the program with each stored place, looks at its frame, closes it
// by its close box and reads what it stored.
void StartWithEachPlace(const kvx::XServer& x, const std::vector<StoredPlace>& places, const QString& size)
{
    const QRect area = x.WorkArea();
    int n = 0;
    for (const StoredPlace& p : places) {
        SCOPED_TRACE(p.why);
        TessarinProgram program(x, QString("%1-%2").arg(size).arg(n++));
        program.WriteProfile(QByteArray("[Window size]\nRect=sz:") + p.rect + "\nicon=dword:00000000\nmax=dword:00000000\n");
        const quint64 window = program.Start();
        ASSERT_NE(window, 0u);
        const QRect stored = *ParseRectText(p.rect);
        // What the place must come to: inside the area; a side that does not
        // fit cut to the area's length (the frame is known only once the
        // window is framed: the program asks for the area with a generous
        // guess of the frame first, and a busy machine may leave it there);
        // a place only moved keeps its size; one that fits stays as it was.
        constexpr int FrameGuess = 64;
        QRect frame, client;
        auto settled = [&] {
            frame = x.FrameRect(window);
            client = x.ClientRect(window);
            const QSize framing = frame.size() - client.size();
            const bool wide = stored.width() + framing.width() > area.width();
            const bool tall = stored.height() + framing.height() > area.height();
            return area.contains(frame) && (!p.kept || client == stored)
                   && (!wide || frame.width() > area.width() - FrameGuess)
                   && (!tall || frame.height() > area.height() - FrameGuess)
                   && (wide || tall || client.size() == stored.size());
        };
        // The window manager frames it; the program may still pull it in.
        kvx::WaitUntil(settled, 10000);
        x.Screenshot(QString("tessarin-place-%1-%2").arg(size).arg(n));
        EXPECT_TRUE(settled()) << ::testing::PrintToString(client) << " framed " << ::testing::PrintToString(frame)
                               << " in " << ::testing::PrintToString(area);
        ASSERT_TRUE(program.Close());
        // A place from another screen is the user's layout there: shown
        // fitted, stored again as it was, so that it comes back there.
        if (area.contains(stored))
            EXPECT_EQ(StoredRect(program.ProfileText(), "Window size"), client) << "the place it had is stored";
        else
            EXPECT_EQ(StoredRect(program.ProfileText(), "Window size"), stored) << "the kept place is stored";
    }
}

TEST(TessarinPlacesX, StoredPlacesOfTheMainWindowComeBackOnTheScreen)
{
    StartWithEachPlace(*kvx::Current(),
                       {{"0040 0030 2600 1430", "from a larger monitor", false},
                        {"5000 4000 5800 4600", "far off the screen", false},
                        {"-900 0100 -100 0700", "on a monitor left of this one, no longer there", false},
                        {"0300 0000 1100 0600", "inside, its title bar above the screen", false},
                        {"0200 0150 1000 0750", "a place that fits", true}},
                       "1600x1000");
}

TEST(TessarinPlacesX_1366x768, AFirstStartAndAPlaceFromALargerMonitorFitTheScreen)
{
    const kvx::XServer& x = *kvx::Current();
    const QRect area = x.WorkArea();
    {
        TessarinProgram program(x, "first");
        program.WriteProfile(QByteArray()); // only the port, none of the machine's
        const quint64 window = program.Start();
        ASSERT_NE(window, 0u);
        kvx::WaitUntil([&] { return area.contains(x.FrameRect(program.Window())); }, 5000);
        kvx::WaitUntilStill([&] { return x.FrameRect(program.Window()); });
        x.Screenshot("tessarin-first-start-1366x768");
        EXPECT_TRUE(area.contains(x.FrameRect(program.Window())))
            << ::testing::PrintToString(x.FrameRect(program.Window()));
        const QRect client = x.ClientRect(program.Window());
        ASSERT_TRUE(program.Close());
        EXPECT_EQ(StoredRect(program.ProfileText(), "Window size"), client);
    }
    StartWithEachPlace(x,
                       {{"0040 0030 2600 1430", "from a larger monitor", false},
                        {"0288 0123 1312 0891", "from a larger monitor, the same size", false}},
                       "1366x768");
}

// A place fitted to this screen becomes the user's once the user moves the
// window, however soon after it came up: then that place is stored.
TEST(TessarinPlacesX_1366x768, AFittedPlaceTheUserMovesIsStored)
{
    const kvx::XServer& x = *kvx::Current();
    TessarinProgram program(x, "moved");
    program.WriteProfile("[Window size]\nRect=sz:2380 0100 3404 0868\nicon=dword:00000000\nmax=dword:00000000\n");
    const quint64 window = program.Start();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(kvx::WaitUntil([&] { return x.WorkArea().contains(x.FrameRect(window)); }));
    const QRect before = x.ClientRect(window);
    x.Tool("xdotool", {"windowmove", QString::number(window), "60", "50"});
    ASSERT_TRUE(kvx::WaitUntil([&] { return x.ClientRect(window) != before; }, 5000));
    ASSERT_TRUE(kvx::WaitUntilStill([&] { return x.ClientRect(window); }));
    const QRect moved = x.ClientRect(window);
    ASSERT_TRUE(program.Close());
    EXPECT_EQ(StoredRect(program.ProfileText(), "Window size"), moved);
}

TEST(TessarinPlacesX, AFirstStartAtTwiceTheScaleFitsTheScreen)
{
    kvx::XServer x(2560, 1440);
    ASSERT_TRUE(x.Ok()) << x.Error().toStdString();
    TessarinProgram program(x, "scale2", {"QT_SCALE_FACTOR=2"});
    program.WriteProfile(QByteArray());
    const quint64 window = program.Start();
    ASSERT_NE(window, 0u);
    kvx::WaitUntil([&] { return x.WorkArea().contains(x.FrameRect(program.Window())); }, 5000);
    kvx::WaitUntilStill([&] { return x.FrameRect(program.Window()); });
    x.Screenshot("tessarin-first-start-2560x1440-scale2");
    EXPECT_TRUE(x.WorkArea().contains(x.FrameRect(program.Window())))
        << ::testing::PrintToString(x.FrameRect(program.Window()));
    ASSERT_TRUE(program.Close());
}

class TessarinDialogPlacesX_1366x768 : public kvtest::TessarinX {};

// The modeless dialogs: stored places that do not fit and the default place
// of one never stored come up with their frame on the screen, one that fits
// comes up as it was; the close stores where they were, and the places it
// fitted as they were kept.
TEST_F(TessarinDialogPlacesX_1366x768, DialogsComeUpWithTheirFrameOnTheScreen)
{
    struct Case {
        const char* section;
        const char* rect; // null: nothing stored, shown by its View command
        bool kept;
    };
    const Case cases[] = {
        {"Cursor Info", "0040 0030 2600 1430", false},
        {"Cells Info", "5000 4000 5140 4478", false},
        {"Online Info", "0300 0200 0700 0375", true},
        {"Pack1 Info", nullptr, false},
    };
    for (const Case& c : cases) {
        if (!c.rect)
            continue;
        WriteProfileString(c.section, "Rect", c.rect);
        WriteProfileInt(c.section, "Visible", 1);
    }
    CMainFrame& frame = Start();
    frame.PostMessage(WM_COMMAND, ID_INFO_PACK1);
    auto dialog = [&](const std::string& section) -> QWidget* {
        if (section == "Cursor Info")
            return Layer().GetCursorDialog();
        if (section == "Cells Info")
            return Layer().GetCellDialog();
        if (section == "Online Info")
            return Layer().GetOnlineDialog();
        return Layer().GetPackDialog(0);
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        ASSERT_TRUE(kvx::WaitUntil([&] { return kvtest::Framed(dialog(c.section)); }));
        kvx::WaitUntil([&] { return area.contains(dialog(c.section)->frameGeometry()); }, 5000);
    }
    kvx::WaitUntilStill([&] {
        std::vector<QRect> frames;
        for (const Case& c : cases)
            frames.push_back(kvx::FrameOf(dialog(c.section)));
        return frames;
    });
    kvx::Current()->Screenshot("tessarin-dialog-places-1366x768");
    std::map<std::string, QRect> shown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        QWidget* d = dialog(c.section);
        EXPECT_TRUE(area.contains(d->frameGeometry())) << ::testing::PrintToString(d->frameGeometry());
        if (c.kept) {
            EXPECT_EQ(d->geometry(), *ParseRectText(c.rect));
        }
    }
    // What the close must store: where they are when it comes.
    for (const Case& c : cases)
        shown[c.section] = dialog(c.section)->geometry();
    ASSERT_NO_FATAL_FAILURE(CloseAndEnd());
    for (const Case& c : cases) {
        // A place that had to be fitted is stored again as it was kept.
        const bool fitted = c.rect && !c.kept;
        EXPECT_EQ(ParseRectText(GetProfileString(c.section, "Rect")),
                  fitted ? ParseRectText(c.rect) : std::optional<QRect>(shown[c.section]))
            << c.section;
    }
}

// At a first start (no place stored) the pack and cell dialogs come up at
// their default places, which lie over the main window's menu titles: they
// keep off them, as a place fitted at start does, since the screen has room
// below, and the close stores where they went.
TEST_F(TessarinDialogPlacesX_1366x768, DefaultPlacesKeepOffTheMenuTitles)
{
    CMainFrame& frame = Start();
    frame.PostMessage(WM_COMMAND, ID_INFO_PACK1);
    frame.PostMessage(WM_COMMAND, ID_INFO_CELL);
    QWidget* dialogs[2] = {};
    ASSERT_TRUE(kvx::WaitUntil([&] {
        dialogs[0] = Layer().GetPackDialog(0);
        dialogs[1] = Layer().GetCellDialog();
        return dialogs[0] && dialogs[1] && kvtest::Framed(dialogs[0]) && kvtest::Framed(dialogs[1]);
    }));
    kvx::WaitUntilStill([&] { return std::vector<QRect>{kvx::FrameOf(dialogs[0]), kvx::FrameOf(dialogs[1])}; });
    kvx::Current()->Screenshot("tessarin-default-places-1366x768");
    const std::vector<QRect> titles = kv::MenuTitleAreas(Window());
    ASSERT_FALSE(titles.empty());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    std::map<std::string, QRect> shown;
    for (QWidget* d : dialogs) {
        SCOPED_TRACE(d->windowTitle().toStdString());
        const QRect placed = kvx::FrameOf(d);
        EXPECT_TRUE(area.contains(placed)) << ::testing::PrintToString(placed);
        for (const QRect& t : titles) {
            EXPECT_FALSE(placed.intersects(t))
                << ::testing::PrintToString(placed) << " over the titles " << ::testing::PrintToString(t);
        }
        shown[d == dialogs[0] ? "Pack1 Info" : "Cells Info"] = d->geometry();
    }
    ASSERT_NO_FATAL_FAILURE(CloseAndEnd());
    for (const auto& [section, rect] : shown)
        EXPECT_EQ(ParseRectText(GetProfileString(section, "Rect")), std::optional<QRect>(rect)) << section;
}

class TessarinDialogGroupX_1366x768 : public kvtest::TessarinX {};

// The pack and cursor dialogs left side by side on a right-hand monitor that
// is gone: they come back onto this screen together, side by side as they
// were, and none lies under another (pulled in one by one, each went to the
// screen's right edge, the shorter ones wholly under the taller).
TEST_F(TessarinDialogGroupX_1366x768, DialogsLeftSideBySideComeBackSideBySide)
{
    const char* const sections[] = {"Pack1 Info", "Pack2 Info", "Pack3 Info", "Cursor Info"};
    const auto shown = [&] {
        std::vector<QWidget*> d{Layer().GetPackDialog(0), Layer().GetPackDialog(1), Layer().GetPackDialog(2),
                                Layer().GetCursorDialog()};
        for (QWidget* w : d)
            EXPECT_TRUE(w && kvx::WaitUntil([&] { return kvtest::Framed(w); }));
        return d;
    };
    for (const char* section : sections)
        WriteProfileInt(section, "Visible", 1);
    // The sizes the dialogs keep, as a first run leaves them (once their
    // titles have got their room).
    Start();
    std::vector<QSize> sizes;
    const std::vector<QWidget*> first = shown();
    const auto sizesNow = [&] {
        std::vector<QSize> now;
        for (QWidget* d : first)
            now.push_back(d ? d->size() : QSize());
        return now;
    };
    EXPECT_TRUE(kvx::WaitUntilStill(sizesNow));
    sizes = sizesNow();
    ASSERT_NO_FATAL_FAILURE(CloseAndEnd());
    // Side by side on the monitor right of this screen, 10 pixels apart.
    std::vector<QRect> left;
    int x = 1400;
    for (std::size_t i = 0; i < 4; ++i) {
        left.push_back(QRect(QPoint(x, 40), sizes[i]));
        WriteProfileString(sections[i], "Rect", kv::placement::FormatRectText(left.back()));
        x += sizes[i].width() + 10 + 2 * 4;
    }

    Start();
    const std::vector<QWidget*> dialogs = shown();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Done once each is on the screen, beside the others as it was, and
    // where the server has it.
    kvx::WaitUntil([&] {
        for (std::size_t i = 0; i < 4; ++i)
            if (!dialogs[i] || !area.contains(kvx::FrameOf(dialogs[i]))
                || dialogs[i]->geometry().topLeft() - dialogs[0]->geometry().topLeft()
                       != left[i].topLeft() - left[0].topLeft())
                return false;
        return true;
    });
    for (QWidget* d : dialogs)
        EXPECT_TRUE(kvx::WaitUntilPlaced(d)) << d->windowTitle().toStdString();
    kvx::Current()->Screenshot("tessarin-dialogs-side-by-side-1366x768");
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(sections[i]);
        const QRect frame = kvx::FrameOf(dialogs[i]);
        EXPECT_TRUE(area.contains(frame)) << ::testing::PrintToString(frame);
        for (std::size_t j = 0; j < 4; ++j)
            if (j != i) {
                EXPECT_FALSE(kvx::FrameOf(dialogs[j]).contains(frame)) << "under " << sections[j];
            }
        if (i > 0) {
            EXPECT_EQ(dialogs[i]->geometry().topLeft() - dialogs[0]->geometry().topLeft(),
                      left[i].topLeft() - left[0].topLeft())
                << "beside the others as it was";
        }
    }
    ASSERT_NO_FATAL_FAILURE(CloseAndEnd());
    // Their places on the other monitor are kept for the day it is back.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(kv::placement::ParseRectText(GetProfileString(sections[i], "Rect")), left[i]) << sections[i];
}

class TessarinBarsX : public kvtest::TessarinX {};

// A tool bar the user dragged out of the window partly off the screen comes
// back floating, inside the screen, at the next start.
TEST_F(TessarinBarsX, AFloatingBarLeftPartlyOffTheScreenComesBackOnIt)
{
    Start();
    CClassicToolBar* bar = Layer().GetBar(ID_BAR_DIAGRAM);
    ASSERT_TRUE(bar && bar->isVisible());
    kvx::XServer& x = *kvx::Current();
    // Dragged by its handle towards the screen's lower right corner.
    const QPoint handle = bar->mapToGlobal(QPoint(bar->width() / 2, 6));
    x.MoveMouse(handle);
    kvx::RoundTrip();
    x.ButtonDown();
    for (const QPoint to : {handle + QPoint(-20, 20), QPoint(1300, 500), QPoint(1500, 850), QPoint(1580, 940)}) {
        kvx::RoundTrip();
        x.MoveMouse(to);
    }
    kvx::RoundTrip();
    x.ButtonUp();
    ASSERT_TRUE(kvx::WaitUntil([&] { return bar->isFloating(); }));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    kvx::WaitUntil([&] { return !area.contains(bar->frameGeometry()); }, 3000);
    ASSERT_FALSE(area.contains(bar->frameGeometry())) << "the drag left it partly off the screen";
    const QSize size = bar->size();
    x.Screenshot("tessarin-bar-floating-off");

    ASSERT_NO_FATAL_FAILURE(CloseAndEnd());

    Start();
    bar = Layer().GetBar(ID_BAR_DIAGRAM);
    ASSERT_TRUE(kvx::WaitUntil([&] { return bar->isFloating() && bar->isVisible(); }));
    ASSERT_TRUE(kvx::WaitUntilStill([&] { return bar->frameGeometry(); }));
    x.Screenshot("tessarin-bar-floating-back");
    EXPECT_TRUE(area.contains(bar->frameGeometry())) << ::testing::PrintToString(bar->frameGeometry());
    EXPECT_EQ(bar->size(), size);
}

} // namespace
