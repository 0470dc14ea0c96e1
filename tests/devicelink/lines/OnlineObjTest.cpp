/*
 * Drives COnlineObj through its three line forms: charger lines with a one-digit output head,
 * colon-separated ASCII controller records, and hex SHORT records. Each test checks the parsed
 * record, the value block, the table row and the normalised line the object gives. Lines are read
 * through a Link, which builds every object from the same settings and then copies the result into
 * its last record, so each line is parsed against the one before it. Process-wide state (the SHORT
 * record clock, administrator mode and the current program) is reset by GlobalsGuard, which a test
 * declares before it changes any of it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "OnlineObj.h"
#include "PackGlobals.h"
#include "ProgramVariant.h"

namespace {

// Record fields without a value compare equal to this marker; the table row uses the double
// NoValueMarkerD instead.
constexpr int32_t kNoValue = NoValueMarker;

// The controller settings an engine would hold, and the output's last record.
struct Link {
    // Expected cell count. With 0 a charger line's length decides the cells; ASCII and SHORT
    // records must carry exactly this many cell values.
    CCellcount cellcount;
    // A time base above zero counts as a controller for charger output 1. It is also the step of
    // the SHORT clock and the divisor that turns a time into ticks.
    CTimebaseCmt timebase;
    CVantorOutput output;
    // Milliamperes per bit for SHORT currents: with 100, a current of 20 reads as 2000.
    CCurrentbase currentbase;
    // Passed by pointer; a parsed count of suppressed lines is used up by the next SHORT record
    // read through this Link.
    CSuppressedLines suppressed;
    // The previous record given to each new COnlineObj, so that an empty ASCII record can repeat
    // it.
    COnlineObj last;

    // The defaults give a charger link with no controller: no output mode, no time base, the cell
    // count left to the line, and no current scale.
    Link(int32_t mode = CVantorOutput::None, double tb = 0.0, int32_t cells = 0, int32_t mAPerBit = 0)
    {
        output.SetIntValue(mode);
        timebase.SetSeconds(tb);
        cellcount.SetIntValue(cells);
        currentbase.SetIntValue(mAPerBit);
    }
    // Builds the object against the current settings and only then stores it as the previous
    // record, so the line just read is what the next Read sees.
    COnlineObj Read(const std::string& line)
    {
        COnlineObj obj(line.c_str(), cellcount, &timebase, output, currentbase, &suppressed, last);
        last.CopyRecordFrom(obj);
        return obj;
    }
};

// Restores process-wide state that a test changes.
struct GlobalsGuard {
    // Zeroes the SHORT clock on entry, so the first record of a test starts at time 0 whatever an
    // earlier test left behind.
    GlobalsGuard() { ShortRecordClock = 0.0; }
    // Runs even when an assertion ends the test early, so AdminMode and the Tessarin program never
    // leak into the next test.
    ~GlobalsGuard()
    {
        ShortRecordClock = 0.0;
        AdminMode = 0;
        kv::SetCurrentProgram(kv::ProgramVariant::Corvane());
    }
};

// Copies all fourteen cell places, so a comparison also catches a stray value in a place that
// should hold the marker.
std::vector<int32_t> Cells(const COnlineObj& o)
{
    return std::vector<int32_t>(o.GetLineRecord().cells, o.GetLineRecord().cells + 14);
}

// Expected cells are the given values padded with the marker to fourteen places; CellList({})
// therefore means that no cell was read.
std::vector<int32_t> CellList(std::initializer_list<int32_t> first)
{
    std::vector<int32_t> v(first);
    v.resize(14, kNoValue);
    return v;
}

// Charger prefix: output, ticks, voltage, current, ':' + mode, temperature, flag; 25 characters.
const std::string kPrefix1 = "1:00120:12600:02000:C025i";

// Where cell values sit depends on the line length: after the 25-character head come 5-character
// values, and the record length grows from 20 (no cells) to 48, 52 or 76. At 28 characters the
// line is too short for any value.
TEST(OnlineObjCharger, CellPlacesFollowTheLineLength)
{
    GlobalsGuard guard;
    // Every case is built on this length; a different prefix would shift every cell place.
    ASSERT_EQ(kPrefix1.size(), 25u);
    struct Case {
        std::string line;
        int recordLength;
        std::vector<int32_t> cells;
        int32_t u12;
    };
    const Case cases[] = {
        {kPrefix1, 20, CellList({}), kNoValue},
        {kPrefix1 + "123", 20, CellList({}), kNoValue}, // 28 characters: no cells
        // Seven values: seven cells, no U12.
        {kPrefix1 + "3801;3802;3803;3804;3805;3806;3807;", 48, CellList({3801, 3802, 3803, 3804, 3805, 3806, 3807}), kNoValue},
        // The eighth value within 1000 mV of the pack voltage is U12.
        {kPrefix1 + "3801;3802;3803;3804;3805;3806;3807;12700;", 48,
         CellList({3801, 3802, 3803, 3804, 3805, 3806, 3807}), 12700},
        {kPrefix1 + "3801;3802;3803;3804;3805;3806;3807;0;", 48, CellList({3801, 3802, 3803, 3804, 3805, 3806, 3807}), 0},
        // Further away and not 0: cell 8.
        {kPrefix1 + "3801;3802;3803;3804;3805;3806;3807;3808;", 52,
         CellList({3801, 3802, 3803, 3804, 3805, 3806, 3807, 3808}), kNoValue},
        // More than 76 characters: fourteen values, the eighth is cell 8.
        {kPrefix1 + "3801;3802;3803;3804;3805;3806;3807;3808;3809;3810;3811;3812;3813;3814;", 76,
         CellList({3801, 3802, 3803, 3804, 3805, 3806, 3807, 3808, 3809, 3810, 3811, 3812, 3813, 3814}), kNoValue},
        // Fourteen places but only nine values and no second line: no cells at all.
        {kPrefix1 + "3801;3802;3803;3804;3805;3806;3807;3808;3809;                        ", 76, CellList({}), kNoValue},
    };
    // A fresh Link for each case keeps one case's previous record out of the next.
    for (const Case& c : cases) {
        Link link;
        const COnlineObj o = link.Read(c.line);
        ASSERT_TRUE(o.IsParsed()) << c.line;
        EXPECT_EQ(o.GetRecordLength(), c.recordLength) << c.line;
        EXPECT_EQ(Cells(o), c.cells) << c.line;
        EXPECT_EQ(o.GetLineRecord().eighth, c.u12) << c.line;
        int32_t block[PackRecord::ValueCount];
        o.GetValues(block);
        // The head does not depend on the cells: every case carries ticks 120, 12600 mV, 2000 mA
        // and 25 degrees from the same prefix.
        EXPECT_EQ(block[PackRecord::Ticks], 120);
        EXPECT_EQ(block[PackRecord::Voltage], 12600);
        EXPECT_EQ(block[PackRecord::Current], 2000);
        EXPECT_EQ(block[PackRecord::Temperature], 25);
        EXPECT_EQ(o.GetRow().status, 'C');
        EXPECT_EQ(o.GetRow().flag, 'i');
        EXPECT_EQ(o.GetRow().output, 1);
        // With cells, the first cell appears alike in the value block, the row's cell column and
        // the cell info. Without cells, the block holds the marker and the row's U12 column holds
        // the double marker.
        if (c.recordLength > 20) {
            EXPECT_EQ(block[PackRecord::CellIndex(0)], c.cells[0]);
            EXPECT_EQ(o.GetRow().col[CAkkuDataClw::ColCell1], c.cells[0]);
            EXPECT_EQ(o.GetCellInfo().value[0], c.cells[0]);
        } else {
            EXPECT_EQ(block[PackRecord::CellIndex(0)], kNoValue);
            EXPECT_EQ(o.GetRow().col[CAkkuDataClw::ColU12], NoValueMarkerD);
        }
    }
}

// A charger head needs a one-digit output and at least four colon fields. The mode, temperature
// and flag come from the fifth field when it is there; otherwise the mode is a blank and the flag
// 0.
TEST(OnlineObjCharger, HeadFields)
{
    GlobalsGuard guard;
    struct Case {
        const char* line;
        bool parsed;
        int32_t output, temperature;
        char mode, flag;
    };
    const Case cases[] = {
        {"1:00120:12600:02000:C025i", true, 1, 25, 'C', 'i'},
        {"3:00120:12600:-2000:D031 ", true, 3, 31, 'D', 0},   // a flag other than 'i' is 0
        {"2:00120:12600:02000:C200i", true, 2, 200, 'C', 'i'},   // 200 is still a temperature
        {"2:00120:12600:02000:C201i", true, 2, kNoValue, 'C', 'i'}, // above 200: no value
        {"1:00120:12600:02000", true, 1, kNoValue, ' ', 0},       // four fields
        {"1:00120:12600:02000:C", true, 1, kNoValue, 'C', 0},     // six fields
        {"1:00120:12600", false, 0, 0, ' ', 0},                // three fields
        {"12:0120:12600:02000:C025i", false, 0, 0, ' ', 0},    // the output is one digit
        {"", false, 0, 0, ' ', 0},
    };
    // No previous record is involved here, since each case gets its own Link.
    for (const Case& c : cases) {
        Link link(CVantorOutput::None);
        const COnlineObj o = link.Read(c.line);
        EXPECT_EQ(o.IsParsed(), c.parsed) << c.line;
        const OnlineLineRecord& r = o.GetLineRecord();
        EXPECT_EQ(r.output, c.output) << c.line;
        if (c.parsed) {
            EXPECT_EQ(r.temperature, c.temperature) << c.line;
            EXPECT_EQ(r.mode, c.mode) << c.line;
            EXPECT_EQ(r.flag, c.flag) << c.line;
        } else {
            // A rejected line leaves an all-zero record without cells.
            EXPECT_EQ(r.temperature, 0) << c.line;
            EXPECT_EQ(r.time, 0.0) << c.line;
            EXPECT_EQ(o.GetRecordLength(), 20) << c.line;
            EXPECT_EQ(o.GetRow().col[CAkkuDataClw::ColT], 0.0) << c.line;
            EXPECT_EQ(o.GetRow().col[CAkkuDataClw::ColCell1], NoValueMarkerD) << c.line;
        }
    }
}

// The cell window applies only to output 1 with a controller, given either by ASCII output mode or
// by a time base above zero. The first value, 12000, is then bounded to 9999; for outputs 2 and 3
// it stays 12000 even with both.
TEST(OnlineObjCharger, WindowsOnlyForOutputOneWithAController)
{
    GlobalsGuard guard;
    // Eight values: a line of seven is taken as read, before any window.
    const std::string cells = "12000;3802;3803;3804;3805;3806;3807;12700;";
    struct Case {
        char output;
        int32_t mode;
        double timebase;
        int32_t cell1;
    };
    const Case cases[] = {
        {'1', CVantorOutput::None, 0.0, 12000}, // no controller: not bounded
        {'1', CVantorOutput::Ascii, 0.0, 9999},
        {'1', CVantorOutput::None, 0.5, 9999}, // a valid time base is enough
        {'2', CVantorOutput::Ascii, 0.5, 12000},
        {'3', CVantorOutput::Ascii, 0.5, 12000},
    };
    for (const Case& c : cases) {
        Link link(c.mode, c.timebase, 7);
        std::string line = kPrefix1 + cells;
        // Only the output digit changes between cases, so any difference in cell 1 comes from the
        // output and the controller settings alone.
        line[0] = c.output;
        const COnlineObj o = link.Read(line);
        ASSERT_TRUE(o.IsParsed());
        EXPECT_EQ(o.GetLineRecord().cells[0], c.cell1) << c.output << " " << c.mode << " " << c.timebase;
    }
}

// With output 1, mode 'E' and a time base, the cell values are read as controller values. For
// example 1500 becomes motor speed 15000, 0800 becomes hall speed 8000, and the head temperature
// 35 becomes the controller temperature.
TEST(OnlineObjCharger, OutputOneLineWithControllerValues)
{
    GlobalsGuard guard;
    Link link(CVantorOutput::None, 0.5, 7);
    // cells: motor speed / 10, throttle, motor temperature, battery temperature, hall speed / 10
    const COnlineObj o = link.Read("1:00120:12600:02000:E035i1500;0512;0040;0030;0800;0000;0000;0001;");
    ASSERT_TRUE(o.IsParsed());
    const OnlineLineRecord& r = o.GetLineRecord();
    EXPECT_EQ(r.throttle, 512);
    EXPECT_EQ(r.controllerTemp, 35);
    EXPECT_EQ(r.motorSpeed, 15000);
    EXPECT_EQ(r.hallSpeed, 8000);
    EXPECT_EQ(r.motorTemp, 40);
    EXPECT_EQ(r.batteryTemp, 30);
    // Mode 'C' instead of 'E': no controller values.
    Link other(CVantorOutput::None, 0.5, 7);
    const COnlineObj c = other.Read("1:00120:12600:02000:C035i1500;0512;0040;0030;0800;0000;0000;0001;");
    EXPECT_EQ(c.GetLineRecord().throttle, kNoValue);
}

// Two balancer lines for outputs 1 and 2 arrive as one text. Each gives seven cells, and the
// second line's eighth value, 26700, becomes U12.
TEST(OnlineObjCharger, JoinedBalancerPair)
{
    GlobalsGuard guard;
    // Each balancer line is 73 characters: 25 for the head, eight 6-character values.
    const std::string first = "1:00100:26600:01000:B024i03801;03802;03803;03804;03805;03806;03807;26600;";
    const std::string second = "2:00100:26700:01000:B024i03808;03809;03810;03811;03812;03813;03814;26700;";
    ASSERT_EQ(first.size(), 73u);
    {
        Link link;
        const COnlineObj o = link.Read(first + second);
        ASSERT_TRUE(o.IsParsed());
        // Fourteen cells give the longest record length, 76, the same as a charger line with
        // fourteen values.
        EXPECT_EQ(o.GetRecordLength(), 76);
        EXPECT_EQ(Cells(o), CellList({3801, 3802, 3803, 3804, 3805, 3806, 3807, 3808, 3809, 3810, 3811, 3812, 3813,
                                      3814}));
        EXPECT_EQ(o.GetLineRecord().eighth, 26700);
    }
    {
        // The second line breaks off: cells 8 to 14 and U12 have no value (and the output
        // digit of the second line is not taken for cell 9).
        Link link;
        // Keeping 40 of the second line's 73 characters ends it inside its third value. None of
        // its values are then taken, not even the two complete ones.
        const COnlineObj o = link.Read(first + second.substr(0, 40));
        ASSERT_TRUE(o.IsParsed());
        EXPECT_EQ(Cells(o), CellList({3801, 3802, 3803, 3804, 3805, 3806, 3807}));
        EXPECT_EQ(o.GetLineRecord().eighth, kNoValue);
    }
}

// Three cell values fit no place a charger line allows, so normally none are kept. AdminMode keeps
// them as read, but not under the Tessarin program.
TEST(OnlineObjCharger, AdministratorModeAndTessarinRules)
{
    GlobalsGuard guard;
    const std::string three = kPrefix1 + "3801;3802;3803;";
    {
        Link link;
        EXPECT_EQ(Cells(link.Read(three)), CellList({})); // normally no cells at all
        // The same Link reads the same line again, so only the mode differs between the reads.
        AdminMode = 1;
        EXPECT_EQ(Cells(link.Read(three)), CellList({3801, 3802, 3803})); // as read
        kv::SetCurrentProgram(kv::ProgramVariant::Tessarin());
        EXPECT_EQ(Cells(link.Read(three)), CellList({})); // no effect in Tessarin
    }
    // Cleared so that the Tessarin rules below are checked without administrator mode; the program
    // stays Tessarin.
    AdminMode = 0;
    // Tessarin: an output-2 line keeps its eighth value as U12; output 3 reads no cells.
    std::string far = kPrefix1 + "3801;3802;3803;3804;3805;3806;3807;3808;";
    // 3808 lies 8792 mV from the pack voltage 12600. Under Tessarin an output-2 line still keeps
    // it as U12, and the record length is 48.
    far[0] = '2';
    Link link;
    COnlineObj o2 = link.Read(far);
    EXPECT_EQ(o2.GetLineRecord().eighth, 3808);
    EXPECT_EQ(o2.GetRecordLength(), 48);
    far[0] = '3';
    EXPECT_EQ(Cells(link.Read(far)), CellList({}));
    kv::SetCurrentProgram(kv::ProgramVariant::Corvane());
    // Back under Corvane, the same output-3 line places 3808 as cell 8, which gives length 52.
    EXPECT_EQ(link.Read(far).GetRecordLength(), 52);
}

// An ASCII record needs at least seven colon fields and exactly the configured number of cell
// values. The tick is the time divided by the time base, rounded half up: 12.34 gives 123.4 and
// tick 123, and 0.05 gives 0.5 and tick 1. A time of 1e300 saturates the tick, while nan and inf
// reject the record.
TEST(OnlineObjAscii, FieldCountsAndTicks)
{
    GlobalsGuard guard;
    struct Case {
        const char* line;
        int32_t cells;
        double timebase;
        bool parsed;
        int32_t ticks;
    };
    const Case cases[] = {
        {"12.34:512:1500:35:22000:12000:1500:40:30;", 0, 0.1, true, 123},
        {"12.34:512:1500:35:22000:12000:1500", 0, 0.1, true, 123}, // 7 fields
        {"12.34:512:1500:35:22000:12000:1500:40", 0, 0.1, true, 123},
        {"12.34:512:1500:35:22000:12000", 0, 0.1, false, 0},
        {"12.34:512:1500:35:22000:12000:1500:40:30;3801;3802;3803;", 3, 0.1, true, 123},
        {"12.34:512:1500:35:22000:12000:1500:40:30;3801;3802;3803;3804;", 3, 0.1, false, 0},
        {"12.34:512:1500:35:22000:12000:1500:40:30;3801;", 3, 0.1, false, 0},
        {"0.05:512:1500:35:22000:12000:1500:40:30;", 0, 0.1, true, 1},   // halves round up
        {"0.0499:512:1500:35:22000:12000:1500:40:30;", 0, 0.1, true, 0},
        {"12.34:512:1500:35:22000:12000:1500:40:30;", 0, 0.0, true, 0},   // no time base: tick 0
        {"1e300:512:1500:35:22000:12000:1500:40:30;", 0, 0.1, true, std::numeric_limits<int32_t>::max()},
        {"nan:512:1500:35:22000:12000:1500:40:30;", 0, 0.1, false, 0},
        {"inf:512:1500:35:22000:12000:1500:40:30;", 0, 0.1, false, 0},
    };
    for (const Case& c : cases) {
        Link link(CVantorOutput::Ascii, c.timebase, c.cells);
        const COnlineObj o = link.Read(c.line);
        EXPECT_EQ(o.IsParsed(), c.parsed) << c.line;
        // A rejected record also reports tick 0, so this check holds in every case.
        EXPECT_EQ(o.GetLineRecord().ticks, c.ticks) << c.line;
        if (c.parsed) {
            EXPECT_EQ(o.GetLineRecord().output, 1);
            EXPECT_EQ(o.GetLineRecord().temperature, 35);
            // Even for time 1e300 the row's time column must stay finite.
            EXPECT_TRUE(std::isfinite(o.GetRow().col[CAkkuDataClw::ColTimeSec]));
        }
    }
    // Values beyond 32 bits are bounded, not wrapped.
    Link link(CVantorOutput::Ascii, 0.1);
    // The fields are time, throttle, current, temperature, voltage, then the speeds and
    // temperatures. The current 99999999999 saturates to the largest 32-bit value and the voltage
    // -99999999999 to the smallest.
    const COnlineObj big = link.Read("1.00:512:99999999999:35:-99999999999:1:1:40:30;");
    EXPECT_EQ(big.GetLineRecord().current, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(big.GetLineRecord().voltage, std::numeric_limits<int32_t>::min());
}

// Each field has a window: a value above it is bounded to its top and one below becomes no value.
// Throttle 2000 gives 1020 and -1 gives none; motor speed 1234567 gives 999999; hall speed -5 and
// motor temperature -51 give none, while -50 is kept; battery temperature 206 gives 205. A head
// temperature of 300 gives 200 as temperature but 205 as controller temperature, and -60 leaves
// both without a value.
TEST(OnlineObjAscii, ValueWindows)
{
    GlobalsGuard guard;
    struct Case {
        const char* line;
        int32_t throttle, temperature, ctrlTemp, motorSpeed, hallSpeed, motorTemp, batteryTemp;
    };
    const Case cases[] = {
        {"1.0:2000:100:300:12000:1234567:-5:-51:206;", 1020, 200, 205, 999999, kNoValue, kNoValue, 205},
        {"1.0:-1:100:-50:12000:999999:0:-50:205;", kNoValue, -50, -50, 999999, 0, -50, 205},
        {"1.0:0:100:-60:12000:5:5:20:20;", 0, kNoValue, kNoValue, 5, 5, 20, 20},
    };
    for (const Case& c : cases) {
        Link link(CVantorOutput::Ascii, 0.1);
        const OnlineLineRecord r = link.Read(c.line).GetLineRecord();
        EXPECT_EQ(r.throttle, c.throttle) << c.line;
        EXPECT_EQ(r.temperature, c.temperature) << c.line;
        EXPECT_EQ(r.controllerTemp, c.ctrlTemp) << c.line;
        EXPECT_EQ(r.motorSpeed, c.motorSpeed) << c.line;
        EXPECT_EQ(r.hallSpeed, c.hallSpeed) << c.line;
        EXPECT_EQ(r.motorTemp, c.motorTemp) << c.line;
        EXPECT_EQ(r.batteryTemp, c.batteryTemp) << c.line;
    }
    // Cells follow the same pattern: -1 becomes no value, 10000 is bounded to 9999 and 4000 is
    // kept. Three cells still report seven cell slots.
    Link cells(CVantorOutput::Ascii, 0.1, 3);
    const OnlineLineRecord r = cells.Read("1.0:10:100:20:12000:5:5:20:20;-1;10000;4000;").GetLineRecord();
    EXPECT_EQ(r.cells[0], kNoValue);
    EXPECT_EQ(r.cells[1], 9999);
    EXPECT_EQ(r.cells[2], 4000);
    EXPECT_EQ(r.cellSlots, 7);
}

// A record with no throttle, current, voltage or speeds and a temperature of -99, which is outside
// its window, counts as empty. It is marked repeated and takes voltage, current, temperature, time
// and the controller fields from the Link's previous record; its own throttle of 0 stays.
TEST(OnlineObjAscii, EmptyRecordRepeatsThePrevious)
{
    GlobalsGuard guard;
    Link link(CVantorOutput::Ascii, 0.1);
    const COnlineObj first = link.Read("4.90:300:1500:35:22000:12000:1500:40:30;");
    EXPECT_FALSE(first.IsRepeated());
    const COnlineObj empty = link.Read("5.00:0:0:-99:0:0:0");
    ASSERT_TRUE(empty.IsParsed());
    EXPECT_TRUE(empty.IsRepeated());
    const OnlineLineRecord& r = empty.GetLineRecord();
    EXPECT_EQ(r.throttle, 0);
    EXPECT_EQ(r.voltage, 22000);
    EXPECT_EQ(r.current, 1500);
    EXPECT_EQ(r.temperature, 35);
    EXPECT_DOUBLE_EQ(r.time, 4.90);
    EXPECT_EQ(r.motorSpeed, 12000);
    EXPECT_EQ(r.hallSpeed, 1500);
    EXPECT_EQ(r.motorTemp, 40);
    EXPECT_EQ(r.batteryTemp, 30);
    // One live temperature makes the record real.
    const COnlineObj warm = link.Read("5.10:0:0:-49:0:0:0");
    EXPECT_FALSE(warm.IsRepeated());
}

// SHORT record fields: throttle, current, controller temperature (bytes), voltage, motor
// and hall period (4 digits), motor and battery temperature (bytes), then cell bytes.
const std::string kShort = "80144B0C8003E801005A46";

// SHORT fields are hex values scaled by the factors noted beside each check, with 100 mA per bit
// coming from the Link. Without cells the record length is 20.
TEST(OnlineObjShort, ValuesAndScaling)
{
    GlobalsGuard guard;
    Link link(CVantorOutput::Short, 0.1, 0, 100);
    const COnlineObj o = link.Read(kShort);
    ASSERT_TRUE(o.IsParsed());
    const OnlineLineRecord& r = o.GetLineRecord();
    EXPECT_EQ(r.output, 1);
    EXPECT_EQ(r.throttle, 512);      // 128 * 1020 / 255
    EXPECT_EQ(r.current, 2000);      // 20 * 100 mA
    EXPECT_EQ(r.controllerTemp, 25); // 75 - 50
    EXPECT_EQ(r.temperature, 25);
    EXPECT_EQ(r.voltage, 49855);     // 3200 * 63800 / 4095
    EXPECT_EQ(r.motorSpeed, 119994); // 119994585 / 1000
    EXPECT_EQ(r.hallSpeed, 58597);   // 15000961.5 / 256
    EXPECT_EQ(r.motorTemp, 40);
    EXPECT_EQ(r.batteryTemp, 20);
    EXPECT_EQ(o.GetRecordLength(), 20);

    // A motor period of 0 means no speed.
    Link still(CVantorOutput::Short, 0.1, 0, 100);
    // This is kShort with only the motor period field replaced by zeros.
    EXPECT_EQ(still.Read("80144B0C8000000100" "5A46").GetLineRecord().motorSpeed, kNoValue);

    struct Case {
        std::string line;
        int32_t cells;
        bool parsed;
    };
    // A SHORT record needs exactly eight fields plus one byte per expected cell. Any of these
    // rejects it: extra bytes with no cells expected, a missing field, two cell bytes where three
    // cells are expected, or leading characters that are not hex.
    const Case shapes[] = {
        {kShort + "00", 0, false},     // a ninth field without cells
        {kShort + "0000", 0, false},
        {kShort.substr(0, 20), 0, false}, // seven fields
        {kShort + "787980", 3, true},
        {kShort + "7879", 3, false},
        {"zz" + kShort, 0, false},
    };
    for (const Case& c : shapes) {
        Link l(CVantorOutput::Short, 0.1, c.cells, 100);
        EXPECT_EQ(l.Read(c.line).IsParsed(), c.parsed) << c.line;
    }
}

// With fourteen cells only thirteen bytes are sent. The fourteenth cell is the pack voltage 49855
// minus the thirteen unrounded cells (13 × 498.57), rounded and bounded to 7946. Here that gives
// 43374, so the bound applies, and the record length is 76.
TEST(OnlineObjShort, CellBytesAndTheFourteenthCell)
{
    GlobalsGuard guard;
    Link link(CVantorOutput::Short, 0.1, 14, 100);
    std::string line = kShort;
    for (int i = 0; i < 13; ++i)
        line += "10"; // 16 -> 498.6 mV each
    const COnlineObj o = link.Read(line);
    ASSERT_TRUE(o.IsParsed());
    const OnlineLineRecord& r = o.GetLineRecord();
    EXPECT_EQ(r.cells[0], 499); // 16 * 7946 / 255 = 498.57, rounded
    EXPECT_EQ(r.cells[12], 499);
    const int32_t cell14 = static_cast<int32_t>(std::floor(49855 - 13 * 16 * 7946 / 255.0 + 0.5));
    EXPECT_EQ(r.cells[13], std::min(cell14, 7946));
    EXPECT_EQ(o.GetRecordLength(), 76);

    Link three(CVantorOutput::Short, 0.1, 3, 100);
    // Cell bytes scale linearly up to 7946: byte 0 gives 0 and byte 120 gives 3739.3, kept as
    // 3739. The fourth place stays without a value when the count is 3.
    const OnlineLineRecord t = three.Read(kShort + "00FF78").GetLineRecord();
    EXPECT_EQ(t.cells[0], 0);
    EXPECT_EQ(t.cells[1], 7946);
    EXPECT_EQ(t.cells[2], 3739); // 120 * 7946 / 255 = 3739.3
    EXPECT_EQ(t.cells[3], kNoValue);
}

// Each SHORT record advances the process-wide ShortRecordClock by one time base, and its time is
// the clock's value before that step. The ticks must still come out as 0 to 9, even though the
// clock only ever adds 0.1.
TEST(OnlineObjShort, ClockTicksAndSuppressedSamples)
{
    GlobalsGuard guard;
    Link link(CVantorOutput::Short, 0.1, 0, 100);
    for (int i = 0; i < 10; ++i) {
        const COnlineObj o = link.Read(kShort);
        EXPECT_NEAR(o.GetLineRecord().time, i * 0.1, 1e-9);
        // The clock adds 0.1 repeatedly; the 7th record must still get tick 6.
        EXPECT_EQ(o.GetLineRecord().ticks, i) << i;
    }
    // Five suppressed samples: the next record is 0.6 s after the previous one.
    ASSERT_TRUE(link.suppressed.Parse("suppressed lines = 5", 20));
    const double before = link.Read(kShort).GetLineRecord().time;
    link.suppressed.Parse("suppressed lines = 5", 20);
    const COnlineObj after = link.Read(kShort);
    EXPECT_NEAR(after.GetLineRecord().time - before, 0.6, 1e-9);
    EXPECT_EQ(link.suppressed.GetIntValue(), 0);

    // No time base: the clock stands still and the tick is 0.
    GlobalsGuard reset;
    Link none(CVantorOutput::Short, 0.0, 0, 100);
    EXPECT_EQ(none.Read(kShort).GetLineRecord().ticks, 0);
    EXPECT_EQ(ShortRecordClock, 0.0);
}

// The normalised line is a fixed-width ASCII record: time, throttle, current, controller
// temperature, voltage, motor speed, hall speed, motor and battery temperature, then the cells.
TEST(OnlineObjNormalised, LineFormAndRoundTrip)
{
    GlobalsGuard guard;
    Link link(CVantorOutput::Short, 0.1, 3, 100);
    COnlineObj o = link.Read(kShort + "787980");
    EXPECT_STREQ(o.FormatNormalisedLine(), "    0.00: 512:  2000: 25:49855:119994:58597: 40: 20;3739;3770;3989;");

    // A normalised line read back as an ASCII record gives the same values.
    for (int i = 0; i < 7; ++i)
        o = link.Read(kShort + "787980");
    const std::string text = o.FormatNormalisedLine();
    Link ascii(CVantorOutput::Ascii, 0.1, 3);
    const COnlineObj back = ascii.Read(text);
    ASSERT_TRUE(back.IsParsed()) << text;
    const OnlineLineRecord& a = o.GetLineRecord();
    const OnlineLineRecord& b = back.GetLineRecord();
    EXPECT_NEAR(b.time, a.time, 0.005);
    EXPECT_EQ(b.ticks, a.ticks);
    for (auto field : {&OnlineLineRecord::throttle, &OnlineLineRecord::current, &OnlineLineRecord::controllerTemp,
                       &OnlineLineRecord::voltage, &OnlineLineRecord::motorSpeed, &OnlineLineRecord::hallSpeed,
                       &OnlineLineRecord::motorTemp, &OnlineLineRecord::batteryTemp, &OnlineLineRecord::temperature})
        EXPECT_EQ(b.*field, a.*field);
    EXPECT_EQ(Cells(back), Cells(o));
    int32_t va[PackRecord::ValueCount], vb[PackRecord::ValueCount];
    o.GetValues(va);
    back.GetValues(vb);
    for (int k = 0; k < PackRecord::ValueCount; ++k)
        if (k != PackRecord::TimeSec && k != PackRecord::TimeSec + 1) {
            EXPECT_EQ(vb[k], va[k]) << k;
        }

    // Motor speed 0 or none: four blanks and two zeros; absent temperatures print 205.
    Link still(CVantorOutput::Ascii, 0.1);
    // A seven-field record with temperature -99 and motor speed 0. The -99 prints as -50, and the
    // absent motor and battery temperatures print as 205.
    COnlineObj s = still.Read("2.5:10:100:-99:12000:0:5");
    EXPECT_STREQ(s.FormatNormalisedLine(), "    2.50:  10:   100:-50:12000:    00:    5:205:205;");

    // A huge time never runs past the buffer.
    Link huge(CVantorOutput::Ascii, 0.1);
    COnlineObj h = huge.Read("1e300:10:100:20:12000:5:5:20:20;");
    const std::string cut = h.FormatNormalisedLine();
    // A time of 1e300 needs far more digits than the fixed width holds, yet the printed line is
    // still exactly NormalisedLength characters.
    EXPECT_EQ(cut.size(), static_cast<std::size_t>(COnlineObj::NormalisedLength));
}

TEST(OnlineObj, DefaultAndCopiedRecords)
{
    GlobalsGuard guard;
    // A default-constructed object is unparsed and has the empty record's length of 20 and time 0.
    COnlineObj empty;
    EXPECT_FALSE(empty.IsParsed());
    EXPECT_EQ(empty.GetRecordLength(), 20);
    EXPECT_EQ(empty.GetLineRecord().time, 0.0);

    // Long lines are cut at 172 characters, the parser reads 152 of them.
    Link link;
    // A 325-character line: the stored line text is cut to 172 characters, and the record text the
    // parser works on is cut to 152.
    const std::string longLine = kPrefix1 + std::string(300, '7');
    const COnlineObj o = link.Read(longLine);
    EXPECT_EQ(std::string(o.GetLineText()).size(), 172u);
    EXPECT_EQ(std::string(o.GetLineRecord().text).size(), 152u);

    COnlineObj last;
    // CopyRecordFrom takes over the line text and makes the source's record the previous record of
    // the copy; this is how Link hands one line on to the next.
    last.CopyRecordFrom(o);
    EXPECT_STREQ(last.GetLineText(), o.GetLineText());
    EXPECT_STREQ(last.GetPreviousRecord().text, o.GetLineRecord().text);
}

} // namespace
