#include "ScreenFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A stored place comes back as the window system's placement gives it: cut
// to the area where it is larger, then moved the least that brings it in.
TEST(ScreenFit, FitIntoAreaCutsThenMovesTheLeast)
{
    const QRect area(0, 0, 1600, 968);
    struct Case {
        const char* what;
        QRect in, out;
    } cases[] = {
        {"inside stays", QRect(40, 30, 800, 600), QRect(40, 30, 800, 600)},
        {"exactly the area stays", area, area},
        {"from a larger monitor", QRect(40, 30, 2560, 1400), QRect(0, 0, 1600, 968)},
        {"below the bottom edge", QRect(100, 3000, 800, 600), QRect(100, 368, 800, 600)},
        {"title bar above the screen", QRect(0, -10, 640, 480), QRect(0, 0, 640, 480)},
        {"left of the screen", QRect(-5000, 100, 700, 500), QRect(0, 100, 700, 500)},
        {"huge and far off", QRect(-5000, -5000, 99999, 99999), area},
        {"taller only", QRect(300, 200, 500, 1200), QRect(300, 0, 500, 968)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::FitIntoArea(c.in, area), c.out) << c.what;
    EXPECT_EQ(kv::FitIntoArea(QRect(1, 2, 3, 4), QRect()), QRect(1, 2, 3, 4)) << "no area, no change";
    // An area that does not start at the origin (a second monitor, a panel on the left).
    EXPECT_EQ(kv::FitIntoArea(QRect(1500, 100, 800, 600), QRect(1600, 0, 1280, 1024)),
              QRect(1600, 100, 800, 600));
}

// Every window inside its area, none wholly over or under another.
void ExpectReachable(const std::vector<QRect>& placed, const std::vector<QRect>& areas)
{
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_TRUE(std::any_of(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(placed[i]); }))
            << i << " " << ::testing::PrintToString(placed[i]);
        for (std::size_t j = 0; j < placed.size(); ++j)
            if (j != i) {
                EXPECT_FALSE(placed[j].contains(placed[i])) << i << " under " << j;
            }
    }
}

// Windows left side by side on a monitor that is gone come back together:
// one offset for all keeps their arrangement, and no window ends up wholly
// under another, as it did when each was pulled in on its own.
TEST(ScreenFit, WindowsKeptTogetherComeBackTogether)
{
    const std::vector<QRect> laptop{QRect(0, 0, 1366, 736)};
    struct Case {
        const char* what;
        std::vector<QRect> areas;
        std::vector<QRect> in;
        bool arranged; // every moved window kept its place beside the others
    } cases[] = {
        {"three info windows side by side on a right-hand monitor",
         laptop,
         {QRect(1700, 40, 150, 640), QRect(1860, 40, 150, 640), QRect(2020, 40, 150, 400)},
         true},
        {"panes below each other, off the bottom",
         laptop,
         {QRect(300, 900, 400, 300), QRect(300, 1210, 400, 200)},
         true},
        {"a group wider than the screen keeps its left part",
         laptop,
         {QRect(2000, 100, 900, 400), QRect(2950, 100, 900, 400), QRect(3900, 100, 900, 400)},
         false},
        {"two monitors left, windows off both",
         {QRect(0, 0, 1366, 736), QRect(1366, 0, 1280, 992)},
         {QRect(-900, 100, 300, 300), QRect(-590, 100, 300, 300), QRect(2800, 200, 200, 500), QRect(3010, 200, 200, 500)},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QRect> out = kv::FitTogetherIntoAreas(c.in, c.areas, 24);
        ASSERT_EQ(out.size(), c.in.size());
        ExpectReachable(out, c.areas);
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].size(), c.in[i].size()) << i << " no smaller than it was";
            if (c.arranged && i > 0 && kv::AreaFor(c.in[i], c.areas) == kv::AreaFor(c.in[0], c.areas)) {
                EXPECT_EQ(out[i].topLeft() - out[0].topLeft(), c.in[i].topLeft() - c.in[0].topLeft()) << i;
            }
        }
    }
}

TEST(ScreenFit, WindowsOnTheScreenStayAndNoneComesBackOverThem)
{
    const std::vector<QRect> areas{QRect(0, 0, 1366, 736)};
    const QRect stays(1216, 40, 150, 640);
    // Pulled to the right edge on its own, the second would lie exactly over the first.
    const std::vector<QRect> out = kv::FitTogetherIntoAreas({stays, QRect(1900, 40, 150, 640)}, areas, 24);
    EXPECT_EQ(out[0], stays);
    ExpectReachable(out, areas);
    // A window that fits the area only just cannot move: it stays as it came.
    const QRect whole(0, 0, 1366, 736);
    const std::vector<QRect> full = kv::FitTogetherIntoAreas({whole, QRect(2000, 0, 1366, 736)}, areas, 24);
    EXPECT_EQ(full[0], whole);
    EXPECT_EQ(full[1], whole);
    // No screens: nothing to fit to.
    EXPECT_EQ(kv::FitTogetherIntoAreas({QRect(5000, 5000, 10, 10)}, {}, 24), std::vector<QRect>{QRect(5000, 5000, 10, 10)});
}

TEST(ScreenFit, TheClientOfAFrameLeavesTheMargins)
{
    EXPECT_EQ(kv::ClientOfFrame(QRect(10, 10, 640, 480), QMargins(1, 24, 1, 1)), QRect(11, 34, 638, 455));
}

} // namespace
