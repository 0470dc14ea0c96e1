/*
 * Builds a status line of elapsed time, capacity, energy and average voltage in a caller's buffer,
 * and appends a status text to a short line of text that sorts before it.
 */
#include "PackRecords.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace PackRecords {

const char* FormatStatus(char* out, int size, const StatusValues& v, double timebase)
{
    // Seconds win when set; otherwise ticks are used, scaled to seconds only when the time base
    // lies within 0.05 to 10.
    double x = v.timeSeconds > NoValue ? v.timeSeconds : v.ticks;
    bool validBase = timebase >= 0.05 && timebase <= 10.0;
    int n = 0;
    if (validBase) {
        if (!(v.timeSeconds > NoValue))
            x *= timebase;
        // Under a minute shows seconds; otherwise minutes, seconds and hundredths, so 125.5 gives
        // t[min]:2:05.50.
        if (x >= 0 && x < 60)
            n = std::snprintf(out, static_cast<size_t>(size), "t[sec]:%.02f", x);
        else
            n = std::snprintf(out, static_cast<size_t>(size), "t[min]:%ld:%02ld.%02ld", static_cast<long>(x) / 60,
                              static_cast<long>(x) % 60, static_cast<long>(std::fmod(x, 1.0) * 100));
    } else {
        n = std::snprintf(out, static_cast<size_t>(size), "t[min]:%ld:%02ld", static_cast<long>(x) / 60,
                          static_cast<long>(x) % 60);
    }
    // snprintf returns the untruncated length; clamping keeps the second write inside the buffer.
    if (n < 0 || n >= size)
        n = size - 1;
    // Huge capacities or energies are cut at the buffer's end rather than
    // overrunning it.
    std::snprintf(out + n, static_cast<size_t>(size - n), "  C[mAh]:%.0lf  E[Wh]:%.02lf Uavg[V]:%.03lf", v.capacity,
                  v.energy / 1000.0, v.averageVoltage / 1000.0);
    return out;
}

bool AppendStatus(char* text, int size, const char* status, bool append)
{
    if (!text || !status)
        return false;
    size_t len = std::strlen(text);
    if (len >= 61)
        return false;
    // The '*' marker is cleared before append is checked, so the text changes even when false is
    // returned.
    if (text[0] == '*') {
        text[0] = ' ';
        std::strcat(text, "  ");
        len += 2;
    }
    if (!append)
        return false;
    if (std::strncmp(text, status, 7) < 0) {
        std::snprintf(text + len, static_cast<size_t>(size) - len, "%s", status);
        return true;
    }
    return false;
}

} // namespace PackRecords
