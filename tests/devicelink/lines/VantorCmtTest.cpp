/*
 * Tests the parsers for device comment lines, first one by one and then as a set. Each row checks
 * whether a line is accepted and which value the parser then holds. The tests also check the set's
 * fixed order of trial and the values it resets when a line is taken. Each offer row starts from a
 * fresh set filled by Announce, so any reset shows as a changed column.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VantorCmt.h"

namespace {

using Item = CVantorCmtParsers::Item;

// Passes text and length as a pointer and int count, the way the parsers take their input; the
// string is not read up to a terminator.
Item Offer(CVantorCmtParsers& p, const std::string& text)
{
    return p.Offer(text.c_str(), static_cast<int>(text.size()));
}

// Sets every parser to a recognisable announced value.
void Announce(CVantorCmtParsers& p)
{
    // Every value differs from its reset value (0 or -1), so a later reset is visible in the offer
    // table.
    p.dilSwitch.SetIntValue(3);
    p.output.SetIntValue(CVantorOutput::Short);
    p.timebase.SetSeconds(0.5);
    p.timebaseSet.SetSeconds(1.0);
    p.ctrlSetToDefault.SetIntValue(1);
    p.currentbase.SetIntValue(100);
    p.cellcount.SetIntValue(6);
    p.suppressedLines.SetIntValue(12);
}

TEST(VantorCmt, TimeBaseLines)
{
    struct Case {
        const char* text;
        bool accepted;
        double seconds;
    };
    // Each row uses a parser built with 7.0, so a refused line reads back 7.0. An accepted line
    // whose value is out of range reads back 0.0: "20ms" gives 0.02 s, which is below 0.05 s and
    // so is stored as 0. In the arrow row the test expects the value after the last "=", so 100ms
    // gives 0.1.
    const Case cases[] = {
        {"Timebase = 500ms", true, 0.5},
        {"Timebase = 2s", true, 2.0},
        {"Timebase = 20ms", true, 0.0},  // below 0.05 s
        {"Timebase = 11s", true, 0.0},   // above 10 s
        {"Timebase = 2", false, 7.0},    // no unit: not accepted, value unchanged
        {"Timebase = 50 ms", true, 0.05}, // the unit may follow a blank
        {"Timebase is 10s -> 1s = 100ms", true, 0.1},
        {"Timebase = nanms", false, 7.0},
        {"Timebase = 1e999s", false, 7.0},
        {"Timebase", false, 7.0}, // too short
    };
    for (const Case& c : cases) {
        CTimebaseCmt tb(7.0);
        EXPECT_EQ(tb.Parse(c.text, static_cast<int>(std::strlen(c.text))) != 0, c.accepted) << c.text;
        EXPECT_DOUBLE_EQ(tb.GetSeconds(), c.seconds) << c.text;
    }
    // CTimebaseSet takes "Timebase set to" even behind repeated "H: " prefixes (250ms gives 0.25)
    // and refuses the plain "Timebase =" form.
    CTimebaseSet set;
    const char* line = "H: H: Timebase set to 250ms";
    EXPECT_TRUE(set.Parse(line, static_cast<int>(std::strlen(line))));
    EXPECT_DOUBLE_EQ(set.GetSeconds(), 0.25);
    EXPECT_TRUE(set.IsValid());
    EXPECT_FALSE(set.Parse("Timebase = 2s", 13));
}

TEST(VantorCmt, SingleParsers)
{
    struct Case {
        CVantorCmtBase* parser;
        const char* text;
        bool accepted;
        int32_t value;
    };
    CDilSwitch dil;
    CVantorOutput out;
    CCtrlSetToDefault def;
    CCurrentbase cur;
    CCellcount cells;
    CSuppressedLines sup;
    // Rows share one object per parser, so a line that is accepted but not taken keeps the
    // previous row's value. "cellcount = 1" keeps the 6 just read, and BINARY keeps the 0 from
    // ASCII. For Currentbase, 65535 is kept, while 65536 and up, including a value past the int32
    // range, give 0.
    const Case cases[] = {
        {&dil, "DIL switch = 5", true, 5},
        {&dil, "DIL switch = -3", true, 0},
        {&out, "Output = SHORT", true, 1},
        {&out, "Output = ASCII", true, 0},
        {&out, "Output = BINARY", true, 0}, // accepted, format unchanged
        {&out, "Output = HEX", false, 0},   // 12 characters: too short to be an output line
        {&out, "Output = ", false, 0},
        {&def, "Controller set to default settings", true, 1},
        {&def, "Controller set to factory settings", true, 0},
        {&cur, "Currentbase = 250mA/bit", true, 250},
        {&cur, "Currentbase = 65535mA/bit", true, 65535},   // the largest base
        {&cur, "Currentbase = 65536mA/bit", true, 0},
        {&cur, "Currentbase = 70000mA/bit", true, 0},
        {&cur, "Currentbase = 99999999999mA/bit", true, 0}, // bounded, never wrapped into range
        {&cells, "cellcount = 6", true, 6},
        {&cells, "cellcount = 1", true, 6}, // accepted, not taken
        {&cells, "cellcount = no single cells", true, 0},
        {&cells, "cellcount = 14", true, 14},
        {&cells, "no single cells", true, 0},
        {&cells, "cellcount = 12345678901234567", false, 0}, // longer than 27
        {&sup, "suppressed lines = 12", true, 12},
        {&sup, "suppressed lines = 100000", true, 0},
        {&sup, "suppressed lines =", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.parser->Parse(c.text, static_cast<int>(std::strlen(c.text))) != 0, c.accepted) << c.text;
        EXPECT_EQ(c.parser->GetIntValue(), c.value) << c.text;
    }
    // A null text is refused even with a positive length.
    EXPECT_FALSE(dil.Parse(nullptr, 20));
    // A fresh output has no format until one is set; value 1 is the SHORT format, as in the
    // "Output = SHORT" row.
    CVantorOutput unknown;
    EXPECT_FALSE(unknown.IsKnown());
    unknown.SetIntValue(1);
    EXPECT_TRUE(unknown.IsShort());
    EXPECT_TRUE(unknown.IsKnown());
    CCellcount c;
    // Cell count 1 is stored but reported as invalid, which matches the "cellcount = 1" row
    // leaving 6 in place.
    c.SetIntValue(1);
    EXPECT_FALSE(c.IsValid());
    CSuppressedLines s(5);
    EXPECT_TRUE(s.IsActive());
}

TEST(VantorCmt, OfferOrderAndDependentResets)
{
    struct Case {
        const char* text;
        Item item;
        // after the offer: output, time base, current base, cell count, suppressed, dil
        int32_t output;
        double timebase;
        int32_t currentbase, cellcount, suppressed, dil;
    };
    // Every row starts from Announce: output 1, time base 0.5, current base 100, cells 6,
    // suppressed 12, DIL 3. A DIL line resets all the rest, output to -1. An output line resets
    // time base and below, and a time base line resets current base and below. A current base line
    // resets cells and suppressed, and a cell count line resets suppressed, even when its value is
    // not taken. "Timebase set to" and the default line reset none of these columns.
    const Case cases[] = {
        {"DIL switch = -3", Item::DilSwitch, -1, 0.0, 0, 0, 0, 0},
        {"Output = ASCII", Item::Output, 0, 0.0, 0, 0, 0, 3},
        {"Output = BINARY", Item::Output, 1, 0.0, 0, 0, 0, 3},
        {"Timebase = 100ms", Item::Timebase, 1, 0.1, 0, 0, 0, 3},
        {"Timebase set to 2s", Item::TimebaseSet, 1, 0.5, 100, 6, 12, 3},
        {"Controller set to default settings", Item::CtrlSetToDefault, 1, 0.5, 100, 6, 12, 3},
        {"Currentbase = 50mA/bit", Item::Currentbase, 1, 0.5, 50, 0, 0, 3},
        {"cellcount = 1", Item::Cellcount, 1, 0.5, 100, 6, 0, 3},
        {"cellcount = 4", Item::Cellcount, 1, 0.5, 100, 4, 0, 3},
        {"suppressed lines = 7", Item::SuppressedLines, 1, 0.5, 100, 6, 7, 3},
        {"vantor-m-36.120 V2.00", Item::None, 1, 0.5, 100, 6, 12, 3},
    };
    for (const Case& c : cases) {
        CVantorCmtParsers p;
        Announce(p);
        EXPECT_EQ(Offer(p, c.text), c.item) << c.text;
        EXPECT_EQ(p.output.GetIntValue(), c.output) << c.text;
        EXPECT_DOUBLE_EQ(p.timebase.GetSeconds(), c.timebase) << c.text;
        EXPECT_EQ(p.currentbase.GetIntValue(), c.currentbase) << c.text;
        EXPECT_EQ(p.cellcount.GetIntValue(), c.cellcount) << c.text;
        EXPECT_EQ(p.suppressedLines.GetIntValue(), c.suppressed) << c.text;
        EXPECT_EQ(p.dilSwitch.GetIntValue(), c.dil) << c.text;
    }
    // Suppressed lines count only while the format is SHORT.
    CVantorCmtParsers ascii;
    // In ASCII format a suppressed-lines line is not taken at all: the offer returns None and the
    // count stays 0.
    ascii.output.SetIntValue(CVantorOutput::Ascii);
    EXPECT_EQ(Offer(ascii, "suppressed lines = 12"), Item::None);
    EXPECT_EQ(ascii.suppressedLines.GetIntValue(), 0);

    CVantorCmtParsers all;
    Announce(all);
    // A null exception resets every parser: DIL and output go to -1, and the others to 0.
    all.ResetParsersExcept(nullptr);
    EXPECT_EQ(all.dilSwitch.GetIntValue(), -1);
    EXPECT_EQ(all.output.GetIntValue(), -1);
    EXPECT_EQ(all.timebaseSet.GetSeconds(), 0.0);
    EXPECT_EQ(all.ctrlSetToDefault.GetIntValue(), 0);
    // List() holds the parsers in trial order, with the time base third.
    EXPECT_EQ(all.List()[2], &all.timebase);
}

} // namespace
