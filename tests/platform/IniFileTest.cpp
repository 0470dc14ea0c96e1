/*
 * Checks an INI file reader and writer. Sections and keys are found without regard to case, the
 * first matching section wins, values are trimmed but never unquoted, and results are cut to the
 * caller's buffer size. A write changes only its own line and keeps every other byte, line ends
 * included, and texts that would break the file's structure are refused. Each write rereads the
 * file, so it lands on top of other writers' changes, and a batch turns many writes into one
 * replacement of the file.
 */
#include "IniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// Returns an empty string for a missing file.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Truncates on each call, so every test starts from exactly the given content.
std::string Fresh(const char* name, const std::string& content)
{
    const std::string path = kvtest::TempPath("ini").toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
}

// Covers a comment line, blanks around a value, a tab before a key, a quoted value, an empty
// value, a non-ASCII byte, a line without '=', a second section whose name differs only in case,
// and a value containing '='.
const char kSample[] = "; presets of the program\n"
                       "[Presets]\n"
                       "UcMin = 250 \n"
                       "\tName=\t\"quoted\" text\n"
                       "Empty=\n"
                       "Degree=\xB0" "C\n"
                       "no equals sign here\n"
                       "\n"
                       "[presets]\n"
                       "UcMin=999\n"
                       "[Other]\n"
                       "Key=a=b\n";

TEST(IniFile, ReadsValuesAsTheyStand)
{
    kv::IniFile ini(Fresh("read.ini", kSample));
    struct Case {
        const char* section;
        const char* key;
        std::size_t size;
        std::string expected;
    } cases[] = {
        {"Presets", "UcMin", 260, "250"},           // blanks around the value go
        {"PRESETS", "ucmin", 260, "250"},           // names without case; the first section wins
        {"Presets", "Name", 260, "\"quoted\" text"}, // never unquoted
        {"Presets", "Empty", 260, ""},              // an empty value is empty, not the default
        {"Presets", "Missing", 260, "dflt"},        // a missing key gives the default
        {"Nowhere", "UcMin", 260, "dflt"},
        {"Presets", "Degree", 260, "\xB0" "C"},     // bytes unchanged
        {"Other", "Key", 260, "a=b"},               // the first "=" splits
        {"Presets", "UcMin", 3, "25"},              // cut to the caller's buffer
        {"Presets", "Missing", 3, "df"},
        {"Presets", "UcMin", 0, ""},
    };
    // The size counts a terminating byte: size 3 leaves two characters ("25", "df"), and size 0
    // leaves none.
    for (const Case& c : cases)
        EXPECT_EQ(ini.GetString(c.section, c.key, "dflt", c.size), c.expected) << c.section << "/" << c.key;
    EXPECT_TRUE(ini.HasKey("presets", "EMPTY"));
    // A line without '=' defines no key.
    EXPECT_FALSE(ini.HasKey("Presets", "no equals sign here"));
}

TEST(IniFile, AWriteChangesOneKeyAndKeepsEveryOtherLine)
{
    const std::string path = Fresh("write.ini", kSample);
    kv::IniFile ini(path);
    ASSERT_TRUE(ini.WriteString("presets", "ucmin", "300"));
    ASSERT_TRUE(ini.WriteString("Presets", "New", "x"));
    ASSERT_TRUE(ini.WriteString("Added", "K", "v"));
    std::string expected = kSample;
    // The existing line keeps the key's spelling from the file ("UcMin", not "ucmin") and loses
    // its blanks; the 12 replaced characters are "UcMin = 250 ".
    expected.replace(expected.find("UcMin = 250 "), 12, "UcMin=300");
    // A new key goes right after the first [Presets] section's last non-blank line, before the
    // blank line.
    expected.replace(expected.find("no equals sign here\n"), 20, "no equals sign here\nNew=x\n");
    // A new section is appended after a blank line.
    expected += "\n[Added]\nK=v\n";
    EXPECT_EQ(Read(path), expected);
    EXPECT_EQ(ini.GetString("Presets", "UcMin", ""), "300");
}

TEST(IniFile, RefusesTextsThatWouldBreakTheFile)
{
    const std::string path = Fresh("refuse.ini", kSample);
    kv::IniFile ini(path);
    // Refused: a line break or CR in a value, '=' in a key, ']' in a section name, an empty key,
    // or a key starting with ';'. The file must stay byte for byte the same.
    EXPECT_FALSE(ini.WriteString("Presets", "UcMin", "1\n[Evil]"));
    EXPECT_FALSE(ini.WriteString("Presets", "UcMin", "1\r"));
    EXPECT_FALSE(ini.WriteString("Presets", "A=B", "1"));
    EXPECT_FALSE(ini.WriteString("Pre]sets", "A", "1"));
    EXPECT_FALSE(ini.WriteString("Presets", "", "1"));
    EXPECT_FALSE(ini.WriteString("Presets", ";comment", "1"));
    EXPECT_EQ(Read(path), kSample);
}

TEST(IniFile, KeepsWindowsLineEndsAndDeletes)
{
    const std::string path = Fresh("crlf.ini", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    kv::IniFile ini(path);
    EXPECT_EQ(ini.GetString("A", "y", ""), "2");
    ASSERT_TRUE(ini.WriteString("A", "x", "9"));
    ASSERT_TRUE(ini.DeleteKey("A", "y"));
    // The section name matches without case, and deleting the section removes its header and all
    // its keys.
    ASSERT_TRUE(ini.DeleteSection("b"));
    EXPECT_EQ(Read(path), "[A]\r\nx=9\r\n");
}

// Files edited by hand or passed through other tools mix their line ends. A
// value never carries a CR, a written line keeps its own end, every other line
// keeps its bytes, and writing the same value again leaves the file as it is.
TEST(IniFile, EachLineKeepsItsOwnEnd)
{
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    } cases[] = {
        {"cr cr lf", "[S]\r\r\na=1\r\r\nb=2\r\r\n", "S", "a", "5", "[S]\r\r\na=5\r\r\nb=2\r\r\n"},
        {"lf then cr lf", "[S]\na=1\r\nb=2\r\n", "S", "a", "5", "[S]\na=5\r\nb=2\r\n"},
        {"cr lf then lf", "[S]\r\na=1\nb=2\n", "S", "b", "5", "[S]\r\na=1\nb=5\n"},
        {"no end on the last line", "[S]\r\na=1\r\nb=2", "S", "b", "5", "[S]\r\na=1\r\nb=5"},
        {"added behind a last line without end", "[S]\r\na=1", "S", "c", "3", "[S]\r\na=1\r\nc=3\r\n"},
        {"added takes the end of the line before", "[S]\r\r\na=1\n[T]\r\nx=1\r\n", "S", "c", "3",
         "[S]\r\r\na=1\nc=3\n[T]\r\nx=1\r\n"},
        {"new section", "[S]\r\r\na=1\r\r\n", "T", "k", "v", "[S]\r\r\na=1\r\r\n\r\n[T]\r\nk=v\r\n"},
        {"a cr before a blank", "[S]\na=1\r \nb=2 \r\r\n", "S", "a", "1", "[S]\na=1\nb=2 \r\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Fresh("ends.ini", c.before);
        kv::IniFile ini(path);
        for (const char* key : {"a", "b", "x"}) {
            const std::string value = ini.GetString(c.section, key, "");
            EXPECT_EQ(value.find('\r'), std::string::npos) << key;
        }
        // Each value is written twice to show that an identical second write leaves the file as
        // the first one left it.
        ASSERT_TRUE(ini.WriteString(c.section, c.key, c.value));
        EXPECT_EQ(Read(path), c.after);
        ASSERT_TRUE(ini.WriteString(c.section, c.key, c.value));
        EXPECT_EQ(Read(path), c.after);
        // A new object reads from disk, so this checks what the file holds rather than cached
        // state.
        kv::IniFile again(path);
        EXPECT_EQ(again.GetString(c.section, c.key, ""), c.value);
        EXPECT_EQ(again.GetString("S", "a", "").find('\r'), std::string::npos);
    }
}

TEST(IniFile, WritesGoOntoWhatAnotherProgramWrote)
{
    const std::string path = Fresh("merge.ini", "[S]\na=1\n");
    kv::IniFile mine(path);
    EXPECT_EQ(mine.GetString("S", "a", ""), "1");
    kv::IniFile other(path);
    ASSERT_TRUE(other.WriteString("S", "b", "2"));
    // mine reads, other adds b, mine writes a: the result holds both because a write starts from
    // the file as it now stands.
    ASSERT_TRUE(mine.WriteString("S", "a", "3"));
    EXPECT_EQ(Read(path), "[S]\na=3\nb=2\n");
    EXPECT_EQ(mine.GetString("S", "b", ""), "2"); // a read sees the other program's value
}

TEST(IniFile, ABatchIsOneReplacementOfTheFile)
{
    const std::string path = kvtest::TempPath("ini").toStdString() + "/sub/batch.ini";
    kv::IniFile ini(path);
    {
        // Inside the batch, writes are held back: the file (and its folder "sub") does not exist
        // yet, though reads already see the values.
        kv::IniFile::Batch batch(ini);
        for (int i = 0; i < 50; ++i)
            ini.WriteString("Range", "Key" + std::to_string(i), std::to_string(i));
        struct stat st;
        EXPECT_NE(::stat(path.c_str(), &st), 0); // nothing written yet (the folder is made on the write)
        EXPECT_EQ(ini.GetString("Range", "Key7", ""), "7");
    }
    // Leaving the scope writes the file once; LastBatchResult reports whether that worked.
    EXPECT_TRUE(ini.LastBatchResult());
    kv::IniFile again(path);
    EXPECT_EQ(again.GetString("Range", "Key49", ""), "49");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The file is created readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
