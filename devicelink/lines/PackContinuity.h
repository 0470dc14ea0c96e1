#pragma once
// Whether the records that arrive still belong to the pack the output is
// recording. Another device may come up on the same port (a charger plugged
// into the cable a balancer used, after a reconnect or at the far end of an
// adapter that stays plugged in), and its lines pass every rule of the
// dispatcher. Its identification tells, when it gives one; its time tells
// too: the device that goes on counts on by about as much as the clock runs,
// from its record before or from its pack's first record, however long the
// port was away in between. Either will do: a device may send its records
// faster than its time runs (a record before counts), and a program that
// stood (frozen, starved) reads what the port kept of the device's lines all
// at once when it runs again, so that the lines the full port dropped
// meanwhile leave a jump in the device's time that only the clock since the
// pack began explains. Its cells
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

// How far the device's time may run ahead of the clock since its record
// before or its pack's first record: lines read late, a tick that lasts
// longer than the program takes it for.
constexpr double kAheadFactor = 2.0;
constexpr double kAheadSlackSeconds = 300.0;

enum class Verdict {
    GoesOn,
    TimeBack, // the time went back (a restart, or another device)
    FarAhead  // the time is further ahead than the clock allows
};

// Whether a record with `ticks`, arriving at `now`, goes on from `last`: a
// time that did not go back and is not further ahead of both the record
// before and the pack's first record than the clock since each allows (a
// tick lasting `secondsPerTick`). Without a last record everything goes on.
Verdict Judge(const Trail& last, int32_t ticks, double now, double secondsPerTick);
// The trail after a record that went on from `last` (or started the pack).
Trail Follow(const Trail& last, int32_t ticks, double now);

// Seconds of a clock that also runs while the machine sleeps, as the device
// goes on charging then.
double ClockSeconds();
// The clock ClockSeconds reads; null gives the machine's back (for tests).
void SetClock(double (*clock)());

} // namespace PackContinuity
