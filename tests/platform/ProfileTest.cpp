#include "PendingFile.h"
#include "Profile.h"
#include "TestSupport.h"
#include "UiServices.h"
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kv::Profile::DeleteRoot("KvProfileTest");
        profile().SetRegistryKey("KvProfileTest", "Corvane");
    }
    void TearDown() override
    {
        profile().SetWriteCoalescing(false);
        profile().SetCrashAfterBytesForTest(-1);
        kv::Profile::DeleteRoot("KvProfileTest");
        profile().SetRegistryKey("Korvath", "Corvane");
    }
    static kv::Profile& profile() { return kv::Profile::Current(); }
};

// Tells whether a file was replaced since the probe was made: a second
// name keeps the file of that moment alive, so a new file never gets its
// inode number.
class ReplacementProbe
{
public:
    explicit ReplacementProbe(const std::string& path) : m_path(path), m_probe(path + ".probe")
    {
        fs::remove(m_probe);
        fs::create_hard_link(m_path, m_probe);
    }
    ~ReplacementProbe() { fs::remove(m_probe); }
    bool Replaced() const { return Id(m_path) != Id(m_probe); }

private:
    static ino_t Id(const std::string& p)
    {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    std::string m_path, m_probe;
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int TemporaryFilesBeside(const std::string& path)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
        n += e.path().filename().string().find(".tmp") != std::string::npos;
    return n;
}

TEST_F(ProfileTest, FileLivesUnderConfigFolderPerRootAndProfile)
{
    const std::string expected = std::string(qgetenv("XDG_CONFIG_HOME").constData()) + "/KvProfileTest/Corvane.profile";
    EXPECT_EQ(profile().FilePath(), expected);
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 10));
    EXPECT_TRUE(fs::exists(expected));
}

TEST_F(ProfileTest, IntegersAreOneDwordReadSignedOrUnsigned)
{
    EXPECT_EQ(GetProfileInt("Presets", "Missing", 77), 77u);
    EXPECT_EQ(int(GetProfileInt("Presets", "Missing", -5)), -5);

    ASSERT_TRUE(WriteProfileInt("Presets", "Negative", -1));
    EXPECT_EQ(GetProfileInt("Presets", "Negative", 0), 0xFFFFFFFFu);
    EXPECT_EQ(int(GetProfileInt("Presets", "Negative", 0)), -1);

    ASSERT_TRUE(WriteProfileInt("Presets", "Max", int(0x80000000u)));
    EXPECT_EQ(GetProfileInt("Presets", "Max", 0), 0x80000000u);

    // A string where an integer is expected counts as missing, and the reverse.
    ASSERT_TRUE(WriteProfileString("Presets", "Text", "12"));
    EXPECT_EQ(GetProfileInt("Presets", "Text", 3), 3u);
    EXPECT_EQ(GetProfileString("Presets", "Max", "dflt"), "dflt");
}

TEST_F(ProfileTest, ValuesSurviveReloadWithAwkwardCharacters)
{
    const std::string tricky = "a=b [c] \\ d\nline2\r\t\x01 Grad\xC2\xB0";
    ASSERT_TRUE(WriteProfileString("Sec[1]=x", "Entry=1", tricky));
    ASSERT_TRUE(WriteProfileString("UserInfo", "Empty", ""));
    ASSERT_TRUE(WriteProfileBinary("Workspace", "Blob", {0x00, 0xFF, 0x10}));
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 25));
    ASSERT_TRUE(WriteProfileInt("Presets", ";Semi", 3));

    profile().Reload();
    EXPECT_EQ(GetProfileInt("Presets", ";Semi", 0), 3u) << "a name may start with ';'";
    EXPECT_EQ(GetProfileString("Sec[1]=x", "Entry=1"), tricky);
    EXPECT_TRUE(profile().HasEntry("UserInfo", "Empty"));
    EXPECT_EQ(GetProfileString("UserInfo", "Empty", "dflt"), "");
    std::vector<BYTE> blob;
    ASSERT_TRUE(GetProfileBinary("Workspace", "Blob", blob));
    EXPECT_EQ(blob, (std::vector<BYTE>{0x00, 0xFF, 0x10}));
    EXPECT_EQ(GetProfileInt("Presets", "Timer", 0), 25u);
}

TEST_F(ProfileTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    ASSERT_TRUE(WriteProfileInt("Presets", "DisplayfullPath", 1));
    EXPECT_EQ(GetProfileInt("PRESETS", "displayFullPath", 0), 1u);
    ASSERT_TRUE(WriteProfileInt("presets", "DISPLAYFULLPATH", 0));
    EXPECT_EQ(profile().Sections(), std::vector<std::string>{"Presets"});
    EXPECT_EQ(profile().Entries("Presets"), std::vector<std::string>{"DisplayfullPath"});
    EXPECT_EQ(GetProfileInt("Presets", "DisplayfullPath", 9), 0u);
}

TEST_F(ProfileTest, RootsAndProfilesAreSeparate)
{
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 1));
    profile().SetRegistryKey("KvProfileTest7", "Corvane");
    EXPECT_EQ(GetProfileInt("Presets", "Timer", 99), 99u);
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 7));
    profile().SetRegistryKey("KvProfileTest", "Tessarin");
    EXPECT_EQ(GetProfileInt("Presets", "Timer", 99), 99u);
    profile().SetRegistryKey("KvProfileTest", "Corvane");
    EXPECT_EQ(GetProfileInt("Presets", "Timer", 99), 1u);
    EXPECT_TRUE(kv::Profile::DeleteRoot("KvProfileTest7"));
}

TEST_F(ProfileTest, DeletingTheProfileKeepsOtherProfilesOfTheRoot)
{
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 1));
    profile().SetRegistryKey("KvProfileTest", "Other");
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 2));
    const fs::path root = fs::path(kv::Profile::ConfigFolder()) / "KvProfileTest";

    profile().SetRegistryKey("KvProfileTest", "Corvane");
    EXPECT_TRUE(profile().DeleteProfile());
    EXPECT_FALSE(fs::exists(root / "Corvane.profile"));
    EXPECT_TRUE(fs::exists(root / "Other.profile"));
    EXPECT_EQ(GetProfileInt("Presets", "Timer", 99), 99u);

    profile().SetRegistryKey("KvProfileTest", "Other");
    std::ofstream(root / "Other.profile.tmpAbC123") << "[Presets]\nTi"; // left by a crash mid-write
    EXPECT_TRUE(profile().DeleteProfile());
    EXPECT_FALSE(fs::exists(root)) << "an empty root goes too";
}

TEST_F(ProfileTest, DeleteRootLeavesForeignFilesAlone)
{
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 1));
    const fs::path root = fs::path(kv::Profile::ConfigFolder()) / "KvProfileTest";
    std::ofstream(root / "notes.txt") << "mine";
    EXPECT_FALSE(kv::Profile::DeleteRoot("KvProfileTest"));
    EXPECT_FALSE(fs::exists(root / "Corvane.profile"));
    EXPECT_TRUE(fs::exists(root / "notes.txt"));
    fs::remove(root / "notes.txt");
    EXPECT_FALSE(kv::Profile::DeleteRoot("../escape"));
}

TEST_F(ProfileTest, DeleteEntryAndSection)
{
    ASSERT_TRUE(WriteProfileInt("A", "x", 1));
    ASSERT_TRUE(WriteProfileInt("A", "y", 2));
    ASSERT_TRUE(WriteProfileInt("B", "z", 3));
    EXPECT_TRUE(profile().DeleteEntry("A", "x"));
    EXPECT_FALSE(profile().DeleteEntry("A", "x"));
    EXPECT_TRUE(profile().DeleteSection("B"));
    profile().Reload();
    EXPECT_FALSE(profile().HasEntry("A", "x"));
    EXPECT_TRUE(profile().HasEntry("A", "y"));
    EXPECT_FALSE(profile().HasEntry("B", "z"));
}

// A crash in the middle of a write leaves the previous profile intact.
TEST_F(ProfileTest, CrashMidWriteKeepsThePreviousProfile)
{
    ASSERT_TRUE(WriteProfileString("Presets", "Keep", "old value"));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(WriteProfileInt("Filler", "Entry" + std::to_string(i), i));
    const std::string path = profile().FilePath();
    const auto sizeBefore = fs::file_size(path);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        profile().SetCrashAfterBytesForTest(40);
        WriteProfileString("Presets", "Keep", "new value that never lands");
        _exit(0); // not reached: the write stops the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the child stopped inside the write";

    EXPECT_EQ(fs::file_size(path), sizeBefore);
    profile().Reload();
    EXPECT_EQ(GetProfileString("Presets", "Keep"), "old value");
    EXPECT_EQ(GetProfileInt("Filler", "Entry49", -1), 49u);

    // The half-written file leaves nothing behind, and the next write works.
    int leftovers = 0;
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
        leftovers += e.path().filename().string().find(".tmp") != std::string::npos;
    EXPECT_EQ(leftovers, 0);
    ASSERT_TRUE(WriteProfileString("Presets", "Keep", "newer"));
    profile().Reload();
    EXPECT_EQ(GetProfileString("Presets", "Keep"), "newer");
}

// A writer killed between naming its temporary file and putting it in place
// (on a file system without unnamed files the whole write long) leaves that
// file beside the profile; the next start of a program on the profile clears
// it, whether or not it writes anything.
TEST_F(ProfileTest, TemporaryFileOfAKilledWriterGoesAtTheNextStart)
{
    ASSERT_TRUE(WriteProfileString("Presets", "Keep", "old value"));
    const std::string path = profile().FilePath();

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        kv::PendingFile::SetUnnamedFilesAllowed(false);
        profile().SetCrashAfterBytesForTest(10);
        WriteProfileString("Presets", "Keep", "new value that never lands");
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 3) << "the child stopped inside the write";
    ASSERT_EQ(TemporaryFilesBeside(path), 1) << "the killed writer left its file";

    // The next start: the leftover goes, the profile is the old one.
    profile().SetRegistryKey("KvProfileTest", "Corvane");
    EXPECT_EQ(TemporaryFilesBeside(path), 0);
    EXPECT_EQ(GetProfileString("Presets", "Keep"), "old value");
    EXPECT_EQ(FileText(path).find("never lands"), std::string::npos);
}

// A value written as it stands, or a list deleted and written again with
// the same entries, leaves the file as it is: no replacement, no sync.
TEST_F(ProfileTest, WritingWhatIsStoredLeavesTheFileAlone)
{
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 10));
    ASSERT_TRUE(WriteProfileString("Colors", "Color00", "#010203"));
    ASSERT_TRUE(WriteProfileBinary("Workspace", "Blob", {1, 2, 3}));
    ASSERT_TRUE(WriteProfileString("Recent File List", "File1", "/data/a.ak1"));
    const std::string path = profile().FilePath();
    const ReplacementProbe probe(path);

    EXPECT_TRUE(WriteProfileInt("Presets", "Timer", 10));
    EXPECT_TRUE(WriteProfileString("Colors", "Color00", "#010203"));
    EXPECT_TRUE(WriteProfileBinary("Workspace", "Blob", {1, 2, 3}));
    {
        kv::Profile::Batch batch;
        profile().DeleteSection("Recent File List");
        WriteProfileString("Recent File List", "File1", "/data/a.ak1");
    }
    EXPECT_FALSE(probe.Replaced());

    // A change still is one.
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 11));
    EXPECT_TRUE(probe.Replaced());
    profile().Reload();
    EXPECT_EQ(GetProfileInt("Presets", "Timer", 0), 11u);
}

// With coalescing on (the programs), the writes of one event-loop turn wait
// and become one replacement at its end; reads see them at once.
TEST_F(ProfileTest, WritesOfOneTurnBecomeOneReplacement)
{
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 1));
    const std::string path = profile().FilePath();
    const std::string textBefore = FileText(path);
    std::optional<ReplacementProbe> probe(std::in_place, path);

    profile().SetWriteCoalescing(true);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(WriteProfileInt("Burst", "Value" + std::to_string(i), i));
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 2));
    EXPECT_EQ(GetProfileInt("Presets", "Timer", 0), 2u) << "reads see the waiting value";
    EXPECT_FALSE(probe->Replaced()) << "nothing written inside the turn";
    EXPECT_EQ(FileText(path), textBefore);

    QCoreApplication::processEvents();
    EXPECT_TRUE(probe->Replaced());
    const std::string after = FileText(path);
    EXPECT_NE(after.find("Value19=dword:00000013"), std::string::npos) << after;
    EXPECT_NE(after.find("Timer=dword:00000002"), std::string::npos) << after;
    EXPECT_EQ(TemporaryFilesBeside(path), 0);

    // A second turn without changes writes nothing.
    probe.emplace(path);
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 2));
    QCoreApplication::processEvents();
    EXPECT_FALSE(probe->Replaced());
}

// A reload (another program changed the file) in the turn of writes that
// wait for its end writes them first: they are neither dropped nor read back
// as the old values, and they go onto what the other program wrote.
TEST_F(ProfileTest, AReloadWithinTheTurnKeepsTheWaitingWrites)
{
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 1));
    const std::string path = profile().FilePath();
    std::ofstream(path, std::ios::app) << "[Recent File List]\nFile1=sz:/data/other.ak1\n";

    profile().SetWriteCoalescing(true);
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 2));
    ASSERT_TRUE(WriteProfileString("Presets", "Port", "/dev/ttyUSB1"));
    profile().Reload();
    EXPECT_EQ(GetProfileInt("Presets", "Timer", 0), 2u);
    EXPECT_EQ(GetProfileString("Presets", "Port"), "/dev/ttyUSB1");
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), "/data/other.ak1");
    const std::string text = FileText(path);
    EXPECT_NE(text.find("Timer=dword:00000002"), std::string::npos) << text;
    EXPECT_NE(text.find("Port=sz:/dev/ttyUSB1"), std::string::npos) << text;

    // The flush posted for them finds nothing left to write.
    QCoreApplication::processEvents();
    profile().Reload();
    EXPECT_EQ(GetProfileInt("Presets", "Timer", 0), 2u);
    EXPECT_EQ(FileText(path), text);
}

// What waits for the end of a turn reaches the file when the program ends
// without another turn: the child writes and returns at once.
TEST(ProfileCoalescingAtExit, ChildBody)
{
    const QByteArray config = qgetenv("KV_COALESCE_CONFIG");
    if (config.isEmpty())
        GTEST_SKIP() << "runs only as the child of ProfileCoalescingAtExit.*";
    qputenv("XDG_CONFIG_HOME", config);
    kv::Profile::Current().SetRegistryKey("KvCoalesce", "Corvane");
    kv::Profile::Current().SetWriteCoalescing(true);
    WriteProfileInt("Presets", "Timer", 42);
    WriteProfileString("Recent File List", "File1", "/data/last.ak1");
}

TEST(ProfileCoalescingAtExit, WaitingWritesReachTheFile)
{
    const QString config = kvtest::TempPath("coalesce-exit");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KV_COALESCE_CONFIG", config);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ProfileCoalescingAtExit.ChildBody"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    const std::string text = FileText(config.toStdString() + "/KvCoalesce/Corvane.profile");
    EXPECT_NE(text.find("Timer=dword:0000002A"), std::string::npos) << text;
    EXPECT_NE(text.find("File1=sz:/data/last.ak1"), std::string::npos) << text;
}

// Two programs on one profile: a write of one keeps the values the other wrote
// meanwhile, as registry values would; a value both write is the last writer's.
TEST_F(ProfileTest, AnotherProgramsWritesSurviveOurs)
{
    ASSERT_TRUE(WriteProfileInt("Presets", "Mine", 1));
    ASSERT_TRUE(WriteProfileInt("Presets", "Both", 1));
    ASSERT_TRUE(WriteProfileString("Colors", "Color03", "#010203"));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other program: it read the same file and writes its own values.
        bool ok = WriteProfileString("Recent File List", "File1", "/data/other.ak1")
                  && WriteProfileString("Recent File List", "File2", "/data/older.ak1")
                  && WriteProfileInt("Presets", "Both", 2) && profile().DeleteEntry("Colors", "Color03");
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    {
        kv::Profile::Batch batch;
        ASSERT_TRUE(WriteProfileInt("Presets", "Mine", 5));
    }
    profile().Reload();
    EXPECT_EQ(GetProfileInt("Presets", "Mine", 0), 5u);
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), "/data/other.ak1");
    EXPECT_EQ(GetProfileInt("Presets", "Both", 0), 2u);
    EXPECT_FALSE(profile().HasEntry("Colors", "Color03"));

    // A list rewritten as a whole replaces the other program's list, also when
    // this program had not seen it.
    ASSERT_TRUE(profile().DeleteSection("Recent File List"));
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(WriteProfileString("Recent File List", "File3", "/data/third.ak1") ? 0 : 1);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    {
        kv::Profile::Batch batch;
        profile().DeleteSection("Recent File List");
        ASSERT_TRUE(WriteProfileString("Recent File List", "File1", "/data/mine.ak1"));
    }
    profile().Reload();
    EXPECT_EQ(profile().Entries("Recent File List"), std::vector<std::string>{"File1"});
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), "/data/mine.ak1");
}

// The programs write their settings at the end of a session. Whoever changes
// the file meanwhile (the user's editor, another program on the profile), a
// value the session writes as it read it is no change, however often the
// session wrote in between; a value it changed is written over the file's;
// a default goes only where the file still holds none.
TEST_F(ProfileTest, WhatTheSessionDidNotChangeIsNotWrittenOverTheFile)
{
    const std::string path = profile().FilePath();
    auto byHand = [&] {
        kvtest::EditProfileByHand(path, "Presets", "DisplayfullPath=dword:00000001");
        kvtest::EditProfileByHand(path, "Presets", "AutoWindowGraph=sz:1 0 1");
        kvtest::EditProfileByHand(path, "Presets", "Changed=dword:00000007");
        kvtest::EditProfileByHand(path, "Settings", "MDITabs=dword:00000001");
        kvtest::EditProfileByHand(path, "Added", "Mine=sz:kept");
    };
    auto byAnotherProgram = [&] {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            profile().Reload(); // its own start
            const bool ok = WriteProfileInt("Presets", "DisplayfullPath", 1)
                            && WriteProfileString("Presets", "AutoWindowGraph", "1 0 1")
                            && WriteProfileInt("Presets", "Changed", 7) && WriteProfileInt("Settings", "MDITabs", 1)
                            && WriteProfileString("Added", "Mine", "kept");
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    for (const auto& [who, meanwhile] : {std::pair<const char*, std::function<void()>>{"by hand", byHand},
                                         {"by another program", byAnotherProgram}}) {
        SCOPED_TRACE(who);
        kv::Profile::DeleteRoot("KvProfileTest");
        profile().SetRegistryKey("KvProfileTest", "Corvane");
        ASSERT_TRUE(WriteProfileInt("Presets", "DisplayfullPath", 0));
        ASSERT_TRUE(WriteProfileString("Presets", "AutoWindowGraph", "1 1 1"));
        ASSERT_TRUE(WriteProfileInt("Presets", "Changed", 1));
        profile().SetRegistryKey("KvProfileTest", "Corvane"); // the session starts

        meanwhile();
        // A write while the session runs reads the file as it is now...
        ASSERT_TRUE(WriteProfileInt("Workspace", "Look", 3));
        EXPECT_EQ(GetProfileInt("Presets", "DisplayfullPath", 9), 0u) << "the session sees what it read";
        // ... and at its end the session writes all it holds.
        EXPECT_TRUE(WriteProfileInt("Presets", "DisplayfullPath", 0));
        EXPECT_TRUE(WriteProfileString("Presets", "AutoWindowGraph", "1 1 1"));
        EXPECT_TRUE(WriteProfileInt("Presets", "Changed", 2));
        EXPECT_TRUE(profile().WriteIntIfMissing("Settings", "MDITabs", 0));
        EXPECT_TRUE(profile().WriteIntIfMissing("Settings", "Fresh", 5));

        profile().Reload();
        EXPECT_EQ(GetProfileInt("Presets", "DisplayfullPath", 9), 1u);
        EXPECT_EQ(GetProfileString("Presets", "AutoWindowGraph"), "1 0 1");
        EXPECT_EQ(GetProfileInt("Presets", "Changed", 0), 2u) << "the session's change is written over";
        EXPECT_EQ(GetProfileInt("Settings", "MDITabs", 9), 1u) << "a default does not cover a stored value";
        EXPECT_EQ(GetProfileInt("Settings", "Fresh", 0), 5u) << "a default goes where the file has none";
        EXPECT_EQ(GetProfileString("Added", "Mine"), "kept");
        EXPECT_EQ(GetProfileInt("Workspace", "Look", 0), 3u);
    }
}

TEST_F(ProfileTest, BatchWritesOnceAtTheEnd)
{
    ASSERT_TRUE(WriteProfileInt("Presets", "A", 1));
    const std::string path = profile().FilePath();
    {
        kv::Profile::Batch outer;
        WriteProfileInt("Presets", "A", 2);
        {
            kv::Profile::Batch inner;
            WriteProfileString("Presets", "B", "two");
        }
        EXPECT_EQ(GetProfileInt("Presets", "A", 0), 2u) << "reads see the pending value";
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.find("sz:two"), std::string::npos) << "nothing written before the outer batch ends";
    }
    profile().Reload();
    EXPECT_EQ(GetProfileInt("Presets", "A", 0), 2u);
    EXPECT_EQ(GetProfileString("Presets", "B"), "two");
}

TEST_F(ProfileTest, DamagedLinesAreSkipped)
{
    ASSERT_TRUE(WriteProfileInt("Presets", "Timer", 5));
    {
        std::ofstream out(profile().FilePath(), std::ios::app);
        out << "garbage line\n[Broken\nTimer2=dword:zz\nTimer3=dword:0000000C\nTimer4=unknown:1\n";
    }
    profile().Reload();
    EXPECT_EQ(GetProfileInt("Presets", "Timer", 0), 5u);
    EXPECT_EQ(GetProfileInt("Presets", "Timer2", 1), 1u);
    // Lines after a broken section header belong to no section.
    EXPECT_FALSE(profile().HasEntry("Presets", "Timer3"));
}

// An editor may save the profile with a UTF-8 byte-order mark: the first
// section still reads, and a write keeps it.
TEST_F(ProfileTest, AByteOrderMarkBeforeTheFirstSectionIsSkipped)
{
    {
        std::error_code ec;
        fs::create_directories(fs::path(profile().FilePath()).parent_path(), ec);
        std::ofstream out(profile().FilePath(), std::ios::binary);
        out << "\xEF\xBB\xBF[Presets]\r\nTimer=dword:0000000A\r\n[Colors]\r\nColor00=sz:#010203\r\n";
    }
    profile().Reload();
    EXPECT_EQ(GetProfileInt("Presets", "Timer", 0), 10u);
    ASSERT_TRUE(WriteProfileString("Colors", "Color01", "#0000FF"));
    profile().Reload();
    EXPECT_EQ(GetProfileInt("Presets", "Timer", 0), 10u);
    EXPECT_EQ(GetProfileString("Colors", "Color00"), "#010203");
    EXPECT_EQ(GetProfileString("Colors", "Color01"), "#0000FF");
}

// A profile this program cannot read (owned by root after a start under sudo)
// is not replaced by the values of this run: they stay in memory, the user is
// told once, and the file keeps what it held. The writing program runs in a
// child process that cannot read the file (as nobody, when the tests run as
// root), on a config folder that it may write.
TEST(ProfileUnreadable, IsNeverReplacedByTheValuesOfOneRun)
{
    char folderName[] = "/tmp/kv-unreadable-XXXXXX";
    ASSERT_NE(::mkdtemp(folderName), nullptr);
    const std::string folder = folderName;
    const fs::path root = fs::path(folder) / "KvUnreadable";
    fs::create_directories(root);
    const fs::path file = root / "Corvane.profile";
    const std::string kept = "[Presets]\nTimer=dword:00000019\n[Recent File List]\nFile1=sz:/data/a.ak1\n";
    std::ofstream(file) << kept;
    const auto all = fs::perms::all;
    fs::permissions(folder, all);
    fs::permissions(root, all);
    fs::permissions(file, ::geteuid() == 0 ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            _exit(10);
        if (std::ifstream(file).good())
            _exit(11); // the file is readable after all: nothing to test
        kvtest::Ui().Clear();
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        kv::Profile& p = kv::Profile::Current();
        p.SetRegistryKey("KvUnreadable", "Corvane");
        const bool refused = !WriteProfileInt("Presets", "Timer", 5) && !WriteProfileString("Presets", "Last", "x");
        const bool inMemory = GetProfileInt("Presets", "Timer", 0) == 5u && GetProfileString("Presets", "Last") == "x";
        const int boxes = kvtest::Ui().CountOf(kv::RecordingUiServices::Kind::MessageBox);
        p.SetRegistryKey("", "");
        _exit(!refused ? 1 : !inMemory ? 2 : boxes != 1 ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) >= 10) {
        fs::remove_all(folder);
        GTEST_SKIP() << "this machine gives no process that cannot read the file";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written, 2: values lost, 3: not told once";
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

TEST(ProfileWithoutKey, WritesFailUntilAKeyIsSet)
{
    kv::Profile& p = kv::Profile::Current();
    p.SetRegistryKey("", "");
    EXPECT_FALSE(p.WriteInt("Presets", "Timer", 1));
    EXPECT_EQ(p.GetInt("Presets", "Timer", 4), 4u);
    p.SetRegistryKey("Korvath", "Corvane");
}

} // namespace
