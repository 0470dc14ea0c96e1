/*
 * Tests the profile-backed setting objects: how they clamp values into their range, when they read
 * the profile and when they write it back, how colour and folder settings parse and store their
 * texts, and how the process-wide objects are bound and saved. Settings read only in Init.
 * Auto-saving ones write when destroyed or when saved explicitly. Each test runs against a test
 * root that the fixture deletes before and after. The shutdown tests start this same executable
 * again as a child process, so that static destruction really runs, and then read the profile file
 * the child left.
 */
#include "Profile.h"
#include "Settings.h"
#include "Strings.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Gives every test an empty profile root of its own, so values written by one test or by an
// earlier run cannot reach another.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Deleting first also removes what a run left behind if it stopped before TearDown.
        kv::Profile::DeleteRoot("KvSettingsTest");
        kv::Profile::Current().SetRegistryKey("KvSettingsTest", "Corvane");
    }
    void TearDown() override
    {
        kv::Profile::DeleteRoot("KvSettingsTest");
        // Points the profile at the other key after the test root is deleted, so later tests in
        // the binary no longer use it.
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
};

TEST_F(SettingsTest, StoredValuesAreClampedIntoTheRange)
{
    WriteProfileInt("Presets", "OnlineDataScrollDiff", 25);
    WriteProfileInt("Presets", "Bool", 7);
    WriteProfileInt("Presets", "Unsigned", -1);
    WriteProfileInt("Presets", "Below", -50);
    WriteProfileInt("Presets", "Double", -1);

    COnlineLBScrollDiff scroll(1);
    // Init reads the value written above and clamps it into the range given by the last two
    // numbers before the flags, so the stored 25 becomes the maximum 10.
    scroll.Init("Presets", "OnlineDataScrollDiff", 0, 1, 0, 10, FALSE, FALSE);
    EXPECT_EQ(scroll.GetValue(), 10);

    CBoolSetting b(0);
    // The stored 7 is clamped to 1; the first flag is auto-save, as the auto-save test shows.
    b.Init("Presets", "Bool", 1, 0, FALSE, TRUE);
    EXPECT_EQ(b.GetValue(), 1);
    EXPECT_EQ(CBoolSetting(7).GetValue(), 1) << "an unbound flag is clamped too";
    EXPECT_EQ(CBoolSetting(-2).GetValue(), 0);

    CIntSetting<unsigned> u;
    u.Init("Presets", "Unsigned", 0, 10u, 1u, 1000u, FALSE, FALSE);
    // The int -1 is read back as the largest unsigned value, which is above 1000.
    EXPECT_EQ(u.GetValue(), 1000u) << "a negative number is a large unsigned one";

    CIntSetting<int> i;
    i.Init("Presets", "Below", 0, 5, -10, 10, FALSE, FALSE);
    // The stored -50 lies below the minimum -10, so it is raised to -10.
    EXPECT_EQ(i.GetValue(), -10);

    CUcellMin d(250.0);
    d.Init("Presets", "Double", 0, 250.0, 0.0, 999.0, FALSE, FALSE);
    // The -1 read as unsigned is above 999, so the clamp gives the maximum rather than the minimum
    // 0.0.
    EXPECT_EQ(d.GetValue(), 999.0) << "the stored integer is read as unsigned";

    // Missing entries keep the given value, clamped too.
    CIntSetting<int> m;
    // The default 50 is above the maximum 20, so the missing entry yields 20.
    m.Init("Presets", "Missing", 0, 50, 0, 20, FALSE, FALSE);
    EXPECT_EQ(m.GetValue(), 20);
    // SetValue returns the object, so the result can be read at once; -3 is raised to the minimum
    // 0.
    EXPECT_EQ(m.SetValue(-3).GetValue(), 0);
}

TEST_F(SettingsTest, DoublesAreStoredTruncated)
{
    {
        CUcellMin u(250.0);
        // Auto-saving, so the value is written when the object is destroyed at the closing brace.
        u.Init("Presets", "UcellMin", 1227, 250.0, 0.0, 999.0, TRUE, TRUE);
        u.SetValue(250.7);
    }
    // 250.7 was stored as the integer 250.
    EXPECT_EQ(GetProfileInt("Presets", "UcellMin", 0), 250u);
    CUcellMin again(0.0);
    again.Init("Presets", "UcellMin", 1227, 1.0, 0.0, 999.0, FALSE, TRUE);
    // The stored 250 wins over this object's own default 1.0.
    EXPECT_EQ(again.GetValue(), 250.0);
}

TEST_F(SettingsTest, OnlyAutoSavedSettingsWriteThemselves)
{
    {
        CBoolSetting saved(0), notSaved(0);
        saved.Init("Presets", "Saved", 1215, 0, TRUE, TRUE);
        notSaved.Init("Presets", "NotSaved", 1215, 0, FALSE, TRUE);
        saved.SetValue(1);
        notSaved.SetValue(1);
        EXPECT_FALSE(kv::Profile::Current().HasEntry("Presets", "Saved")) << "nothing is written while in use";
    }
    // The write happens only when the auto-saving object is destroyed; the one without auto-save
    // leaves no entry at all.
    EXPECT_EQ(GetProfileInt("Presets", "Saved", 0), 1u);
    EXPECT_FALSE(kv::Profile::Current().HasEntry("Presets", "NotSaved"));
}

TEST_F(SettingsTest, BindingRules)
{
    WriteProfileInt("Presets", "X", 1);
    // Construction never reads the profile, even with names.
    CIntSetting<int> plain;
    EXPECT_FALSE(plain.IsBound());
    EXPECT_FALSE(plain.IsAutoSave());
    // Section and entry given to the constructor mark the setting bound and auto-saving at once,
    // unlike the default constructor above.
    CSettingsBase named("Presets", "X");
    EXPECT_TRUE(named.IsBound());
    EXPECT_TRUE(named.IsAutoSave());
    EXPECT_FALSE(named.IsEnabled()) << "no label, so never enabled";

    // Both names null: stays unbound, autoSave untouched, nothing read.
    CBoolSetting s(0);
    s.Init(nullptr, nullptr, 1215, 0, TRUE, TRUE);
    EXPECT_FALSE(s.IsBound());
    EXPECT_FALSE(s.IsAutoSave());
    EXPECT_EQ(s.GetValue(), 0);

    // A label id of 0 is never enabled.
    s.Init("Presets", "X", 0, 0, FALSE, TRUE);
    EXPECT_FALSE(s.IsEnabled());
    // The label id plays no part in reading: with 0 the setting still loads the 1 written at the
    // start.
    EXPECT_EQ(s.GetValue(), 1);
    s.Init("Presets", "X", 1215, 0, FALSE, TRUE);
    EXPECT_TRUE(s.IsEnabled());

    // A second Init rebinds and reloads.
    WriteProfileInt("Other", "Y", 0);
    // The new entry holds 0, so the default 1 is not used, and GetSection reports the new binding.
    s.Init("Other", "Y", 1215, 1, FALSE, TRUE);
    EXPECT_EQ(s.GetValue(), 0);
    EXPECT_EQ(s.GetSection(), "Other");
}

// Settings write themselves when the session ends. One the session did not
// change leaves the value that the user's editor (or another program) put
// into the file meanwhile, also where the profile held none when the session
// read it; one the session changed is written; a default goes where the file
// still holds none, so a new profile gets its values.
TEST_F(SettingsTest, ASettingTheSessionDidNotChangeLeavesTheFilesValue)
{
    // Written before the session starts, so these values are what the settings read.
    WriteProfileInt("Presets", "DisplayfullPath", 0);
    WriteProfileInt("Presets", "Trickle", 0);
    // Setting the key again after the writes stands for the start of a session.
    kv::Profile::Current().SetRegistryKey("KvSettingsTest", "Corvane"); // the session starts
    const std::string path = kv::Profile::Current().FilePath();
    {
        CBoolSetting fullPath(0), trickle(0), tabs(0), fresh(1);
        fullPath.Init("Presets", "DisplayfullPath", 1218, 0, TRUE, TRUE);
        trickle.Init("Presets", "Trickle", 1221, 0, TRUE, TRUE);
        tabs.Init("Settings", "MDITabs", 1224, 0, TRUE, TRUE);
        fresh.Init("Presets", "Fresh", 1226, 1, TRUE, TRUE);
        CColor colour;
        colour.SetDefault(RGB(1, 2, 3));
        colour.Init("Colors", "Color00", 0, TRUE, TRUE);

        // Hand edits go straight into the file; the session never changes fullPath, tabs or the
        // colour, so these file values must survive the write at destruction.
        kvtest::EditProfileByHand(path, "Presets", "DisplayfullPath=dword:00000001");
        kvtest::EditProfileByHand(path, "Settings", "MDITabs=dword:00000001");
        kvtest::EditProfileByHand(path, "Colors", "Color00=sz:#0A0B0C");
        WriteProfileInt("Workspace", "Look", 1); // the session writes something meanwhile
        trickle.SetValue(1);
        // Setting the colour it already has counts as no change.
        colour.SetColor(RGB(1, 2, 3)); // the colour dialog's OK, nothing changed
    }
    // Makes the reads below come from the file as the destructors left it.
    kv::Profile::Current().Reload();
    EXPECT_EQ(GetProfileInt("Presets", "DisplayfullPath", 9), 1u);
    EXPECT_EQ(GetProfileInt("Settings", "MDITabs", 9), 1u);
    EXPECT_EQ(GetProfileString("Colors", "Color00"), "#0A0B0C");
    EXPECT_EQ(GetProfileInt("Presets", "Trickle", 9), 1u) << "the session's change";
    // Fresh had no entry in the file, so its default 1 is written.
    EXPECT_EQ(GetProfileInt("Presets", "Fresh", 9), 1u) << "the default of a new entry";
}

TEST_F(SettingsTest, LabelsComeFromTheStringTable)
{
    const kv::StringEntry table[] = {{9100, "Ta&bbed (restart %s)\tmore", nullptr}, {9101, "A\nB", nullptr}};
    // Ids 9100 and 9101 now resolve through this table: %s is filled with the program name, the
    // text from the tab on is dropped, '&' is kept, and only the first line of 'A\nB' is used.
    kv::RegisterStringTable(table);
    CBoolSetting s(0);
    s.Init("Presets", "L", 9100, 0, FALSE, TRUE);
    EXPECT_EQ(s.GetLabel(), "Ta&bbed (restart Corvane)");
    s.Init("Presets", "L", 9101, 0, FALSE, TRUE);
    EXPECT_EQ(s.GetLabel(), "A");
    s.Init("Presets", "L", 9199, 0, FALSE, TRUE);
    EXPECT_EQ(s.GetLabel(), "A") << "without a loadable string the label keeps its text";
}

TEST_F(SettingsTest, ColourTextsParseAndWriteBack)
{
    // A short hex text sets only the channels it names: '#00FF' replaces red and green and keeps
    // blue 0x33 from the default.
    WriteProfileString("Colors", "Short", "#00FF");
    WriteProfileString("Colors", "Junk", "blue");
    {
        CColor c;
        c.SetDefault(RGB(0x11, 0x22, 0x33));
        c.Init("Colors", "Short", 0, TRUE, TRUE);
        EXPECT_EQ(c.GetColor(), RGB(0x00, 0xFF, 0x33));

        CColor junk;
        junk.SetDefault(RGB(1, 2, 3));
        junk.Init("Colors", "Junk", 0, TRUE, TRUE);
        // A text that is no colour leaves the default colour but keeps the text, which is what is
        // written back.
        EXPECT_EQ(junk.GetColor(), RGB(1, 2, 3));
        EXPECT_EQ(junk.GetText(), "blue");

        CColor never;
        never.SetDefault(RGB(9, 9, 9));
        never.Init("Colors", "Never", 0, TRUE, TRUE);
        EXPECT_EQ(never.GetColor(), RGB(9, 9, 9));

        CColor changed;
        // No SetDefault here; the SetColor below marks the colour as changed, so it is written as
        // '#AB0CFF'.
        changed.Init("Colors", "Changed", 0, TRUE, TRUE);
        changed.SetColor(RGB(0xAB, 0x0C, 0xFF));
    }
    EXPECT_EQ(GetProfileString("Colors", "Short"), "#00FF") << "written back unchanged";
    EXPECT_EQ(GetProfileString("Colors", "Junk"), "blue");
    // An unchanged colour that had no stored text gets no entry, so its default is not written.
    EXPECT_FALSE(kv::Profile::Current().HasEntry("Colors", "Never"));
    EXPECT_EQ(GetProfileString("Colors", "Changed"), "#AB0CFF");
}

TEST_F(SettingsTest, ColourListNamesEntriesAndItems)
{
    CColorList list;
    // Entries are named from the prefix plus a two-digit number; the cell list below passes
    // different values in two arguments and numbers from 1.
    list.InitColors("Colors", "Color", kv::DefaultCurveColors, 21, 1230, 1231, 0, 0, TRUE, 0);
    ASSERT_EQ(list.GetSize(), 21);
    EXPECT_EQ(list.GetLabel(), "Graph Colors");
    EXPECT_EQ(list[0]->GetEntry(), "Color00");
    EXPECT_EQ(list[20]->GetEntry(), "Color20");
    // Only single-digit numbers get the mnemonic '&': 'Axis &9' but 'Axis 10'.
    EXPECT_EQ(list[0]->GetName(), "Axis &0");
    EXPECT_EQ(list[9]->GetName(), "Axis &9");
    EXPECT_EQ(list[10]->GetName(), "Axis 10");
    // Item 1 takes its colour from the default table, because the test root holds no stored
    // colours.
    EXPECT_EQ(list[1]->GetColor(), RGB(0, 0, 0xFF));

    CColorList cells;
    cells.InitColors("ColorsUcell", "Color", kv::DefaultCellColors, 14, 1232, 1233, 1, 0, TRUE, 1);
    EXPECT_EQ(cells[0]->GetEntry(), "Color01");
    EXPECT_EQ(cells[13]->GetEntry(), "Color14");
    EXPECT_EQ(cells[0]->GetName(), "Cell &1");
    EXPECT_EQ(cells[13]->GetName(), "Cell 14");

    CColorList single;
    const COLORREF one[] = {RGB(1, 2, 3)};
    single.InitColors("Colors", "Solo", one, 1, 0, 0, 0, 0, TRUE, 0);
    // With a count of one the entry is the bare name, with no number added.
    EXPECT_EQ(single[0]->GetEntry(), "Solo");

    // Re-initialising deletes the entries, which write themselves when changed.
    list[3]->SetColor(RGB(0x12, 0x34, 0x56));
    // Re-initialising destroys the old items, and the changed one writes '#123456' to Color03; the
    // new item then reads that text instead of its default.
    list.InitColors("Colors", "Color", kv::DefaultCurveColors, 21, 1230, 1231, 0, 0, TRUE, 0);
    EXPECT_EQ(GetProfileString("Colors", "Color03"), "#123456");
    EXPECT_EQ(list[3]->GetColor(), RGB(0x12, 0x34, 0x56));
}

TEST_F(SettingsTest, FolderPaths)
{
    const std::string dir = kvtest::TempPath("ladpath").toStdString();
    const std::string file = dir + "/run.lad";
    std::ofstream(file) << "x";
    {
        CLadPathList folders;
        // Five items, named LadPath00 to LadPath04.
        folders.Init("Presets", "LadPath", 5, 1);
        ASSERT_EQ(folders.GetSize(), 5);
        EXPECT_EQ(folders[4]->GetEntry(), "LadPath04");
        // SetPath keeps the folder that holds an existing file; a path that names nothing leaves
        // the value empty.
        folders[0]->SetPath(dir + "/nothing.lad");
        EXPECT_EQ(folders[0]->GetPath(), "") << "a path that names nothing changes nothing";
        folders[0]->SetPath(file);
        EXPECT_EQ(folders[0]->GetPath(), dir);
        // With a trailing slash the stored value is the parent of dir, one level up.
        folders[1]->SetPath(dir + "/");
        EXPECT_EQ(folders[1]->GetPath(), fs::path(dir).parent_path().string());
        folders[2]->SetPath("/");
        EXPECT_EQ(folders[2]->GetPath(), "/") << "the root contains itself";
    }
    // Only items that were set are written at destruction.
    EXPECT_EQ(GetProfileString("Presets", "LadPath00"), dir);
    EXPECT_FALSE(kv::Profile::Current().HasEntry("Presets", "LadPath03")) << "empty paths are not written";

    // A stored text too long for the path buffer (259 characters and its
    // terminator) is ignored.
    for (const auto& [length, kept] : {std::pair<size_t, bool>{259, true}, {260, false}, {300, false}}) {
        // The text is '/' plus length-1 letters, so its length is exactly length: 259 is kept, 260
        // and 300 leave the path empty.
        const std::string stored = "/" + std::string(length - 1, 'a');
        WriteProfileString("Presets", "Long", stored);
        CLadPath p;
        p.Init("Presets", "Long", 1, FALSE, TRUE);
        EXPECT_EQ(p.GetPath(), kept ? stored : "") << length;
    }
}

TEST_F(SettingsTest, SessionRootKeepsThePlainRootUntouched)
{
    // "Session:7" makes the program use the root followed by 7.
    WriteProfileInt("Presets", "GraphDrawMode", 1);
    // The suffixed root holds nothing yet, so the 1 written above is not seen there.
    kv::Profile::Current().SetRegistryKey("KvSettingsTest7", "Corvane");
    {
        CGraphDrawMode mode;
        // Auto-saving, range 0..2; with no stored value the setting holds its default 0.
        mode.Init("Presets", "GraphDrawMode", 0, 0, 0, 2, TRUE, FALSE);
        EXPECT_EQ(mode.GetValue(), 0);
        mode.SetValue(2);
    }
    EXPECT_EQ(GetProfileInt("Presets", "GraphDrawMode", 0), 2u);
    kv::Profile::Current().SetRegistryKey("KvSettingsTest", "Corvane");
    // Back on the plain root, the 1 written before is untouched by the session's 2.
    EXPECT_EQ(GetProfileInt("Presets", "GraphDrawMode", 0), 1u);
    kv::Profile::DeleteRoot("KvSettingsTest7");
}

TEST_F(SettingsTest, ProcessWideObjectsBindAsTheTableSays)
{
    WriteProfileInt("Presets", "GraphDrawMode", 5);
    WriteProfileInt("Presets", "DoNotSavePack1..3Files", 0);
    // Binds every process-wide object for the given variant; the second argument acts as admin
    // mode, as the checks on DoNotSavePackFilesSetting show.
    kv::BindProcessWideSettings(kv::ProgramVariant::Corvane(), false);
    // The stored 5 is above the range, so it is clamped to 2.
    EXPECT_EQ(GraphDrawModeSetting.GetValue(), 2);
    EXPECT_FALSE(GraphDrawModeSetting.IsEnabled());
    EXPECT_EQ(DoNotSavePackFilesSetting.GetValue(), 0);
    EXPECT_FALSE(DoNotSavePackFilesSetting.IsEnabled()) << "only admin mode enables it";
    EXPECT_EQ(UcellMinSetting.GetValue(), 250.0);
    EXPECT_TRUE(UcellMinSetting.IsEnabled());
    EXPECT_EQ(OnlineDataScrollDiffSetting.GetValue(), 1);
    EXPECT_FALSE(OnlineDataScrollDiffSetting.IsAutoSave());
    EXPECT_EQ(DisplayFullPathSetting.GetEntry(), "DisplayfullPath");
    EXPECT_FALSE(CellInfoTimeSecSetting.IsBound());
    EXPECT_FALSE(TerminalModeSetting.IsBound()) << "Corvane keeps the terminal mode per run";
    EXPECT_EQ(TerminalModeSetting.GetValue(), 1);
    EXPECT_EQ(CurveColorList.GetSize(), 21);
    EXPECT_EQ(CellColorList.GetSize(), 14);

    // Binding again with the other variant and admin mode on rebinds the same objects.
    kv::BindProcessWideSettings(kv::ProgramVariant::Tessarin(), true);
    EXPECT_TRUE(DoNotSavePackFilesSetting.IsEnabled());
    EXPECT_EQ(TerminalModeSetting.GetEntry(), "TerminalMode");
    EXPECT_TRUE(TerminalModeSetting.IsAutoSave());
    EXPECT_FALSE(UcellMinSetting.IsEnabled()) << "Tessarin shows no label for it";

    PackInfoTimeSecSetting.SetValue(1);
    // The explicit save writes the auto-saving settings; OnlineDataScrollDiff, which does not
    // auto-save, and the unchanged colours stay out of the profile.
    kv::SaveProcessWideSettings();
    EXPECT_EQ(GetProfileInt("Presets", "PackInfoTimeSec", 0), 1u);
    EXPECT_EQ(GetProfileInt("Presets", "TerminalMode", 0), 1u);
    EXPECT_FALSE(kv::Profile::Current().HasEntry("Presets", "OnlineDataScrollDiff"));
    EXPECT_FALSE(kv::Profile::Current().HasEntry("Colors", "Color00")) << "unchanged colours stay unwritten";
    PackInfoTimeSecSetting.SetValue(0);
    PackInfoTimeSecSetting.Save();
    EXPECT_EQ(GetProfileInt("Presets", "PackInfoTimeSec", 0), 1u) << "after the final save nothing writes";
}

// The process-wide objects write themselves while the profile still stands,
// whether the program saved them explicitly at exit or left it to static destruction.
TEST(SettingsShutdown, ChildBody)
{
    // Runs only when the parent test sets KV_SHUTDOWN_CHILD, so a normal run skips it.
    const QByteArray mode = qgetenv("KV_SHUTDOWN_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "runs only as the child of SettingsShutdown.*";
    // Points the config folder at the parent's temporary folder, so the parent can read the
    // profile afterwards.
    qputenv("XDG_CONFIG_HOME", qgetenv("KV_SHUTDOWN_CONFIG"));
    kv::Profile::Current().SetRegistryKey("KvShutdown", "Corvane");
    kv::BindProcessWideSettings(kv::ProgramVariant::Corvane(), true);
    CursorInfoTimeSecSetting.SetValue(1);
    CurveColorList[2]->SetColor(RGB(1, 2, 3));
    // In 'static' mode nothing is saved here; both values must be written by the process-wide
    // objects as they are destroyed at exit.
    if (mode == "explicit") {
        kv::SaveProcessWideSettings();
        CursorInfoTimeSecSetting.SetValue(0); // after the final save: not written
    }
}

TEST(SettingsShutdown, ValuesReachTheProfileAtExit)
{
    // Each mode runs this executable again, filtered to ChildBody, and then looks for both values
    // in the profile file the child left.
    for (const char* mode : {"explicit", "static"}) {
        const QString config = kvtest::TempPath(QString("shutdown-") + mode);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KV_SHUTDOWN_CHILD", mode);
        env.insert("KV_SHUTDOWN_CONFIG", config);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SettingsShutdown.ChildBody"});
        // The child gets 60 seconds; its output is printed if it fails.
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString()
                                       << child.readAllStandardError().toStdString();
        // The file lies in the config folder under the key's root, named after the second part of
        // the key.
        std::ifstream in(config.toStdString() + "/KvShutdown/Corvane.profile");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find("CursorInfoTimeSec=dword:00000001"), std::string::npos) << mode << "\n" << text;
        EXPECT_NE(text.find("Color02=sz:#010203"), std::string::npos) << mode << "\n" << text;
    }
}

} // namespace
