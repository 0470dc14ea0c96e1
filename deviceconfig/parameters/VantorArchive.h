#pragma once
// Vantor parameter files (".vpf"): 8-bit text, CR LF line ends, the header
// "[Parameter]" and then one line "key=value" per page control, in the order of
// the parameter definitions. Reading is strictly sequential: each control takes
// the following line, whatever it holds. The lines are parsed by hand here
// (no scan formats are built from the keys).
//
// Texts are Latin-1 in the file and UTF-8 in the program.
#include "Archive.h"

#include <optional>
#include <string>
#include <vector>

// The text the user reads for a file that is no parameter file.
class CVpfFormatException : public CException
{
public:
    std::string GetErrorMessage() const override;
};

class CVantorArchive : public CArchive
{
public:
    static constexpr std::size_t kMaxLine = 65536;
    static const char* const kHeader;   // "[Parameter]"

    CVantorArchive(CFile* file, UINT mode, int bufferSize = 4096) : CArchive(file, mode, bufferSize) {}

    // One line without its line end: LF ends it, CR ends it too (an LF right
    // after the CR belongs to it). FALSE at the end of the file with nothing
    // read. A line longer than kMaxLine throws CVpfFormatException.
    BOOL ReadString(std::string& line);
    // key "=" value CR LF (UTF-8 in, Latin-1 out).
    void WriteLine(const std::string& key, const std::string& value);
    void WriteHeader();

private:
    int m_pushedBack = -1;
};

namespace vantor {

// The whole file before anything of the program changes: the exact header
// and no line over the cap. Throws CVpfFormatException when it is damaged.
void CheckParameterFile(const std::vector<BYTE>& bytes);

// "key=" followed by blanks and up to 10 non-blank characters (the rest of a
// longer value is cut, text after a blank dropped): the value, or nothing when
// the line is not of this form.
std::optional<std::string> ParseEditLine(const std::string& line, const std::string& key);
// "key=" followed by blanks and a decimal number.
std::optional<int> ParseCheckLine(const std::string& line, const std::string& key);
// The line with the length of "key=" removed, whatever the line's own key.
std::string ComboLineValue(const std::string& line, const std::string& key);

std::string Latin1ToUtf8(const std::string& latin1);
std::string Utf8ToLatin1(const std::string& utf8);

} // namespace vantor
