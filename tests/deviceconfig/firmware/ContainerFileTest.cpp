/*
 * Tests the firmware container reader and writer through fwcontainer::Read and Write, each driven
 * by the rules ContainerRulesForExtension picks for a file extension. Texts are built from Lines
 * and Data and wrapped in a memory file and a loading archive. They are then read into a
 * CFirmwareContainer plus a CContainerFileInfo that keeps the line forms. A refused file shows up
 * as a CArchiveException with cause badSchema, which ReadInto turns into ok being false. The
 * round-trip tests feed the writer's output back through the reader and compare it field by field.
 */
#include "Archive.h"
#include "FirmwareContainerFile.h"

#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <vector>

namespace {

// Gives a fixed byte pattern per seed, so banks of one file differ and can be told apart after
// reading; Bytes(2, 1) is {31, 38}.
std::vector<unsigned char> Bytes(int count, int seed)
{
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>((i * 7 + seed * 31) & 0xFF);
    return bytes;
}

// A data line: "*" and two upper-case digits a byte.
std::string Data(const std::vector<unsigned char>& bytes)
{
    // The high nibble goes first, so byte 0x3A gives "3A"; the reader is also tested to accept
    // lower-case digits.
    static const char hex[] = "0123456789ABCDEF";
    std::string line = "*";
    for (unsigned char b : bytes) {
        line += hex[b >> 4];
        line += hex[b & 15];
    }
    return line;
}

std::string Data(int count, int seed)
{
    return Data(Bytes(count, seed));
}

// Every line, the last included, ends in CR LF, so texts built only from Lines always end with LF;
// an empty string gives a blank line, which in these files opens a part's banks.
std::string Lines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const auto& l : lines)
        text += l + "\r\n";
    return text;
}

// ok is set only when Read returns without throwing.
struct Loaded
{
    bool ok = false;
    CFirmwareContainer container;
    CContainerFileInfo info;
};

// An ASSERT here returns only from this helper; the caller then sees ok still false.
void ReadInto(const std::string& text, const std::string& extension, Loaded& out)
{
    const CContainerRules* rules = ContainerRulesForExtension(extension);
    ASSERT_NE(rules, nullptr) << extension;
    // The text's bytes are copied into the memory file that the archive reads.
    CMemFile file(std::vector<BYTE>(text.begin(), text.end()));
    CArchive ar(&file, CArchive::load);
    try {
        fwcontainer::Read(ar, *rules, out.container, out.info);
        out.ok = true;
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        out.ok = false;
    }
}

// The extension must be one that ContainerRulesForExtension knows, because its result is
// dereferenced directly.
std::string WriteOut(const CFirmwareContainer& c, const CContainerFileInfo& info, const std::string& extension)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        fwcontainer::Write(ar, *ContainerRulesForExtension(extension), c, info);
        // The archive is closed inside the inner scope, so the file's bytes are taken only after
        // everything has been written to them.
        ar.Close();
    }
    const auto& data = file.Data();
    return std::string(data.begin(), data.end());
}

// A charger in four banks and its display, with a language text.
std::string GoodZmx()
{
    // The header gives the version with a language text, a charger part and a display part with
    // its version; after the first blank line come the charger's four banks, the second of them
    // 136 bytes; after the next blank line comes the display's single bank.
    return Lines({"* V1.50 Deutsch", "* zelmarkion 7.30-6", "* zelmdisplay V3", "", Data(68, 1), Data(136, 2),
                  Data(68, 3), Data(68, 4), "", Data(68, 5)});
}

TEST(ContainerFile, ReadsAChargerWithItsDisplay)
{
    Loaded l;
    ReadInto(GoodZmx(), ".zmx", l);
    ASSERT_TRUE(l.ok);
    const CFirmwareContainer& c = l.container;
    EXPECT_DOUBLE_EQ(c.version, 1.5);
    EXPECT_EQ(c.language, "Deutsch");
    EXPECT_EQ(c.partCount, 2);
    EXPECT_EQ(c.closedPartCount, 2);
    EXPECT_EQ(c.chargerPartCount, 1);
    EXPECT_EQ(c.displayPartCount, 1);
    EXPECT_EQ(c.partName[0], "7.30-6");
    EXPECT_EQ(c.partName[1], "display");
    EXPECT_EQ(c.bankCount[0], 4);
    EXPECT_EQ(c.bankCount[1], 1);
    EXPECT_EQ(c.bankSize[0][1], 136);
    EXPECT_EQ(c.bankData[0][1], Bytes(136, 2));
    EXPECT_EQ(c.bankData[1][0], Bytes(68, 5));
    EXPECT_DOUBLE_EQ(c.displayVersion, 3.0);
    // fileLength is the whole text, header and CR LF pairs included.
    EXPECT_EQ(l.info.fileLength, GoodZmx().size());
    // A plain "V" version line leaves usesVer false; "Ver" sets it.
    EXPECT_FALSE(l.info.usesVer);
}

// Forms of lines the reader takes, with what they give.
TEST(ContainerFile, LineFormsThatAreRead)
{
    struct Case
    {
        const char* what;
        std::string text;
        double version;
        std::string language;
        bool usesVer;
        double displayVersion;
    };
    // Four 68-byte banks after a blank line complete one charger part.
    const std::string banks = Lines({"", Data(68, 1), Data(68, 2), Data(68, 3), Data(68, 4)});
    // The language case fits with one separating space being skipped, the next 31 characters kept
    // and only then trimmed: two spaces and "a language text that runs on " make 31, which trims
    // to the expected text. In the bare LF case a lone CR ends a line's content up to the LF.
    const Case cases[] = {
        {"Ver form", Lines({"* Ver1.5", "* zelmarkion 7.30-6"}) + banks, 1.5, "", true, 0},
        {"language cut to 31 and trimmed",
         Lines({"* V2   a language text that runs on well past its limit  ", "* zelmarkion 7.30-6"}) + banks, 2.0,
         "a language text that runs on", false, 0},
        {"bare LF and text after CR", "* V1.20 EN\rignored\n* zelmarkion 7.30-6\n" + banks, 1.2, "EN", false, 0},
        {"display without version", Lines({"* V1", "* zelm Display"}) + Lines({"", Data(68, 1)}), 1.0, "", false, 0},
        {"display in Ver form", Lines({"* V1", "* zelmdisplay Ver254"}) + Lines({"", Data(68, 1)}), 1.0, "", false,
         254},
        {"lines without a star are ignored", Lines({"* V1", "note", "* zelmarkion 7.30-6"}) + banks, 1.0, "", false, 0},
        {"eight characters, leading 10", Lines({"* V1", "* zelmarkion10.36-12"}) + banks, 1.0, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded l;
        ReadInto(c.text, ".zmx", l);
        ASSERT_TRUE(l.ok);
        EXPECT_DOUBLE_EQ(l.container.version, c.version);
        EXPECT_EQ(l.container.language, c.language);
        EXPECT_EQ(l.info.usesVer, c.usesVer);
        EXPECT_DOUBLE_EQ(l.container.displayVersion, c.displayVersion);
    }
}

// Files each reader refuses.
TEST(ContainerFile, RejectedFiles)
{
    struct Case
    {
        const char* what;
        const char* extension;
        std::string text;
    };
    // One complete charger body, reused after each header below.
    const std::string four = Lines({"", Data(68, 1), Data(68, 2), Data(68, 3), Data(68, 4)});
    // The last data line gets no CR LF, so the file ends without LF.
    const std::string noLastLf = Lines({"* V1", "* zelmarkion 7.30-6", "", Data(68, 1), Data(68, 2), Data(68, 3)}) +
                                 Data(68, 4);
    // Ten declared parts (nine chargers and the display) with their banks,
    // then the bytes of an eleventh.
    std::string eleven = Lines({"* V1"});
    // Ten declared parts take nine charger bodies and one display bank; the final blank line and
    // bank form an eleventh part.
    for (int i = 0; i < 9; ++i)
        eleven += Lines({"* zelmarkion 7.30-6"});
    eleven += Lines({"* zelmdisplay"});
    for (int i = 0; i < 9; ++i)
        eleven += four;
    eleven += Lines({"", Data(68, 9), "", Data(68, 10)});
    // These cases cover the version line's place, form and range; display versions 0 and 255 (254
    // is read above); bank sizes and counts per part; data after the last declared part; and the
    // narrower rules of the other extensions.
    const Case cases[] = {
        {"last line without LF", ".zmx", noLastLf},
        {"version on line 2", ".zmx", Lines({"", "* V1", "* zelmarkion 7.30-6"}) + four},
        {"version below the range", ".zmx", Lines({"* V0.5", "* zelmarkion 7.30-6"}) + four},
        {"version that is no number", ".zmx", Lines({"* Vx", "* zelmarkion 7.30-6"}) + four},
        {"display version 0", ".zmx", Lines({"* V1", "* zelmdisplay V0", "", Data(68, 1)})},
        {"display version 255", ".zmx", Lines({"* V1", "* zelmdisplay V255", "", Data(68, 1)})},
        {"charger of leading number 8", ".zmx", Lines({"* V1", "* zelmarkion8.30-6"}) + four},
        {"name of five characters", ".zmx", Lines({"* V1", "* zelmarkion 7.30"}) + four},
        {"67 bytes", ".zmx", Lines({"* V1", "* zelmarkion 7.30-6", "", Data(67, 1)})},
        {"a pair that is no hex", ".zmx", Lines({"* V1", "* zelmarkion 7.30-6", "", "*0G" + Data(67, 1).substr(1)})},
        {"fifth bank", ".zmx", Lines({"* V1", "* zelmarkion 7.30-6"}) + four + Lines({Data(68, 5)})},
        {"second display bank", ".zmx", Lines({"* V1", "* zelmdisplay", "", Data(68, 1), Data(68, 2)})},
        {"three banks", ".zmx", Lines({"* V1", "* zelmarkion 7.30-6", "", Data(68, 1), Data(68, 2), Data(68, 3)})},
        {"comment after data", ".zmx", Lines({"* V1", "* zelmarkion 7.30-6"}) + four + Lines({"* note"})},
        {"data after the last part", ".zmx", Lines({"* V1", "* zelmarkion 7.30-6"}) + four + Lines({"", Data(68, 9)})},
        {"two displays", ".zmx", Lines({"* V1", "* zelmdisplay", "* zelmDisplay", "", Data(68, 1), "", Data(68, 2)})},
        {"eleventh slot", ".zmx", eleven},
        {"data before a version", ".zmx", Lines({"* zelmarkion 7.30-6", "", Data(68, 1)})},
        {"zx2 with two parts", ".zx2", Lines({"* V1", "* zelmarkion II", "* zelmarkion II", "", Data(68, 1), "",
                                              Data(68, 2)})},
        {"zx2 language text", ".zx2", Lines({"* V1 EN", "* zelmarkion II", "", Data(68, 1)})},
        {"zx2 display part", ".zx2", Lines({"* V1", "* zelmdisplay", "", Data(68, 1)})},
        {"zx2 second bank", ".zx2", Lines({"* V1", "* zelmarkion II", "", Data(68, 1), Data(68, 2)})},
        {"zx2 version below 0.99", ".zx2", Lines({"* V0.9", "* zelmarkion II", "", Data(68, 1)})},
        {"dq3 wrong name", ".dq3", Lines({"* V1", "* Dovrinak 4", "", Data(68, 1)})},
        {"vantor name of leading 36", ".m", Lines({"* V1", "* vantor-m-36.120", "", Data(68, 1)})},
        {"vantor second bank", ".m", Lines({"* V1", "* vantor-m-24.120", "", Data(68, 1), Data(68, 2)})},
        {"vantor part of another series", ".m", Lines({"* V1", "* vantor-l-24.120", "", Data(68, 1)})},
        {"vantor version below 1", ".xl", Lines({"* V0.99", "* vantor-xl-24.250", "", Data(68, 1)})},
    };
    // Each case must end in badSchema, not in a partial read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded l;
        ReadInto(c.text, c.extension, l);
        EXPECT_FALSE(l.ok);
    }
}

// One character that is no hexadecimal digit, in either place of a pair,
// anywhere in a data line of a container that is valid otherwise, rejects the
// whole file; lower-case digits are read like upper-case ones.
TEST(ContainerFile, OneBadCharacterInAHexPairRejectsAValidContainer)
{
    // The containers to corrupt; each must read cleanly first.
    struct Container
    {
        const char* extension;
        std::string text;
    };
    const Container containers[] = {
        {".zmx", GoodZmx()},
        {".m", Lines({"* V2.10", "* vantor-m-24.120", "* vantor-m-32.200", "", Data(68, 1), "", Data(136, 2)})},
    };
    for (const Container& c : containers) {
        SCOPED_TRACE(c.extension);
        Loaded good;
        ReadInto(c.text, c.extension, good);
        ASSERT_TRUE(good.ok);
        // Where the data lines start and end in the file.
        std::vector<std::pair<std::size_t, std::size_t>> dataLines;
        // This walk relies on every line ending in CR LF; without it, find would return npos and
        // the next start would wrap. A data line is a star not followed by a space, which leaves
        // out header lines and blank lines.
        for (std::size_t start = 0; start < c.text.size();) {
            const std::size_t end = c.text.find("\r\n", start);
            if (c.text[start] == '*' && c.text[start + 1] != ' ')
                dataLines.emplace_back(start, end);
            start = end + 2;
        }
        ASSERT_GE(dataLines.size(), 2u);
        const auto& [firstStart, firstEnd] = dataLines.front();
        const auto& [lastStart, lastEnd] = dataLines.back();
        // The first pair's two digits, one in the middle of a line, the last pair's two.
        const std::size_t places[] = {firstStart + 1, firstStart + 2, firstStart + 1 + (firstEnd - firstStart) / 2,
                                      lastEnd - 2, lastEnd - 1};
        for (const std::size_t place : places) {
            // The bad characters cover a letter past F in either case, a space, a sign, an x and a
            // byte outside ASCII.
            for (const char bad : {'G', 'g', ' ', '-', 'x', '\x80'}) {
                SCOPED_TRACE(std::to_string(place) + " " + bad);
                std::string text = c.text;
                text[place] = bad;
                Loaded l;
                ReadInto(text, c.extension, l);
                EXPECT_FALSE(l.ok);
            }
            std::string lower = c.text;
            // Lowering a digit leaves it unchanged, and a letter A to F becomes a to f, so every
            // one of these texts must still read.
            lower[place] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[place])));
            Loaded l;
            ReadInto(lower, c.extension, l);
            EXPECT_TRUE(l.ok) << place;
        }
    }
}

TEST(ContainerFile, OtherContainerTypesAreRead)
{
    struct Case
    {
        const char* extension;
        std::string text;
        std::string name;
        int chargerParts;
        int vantorParts;
    };
    // The zelmarkion and Dovrinak containers count as charger parts, the vantor series as vantor
    // parts; the upper-case ".M" is still found by the rules lookup.
    const Case cases[] = {
        {".zx2", Lines({"* V1.00", "* zelmarkion II", "", Data(68, 1)}), "II", 1, 0},
        {".dq3", Lines({"* V1.2", "* Dovrinak 3", "", Data(136, 1)}), "3", 1, 0},
        {".val", Lines({"* V1.10", "* vantor-value-12.40e", "", Data(68, 1)}), "12.40e", 0, 1},
        {".M", Lines({"* V2.10", "* vantor-m-24.120", "", Data(68, 1)}), "24.120", 0, 1},
        {".xxl", Lines({"* V1", "* vantor-xxl-40.500", "", Data(68, 1)}), "40.500", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        Loaded l;
        ReadInto(c.text, c.extension, l);
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(l.container.partName[0], c.name);
        EXPECT_EQ(l.container.chargerPartCount, c.chargerParts);
        EXPECT_EQ(l.container.vantorPartCount, c.vantorParts);
        EXPECT_EQ(l.container.bankCount[0], 1);
    }
}

TEST(ContainerFile, VantorNames)
{
    // Both dot and dash forms are accepted; 9.120 and 24.19 fail in the dot form, and 24-40 fails
    // where 24-60 passes.
    const std::pair<const char*, bool> cases[] = {
        {"24.120", true}, {"40.999", true}, {"10.20", true},  {"9.120", false}, {"24.19", false},
        {"12-40", true},  {"18-60", true},  {"24-60", true},  {"24-40", false}, {"x", false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(fwcontainer::IsValidVantorPartName(name), valid) << name;
}

// Version words and language texts of any length are read whole, without
// running past a fixed buffer.
TEST(ContainerFile, VeryLongVersionLine)
{
    // The version word "1.5" followed by 200000 x's still reads as 1.5, and the language is kept
    // to "L" and 30 x's, 31 characters in all.
    const std::string longWord(200000, 'x');
    const std::string banks = Lines({"* zelmarkion 7.30-6", "", Data(68, 1), Data(68, 2), Data(68, 3), Data(68, 4)});
    Loaded l;
    ReadInto(Lines({"* V1.5" + longWord + " L" + longWord}) + banks, ".zmx", l);
    ASSERT_TRUE(l.ok);
    EXPECT_DOUBLE_EQ(l.container.version, 1.5);
    EXPECT_EQ(l.container.language, "L" + std::string(30, 'x'));
}

// Each file is read, written and read again, and the two readings must match field by field.
TEST(ContainerFile, WrittenContainersReadBackTheSame)
{
    struct Case
    {
        const char* extension;
        std::string text;
    };
    const Case cases[] = {
        {".zmx", GoodZmx()},
        {".zmx", Lines({"* Ver1.5", "* zelmarkion10.36-12", "* zelmarkion 6.30-5", "* zelmDisplay Ver12", "",
                        Data(68, 1), Data(68, 2), Data(68, 3), Data(68, 4), "", Data(68, 5), Data(68, 6), Data(68, 7),
                        Data(68, 8), "", Data(272, 9)})},
        {".m", Lines({"* Ver2", "* vantor-m-24.120", "* vantor-m-40.80", "", Data(68, 1), "", Data(136, 2)})},
        {".val", Lines({"* V1.05", "* vantor-value-12.40e", "", Data(68, 3)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        Loaded first;
        ReadInto(c.text, c.extension, first);
        ASSERT_TRUE(first.ok);
        const std::string written = WriteOut(first.container, first.info, c.extension);
        Loaded second;
        ReadInto(written, c.extension, second);
        ASSERT_TRUE(second.ok) << written.substr(0, 200);
        const CFirmwareContainer& a = first.container;
        const CFirmwareContainer& b = second.container;
        EXPECT_DOUBLE_EQ(a.version, b.version);
        EXPECT_DOUBLE_EQ(a.displayVersion, b.displayVersion);
        EXPECT_EQ(a.language, b.language);
        EXPECT_EQ(first.info.usesVer, second.info.usesVer);
        EXPECT_EQ(first.info.displayUsesVer, second.info.displayUsesVer);
        ASSERT_EQ(a.partCount, b.partCount);
        for (int p = 0; p < a.partCount; ++p) {
            EXPECT_EQ(a.partName[p], b.partName[p]);
            ASSERT_EQ(a.bankCount[p], b.bankCount[p]);
            for (int k = 0; k < a.bankCount[p]; ++k)
                EXPECT_EQ(a.bankData[p][k], b.bankData[p][k]);
        }
        // The writer's own lines end in CR LF, the data in upper-case digits.
        EXPECT_EQ(written.find('\n'), written.find("\r\n") + 1);
    }
}

TEST(ContainerFile, WriterLineForms)
{
    Loaded l;
    ReadInto(Lines({"* Ver1.5", "* zelmarkion 7.30-6", "* zelmdisplay", "", Data(68, 1), Data(68, 2), Data(68, 3),
                    Data(68, 4), "", Data(68, 5)}),
             ".zmx", l);
    ASSERT_TRUE(l.ok);
    const std::string written = WriteOut(l.container, l.info, ".zmx");
    // A Ver form is written back as Ver with two decimals, and a display without a version as its
    // bare name.
    EXPECT_EQ(written.substr(0, written.find("\r\n\r\n")),
              "* Ver1.50\r\n* zelmarkion 7.30-6\r\n* zelmdisplay");
    // The card charger and the second generation write nothing.
    Loaded z;
    ReadInto(Lines({"* V1", "* zelmarkion II", "", Data(68, 1)}), ".zx2", z);
    ASSERT_TRUE(z.ok);
    // For .zx2 the writer produces an empty text even for a valid container.
    EXPECT_EQ(WriteOut(z.container, z.info, ".zx2"), "");
}

TEST(ContainerFile, CopiesOwnTheirBanks)
{
    Loaded l;
    ReadInto(GoodZmx(), ".zmx", l);
    ASSERT_TRUE(l.ok);
    CFirmwareContainer copy;
    // CopyFrom must copy the banks themselves: after the source is freed and reset, the copy still
    // holds its data.
    copy.CopyFrom(l.container);
    l.container.FreeBanks();
    l.container.Reset();
    EXPECT_EQ(copy.bankData[0][1], Bytes(136, 2));
    EXPECT_EQ(copy.partName[1], "display");
    EXPECT_EQ(copy.closedPartCount, 2);
    EXPECT_EQ(l.container.GetBankData(0, 1), nullptr);
}

TEST(ContainerFile, ExportNames)
{
    CFirmwareContainer c;
    c.bankCount[0] = 4;
    c.partName[0] = "7.30-6";
    c.bankCount[1] = 1;
    c.partName[1] = "display";
    c.bankCount[2] = 4;
    c.partName[2] = "7/../x";
    c.bankCount[3] = 4;
    c.partName[3] = "10.36-12";
    // Dots become underscores, but in "7/../x" only the first one does, while both slashes are
    // replaced; a one-digit name gets a space after the prefix and a two-digit name none, and
    // index 4, which has no banks, gives an empty name.
    EXPECT_EQ(fwcontainer::ExportBaseName(c, 0), "Zelmark 7_30-6");
    EXPECT_EQ(fwcontainer::ExportBaseName(c, 1), "ZelmDisp");
    EXPECT_EQ(fwcontainer::ExportBaseName(c, 2), "Zelmark 7__._x");
    EXPECT_EQ(fwcontainer::ExportBaseName(c, 3), "Zelmark10_36-12");
    EXPECT_EQ(fwcontainer::ExportBaseName(c, 4), "");
    EXPECT_EQ(fwcontainer::ExportExtension(c, 0, 2), "psc");
    EXPECT_EQ(fwcontainer::ExportExtension(c, 1, 0), "avr");
    // If the previous path has the given extension, with case ignored, its base without the
    // extension is used; otherwise the part's own base name is used.
    EXPECT_EQ(fwcontainer::NextExportBase("/tmp/out/Fw.PSA", "psa", "Zelmark 7_30-6"), "/tmp/out/Fw");
    EXPECT_EQ(fwcontainer::NextExportBase("/tmp/out/Fw.bin", "psa", "Zelmark 7_30-6"), "Zelmark 7_30-6");
}

} // namespace
