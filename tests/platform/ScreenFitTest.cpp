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
        {"a group wider than the screen overlaps in its order",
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

// Two-monitor layouts brought onto the laptop's screen alone (1366x768 with
// its panel): whatever the layout, windows that were side by side come back
// side by side, in their order, none over another; windows that stood
// together keep their distances.
TEST(ScreenFit, EveryLayoutOfWindowsSideBySideComesBackSideBySide)
{
    const std::vector<QRect> laptop{QRect(0, 0, 1366, 736)};
    const QSize pack1(168, 640), pack(168, 300), cursor(150, 500);
    struct Case {
        const char* what;
        std::vector<QRect> in;
        // Pairs of windows that stood together and keep their distance.
        std::vector<std::pair<int, int>> together;
    } cases[] = {
        {"one straddling the seam, two far right on the large monitor",
         {QRect(QPoint(1300, 40), pack), QRect(QPoint(3000, 40), pack1), QRect(QPoint(3178, 40), pack)},
         {{1, 2}}},
        {"one straddling the seam, two just right of it",
         {QRect(QPoint(1250, 40), pack), QRect(QPoint(1428, 40), pack1), QRect(QPoint(1606, 40), pack)},
         {{0, 1}, {1, 2}}},
        {"two at the far left and two at the far right of the large monitor",
         {QRect(QPoint(1400, 40), pack1), QRect(QPoint(1578, 40), pack), QRect(QPoint(3000, 40), pack),
          QRect(QPoint(3160, 40), cursor)},
         {{0, 1}, {2, 3}}},
        {"a column below the laptop's screen, off the large monitor's bottom",
         {QRect(1500, 800, 168, 220), QRect(1500, 1030, 168, 220), QRect(1500, 1260, 168, 220)},
         {{0, 1}, {1, 2}}},
        {"on a monitor left of the laptop and on one right of it",
         {QRect(QPoint(-1800, 40), pack), QRect(QPoint(-1622, 40), pack1), QRect(QPoint(2000, 40), pack),
          QRect(QPoint(2178, 40), cursor)},
         {{0, 1}, {2, 3}}},
        {"one left on the laptop, the rest on the large monitor in a row",
         {QRect(QPoint(1180, 40), pack1), QRect(QPoint(1700, 40), pack), QRect(QPoint(1878, 40), pack),
          QRect(QPoint(2056, 40), cursor)},
         {{1, 2}, {2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QRect> out = kv::FitTogetherIntoAreas(c.in, laptop, 24);
        ASSERT_EQ(out.size(), c.in.size());
        ExpectReachable(out, laptop);
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].size(), c.in[i].size()) << i;
            if (laptop.front().contains(c.in[i])) {
                EXPECT_EQ(out[i], c.in[i]) << i << " stays where it was";
            }
            for (std::size_t j = 0; j < out.size(); ++j) {
                if (j == i)
                    continue;
                const bool sideBySide = c.in[i].right() < c.in[j].left();
                const bool below = c.in[i].bottom() < c.in[j].top();
                if (!sideBySide && !below)
                    continue;
                EXPECT_FALSE(out[i].intersects(out[j]))
                    << i << " over " << j << ": " << ::testing::PrintToString(out[i]) << " "
                    << ::testing::PrintToString(out[j]);
                // A window that stayed is not moved to keep the order.
                const bool moved = !laptop.front().contains(c.in[i]) && !laptop.front().contains(c.in[j]);
                if (sideBySide && moved) {
                    EXPECT_LT(out[i].right(), out[j].left()) << i << " still left of " << j;
                }
                if (below && moved) {
                    EXPECT_LT(out[i].bottom(), out[j].top()) << i << " still above " << j;
                }
            }
        }
        for (const auto& [a, b] : c.together)
            EXPECT_EQ(out[b].topLeft() - out[a].topLeft(), c.in[b].topLeft() - c.in[a].topLeft()) << a << ", " << b;
    }
}

// A row longer than the screen cannot come back without overlapping: the
// windows keep their order, each showing its start beside the one before.
TEST(ScreenFit, ARowLongerThanTheScreenComesBackInItsOrder)
{
    const std::vector<QRect> laptop{QRect(0, 0, 1366, 736)};
    const std::vector<QRect> in{QRect(1400, 40, 168, 640), QRect(1578, 40, 168, 300), QRect(1756, 40, 168, 300),
                                QRect(1934, 40, 150, 500), QRect(2094, 40, 700, 300), QRect(2804, 40, 400, 300)};
    const std::vector<QRect> out = kv::FitTogetherIntoAreas(in, laptop, 24);
    ExpectReachable(out, laptop);
    for (std::size_t i = 1; i < out.size(); ++i)
        EXPECT_LT(out[i - 1].left(), out[i].left()) << i;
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
