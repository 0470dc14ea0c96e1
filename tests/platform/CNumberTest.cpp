/*
 * Tests that the kv number helpers format and parse with a '.' decimal point whatever LC_NUMERIC
 * says, and that strict parsing rejects leftover text, out-of-range values and empty input. They
 * also check that long formatted output comes back whole. A fixture switches to a German locale so
 * the C library itself writes a comma, and skips the test when that locale is missing.
 */
#include "CNumber.h"
#include <gtest/gtest.h>
#include <clocale>
#include <cstdio>
#include <string>

namespace {

// Switches LC_NUMERIC to German for one test and restores it afterwards.
class GermanNumericLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name is copied into a string because the pointer setlocale returns may be
        // overwritten by the next setlocale call, and TearDown restores from this copy.
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        // Systems spell the UTF-8 locale name either way, so both are tried before skipping.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
            GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    std::string previous_;
};

TEST_F(GermanNumericLocale, FormattingAndParsingStayInCFormat)
{
    // The C library itself now uses the decimal comma: that is what the helpers guard against.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", 12.345);
    ASSERT_STREQ(buf, "12,345");

    EXPECT_EQ(kv::FormatC("%.3lf", 12.345), "12.345");
    EXPECT_EQ(kv::FormatC("%d;%.1f;%s", -7, 0.25, "x"), "-7;0.2;x");
    EXPECT_EQ(kv::FixedC(-3.5, 2), "-3.50");
    EXPECT_EQ(kv::DoubleToStringC(0.1), "0.1");

    double d = 0;
    EXPECT_TRUE(kv::ParseDoubleC("12.345", d));
    EXPECT_DOUBLE_EQ(d, 12.345);
    EXPECT_FALSE(kv::ParseDoubleC("12,345", d)) << "a comma is not a decimal point in files";

    std::size_t used = 0;
    EXPECT_DOUBLE_EQ(kv::StrToDoubleC("  4.75V", &used), 4.75);
    // The count takes in the two leading spaces and the four characters of "4.75", stopping at
    // 'V': 6.
    EXPECT_EQ(used, 6u);

    float f = 0;
    int n = 0;
    // The result is the number of fields filled, as with sscanf: 2 here.
    EXPECT_EQ(kv::ScanC("3.25;17", "%f;%d", &f, &n), 2);
    EXPECT_FLOAT_EQ(f, 3.25f);
    EXPECT_EQ(n, 17);

    // The helpers leave the caller's locale as it was.
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    // Checked after the helpers ran: the comma shows they left the German locale in place.
    EXPECT_STREQ(buf, "1,5");
}

TEST(CNumber, StrictParsingRejectsPartialText)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},  {" -2e3 ", true, -2000}, {"+0.25", true, 0.25}, {"", false, 0},
        {"1.5x", false, 0},  {"abc", false, 0},       {"1e999", false, 0},   {"   ", false, 0},
    };
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(kv::ParseDoubleC(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    long long i = 0;
    EXPECT_TRUE(kv::ParseIntC(" 42 ", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(kv::ParseIntC("ff", i, 16));
    EXPECT_EQ(i, 255);
    EXPECT_FALSE(kv::ParseIntC("4 2", i));
    EXPECT_TRUE(kv::ParseIntC("+7", i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(kv::ParseIntC("+-5", i)) << "two signs";
    // Twenty nines exceed the largest long long, about 9.2e18, so parsing fails rather than
    // wrapping.
    EXPECT_FALSE(kv::ParseIntC("99999999999999999999", i));
}

TEST(CNumber, LongOutputIsNotCut)
{
    // The zero flag pads 5 to 299 zeros and then '5', 300 characters in all.
    std::string s = kv::FormatC("%0300d", 5);
    EXPECT_EQ(s.size(), 300u);
    EXPECT_EQ(s.back(), '5');
}

} // namespace
