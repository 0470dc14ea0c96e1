// The frame's command rules, tried on hand-made states: every rule is a pure
// function of the state, so each case names only what it changes.
#include "FrameCommandTable.h"
#include "ShellCommandIds.h"
#include <gtest/gtest.h>
#include <functional>
#include <initializer_list>

namespace {

using kv::shell::FindFrameCommand;
using kv::shell::FrameCommandState;
using kv::shell::RuleAnswer;

RuleAnswer Ask(UINT id, const FrameCommandState& s)
{
    const kv::shell::FrameCommand* c = FindFrameCommand(id);
    EXPECT_NE(c, nullptr) << id;
    return c ? kv::shell::AnswerRule(*c, s, id) : RuleAnswer();
}

// Enabled as the routing would show it: a rule decides, else the command is on.
bool Enabled(UINT id, const FrameCommandState& s)
{
    const RuleAnswer a = Ask(id, s);
    return !a.hasEnable || a.enabled;
}

int Check(UINT id, const FrameCommandState& s)
{
    return Ask(id, s).check;
}

FrameCommandState Kind(int k)
{
    FrameCommandState s;
    for (int i = 0; i < 5; ++i)
        s.kinds[i] = k < 0 || i == k;
    return s;
}

// The controller commands with an open port: vantor l (series), vantor value, or nothing identified.
FrameCommandState Connected(bool series, bool value)
{
    FrameCommandState s = Kind(2);
    s.portOpen = true;
    s.hasPortObject = true;
    s.identVantorSeries = series;
    s.identVantorValue = value;
    return s;
}

TEST(FrameCommandTable, EveryCommandOfTheFrameHasAnEntry)
{
    const std::initializer_list<UINT> ids = {
        32768, 32769, 32770, 32866, 57603, 57604, 57648, 32931, 57649, 57650, 57651, 57652, 331, 57667, 57671, 57670,
        57669, 32847, 32924, 205, 210, 219, 701, 702, 703, 704, 705, 706, 59393, 32906, 32863, 32775, 32776, 32777,
        32778, 32779, 32853, 32854, 32780, 32785, 32786, 32787, 32796, 32941, 32923, 32936, 32937, 32938, 32939,
        32940, 32932, 32933, 32934, 32935, 32942, 32943, 32944, 32945, 32946, 32947, 32948, 32772, 32773, 32774,
        32930, 32788, 32789, 32790, 32791, 32792, 32793, 32878, 32884, 32886, 32892, 32894, 32900, 32885, 32893,
        32901, 32800, 32801, 32802, 32803, 32804, 32951, 32956, 32795, 32799, 32798, 32925, 32844, 32911, 32805,
        32910, 32868, 32907, 57612};
    for (UINT id : ids)
        EXPECT_NE(FindFrameCommand(id), nullptr) << id;
    // The tool-bar commands of bars Corvane does not create are left out.
    for (UINT id : {59424u, 59425u, 59426u, 59427u, 126u})
        EXPECT_EQ(FindFrameCommand(id), nullptr) << id;
}

TEST(FrameCommandTable, TransmitterKindOffersNoOutputs)
{
    FrameCommandState s = Kind(3);
    for (UINT id : {701u, 702u, 703u, 704u, 32772u, 32773u, 32774u, 32788u, 32789u, 32790u, 32791u, 32792u, 32793u,
                    32885u, 32893u, 32901u})
        EXPECT_FALSE(Enabled(id, s)) << id;
    // Cursor and output panes do not depend on the kind.
    EXPECT_TRUE(Enabled(705, s));
    EXPECT_TRUE(Enabled(706, s));
    // A pane that is shown can always be hidden again.
    for (int pane = 0; pane < 4; ++pane) {
        FrameCommandState shown = s;
        shown.paneVisible[pane] = true;
        EXPECT_TRUE(Enabled(UINT(701 + pane), shown)) << pane;
        EXPECT_EQ(Check(UINT(701 + pane), shown), 1) << pane;
    }
}

TEST(FrameCommandTable, OutputsFollowTheDeviceKind)
{
    struct Case {
        int kind;
        bool output1, output23;
    };
    // Chargers offer three outputs; balancers, controllers and receiver batteries one.
    for (const Case c : {Case{-1, true, true}, Case{0, true, true}, Case{1, true, false}, Case{2, true, false},
                         Case{3, false, false}, Case{4, true, false}}) {
        const FrameCommandState s = Kind(c.kind);
        for (UINT first : {32772u, 32788u, 32791u, 701u}) {
            EXPECT_EQ(Enabled(first, s), c.output1) << c.kind << " " << first;
            EXPECT_EQ(Enabled(first + 1, s), c.output23) << c.kind << " " << first;
            EXPECT_EQ(Enabled(first + 2, s), c.output23) << c.kind << " " << first;
        }
        EXPECT_EQ(Enabled(704, s), c.output1) << c.kind;
        EXPECT_EQ(Enabled(32885, s), c.output1) << c.kind;
        EXPECT_EQ(Enabled(32893, s), c.output23) << c.kind;
    }
}

TEST(FrameCommandTable, AllKindsDisableTheFirmwareUpdateButNotTheControllerWindows)
{
    FrameCommandState all = Kind(-1);
    EXPECT_FALSE(Enabled(32923, all)) << "the receiver-battery kind counts as selected";
    EXPECT_TRUE(Enabled(32936, all));
    EXPECT_TRUE(Enabled(32937, all));
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(Enabled(32923, Kind(k))) << k;
    // A firmware path marks the command and disables it; so does a busy engine.
    FrameCommandState s = Kind(0);
    s.firmwarePathSet = true;
    EXPECT_FALSE(Enabled(32923, s));
    EXPECT_EQ(Check(32923, s), 1);
    s = Kind(0);
    s.firmwareBusy = true;
    EXPECT_FALSE(Enabled(32923, s));
    EXPECT_EQ(Check(32923, s), 0);
}

TEST(FrameCommandTable, TessarinWithAllKindsOffersTheFirmwareUpdate)
{
    // Tessarin's kind is always "all": only the receiver-battery kind alone keeps it off there.
    struct Case {
        int kind;
        bool corvane, tessarin;
    };
    for (const Case c : {Case{-1, false, true}, Case{4, false, false}, Case{0, true, true}, Case{3, true, true}}) {
        FrameCommandState s = Kind(c.kind);
        EXPECT_EQ(Enabled(32923, s), c.corvane) << c.kind;
        s.tessarin = true;
        EXPECT_EQ(Enabled(32923, s), c.tessarin) << c.kind;
    }
}

TEST(FrameCommandTable, VantorWindowsAndConfiguration)
{
    struct Case {
        const char* what;
        std::function<void(FrameCommandState&)> change;
        bool properties, newParameter, read, write;
    };
    const Case cases[] = {
        {"connected controller", [](FrameCommandState&) {}, true, true, true, true},
        {"charger kind", [](FrameCommandState& s) { s.kinds[2] = false; }, false, false, false, false},
        {"parameter document open", [](FrameCommandState& s) { s.parameterDocumentOpen = true; }, false, false, true,
         true},
        {"sheet open", [](FrameCommandState& s) { s.vantorSheetOpen = true; }, true, false, true, true},
        {"transfer running", [](FrameCommandState& s) { s.parameterTransfer = true; }, true, false, false, false},
        {"port closed", [](FrameCommandState& s) { s.portOpen = false; }, true, true, false, false},
        {"update busy", [](FrameCommandState& s) { s.firmwareBusy = true; }, true, true, false, false},
        {"page locked", [](FrameCommandState& s) { s.vantorPageLocked = true; }, true, true, false, false},
        {"edits locked", [](FrameCommandState& s) { s.vantorEditLocked = true; }, true, true, true, false},
    };
    for (const Case& c : cases) {
        FrameCommandState s = Connected(true, false);
        c.change(s);
        EXPECT_EQ(Enabled(32936, s), c.properties) << c.what;
        EXPECT_EQ(Enabled(32937, s), c.newParameter) << c.what;
        EXPECT_EQ(Enabled(32938, s), c.read) << c.what;
        EXPECT_EQ(Enabled(32939, s), c.write) << c.what;
        EXPECT_EQ(Enabled(32940, s), c.write) << c.what;
    }
    FrameCommandState open = Connected(true, false);
    open.vantorSheetOpen = true;
    EXPECT_EQ(Check(32936, open), 1);
}

TEST(FrameCommandTable, ControllerCommandsByIdentity)
{
    struct Case {
        const char* what;
        FrameCommandState state;
        bool readoutAscii, series, identification, balancer;
    };
    FrameCommandState busy = Connected(true, false);
    busy.firmwareBusy = true;
    FrameCommandState transfer = Connected(true, false);
    transfer.parameterTransfer = true;
    const Case cases[] = {
        {"vantor series", Connected(true, false), true, true, true, false},
        {"vantor value", Connected(false, true), true, false, true, true},
        {"not identified", Connected(false, false), false, false, true, true},
        {"port closed", FrameCommandState(), false, false, false, false},
        {"update busy", busy, false, false, false, false},
        {"parameter transfer", transfer, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Enabled(32932, c.state), c.readoutAscii) << c.what;
        for (UINT id : {32933u, 32934u, 32935u, 32942u, 32943u, 32944u, 32945u})
            EXPECT_EQ(Enabled(id, c.state), c.series) << c.what << " " << id;
        EXPECT_EQ(Enabled(32946, c.state), c.identification) << c.what;
        EXPECT_EQ(Enabled(32947, c.state), c.balancer) << c.what;
        EXPECT_EQ(Enabled(32948, c.state), c.balancer) << c.what;
    }
}

TEST(FrameCommandTable, RangeCommandsSetAndMarkAllTenIndices)
{
    struct Case {
        UINT id;
        int output, mode;
    };
    for (const Case c : {Case{32878, 0, 0}, Case{32884, 0, 6}, Case{32886, 1, 0}, Case{32892, 1, 6},
                         Case{32894, 2, 0}, Case{32900, 2, 6}}) {
        EXPECT_EQ(kv::shell::RangeCommandOutput(c.id), c.output) << c.id;
        EXPECT_EQ(kv::shell::RangeCommandMode(c.id), c.mode) << c.id;
        FrameCommandState s;
        for (int& index : s.rangeIndices[c.output])
            index = c.mode;
        EXPECT_EQ(Check(c.id, s), 1) << c.id;
        // One index apart is no mark.
        s.rangeIndices[c.output][9] = c.mode == 0 ? 1 : 0;
        EXPECT_EQ(Check(c.id, s), 0) << c.id;
    }
    // The Properties items between the range items open the sheet of their output.
    FrameCommandState charger = Kind(0);
    EXPECT_EQ(Ask(32885, charger).check, 0);
    EXPECT_NE(FindFrameCommand(32885), FindFrameCommand(32884));
    EXPECT_NE(FindFrameCommand(32893), FindFrameCommand(32892));
}

TEST(FrameCommandTable, OnlineDataFilesAndPackSlots)
{
    FrameCommandState s;
    EXPECT_TRUE(Enabled(32768, s));
    EXPECT_FALSE(Enabled(32770, s));
    FrameCommandState recording = s;
    recording.recording = true;
    EXPECT_FALSE(Enabled(32768, recording));
    EXPECT_TRUE(Enabled(32770, recording));
    FrameCommandState replaying = s;
    replaying.replaying = true;
    EXPECT_FALSE(Enabled(32768, replaying));
    for (int k = 0; k < 3; ++k) {
        FrameCommandState slot = s;
        slot.slotUsed[k] = true;
        EXPECT_FALSE(Enabled(32768, slot)) << k;
        // Pack Online: a free slot, or a pack that holds records already.
        EXPECT_TRUE(Enabled(UINT(32772 + k), slot)) << k;
        slot.slotDocumentEmpty[k] = true;
        EXPECT_FALSE(Enabled(UINT(32772 + k), slot)) << k;
    }
}

TEST(FrameCommandTable, SettingsWindowsAndHelp)
{
    FrameCommandState s;
    // Saving pack files can be switched back on only where the setting may change.
    s.doNotSavePacks = true;
    EXPECT_FALSE(Enabled(32910, s));
    EXPECT_EQ(Check(32910, s), 1);
    s.doNotSavePacksEnabled = true;
    EXPECT_TRUE(Enabled(32910, s));
    s.doNotSavePacks = false;
    s.doNotSavePacksEnabled = false;
    EXPECT_TRUE(Enabled(32910, s));

    // Arranging windows needs a window and no tabs.
    EXPECT_FALSE(Enabled(57650, s));
    s.hasActiveChild = true;
    for (UINT id : {57649u, 57650u, 57651u, 57652u})
        EXPECT_TRUE(Enabled(id, s)) << id;
    s.tabbedMdi = true;
    for (UINT id : {57649u, 57650u, 57651u, 57652u})
        EXPECT_FALSE(Enabled(id, s)) << id;

    // New Graph Window only for a pack; mail only with a document and the mail tool.
    EXPECT_FALSE(Enabled(57648, s));
    s.activeIsPackDocument = s.activeDocument = true;
    EXPECT_TRUE(Enabled(57648, s));
    EXPECT_FALSE(Enabled(57612, s));
    s.mailToolAvailable = true;
    EXPECT_TRUE(Enabled(57612, s));

    // No help file exists; the disabled items stay so in every state.
    for (UINT id : {57667u, 57669u, 57670u, 57671u, 32780u, 32930u})
        EXPECT_FALSE(Enabled(id, s)) << id;

    // The device selection is marked, and disabled, while it is shown.
    EXPECT_TRUE(Enabled(32941, s));
    s.deviceSelectionShown = true;
    EXPECT_FALSE(Enabled(32941, s));
    EXPECT_EQ(Check(32941, s), 1);

    // Grids: flags 0..4 for 32800..32804 and 5..10 for 32951..32956; only 1 marks.
    FrameCommandState g;
    g.grid[2] = 1;
    g.grid[10] = 1;
    g.grid[5] = 2;
    EXPECT_EQ(Check(32802, g), 1);
    EXPECT_EQ(Check(32956, g), 1);
    EXPECT_EQ(Check(32951, g), 0);
    EXPECT_EQ(Check(32800, g), 0);

    // Looks: the radio mark on the current one.
    FrameCommandState look;
    look.look = 217;
    EXPECT_EQ(Check(217, look), 1);
    EXPECT_EQ(Check(215, look), 0);
}

} // namespace
