// Bounds of the online record parser and the field scanner at the edges of
// their number ranges.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "FieldScan.h"
#include "OnlineObj.h"

namespace {

constexpr int32_t kNone = NoValueMarker;

// The lowest 32-bit value (a field "-2147483648", or a wider number bounded to 32 bits)
// lies below every window, so it must leave as "no value" like any other value below
// the window; only the marker -2147483647 itself means "no value".
TEST(OnlineWindows, LowestIntegerBelowAWindowBecomesNoValue)
{
    CCellcount cellcount(2);
    CTimebaseCmt timebase(0.1);
    CVantorOutput output(CVantorOutput::Ascii);
    CCurrentbase currentbase;
    CSuppressedLines suppressed;
    COnlineObj last;
    const std::string line = "1.00:-2147483648:1500:-99999999999:22000:12000:-2147483648:-2147483648:30;"
                             "-2147483648;3700;";
    const COnlineObj o(line.c_str(), cellcount, &timebase, output, currentbase, &suppressed, last);
    ASSERT_TRUE(o.IsParsed());
    const OnlineLineRecord& r = o.GetLineRecord();
    EXPECT_EQ(r.throttle, kNone);
    EXPECT_EQ(r.controllerTemp, kNone);
    EXPECT_EQ(r.temperature, kNone);
    EXPECT_EQ(r.hallSpeed, kNone);
    EXPECT_EQ(r.motorTemp, kNone);
    EXPECT_EQ(r.cells[0], kNone);
    int32_t block[PackRecord::ValueCount];
    o.GetValues(block);
    EXPECT_EQ(block[PackRecord::Temperature], kNone);
    EXPECT_EQ(block[PackRecord::Throttle], kNone);
    EXPECT_EQ(block[PackRecord::CellIndex(0)], kNone);
}

} // namespace

namespace {

// A number that ends in 'e' at the very end of the text: the scanner must not look at
// the character behind the text (an exponent sign there would be read out of bounds).
TEST(FieldScanBounds, NumberEndingInEAtTheEndOfTheTextStaysInside)
{
    std::unique_ptr<char[]> heap(new char[2]{'1', 'e'}); // no terminator behind it
    double v = 0.0;
    EXPECT_EQ(ScanFields(std::string_view(heap.get(), 2), "%lf", v), 1);
    EXPECT_EQ(v, 1.0);
}

} // namespace
