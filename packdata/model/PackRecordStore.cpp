#include "PackRecordStore.h"

#include <algorithm>
#include <cstring>

namespace {

using Block = std::array<int32_t, PackRecord::ValueCount>;

const Block& Defaults()
{
    static const Block block = [] {
        Block b;
        CAkkuData(16).CopyValues(b.data());
        return b;
    }();
    return block;
}

// The block slot a column copies unchanged, or -1 for the columns that are
// computed (power, charge, energy, averages, slope, U12 and its average, the
// time in seconds).
constexpr std::array<int, CAkkuDataClw::ColumnCount> RawSlots = [] {
    std::array<int, CAkkuDataClw::ColumnCount> s{};
    for (int& v : s)
        v = -1;
    s[0] = PackRecord::Ticks;
    s[1] = PackRecord::Voltage;
    s[2] = PackRecord::Current;
    s[6] = PackRecord::Temperature;
    for (int k = 0; k < 14; ++k)
        s[size_t(11 + k)] = PackRecord::CellIndex(k);
    for (int k = 0; k < 4; ++k)
        s[size_t(25 + k)] = PackRecord::CellIndex(k);
    for (int k = 0; k < 6; ++k)
        s[size_t(30 + k)] = PackRecord::Throttle + k;
    return s;
}();

inline double TimeOf(int32_t lo, int32_t hi)
{
    const int32_t pair[2] = {lo, hi};
    double d;
    std::memcpy(&d, pair, sizeof d);
    return d;
}

} // namespace

// ---------------------------------------------------------------------------
// CAkkuDataRef

int32_t CAkkuDataRef::GetLength() const
{
    return m_store->GetLength(m_index);
}

int32_t CAkkuDataRef::GetValue(int index) const
{
    return m_store->GetValue(m_index, index);
}

const int32_t* CAkkuDataRef::GetValues() const
{
    if (!m_haveValues) {
        m_store->CopyBlock(m_index, m_values);
        m_haveValues = true;
    }
    return m_values;
}

void CAkkuDataRef::CopyValues(int32_t* out) const
{
    m_store->CopyBlock(m_index, out);
}

CAkkuDataClw CAkkuDataRef::GetRow() const
{
    CAkkuDataClw row;
    m_store->FillRow(m_index, row);
    return row;
}

double CAkkuDataRef::GetColumn(int column) const
{
    return m_store->GetColumn(m_index, column);
}

CAkkuDataTotals CAkkuDataRef::GetTotals() const
{
    return m_store->GetTotals(m_index);
}

// ---------------------------------------------------------------------------
// CPackRecordStore

const int32_t* CPackRecordStore::DefaultBlock()
{
    return Defaults().data();
}

int CPackRecordStore::Extent(const int32_t* block)
{
    const Block& d = Defaults();
    for (int k = PackRecord::ValueCount; k > 0; --k)
        if (block[k - 1] != d[size_t(k - 1)])
            return k;
    return 0;
}

size_t CPackRecordStore::BytesPerRecord(int width)
{
    return size_t(width) * sizeof(int32_t) + 2 * sizeof(double) + 4 * sizeof(int32_t) + sizeof(char);
}

void CPackRecordStore::ChunkData::Allocate(int records, int width)
{
    capacity = records;
    values = std::make_unique_for_overwrite<int32_t[]>(size_t(records) * size_t(width) + 1);
    C = std::make_unique_for_overwrite<double[]>(size_t(records));
    E = std::make_unique_for_overwrite<double[]>(size_t(records));
    Uavg = std::make_unique_for_overwrite<int32_t[]>(size_t(records));
    U12avg = std::make_unique_for_overwrite<int32_t[]>(size_t(records));
    slope = std::make_unique_for_overwrite<int32_t[]>(size_t(records));
    length = std::make_unique_for_overwrite<int32_t[]>(size_t(records));
    flag = std::make_unique_for_overwrite<char[]>(size_t(records));
}

void CPackRecordStore::ChunkData::Regrow(int records, int width, int oldWidth, int count)
{
    ChunkData next;
    next.Allocate(records, width);
    const Block& d = Defaults();
    const int keep = std::min(width, oldWidth);
    for (int r = 0; r < count; ++r) {
        int32_t* to = next.values.get() + size_t(r) * size_t(width);
        const int32_t* from = values.get() + size_t(r) * size_t(oldWidth);
        std::memcpy(to, from, sizeof(int32_t) * size_t(keep));
        for (int k = keep; k < width; ++k)
            to[k] = d[size_t(k)];
    }
    const auto copy = [count](auto& to, const auto& from) {
        std::copy(from.get(), from.get() + count, to.get());
    };
    copy(next.C, C);
    copy(next.E, E);
    copy(next.Uavg, Uavg);
    copy(next.U12avg, U12avg);
    copy(next.slope, slope);
    copy(next.length, length);
    copy(next.flag, flag);
    *this = std::move(next);
}

void CPackRecordStore::MakeRoom(int records)
{
    const size_t tail = size_t(m_count >> ChunkShift);
    const int slot = Slot(m_count);
    if (tail == m_chunks.size()) {
        // Only the first chunk starts small: a short pack costs little.
        const int capacity =
            tail == 0 ? std::min(ChunkRecords, std::max(64, records)) : ChunkRecords;
        m_chunks.push_back(std::make_unique<ChunkData>());
        m_chunks.back()->Allocate(capacity, m_width);
        return;
    }
    ChunkData& c = *m_chunks[tail];
    if (slot < c.capacity)
        return;
    const int capacity = std::min(ChunkRecords, std::max(c.capacity * 2, slot + records));
    c.Regrow(capacity, m_width, m_width, slot);
}

void CPackRecordStore::Widen(int values)
{
    values = std::min(values, int(PackRecord::ValueCount));
    if (values <= m_width)
        return;
    for (size_t c = 0; c < m_chunks.size(); ++c) {
        const int held = std::min(ChunkRecords, m_count - int(c) * ChunkRecords);
        m_chunks[c]->Regrow(m_chunks[c]->capacity, values, m_width, std::max(held, 0));
    }
    m_width = values;
}

void CPackRecordStore::Append(const int32_t* block, int32_t length, char flag, const CAkkuDataTotals& totals)
{
    // Only values behind the width that differ from a new record's widen the store.
    if (m_width < PackRecord::ValueCount &&
        std::memcmp(block + m_width, Defaults().data() + m_width,
                    sizeof(int32_t) * size_t(PackRecord::ValueCount - m_width)) != 0)
        Widen(Extent(block));
    MakeRoom(1);
    ChunkData& c = Chunk(m_count);
    const int s = Slot(m_count);
    std::memcpy(c.values.get() + size_t(s) * size_t(m_width), block, sizeof(int32_t) * size_t(m_width));
    c.C[s] = totals.C;
    c.E[s] = totals.E;
    c.Uavg[s] = totals.Uavg;
    c.U12avg[s] = totals.U12avg;
    c.slope[s] = totals.slope;
    c.length[s] = length;
    c.flag[s] = flag;
    ++m_count;
}

int32_t* CPackRecordStore::ReserveTail(int wanted, int& room)
{
    MakeRoom(std::max(wanted, 1));
    ChunkData& c = Chunk(m_count);
    const int s = Slot(m_count);
    room = std::min(std::max(wanted, 0), c.capacity - s);
    return c.values.get() + size_t(s) * size_t(m_width);
}

void CPackRecordStore::CommitTail(int count, int32_t length, char flag, const CAkkuDataTotals* totals)
{
    if (count <= 0)
        return;
    ChunkData& c = Chunk(m_count);
    const int s = Slot(m_count);
    for (int r = 0; r < count; ++r) {
        c.C[s + r] = totals[r].C;
        c.E[s + r] = totals[r].E;
        c.Uavg[s + r] = totals[r].Uavg;
        c.U12avg[s + r] = totals[r].U12avg;
        c.slope[s + r] = totals[r].slope;
        c.length[s + r] = length;
        c.flag[s + r] = flag;
    }
    m_count += count;
}

void CPackRecordStore::MoveRecord(int from, int to)
{
    const ChunkData& a = Chunk(from);
    ChunkData& b = Chunk(to);
    const int sa = Slot(from), sb = Slot(to);
    std::memmove(b.values.get() + size_t(sb) * size_t(m_width), a.values.get() + size_t(sa) * size_t(m_width),
                 sizeof(int32_t) * size_t(m_width));
    b.C[sb] = a.C[sa];
    b.E[sb] = a.E[sa];
    b.Uavg[sb] = a.Uavg[sa];
    b.U12avg[sb] = a.U12avg[sa];
    b.slope[sb] = a.slope[sa];
    b.length[sb] = a.length[sa];
    b.flag[sb] = a.flag[sa];
}

void CPackRecordStore::Erase(int index)
{
    if (index < 0 || index >= m_count)
        return;
    // Every record behind moves down by one: within a chunk in one move per
    // array, across a chunk's end one record at a time.
    for (int r = index; r < m_count - 1;) {
        const int chunkEnd = std::min(m_count, ((r >> ChunkShift) + 1) << ChunkShift);
        ChunkData& c = Chunk(r);
        const int s = Slot(r), n = chunkEnd - r - 1;
        if (n > 0) {
            const auto down = [s, n](auto& a) { std::memmove(&a[size_t(s)], &a[size_t(s) + 1], sizeof a[0] * size_t(n)); };
            std::memmove(c.values.get() + size_t(s) * size_t(m_width), c.values.get() + size_t(s + 1) * size_t(m_width),
                         sizeof(int32_t) * size_t(m_width) * size_t(n));
            down(c.C);
            down(c.E);
            down(c.Uavg);
            down(c.U12avg);
            down(c.slope);
            down(c.length);
            down(c.flag);
        }
        r = chunkEnd - 1;
        if (r + 1 >= m_count)
            break;
        MoveRecord(r + 1, r);
        ++r;
    }
    --m_count;
    // A chunk left empty is freed; the first one stays until the store is cleared.
    if (m_chunks.size() > 1 && size_t(m_count) <= (m_chunks.size() - 1) * size_t(ChunkRecords))
        m_chunks.pop_back();
}

void CPackRecordStore::Clear()
{
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_count = 0;
    m_width = 0;
}

void CPackRecordStore::Reserve(size_t records)
{
    m_chunks.reserve((records + ChunkRecords - 1) / ChunkRecords);
}

int32_t CPackRecordStore::GetValue(int index, int k) const
{
    if (k < 0 || k >= PackRecord::ValueCount)
        return NoValueMarker;
    if (k >= m_width)
        return Defaults()[size_t(k)];
    return Chunk(index).values[size_t(Slot(index)) * size_t(m_width) + size_t(k)];
}

void CPackRecordStore::CopyBlock(int index, int32_t* out) const
{
    const int32_t* v = Chunk(index).values.get() + size_t(Slot(index)) * size_t(m_width);
    std::memcpy(out, v, sizeof(int32_t) * size_t(m_width));
    const Block& d = Defaults();
    std::copy(d.begin() + m_width, d.end(), out + m_width);
}

void CPackRecordStore::SetAllLengths(int32_t length)
{
    for (size_t c = 0; c < m_chunks.size(); ++c) {
        const int held = std::min(ChunkRecords, m_count - int(c) * ChunkRecords);
        std::fill(m_chunks[c]->length.get(), m_chunks[c]->length.get() + std::max(held, 0), length);
    }
}

CAkkuDataTotals CPackRecordStore::GetTotals(int index) const
{
    const ChunkData& c = Chunk(index);
    const int s = Slot(index);
    return {c.C[s], c.E[s], c.Uavg[s], c.U12avg[s], c.slope[s]};
}

double CPackRecordStore::GetColumn(int index, int column) const
{
    if (column < 0 || column >= CAkkuDataClw::ColumnCount)
        return NoValueMarkerD;
    if (const int k = RawSlots[size_t(column)]; k >= 0)
        return GetValue(index, k);
    const ChunkData& c = Chunk(index);
    const int s = Slot(index);
    switch (column) {
    case CAkkuDataClw::ColP:
        return PackRecord::Power(GetValue(index, PackRecord::Voltage), GetValue(index, PackRecord::Current));
    case CAkkuDataClw::ColC:
        return c.C[s];
    case CAkkuDataClw::ColE:
        return c.E[s];
    case CAkkuDataClw::ColUavg:
        return c.Uavg[s];
    case CAkkuDataClw::ColSlope:
        return c.slope[s];
    case CAkkuDataClw::ColU12: {
        const int32_t u12 = GetValue(index, PackRecord::Voltage12);
        return HasValue(u12) ? double(u12) : NoValueMarkerD;
    }
    case CAkkuDataClw::ColU12avg:
        return HasValue(GetValue(index, PackRecord::Voltage12)) ? double(c.U12avg[s]) : NoValueMarkerD;
    case CAkkuDataClw::ColTimeSec:
        return TimeOf(GetValue(index, PackRecord::TimeSec), GetValue(index, PackRecord::TimeSec + 1));
    default:
        return NoValueMarkerD;
    }
}

void CPackRecordStore::FillRow(int index, CAkkuDataClw& row) const
{
    int32_t v[PackRecord::ValueCount];
    CopyBlock(index, v);
    const ChunkData& c = Chunk(index);
    const int s = Slot(index);
    // The same columns, in the same way, as the integrator's row.
    for (int col = 0; col < CAkkuDataClw::ColumnCount; ++col)
        if (const int k = RawSlots[size_t(col)]; k >= 0)
            row.col[col] = v[k];
    row.col[CAkkuDataClw::ColP] = PackRecord::Power(v[PackRecord::Voltage], v[PackRecord::Current]);
    row.col[CAkkuDataClw::ColC] = c.C[s];
    row.col[CAkkuDataClw::ColE] = c.E[s];
    row.col[CAkkuDataClw::ColUavg] = c.Uavg[s];
    row.col[CAkkuDataClw::ColSlope] = c.slope[s];
    if (HasValue(v[PackRecord::Voltage12])) {
        row.col[CAkkuDataClw::ColU12] = v[PackRecord::Voltage12];
        row.col[CAkkuDataClw::ColU12avg] = c.U12avg[s];
    } else {
        row.col[CAkkuDataClw::ColU12] = NoValueMarkerD;
        row.col[CAkkuDataClw::ColU12avg] = NoValueMarkerD;
    }
    row.col[CAkkuDataClw::ColTimeSec] = TimeOf(v[PackRecord::TimeSec], v[PackRecord::TimeSec + 1]);
    row.cellSlots = 0;
    row.output = 0;
    row.status = ' ';
    row.flag = c.flag[s];
    row.timebase = CTimebase();
}

const int32_t* CPackRecordStore::GetChunkValues(int c, int& records) const
{
    records = std::clamp(m_count - c * ChunkRecords, 0, ChunkRecords);
    return m_chunks[size_t(c)]->values.get();
}

void CPackRecordStore::ReadColumn(int column, int first, int count, double* out) const
{
    if (first < 0) {
        const int skip = std::min(-first, std::max(count, 0));
        std::fill(out, out + skip, NoValueMarkerD);
        out += skip;
        count -= skip;
        first = 0;
    }
    const int end = std::min(first + std::max(count, 0), m_count);
    std::fill(out + std::max(end - first, 0), out + std::max(count, 0), NoValueMarkerD);
    if (column < 0 || column >= CAkkuDataClw::ColumnCount) {
        std::fill(out, out + std::max(end - first, 0), NoValueMarkerD);
        return;
    }
    const Block& d = Defaults();
    const int w = m_width;
    const auto valueOr = [w, &d](const int32_t* v, int k) { return k < w ? v[k] : d[size_t(k)]; };
    const int raw = RawSlots[size_t(column)];
    for (int i = first; i < end;) {
        const ChunkData& c = Chunk(i);
        const int s = Slot(i);
        const int n = std::min(end - i, c.capacity - s);
        const int32_t* v = c.values.get() + size_t(s) * size_t(w);
        double* o = out + (i - first);
        if (raw >= 0) {
            if (raw < w) {
                for (int r = 0; r < n; ++r)
                    o[r] = v[size_t(r) * size_t(w) + size_t(raw)];
            } else {
                std::fill(o, o + n, double(d[size_t(raw)]));
            }
        } else {
            switch (column) {
            case CAkkuDataClw::ColP:
                for (int r = 0; r < n; ++r, v += w)
                    o[r] = PackRecord::Power(valueOr(v, PackRecord::Voltage), valueOr(v, PackRecord::Current));
                break;
            case CAkkuDataClw::ColC:
                std::copy(c.C.get() + s, c.C.get() + s + n, o);
                break;
            case CAkkuDataClw::ColE:
                std::copy(c.E.get() + s, c.E.get() + s + n, o);
                break;
            case CAkkuDataClw::ColUavg:
                std::copy(c.Uavg.get() + s, c.Uavg.get() + s + n, o);
                break;
            case CAkkuDataClw::ColSlope:
                std::copy(c.slope.get() + s, c.slope.get() + s + n, o);
                break;
            case CAkkuDataClw::ColU12:
                for (int r = 0; r < n; ++r, v += w) {
                    const int32_t u12 = valueOr(v, PackRecord::Voltage12);
                    o[r] = HasValue(u12) ? double(u12) : NoValueMarkerD;
                }
                break;
            case CAkkuDataClw::ColU12avg:
                for (int r = 0; r < n; ++r, v += w)
                    o[r] = HasValue(valueOr(v, PackRecord::Voltage12)) ? double(c.U12avg[s + r]) : NoValueMarkerD;
                break;
            case CAkkuDataClw::ColTimeSec:
                for (int r = 0; r < n; ++r, v += w)
                    o[r] = TimeOf(valueOr(v, PackRecord::TimeSec), valueOr(v, PackRecord::TimeSec + 1));
                break;
            default:
                std::fill(o, o + n, NoValueMarkerD);
                break;
            }
        }
        i += n;
    }
}
