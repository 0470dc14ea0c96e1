/*
 * Tests the EnginePresets helpers that read and write preset fields as text. Each Parse function
 * reads space-separated fields into an array the caller already filled, overwriting only what it
 * manages to read. Each Format function writes every field back. The cases pin the rules the
 * parsers enforce: pen widths clamped to the dialogs' range, limits that are not finite numbers
 * refused, a maximum that must exceed the minimum, number parsing that ignores the locale, and an
 * admin check that compares case-sensitively.
 */
#include "AxisDefinition.h"
#include "EnginePresets.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace EnginePresets;

TEST(PresetText, AutoWindowAndGridKeepUnreadFields)
{
    int flags[3] = {1, 0, 1};
    // Only two fields are given, so the third flag keeps the 1 it had before the call.
    ParseAutoWindow("0 1", flags);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 1);
    // The 5 is stored as 1, and the third flag reads 1 afterwards, as it did before the call.
    ParseAutoWindow("5 0 -2", flags);
    EXPECT_EQ(FormatAutoWindow(flags), "1 0 1");
    // Empty text reads no field, so every flag stays as it was.
    ParseAutoWindow("", flags);
    EXPECT_EQ(FormatAutoWindow(flags), "1 0 1");

    int grid[GridFlagCount] = {};
    // The 7 is stored as 1, and the fields past the fifth keep the zeros from the initialiser.
    ParseGrid("1 0 7 0 1", grid);
    EXPECT_EQ(FormatGrid(grid), "1 0 1 0 1 0 0 0 0 0 0");
}

TEST(PresetText, GraphRangeBlocks)
{
    int idx[3][10];
    for (auto& b : idx)
        for (int& v : b)
            v = 5;
    // Blocks are split at spaces and read two digits per index. The leading 07 is refused, so
    // idx[0][0] keeps its 5. The short third block fills only its first two indices.
    ParseGraphRange("07010203040506000102 00000000000000000000 0102", idx);
    EXPECT_EQ(idx[0][0], 5); // 07 is not stored
    EXPECT_EQ(idx[0][1], 1);
    EXPECT_EQ(idx[0][6], 6);
    EXPECT_EQ(idx[1][9], 0);
    EXPECT_EQ(idx[2][0], 1);
    EXPECT_EQ(idx[2][1], 2);
    EXPECT_EQ(idx[2][2], 5); // the block ended
    // Format writes all ten indices of every block, so the short third block comes back padded
    // with the 05s it kept.
    EXPECT_EQ(FormatGraphRange(idx), "05010203040506000102 00000000000000000000 01020505050505050505");
    int back[3][10] = {};
    // Parsing the formatted text into a zeroed array and formatting it again gives the same text.
    ParseGraphRange(FormatGraphRange(idx), back);
    EXPECT_EQ(FormatGraphRange(back), FormatGraphRange(idx));
}

TEST(PresetText, PenSizesAndCap)
{
    int sizes[20];
    for (int& s : sizes)
        s = 1;
    // Reading stops at the first field that is not a number. The 4 after x is never read, and
    // sizes[3] onward keep 1.
    ParsePenSizes("2 4 3 x 4", sizes, 20);
    EXPECT_EQ(sizes[0], 2);
    EXPECT_EQ(sizes[1], 4);
    EXPECT_EQ(sizes[2], 3);
    EXPECT_EQ(sizes[3], 1); // reading stopped at x
    sizes[1] = 6;
    // The last argument caps each width on output, so the 6 is written as 4. With 0 the widths are
    // written unchanged.
    EXPECT_EQ(FormatPenSizes(sizes, 4, 4), "2 4 3 1");   // curve widths: at most 4
    EXPECT_EQ(FormatPenSizes(sizes, 4, 0), "2 6 3 1");   // cell widths as they are
}

// Hand-edited widths are brought into the range the width dialogs allow.
TEST(PresetText, PenSizesOutsideTheDialogsRangeAreClamped)
{
    // Each row is read into {2,2,2,2} and must land in 1..4. The row includes values beyond the
    // int and long range, e.g. -1 becomes 1 and 2000000000 becomes 4.
    const struct
    {
        const char* text;
        int expected[4];
    } cases[] = {
        {"-1 2000000000 0 3", {1, 4, 1, 3}},
        {"6 5 4 1", {4, 4, 4, 1}},
        {"99999999999999999999 -99999999999999999999 2 2", {4, 1, 2, 2}},
    };
    for (const auto& c : cases) {
        int sizes[4] = {2, 2, 2, 2};
        ParsePenSizes(c.text, sizes, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sizes[i], c.expected[i]) << c.text << " [" << i << "]";
    }
}

// An infinite or undefined limit leaves the range as it was.
TEST(PresetText, RangesWithLimitsThatAreNoNumbersAreRefused)
{
    // 1e999 overflows a double to infinity and is refused like the spelled-out inf.
    for (const char* text : {"0 inf 1", "-inf 5 1", "-INF INF 2", "nan 5 1", "0 nan 1", "1e999 2e999 1", "-1e999 3 1"}) {
        AxisRange r{0, 10, 1};
        ParseRange(text, r);
        EXPECT_EQ(r.min, 0) << text;
        EXPECT_EQ(r.max, 10) << text;
        EXPECT_EQ(r.set, 1) << text;
    }
}

TEST(PresetText, RangesNeedMaximumAboveMinimumAndIgnoreTheLocale)
{
    // A comma locale where the system has one; the C format must hold either way.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Two spellings of the locale name are tried. If neither exists, the test runs in the current
    // locale.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        std::setlocale(LC_NUMERIC, "de_DE.utf8");
    AxisRange r{0, 10, 1};
    // Equal minimum and maximum are refused, and the range stays 0..10.
    ParseRange("5 5 2", r);
    EXPECT_EQ(r.min, 0);
    EXPECT_EQ(r.max, 10);
    // The decimal points must parse even under a comma locale. The limits are taken, while the
    // out-of-range mode 7 is not.
    ParseRange("0.5 12.25 7", r);
    EXPECT_EQ(r.min, 0.5);
    EXPECT_EQ(r.max, 12.25);
    EXPECT_EQ(r.set, 1); // mode 7 not taken
    ParseRange("-1.5 2.5 0", r);
    EXPECT_EQ(FormatRange(r), "-1.5 2.5 0");
    r.set = -1;
    // A negative set value formats as empty text.
    EXPECT_EQ(FormatRange(r), "");
    EXPECT_EQ(RangeEntryName(7, 2), "RangeC07");
    // Restores the numeric locale so that later tests parse as before.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(PresetText, AdminPairIsCaseSensitive)
{
    // The user and the company must both match the given defaults exactly. Upper-case user text
    // fails, an empty company fails, and four empty strings are still no match.
    EXPECT_TRUE(IsAdminUser("qz", "varnhold maschinen kgaa", AdminUserDefault, AdminCompanyDefault));
    EXPECT_FALSE(IsAdminUser("QZ", "varnhold maschinen kgaa", AdminUserDefault, AdminCompanyDefault));
    EXPECT_FALSE(IsAdminUser("qz", "", AdminUserDefault, AdminCompanyDefault));
    EXPECT_FALSE(IsAdminUser("", "", "", ""));
}
