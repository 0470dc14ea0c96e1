/*
 * Turns the vantor controller's comment texts into values, one parser per item. Each parser first
 * checks the text's length and first character, then scans its fields and either keeps a value in
 * range or falls back to its "not announced" value. CVantorCmtParsers::Offer tries the parsers in
 * a fixed order, and the first one to accept decides. A recognised item then resets the items that
 * depend on it, so values announced under an older setting are not carried over.
 */
#include "VantorCmt.h"

#include <cstring>
#include <string_view>

#include "FieldScan.h"

namespace {

using fieldscan::TextOf;

// A cheap check before any field scan: it rejects a null text, one shorter than the shortest line
// of its kind, or one with the wrong first character.
bool Opens(const char* text, int length, int minLength, char first)
{
    return text && length >= minLength && text[0] == first;
}

} // namespace

int CDilSwitch::Parse(const char* text, int length)
{
    if (!Opens(text, length, 13, 'D'))
        return 0;
    int32_t v = 0;
    if (ScanFields(TextOf(text, length), "DIL switch = %ld", v) != 1)
        return 0;
    // A negative switch value is stored as 0, so -1 keeps meaning only "not announced".
    m_intValue = v < 0 ? 0 : v;
    return 1;
}

int CVantorOutput::Parse(const char* text, int length)
{
    if (!Opens(text, length, 13, 'O'))
        return 0;
    char word[11] = {};
    if (ScanFields(TextOf(text, length), "Output = %10s", word) != 1)
        return 0;
    // The word holds at most 10 characters. Any word other than ASCII or SHORT leaves the format
    // unchanged.
    if (std::strcmp(word, "ASCII") == 0)
        m_intValue = Ascii;
    else if (std::strcmp(word, "SHORT") == 0)
        m_intValue = Short;
    return 1; // another word is still an output line; the format stays as it was
}

double CTimebaseCmt::ToSeconds(double number, const char* unit)
{
    double seconds = number;
    // For example, 500 ms gives 0.5 s and is kept, while 20 ms gives 0.02 s, below the 0.05 s
    // limit, and returns 0.0. An empty unit or "s" means seconds.
    if (unit && std::strcmp(unit, "ms") == 0)
        seconds /= 1000.0;
    return (seconds >= 0.05 && seconds <= 10.0) ? seconds : 0.0;
}

int CTimebaseCmt::Parse(const char* text, int length)
{
    if (!Opens(text, length, 12, 'T'))
        return 0;
    const std::string_view t = TextOf(text, length);
    double number = 0.0;
    char unit[3] = {};
    if (ScanFields(t, "Timebase = %lf%2s", number, unit) != 2) {
        unit[0] = '\0';
        // In the "is ... -> ... =" form the first two numbers are skipped, and only the number is
        // required. Without a unit, the number is taken as seconds.
        if (ScanFields(t, "Timebase is %*lfs -> %*lfs = %lf%2s", number, unit) < 1)
            return 0;
    }
    SetSeconds(ToSeconds(number, unit));
    return 1;
}

int CTimebaseSet::Parse(const char* text, int length)
{
    if (!text)
        return 0;
    // Lines may arrive with leading "H" groups of three characters ("H: ...").
    while (length > 11 && text[0] == 'H') {
        text += 3;
        length -= 3;
    }
    if (!Opens(text, length, 12, 'T'))
        return 0;
    double number = 0.0;
    char unit[3] = {};
    if (ScanFields(TextOf(text, length), "Timebase set to %lf%2s", number, unit) != 2)
        return 0;
    SetSeconds(ToSeconds(number, unit));
    return 1;
}

int CCtrlSetToDefault::Parse(const char* text, int length)
{
    if (!Opens(text, length, 12, 'C'))
        return 0;
    char first[21] = {};
    char second[21] = {};
    if (ScanFields(TextOf(text, length), "Controller set to %20s %20s", first, second) < 1)
        return 0;
    // The line is accepted whatever words follow. The flag is 1 only for "default settings".
    m_intValue = (std::strcmp(first, "default") == 0 && std::strcmp(second, "settings") == 0) ? 1 : 0;
    return 1;
}

int CCurrentbase::Parse(const char* text, int length)
{
    if (!Opens(text, length, 12, 'C'))
        return 0;
    int32_t v = 0;
    if (ScanFields(TextOf(text, length), "Currentbase = %ldmA/bit", v) != 1)
        return 0;
    m_intValue = (v >= 1 && v <= 65535) ? v : 0;
    return 1;
}

int CCellcount::Parse(const char* text, int length)
{
    // A count outside 0 or 2 to 14 is still recognised, but the previous count is kept.
    if (!text || length < 13 || length > 27)
        return 0;
    const std::string_view t = TextOf(text, length);
    int32_t v = 0;
    if (ScanFields(t, "cellcount = %d", v) == 1) {
        if (IsValidCount(v))
            m_intValue = v;
        return 1; // other counts are recognised but not taken
    }
    if ((length >= 14 && t == "cellcount = no single cells") ||
        (length >= 15 && text[0] == 'n' && t == "no single cells")) {
        m_intValue = 0;
        return 1;
    }
    return 0;
}

int CSuppressedLines::Parse(const char* text, int length)
{
    if (!Opens(text, length, 19, 's'))
        return 0;
    int32_t v = 0;
    if (ScanFields(TextOf(text, length), "suppressed lines = %ld", v) != 1)
        return 0;
    // A count outside 1 to 99999 is stored as 0 (none pending).
    m_intValue = IsPendingCount(v) ? v : 0;
    return 1;
}

CVantorCmtParsers::CVantorCmtParsers()
    : m_list{&dilSwitch, &output, &timebase, &timebaseSet, &ctrlSetToDefault, &currentbase, &cellcount,
             &suppressedLines}
{
}

void CVantorCmtParsers::ResetParsersExcept(const CVantorCmtBase* keep)
{
    // With a null keep, no entry matches, so every parser is reset.
    for (CVantorCmtBase* p : m_list)
        if (p != keep)
            p->Reset();
}

CVantorCmtParsers::Item CVantorCmtParsers::Offer(const char* text, int length)
{
    // A DIL switch line resets every other parser, the output format too. Suppressed-line texts
    // are then refused until a new SHORT output line arrives.
    if (dilSwitch.Parse(text, length)) {
        ResetParsersExcept(&dilSwitch);
        return Item::DilSwitch;
    }
    if (output.Parse(text, length)) {
        timebase.Reset();
        currentbase.Reset();
        cellcount.Reset();
        suppressedLines.Reset();
        return Item::Output;
    }
    if (timebase.Parse(text, length)) {
        currentbase.Reset();
        cellcount.Reset();
        suppressedLines.Reset();
        return Item::Timebase;
    }
    // A set time base and a default-settings report reset nothing.
    if (timebaseSet.Parse(text, length))
        return Item::TimebaseSet;
    if (ctrlSetToDefault.Parse(text, length))
        return Item::CtrlSetToDefault;
    if (currentbase.Parse(text, length)) {
        cellcount.Reset();
        suppressedLines.Reset();
        return Item::Currentbase;
    }
    if (cellcount.Parse(text, length)) {
        suppressedLines.Reset();
        return Item::Cellcount;
    }
    // Suppressed-line texts are offered only while the format is SHORT. Otherwise they give None.
    if (output.IsShort() && suppressedLines.Parse(text, length))
        return Item::SuppressedLines;
    return Item::None;
}
