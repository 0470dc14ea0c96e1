#pragma once
// The shape rules of the device lines: which kind of line a received text is,
// which output a status or header line names, and the cell-count edit of a
// pack's header text. Pure text work, no engine state.

namespace LineDispatch {

enum LineKind {
    LineNone = 0,
    LineStatus,           // "(A1) Akku_dran"
    LineHeader,           // "* ... Pack1 ..."
    LineCellCount,        // "*2Z14"
    LineComment,          // "* text"
    LineControllerRecord, // ASCII or SHORT record of a controller
    LineChargerData,      // "1:ticks:mV:mA ..."
};

// Controller output modes as held by the controller link: 0 ASCII, 1 SHORT,
// anything else not announced.
constexpr int OutputAscii = 0;
constexpr int OutputShort = 1;

// The pack words that name an output in header and cell-count lines, in the
// order they are tried.
extern const char* const PackWords[8];

bool IsControllerRecord(const char* line, int length, int outputMode);

// The output 1..3 of a charger data line, or 0 when the line is not one
// (length 21 to 172, not in SHORT mode, digit 1..3 then ':').
int ChargerDataOutput(const char* line, int length, int outputMode);

// Classifies a line as the dispatcher does; `output` receives the output a
// status/header/charger line names (0 for the others).
LineKind Classify(const char* line, int length, int outputMode, int* output);

// 1..3 when the line starts with "(A<n>) Akku_<word>", tried for n = 1, 2, 3;
// 0 when it does not start with '(' or the word is longer than 14 characters.
int MatchStatusLine(const char* line, const char* word);

// The status words, in the order they are tried.
extern const char* const StatusWords[4];

// MatchStatusLine for each status word in turn: the output 1..3 of the first
// that matches, its index in StatusWords in `word` (when given); 0 for none.
int MatchStatusWords(const char* line, int* word);

// The output a header line names (starts with '*', 35 to 68 characters), or 0.
int MatchHeaderLine(const char* line, int length);

// A cell-count line ("*", output digit, 'Z', count): true when the line is one
// (no header line, 'Z' in column 2, longer than 3). `output` gets the number
// in column 1 (0 when not 1..3), `count` the number from column 3.
bool ParseCellCountLine(const char* line, int length, int* output, int* count);

// Puts a cell count into a pack header text (at most 127 characters plus the
// terminator in `text`). Returns true when the text changed; `packNumber`
// receives the pack number read from an "OnLine <pack word><n>" text, or is
// left unchanged.
bool ApplyCellCountToHeaderText(char* text, int count, int* packNumber);

// Cuts the text at its first CR, or when it has none at its first LF, within
// the first `length` characters. Returns the new length.
int CutAtLineEnd(char* text, int length);

} // namespace LineDispatch
