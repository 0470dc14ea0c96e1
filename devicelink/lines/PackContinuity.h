#pragma once
// Whether the records that arrive after a reconnect still belong to the pack
// the output was recording. Another device may come up on the same port (a
// charger plugged into the cable a balancer used), and its lines pass every
// rule of the dispatcher. Its identification tells, when it gives one; its
// data tell too: the device that goes on has the same cell layout and a time
// that went on by about as much as the clock did while the port was away.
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

// The cell layout of a record: 0 no cells, 1 one block (7 cells, or 8 when the
// eighth value is a cell), 2 two blocks (a balancer's 14).
int CellBlocks(int cells);

// An output's last record as the check after a reconnect needs it.
struct Trail
{
    bool valid = false;
    int32_t ticks = 0;
    int cellBlocks = 0;
    double at = 0; // ClockSeconds() when it arrived
};

// How far the device's time may run ahead of the clock across a reconnect:
// lines read late, a tick that lasts longer than the program takes it for.
constexpr double kAheadFactor = 2.0;
constexpr double kAheadSlackSeconds = 300.0;

// True when a record with `ticks` and `cellBlocks`, arriving at `now`, goes
// on from `last`: the same cell layout, a time that did not go back and is
// not further ahead than the clock allows (a tick lasting `secondsPerTick`).
// Without a last record everything goes on.
bool Continues(const Trail& last, int32_t ticks, int cellBlocks, double now, double secondsPerTick);

// Seconds of a clock that also runs while the machine sleeps, as the device
// goes on charging then.
double ClockSeconds();
// The clock ClockSeconds reads; null gives the machine's back (for tests).
void SetClock(double (*clock)());

} // namespace PackContinuity
