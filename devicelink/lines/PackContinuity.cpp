/*
 * Keeps track of which device and which tick stream a pack belongs to. DeviceIdentity holds a type
 * code, model and version read from a device ident; it can be compared, completed with a missing
 * version, or checked for whether an ident would add to it. Judge compares a new tick count with a
 * Trail of the last and first samples against elapsed clock time, and Follow advances that trail.
 * The clock is the machine's boot or monotonic time unless SetClock installs another.
 */
#include "PackContinuity.h"

#include "DeviceIdent.h"

#include <ctime>

namespace PackContinuity {

namespace {

double MachineSeconds()
{
    timespec ts{};
#ifdef CLOCK_BOOTTIME
    // Boot time also counts time spent in suspend; monotonic time is used when it is unavailable.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0)
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
#endif
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Null means the machine clock.
double (*g_clock)() = nullptr;

} // namespace

DeviceIdentity DeviceIdentity::Of(const CDeviceIdent& ident)
{
    DeviceIdentity d;
    d.typeCode = ident.GetTypeCode();
    // Type code -1 means no device is known; model and version then stay empty.
    if (d.typeCode != -1) {
        d.model = ident.GetModelText();
        d.version = ident.GetVersionText().toStdString();
    }
    return d;
}

bool DeviceIdentity::IsOtherThan(const DeviceIdentity& other) const
{
    if (!IsKnown() || !other.IsKnown())
        return false;
    if (typeCode != other.typeCode || model != other.model)
        return true;
    // An empty version matches any version.
    return !version.empty() && !other.version.empty() && version != other.version;
}

void DeviceIdentity::Learn(const DeviceIdentity& same)
{
    if (!same.IsKnown())
        return;
    if (!IsKnown()) {
        *this = same;
        return;
    }
    // A version is filled in only for the same type code and model.
    if (version.empty() && same.typeCode == typeCode && same.model == model)
        version = same.version;
}

bool DeviceIdentity::CanLearnFrom(const CDeviceIdent& ident) const
{
    if (ident.GetTypeCode() == -1)
        return false;
    return !IsKnown() || (version.empty() && !ident.GetVersionText().isEmpty());
}

Verdict Judge(const Trail& last, int32_t ticks, double now, double secondsPerTick)
{
    if (!last.valid)
        return Verdict::GoesOn;
    if (ticks < last.ticks)
        return Verdict::TimeBack;
    // Without a positive tick length one tick counts as one second.
    const double tick = secondsPerTick > 0 ? secondsPerTick : 1.0;
    const auto within = [&](int32_t fromTicks, double fromAt) {
        // A clock that went back counts as no elapsed time.
        const double elapsed = now > fromAt ? now - fromAt : 0.0;
        return (double(ticks) - double(fromTicks)) * tick <= kAheadFactor * elapsed + kAheadSlackSeconds;
    };
    // The ticks may run ahead as measured from either the last sample or the trail's first sample.
    return within(last.ticks, last.at) || within(last.firstTicks, last.since) ? Verdict::GoesOn : Verdict::FarAhead;
}

Trail Follow(const Trail& last, int32_t ticks, double now)
{
    // The first sample starts the trail as both its last and first point.
    if (!last.valid)
        return {true, ticks, now, ticks, now};
    return {true, ticks, now, last.firstTicks, last.since};
}

double ClockSeconds()
{
    return g_clock ? g_clock() : MachineSeconds();
}

void SetClock(double (*clock)())
{
    g_clock = clock;
}

} // namespace PackContinuity
