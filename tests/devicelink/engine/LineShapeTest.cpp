/*
 * Checks how LineDispatch recognizes online-data lines and how PackRecords builds a pack's status
 * text. The LineDispatch calls take a line and report the output or pack it names: status lines,
 * header lines, a Classify that sorts any line under a given mode, and an edit that writes a cell
 * count into a header. PackRecords::FormatStatus turns time, capacity, energy and voltage into one
 * text, and AppendStatus attaches that text to a header. Each test feeds fixed input and compares
 * exact results, with 0 or LineNone meaning no match.
 */
#include "LineDispatch.h"
#include "PackRecords.h"

#include <gtest/gtest.h>

#include <clocale>

#include <cstring>
#include <limits>
#include <string>

using namespace LineDispatch;

namespace {
int Header(const std::string& s) { return MatchHeaderLine(s.c_str(), static_cast<int>(s.size())); }
// Pads with c or cuts to exactly n characters, so tests control the length the header window
// depends on.
std::string PadLine(std::string s, size_t n, char c = '.') { s.resize(n, c); return s; }
}

TEST(LineShape, StatusLineNamesItsOutput)
{
    // The output comes from the digit after "(A" and must be 1 to 3, and the word after "Akku_"
    // must start with the given word.
    EXPECT_EQ(MatchStatusLine("(A2) Akku_leer", "leer"), 2);
    EXPECT_EQ(MatchStatusLine("(A3) Akku_voll xyz", "voll"), 3);
    EXPECT_EQ(MatchStatusLine("(A1) Akku_dran", "leer"), 0);
    EXPECT_EQ(MatchStatusLine("A1) Akku_dran", "dran"), 0);
    EXPECT_EQ(MatchStatusLine("(A4) Akku_dran", "dran"), 0);
    EXPECT_EQ(MatchStatusLine("(A1) Akku_abcdefghijklmnop", "abcdefghijklmno"), 0); // word too long

    // All status words at once: the output and which word matched.
    int word = -1;
    // The index tells which word matched: voll 3, leer 1, a word starting with ab 2; with no match
    // it is left untouched, and a null pointer is accepted.
    EXPECT_EQ(MatchStatusWords("(A3) Akku_voll", &word), 3);
    EXPECT_EQ(word, 3);
    EXPECT_EQ(MatchStatusWords("(A2) Akku_leer", &word), 2);
    EXPECT_EQ(word, 1);
    EXPECT_EQ(MatchStatusWords("(A1) Akku_abgeschaltet", &word), 1); // "ab" is a prefix match
    EXPECT_EQ(word, 2);
    word = -1;
    EXPECT_EQ(MatchStatusWords("(A1) Akku_laden", &word), 0);
    EXPECT_EQ(word, -1);
    EXPECT_EQ(MatchStatusWords("(A2) Akku_dran", nullptr), 2);
}

TEST(LineShape, HeaderLineLengthWindowAndPackWords)
{
    // "Pack 2" at column 12 in a line of 35 characters.
    std::string h = PadLine("* 12.12.26  Pack 2", 35);
    // Only headers of 35 to 68 characters are looked at.
    EXPECT_EQ(Header(h), 2);
    EXPECT_EQ(Header(PadLine("* 12.12.26  Pack 2", 34)), 0);
    EXPECT_EQ(Header(PadLine("* 12.12.26  Pack 2", 69)), 0);
    EXPECT_EQ(Header(PadLine("* 12.12.26  Pack 2", 68)), 2);
    // Words are tried in order: "Akku3" found although "Bat1" comes later.
    EXPECT_EQ(Header(PadLine("* 1234567Bat1 Akku3", 40)), 3);
    // Outside the searched columns a pack word is not seen, the OnLine form is.
    EXPECT_EQ(Header(PadLine("* ab", 40, ' ') + "Pack1"), 0);
    // The OnLine form takes the digit right after batt; another word there names no pack.
    EXPECT_EQ(Header(PadLine("* OnLine batt2 12 rest", 40, ' ')), 2);
    EXPECT_EQ(Header(PadLine("* OnLine xxxx2 12 rest", 40, ' ')), 0);
}

TEST(LineShape, Classification)
{
    struct Case
    {
        std::string line;
        int mode;
        LineKind kind;
        int output;
    } cases[] = {
        {"(A2) Akku_leer", -1, LineStatus, 2},
        {"(A2) Akku_nix", -1, LineStatus, 0},
        {"*2Z14", -1, LineCellCount, 2},
        {"*5Z14", -1, LineCellCount, 0},
        {"* Output = ASCII", -1, LineComment, 0},
        {"*x", -1, LineNone, 0},
        {"1:" + std::string(18, '0'), -1, LineNone, 0},    // 20 characters
        {"1:" + std::string(19, '0'), -1, LineChargerData, 1},
        {"3:" + std::string(170, '0'), -1, LineChargerData, 3},
        {"1:" + std::string(171, '0'), -1, LineNone, 0},   // 173 characters
        {"2:" + std::string(30, '0'), 1, LineControllerRecord, 1}, // SHORT mode: a controller record
        {"2:" + std::string(14, '0'), 1, LineNone, 0},     // too short for SHORT, no charger line there
        {"4:" + std::string(30, '0'), -1, LineNone, 0},
        {"   12.50:  10:   200: 25:12000:  5000: 4000: 30: 25;", 0, LineControllerRecord, 1},
        {"   12.50:  10:   200: 25:12000:  5000: 4000: 30: 25;", -1, LineNone, 0},
        {"A0102030400050006070", 1, LineControllerRecord, 1},
        {"A01020304000500060", 1, LineControllerRecord, 1},
        {"A0102030400050006", 1, LineNone, 0},
        {"x", -1, LineNone, 0},
    };
    // Charger data needs "n:" with n from 1 to 3 and 21 to 172 characters in all; a
    // colon-separated value line is a record only in mode 0, an A line only in mode 1 and with 18
    // or 20 characters, not 17.
    for (const auto& c : cases) {
        // Starting at -1 shows Classify stores the output even when it returns LineNone.
        int out = -1;
        EXPECT_EQ(Classify(c.line.c_str(), static_cast<int>(c.line.size()), c.mode, &out), c.kind) << c.line;
        EXPECT_EQ(out, c.output) << c.line;
    }
}

TEST(LineShape, CellCountEditsTheHeaderText)
{
    char text[128];
    int pack = 0;
    std::strcpy(text, "* Some charger text 12Z");
    // The two digits before Z are replaced by the count, and the pack stays 0.
    EXPECT_TRUE(ApplyCellCountToHeaderText(text, 14, &pack));
    EXPECT_STREQ(text, "* Some charger text 14Z");
    EXPECT_EQ(pack, 0);

    std::strcpy(text, "* OnLine Pack2 12 more");
    EXPECT_TRUE(ApplyCellCountToHeaderText(text, 7, &pack));
    // In the OnLine form the count fills a right-aligned two-character field, so 7 becomes " 7",
    // and the pack digit is reported.
    EXPECT_STREQ(text, "* OnLine Pack2  7 more");
    EXPECT_EQ(pack, 2);

    std::strcpy(text, "short 12Z");
    EXPECT_FALSE(ApplyCellCountToHeaderText(text, 14, &pack)); // 12 characters or fewer
    std::strcpy(text, "* OnLine Pack2 12 more");
    pack = 0;
    EXPECT_FALSE(ApplyCellCountToHeaderText(text, 41, &pack)); // more than 40 cells
    EXPECT_STREQ(text, "* OnLine Pack2 12 more");
}

TEST(PackStatus, FormatsTimeCapacityEnergyAndVoltage)
{
    char out[128];
    PackRecords::StatusValues v;
    // 65.5 s is one minute and 5.5 s; time base 0.5 shows two decimals, 0.0 drops them. Energy and
    // voltage are shown divided by 1000, so 13200 becomes 13.20.
    v.timeSeconds = 65.5;
    v.capacity = 1200;
    v.energy = 13200;
    v.averageVoltage = 11000;
    EXPECT_STREQ(PackRecords::FormatStatus(out, sizeof out, v, 0.5),
                 "t[min]:1:05.50  C[mAh]:1200  E[Wh]:13.20 Uavg[V]:11.000");
    EXPECT_STREQ(PackRecords::FormatStatus(out, sizeof out, v, 0.0),
                 "t[min]:1:05  C[mAh]:1200  E[Wh]:13.20 Uavg[V]:11.000");
    v.timeSeconds = PackRecords::NoValue;
    v.ticks = 50; // ticks times the time base
    // 50 ticks times 0.5 give 25 s, which under a minute is written as t[sec].
    EXPECT_STREQ(PackRecords::FormatStatus(out, sizeof out, v, 0.5),
                 "t[sec]:25.00  C[mAh]:1200  E[Wh]:13.20 Uavg[V]:11.000");
    v.timeSeconds = 1e300; // a runaway time gives sane whole numbers
    // The time is held at 1e15 seconds, and 1e15 / 60 is 16666666666666 minutes with 40 seconds
    // over.
    EXPECT_EQ(std::string(PackRecords::FormatStatus(out, sizeof out, v, 0.5)).rfind("t[min]:16666666666666:40.00 ", 0),
              0u)
        << out;
    v.timeSeconds = PackRecords::NoValue;
    v.capacity = 1e300; // a runaway value stays inside the buffer
    PackRecords::FormatStatus(out, sizeof out, v, 0.5);
    EXPECT_LT(std::strlen(out), sizeof out);
}

TEST(PackStatus, TimesThatAreNoNumberStayWithinTheBound)
{
    // A garbled line can bring a tick count or time that is not a number or
    // infinite; it is held at the bound before the whole-number conversions,
    // not turned into whatever the processor makes of it.
    struct Case
    {
        const char* what;
        double timeSeconds;
        double ticks;
        double timebase;
        const char* time;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"NaN ticks, valid time base", PackRecords::NoValue, nan, 0.5, "t[min]:-16666666666666:-40.00"},
        {"NaN ticks, no time base", PackRecords::NoValue, nan, 0.0, "t[min]:-16666666666666:-40"},
        {"NaN time in seconds: the ticks count", nan, 50, 0.5, "t[sec]:25.00"},
        {"infinite ticks", PackRecords::NoValue, inf, 0.0, "t[min]:16666666666666:40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char out[128];
        PackRecords::StatusValues v;
        v.timeSeconds = c.timeSeconds;
        v.ticks = c.ticks;
        v.capacity = 1200;
        v.energy = 13200;
        v.averageVoltage = 11000;
        EXPECT_EQ(std::string(PackRecords::FormatStatus(out, sizeof out, v, c.timebase)),
                  std::string(c.time) + "  C[mAh]:1200  E[Wh]:13.20 Uavg[V]:11.000");
    }
}

TEST(PackStatus, NumbersStayInTheCFormatUnderAnyLocale)
{
    // The status ends up in the pack file's header; a comma locale must not
    // change it.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because the next setlocale call may overwrite the string it returned.
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale here";
    char out[128];
    PackRecords::StatusValues v;
    v.timeSeconds = 12.5;
    v.capacity = 1200;
    v.energy = 13200;
    v.averageVoltage = 11000;
    PackRecords::FormatStatus(out, sizeof out, v, 0.5);
    // Restored before the check, so a failure cannot leave the comma locale to later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_STREQ(out, "t[sec]:12.50  C[mAh]:1200  E[Wh]:13.20 Uavg[V]:11.000");
}

TEST(PackStatus, AppendRules)
{
    char text[128];
    const char* status = "t[min]:1:05  C[mAh]:1";
    std::string sixty = "*" + std::string(59, 'a');
    std::strcpy(text, sixty.c_str());
    // The leading star becomes a space and the status follows two spaces; a second append is
    // refused and changes nothing.
    ASSERT_TRUE(PackRecords::AppendStatus(text, sizeof text, status, true));
    EXPECT_EQ(std::string(text), " " + std::string(59, 'a') + "  " + status);
    std::string once = text;
    EXPECT_FALSE(PackRecords::AppendStatus(text, sizeof text, status, true));
    EXPECT_EQ(std::string(text), once);

    std::strcpy(text, "t[min]:0:01  C[mAh]:0");
    EXPECT_FALSE(PackRecords::AppendStatus(text, sizeof text, status, true)); // already has a status
    std::strcpy(text, "*x");
    // With the last argument false, the star is still replaced and two spaces added, but no status
    // is written and the call returns false.
    EXPECT_FALSE(PackRecords::AppendStatus(text, sizeof text, status, false));
    EXPECT_STREQ(text, " x  ");
    std::strcpy(text, std::string(61, ' ').c_str());
    // A text of 61 spaces is refused, as is a null buffer.
    EXPECT_FALSE(PackRecords::AppendStatus(text, sizeof text, status, true));
    EXPECT_FALSE(PackRecords::AppendStatus(nullptr, 0, status, true));
}
