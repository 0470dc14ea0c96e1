#pragma once
// Fixed stand-ins for the system metrics that the info dialogs' size limits
// are built from: the values of the classic desktop look at 96 dots per inch.
// Qt has no portable query for them, and the limits only need to keep the
// rows readable.
namespace kv::classic {

// Width of a sizing frame (the system's SM_CXFRAME).
constexpr int SizingFrameWidth = 4;
// Least height of a window: caption and frames (the system's SM_CYMIN).
// Height limits leave it out: Qt's geometry excludes caption and frames.
constexpr int MinimumWindowHeight = 27;

// value * dpi / 96, truncated as the system's MulDiv-free integer arithmetic does.
constexpr int ScaleByDpi(int dpi, int value)
{
    return dpi * value / 96;
}

} // namespace kv::classic
