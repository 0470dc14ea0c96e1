/*
 * Reads and writes line-based firmware container files, with one static rules object per file
 * extension giving the reader kind, banks per part, part-line prefix and part limit. Reading runs
 * a CLineReader over the archive and a CContainerReader that sorts each line into separator,
 * comment (version or part line) or hex data line, filling a CFirmwareContainer and throwing the
 * archive's bad-schema exception on any breach. Parts are declared first by their part lines, then
 * filled in order: data lines add banks to the part at closedPartCount, and a later short line
 * closes it. Writing emits the same layout for .zmx and vantor files, and the export helpers
 * derive file names for single banks.
 */
#include "FirmwareContainerFile.h"

#include "Archive.h"
#include "CNumber.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

using Reader = CContainerRules::Reader;

// ---------------------------------------------------------------------------
// The built-in container types

class CContainerType : public CContainerRules
{
public:
    CContainerType(Reader reader, int banks, const char* prefix, int maxParts)
        : m_reader(reader), m_banks(banks), m_prefix(prefix), m_maxParts(maxParts)
    {
    }
    Reader GetReaderKind() const override { return m_reader; }
    int GetBanksPerPart() const override { return m_banks; }
    std::string GetPartPrefix() const override { return m_prefix; }
    int GetMaxParts() const override { return m_maxParts; }
    // Only the vantor kinds test names, by IsValidVantorPartName; the other kinds answer false.
    bool IsValidPartName(const std::string& name) const override
    {
        return m_reader == Reader::Vantor && fwcontainer::IsValidVantorPartName(name);
    }

private:
    Reader m_reader;
    int m_banks;
    const char* m_prefix;
    int m_maxParts;
};

// The prefix is what part lines start with after "* ", the bank count caps non-display parts, and
// the part limit caps the parts a separator accepts.
const CContainerType kZmx(Reader::Zmx, 4, "zelm", 10);
const CContainerType kZx2(Reader::Zx2, 1, "zelmarkion II", 1);
const CContainerType kDq3(Reader::Dq3, 1, "Dovrinak 3", 1);
const CContainerType kVal(Reader::Vantor, 1, "vantor-value-", 9);
const CContainerType kM(Reader::Vantor, 1, "vantor-m-", 9);
const CContainerType kL(Reader::Vantor, 1, "vantor-l-", 9);
const CContainerType kXL(Reader::Vantor, 1, "vantor-xl-", 9);
const CContainerType kXXL(Reader::Vantor, 1, "vantor-xxl-", 9);

// Every format breach ends reading here; nothing is rolled back, so the container keeps whatever
// this read filled before the throw.
[[noreturn]] void BadFormat()
{
    CArchiveException::Throw(CArchiveException::badSchema);
}

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// scanf's "%s" (maxLength 0: unbounded) at pos: white space skipped, then a
// word of non-white characters. False when no word follows.
bool ScanWord(std::string_view text, std::size_t& pos, std::size_t maxLength, std::string& word)
{
    // Example: "* zelmarkion 10.36-8" at pos 12 skips the blank and takes "10.36-8", leaving pos
    // at the end; with maxLength 30 a longer run stops after 30 characters and the rest stays for
    // the next scan.
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos]) && (maxLength == 0 || pos - start < maxLength))
        ++pos;
    word.assign(text.substr(start, pos - start));
    return !word.empty();
}

// "V%lf", or else "Ver%lf" (ver set): false when neither gives a number.
bool ReadVersionWord(const std::string& word, double& value, bool& ver)
{
    // The "Ver" reading is tried only when no number was read after "V"; ver records that spelling
    // so writing can repeat it, while "V1.05" gives 1.05 with ver clear.
    ver = false;
    if (!StartsWith(word, "V"))
        return false;
    std::size_t used = 0;
    value = kv::StrToDoubleC(word.c_str() + 1, &used);
    if (used > 0)
        return true;
    if (!StartsWith(word, "Ver"))
        return false;
    value = kv::StrToDoubleC(word.c_str() + 3, &used);
    ver = used > 0;
    return ver;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string Trimmed(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b]))
        ++b;
    while (e > b && IsSpace(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

// ---------------------------------------------------------------------------
// Line reading

// Reads the archive's bytes one line at a time: a CR ends the line's text
// (the rest up to the LF is dropped), an LF ends the line, and a line that
// reaches the capacity ends there. The last line must end in LF.
class CLineReader
{
public:
    // The 64 KiB buffer is refilled from the archive whenever it runs dry, so one line may span
    // two refills.
    explicit CLineReader(CArchive& ar) : m_ar(ar), m_buffer(65536) {}

    // False at the end of the file; throws when the file ends inside a line.
    bool ReadLine(std::string& line)
    {
        line.clear();
        std::size_t consumed = 0;
        bool textEnded = false;
        for (;;) {
            // The archive ran dry: at a line start this is the end of the file; inside a line it
            // rejects, so the last line must end in LF.
            if (m_pos == m_len && !Fill()) {
                if (consumed == 0)
                    return false;
                BadFormat();
            }
            const char c = static_cast<char>(m_buffer[m_pos++]);
            ++consumed;
            if (c == '\n')
                return true;
            // Bytes after a CR or NUL count toward the capacity but are not kept, so "AB\rXY\n"
            // reads as "AB".
            if (c == '\r' || c == '\0')
                textEnded = true;
            else if (!textEnded)
                line += c;
            // A line reaching kLineCapacity bytes ends here and its remainder becomes the next
            // line; without a CR its text then fills the capacity, which Run treats as a
            // separator.
            if (consumed >= fwcontainer::kLineCapacity)
                return true;
        }
    }

private:
    bool Fill()
    {
        m_len = m_ar.Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
        m_pos = 0;
        return m_len > 0;
    }

    CArchive& m_ar;
    std::vector<unsigned char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
};

// ---------------------------------------------------------------------------
// Reading

struct CReadRange
{
    double low;
    double high;
    bool Holds(double v) const { return v >= low && v <= high; }
};

// Inclusive version bounds per reader kind; the version line must fall inside, and part and data
// lines are refused while the version is outside, as it is at 0.0 before a version line.
CReadRange VersionRange(Reader reader)
{
    switch (reader) {
    case Reader::Zmx: return {0.65, 99.99};
    case Reader::Zx2:
    case Reader::Dq3: return {0.99, 99.99};
    case Reader::Vantor: return {1.0, 99.99};
    }
    return {0.65, 99.99};
}

// The third character a part line must carry, as in "* zelm", "* Dovrinak" or "* vantor-".
char PartLineCharacter(Reader reader)
{
    switch (reader) {
    case Reader::Dq3: return 'D';
    case Reader::Vantor: return 'v';
    default: return 'z';
    }
}

// m_versionSeen, m_dataSeen and m_bankPending decide which lines are still allowed, and
// closedPartCount names the part that data lines fill.
class CContainerReader
{
public:
    CContainerReader(const CContainerRules& rules, CFirmwareContainer& c, CContainerFileInfo& info)
        : m_rules(rules), m_reader(rules.GetReaderKind()), m_range(VersionRange(m_reader)), m_c(c), m_info(info)
    {
    }

    void Run(CArchive& ar)
    {
        // Both outputs start from zero, so nothing of an earlier read survives.
        m_c.Reset();
        m_info = CContainerFileInfo{};
        if (CFile* file = ar.GetFile())
            m_info.fileLength = static_cast<uint32_t>(file->GetLength());
        CLineReader lines(ar);
        std::string line;
        while (lines.ReadLine(line)) {
            ++m_c.lineCount;
            const std::size_t length = line.size();
            // Lines under four characters, blank ones among them, and lines filling the capacity
            // are separators; lines not starting with '*' are counted but otherwise ignored.
            if (length < 4 || length >= fwcontainer::kLineCapacity)
                Separator();
            else if (line[0] == '*' && line[1] == ' ')
                CommentLine(line);
            else if (line[0] == '*')
                DataLine(line);
        }
        // The file may end right after the last part's data with no closing separator; that part
        // is closed here without Separator's size check.
        if (m_bankPending) {
            ++m_c.closedPartCount;
            m_bankPending = false;
        }
        EndCheck();
    }

private:
    int SeparatorPartLimit() const { return m_reader == Reader::Zmx ? 10 : m_rules.GetMaxParts(); }

    void Separator()
    {
        if (m_c.lineCount <= m_c.partCount + 2)
            return;
        // A pending part closes only with a bank whose first size is nonzero; closing more parts
        // than were declared, or declaring more than the limit, rejects.
        if (m_bankPending) {
            const int p = m_c.closedPartCount;
            if (p >= CFirmwareContainer::kMaxParts || m_c.bankCount[p] < 1 || m_c.bankSize[p][0] == 0)
                BadFormat();
            ++m_c.closedPartCount;
            m_bankPending = false;
        }
        if (m_c.closedPartCount > m_c.partCount || m_c.partCount > SeparatorPartLimit())
            BadFormat();
    }

    void CommentLine(const std::string& line)
    {
        // Once data has followed a version line, any further comment line rejects.
        if (m_dataSeen && m_versionSeen)
            BadFormat();
        const char third = line[2];
        if (third == 'V') {
            VersionLine(line);
            return;
        }
        if (third != PartLineCharacter(m_reader))
            return;
        // Part lines count only while short and after a good version line.
        if (line.size() >= 25 || !m_range.Holds(m_c.version))
            return;
        // Part lines must all come before the first data line.
        if (m_bankPending || m_dataSeen)
            BadFormat();
        switch (m_reader) {
        // Name lengths: .zmx charger names 6 to 8 characters, .zx2 exactly 2, .dq3 exactly 1,
        // vantor 5 or 6.
        case Reader::Zmx: ZelmarkPartLine(line, 6, 8); break;
        case Reader::Zx2: ZelmarkPartLine(line, 2, 2); break;
        case Reader::Dq3: NamedPartLine(line, "* Dovrinak", 1, 1, m_c.chargerPartCount); break;
        case Reader::Vantor: {
            // For example "* vantor-m-24.120" with the prefix "vantor-m-" gives the name "24.120".
            const std::string prefix = "* " + m_rules.GetPartPrefix().substr(0, 20);
            NamedPartLine(line, prefix, 5, 6, m_c.vantorPartCount);
            break;
        }
        }
    }

    void VersionLine(const std::string& line)
    {
        // A second version line, or one after a bank or data line, rejects.
        if (m_bankPending || m_versionSeen || m_dataSeen)
            BadFormat();
        m_versionSeen = true;
        // A version line other than the first is only marked as seen: the version stays 0.0, so
        // every later data line rejects.
        if (m_c.lineCount != 1)
            return;
        // "* %s %31s": the version word, then maybe a language text.
        std::size_t pos = 2;
        std::string first, second;
        if (!ScanWord(line, pos, 0, first))
            return;
        const std::size_t firstEnd = pos;
        // The second scan works on a copy, so firstEnd still marks the end of the version word for
        // the language text below.
        std::size_t pos2 = pos;
        const bool two = ScanWord(line, pos2, 31, second);
        // Only the .zmx version line may carry a language text; elsewhere a
        // second field leaves the version unset.
        if (two && m_reader != Reader::Zmx)
            return;
        double version = 0.0;
        bool ver = false;
        if (!ReadVersionWord(first, version, ver) || !m_range.Holds(version))
            BadFormat();
        m_c.version = version;
        m_info.usesVer = ver;
        // The language is the rest of the line after the character following the version word, cut
        // to 31 characters and trimmed: "* V1.20 Deutsch Test" gives "Deutsch Test".
        if (two && firstEnd + 1 < line.size()) {
            const std::string rest = line.substr(firstEnd + 1, CFirmwareContainer::kMaxLanguage);
            m_c.language = Trimmed(rest);
        }
    }

    void AddPart(const std::string& name)
    {
        // Parts are numbered in part-line order; every caller refuses counts that would put p past
        // 9.
        const int p = m_c.partCount;
        m_c.partName[p] = name;
        m_c.partOrder[p] = p;
        ++m_c.partCount;
    }

    // "* zelmarkion%30s" (charger part), else "* zelm%s %s" (display part).
    void ZelmarkPartLine(const std::string& line, std::size_t minName, std::size_t maxName)
    {
        std::size_t pos = 12;
        std::string name;
        // Charger parts take slots 0 to 8 only, a display part any slot up to 9; a "* zelm" line
        // whose word is not a display name is ignored.
        if (StartsWith(line, "* zelmarkion") && ScanWord(line, pos, 30, name)) {
            if (name.size() < minName || name.size() > maxName || m_c.partCount > 8)
                BadFormat();
            AddPart(name);
            ++m_c.chargerPartCount;
            return;
        }
        if (!StartsWith(line, "* zelm"))
            return;
        pos = 6;
        std::string word, versionWord;
        if (!ScanWord(line, pos, 0, word) || !CFirmwareContainer::IsDisplayName(word))
            return;
        const bool hasVersion = ScanWord(line, pos, 0, versionWord);
        if (m_c.partCount > 9)
            BadFormat();
        AddPart(word);
        ++m_c.displayPartCount;
        if (hasVersion) {
            double v = 0.0;
            bool ver = false;
            // A display version outside 1 to 254, or not a "V"/"Ver" word, rejects; the spelling
            // is kept for writing back.
            if (!ReadVersionWord(versionWord, v, ver) || !(v >= 1.0 && v <= 254.0))
                BadFormat();
            m_c.displayVersion = v;
            m_info.displayUsesVer = ver;
        }
    }

    // prefix + "%30s": a failed scan or a name of the wrong length rejects.
    void NamedPartLine(const std::string& line, const std::string& prefix, std::size_t minName, std::size_t maxName,
                       int& counter)
    {
        std::size_t pos = prefix.size();
        std::string name;
        if (!StartsWith(line, prefix) || !ScanWord(line, pos, 30, name)) {
            // A card-charger line that its scan does not take names no part,
            // as a .zmx line of another word does not.
            if (m_reader == Reader::Dq3)
                return;
            BadFormat();
        }
        // A name of the wrong length, or a part line when nine parts already exist, rejects.
        if (name.size() < minName || name.size() > maxName || m_c.partCount > 8)
            BadFormat();
        AddPart(name);
        ++counter;
    }

    int BankLimit(int part) const
    {
        // A display part takes one bank in .zmx and .zx2; other .zmx parts take up to four, the
        // other kinds their type's count.
        if (m_reader == Reader::Zmx)
            return m_c.IsDisplayPart(part) ? 1 : 4;
        if (m_reader == Reader::Zx2 && m_c.IsDisplayPart(part))
            return 1;
        return m_rules.GetBanksPerPart();
    }

    void DataLine(const std::string& line)
    {
        // Data before a valid version line rejects.
        if (!m_range.Holds(m_c.version))
            BadFormat();
        m_dataSeen = true;
        // Each byte is two hex digits after the '*'; the count must be a nonzero multiple of 68,
        // so 137 characters give 68 bytes while 69 give 34 and reject, and with an even length the
        // last digit is dropped.
        const std::size_t count = (line.size() - 1) / 2;
        if (count < 2 || count % 68 != 0)
            BadFormat();
        const int p = m_c.closedPartCount;
        // No eleventh slot and no fifth bank exist to take the bytes.
        if (p >= CFirmwareContainer::kMaxParts)
            BadFormat();
        // Bytes go to the next bank of the part being filled; a bank past the part's limit
        // rejects.
        const int b = m_c.bankCount[p];
        if (b >= BankLimit(p) || b >= CFirmwareContainer::kMaxBanks)
            BadFormat();
        std::vector<unsigned char> bytes(count);
        for (std::size_t i = 0; i < count; ++i) {
            const int hi = HexDigit(line[1 + 2 * i]);
            const int lo = HexDigit(line[2 + 2 * i]);
            if (hi < 0 || lo < 0)
                BadFormat();
            bytes[i] = static_cast<unsigned char>(hi * 16 + lo);
        }
        // The part stays pending until the next separator or the end of the file closes it.
        m_c.bankData[p][b] = std::move(bytes);
        m_c.bankSize[p][b] = static_cast<int>(count);
        ++m_c.bankCount[p];
        m_bankPending = true;
    }

    bool NameFits(int part) const
    {
        // A .zmx four-bank part needs a name led by 6, 7 or 10 ("10.36-8" gives 10), a one-bank
        // part a display name; vantor needs 12, 18, 24, 32 or 40, a '.' at index 2 and the vantor
        // name test.
        const std::string& name = m_c.partName[part];
        const int banks = m_c.bankCount[part];
        switch (m_reader) {
        case Reader::Zmx:
            if (banks == 1)
                return CFirmwareContainer::IsDisplayName(name);
            if (banks == 4) {
                const int n = fwcontainer::LeadingNumber(name);
                return n == 6 || n == 7 || n == 10;
            }
            return false;
        case Reader::Zx2:
            return banks == 1 && (name == "II" || CFirmwareContainer::IsDisplayName(name));
        case Reader::Dq3:
            return banks == 1 && name == "3";
        case Reader::Vantor: {
            if (banks != 1)
                return false;
            const int n = fwcontainer::LeadingNumber(name);
            return (n == 12 || n == 18 || n == 24 || n == 32 || n == 40) && name.size() > 2 && name[2] == '.' &&
                   m_rules.IsValidPartName(name);
        }
        }
        return false;
    }

    void EndCheck()
    {
        // At least one part must exist, and every declared part must have been closed.
        if (m_c.closedPartCount < 1 || m_c.closedPartCount != m_c.partCount)
            BadFormat();
        // At most one display part, and none in a .zx2 file.
        if (m_c.displayPartCount > 1 || (m_reader == Reader::Zx2 && m_c.displayPartCount > 0))
            BadFormat();
        // Filled parts must be contiguous from slot 0: an empty slot followed by a filled one
        // rejects.
        bool gap = false;
        for (int p = 0; p < CFirmwareContainer::kMaxParts; ++p) {
            if (m_c.bankCount[p] == 0) {
                gap = true;
                continue;
            }
            if (gap || !NameFits(p))
                BadFormat();
        }
    }

    const CContainerRules& m_rules;
    Reader m_reader;
    CReadRange m_range;
    CFirmwareContainer& m_c;
    CContainerFileInfo& m_info;
    bool m_versionSeen = false;
    bool m_dataSeen = false;
    bool m_bankPending = false;
};

// ---------------------------------------------------------------------------
// Writing

void WriteText(CArchive& ar, const std::string& text)
{
    ar.Write(text.data(), static_cast<UINT>(text.size()));
}

// "6.30-5" writes as "* zelmarkion 6.30-5", "10.36-8" as "* zelmarkion10.36-8"; reading skips the
// blank either way.
std::string BlankBefore(const std::string& name)
{
    const int n = fwcontainer::LeadingNumber(name);
    return n >= 1 && n <= 9 ? " " : "";
}

std::string DisplayVersionText(const CFirmwareContainer& c, const CContainerFileInfo& info)
{
    // Empty when the display version is outside 1 to 254, as 0.0 is when none was read; else " V"
    // or " Ver" plus %g, e.g. " V2" for 2.0.
    if (!(c.displayVersion >= 1.0 && c.displayVersion <= 254.0))
        return std::string();
    return std::string(" V") + (info.displayUsesVer ? "er" : "") + kv::FormatC("%g", c.displayVersion);
}

} // namespace

const CContainerRules* ContainerRulesForExtension(const std::string& extension)
{
    std::string e = extension;
    // Case is ignored and a missing dot is added, so "ZMX" and ".zmx" both select the .zmx rules;
    // unknown or empty extensions give null.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!e.empty() && e[0] != '.')
        e.insert(e.begin(), '.');
    if (e == ".zmx") return &kZmx;
    if (e == ".zx2") return &kZx2;
    if (e == ".dq3") return &kDq3;
    if (e == ".val") return &kVal;
    if (e == ".m") return &kM;
    if (e == ".l") return &kL;
    if (e == ".xl") return &kXL;
    if (e == ".xxl") return &kXXL;
    return nullptr;
}

namespace fwcontainer {

void Read(CArchive& ar, const CContainerRules& rules, CFirmwareContainer& container, CContainerFileInfo& info)
{
    CContainerReader(rules, container, info).Run(ar);
}

void Write(CArchive& ar, const CContainerRules& rules, const CFirmwareContainer& c, const CContainerFileInfo& info)
{
    const Reader reader = rules.GetReaderKind();
    // Only .zmx and vantor containers are written; for the other kinds nothing reaches the
    // archive.
    if (reader != Reader::Zmx && reader != Reader::Vantor)
        return;
    // Two decimals in the spelling read: 1.5 with usesVer set writes "* Ver1.50".
    std::string version = std::string("* ") + (info.usesVer ? "Ver" : "V") + kv::FormatC("%.02f", c.version);
    if (!c.language.empty())
        version += " " + c.language;
    WriteText(ar, version + "\r\n");

    const int parts = std::min(c.partCount, CFirmwareContainer::kMaxParts);
    for (int p = 0; p < parts; ++p) {
        const std::string name = c.partName[p].substr(0, CFirmwareContainer::kMaxPartName);
        std::string text = "* ";
        // In .zmx, four-bank parts write as "* zelmarkion" plus the name, others as "* zelm" plus
        // name and display version, e.g. "* zelmdisplay V2"; in vantor files one-bank parts get
        // the type prefix.
        if (reader == Reader::Zmx) {
            text += rules.GetPartPrefix();
            if (c.bankCount[p] == 4)
                text += "arkion";
            text += BlankBefore(name) + name;
            if (c.bankCount[p] != 4)
                text += DisplayVersionText(c, info);
        } else {
            if (c.bankCount[p] == 1)
                text += rules.GetPartPrefix();
            text += BlankBefore(name) + name;
            if (c.bankCount[p] != 1)
                text += DisplayVersionText(c, info);
        }
        WriteText(ar, text + "\r\n");
    }
    static const char kHex[] = "0123456789ABCDEF";
    // Each part's banks follow a blank line; reading skips the first as header separator and each
    // later one closes the part before it, so the order reads back unchanged.
    for (int p = 0; p < parts; ++p) {
        WriteText(ar, "\r\n");
        const int banks = std::min(c.bankCount[p], CFirmwareContainer::kMaxBanks);
        for (int b = 0; b < banks; ++b) {
            std::string line = "*";
            const unsigned char* data = c.GetBankData(p, b);
            // A bank with no bytes writes a bare "*" line.
            const int size = data ? c.bankSize[p][b] : 0;
            line.reserve(2 * static_cast<std::size_t>(size) + 3);
            for (int i = 0; i < size; ++i) {
                // High nibble first, in upper-case digits.
                line += kHex[data[i] >> 4];
                line += kHex[data[i] & 0x0F];
            }
            WriteText(ar, line + "\r\n");
        }
    }
}

// Base-10 leading integer, 0 when none is read or it lies outside ±2147483647; "10.36-8" gives 10.
int LeadingNumber(const std::string& text)
{
    std::size_t used = 0;
    const long long n = kv::StrToLongC(text.c_str(), 10, &used);
    if (used == 0 || n > 2147483647LL || n < -2147483647LL)
        return 0;
    return static_cast<int>(n);
}

bool IsValidVantorPartName(const std::string& name)
{
    // "%d.%3d"
    std::size_t used = 0;
    const long long first = kv::StrToLongC(name.c_str(), 10, &used);
    // A number, '.', optional blanks and up to three digits, with the first in 10 to 99 and the
    // second in 20 to 999: "24.120" gives 24 and 120.
    if (used > 0 && used < name.size() && name[used] == '.') {
        const std::string rest = name.substr(used + 1);
        std::size_t skip = 0;
        while (skip < rest.size() && IsSpace(rest[skip]))
            ++skip;
        std::size_t used2 = 0;
        const long long second = kv::StrToLongC(rest.substr(skip, 3).c_str(), 10, &used2);
        if (used2 > 0 && first >= 10 && first <= 99 && second >= 20 && second <= 999)
            return true;
    }
    // Otherwise the name passes with a leading 12 or 18 and 40 or 60 read from index 3, or 24 with
    // 60.
    const int lead = LeadingNumber(name);
    const int rating = name.size() > 3 ? LeadingNumber(name.substr(3)) : 0;
    if ((lead == 12 || lead == 18) && (rating == 40 || rating == 60))
        return true;
    return lead == 24 && rating == 60;
}

std::string ExportBaseName(const CFirmwareContainer& c, int part)
{
    if (part < 0 || part >= CFirmwareContainer::kMaxParts)
        return std::string();
    std::string name;
    // Four-bank parts name after the model padded to seven characters, so "6.30-5" becomes
    // "Zelmark 6_30-5"; one-bank parts are "ZelmDisp", any other part gives an empty name.
    if (c.bankCount[part] == 4) {
        std::string model = c.partName[part];
        if (model.size() < 7)
            model.insert(0, 7 - model.size(), ' ');
        name = "Zelmark" + model;
    } else if (c.bankCount[part] == 1) {
        name = "ZelmDisp";
    }
    // Only the first dot is replaced.
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos)
        name[dot] = '_';
    // The name comes from the file: nothing in it may lead elsewhere.
    for (char& ch : name) {
        const unsigned char u = static_cast<unsigned char>(ch);
        // Characters other than ASCII letters and digits, blank, '.', '-', '_' and '+' become '_'.
        const bool keep = (u < 0x80 && std::isalnum(u)) || ch == ' ' || ch == '.' || ch == '-' || ch == '_' || ch == '+';
        if (!keep)
            ch = '_';
    }
    return name;
}

std::string ExportExtension(const CFirmwareContainer& c, int part, int bank)
{
    // Four-bank parts get "psa" to "psd" for banks 0 to 3; other parts get "avr".
    if (part >= 0 && part < CFirmwareContainer::kMaxParts && c.bankCount[part] == 4)
        return std::string("ps") + static_cast<char>('a' + bank);
    return "avr";
}

std::string NextExportBase(const std::string& chosen, const std::string& extension, const std::string& previous)
{
    // Strips the extension when the chosen name ends with it in any case and has more before it:
    // "Zelmark 6_30-5.PSA" with "psa" gives "Zelmark 6_30-5"; otherwise previous comes back.
    const std::string tail = "." + extension;
    if (chosen.size() <= tail.size())
        return previous;
    const std::string end = chosen.substr(chosen.size() - tail.size());
    const bool same = std::equal(end.begin(), end.end(), tail.begin(), tail.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return same ? chosen.substr(0, chosen.size() - tail.size()) : previous;
}

} // namespace fwcontainer
