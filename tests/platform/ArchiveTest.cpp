/*
 * Tests for CArchive and CFile and the safe-write path. CArchive, running over either a CMemFile
 * or a CFile, must serialize values byte-exact and read lines across small buffers. It must throw
 * CArchiveException when reading past the end or using the wrong direction. CFile failures must
 * carry a cause, an OS error number and the path. WriteFileSafely must replace the target only
 * when the write callback succeeds. Its error messages, permissions, symlink handling and cleanup
 * after a killed writer are each checked, in a temporary folder from Temp.
 */
#include "Archive.h"
#include "PendingFile.h"
#include "TestSupport.h"
#include "UiServices.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The full path of `name` inside the test's archive temporary folder.
std::string Temp(const char* name)
{
    return (kvtest::TempPath("archive") + "/" + name).toStdString();
}

// The whole file as raw bytes. A file that cannot be opened yields an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Archive, WritesLittleEndianBytes)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        ar << BYTE(0xAB) << WORD(0x1234) << DWORD(0x89ABCDEF) << std::int32_t(-2) << std::int16_t(-3)
           << ULONGLONG(0x0102030405060708ULL) << 1.0f << 1.0;
        ar.Close();
    }
    // 33 bytes in all: 1 + 2 + 4 + 4 + 2 + 8 + 4 + 8, each value written lowest byte first.
    const std::vector<BYTE> expected = {0xAB, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF,
                                        0xFD, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
                                        0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(mem.Data(), expected);

    // The same buffer is rewound and read back through a load archive. Every value must come out
    // unchanged.
    mem.SeekToBegin();
    CArchive in(&mem, CArchive::load);
    BYTE b;
    WORD w;
    DWORD d;
    std::int32_t i;
    std::int16_t s;
    ULONGLONG q;
    float f;
    double x;
    in >> b >> w >> d >> i >> s >> q >> f >> x;
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(d, 0x89ABCDEFu);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(s, -3);
    EXPECT_EQ(q, 0x0102030405060708ULL);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(x, 1.0);
}

TEST(Archive, ReadingPastTheEndIsAnError)
{
    CMemFile mem(std::vector<BYTE>{1, 2, 3});
    CArchive ar(&mem, CArchive::load);
    WORD w = 0;
    ar >> w;
    // Bytes 1 and 2 read low byte first give 0x0201. Only one byte is left after that, too few for
    // a DWORD.
    EXPECT_EQ(w, 0x0201);
    DWORD d = 0xDEAD;
    try {
        ar >> d;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        EXPECT_NE(std::string(e.what()).find("end of file"), std::string::npos);
    }
    // A plain Read reports the short count instead.
    CMemFile mem2(std::vector<BYTE>{1, 2});
    CArchive ar2(&mem2, CArchive::load);
    BYTE buf[8];
    EXPECT_EQ(ar2.Read(buf, 8), 2u);
    EXPECT_EQ(ar2.Read(buf, 8), 0u);
}

TEST(Archive, WrongDirectionIsAnError)
{
    CMemFile mem;
    CArchive store(&mem, CArchive::store);
    BYTE b;
    // A store archive refuses to read. The load archive below refuses to write with cause
    // readOnly.
    EXPECT_THROW(store >> b, CArchiveException);
    CArchive load(&mem, CArchive::load);
    try {
        load << BYTE(1);
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
}

TEST(Archive, LinesAcrossBufferBoundaries)
{
    const std::string path = Temp("lines.txt");
    std::string content;
    // Line endings alternate between \n and \r\n. A 64-byte buffer makes many lines span a refill.
    for (int i = 0; i < 500; ++i)
        content += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    content += "last without end";
    {
        CFile f(path, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store, 64);
        ar.WriteString(content);
        ar.Close();
        f.Close();
    }
    CFile f(path, CFile::modeRead);
    CArchive ar(&f, CArchive::load, 64);
    std::string line;
    int n = 0;
    // ReadString strips both ending styles. The unterminated last line still counts, giving 501
    // lines.
    while (ar.ReadString(line)) {
        if (n < 500)
            EXPECT_EQ(line, "line " + std::to_string(n));
        else
            EXPECT_EQ(line, "last without end");
        ++n;
    }
    EXPECT_EQ(n, 501);
}

TEST(File, OpenErrorsCarryTheirCause)
{
    struct Case {
        std::string path;
        UINT flags;
        int cause;
    } cases[] = {
        {Temp("missing.bin"), CFile::modeRead, CFileException::fileNotFound},
        {Temp("nodir") + "/x/y.bin", CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
        {kvtest::TempPath("archive").toStdString(), CFile::modeRead, CFileException::accessDenied},
    };
    for (const Case& c : cases) {
        CFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(c.path, c.flags, &e)) << c.path;
        EXPECT_EQ(e.m_cause, c.cause) << c.path;
        EXPECT_EQ(e.m_strFileName, c.path);
        EXPECT_NE(e.GetErrorMessage().find(c.path), std::string::npos);
    }
    // The opening constructor throws instead of returning false, and keeps the OS error ENOENT.
    try {
        CFile f(Temp("missing.bin"), CFile::modeRead);
        FAIL();
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_lOsError, ENOENT);
    }
    EXPECT_THROW(CFile::Remove(Temp("missing.bin")), CFileException);
}

TEST(File, ReportErrorGoesThroughUiServices)
{
    kv::ScopedRecordingUi ui;
    // ReportError shows its message through the UI services. The text names the file and says the
    // disk is full.
    CFileException e(CFileException::diskFull, ENOSPC, "/data/pack.ak1");
    e.ReportError();
    auto boxes = ui->EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("/data/pack.ak1"), std::string::npos);
    EXPECT_NE(boxes[0].text.find("Disk full"), std::string::npos);
}

TEST(File, SafeWriteNeverHarmsTheExistingFile)
{
    const std::string path = Temp("safe.bin");
    {
        std::ofstream(path, std::ios::binary) << "original content";
    }
    // The callback writes 7 bytes and then throws. The original content must survive, and no file
    // whose name contains safe.bin.save may remain.
    EXPECT_THROW(kv::WriteFileSafely(path,
                                     [](CFile& f) {
                                         f.Write("partial", 7);
                                         throw CFileException(CFileException::diskFull, ENOSPC, "x");
                                     }),
                 CFileException);
    EXPECT_EQ(ReadAll(path), "original content");
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(e.path().filename().string().find("safe.bin.save"), std::string::npos) << "temporary file left";

    kv::WriteFileSafely(path, [](CFile& f) { f.Write("new", 3); });
    EXPECT_EQ(ReadAll(path), "new");

    // Into a folder that does not exist: an error, nothing created.
    EXPECT_THROW(kv::WriteFileSafely(Temp("none") + "/sub/file.bin", [](CFile&) {}), CFileException);
}

// The rename would replace a read-only file that a plain write could not open:
// it is refused, also for a process (root) that could write it anyway.
TEST(File, SafeWriteRefusesAReadOnlyFile)
{
    // Owner, group and others may only read. IsReadOnlyFile must see that, and the save must fail
    // with accessDenied naming the target.
    const std::string path = Temp("readonly.bin");
    std::ofstream(path) << "locked";
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(kv::IsReadOnlyFile(path));
    try {
        kv::WriteFileSafely(path, [](CFile& f) { f.Write("new", 3); });
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
        EXPECT_EQ(e.m_strFileName, path);
    }
    EXPECT_EQ(ReadAll(path), "locked");
    // Adding owner write makes the file writable again. A file that does not exist does not count
    // as read-only.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(kv::IsReadOnlyFile(path));
    EXPECT_FALSE(kv::IsReadOnlyFile(Temp("absent.bin")));
}

// A failure while writing names the file the user chose, not the temporary one.
TEST(File, SafeWriteErrorsNameTheTarget)
{
    const std::string path = Temp("named.bin");
    try {
        kv::WriteFileSafely(path, [](CFile& f) {
            // The exception carries the path the callback's CFile reports. The caught error must
            // still name the target and contain no ".save".
            throw CFileException(CFileException::diskFull, ENOSPC, f.GetFilePath());
        });
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_strFileName, path);
        EXPECT_EQ(e.GetErrorMessage().find(".save"), std::string::npos) << e.GetErrorMessage();
    }
}

// A new file gets the permissions the user's umask asks for (the common 022,
// not the owner-only mode of a temporary file).
TEST(File, SafeWriteGivesANewFileTheUmasksPermissions)
{
    const std::string path = Temp("shared.bin");
    fs::remove(path);
    // With umask 022 the new file must get mode 0644. The previous umask is restored right after
    // the save.
    const mode_t previous = ::umask(022);
    kv::WriteFileSafely(path, [](CFile& f) { f.Write("x", 1); });
    ::umask(previous);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

namespace {
// Names of the folder's entries, sorted, so the comparisons below do not depend on directory
// order.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// A save killed in the middle (nothing of its own clean-up runs) leaves the
// old file as it was. With an unnamed temporary file it leaves nothing else.
// Where the file system needs a named one, the next save of that file
// removes the leftover, but neither one that a running save holds nor files
// of other names.
TEST(File, AKilledSaveLeavesNothingBehind)
{
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed);
        // SetUnnamedFilesAllowed returns the previous setting, which is restored at the end of
        // each pass.
        const bool allowed = kv::PendingFile::SetUnnamedFilesAllowed(unnamed);
        const std::string folder = kvtest::TempPath(unnamed ? "killed-unnamed" : "killed-named").toStdString();
        const std::string path = folder + "/pack.ak1";
        std::ofstream(path) << "old";
        // The child writes 1 MiB and leaves through _exit(3) inside the callback, so no clean-up
        // of its own runs. Exit status 3 proves the callback was reached.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            kv::WriteFileSafely(path, [](CFile& f) {
                const std::string block(1 << 20, 'n');
                f.Write(block.data(), UINT(block.size()));
                _exit(3);
            });
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 3);
        EXPECT_EQ(ReadAll(path), "old");
        const std::vector<std::string> files = FilesIn(folder);
        if (unnamed) {
            EXPECT_EQ(files, std::vector<std::string>{"pack.ak1"});
        } else {
            // Sorted, "pack.ak1" comes before any name it prefixes, so the leftover of the killed
            // save is the second entry.
            ASSERT_EQ(files.size(), 2u);
            EXPECT_EQ(files[1].rfind("pack.ak1.save", 0), 0u) << files[1];
            const std::string held = folder + "/pack.ak1.saveHELD00";
            std::ofstream(held) << "a running save";
            // An exclusive flock on the held file stands for a save still running. The other three
            // names must also survive the next save.
            const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            for (const char* other : {"pack.ak1.saveABC", "pack.ak1.save1234567", "other.ak1.saveABCDEF"})
                std::ofstream(folder + "/" + other) << "not ours";
            kv::WriteFileSafely(path, [](CFile& f) { f.Write("new", 3); });
            ::close(fd);
            EXPECT_EQ(ReadAll(path), "new");
            // Only the killed save's leftover is gone. The held file and the three other-named
            // files remain.
            EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"other.ak1.saveABCDEF", "pack.ak1",
                                                                 "pack.ak1.save1234567", "pack.ak1.saveABC",
                                                                 "pack.ak1.saveHELD00"}));
        }
        kv::PendingFile::SetUnnamedFilesAllowed(allowed);
    }
}

// A file opened through a symbolic link is saved where the link points; the
// link stays a link.
TEST(File, SafeWriteThroughALinkUpdatesItsTarget)
{
    const std::string target = Temp("linked-target.bin");
    const std::string link = Temp("link.bin");
    std::ofstream(target) << "old";
    fs::remove(link);
    // The save goes through a symlink. The link must stay a link, and the target must receive the
    // new bytes.
    fs::create_symlink(target, link);
    kv::WriteFileSafely(link, [](CFile& f) { f.Write("new", 3); });
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(ReadAll(link), "new");
}

TEST(File, SeekLengthAndPosition)
{
    const std::string path = Temp("seek.bin");
    CFile f(path, CFile::modeCreate | CFile::modeReadWrite);
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetLength(), 10u);
    // Seeking 3 back from the end of 10 bytes gives position 7. Reading 4 from there returns only
    // the 3 bytes left.
    EXPECT_EQ(f.Seek(-3, CFile::end), 7u);
    char c[4] = {};
    EXPECT_EQ(f.Read(c, 4), 3u);
    EXPECT_STREQ(c, "789");
    f.SetLength(4);
    EXPECT_EQ(f.GetLength(), 4u);
    // A resulting position before the start throws. GetFileTitle is the file name without its
    // extension.
    EXPECT_THROW(f.Seek(-100, CFile::begin), CFileException);
    EXPECT_EQ(f.GetFileName(), "seek.bin");
    EXPECT_EQ(f.GetFileTitle(), "seek");
}

} // namespace
