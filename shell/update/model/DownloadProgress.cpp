/*
 * Keeps a download's display state. Reset fixes the total and the start second. Each SetPos call,
 * at most one per 40 ms, moves the scaled bar and rebuilds the amount and time texts. Speed is
 * averaged over whole elapsed seconds.
 */
#include "DownloadProgress.h"
#include "CNumber.h"
#include <algorithm>
#include <chrono>

namespace kv::update {

CDownloadProgress::CDownloadProgress(Clock clock) : m_clock(std::move(clock))
{
    Reset(0);
}

long long CDownloadProgress::Now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CDownloadProgress::Reset(long long total)
{
    m_total = std::max(0LL, total);
    // Large totals are scaled onto a 0..100 bar: a total of 2500 gives range 100 and scale 25, so
    // position 1000 puts the bar at 40; a total of 60 keeps range 60 and scale 1.
    m_range = m_total > 100 ? 100 : int(m_total);
    m_scale = m_total > 100 ? double(m_total) / 100.0 : 1.0;
    m_barPos = 0;
    m_posAtLastSecond = 0;
    m_sum = 0;
    m_seconds = 0;
    m_startSecond = m_lastSecond = Now() / 1000;
    m_nextUpdateMs = 0;
    m_amount.clear();
    m_time.clear();
}

bool CDownloadProgress::SetPos(long long pos)
{
    const long long nowMs = Now();
    // The final position is never throttled, so the finished state is always shown.
    if (pos != m_total && nowMs < m_nextUpdateMs)
        return false;
    m_nextUpdateMs = nowMs + 40;

    m_barPos = std::clamp(int(double(pos) / m_scale), 0, m_range);
    const int percent = m_total == 0 ? 0 : int(pos * 100 / m_total);
    m_amount = QString::fromStdString(kv::FormatC("%llu KByte's from %llu written (%d%%)",
                                                  static_cast<unsigned long long>(pos),
                                                  static_cast<unsigned long long>(m_total), percent));

    // The average uses only the seconds completed so far: 600 KiB over 3 seconds gives 200 KiB/s,
    // and 1000 KiB left gives 5 seconds.
    const long long average = m_seconds > 0 ? m_sum / m_seconds : 0;
    const long long remaining = average > 0 ? std::max(0LL, (m_total - pos) / average) : 0;
    const long long nowSecond = nowMs / 1000;
    // One sample is taken per new second: the amount moved since the previous sample.
    if (nowSecond > m_lastSecond) {
        m_sum += pos - m_posAtLastSecond;
        ++m_seconds;
        m_posAtLastSecond = pos;
        m_lastSecond = nowSecond;
    }
    const long long elapsed = nowSecond - m_startSecond;
    if (elapsed < 3)
        m_time.clear();
    else
        m_time = QString::fromStdString(kv::FormatC("Time:%ld Sec., %llu KByte/Sec. still %ld Sec.", long(elapsed),
                                                    static_cast<unsigned long long>(average), long(remaining)));
    return true;
}

} // namespace kv::update
