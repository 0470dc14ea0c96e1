/*
 * Checks the scanf- and printf-style helpers of FieldScan.h: field counts, widths, size letters,
 * clamping of out-of-range numbers, C-locale decimals, character and word fields, suppressed
 * fields, and the int32 conversion helpers. Table-driven cases pass text and format to ScanFields,
 * then compare the returned count and each destination. The later tests give the same input to the
 * shortcut reader ScanFieldsV and to the general reader ScanFieldsGeneralV. They require identical
 * counts, stored values and %n positions, first on fixed edge texts and charger-line shapes, then
 * on 20000 seeded random texts.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <random>
#include <string>
#include <limits>

#include "FieldScan.h"

namespace {

// One scan case. expectedCount is the value ScanFields must return, with -1 when the text ends
// before any field is read. a, b and c are the values expected in the three destinations, which
// start at zero.
struct IntCase {
    const char* text;
    const char* format;
    int expectedCount;
    int32_t a, b, c;
};

TEST(FieldScan, IntegerFieldsCountsAndWidths)
{
    // Rows cover full and partial matches, end of input against mismatch, widths, size letters,
    // signs, hex, blanks in the format, int32 clamping in both directions and an embedded NUL.
    const IntCase cases[] = {
        {"1:200:-300", "%ld:%ld:%ld", 3, 1, 200, -300},
        {"1:200", "%ld:%ld:%ld", 2, 1, 200, 0},
        {"", "%ld", -1, 0, 0, 0},            // input ends before the first field
        {"   ", "%ld", -1, 0, 0, 0},         // blanks only
        {"x", "%ld", 0, 0, 0, 0},            // mismatch is not end of input
        {"12345", "%l1d%ld", 2, 1, 2345, 0}, // size letter before the width, as Windows allows
        {"12345", "%1ld%2d", 2, 1, 23, 0},
        {"-5", "%1d", 0, 0, 0, 0},           // the sign uses up the width
        {"+7:8", "%d:%d", 2, 7, 8, 0},
        {"0A1BFF", "%02X%02X%02X", 3, 10, 27, 255},
        {"0x1F", "%x", 1, 31, 0, 0},
        {"7:", "%d:%d", 1, 7, 0, 0},         // text ends after a match: the count so far
        {"1 : 2", "%d : %d", 2, 1, 2, 0},
        {"1:2", "%d : %d", 2, 1, 2, 0},      // a format blank matches no blank as well
        {"99999999999", "%ld", 1, std::numeric_limits<int32_t>::max(), 0, 0},
        {"-99999999999999999999999", "%ld", 1, std::numeric_limits<int32_t>::min(), 0, 0},
        {"1\0" "2", "%d%d", 1, 1, 0, 0},    // an embedded NUL ends the text
    };
    // The destinations are reset to zero for every case, so a field the scan leaves alone shows as
    // 0 in the expected columns.
    for (const IntCase& c : cases) {
        int32_t a = 0, b = 0, cc = 0;
        // strlen stops at the embedded NUL, so the row whose text is "1" followed by NUL and "2"
        // gets 2 added: the view spans all three bytes. The scan must still stop at the NUL and
        // return 1.
        const std::string_view text(c.text, std::strlen(c.text) + (std::strcmp(c.text, "1") == 0 ? 2 : 0));
        EXPECT_EQ(ScanFields(text, c.format, a, b, cc), c.expectedCount) << c.text << " / " << c.format;
        EXPECT_EQ(a, c.a) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
        EXPECT_EQ(cc, c.c) << c.text;
    }
}

// "-1" read by %u wraps to 0xFFFFFFFF, and a value past the uint32 range clamps to the same
// maximum. %04X reads exactly four hex digits.
TEST(FieldScan, UnsignedFieldsWrapNegativeAndBound)
{
    uint32_t u = 0;
    EXPECT_EQ(ScanFields("-1", "%u", u), 1);
    EXPECT_EQ(u, 0xFFFFFFFFu);
    EXPECT_EQ(ScanFields("123456789012", "%u", u), 1);
    EXPECT_EQ(u, 0xFFFFFFFFu);
    EXPECT_EQ(ScanFields("FFFF", "%04X", u), 1);
    EXPECT_EQ(u, 0xFFFFu);
}

// The German locale uses a comma as its decimal point. Reading under it shows that the parser
// keeps '.' as the decimal point. The locale is saved and restored so later tests are not
// affected.
TEST(FieldScan, DoublesAreCFormatAndFinite)
{
    // The process locale must not change the decimal point.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    struct Case {
        const char* text;
        int count;
        double value;
        // The rest of the text from the offset that %n stores. nullptr means the scan fails before
        // %n, so the offset is not checked.
        const char* rest; // what %n sees after the number
    };
    const Case cases[] = {
        {"12.5:", 1, 12.5, ":"},
        {"-0.25", 1, -0.25, ""},
        {".5", 1, 0.5, ""},
        {"5.", 1, 5.0, ""},
        {"1e3", 1, 1000.0, ""},
        {"2ms", 1, 2.0, "ms"},
        {"2e", 1, 2.0, "e"},         // an 'e' without digits is not part of the number
        {"2em", 1, 2.0, "em"},
        {"nan", 0, 0.0, nullptr},    // non-finite values are not read
        {"inf", 0, 0.0, nullptr},
        {"-infinity", 0, 0.0, nullptr},
        {"1e999", 0, 0.0, nullptr},  // beyond the double range
        {"1e-999", 1, 0.0, ""},      // underflow reads as zero
        {"12,5", 1, 12.0, ",5"},
    };
    for (const Case& c : cases) {
        double v = 0.0;
        int32_t pos = -1;
        // pos starts at -1. It is only used when c.rest is set, that is, when the number was read
        // and %n stored an offset into c.text.
        const int n = ScanFields(c.text, "%lf%n", v, pos);
        EXPECT_EQ(n, c.count) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        if (c.rest) {
            // For "2ms", %n stores offset 1, so c.text + 1 is "ms". This shows exactly where the
            // number reader stopped.
            EXPECT_STREQ(c.text + pos, c.rest) << c.text;
        }
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FieldScan, CharactersAndWords)
{
    char c1 = 0, c2 = 0;
    int32_t t = 0;
    // The charger line shape: the raw character after the current, the mode, the temperature.
    EXPECT_EQ(ScanFields(":E25i", ":%c%ld%c", c1, t, c2), 3);
    EXPECT_EQ(c1, 'E');
    EXPECT_EQ(t, 25);
    EXPECT_EQ(c2, 'i');
    EXPECT_EQ(ScanFields(" x", "%c", c1), 1);
    EXPECT_EQ(c1, ' '); // %c does not skip blanks

    // Eleven bytes hold the ten characters that %10s allows plus the terminating NUL.
    char word[11];
    EXPECT_EQ(ScanFields("Output = SHORT", "Output = %10s", word), 1);
    EXPECT_STREQ(word, "SHORT");
    // With the width of 10, reading stops after 'J' even though the word goes on to 'N'.
    EXPECT_EQ(ScanFields("Output = ABCDEFGHIJKLMN", "Output = %10s", word), 1);
    EXPECT_STREQ(word, "ABCDEFGHIJ");

    // The width reads one word of at most that many characters; a small buffer cuts further.
    char small[3];
    double v = 0;
    // %lf takes "500" and stops at 'm'. %2s then takes "ms" from "msec", filling both usable bytes
    // of small.
    EXPECT_EQ(ScanFields("500msec", "%lf%2s", v, small), 2);
    EXPECT_STREQ(small, "ms");
    // The width of 80 would allow the whole word, but tiny has room for only three characters and
    // a NUL, so "abc" is stored.
    char tiny[4];
    EXPECT_EQ(ScanFields("abcdefgh", "%80s", tiny), 1);
    EXPECT_STREQ(tiny, "abc");

    // Suppressed fields are read but not counted.
    double last = 0;
    char unit[3] = {};
    // The two %*lf fields read 10 and 1 and store nothing. The count of 2 covers only last and
    // unit.
    EXPECT_EQ(ScanFields("Timebase is 10s -> 1s = 500ms", "Timebase is %*lfs -> %*lfs = %lf%2s", last, unit), 2);
    EXPECT_DOUBLE_EQ(last, 500.0);
    EXPECT_STREQ(unit, "ms");
}

TEST(FieldScan, WrongDestinationStopsTheScan)
{
    // The second %d meets a double destination. The scan stops there: it returns 1 and leaves d at
    // 0.
    double d = 0;
    int32_t i = 0;
    EXPECT_EQ(ScanFields("1 2", "%d %d", i, d), 1);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(ScanFields("1", "%d%d"), 0); // too few destinations
}

TEST(FieldScan, FormattingIsCFormat)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    // The same locale switch as the scan test: %f output must keep '.' under a comma-decimal
    // locale.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case {
        std::string got;
        const char* want;
    };
    // The cases cover width, padding, the left-justify flag, sign with zero padding, hex, %u of -1
    // wrapping to 4294967295, a literal %% and a directive with no argument.
    const Case cases[] = {
        {FormatString("%8.2f:%4ld:%6ld", 12.345, 7, -300), "   12.35:   7:  -300"},
        {FormatString("%5ld0", 0), "    00"},
        {FormatString("%.02lf", 1.05), "1.05"},
        {FormatString("%s %02u", "Terrune", 8u), "Terrune 08"},
        {FormatString("zelm%2u.%02u-%u", 7u, 30u, 6u), "zelm 7.30-6"},
        {FormatString("%g", 2.0), "2"},
        {FormatString("%g", 1.25), "1.25"},
        {FormatString("%u", -1), "4294967295"},
        {FormatString("%-4d|", 5), "5   |"},
        {FormatString("%04d", -5), "-005"},
        {FormatString("%02X", 255), "FF"},
        {FormatString("%c%c", 'a', 'b'), "ab"},
        {FormatString("100%%"), "100%"},
        {FormatString("%d"), ""}, // a missing value prints nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
    char buf[6];
    // The buffer holds five characters plus the NUL. The return of 5 is the number written, not
    // the seven digits of the full value.
    EXPECT_EQ(FormatFields(buf, sizeof buf, "%d", 1234567), 5);
    EXPECT_STREQ(buf, "12345");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FieldScan, BoundsForThirtyTwoBitFields)
{
    using namespace fieldscan;
    // NaN maps to 0, and values beyond the int32 range saturate. Truncation goes toward zero, so
    // -2.9 gives -2.
    EXPECT_EQ(TruncToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TruncToInt32(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(TruncToInt32(-1e300), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(TruncToInt32(-2.9), -2);
    // Halves round upward in value: 5.5 gives 6 but -5.5 gives -5. 0.6 / 0.1 evaluates to just
    // under 6 and still rounds to 6.
    EXPECT_EQ(RoundHalfUpToInt32(5.5), 6);
    EXPECT_EQ(RoundHalfUpToInt32(-5.5), -5);
    EXPECT_EQ(RoundHalfUpToInt32(5.4999), 5);
    EXPECT_EQ(RoundHalfUpToInt32(0.6 / 0.1), 6);
    EXPECT_EQ(ClampToInt32(1LL << 40), std::numeric_limits<int32_t>::max());
}

// The shortcuts for decimal integers and floating-point numbers against the general
// readers: every count, every stored value (bit for bit) and the reading position.
class ShortcutAgreement
{
public:
    // Ints: three int32_t; Unsigned: uint32_t, int32_t; Doubles: two doubles, int32_t;
    // Charger: the charger line's int32_t x 4, char, char, int32_t, char.
    enum class Dest { Ints, Unsigned, Doubles, Charger };

    // Runs the same text, format and destination layout through both readers and compares every
    // output. Doubles are compared by their bit patterns, so 0.0 against -0.0, or any difference
    // in the last bit, fails the check.
    static void Check(std::string_view text, std::string_view format, Dest dest)
    {
        const Outcome direct = Run(&fieldscan::ScanFieldsV, text, format, dest);
        const Outcome general = Run(&fieldscan::ScanFieldsGeneralV, text, format, dest);
        const std::string where = "text \"" + std::string(text) + "\" format \"" + std::string(format) + "\"";
        EXPECT_EQ(direct.count, general.count) << where;
        EXPECT_EQ(direct.ints[0], general.ints[0]) << where;
        EXPECT_EQ(direct.ints[1], general.ints[1]) << where;
        EXPECT_EQ(direct.ints[2], general.ints[2]) << where;
        EXPECT_EQ(direct.ints[3], general.ints[3]) << where;
        EXPECT_EQ(direct.ints[4], general.ints[4]) << where;
        EXPECT_EQ(direct.chars, general.chars) << where;
        EXPECT_EQ(direct.u, general.u) << where;
        EXPECT_EQ(direct.doubleBits[0], general.doubleBits[0]) << where;
        EXPECT_EQ(direct.doubleBits[1], general.doubleBits[1]) << where;
    }

private:
    // Everything one scan leaves behind. ints holds the five int32_t destinations, chars the three
    // char destinations, and doubleBits the raw bits of the two doubles.
    struct Outcome {
        int count;
        int32_t ints[5];
        std::string chars;
        uint32_t u;
        uint64_t doubleBits[2];
    };
    using ScanFn = int (*)(std::string_view, std::string_view, const fieldscan::ScanArg*, std::size_t);

    // Builds the destination array for the chosen layout, calls scan, and copies every destination
    // into the Outcome. Destinations not in the chosen layout keep their start values.
    static Outcome Run(ScanFn scan, std::string_view text, std::string_view format, Dest dest)
    {
        // Values that no scan produces show which fields were left untouched.
        int32_t i0 = 0x5A5A5A5A, i1 = 0x5A5A5A5A, i2 = 0x5A5A5A5A, i3 = 0x5A5A5A5A, i4 = 0x5A5A5A5A;
        char c0 = '?', c1 = '?', c2 = '?';
        uint32_t u = 0xA5A5A5A5u;
        double d0 = -777.25, d1 = -777.25;
        Outcome o{};
        if (dest == Dest::Ints) {
            const fieldscan::ScanArg args[] = {i0, i1, i2};
            o.count = scan(text, format, args, 3);
        } else if (dest == Dest::Unsigned) {
            const fieldscan::ScanArg args[] = {u, i0};
            o.count = scan(text, format, args, 2);
        } else if (dest == Dest::Doubles) {
            const fieldscan::ScanArg args[] = {d0, d1, i0};
            o.count = scan(text, format, args, 3);
        } else {
            // The order matches formats such as "%l1d:%ld:%ld:%ld%c%c%ld%c": four integers, two
            // characters, an integer, then a character.
            const fieldscan::ScanArg args[] = {i0, i1, i2, i3, c0, c1, i4, c2};
            o.count = scan(text, format, args, 8);
        }
        o.ints[0] = i0;
        o.ints[1] = i1;
        o.ints[2] = i2;
        o.ints[3] = i3;
        o.ints[4] = i4;
        o.chars = {c0, c1, c2};
        o.u = u;
        // memcpy keeps the exact bit pattern of the double, including the sign of zero.
        std::memcpy(&o.doubleBits[0], &d0, sizeof d0);
        std::memcpy(&o.doubleBits[1], &d1, sizeof d1);
        return o;
    }
};

TEST(FieldScan, IntegerShortcutAgreesWithTheGeneralReader)
{
    // The texts sit on and just past the int32 and uint32 limits and around 2^40. They also cover
    // lone and doubled signs, leading zeros, hex and exponent text that a decimal reader must stop
    // at, and multi-field separators.
    const char* texts[] = {"",           "  ",          "+",           "-",
                           "0",          "-0",          "+12",         "-12",
                           "007",        "2147483647",  "2147483648",  "-2147483648",
                           "-2147483649", "4294967295", "4294967296",  "99999999999999999999",
                           "-99999999999999999999",     "1099511627776", "1099511627777",
                           "12a",        "a12",         " \t 5",       "5 6",
                           "+-5",        "--5",         "0x10",        "1e3",
                           "12345",      "-7:8;9",      "3700;3701;",  "1:000123:52000",
                           "12345678;",  "123456789;",  "1234567;12",  "-00000012345678",
                           "+99999999",  "9/8/7/6/5/4/", "5 ;6 ;7 ;8 ;"};
    // Each text is tried with each format: with and without size letters, widths of one to three,
    // several fields, a suppressed field, and %n to compare where reading stopped.
    const char* intFormats[] = {"%d%n",    "%ld%n",  "%l1d%n", "%1d%n",    "%2d%n",       "%3ld%n",
                                "%d%d%n",  "%d %d%n", "%1ld%2d%n", "%*d%d%n", "%ld;%ld;%n", "%l1d:%ld:%ld"};
    const char* unsignedFormats[] = {"%u%n", "%2u%n", "%lu%n", "%d%n"}; // %d into a uint32_t too
    for (const char* t : texts) {
        for (const char* f : intFormats)
            ShortcutAgreement::Check(t, f, ShortcutAgreement::Dest::Ints);
        for (const char* f : unsignedFormats)
            ShortcutAgreement::Check(t, f, ShortcutAgreement::Dest::Unsigned);
    }
}

TEST(FieldScan, FloatShortcutAgreesWithTheGeneralReader)
{
    // 500 sevens go far past the double range. longFraction is 0. followed by 398 zeros and a 1,
    // so it lies deep below the smallest subnormal. The variant with a trailing 5 adds one more
    // digit.
    const std::string longNumber(500, '7');
    const std::string longFraction = "0." + std::string(398, '0') + "1";
    // The texts cover incomplete exponents, NaN and infinity spellings, hex floats, the edges of
    // the double range and of subnormals, integers around 2^53, and decimal values that are hard
    // to round correctly.
    const std::string texts[] = {
        "", " ", "+", "-", ".", "-.", "+.e1", "1", "-0", "+0", "0.0", "-0.0", "-0e5", "00012.5000",
        "1e", "1e+", "1e-", "1ex", "2em", "1E5", "1e+5", "1e-5", "2.5e-3", ".5e1", "5.e2", "e5", "-e5",
        "nan", "NaN", "inf", "-inf", "infinity", "0x1p3", "1e308", "1.7976931348623157e308", "1.8e308",
        "1e309", "-1e309", "1e-320", "4.9e-324", "2e-324", "1e-400", "-1e-400", "0e999", "0e-999",
        "123456789012345678901234567890", "9007199254740992", "9007199254740993", "9007199254740995",
        "18446744073709551615", "0.1", "0.3", "3.14159265358979323846", "1e22", "1e23", "3e23", "1e-22", "1e-23", "7e-23", "0.3e24",
        "123456789e-22", "0.000000000000000000001", "1.5;2.5", "  42", "\t-7.5x", "12,5",
        "1e0000000000000000000005", "1e99999999999999999999", "500msec", "  -.5e-2;3", longNumber,
        longFraction, longFraction + "5", "12.5:1500:-300"};
    // Widths of 1 to 5 and of 400 cut numbers at varying points. %g, %f and %le check that every
    // floating spelling reaches the same reader.
    const char* formats[] = {"%lf%n",   "%lf;%lf%n", "%3lf%n",   "%1lf%n",   "%2lf%n", "%5le%n",
                             "%g%n",    "%f%n",      "%*lf%lf%n", "%4lf%4lf%n", "%lf:%n", "%400lf%n"};
    for (const std::string& t : texts)
        for (const char* f : formats)
            ShortcutAgreement::Check(t, f, ShortcutAgreement::Dest::Doubles);
}

TEST(FieldScan, ShortcutsAgreeOnChargerLineShapes)
{
    const char* texts[] = {"1:000123:52123:1500 C025i3700;3701;", "1:000123:52123:1500:E25i", "2:1:2:3",
                           "1:1:2:3 ", "1:1:2:3:", "1:1:2:3::", "1:1:2:3: E-5 x", "12:1:2:3 C025i",
                           "-1:1:2:3 C025i", "+1:1:2:3 C025i", "1: 2 : 3:4C9", "1:2:3:4 C", "1:2:3:4 C 7i",
                           "1:2:3:4 Cx", "1:2:3:4 C99999999999i", "1:2:3:4\tC-0i", "", " ", "1",
                           "1:0x10:3:4 C5i", "1:2:3:4 C5"};
    // Charger formats with different size letters, widths on single fields, %0c, %lc, %2c and a
    // suppressed %*c, all against the same eight-destination layout.
    const char* formats[] = {"%l1d:%ld:%ld:%ld%c%c%ld%c", "%1ld:%2ld:%ld:%ld%c%c%3ld%c", "%d:%d:%d:%d%c%c%d%c",
                             "%l1d:%ld:%ld:%ld%c%0c%05ld%lc", "%l1d:%ld:%ld:%ld%2c%c%ld%c",
                             "%l1d:%ld:%ld:%ld%*c%c%ld%c%c"};
    for (const char* t : texts)
        for (const char* f : formats)
            ShortcutAgreement::Check(t, f, ShortcutAgreement::Dest::Charger);
    // A width on a floating-point field.
    for (const char* t : {"12.5:3", "-1.25e2", "1e5", " 7"})
        for (const char* f : {"%2lf%n", "%3f%n", "%0lf%n", "%4lf:%lf%n"})
            ShortcutAgreement::Check(t, f, ShortcutAgreement::Dest::Doubles);
}

TEST(FieldScan, ShortcutsAgreeOnRandomNumberText)
{
    // Short texts from the characters that matter to number reading, under a fixed seed.
    const char alphabet[] = " +-.0123456789eEx;:";
    const char digitHeavy[] = "01234567899999;-"; // long digit runs, up to past the integer cap
    const char* intFormats[] = {"%d%n", "%2d%n", "%d;%d%n", "%ld%1d%n"};
    const char* unsignedFormats[] = {"%u%n", "%3u%n"};
    const char* floatFormats[] = {"%lf%n", "%3lf%n", "%lf;%lf%n", "%4le%n"};
    // The fixed seed makes every run produce the same 20000 texts, so a failure can be reproduced.
    std::mt19937 random(12122026);
    for (int i = 0; i < 20000; ++i) {
        const bool digits = i % 2 == 1;
        // Odd rounds use the digit-heavy set with texts up to 23 characters long. Even rounds use
        // the general set with up to 13 characters. A length of zero gives an empty text.
        std::string text(random() % (digits ? 24 : 14), ' ');
        for (char& c : text)
            c = digits ? digitHeavy[random() % (sizeof digitHeavy - 1)] : alphabet[random() % (sizeof alphabet - 1)];
        ShortcutAgreement::Check(text, intFormats[i % 4], ShortcutAgreement::Dest::Ints);
        ShortcutAgreement::Check(text, unsignedFormats[i % 2], ShortcutAgreement::Dest::Unsigned);
        ShortcutAgreement::Check(text, floatFormats[i % 4], ShortcutAgreement::Dest::Doubles);
        // A charger line with a few characters changed, dropped or added.
        std::string line = "1:000123:52123:1500 C025i";
        // One to three random edits. Each one overwrites, erases or inserts one character from the
        // set in the string literal below, at a random position.
        for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
            const std::size_t at = random() % line.size();
            const char c = "Ci:-+ 19e"[random() % 9];
            const int how = static_cast<int>(random() % 3);
            if (how == 0)
                line[at] = c;
            else if (how == 1)
                line.erase(at, 1);
            else
                line.insert(at, 1, c);
        }
        ShortcutAgreement::Check(line, "%l1d:%ld:%ld:%ld%c%c%ld%c", ShortcutAgreement::Dest::Charger);
        // Stops after the first failing round so that one disagreement does not flood the output
        // with thousands of failures.
        if (HasFailure())
            break;
    }
}

} // namespace
