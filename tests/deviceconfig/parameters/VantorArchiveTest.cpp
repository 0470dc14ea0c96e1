// The lines of a parameter file, read by hand.
#include "VantorArchive.h"

#include <gtest/gtest.h>

using namespace vantor;

namespace {

// Copies the text's characters one for one into bytes, so a test can hand over raw file content,
// bytes above 0x7F included.
std::vector<BYTE> Bytes(const std::string& text)
{
    return std::vector<BYTE>(text.begin(), text.end());
}

// Reads the text through a loading archive on a memory file and keeps every string ReadString
// gives until it returns false; an exception thrown while reading reaches the caller, which
// LineEnds expects for the overlong line.
std::vector<std::string> Lines(const std::string& text)
{
    CMemFile file(Bytes(text));
    CVantorArchive archive(&file, CArchive::load);
    std::vector<std::string> lines;
    std::string line;
    while (archive.ReadString(line))
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(VantorArchive, EditLinesTakeTheirOwnKeyAndTenCharactersAtMost)
{
    struct Row {
        const char* line;
        const char* value;   // null: no value
    };
    // The key must match exactly, case included, and be followed by '='; the value skips leading
    // blanks, ends at the first blank after them and keeps ten characters at most; an empty value,
    // a longer key or a missing '=' gives none, and "%s%n" comes back as plain text.
    const Row rows[] = {
        {"edtTiming=12.5", "12.5"},
        {"edtTiming=", nullptr},
        {"edtTiming=   7", "7"},
        {"edtTiming=12345678901234", "1234567890"},
        {"edtTiming=1.5 kept only up to the blank", "1.5"},
        {"edtTimingX=1", nullptr},
        {"edtUMin=1", nullptr},
        {"EDTTiming=1", nullptr},
        {"edtTiming", nullptr},
        {"edtTiming=%s%n", "%s%n"},
    };
    for (const Row& r : rows) {
        const auto value = ParseEditLine(r.line, "edtTiming");
        if (r.value) {
            ASSERT_TRUE(value.has_value()) << r.line;
            EXPECT_EQ(*value, r.value) << r.line;
        } else {
            EXPECT_FALSE(value.has_value()) << r.line;
        }
    }
}

TEST(VantorArchive, CheckLinesAndComboLines)
{
    EXPECT_EQ(ParseCheckLine("cbBrake=1", "cbBrake"), 1);
    EXPECT_EQ(ParseCheckLine("cbBrake= 0", "cbBrake"), 0);
    // Negative numbers are accepted, a number too big for int is held at INT_MAX, and text that is
    // no number gives no value.
    EXPECT_EQ(ParseCheckLine("cbBrake=-2", "cbBrake"), -2);
    EXPECT_EQ(ParseCheckLine("cbBrake=99999999999999999999", "cbBrake"), INT_MAX);
    EXPECT_FALSE(ParseCheckLine("cbBrake=yes", "cbBrake").has_value());
    EXPECT_FALSE(ParseCheckLine("cbBackward=1", "cbBrake").has_value());

    // A combo takes the line behind the length of its key, whatever the key.
    EXPECT_EQ(ComboLineValue("cbxConfig=car", "cbxConfig"), "car");
    // Only the key's length counts: "cbxXXXXXX" has the nine characters of "cbxConfig", so "heli"
    // is taken; a line shorter than the key gives an empty text.
    EXPECT_EQ(ComboLineValue("cbxXXXXXX=heli", "cbxConfig"), "heli");
    EXPECT_EQ(ComboLineValue("cbxConfig=", "cbxConfig"), "");
    EXPECT_EQ(ComboLineValue("short", "cbxConfig"), "");
}

TEST(VantorArchive, LineEnds)
{
    EXPECT_EQ(Lines("a\r\nb\r\n"), (std::vector<std::string>{"a", "b"}));
    // A bare LF ends a line too, and a last line without any line end is still returned.
    EXPECT_EQ(Lines("a\nb"), (std::vector<std::string>{"a", "b"}));
    // A lone CR ends a line without taking the next character with it.
    EXPECT_EQ(Lines("a\rb\r\n\r\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_THROW(Lines("[Parameter]\r\n" + std::string(70000, 'x')), CVpfFormatException);
}

TEST(VantorArchive, WholeFileCheck)
{
    EXPECT_NO_THROW(CheckParameterFile(Bytes("[Parameter]\r\ncbxUnit=x\r\n")));
    EXPECT_NO_THROW(CheckParameterFile(Bytes("[Parameter]")));
    EXPECT_NO_THROW(CheckParameterFile(Bytes("[Parameter]\nedtTiming=1\n")));
    // 65536 characters on one line still pass and 65537 do not; the header must be exactly
    // "[Parameter]", with no other case and no blanks around it.
    EXPECT_NO_THROW(CheckParameterFile(Bytes("[Parameter]\r\n" + std::string(65536, 'x') + "\r\n")));
    for (const std::string& damaged : {std::string("[parameter]\r\n"), std::string(" [Parameter]\r\n"),
                                      std::string("[Parameter] \r\n"), std::string("Parameter\r\n"),
                                      "[Parameter]\r\n" + std::string(65537, 'x'),
                                      "[Parameter]\r\nedtTiming=1\r\n" + std::string(70000, '1') + "\r\n"}) {
        EXPECT_THROW(CheckParameterFile(Bytes(damaged)), CVpfFormatException) << damaged.substr(0, 20);
    }
    EXPECT_EQ(CVpfFormatException().GetErrorMessage(), "Unexpected file format.");
}

TEST(VantorArchive, WritesLatin1WithCrLf)
{
    CMemFile file;
    {
        CVantorArchive archive(&file, CArchive::store);
        archive.WriteHeader();
        archive.WriteLine("cbxUnit", "Impulszeiten (ms)");
        archive.WriteLine("edtX", "\xC2\xB0");
        archive.Close();
    }
    const std::string text(file.Data().begin(), file.Data().end());
    // The UTF-8 degree sign (two bytes) is written as the single Latin-1 byte 0xB0, and every
    // line, the header included, ends with CR LF.
    EXPECT_EQ(text, "[Parameter]\r\ncbxUnit=Impulszeiten (ms)\r\nedtX=\xB0\r\n");
}
