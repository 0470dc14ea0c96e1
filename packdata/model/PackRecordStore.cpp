/*
 * Keeps a pack's records as fixed-width int32 blocks in chunks of ChunkRecords records, storing
 * only the leading m_width slots and reading the rest back as the default block's values. A chunk
 * keeps one length and one flag for all its records until a record differs; only then does it keep
 * one per record. Instead of totals for every record, integrator input states are kept as
 * checkpoints wherever a record's starting state does not follow from the record before, and at
 * least every CheckpointSpacing records. StateAfter replays the records from the nearest
 * checkpoint, or from its cached walk, to rebuild any record's totals. Records given ready totals
 * skip the integrator. CAkkuDataRef is a handle of store and index that forwards to these methods.
 */
#include "PackRecordStore.h"

#include <algorithm>
#include <cstring>

namespace {

using Block = std::array<int32_t, PackRecord::ValueCount>;

// Built once from a fresh CAkkuData(16). Any slot at or beyond the store's width reads as this
// block's value, so a record that equals it from some slot on needs no storage there.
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
    // Columns 0, 1, 2 and 6 copy ticks, voltage, current and temperature; columns 11 to 24 copy
    // the fourteen cells, 25 to 28 the first four cells again, and 30 to 35 the six slots from
    // Throttle on. Every other column keeps -1.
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

// Takes the bytes of two adjacent int32 slots, lo at the lower address, as one double, the way the
// TimeSec pair of a block holds it.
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
    // The handle keeps only the store and the index; every value is read from the store at call
    // time.
    return m_store->GetLength(m_index);
}

int32_t CAkkuDataRef::GetValue(int index) const
{
    return m_store->GetValue(m_index, index);
}

const int32_t* CAkkuDataRef::GetValues() const
{
    // Copies the block into m_values once and returns that copy from then on, so later changes to
    // the stored record are not seen through this handle.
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

// Scans from the last slot back to the first slot that differs from the defaults and returns the
// number of slots needed to hold it. A block that differs only in slots 0 to 3 gives 4; a block
// equal to the defaults gives 0.
int CPackRecordStore::Extent(const int32_t* block)
{
    const Block& d = Defaults();
    for (int k = PackRecord::ValueCount; k > 0; --k)
        if (block[k - 1] != d[size_t(k - 1)])
            return k;
    return 0;
}

// The checkpoint's size is spread over the CheckpointSpacing records it serves and rounded up to
// whole bytes.
size_t CPackRecordStore::BytesPerRecord(int width)
{
    // The values, and the share of a kept integrator state.
    return size_t(width) * sizeof(int32_t) + (sizeof(Checkpoint) + CheckpointSpacing - 1) / CheckpointSpacing;
}

// Old arrays are dropped, and the chunk starts again with one shared length and one shared flag.
void CPackRecordStore::ChunkData::Allocate(int records, int width)
{
    capacity = records;
    values = std::make_unique_for_overwrite<int32_t[]>(size_t(records) * size_t(width) + 1);
    lengths.reset();
    flags.reset();
}

// Copies the first count records into arrays of the new capacity and width. On widening, the new
// slots get the default values; on narrowing, the trailing slots are cut off. Slots past count
// stay unset. Per-record length and flag arrays are copied only if they exist; otherwise the
// shared values carry over.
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
    next.length = length;
    next.flag = flag;
    if (lengths) {
        next.lengths = std::make_unique_for_overwrite<int32_t[]>(size_t(records));
        std::copy(lengths.get(), lengths.get() + count, next.lengths.get());
    }
    if (flags) {
        next.flags = std::make_unique_for_overwrite<char[]>(size_t(records));
        std::copy(flags.get(), flags.get() + count, next.flags.get());
    }
    *this = std::move(next);
}

// held is the number of records the chunk holds with this slot counted. With no per-record array,
// a sole record just sets the shared length, and a value equal to it costs nothing. The first
// differing value creates the array, filled with the shared value, and then sets its slot. For
// example, lengths 10, 10, 12: the third creates {10, 10, …} and writes 12 into slot 2.
void CPackRecordStore::ChunkData::PutLength(int slot, int held, int32_t value)
{
    if (!lengths) {
        // The only record, or one more with the chunk's length.
        if (held <= 1) {
            length = value;
            return;
        }
        if (value == length)
            return;
        lengths = std::make_unique_for_overwrite<int32_t[]>(size_t(capacity));
        std::fill(lengths.get(), lengths.get() + capacity, length);
    }
    lengths[size_t(slot)] = value;
}

// Same scheme as PutLength, for the one-byte flags.
void CPackRecordStore::ChunkData::PutFlag(int slot, int held, char value)
{
    if (!flags) {
        if (held <= 1) {
            flag = value;
            return;
        }
        if (value == flag)
            return;
        flags = std::make_unique_for_overwrite<char[]>(size_t(capacity));
        std::fill(flags.get(), flags.get() + capacity, flag);
    }
    flags[size_t(slot)] = value;
}

// Records now in the chunk of index. With m_count = ChunkRecords + 5, an index in chunk 0 gives
// ChunkRecords, one in chunk 1 gives 5, and any later chunk gives 0.
int CPackRecordStore::HeldInChunkOf(int index) const
{
    return std::clamp(m_count - (index >> ChunkShift) * ChunkRecords, 0, ChunkRecords);
}

// Makes sure slot m_count exists. tail is the chunk the next record falls into, and equals the
// chunk count exactly when that chunk has not been made yet.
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
    // Doubles the capacity, or grows to fit the records asked for if that is more, never above
    // ChunkRecords; the slot records already held are kept.
    const int capacity = std::min(ChunkRecords, std::max(c.capacity * 2, slot + records));
    c.Regrow(capacity, m_width, m_width, slot);
}

// Width only grows, never past ValueCount. Every chunk keeps its capacity and is rebuilt at the
// new width, with the default values in the added slots; held is clamped at 0 for chunks past the
// last record.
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

void CPackRecordStore::StoreValues(const int32_t* block, int32_t length, char flag)
{
    // Only values behind the width that differ from a new record's widen the store.
    if (m_width < PackRecord::ValueCount &&
        std::memcmp(block + m_width, Defaults().data() + m_width,
                    sizeof(int32_t) * size_t(PackRecord::ValueCount - m_width)) != 0)
        Widen(Extent(block));
    // Comes after any widening, so a new chunk is made at the final width. StoreValues writes at
    // m_count but does not count the record; its callers advance m_count.
    MakeRoom(1);
    ChunkData& c = Chunk(m_count);
    const int s = Slot(m_count);
    std::memcpy(c.values.get() + size_t(s) * size_t(m_width), block, sizeof(int32_t) * size_t(m_width));
    // Records fill slots in order, so slot s is the last one held and the chunk holds s + 1
    // records.
    c.PutLength(s, s + 1, length);
    c.PutFlag(s, s + 1, flag);
}

// A record keeps its starting state when it does not follow from the stored tail (chain broken, or
// the inputs differ), when no checkpoint exists yet, or when the last one lies CheckpointSpacing
// or more records back. Any other record's state can be rebuilt by replay.
void CPackRecordStore::KeepStateBefore(const CAkkuKapInputs& before)
{
    const bool follows = m_chained && before.SameBits(m_tailAfter);
    if (!follows || m_checkpoints.empty() || m_count - m_checkpoints.back().index >= CheckpointSpacing)
        m_checkpoints.push_back({m_count, before});
}

// before is the integrator's input state before the record and after is its state after it.
// after's inputs are kept so the next record can be tested for chaining.
void CPackRecordStore::Append(const int32_t* block, int32_t length, char flag, const CAkkuKapInputs& before,
                              const CAkkuKapState& after)
{
    StoreValues(block, length, flag);
    KeepStateBefore(before);
    m_tailAfter = after.Inputs();
    m_chained = true;
    // The row of a record just added is what its views ask for next.
    m_walk.TakeState(after);
    m_walkIndex = m_count;
    ++m_count;
}

// A record with given totals has no integrator state. m_given stays sorted, because indices only
// grow here.
void CPackRecordStore::AppendWithTotals(const int32_t* block, int32_t length, char flag,
                                        const CAkkuDataTotals& totals)
{
    StoreValues(block, length, flag);
    m_given.emplace_back(m_count, totals);
    // Whatever comes next keeps its own state.
    m_chained = false;
    ++m_count;
}

// Lets the caller write records straight into the tail chunk, m_width values each. room can be
// less than wanted, because only the chunk's free slots are offered. Nothing counts as stored
// until CommitTail.
int32_t* CPackRecordStore::ReserveTail(int wanted, int& room)
{
    MakeRoom(std::max(wanted, 1));
    ChunkData& c = Chunk(m_count);
    const int s = Slot(m_count);
    room = std::min(std::max(wanted, 0), c.capacity - s);
    return c.values.get() + size_t(s) * size_t(m_width);
}

// Commits count records already written through ReserveTail; count must not exceed its room, since
// all are taken as lying in the same chunk from slot s. kap must stand before the first record: it
// runs only the inputs step for each record but the last, and a full Advance on the last, with
// defaults past the width.
void CPackRecordStore::CommitTail(int count, int32_t length, char flag, CAkkuKap& kap)
{
    if (count <= 0)
        return;
    ChunkData& c = Chunk(m_count);
    const int s = Slot(m_count);
    for (int r = 0; r < count; ++r) {
        c.PutLength(s + r, s + r + 1, length);
        c.PutFlag(s + r, s + r + 1, flag);
    }
    const Block& d = Defaults();
    const int w = m_width;
    const auto valueOr = [w, &d](const int32_t* v, int k) { return k < w ? v[k] : d[size_t(k)]; };
    const int32_t* v = c.values.get() + size_t(s) * size_t(w);
    for (int r = 0; r < count; ++r, v += w) {
        // Only the first record is tested against the old tail for chaining; those after it follow
        // from it and keep a state every CheckpointSpacing records.
        if (r == 0)
            KeepStateBefore(kap.Inputs());
        else if (m_count + r - m_checkpoints.back().index >= CheckpointSpacing)
            m_checkpoints.push_back({m_count + r, kap.Inputs()});
        if (r + 1 < count) {
            kap.AdvanceInputs(v[PackRecord::Ticks], v[PackRecord::Voltage], v[PackRecord::Current],
                              valueOr(v, PackRecord::Voltage12),
                              TimeOf(valueOr(v, PackRecord::TimeSec), valueOr(v, PackRecord::TimeSec + 1)));
        } else {
            // The last one with all its results: the integrator's row is its.
            int32_t block[PackRecord::ValueCount];
            std::memcpy(block, v, sizeof(int32_t) * size_t(w));
            std::copy(d.begin() + w, d.end(), block + w);
            kap.Advance(block);
        }
    }
    m_tailAfter = kap.Inputs();
    m_chained = true;
    m_count += count;
    // The cached walk is kap's state after the last committed record, so that record's row needs
    // no replay.
    m_walk.TakeState(kap);
    m_walkIndex = m_count - 1;
}

// Moves one record across a chunk boundary. held counts the destination's records, so PutLength
// and PutFlag see how many share the chunk's single value.
void CPackRecordStore::MoveRecord(int from, int to)
{
    const ChunkData& a = Chunk(from);
    ChunkData& b = Chunk(to);
    const int sa = Slot(from), sb = Slot(to);
    std::memmove(b.values.get() + size_t(sb) * size_t(m_width), a.values.get() + size_t(sa) * size_t(m_width),
                 sizeof(int32_t) * size_t(m_width));
    const int held = HeldInChunkOf(to);
    b.PutLength(sb, held, GetLength(from));
    b.PutFlag(sb, held, GetFlag(from));
}

void CPackRecordStore::Erase(int index)
{
    if (index < 0 || index >= m_count)
        return;
    // The record that takes the place keeps its totals: it needs the state
    // it was run from, which is the state after the record going away,
    // unless it keeps a state of its own or was given its totals.
    const int next = index + 1;
    // The following record needs no new checkpoint if there is none, if it has given totals, or if
    // a checkpoint sits exactly on it. Otherwise its starting state is the state after the erased
    // record, taken here by replay before anything moves.
    const bool nextKeepsItsOwn =
        next >= m_count || GivenTotals(next) ||
        [&] {
            const Checkpoint* cp = CheckpointAtOrBefore(next);
            return cp && cp->index == next;
        }();
    CAkkuKapInputs nextBefore{};
    if (!nextKeepsItsOwn)
        nextBefore = StateAfter(index).Inputs();

    // Every record behind moves down by one: within a chunk in one move per
    // array, across a chunk's end one record at a time.
    for (int r = index; r < m_count - 1;) {
        // chunkEnd is one past the last record in r's chunk, or m_count in the last chunk.
        const int chunkEnd = std::min(m_count, ((r >> ChunkShift) + 1) << ChunkShift);
        ChunkData& c = Chunk(r);
        const int s = Slot(r), n = chunkEnd - r - 1;
        if (n > 0) {
            std::memmove(c.values.get() + size_t(s) * size_t(m_width), c.values.get() + size_t(s + 1) * size_t(m_width),
                         sizeof(int32_t) * size_t(m_width) * size_t(n));
            if (c.lengths)
                std::memmove(&c.lengths[size_t(s)], &c.lengths[size_t(s) + 1], sizeof(int32_t) * size_t(n));
            if (c.flags)
                std::memmove(&c.flags[size_t(s)], &c.flags[size_t(s) + 1], size_t(n));
        }
        // The last slot of this chunk then takes the first record of the next chunk, and the loop
        // goes on from there.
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

    // The kept states and given totals follow their records.
    std::erase_if(m_checkpoints, [index](const Checkpoint& c) { return c.index == index; });
    for (Checkpoint& c : m_checkpoints)
        if (c.index > index)
            --c.index;
    std::erase_if(m_given, [index](const auto& g) { return g.first == index; });
    for (auto& g : m_given)
        if (g.first > index)
            --g.first;
    // Any checkpoint of the erased record was dropped above. The following record, now at index,
    // gets its starting state as a checkpoint, inserted in sorted place.
    if (!nextKeepsItsOwn) {
        const auto at = std::lower_bound(m_checkpoints.begin(), m_checkpoints.end(), index,
                                         [](const Checkpoint& c, int i) { return c.index < i; });
        m_checkpoints.insert(at, Checkpoint{index, nextBefore});
    }
    // The integrator stands after the record that went away when it was the
    // last: the next record does not follow from the one now last.
    if (index == m_count)
        m_chained = false;
    // Indices behind the erased record have shifted, so the cached walk no longer matches any
    // index.
    m_walkIndex = -1;
}

// Frees all memory. Width 0 makes the next stored record widen the store from nothing.
void CPackRecordStore::Clear()
{
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_count = 0;
    m_width = 0;
    m_checkpoints.clear();
    m_checkpoints.shrink_to_fit();
    m_given.clear();
    m_given.shrink_to_fit();
    m_chained = false;
    m_walkIndex = -1;
}

// Reserves only the chunk pointer list and the checkpoint list; record memory is still made chunk
// by chunk.
void CPackRecordStore::Reserve(size_t records)
{
    m_chunks.reserve((records + ChunkRecords - 1) / ChunkRecords);
    m_checkpoints.reserve(records / CheckpointSpacing + 1);
}

// A slot outside the block gives NoValueMarker, and a slot beyond the width gives its default.
// index is not checked.
int32_t CPackRecordStore::GetValue(int index, int k) const
{
    if (k < 0 || k >= PackRecord::ValueCount)
        return NoValueMarker;
    if (k >= m_width)
        return Defaults()[size_t(k)];
    return Chunk(index).values[size_t(Slot(index)) * size_t(m_width) + size_t(k)];
}

// out must hold ValueCount values; slots beyond the width get the defaults.
void CPackRecordStore::CopyBlock(int index, int32_t* out) const
{
    const int32_t* v = Chunk(index).values.get() + size_t(Slot(index)) * size_t(m_width);
    std::memcpy(out, v, sizeof(int32_t) * size_t(m_width));
    const Block& d = Defaults();
    std::copy(d.begin() + m_width, d.end(), out + m_width);
}

int32_t CPackRecordStore::GetLength(int index) const
{
    const ChunkData& c = Chunk(index);
    return c.lengths ? c.lengths[size_t(Slot(index))] : c.length;
}

void CPackRecordStore::SetLength(int index, int32_t length)
{
    Chunk(index).PutLength(Slot(index), HeldInChunkOf(index), length);
}

char CPackRecordStore::GetFlag(int index) const
{
    const ChunkData& c = Chunk(index);
    return c.flags ? c.flags[size_t(Slot(index))] : c.flag;
}

// Every chunk goes back to one shared length and drops its per-record array.
void CPackRecordStore::SetAllLengths(int32_t length)
{
    for (auto& c : m_chunks) {
        c->length = length;
        c->lengths.reset();
    }
}

// Binary search; m_given is sorted by record index.
const CAkkuDataTotals* CPackRecordStore::GivenTotals(int index) const
{
    if (m_given.empty())
        return nullptr;
    const auto it = std::lower_bound(m_given.begin(), m_given.end(), index,
                                     [](const auto& g, int i) { return g.first < i; });
    return it != m_given.end() && it->first == index ? &it->second : nullptr;
}

// upper_bound finds the first checkpoint after index, so the one before it is the last at or
// before index. Null when there are none, or all lie after index.
const CPackRecordStore::Checkpoint* CPackRecordStore::CheckpointAtOrBefore(int index) const
{
    const auto it = std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(), index,
                                     [](int i, const Checkpoint& c) { return i < c.index; });
    return it == m_checkpoints.begin() ? nullptr : &*(it - 1);
}

// m_walk is one mutable integrator, reused for every query. It replays from the checkpoint at or
// before index, unless the walk already stands between that checkpoint and index, or there is no
// checkpoint and the walk stands before index. Records before index get only the inputs step;
// index gets a full Advance. For example, with a checkpoint at 100 and the walk at 150, asking for
// 160 runs 151 to 159 and then 160 in full; with the walk at 90 it starts from 100. The reference
// stays valid until the walk moves again.
const CAkkuKapState& CPackRecordStore::StateAfter(int index) const
{
    if (m_walkIndex == index)
        return m_walk;
    const Checkpoint* cp = CheckpointAtOrBefore(index);
    int from;
    if (cp && !(m_walkIndex >= cp->index && m_walkIndex < index)) {
        // The checkpoint holds the state before its own record, so replay starts with that record.
        m_walk.SetInputs(cp->before);
        from = cp->index;
    } else if (m_walkIndex >= 0 && m_walkIndex < index) {
        from = m_walkIndex + 1;
    } else {
        // Nothing was ever run (only given totals before): a fresh integrator.
        m_walk.Reset();
        from = 0;
    }
    const Block& d = Defaults();
    const int w = m_width;
    for (int r = from; r < index; ++r) {
        const int32_t* v = Chunk(r).values.get() + size_t(Slot(r)) * size_t(w);
        const auto valueOr = [w, &d, v](int k) { return k < w ? v[k] : d[size_t(k)]; };
        m_walk.AdvanceInputs(v[PackRecord::Ticks], v[PackRecord::Voltage], v[PackRecord::Current],
                             valueOr(PackRecord::Voltage12),
                             TimeOf(valueOr(PackRecord::TimeSec), valueOr(PackRecord::TimeSec + 1)));
    }
    int32_t block[PackRecord::ValueCount];
    CopyBlock(index, block);
    m_walk.Advance(block);
    m_walkIndex = index;
    return m_walk;
}

CAkkuDataTotals CPackRecordStore::GetTotals(int index) const
{
    // Given totals take precedence over anything the integrator would compute.
    if (const CAkkuDataTotals* given = GivenTotals(index))
        return *given;
    return CAkkuDataTotals::From(StateAfter(index));
}

// Raw columns are read straight from the block. C, E, Uavg, slope and U12avg need the record's
// totals, which can mean a replay through StateAfter.
double CPackRecordStore::GetColumn(int index, int column) const
{
    if (column < 0 || column >= CAkkuDataClw::ColumnCount)
        return NoValueMarkerD;
    if (const int k = RawSlots[size_t(column)]; k >= 0)
        return GetValue(index, k);
    switch (column) {
    case CAkkuDataClw::ColP:
        return PackRecord::Power(GetValue(index, PackRecord::Voltage), GetValue(index, PackRecord::Current));
    case CAkkuDataClw::ColC:
        return GetTotals(index).C;
    case CAkkuDataClw::ColE:
        return GetTotals(index).E;
    case CAkkuDataClw::ColUavg:
        return GetTotals(index).Uavg;
    case CAkkuDataClw::ColSlope:
        return GetTotals(index).slope;
    case CAkkuDataClw::ColU12: {
        const int32_t u12 = GetValue(index, PackRecord::Voltage12);
        return HasValue(u12) ? double(u12) : NoValueMarkerD;
    }
    case CAkkuDataClw::ColU12avg:
        // The average is shown only for records that hold a 12-bit voltage value.
        return HasValue(GetValue(index, PackRecord::Voltage12)) ? double(GetTotals(index).U12avg) : NoValueMarkerD;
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
    const CAkkuDataTotals t = GetTotals(index);
    // The same columns, in the same way, as the integrator's row.
    for (int col = 0; col < CAkkuDataClw::ColumnCount; ++col)
        if (const int k = RawSlots[size_t(col)]; k >= 0)
            row.col[col] = v[k];
    row.col[CAkkuDataClw::ColP] = PackRecord::Power(v[PackRecord::Voltage], v[PackRecord::Current]);
    row.col[CAkkuDataClw::ColC] = t.C;
    row.col[CAkkuDataClw::ColE] = t.E;
    row.col[CAkkuDataClw::ColUavg] = t.Uavg;
    row.col[CAkkuDataClw::ColSlope] = t.slope;
    if (HasValue(v[PackRecord::Voltage12])) {
        row.col[CAkkuDataClw::ColU12] = v[PackRecord::Voltage12];
        row.col[CAkkuDataClw::ColU12avg] = t.U12avg;
    } else {
        row.col[CAkkuDataClw::ColU12] = NoValueMarkerD;
        row.col[CAkkuDataClw::ColU12avg] = NoValueMarkerD;
    }
    row.col[CAkkuDataClw::ColTimeSec] = TimeOf(v[PackRecord::TimeSec], v[PackRecord::TimeSec + 1]);
    // Fields the block does not hold get fixed values; the flag comes from the store.
    row.cellSlots = 0;
    row.output = 0;
    row.status = ' ';
    row.flag = GetFlag(index);
    row.timebase = CTimebase();
}

// The chunk's raw array, m_width values per record; records is the number it holds. c is not
// checked.
const int32_t* CPackRecordStore::GetChunkValues(int c, int& records) const
{
    records = std::clamp(m_count - c * ChunkRecords, 0, ChunkRecords);
    return m_chunks[size_t(c)]->values.get();
}

// Writes count values for records first onward. Positions before record 0 or at or past m_count
// get NoValueMarkerD. For example, first -2, count 5 and m_count 2: out[0] and out[1] are markers,
// out[2] and out[3] are records 0 and 1, and out[4] is a marker.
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
    // Totals columns run the integrator along the range once, instead of a replay per record.
    switch (column) {
    case CAkkuDataClw::ColC:
    case CAkkuDataClw::ColE:
    case CAkkuDataClw::ColUavg:
    case CAkkuDataClw::ColSlope:
    case CAkkuDataClw::ColU12avg:
        ReadTotalsColumn(column, first, end, out);
        return;
    default:
        break;
    }
    for (int i = first; i < end;) {
        const ChunkData& c = Chunk(i);
        const int s = Slot(i);
        // n stays within the chunk, so v walks one contiguous array.
        const int n = std::min(end - i, c.capacity - s);
        const int32_t* v = c.values.get() + size_t(s) * size_t(w);
        double* o = out + (i - first);
        if (raw >= 0) {
            if (raw < w) {
                for (int r = 0; r < n; ++r)
                    o[r] = v[size_t(r) * size_t(w) + size_t(raw)];
            } else {
                // A slot beyond the width holds its default in every record.
                std::fill(o, o + n, double(d[size_t(raw)]));
            }
        } else {
            switch (column) {
            case CAkkuDataClw::ColP:
                for (int r = 0; r < n; ++r, v += w)
                    o[r] = PackRecord::Power(valueOr(v, PackRecord::Voltage), valueOr(v, PackRecord::Current));
                break;
            case CAkkuDataClw::ColU12:
                for (int r = 0; r < n; ++r, v += w) {
                    const int32_t u12 = valueOr(v, PackRecord::Voltage12);
                    o[r] = HasValue(u12) ? double(u12) : NoValueMarkerD;
                }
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

// end is exclusive and out[0] belongs to record first.
void CPackRecordStore::ReadTotalsColumn(int column, int first, int end, double* out) const
{
    if (first >= end)
        return;
    // Records with totals of their own: one by one.
    if (!m_given.empty() && m_given.front().first < end && m_given.back().first >= first) {
        for (int i = first; i < end; ++i)
            out[i - first] = GetColumn(i, column);
        return;
    }
    // Puts the walk at first, so the GetColumn below reads it without another replay.
    StateAfter(first);
    out[0] = GetColumn(first, column);
    // From there on the integrator runs along, taking each kept state it
    // passes (where the state did not follow from the record before). The
    // running sums need no more than the inputs step; the averages and the
    // slope are the results of a whole step.
    const bool whole = column == CAkkuDataClw::ColUavg || column == CAkkuDataClw::ColSlope;
    // The first checkpoint after first, the next one the run must pass.
    auto next = std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(), first,
                                 [](int i, const Checkpoint& c) { return i < c.index; });
    const Block& d = Defaults();
    const int w = m_width;
    // A state of its own, which nothing written to `out` can touch.
    CAkkuKapState k = m_walk;
    int32_t block[PackRecord::ValueCount];
    // Filled with defaults once. Each full step copies only the w stored values, and the slots
    // past the width keep their defaults.
    std::copy(d.begin(), d.end(), block);
    for (int i = first + 1; i < end;) {
        const ChunkData& c = Chunk(i);
        const int n = std::min(end - i, c.capacity - Slot(i));
        const int32_t* v = c.values.get() + size_t(Slot(i)) * size_t(w);
        for (int r = 0; r < n; ++r, v += w) {
            const int index = i + r;
            if (next != m_checkpoints.end() && next->index == index) {
                // A record whose state does not follow from the one before starts from its kept
                // state.
                k.SetInputs(next->before);
                ++next;
            }
            if (whole || index + 1 == end) {
                std::memcpy(block, v, sizeof(int32_t) * size_t(w));
                // m_walk serves as the engine for the full step, and its result is copied back
                // into k.
                m_walk.TakeState(k);
                m_walk.Advance(block);
                k = m_walk;
            } else {
                const auto valueOr = [w, &d, v](int k) { return k < w ? v[k] : d[size_t(k)]; };
                k.AdvanceInputs(v[PackRecord::Ticks], v[PackRecord::Voltage], v[PackRecord::Current],
                                valueOr(PackRecord::Voltage12),
                                TimeOf(valueOr(PackRecord::TimeSec), valueOr(PackRecord::TimeSec + 1)));
            }
            double value;
            switch (column) {
            case CAkkuDataClw::ColC: value = k.m_C; break;
            case CAkkuDataClw::ColE: value = k.m_E; break;
            case CAkkuDataClw::ColUavg: value = k.m_Uavg; break;
            case CAkkuDataClw::ColSlope: value = k.m_slope; break;
            default: {
                // U12avg is shown only when the record holds a 12-bit voltage value.
                const int32_t u12 = PackRecord::Voltage12 < w ? v[PackRecord::Voltage12] : d[PackRecord::Voltage12];
                value = HasValue(u12) ? double(k.m_U12avg) : NoValueMarkerD;
                break;
            }
            }
            out[index - first] = value;
        }
        i += n;
    }
    // The last record got a full step, so the walk is valid at end - 1 and a following read can go
    // on from there.
    m_walk.TakeState(k);
    m_walkIndex = end - 1;
}
