#pragma once
// Whether the records that arrive still belong to the pack the output is
// recording. Another device may come up on the same port (a charger plugged
// into the cable a balancer used, after a reconnect or at the far end of an
// adapter that stays plugged in), and its lines pass every rule of the
// dispatcher. Its identification tells, when it gives one; its time tells
// too: the device that goes on counts on from its pack's first record by
// about as much as the clock has run since, however long the port was away in
// between. That is measured from the pack's first record, not from the
// record before: a program that stood (frozen, starved) reads what the port
// kept of the device's lines all at once when it runs again, and the device's
// lines that the full port dropped meanwhile leave a jump in its time that
// the clock between two records read a moment apart cannot explain. Its cells
// tell nothing: the same device sends them or not as its balancer lead is
// plugged in or pulled, and with 7 or 14 places as its line goes.
#include <cstdint>
#include <string>

class CDeviceIdent;

namespace PackContinuity {

// The device an output's records came from, as its identification told it.
struct DeviceIdentity
{
    int32_t typeCode = -1; // -1: not known
    std::string model;
    std::string version; // empty: not told

    static DeviceIdentity Of(const CDeviceIdent& ident);
    bool IsKnown() const { return typeCode != -1; }
    // Another kind or model, or another version where both tell one.
    bool IsOtherThan(const DeviceIdentity& other) const;
    // Takes over what the same device told beyond what this holds.
    void Learn(const DeviceIdentity& same);
    // The identification tells more than this holds (checked without
    // building texts, as it is asked for every record).
    bool CanLearnFrom(const CDeviceIdent& ident) const;
};

// An output's last record as the check needs it.
struct Trail
{
    bool valid = false;
    int32_t ticks = 0;
    double at = 0;      // ClockSeconds() when it arrived
    int32_t firstTicks = 0; // the pack's first record's
    double since = 0;   // ClockSeconds() when the pack's first record arrived
};

// How far the device's time may run ahead of the clock since the pack's
// first record: lines read late, a tick that lasts longer than the program
// takes it for.
constexpr double kAheadFactor = 2.0;
constexpr double kAheadSlackSeconds = 300.0;

enum class Verdict {
    GoesOn,
    TimeBack, // the time went back (a restart, or another device)
    FarAhead  // the time is further ahead than the clock allows
};

// Whether a record with `ticks`, arriving at `now`, goes on from `last`: a
// time that did not go back and is not further ahead of the pack's first
// record than the clock since then allows (a tick lasting `secondsPerTick`).
// Without a last record everything goes on.
Verdict Judge(const Trail& last, int32_t ticks, double now, double secondsPerTick);
// The trail after a record that went on from `last` (or started the pack).
Trail Follow(const Trail& last, int32_t ticks, double now);

// Seconds of a clock that also runs while the machine sleeps, as the device
// goes on charging then.
double ClockSeconds();
// The clock ClockSeconds reads; null gives the machine's back (for tests).
void SetClock(double (*clock)());

} // namespace PackContinuity
