#pragma once
// The download page's progress bookkeeping: bar position, the amount text,
// and the elapsed time, average speed and remaining time, updated at most
// every 40 milliseconds (the last position always). The clock is injected so
// that the texts can be checked without waiting.
#include <QString>
#include <functional>

namespace kv::update {

class CDownloadProgress {
public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<long long()>;
    explicit CDownloadProgress(Clock clock = Clock());

    // A new download of `total` KiB: counters 0, start time now.
    void Reset(long long total);
    // False when the update was skipped (within 40 ms of the last one and
    // not the final position).
    bool SetPos(long long pos);

    // The bar: 0..total, or 0..100 for totals above 100.
    int Range() const { return m_range; }
    int BarPos() const { return m_barPos; }
    long long Expected() const { return m_total; }
    // "%llu KByte's from %llu written (%d%%)".
    const QString& AmountText() const { return m_amount; }
    // Empty during the first 3 seconds, then
    // "Time:%ld Sec., %llu KByte/Sec. still %ld Sec.".
    const QString& TimeText() const { return m_time; }

private:
    long long Now() const;

    Clock m_clock;
    long long m_total = 0;
    int m_range = 0;
    double m_scale = 1.0;
    int m_barPos = 0;
    long long m_posAtLastSecond = 0;
    long long m_sum = 0;
    long long m_seconds = 0;
    long long m_startSecond = 0;
    long long m_lastSecond = 0;
    long long m_nextUpdateMs = 0;
    QString m_amount;
    QString m_time;
};

} // namespace kv::update
