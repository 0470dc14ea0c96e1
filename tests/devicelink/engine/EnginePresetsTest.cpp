// The engine's profile: what its construction reads and its destruction writes.
#include "EngineFixture.h"

#include "AxisDefinition.h"
#include "CurveSelection.h"
#include "EnginePresets.h"
#include "Profile.h"
#include "ProgramVariant.h"
#include "Settings.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {
// The grid flags the program starts with, taken before any test has run;
// the fixture puts them back after each test.
const std::vector<int> GridFlagsAtStart(std::begin(::EnginePresets::GridFlags), std::end(::EnginePresets::GridFlags));

// Clean runs both before and after each test. The profile sections the tests write and the shared
// tables the engine's construction changes start and end at their defaults, whatever order the
// tests run in.
struct EnginePresetsTest : ::testing::Test
{
    kv::ScopedRecordingUi ui;
    void Clean()
    {
        // Deletes the four sections any test here writes, including what an engine's destructor
        // wrote back.
        for (const char* s : {"Presets", "UserInfo", "Range", "Settings"})
            kv::Profile::Current().DeleteSection(s);
        // AdminMode is a global that construction sets; without this a test run after an admin
        // test would start in admin mode.
        AdminMode = 0;
        AxisDefinitionTable = DefaultAxisDefinitions();
        ResetDiagramColorTables();
        ResetCurveSelections();
        // Puts back the grid flags captured before any test, since an engine that reads a "Grid"
        // entry changes them.
        std::copy(GridFlagsAtStart.begin(), GridFlagsAtStart.end(), std::begin(::EnginePresets::GridFlags));
    }
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
};

// Compares pointers, so it asks whether this very setting object is in the list, not whether an
// equal one is.
bool Listed(const CSettingsArray& list, const CSettingsBase* s)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}
}

// The stored user and company must match the administrator pair exactly. A match unlocks the MDI
// tabs setting and keeps DoNotSavePack1..3Files at 0. The same pair with the name in upper case
// gives no admin mode and forces the value to 1.
TEST_F(EnginePresetsTest, AdministratorPairUnlocksSettings)
{
    WriteProfileString("UserInfo", "UserName", "qz");
    WriteProfileString("UserInfo", "Company", "varnhold maschinen kgaa");
    WriteProfileInt("Presets", "DoNotSavePack1..3Files", 0);
    {
        kvtest::TestEngine engine;
        EXPECT_EQ(AdminMode, 1);
        EXPECT_TRUE(engine.GetMdiTabs().IsEnabled());
        EXPECT_TRUE(Listed(engine.GetOptionsSettings(), &engine.GetMdiTabs()));
        EXPECT_EQ(DoNotSavePackFilesSetting.GetValue(), 0);
    }
    // Removes what the first engine wrote on destruction, so the second engine reads only the
    // entries written next.
    Clean();
    WriteProfileString("UserInfo", "UserName", "QZ"); // case counts
    WriteProfileString("UserInfo", "Company", "varnhold maschinen kgaa");
    WriteProfileInt("Presets", "DoNotSavePack1..3Files", 0);
    {
        kvtest::TestEngine engine;
        EXPECT_EQ(AdminMode, 0);
        EXPECT_FALSE(engine.GetMdiTabs().IsEnabled());
        EXPECT_FALSE(Listed(engine.GetOptionsSettings(), &engine.GetMdiTabs()));
        EXPECT_EQ(DoNotSavePackFilesSetting.GetValue(), 1);
        // Without admin mode the options list has eight entries, from the pack info time setting
        // to the graph draw mode.
        ASSERT_EQ(engine.GetOptionsSettings().size(), 8u);
        EXPECT_EQ(engine.GetOptionsSettings()[0], &PackInfoTimeSecSetting);
        EXPECT_EQ(engine.GetOptionsSettings()[7], &GraphDrawModeSetting);
        EXPECT_EQ(engine.GetSecondSettings().at(0), &engine.GetBeepSetting());
    }
}

TEST_F(EnginePresetsTest, ExpectedAdministratorPairIsASetting)
{
    // The expected pair is itself read from the profile. Once it is stored, the pair that matched
    // the previous test no longer does.
    WriteProfileString("UserInfo", ::EnginePresets::AdminUserEntry, "boss");
    WriteProfileString("UserInfo", ::EnginePresets::AdminCompanyEntry, "acme");
    WriteProfileString("UserInfo", "UserName", "qz");
    WriteProfileString("UserInfo", "Company", "varnhold maschinen kgaa");
    {
        kvtest::TestEngine engine;
        EXPECT_EQ(AdminMode, 0);
    }
    WriteProfileString("UserInfo", "UserName", "boss");
    WriteProfileString("UserInfo", "Company", "acme");
    // No inner scope here: this engine is destroyed when the test body returns, before TearDown
    // cleans the profile.
    kvtest::TestEngine engine;
    EXPECT_EQ(AdminMode, 1);
}

TEST_F(EnginePresetsTest, TimerIsBoundedAndNotWrittenBack)
{
    // Stored intervals are bounded: 0 becomes 1, 5000 becomes 1000, and 25 stays 25.
    for (auto [stored, expected] : {std::pair<int, int>{0, 1}, {5000, 1000}, {25, 25}}) {
        WriteProfileInt("Presets", "Timer", stored);
        {
            kvtest::TestEngine engine;
            EXPECT_EQ(engine.GetInterval(), expected) << stored;
        }
        // The default of -1 tells a missing entry apart. The stored value must survive the
        // engine's destruction unchanged, even where it was bounded.
        EXPECT_EQ(static_cast<int>(GetProfileInt("Presets", "Timer", -1)), stored);
    }
}

TEST_F(EnginePresetsTest, TextPresetsReadAndWrittenBack)
{
    WriteProfileString("Presets", "AutoWindowGraph", "0 1");
    WriteProfileString("Presets", "Grid", "1 0 1");
    WriteProfileString("Presets", "GraphSelectionDevice00.V2", "00000f");
    WriteProfileString("Presets", "GraphRange", "07020000000000000000 03");
    WriteProfileString("Presets", "PenSizeGraph", "4 2");
    WriteProfileString("Presets", "PenSizeUcell", "3");
    WriteProfileString("Range", "RangeA01", "5 5 1");
    WriteProfileString("Range", "RangeB01", "1.5 7.25 2");
    // RangeA01 "5 5 1" has a maximum that is not above its minimum, so axis 1's first range must
    // still equal this built-in copy.
    AxisRange before = AxisDefinitionTable[1].ranges[0];
    // The GraphRange entry starts with 07. Setting 4 first shows that 07 is refused: the 4 stays,
    // and the "0402" written back starts from it.
    CurrentCurveSelections[0].rangeIndices[0] = 4;
    {
        kvtest::TestEngine engine;
        EXPECT_EQ(engine.GetAutoWindow(0), 0);
        EXPECT_EQ(engine.GetAutoWindow(1), 1);
        // "0 1" gives only two values. The third output keeps the fixture's 1 and is written back
        // as "0 1 1".
        EXPECT_EQ(engine.GetAutoWindow(2), 1);
        EXPECT_EQ(::EnginePresets::GridFlags[2], 1);
        // One mask: output 1 from it, outputs 2 and 3 voltage and current.
        EXPECT_EQ(CurveSelectionMask(DeviceCurveSelections[0], 0), 0x0fu);
        EXPECT_EQ(CurveSelectionMask(DeviceCurveSelections[1], 1), 3u);
        EXPECT_EQ(CurrentCurveSelections[0].rangeIndices[0], 4); // 07 not taken
        EXPECT_EQ(CurrentCurveSelections[0].rangeIndices[1], 2);
        EXPECT_EQ(CurrentCurveSelections[1].rangeIndices[0], 3);
        EXPECT_EQ(DiagramCurvePenSizes[0], 4);
        EXPECT_EQ(AxisDefinitionTable[1].ranges[0].min, before.min); // max not above min
        EXPECT_EQ(AxisDefinitionTable[1].ranges[1].min, 1.5);
        EXPECT_EQ(AxisDefinitionTable[1].ranges[1].max, 7.25);
    }
    EXPECT_EQ(GetProfileString("Presets", "AutoWindowGraph"), "0 1 1");
    // The grid is written back with all eleven flags, the unstored ones as 0.
    EXPECT_EQ(GetProfileString("Presets", "Grid"), "1 0 1 0 0 0 0 0 0 0 0");
    EXPECT_EQ(GetProfileString("Presets", "GraphSelectionDevice00.V2").substr(0, 6), "00000f");
    EXPECT_EQ(GetProfileString("Presets", "GraphRange").substr(0, 4), "0402");
    EXPECT_EQ(GetProfileString("Presets", "PenSizeGraph").substr(0, 4), "4 2 ");
    EXPECT_EQ(GetProfileString("Presets", "PenSizeUcell").substr(0, 2), "3 ");
    EXPECT_EQ(GetProfileString("Range", "RangeB01"), "1.5 7.25 2");
}

// A hand-edited profile: widths outside what the width dialogs allow are
// clamped into it, ranges with an infinite or undefined limit keep the
// built-in range; what the engine writes back is the clamped value.
TEST_F(EnginePresetsTest, HandEditedWidthsAndRangesAreBounded)
{
    // Pen widths are bounded to 1..4: -1 gives 1, 2000000000 gives 4, 6 gives 4, 0 gives 1.
    // PenSizeUcell 4294967295 and 9 both give 4.
    WriteProfileString("Presets", "PenSizeGraph", "-1 2000000000 6 0");
    WriteProfileString("Presets", "PenSizeUcell", "4294967295 9");
    WriteProfileString("Range", "RangeA01", "0 inf 1");
    WriteProfileString("Range", "RangeB01", "-inf 5 2");
    WriteProfileString("Range", "RangeC01", "nan 5 1");
    // A fresh copy of the built-in table. Each range with inf, -inf or nan must equal it in min,
    // max and set.
    const std::array<AxisDefinition, AxisQuantityCount> builtIn = DefaultAxisDefinitions();
    {
        kvtest::TestEngine engine;
        EXPECT_EQ(DiagramCurvePenSizes[0], 1);
        EXPECT_EQ(DiagramCurvePenSizes[1], 4);
        EXPECT_EQ(DiagramCurvePenSizes[2], 4);
        EXPECT_EQ(DiagramCurvePenSizes[3], 1);
        EXPECT_EQ(DiagramCellPenSizes[0], 4);
        EXPECT_EQ(DiagramCellPenSizes[1], 4);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(AxisDefinitionTable[1].ranges[k].min, builtIn[1].ranges[k].min) << k;
            EXPECT_EQ(AxisDefinitionTable[1].ranges[k].max, builtIn[1].ranges[k].max) << k;
            EXPECT_EQ(AxisDefinitionTable[1].ranges[k].set, builtIn[1].ranges[k].set) << k;
        }
    }
    EXPECT_EQ(GetProfileString("Presets", "PenSizeGraph").substr(0, 8), "1 4 4 1 ");
    EXPECT_EQ(GetProfileString("Presets", "PenSizeUcell").substr(0, 4), "4 4 ");
    // The written-back range must carry no infinite limit.
    EXPECT_EQ(GetProfileString("Range", "RangeA01").find("inf"), std::string::npos);
}

TEST_F(EnginePresetsTest, TessarinKeepsTheCurrentSelectionsUnderOneEntry)
{
    // ScopedProgramVariant keeps Tessarin in force only for this test's scope.
    kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
    // Battery temperature for output 1, Cells Voltage for output 2, Average
    // Voltage for output 3: the last box each output offers.
    WriteProfileString("Presets", "GraphSelection.V2", "040000 000080 000040");
    WriteProfileString("Presets", "GraphSelectionDevice00.V2", "00000f");
    {
        kvtest::TestEngine engine;
        EXPECT_TRUE(CurrentCurveSelections[0].IsShown(20));
        EXPECT_FALSE(CurrentCurveSelections[0].IsShown(1));
        EXPECT_TRUE(CurrentCurveSelections[1].IsShown(9));
        EXPECT_TRUE(CurrentCurveSelections[2].IsShown(8));
        // The per-kind copies: the built-in defaults, nothing read.
        EXPECT_EQ(CurveSelectionMask(DeviceCurveSelections[0], 0), 0x27u);
        // Setting this flag turns the second mask from 000080 into 000084, that is 0x80 | 0x04, as
        // the write-back check expects.
        CurrentCurveSelections[1].flags[3] = 1;   // Capacity: the third box
    }
    EXPECT_EQ(GetProfileString("Presets", "GraphSelection.V2"), "040000 000084 000040");
    // Under Tessarin the per-kind entry is neither applied nor rewritten: the stored text stays as
    // written.
    EXPECT_EQ(GetProfileString("Presets", "GraphSelectionDevice00.V2"), "00000f") << "not Tessarin's";
}

TEST_F(EnginePresetsTest, WithoutAStoredGridTimeAndVoltageAxesHaveOne)
{
    // Checks that the grid flags the program starts with are 1 for the first two axes and 0 for
    // the other nine. With no stored entry, the engine writes exactly these back.
    EXPECT_EQ(GridFlagsAtStart, (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    {
        kvtest::TestEngine engine;
    }
    EXPECT_EQ(GetProfileString("Presets", "Grid"), "1 1 0 0 0 0 0 0 0 0 0");
}

TEST_F(EnginePresetsTest, FoldersPerDeviceKind)
{
    // An empty file is created in a temporary folder, and SetLadFolder is given the file's path.
    // The folder kept for the kind is the file's directory.
    std::string dir = kvtest::TempPath("folders").toStdString();
    std::string file = dir + "/x.lad";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    {
        kvtest::TestEngine engine;
        engine.SetDeviceKinds(2, 2);
        engine.SetLadFolder(file);
        EXPECT_EQ(engine.GetLadFolder(-1), dir);
        EXPECT_EQ(engine.GetLadFolder(2), dir);
        // Kind 0 has no folder set, so it gives an empty string.
        EXPECT_EQ(engine.GetLadFolder(0), "");
        engine.SetDeviceKinds(-1, -1); // all kinds count as kind 0
        EXPECT_EQ(engine.GetLadFolder(-1), "");
        EXPECT_EQ(engine.GetLadFolder(7), "");
        // Asking for kind 7 shows one message box and gives an empty folder.
        EXPECT_EQ(ui->CountOf(kv::RecordingUiServices::Kind::MessageBox), 1); // index beyond the list
    }
    // The folder for kind 2 is stored on destruction under an entry numbered with two digits,
    // LadPath02.
    EXPECT_EQ(GetProfileString("Presets", "LadPath02"), dir);
}
