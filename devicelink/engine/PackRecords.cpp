#include "PackRecords.h"

#include "CNumber.h"
#include "PackTimeBound.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace PackRecords {

const char* FormatStatus(char* out, int size, const StatusValues& v, double timebase)
{
    if (!out || size <= 0)
        return out;
    double x = v.timeSeconds > NoValue ? v.timeSeconds : v.ticks;
    bool validBase = timebase >= 0.05 && timebase <= 10.0;
    if (validBase && !(v.timeSeconds > NoValue))
        x *= timebase;
    // A runaway time from a garbled line must not overflow the whole-number
    // conversions below.
    x = PackTimeBound::Bounded(x);
    // The status goes into the pack file's header: always the C number format,
    // whatever LC_NUMERIC the process runs with.
    std::string text;
    if (validBase) {
        if (x >= 0 && x < 60)
            text = kv::FormatC("t[sec]:%.02f", x);
        else
            text = kv::FormatC("t[min]:%ld:%02ld.%02ld", static_cast<long>(x) / 60, static_cast<long>(x) % 60,
                               static_cast<long>(std::fmod(x, 1.0) * 100));
    } else {
        text = kv::FormatC("t[min]:%ld:%02ld", static_cast<long>(x) / 60, static_cast<long>(x) % 60);
    }
    text += kv::FormatC("  C[mAh]:%.0lf  E[Wh]:%.02lf Uavg[V]:%.03lf", v.capacity, v.energy / 1000.0,
                        v.averageVoltage / 1000.0);
    // Huge capacities or energies are cut at the buffer's end rather than
    // overrunning it.
    size_t n = text.size() < static_cast<size_t>(size) ? text.size() : static_cast<size_t>(size) - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return out;
}

bool AppendStatus(char* text, int size, const char* status, bool append)
{
    if (!text || !status)
        return false;
    size_t len = std::strlen(text);
    if (len >= 61)
        return false;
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
