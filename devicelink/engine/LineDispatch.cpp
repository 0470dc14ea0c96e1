/*
 * Sorts each received device line into a kind by its first character and fixed columns, and reads
 * the output 1..3 it names. Classify tries its tests in a fixed order for each first character, so
 * a line that fits two shapes takes the kind tried first. ApplyCellCountToHeaderText edits a
 * header text in place, either at a 'Z' near its end or after an "OnLine <word><pack> <number>"
 * field. The functions keep no state of their own.
 */
#include "LineDispatch.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace LineDispatch {

// In the header scan the first word, number and column that match decide the output, so this order
// and the loop order settle which name counts when a line holds several.
const char* const PackWords[8] = {"Pack", "Akku", "batt", "accu", "akum", "Batt", "Bat", "AKU"};
const char* const StatusWords[4] = {"dran", "leer", "ab", "voll"};

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The decimal number at the start of `p` (leading blanks and sign as strtol).
long LeadingNumber(const char* p)
{
    return std::strtol(p, nullptr, 10);
}
}

bool IsControllerRecord(const char* line, int length, int outputMode)
{
    // ASCII records are recognised by '.' in column 5 and ':' in column 8 on lines over 40
    // characters; SHORT records only by length and a letter or digit first.
    if (outputMode == OutputAscii)
        return length > 40 && line[5] == '.' && line[8] == ':';
    if (outputMode == OutputShort)
        return length >= 18 && IsAlnum(line[0]);
    return false;
}

int ChargerDataOutput(const char* line, int length, int outputMode)
{
    // Any mode other than SHORT, an unannounced one too, lets charger lines through.
    if (length < 21 || length > 172 || outputMode == OutputShort || line[1] != ':')
        return 0;
    // With ':' in column 1 the leading number is the digit in column 0 or
    // nothing (a blank or a sign before the ':' reads as 0).
    return line[0] >= '1' && line[0] <= '3' ? line[0] - '0' : 0;
}

int MatchStatusLine(const char* line, const char* word)
{
    if (!line || line[0] != '(' || std::strlen(word) > 14)
        return 0;
    char prefix[32];
    // The prefix is at most 10 + 14 characters, which the 14-character limit keeps inside the
    // buffer; only the prefix is compared, so "(A2) Akku_voll 12:00" returns 2.
    for (int n = 1; n <= 3; ++n) {
        int len = std::snprintf(prefix, sizeof prefix, "(A%1d) Akku_%s", n, word);
        if (std::strncmp(line, prefix, static_cast<size_t>(len)) == 0)
            return n;
    }
    return 0;
}

int MatchStatusWords(const char* line, int* word)
{
    for (int w = 0; w < 4; ++w) {
        if (int n = MatchStatusLine(line, StatusWords[w])) {
            if (word)
                *word = w;
            return n;
        }
    }
    return 0;
}

int MatchHeaderLine(const char* line, int length)
{
    if (length < 35 || length > 68 || line[0] != '*')
        return 0;
    static const int extraColumns[3] = {7, 6, 5};
    char form[16];
    for (const char* word : PackWords) {
        for (int n = 1; n <= 3; ++n) {
            for (int f = 0; f < 2; ++f) {
                int flen = std::snprintf(form, sizeof form, f == 0 ? "%s %d" : "%s%d", word, n);
                for (int i = 0; i < 26; ++i) {
                    // Columns 8 through 30 first, then 7, 6 and 5; the bound check keeps the
                    // compare inside the line.
                    int col = i < 23 ? 8 + i : extraColumns[i - 23];
                    if (col + flen <= length && std::memcmp(line + col, form, static_cast<size_t>(flen)) == 0)
                        return n;
                }
            }
        }
    }
    char first[81] = {}, second[5] = {};
    int number = 0;
    // For a name at none of those columns: "* OnLine Akku2 ..." gives "OnLine", "Akku" and 2, as
    // %4s stops after four characters.
    if (std::sscanf(line, "* %80s %4s%d", first, second, &number) == 3 && number >= 1 && number <= 3 &&
        std::strncmp(first, "OnLine", 6) == 0) {
        for (const char* word : PackWords)
            if (std::strncmp(second, word, std::strlen(word)) == 0)
                return number;
    }
    return 0;
}

bool ParseCellCountLine(const char* line, int length, int* output, int* count)
{
    if (length <= 3 || line[2] != 'Z')
        return false;
    // strtol at column 1 stops at the 'Z' in column 2, so "*2Z14" gives output 2 and count 14; a
    // blank or sign there gives output 0.
    long n = LeadingNumber(line + 1);
    *output = (n >= 1 && n <= 3) ? static_cast<int>(n) : 0;
    *count = static_cast<int>(LeadingNumber(line + 3));
    return true;
}

bool ApplyCellCountToHeaderText(char* text, int count, int* packNumber)
{
    int len = static_cast<int>(std::strlen(text));
    if (len <= 12)
        return false;
    char fmt[16];
    // The first 'Z' after a digit within the last ten characters gets the count right-aligned in
    // the three columns before it: "... 12Z" with 14 becomes "... 14Z". Four bytes are copied, so
    // the text length stays the same.
    for (int i = len - 1; i >= len - 10; --i) {
        if (text[i] == 'Z' && i >= 3 && IsDigit(text[i - 1])) {
            std::snprintf(fmt, sizeof fmt, "%3dZ", count);
            std::memcpy(text + i - 3, fmt, 4);
            return true;
        }
    }
    if (std::strncmp(text, "* ", 2) != 0)
        return false;
    char* p = std::strstr(text + 2, "OnLine");
    if (!p)
        p = text + 2;
    char first[126] = {}, second[126] = {};
    int number = 0;
    if (std::sscanf(p, "%125s %125s %d", first, second, &number) != 3 || number < 1 || number > 40 || count > 40)
        return false;
    char word[5] = {};
    int pack = 0;
    int got = std::sscanf(second, "%4s%d", word, &pack);
    // A three-letter word takes the digit into %4s ("Bat1" is read as one word, no number), so the
    // field is read again with %3s: "Bat", pack 1.
    if (got == 1) {
        word[0] = 0;
        got = std::sscanf(second, "%3s%d", word, &pack);
    }
    if (got != 2 || pack < 1 || pack > 3 || !std::strstr(first, "OnLine"))
        return false;
    bool hasWord = false;
    for (const char* w : PackWords)
        hasWord = hasWord || std::strstr(word, w) != nullptr;
    if (!hasWord)
        return false;
    char formatted[300];
    // The fields laid out again show about where the number ends in p: for "OnLine Akku1 12", l2
    // is 15, and the blank at 12 after the digit '1' gets the count, " 14" for 14.
    int l2 = std::snprintf(formatted, sizeof formatted, "%s %4s%d%3d", first, word, pack, number);
    int plen = static_cast<int>(std::strlen(p));
    bool changed = false;
    for (int j = l2 - 1; j >= l2 - 10 && j >= 1; --j) {
        if (j + 3 <= plen && p[j] == ' ' && IsDigit(p[j - 1])) {
            std::snprintf(fmt, sizeof fmt, "%3d", count);
            std::memcpy(p + j, fmt, 3);
            changed = true;
            break;
        }
    }
    *packNumber = pack;
    // The pack number is passed out whenever the fields parse, also when no blank was found to
    // write into.
    return changed;
}

LineKind Classify(const char* line, int length, int outputMode, int* output)
{
    *output = 0;
    if (length < 2)
        return LineNone;
    switch (line[0]) {
    // Every line starting with '(' is a status line, with output 0 when no status word matches.
    case '(':
        *output = MatchStatusWords(line, nullptr);
        return LineStatus;
    case '*': {
        if ((*output = MatchHeaderLine(line, length)) != 0)
            return LineHeader;
        int count = 0;
        if (ParseCellCountLine(line, length, output, &count))
            return LineCellCount;
        if (length > 3 && line[1] == ' ')
            return LineComment;
        return LineNone;
    }
    case '1':
    case '2':
    case '3':
        // A controller record is tried before a charger line, so an ASCII record starting with
        // 1..3 is never taken as charger data.
        if (IsControllerRecord(line, length, outputMode)) {
            *output = 1;
            return LineControllerRecord;
        }
        if ((*output = ChargerDataOutput(line, length, outputMode)) != 0)
            return LineChargerData;
        return LineNone;
    default:
        if (IsControllerRecord(line, length, outputMode)) {
            *output = 1;
            return LineControllerRecord;
        }
        return LineNone;
    }
}

int CutAtLineEnd(char* text, int length)
{
    int n = length;
    // A CR anywhere in the range wins over an earlier LF.
    if (const void* cr = std::memchr(text, '\r', static_cast<size_t>(n)))
        n = static_cast<int>(static_cast<const char*>(cr) - text);
    else if (const void* lf = std::memchr(text, '\n', static_cast<size_t>(n)))
        n = static_cast<int>(static_cast<const char*>(lf) - text);
    // With no line end found the terminator goes to text[length], so the buffer must hold length +
    // 1 bytes.
    text[n] = 0;
    return n;
}

} // namespace LineDispatch
