/*
 * Reads and writes ".vpf" lines over CArchive and parses single "key=value" lines. ReadString
 * splits lines by hand, keeping back one byte when a lone CR is followed by another character.
 * CheckParameterFile applies the header and line-cap rules to a whole buffer before any line is
 * used. The parse helpers take values after "key=", and the two converters move text between
 * Latin-1 and UTF-8 through QString.
 */
#include "VantorArchive.h"

#include <QString>

#include <climits>

const char* const CVantorArchive::kHeader = "[Parameter]";

std::string CVpfFormatException::GetErrorMessage() const
{
    return "Unexpected file format.";
}

BOOL CVantorArchive::ReadString(std::string& line)
{
    line.clear();
    bool any = false;
    for (;;) {
        unsigned char c = 0;
        if (m_pushedBack >= 0) {
            c = static_cast<unsigned char>(m_pushedBack);
            m_pushedBack = -1;
        } else if (Read(&c, 1) != 1) {
            // A last line without a line end still counts; only a read that gets no byte at all
            // returns FALSE.
            return any ? TRUE : FALSE;
        }
        // An empty line such as a bare "\n" is therefore TRUE with an empty result.
        any = true;
        if (c == '\n')
            return TRUE;
        if (c == '\r') {
            unsigned char next = 0;
            // For "a\rb" this returns "a" and keeps 'b' for the next call; for "a\r\n" the LF is
            // consumed here.
            if (Read(&next, 1) == 1 && next != '\n')
                m_pushedBack = next;
            return TRUE;
        }
        // A line of exactly kMaxLine characters passes; the character after it throws.
        if (line.size() >= kMaxLine)
            throw CVpfFormatException();
        line += static_cast<char>(c);
    }
}

void CVantorArchive::WriteLine(const std::string& key, const std::string& value)
{
    const std::string text = vantor::Utf8ToLatin1(key + "=" + value) + "\r\n";
    Write(text.data(), static_cast<UINT>(text.size()));
}

void CVantorArchive::WriteHeader()
{
    const std::string text = std::string(kHeader) + "\r\n";
    Write(text.data(), static_cast<UINT>(text.size()));
}

namespace vantor {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The position behind "key=" and the blanks after it; npos when the line does
// not start with "key=".
std::size_t ValueStart(const std::string& line, const std::string& key)
{
    const std::string prefix = key + "=";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return std::string::npos;
    std::size_t at = prefix.size();
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    return at;
}

} // namespace

void CheckParameterFile(const std::vector<BYTE>& bytes)
{
    std::size_t lineStart = 0;
    bool first = true;
    // Runs one step past the end so that a last line without a line end is still checked.
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        const bool end = i == bytes.size();
        if (!end && bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        const std::size_t length = i - lineStart;
        if (length > CVantorArchive::kMaxLine)
            throw CVpfFormatException();
        if (first) {
            const std::string header(bytes.begin() + static_cast<std::ptrdiff_t>(lineStart),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(i));
            // An empty buffer throws here, since its only line is empty and is not the header.
            if (header != CVantorArchive::kHeader)
                throw CVpfFormatException();
            first = false;
        }
        // Skips the LF of a CR LF pair so the pair ends one line rather than two.
        if (!end && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        lineStart = i + 1;
    }
}

std::optional<std::string> ParseEditLine(const std::string& line, const std::string& key)
{
    std::size_t at = ValueStart(line, key);
    // "key=" followed only by blanks gives nothing, not an empty value.
    if (at == std::string::npos || at >= line.size())
        return std::nullopt;
    std::string value;
    while (at < line.size() && !IsBlank(line[at]) && value.size() < 10)
        value += line[at++];
    return value;
}

std::optional<int> ParseCheckLine(const std::string& line, const std::string& key)
{
    std::size_t at = ValueStart(line, key);
    if (at == std::string::npos || at >= line.size())
        return std::nullopt;
    bool negative = false;
    if (line[at] == '+' || line[at] == '-') {
        negative = line[at] == '-';
        ++at;
    }
    // A sign with no digit after it, as in "k=-", gives nothing.
    if (at >= line.size() || line[at] < '0' || line[at] > '9')
        return std::nullopt;
    long long v = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
        if (v < INT_MAX)
            v = v * 10 + (line[at] - '0');
    if (v > INT_MAX)
        v = INT_MAX;
    return static_cast<int>(negative ? -v : v);
}

std::string ComboLineValue(const std::string& line, const std::string& key)
{
    // Removes only the length of "key="; the line's own key is never compared.
    const std::size_t skip = key.size() + 1;
    // A line no longer than "key=" gives an empty text.
    return line.size() > skip ? line.substr(skip) : std::string();
}

std::string Latin1ToUtf8(const std::string& latin1)
{
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size())).toStdString();
}

std::string Utf8ToLatin1(const std::string& utf8)
{
    const QByteArray bytes = QString::fromStdString(utf8).toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace vantor
