#include "UpdateVersion.h"
#include <gtest/gtest.h>
#include <clocale>
#include <string>

using kv::update::CompareVersions;
using kv::update::ParseVersion;

namespace {

struct VersionCase {
    const char* text;
    double number;
};

const VersionCase kVersions[] = {
    {"1.1.4.37", 1.1 + 4.37 / 10000},
    {"1.1.4.38", 1.1 + 4.38 / 10000},
    {"2.01", 2.01},
    {"12", 12.0},
    {"99.99", 99.99},
    {"100.00", 0.0},  // an unprogrammed device: above 99.99 ...
    {"655.35", 0.0},  // ... up to 655.35
    {"655.36", 655.36},
    {"---", -1.0},
    {"", -1.0},
    {"v1.2", -1.0},
    {" 3.5", 3.5},
    {"NAN", -1.0},    // what the C reading takes for a number is no version
    {"-inf", -1.0},
    {"1.1.nan", -1.0},
};

void CheckTable()
{
    for (const VersionCase& c : kVersions)
        EXPECT_DOUBLE_EQ(ParseVersion(QString::fromLatin1(c.text)), c.number) << c.text;
}

TEST(UpdateVersion, ParseVersionReadsTwoNumbersAroundAPoint)
{
    CheckTable();
    EXPECT_LT(ParseVersion("1.1.4.37"), ParseVersion("1.1.4.38"));
}

TEST(UpdateVersion, ParseVersionIgnoresACommaLocale)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    CheckTable();
    EXPECT_DOUBLE_EQ(ParseVersion("2,01"), 2.0) << "a comma ends the number";
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(UpdateVersion, LongVersionsCompareByParts)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    } const cases[] = {
        {"1.1.4.37", "1.1.4.38", -1},
        {"1.1.4.100", "1.1.4.37", 1}, // the single number would call it older
        {"1.1.4", "1.1.4.0", 0},
        {"1.10.0", "1.9.0", 1},        // three parts: the single numbers 1.1 and 1.9 would say older
        {"2.0.10", "2.0.9", 1},
        {"1.2.0.0", "1.1.9.999", 1},
        {"2.00", "2.01", -1},          // short texts keep the number
        {"655.35", "1.00", -1},        // an unprogrammed device is older than anything
        {"---", "0.01", -1},
        {"1.1.4.37", "1.2", -1},       // mixed forms: the numbers decide
        {"1.1.x.5", "1.1.4.5", -1},    // not whole numbers: the numbers decide (1.1 against 1.10045)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
}

} // namespace
