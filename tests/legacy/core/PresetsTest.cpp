/*
 * Tests the presets layer: ReadPresets fills AppPresets and the shared globals (curve selections,
 * flags, draw mode, colours, pen sizes, axis ranges, folders) from the ini file, and WritePresets
 * writes them back. The packed selection and range strings have their own read and format
 * functions. Each test writes an ini text, reads it, then checks globals or the file through Ini,
 * which gives "<missing>" for an absent key. ResetPresets is called before each further read in a
 * test, so the read starts from the defaults instead of an earlier case's values.
 */
#include "LegacyFixture.h"

#include "LegacyAxisTables.h"
#include "LegacySerComm.h"

#include <clocale>
#include <cstring>

namespace {

using kvtest::LegacyTest;
using namespace legacy;

class Presets : public LegacyTest {};

TEST_F(Presets, WithoutAnIniFileTheProgramStartsWithItsDefaults)
{
    AppPresets app;
    // With no file, every value keeps its default.
    ReadPresets(app);
    EXPECT_EQ(app.splash, 1);
    EXPECT_EQ(app.ucMin, 250.0);
    EXPECT_EQ(app.mruCount, 4);
    EXPECT_EQ(app.autoSave, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(app.autoWindowGraph[i], 1);
        EXPECT_EQ(CurrentCurveSelections[i].checks[0], 1);
        EXPECT_EQ(CurrentCurveSelections[i].checks[1], 1);
        EXPECT_EQ(CurrentCurveSelections[i].checks[2], 0);
    }
    // Each pack's selection is four hex digits; 0003 is bits 0 and 1, matching checks 0 and 1 set
    // above.
    EXPECT_EQ(FormatGraphSelection(), "0003 0003 0003");
    CSerComm port;
    EXPECT_EQ(port.GetPortName(), "/dev/ttyUSB0");
    EXPECT_EQ(port.ReadSettings(), 1);
    EXPECT_EQ(port.GetSettings(), "9600 8 None 1 None");

    // The file lacks every key, so the write puts in each one even though the run changed nothing.
    ASSERT_TRUE(WritePresets(app));
    // Color00 to Color15 and RangeA00 to RangeF13 are the ends of the colour and range key series.
    const char* written[][2] = {
        {"Tessarin", "PackPath"}, {"Tessarin", "LadPath"}, {"Presets", "AutoWindowGraph"}, {"Presets", "Grid"},
        {"Presets", "Trickle"}, {"Presets", "DoNotSavePackFiles"}, {"Presets", "GraphDrawMode"},
        {"Presets", "AutoSave"}, {"Presets", "TerminalMode"}, {"Presets", "UcMin"}, {"Presets", "GraphSelection"},
        {"Presets", "GraphRange"}, {"Presets", "PackInfoTimeSec"}, {"Presets", "CursorInfoTimeSec"},
        {"Presets", "DisplayfullPath"}, {"Presets", "PenSizeUC"}, {"Colors", "Color00"}, {"Colors", "Color15"},
        {"ColorsUcell", "Color01"}, {"ColorsUcell", "Color10"}, {"Range", "RangeA00"}, {"Range", "RangeF13"}};
    for (const auto& k : written)
        EXPECT_NE(Ini(k[0], k[1]), "<missing>") << k[0] << "/" << k[1];
    // Twelve two-digit range indices per pack, three packs.
    EXPECT_EQ(Ini("Presets", "GraphRange"),
              "000000000000000000000000 000000000000000000000000 000000000000000000000000");
    EXPECT_EQ(Ini("Colors", "Color01"), "#FF0000");
    // A range key reads as minimum, maximum and mode.
    EXPECT_EQ(Ini("Range", "RangeA08"), "2.6 4 1");
    EXPECT_EQ(Ini("Presets", "PenSizeUC"), "1 1 1 1 1 1 1 1 2 1 2 2 2 2");
    EXPECT_EQ(Ini("Tessarin", "Splash"), "<missing>"); // never written
}

struct PresetCase {
    // The ini text for one case; the case's description picks the branch of checks through find,
    // so each description needs its own keyword.
    const char* ini;
    const char* what;
};

TEST_F(Presets, ValuesAreClampedRefusedOrTakenAsTheirKeysSay)
{
    const PresetCase cases[] = {
        {"[Presets]\nGraphDrawMode=7\n", "draw mode above 2 becomes 2"},
        {"[Presets]\nGraphDrawMode=-3\n", "draw mode below 0 becomes 0"},
        {"[Range]\nRangeA01=5 5 1\nRangeB01=0 10 4\n", "minimum equal to maximum changes nothing; a bad mode is not taken"},
        {"[Presets]\nAutoSave=1\nDoNotSavePackFiles=1\n", "no automatic saving while pack files are not saved"},
        {"[ColorsUcell]\nColor03=#00FF00\n", "cell colour 2"},
        {"[Presets]\nCursorInfoTimeSec=\nPackInfoTimeSec=abc\nDisplayfullPath=5\n", "empty or unreadable 0, a number 1"},
        {"[Presets]\nPenSizeUC=9 0 3 x 2\n", "pen sizes 1 to 4, reading stops at the first bad value"},
        {"[Presets]\nAutoWindowGraph=0 7\nGrid=1 0 3\nUcMin=12.5\n", "partial triples keep the rest"},
    };
    for (const PresetCase& c : cases) {
        // Globals are reset before each case, so an earlier case's ini cannot show through.
        ResetPresets();
        WriteIni(c.ini);
        AppPresets app;
        ReadPresets(app);
        const std::string what = c.what;
        if (what.find("above") != std::string::npos)
            EXPECT_EQ(GraphDrawMode, 2);
        else if (what.find("below") != std::string::npos)
            EXPECT_EQ(GraphDrawMode, 0);
        else if (what.find("minimum equal") != std::string::npos) {
            // RangeA01 has minimum equal to maximum, so all three values of range 0 keep their
            // defaults.
            EXPECT_EQ(AxisDefinitionTable[1].ranges[0].minimum, 1.5);
            EXPECT_EQ(AxisDefinitionTable[1].ranges[0].maximum, 6.0);
            EXPECT_EQ(AxisDefinitionTable[1].ranges[0].mode, 1);
            // RangeB01 gives its minimum and maximum, but mode 4 is refused and mode 1 stays.
            EXPECT_EQ(AxisDefinitionTable[1].ranges[1].minimum, 0.0);
            EXPECT_EQ(AxisDefinitionTable[1].ranges[1].maximum, 10.0);
            EXPECT_EQ(AxisDefinitionTable[1].ranges[1].mode, 1); // the old mode stays
        } else if (what.find("automatic saving") != std::string::npos) {
            // DoNotSavePackFiles forces autoSave to 0 even though AutoSave=1 is read.
            EXPECT_EQ(app.autoSave, 0);
            EXPECT_EQ(PresetFlags[FlagDoNotSavePackFiles], 1);
        } else if (what.find("cell colour") != std::string::npos) {
            // ColorsUcell keys count from 1: Color03 lands in CellColors[2], and its neighbour
            // keeps the default.
            EXPECT_EQ(CellColors[2], COLORREF(0x00FF00));
            EXPECT_EQ(CellColors[1], DefaultCellColors[1]);
        } else if (what.find("unreadable") != std::string::npos) {
            EXPECT_EQ(CursorInfoTimeSec, 0);
            EXPECT_EQ(PackInfoTimeSec, 0);
            // Any nonzero number reads as 1, so 5 sets the flag.
            EXPECT_EQ(PresetFlags[FlagDisplayFullPath], 1);
        } else if (what.find("pen sizes") != std::string::npos) {
            // From "9 0 3 x 2": 9 clamps to 4, 0 is raised to 1 and 3 is taken. "x" stops the
            // reading, so index 3 onward keep their defaults, including 2 at index 8.
            EXPECT_EQ(CellPenSizes[0], 4);
            EXPECT_EQ(CellPenSizes[1], 1);
            EXPECT_EQ(CellPenSizes[2], 3);
            EXPECT_EQ(CellPenSizes[3], 1); // unchanged from here on
            EXPECT_EQ(CellPenSizes[8], 2);
        } else {
            // AutoWindowGraph "0 7" gives 0 then 1, and the third keeps its default. Grid "1 0 3"
            // sets PresetFlags from index 0, with 3 read as 1, and index 3 stays 0.
            EXPECT_EQ(app.autoWindowGraph[0], 0);
            EXPECT_EQ(app.autoWindowGraph[1], 1);
            EXPECT_EQ(app.autoWindowGraph[2], 1);
            EXPECT_EQ(PresetFlags[0], 1);
            EXPECT_EQ(PresetFlags[2], 1);
            EXPECT_EQ(PresetFlags[3], 0);
            EXPECT_EQ(app.ucMin, 12.5);
        }
    }
}

TEST_F(Presets, PackedSelectionAndRangeKeysReadLikeTheirFormats)
{
    struct Case {
        const char* text;
        uint16_t pack1[11];
        uint16_t pack2[7];
    } selections[] = {
        {"07ff 007f 0000", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}},
        {"0401", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 0, 0}}, // the others start as 0003
        {"0005 zz 0001", {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0}}, // reading stops at zz
        {"ffff ffff ffff", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : selections) {
        ResetPresets();
        // Check 9 of pack 2 is set beforehand to show that only bits 0 to 6 of pack 2's digits are
        // taken, leaving it as it was.
        CurrentCurveSelections[1].checks[9] = 1; // pack 2 only takes bits 0 to 6
        ReadGraphSelection(c.text);
        for (int j = 0; j < 11; ++j)
            EXPECT_EQ(CurrentCurveSelections[0].checks[j], c.pack1[j]) << c.text << " bit " << j;
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ(CurrentCurveSelections[1].checks[j], c.pack2[j]) << c.text << " bit " << j;
        EXPECT_EQ(CurrentCurveSelections[1].checks[9], 1) << c.text;
    }
    ResetPresets();
    // An empty string changes nothing, so the defaults format back unchanged.
    ReadGraphSelection("");
    EXPECT_EQ(FormatGraphSelection(), "0003 0003 0003");

    ResetPresets();
    ReadGraphRange("0102030405060708ff0000x0 010101010101010101010101 0202");
    const int32_t pack1[12] = {1, 2, 3, 4, 5, 6, 6, 6, 6, 0, 0, 0}; // 07, 08 and ff clamp to 6; "x0" stops the pack
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(CurrentCurveSelections[0].rangeIndex[r], pack1[r]) << r;
    // Pack 2 goes on from where pack 1 stopped, one character further.
    EXPECT_EQ(CurrentCurveSelections[1].rangeIndex[0], 0);
    ResetPresets();
    ReadGraphRange("050505050505050505050505 040404040404040404040404 030303030303030303030303");
    // A string in the written format reads and formats back to the same text.
    EXPECT_EQ(FormatGraphRange(), "050505050505050505050505 040404040404040404040404 030303030303030303030303");
}

TEST_F(Presets, ARestartReadsEveryKeyBack)
{
    AppPresets app;
    app.autoWindowGraph[1] = 0;
    app.autoSave = 1;
    app.terminalMode = 1;
    app.ucMin = 3100.5;
    PackPath = "/data/packs";
    LadPath = "/data/lad";
    PresetFlags[FlagGridCells] = 1;
    PresetFlags[FlagTrickle] = 1;
    PresetFlags[FlagDisplayFullPath] = 1;
    GraphDrawMode = 2;
    PackInfoTimeSec = 1;
    CurrentCurveSelections[2].checks[4] = 1;
    CurrentCurveSelections[0].rangeIndex[11] = 5;
    GraphColors[7] = 0x123456;
    CellColors[9] = 0xABCDEF;
    CellPenSizes[13] = 3;
    AxisDefinitionTable[13].ranges[5] = {-1.25, 7.5, 0};
    ASSERT_TRUE(WritePresets(app));

    // A copy of the row is taken before the reset and compared with the row after the reload.
    const TAxisDefinition savedRow = AxisDefinitionTable[13];
    ResetPresets();
    AppPresets again;
    ReadPresets(again);
    EXPECT_EQ(again.autoWindowGraph[1], 0);
    EXPECT_EQ(again.autoSave, 1);
    EXPECT_EQ(again.terminalMode, 1);
    EXPECT_EQ(again.ucMin, 3100.5);
    EXPECT_EQ(PackPath, "/data/packs");
    EXPECT_EQ(LadPath, "/data/lad");
    EXPECT_EQ(PresetFlags[FlagGridCells], 1);
    EXPECT_EQ(PresetFlags[FlagTrickle], 1);
    EXPECT_EQ(PresetFlags[FlagDisplayFullPath], 1);
    EXPECT_EQ(GraphDrawMode, 2);
    EXPECT_EQ(PackInfoTimeSec, 1);
    EXPECT_EQ(CurrentCurveSelections[2].checks[4], 1);
    EXPECT_EQ(CurrentCurveSelections[0].rangeIndex[11], 5);
    EXPECT_EQ(GraphColors[7], COLORREF(0x123456));
    EXPECT_EQ(CellColors[9], COLORREF(0xABCDEF));
    EXPECT_EQ(CellPenSizes[13], 3);
    // Field by field: the padding inside a row is no part of what is kept.
    const TAxisDefinition& row = AxisDefinitionTable[13];
    EXPECT_EQ(row.divisor, savedRow.divisor);
    EXPECT_STREQ(row.unit, savedRow.unit);
    EXPECT_STREQ(row.unitTag, savedRow.unitTag);
    EXPECT_STREQ(row.caption, savedRow.caption);
    EXPECT_STREQ(row.description, savedRow.description);
    EXPECT_EQ(row.valueCount, savedRow.valueCount);
    EXPECT_EQ(std::memcmp(row.flags, savedRow.flags, sizeof row.flags), 0);
    for (int i = 0; i < RangeCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row.ranges[i].minimum, savedRow.ranges[i].minimum);
        EXPECT_EQ(row.ranges[i].maximum, savedRow.ranges[i].maximum);
        EXPECT_EQ(row.ranges[i].mode, savedRow.ranges[i].mode);
    }
}

// At its end the program writes what the run changed and the keys the file
// lacks: an edit by hand, or another instance's change, made while it ran
// stays where the run left that value as it was read.
TEST_F(Presets, AtTheEndOnlyWhatTheRunChangedIsWritten)
{
    const std::string atStart = "[Presets]\nUcMin=250\nGrid=0 0 0 0 0\nGraphDrawMode=0\nTrickle=0\n"
                                "[Colors]\nColor01=#FF0000\nColor02=#0000FF\n";
    // The snapshot read here is what the write compares against, to tell which values the run
    // changed.
    WriteIni(atStart);
    AppPresets app;
    ReadPresets(app);
    // The run changes two presets; a third is set to what it was.
    GraphDrawMode = 2;
    GraphColors[1] = 0x00FF00;
    PresetFlags[FlagTrickle] = 0;
    // Meanwhile, by hand: two values the run kept, one it changed too, one
    // key removed, and a key of the hand's own.
    kvtest::WriteAll(iniPath, "[Presets]\nUcMin=300\nGrid=1 1 0 0 0\nGraphDrawMode=1\nMyNote=hand\n"
                              "[Colors]\nColor01=#FF0000\nColor02=#00FFFF\n");
    // Values the run left as read keep the file's current text, values it changed overwrite the
    // hand's (GraphDrawMode 2 over 1), and keys absent from the file are filled. Trickle was set
    // to the value it was read with, yet it is written because the hand removed it.
    ASSERT_TRUE(WritePresets(app));
    const struct {
        const char* section;
        const char* key;
        const char* value;
        const char* why;
    } expected[] = {
        {"Presets", "UcMin", "300", "edited by hand"},
        {"Presets", "Grid", "1 1 0 0 0", "edited by hand"},
        {"Colors", "Color02", "#00FFFF", "edited by hand"},
        {"Presets", "MyNote", "hand", "a key of the hand's own"},
        {"Presets", "GraphDrawMode", "2", "changed by the run"},
        {"Colors", "Color01", "#00FF00", "changed by the run"},
        {"Presets", "Trickle", "0", "missing: filled"},
        {"Range", "RangeA08", "2.6 4 1", "missing: filled"},
        {"Presets", "PenSizeUC", "1 1 1 1 1 1 1 1 2 1 2 2 2 2", "missing: filled"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Ini(e.section, e.key), e.value) << e.key << ": " << e.why;

    // The next run starts with the hand's values.
    ResetPresets();
    AppPresets again;
    ReadPresets(again);
    EXPECT_EQ(again.ucMin, 300.0);
    // Grid "1 1 0 0 0" sets the time grid flag on the next read.
    EXPECT_EQ(PresetFlags[FlagGridTime], 1);
    EXPECT_EQ(GraphColors[2], COLORREF(0x00FFFF));
}

TEST_F(Presets, CommentsAndForeignKeysSurviveTheWrite)
{
    WriteIni("; my notes\n[Tessarin]\nPackPath=/p\n; keep me too\n[Foreign]\nX=1\n[Presets]\nUcMin=300\n");
    AppPresets app;
    ReadPresets(app);
    ASSERT_TRUE(WritePresets(app));
    const std::string text = kvtest::ReadAll(iniPath);
    // The file still begins with the original comment and Tessarin lines, byte for byte.
    EXPECT_EQ(text.rfind("; my notes\n[Tessarin]\nPackPath=/p\n", 0), 0u) << text;
    EXPECT_NE(text.find("; keep me too\n"), std::string::npos);
    EXPECT_NE(text.find("[Foreign]\nX=1\n"), std::string::npos);
    EXPECT_NE(text.find("UcMin=300\n"), std::string::npos);
}

// A Tessarin.ini that went through other editors: CR CR LF lines, an LF line
// among CR LF lines. Closing the program twice leaves the file as after the
// first close, lines the program does not write keep their bytes, and no
// value it reads carries a CR.
TEST_F(Presets, AnIniFileWithMixedLineEndsSettles)
{
    const std::string foreign = "[Foreign]\r\r\nX=1\r\r\nNote=keep me\n";
    WriteIni("[Tessarin]\r\r\nPackPath=/packs\r\r\n[Presets]\nUcMin=300\r\nTerminalMode=1\r\r\n" + foreign);
    AppPresets app;
    ReadPresets(app);
    EXPECT_EQ(PackPath, "/packs");
    EXPECT_EQ(app.ucMin, 300.0);
    EXPECT_EQ(app.terminalMode, 1);
    ASSERT_TRUE(WritePresets(app));
    const std::string first = kvtest::ReadAll(iniPath);
    EXPECT_NE(first.find(foreign), std::string::npos) << first;
    // The Tessarin lines keep their CR CR LF ends.
    EXPECT_EQ(first.rfind("[Tessarin]\r\r\nPackPath=/packs\r\r\n", 0), 0u) << first;

    ResetPresets();
    AppPresets again;
    ReadPresets(again);
    EXPECT_EQ(PackPath, "/packs");
    // With no LadPath key, LadPath takes the pack folder.
    EXPECT_EQ(LadPath, "/packs");
    ASSERT_TRUE(WritePresets(again));
    // The second write produces the very bytes of the first.
    EXPECT_EQ(kvtest::ReadAll(iniPath), first);
    EXPECT_EQ(Ini("Foreign", "X"), "1");
}

TEST_F(Presets, FoldersTooLongOrWithLineBreaksStayOut)
{
    const std::string longest(259, 'p'), tooLong(260, 'q');
    WriteIni("[Tessarin]\nPackPath=/" + longest.substr(1) + "\nLadPath=/" + tooLong.substr(1) + "\n");
    AppPresets app;
    ReadPresets(app);
    EXPECT_EQ(PackPath.size(), 259u);
    // 259 characters are taken; 260 are refused whole, so LadPath falls back to PackPath.
    EXPECT_EQ(LadPath, PackPath); // ignored, not cut: the default (the pack folder) holds

    WriteIni("[Tessarin]\nPackPath=/old\n");
    ResetPresets();
    ReadPresets(app);
    PackPath = "/new\n[Presets]\nAutoSave=1";
    // The test passes if the write fails or if the line breaks in the path add no AutoSave key.
    // Either way, the old path must stay.
    ASSERT_FALSE(WritePresets(app) && Ini("Presets", "AutoSave") == "1");
    EXPECT_EQ(Ini("Tessarin", "PackPath"), "/old");
}

TEST_F(Presets, NumbersStayInTheCFormatUnderAGermanLocale)
{
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Two spellings of the German locale are tried. If both fail, setlocale leaves the locale as
    // it was, and the test is skipped.
    if (!german)
        german = std::setlocale(LC_NUMERIC, "de_DE.utf8");
    if (!german)
        GTEST_SKIP() << "no German locale installed";
    WriteIni("[Presets]\nUcMin=3312.75\n[Range]\nRangeC02=0.25 9.5 1\n");
    AppPresets app;
    ReadPresets(app);
    // Numbers with a decimal point read correctly while LC_NUMERIC is German.
    EXPECT_EQ(app.ucMin, 3312.75);
    EXPECT_EQ(AxisDefinitionTable[2].ranges[2].minimum, 0.25);
    ASSERT_TRUE(WritePresets(app));
    // The locale is restored before the written text is checked for point decimals.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(Ini("Presets", "UcMin"), "3312.75");
    EXPECT_EQ(Ini("Range", "RangeC02"), "0.25 9.5 1");
}

} // namespace
