#include "IniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Fresh(const char* name, const std::string& content)
{
    const std::string path = kvtest::TempPath("ini").toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
}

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
    for (const Case& c : cases)
        EXPECT_EQ(ini.GetString(c.section, c.key, "dflt", c.size), c.expected) << c.section << "/" << c.key;
    EXPECT_TRUE(ini.HasKey("presets", "EMPTY"));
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
    expected.replace(expected.find("UcMin = 250 "), 12, "UcMin=300");
    expected.replace(expected.find("no equals sign here\n"), 20, "no equals sign here\nNew=x\n");
    expected += "\n[Added]\nK=v\n";
    EXPECT_EQ(Read(path), expected);
    EXPECT_EQ(ini.GetString("Presets", "UcMin", ""), "300");
}

TEST(IniFile, RefusesTextsThatWouldBreakTheFile)
{
    const std::string path = Fresh("refuse.ini", kSample);
    kv::IniFile ini(path);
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
    ASSERT_TRUE(ini.DeleteSection("b"));
    EXPECT_EQ(Read(path), "[A]\r\nx=9\r\n");
}

TEST(IniFile, WritesGoOntoWhatAnotherProgramWrote)
{
    const std::string path = Fresh("merge.ini", "[S]\na=1\n");
    kv::IniFile mine(path);
    EXPECT_EQ(mine.GetString("S", "a", ""), "1");
    kv::IniFile other(path);
    ASSERT_TRUE(other.WriteString("S", "b", "2"));
    ASSERT_TRUE(mine.WriteString("S", "a", "3"));
    EXPECT_EQ(Read(path), "[S]\na=3\nb=2\n");
    EXPECT_EQ(mine.GetString("S", "b", ""), "2"); // a read sees the other program's value
}

TEST(IniFile, ABatchIsOneReplacementOfTheFile)
{
    const std::string path = kvtest::TempPath("ini").toStdString() + "/sub/batch.ini";
    kv::IniFile ini(path);
    {
        kv::IniFile::Batch batch(ini);
        for (int i = 0; i < 50; ++i)
            ini.WriteString("Range", "Key" + std::to_string(i), std::to_string(i));
        struct stat st;
        EXPECT_NE(::stat(path.c_str(), &st), 0); // nothing written yet (the folder is made on the write)
        EXPECT_EQ(ini.GetString("Range", "Key7", ""), "7");
    }
    EXPECT_TRUE(ini.LastBatchResult());
    kv::IniFile again(path);
    EXPECT_EQ(again.GetString("Range", "Key49", ""), "49");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
