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

// The windows of each row, left to right, stand as they stood to each other.
void ExpectRowsKept(const std::vector<QRect>& in, const std::vector<QRect>& out,
                    const std::vector<std::vector<std::size_t>>& rows)
{
    for (const auto& row : rows)
        for (std::size_t i : row)
            EXPECT_EQ(out[i].topLeft() - out[row.front()].topLeft(), in[i].topLeft() - in[row.front()].topLeft())
                << i << " beside " << row.front() << " as it stood";
}

// Two rows of info windows on a monitor that went, the laptop too low for
// them one above the other: windows that stood apart stay apart (the lower
// row moves up below the short windows, or goes beside the upper row), each
// row as it stood.
TEST(ScreenFit, RowsTooHighForTheScreenComeSideBySideWithoutCoveringEachOther)
{
    const std::vector<QRect> laptop{QRect(0, 0, 1366, 736)};
    const QSize pack1(154, 529), pack(154, 265), cursor(158, 315), online(402, 200);
    struct Case {
        const char* what;
        std::vector<QRect> in;
        std::vector<std::vector<std::size_t>> rows;
    } cases[] = {
        {"the lower row under the tall window and the short ones",
         {QRect(QPoint(1700, 110), pack1), QRect(QPoint(1857, 110), pack), QRect(QPoint(2014, 110), pack),
          QRect(QPoint(1700, 680), cursor), QRect(QPoint(1860, 680), online)},
         {{0, 1, 2}, {3, 4}}},
        {"the lower row only under the short windows, beside the tall one",
         {QRect(QPoint(1700, 110), pack1), QRect(QPoint(1857, 110), pack), QRect(QPoint(2014, 110), pack),
          QRect(QPoint(1857, 680), cursor), QRect(QPoint(2017, 680), online)},
         {{0, 1, 2}, {3, 4}}},
        {"three rows, a floating bar in the first: the second fits below, the third goes beside",
         {QRect(QPoint(1700, 40), pack1), QRect(QPoint(1857, 40), pack), QRect(QPoint(2014, 40), pack),
          QRect(2175, 60, 490, 39), QRect(QPoint(1857, 420), cursor), QRect(QPoint(2017, 420), online),
          QRect(1700, 800, 392, 205)},
         {{0, 1, 2, 3}, {4, 5}, {6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QRect> out = kv::FitTogetherIntoAreas(c.in, laptop, 24);
        ASSERT_EQ(out.size(), c.in.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_TRUE(laptop.front().contains(out[i])) << i << " " << ::testing::PrintToString(out[i]);
            EXPECT_EQ(out[i].size(), c.in[i].size()) << i;
            for (std::size_t j = i + 1; j < out.size(); ++j)
                EXPECT_FALSE(out[i].intersects(out[j]))
                    << i << " over " << j << ": " << ::testing::PrintToString(out[i]) << " "
                    << ::testing::PrintToString(out[j]);
        }
        ExpectRowsKept(c.in, out, c.rows);
    }
}

// Rows the laptop has no room for, however they are put: the windows of a
// row stay side by side in their order, each showing its start, and use the
// whole width, so that they cover each other as little as it allows.
TEST(ScreenFit, RowsTheScreenHasNoRoomForStaySideBySideAndUseAllOfIt)
{
    const std::vector<QRect> laptop{QRect(0, 0, 1366, 736)};
    const std::vector<QRect> in{QRect(1400, 40, 168, 640), QRect(1578, 40, 168, 300), QRect(1756, 40, 150, 500),
                                QRect(1916, 40, 700, 300), QRect(2626, 40, 400, 300), QRect(1400, 700, 700, 400),
                                QRect(2110, 700, 700, 400)};
    const std::vector<QRect> out = kv::FitTogetherIntoAreas(in, laptop, 24);
    ExpectReachable(out, laptop);
    for (std::size_t i : {1, 2, 3, 4, 6})
        EXPECT_LT(out[i - 1].left(), out[i].left()) << i << " right of the one before it";
    QRect bounds;
    for (const QRect& r : out)
        bounds |= r;
    EXPECT_EQ(bounds.left(), laptop.front().left()) << "from one edge of the screen";
    EXPECT_EQ(bounds.right(), laptop.front().right()) << "to the other";
}

// A window that has to move keeps off `keepClear` (the program's menu
// titles) where the area has room elsewhere, and off the windows that
// stayed; where there is no room, it still comes onto the area.
TEST(ScreenFit, AWindowThatHasToMoveKeepsOffTheMenusWhereThereIsRoom)
{
    const std::vector<QRect> laptop{QRect(0, 0, 1366, 736)};
    const QRect menu(105, 20, 300, 19);
    // Pack1 and Pack2 stay; the others stood where only the left is free.
    const std::vector<QRect> stayed{QRect(1000, 18, 154, 529), QRect(1157, 18, 154, 265), QRect(1157, 300, 154, 420),
                                    QRect(840, 18, 158, 640), QRect(420, 18, 402, 700)};
    std::vector<QRect> in{QRect(1314, 18, 154, 209)};
    in.insert(in.end(), stayed.begin(), stayed.end());
    const QRect without = kv::FitTogetherIntoAreas(in, laptop, 24).front();
    ASSERT_TRUE(without.intersects(menu)) << "the least move alone goes over the menu: "
                                          << ::testing::PrintToString(without);
    const std::vector<QRect> out = kv::FitTogetherIntoAreas(in, laptop, 24, {menu});
    EXPECT_TRUE(laptop.front().contains(out.front())) << ::testing::PrintToString(out.front());
    EXPECT_FALSE(out.front().intersects(menu)) << ::testing::PrintToString(out.front());
    for (std::size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(out[i], in[i]) << i << " stays";
        EXPECT_FALSE(out.front().intersects(out[i])) << "over " << i;
    }
    // A screen with room only on the menu: there it goes, whole.
    const std::vector<QRect> small{QRect(0, 0, 420, 260)};
    const std::vector<QRect> squeezed = kv::FitTogetherIntoAreas({QRect(500, 18, 154, 209)}, small, 24, {menu});
    EXPECT_TRUE(small.front().contains(squeezed.front())) << ::testing::PrintToString(squeezed.front());
}

// Where no way of bringing the group in as it stood keeps it off what it
// stood apart from, the row (else the window) that covers goes where the
// laptop has room: a floating bar off Cursor Info that stayed on the
// laptop, a lower row off the row above it.
TEST(ScreenFit, AWindowEveryWayLeavesOverAnotherGoesWhereThereIsRoom)
{
    const std::vector<QRect> laptop{QRect(0, 0, 1366, 736)};
    struct Case {
        const char* what;
        std::vector<QRect> in;
    } cases[] = {
        {"packs in a row, the bar far right at the height of Cursor Info, which stays on the laptop",
         {QRect(1446, 26, 154, 529), QRect(1606, 26, 154, 365), QRect(1766, 26, 154, 205), QRect(493, 55, 189, 315),
          QRect(2657, 392, 402, 200), QRect(2569, 88, 248, 31)}},
        {"packs and a bar in a row, Cursor Info and Online Data below, too tall and too wide to go beside",
         {QRect(1700, 40, 160, 540), QRect(1870, 40, 160, 260), QRect(2040, 40, 160, 260), QRect(1870, 310, 160, 480),
          QRect(2040, 310, 400, 195), QRect(2262, 41, 487, 39)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QRect> out = kv::FitTogetherIntoAreas(c.in, laptop, 24);
        ASSERT_EQ(out.size(), c.in.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_TRUE(laptop.front().contains(out[i])) << i << " " << ::testing::PrintToString(out[i]);
            EXPECT_EQ(out[i].size(), c.in[i].size()) << i;
            if (laptop.front().contains(c.in[i])) {
                EXPECT_EQ(out[i], c.in[i]) << i << " stays where it was";
            }
            for (std::size_t j = i + 1; j < out.size(); ++j)
                EXPECT_FALSE(out[i].intersects(out[j]))
                    << i << " over " << j << ": " << ::testing::PrintToString(out[i]) << " "
                    << ::testing::PrintToString(out[j]);
        }
    }
}

TEST(ScreenFit, TheClientOfAFrameLeavesTheMargins)
{
    EXPECT_EQ(kv::ClientOfFrame(QRect(10, 10, 640, 480), QMargins(1, 24, 1, 1)), QRect(11, 34, 638, 455));
}

} // namespace
