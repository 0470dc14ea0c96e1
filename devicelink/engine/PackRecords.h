#pragma once
// The pack status text: a one-line summary of time, capacity, energy and
// average voltage that the engine appends to header text 1 of a pack.

namespace PackRecords {

constexpr double NoValue = -2147483647.0;

struct StatusValues
{
    double timeSeconds = NoValue; // the row's time in seconds, or no value
    double ticks = 0;             // the row's ticks, used when there is no time
    double capacity = 0;          // mAh
    double energy = 0;            // mWh
    double averageVoltage = 0;    // mV
};

// Formats the status into `out` (at least 128 bytes). `timebase` is the
// controller's seconds per sample; only 0.05..10 counts as valid.
const char* FormatStatus(char* out, int size, const StatusValues& v, double timebase);

// Appends `status` to `text` (a header text buffer of `size` bytes, at least
// 128) when the text allows it; true when the text was changed and should be
// stored. See the engine's status rule: no text or one of 61 characters or
// more is left alone, a leading '*' turns into a blank and two blanks are
// added, and a text that already compares not lower than the status in its
// first seven characters gets none.
bool AppendStatus(char* text, int size, const char* status, bool append);

} // namespace PackRecords
