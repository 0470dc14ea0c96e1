#include "ScreenFit.h"

#include <gtest/gtest.h>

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

TEST(ScreenFit, TheClientOfAFrameLeavesTheMargins)
{
    EXPECT_EQ(kv::ClientOfFrame(QRect(10, 10, 640, 480), QMargins(1, 24, 1, 1)), QRect(11, 34, 638, 455));
}

} // namespace
