#pragma once
// Times written as whole minutes and seconds (the pack status text, the info
// panes) come from device lines, and the line parsers take any number: a time
// of 1e300 or an infinity would overflow the whole-number conversions of those
// texts. Each of them holds the time within this bound first; no real pack
// comes near it.
namespace PackTimeBound {

constexpr double MaxSeconds = 1e15;

// The time within -MaxSeconds .. MaxSeconds; not a number counts as -MaxSeconds.
constexpr double Bounded(double seconds)
{
    return !(seconds > -MaxSeconds) ? -MaxSeconds : (seconds > MaxSeconds ? MaxSeconds : seconds);
}

} // namespace PackTimeBound
