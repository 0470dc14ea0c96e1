/*
 * Packs records into chunks of parallel arrays, one array for the raw values and one for each
 * integrator total and the length. Append, Set and Erase keep one rule: each record stores only
 * its first m_width values, and every value past that width equals the defaults of a new record.
 * Widening regrows every chunk and fills the new columns from those defaults, so readers see the
 * same values before and after. TAkkuDataRef points at a store and an index, and CopyBlock,
 * GetValue and FillRow rebuild full blocks and rows from the stored columns.
 */
#include "LegacyRecordStore.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace legacy {

namespace {

using Block = std::array<int32_t, Rec::Count>;

// Built once on first use from a TAkkuData of length Rec::MinLength; any value a record does not
// store reads as this block's value at the same place.
const Block& Defaults()
{
    static const Block block = [] {
        Block b;
        std::memcpy(b.data(), TAkkuData(Rec::MinLength).GetValues(), sizeof b);
        return b;
    }();
    return block;
}

} // namespace

// ---------------------------------------------------------------------------
// TAkkuDataRef

int32_t TAkkuDataRef::GetLength() const
{
    return m_store->GetLength(m_index);
}

int TAkkuDataRef::GetCellCount() const
{
    return TPackRecordStore::CellCountOf(GetLength());
}

int32_t TAkkuDataRef::GetValue(int slot) const
{
    return m_store->GetValue(m_index, slot);
}

const int32_t* TAkkuDataRef::GetValues() const
{
    if (!m_haveValues) {
        m_store->CopyBlock(m_index, m_values);
        m_haveValues = true;
    }
    return m_values;
}

TAkkuDataClw TAkkuDataRef::GetClw() const
{
    TAkkuDataClw row;
    m_store->FillRow(m_index, m_pack, row);
    return row;
}

void TAkkuDataRef::GetClw(TAkkuDataClw& row) const
{
    m_store->FillRow(m_index, m_pack, row);
}

TRecordTotals TAkkuDataRef::GetTotals() const
{
    return m_store->GetTotals(m_index);
}

TAkkuData TAkkuDataRef::ToRecord() const
{
    TAkkuData record(GetValues(), GetLength());
    m_store->FillRow(m_index, m_pack, record.GetClw());
    return record;
}

// ---------------------------------------------------------------------------
// TPackRecordStore

const int32_t* TPackRecordStore::DefaultBlock()
{
    return Defaults().data();
}

// Scans from the last slot down and returns one past the last slot that differs; a block that
// differs from the defaults only at index 5 gives 6, and a block equal to the defaults gives 0.
int TPackRecordStore::Extent(const int32_t* block)
{
    const Block& d = Defaults();
    for (int k = Rec::Count; k > 0; --k)
        if (block[k - 1] != d[std::size_t(k - 1)])
            return k;
    return 0;
}

std::size_t TPackRecordStore::BytesPerRecord(int width)
{
    // The record's values, then two doubles for capacity and energy, then four int32s for the
    // three integer totals and the length; a width of 19 gives 76 + 16 + 16 = 108 bytes.
    return std::size_t(width) * sizeof(int32_t) + 2 * sizeof(double) + 4 * sizeof(int32_t);
}

std::size_t TPackRecordStore::MemoryBytes() const
{
    // Counts the vector's reserved slots, each chunk's struct, the arrays sized by its capacity,
    // and the one extra value that Allocate adds.
    std::size_t bytes = m_chunks.capacity() * sizeof m_chunks[0];
    for (const auto& c : m_chunks)
        bytes += sizeof *c + std::size_t(c->capacity) * BytesPerRecord(m_width) + sizeof(int32_t);
    return bytes;
}

void TPackRecordStore::ChunkData::Allocate(int records, int width)
{
    capacity = records;
    // One value more, so that a chunk of width 0 still has its array.
    values = std::make_unique_for_overwrite<int32_t[]>(std::size_t(records) * std::size_t(width) + 1);
    // The arrays start uninitialised; only slots below the record count are ever read.
    capacityMah = std::make_unique_for_overwrite<double[]>(std::size_t(records));
    energy = std::make_unique_for_overwrite<double[]>(std::size_t(records));
    averageVoltage = std::make_unique_for_overwrite<int32_t[]>(std::size_t(records));
    slope = std::make_unique_for_overwrite<int32_t[]>(std::size_t(records));
    averageVoltage12 = std::make_unique_for_overwrite<int32_t[]>(std::size_t(records));
    length = std::make_unique_for_overwrite<int32_t[]>(std::size_t(records));
}

void TPackRecordStore::ChunkData::Regrow(int records, int width, int oldWidth, int count)
{
    ChunkData next;
    next.Allocate(records, width);
    // Columns gained by widening are filled with the defaults, so each record still reads exactly
    // what it read through the defaults before.
    const Block& d = Defaults();
    const int keep = std::min(width, oldWidth);
    for (int r = 0; r < count; ++r) {
        int32_t* to = next.values.get() + std::size_t(r) * std::size_t(width);
        const int32_t* from = values.get() + std::size_t(r) * std::size_t(oldWidth);
        std::memcpy(to, from, sizeof(int32_t) * std::size_t(keep));
        for (int k = keep; k < width; ++k)
            to[k] = d[std::size_t(k)];
    }
    // Only the first count entries of each totals array are copied; the rest stay uninitialised as
    // in Allocate.
    const auto copy = [count](auto& to, const auto& from) { std::copy(from.get(), from.get() + count, to.get()); };
    copy(next.capacityMah, capacityMah);
    copy(next.energy, energy);
    copy(next.averageVoltage, averageVoltage);
    copy(next.slope, slope);
    copy(next.averageVoltage12, averageVoltage12);
    copy(next.length, length);
    *this = std::move(next);
}

void TPackRecordStore::ChunkData::Put(int slot, const TRecordTotals& totals)
{
    capacityMah[slot] = totals.capacity;
    energy[slot] = totals.energy;
    averageVoltage[slot] = totals.averageVoltage;
    slope[slot] = totals.slope;
    averageVoltage12[slot] = totals.averageVoltage12;
}

void TPackRecordStore::MakeRoom()
{
    // tail is the chunk that would hold record m_count; when it equals the chunk count, m_count is
    // a multiple of ChunkRecords and a fresh chunk is needed.
    const std::size_t tail = std::size_t(m_count >> ChunkShift);
    const int slot = Slot(m_count);
    if (tail == m_chunks.size()) {
        // Only the first chunk starts small: a short pack costs little.
        const int capacity = tail == 0 ? 64 : ChunkRecords;
        m_chunks.push_back(std::make_unique<ChunkData>());
        m_chunks.back()->Allocate(capacity, m_width);
        return;
    }
    ChunkData& c = *m_chunks[tail];
    if (slot < c.capacity)
        return;
    // The first chunk doubles in capacity (64, 128, up to 4096) and keeps its slot records, which
    // are all it holds at that point.
    c.Regrow(std::min(ChunkRecords, c.capacity * 2), m_width, m_width, slot);
}

void TPackRecordStore::Widen(int values)
{
    // The width is capped at Rec::Count and never shrinks.
    values = std::min(values, int(Rec::Count));
    if (values <= m_width)
        return;
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
        // The records each chunk actually holds; with 5000 records the first chunk holds 4096 and
        // the second holds 904.
        const int held = std::clamp(m_count - int(c) * ChunkRecords, 0, ChunkRecords);
        m_chunks[c]->Regrow(m_chunks[c]->capacity, values, m_width, held);
    }
    m_width = values;
}

void TPackRecordStore::WidenFor(const int32_t* block)
{
    // Only values behind the width that differ from a new record's widen the store.
    if (m_width < Rec::Count
        && std::memcmp(block + m_width, Defaults().data() + m_width,
                       sizeof(int32_t) * std::size_t(Rec::Count - m_width))
               != 0)
        Widen(Extent(block));
}

void TPackRecordStore::Append(const int32_t* block, int32_t length, const TRecordTotals& totals)
{
    // Widening first means MakeRoom allocates any new chunk at the final width, and the copy below
    // stores exactly m_width values; the rest equal the defaults by the check in WidenFor.
    WidenFor(block);
    MakeRoom();
    ChunkData& c = Chunk(m_count);
    const int s = Slot(m_count);
    std::memcpy(c.values.get() + std::size_t(s) * std::size_t(m_width), block, sizeof(int32_t) * std::size_t(m_width));
    c.Put(s, totals);
    c.length[s] = length;
    ++m_count;
}

void TPackRecordStore::Set(int index, const int32_t* block, int32_t length, const TRecordTotals& totals)
{
    // An out-of-range index is ignored without an error.
    if (index < 0 || index >= m_count)
        return;
    WidenFor(block);
    ChunkData& c = Chunk(index);
    const int s = Slot(index);
    std::memcpy(c.values.get() + std::size_t(s) * std::size_t(m_width), block, sizeof(int32_t) * std::size_t(m_width));
    c.Put(s, totals);
    c.length[s] = length;
}

void TPackRecordStore::SetTotals(int index, const TRecordTotals& totals)
{
    if (index >= 0 && index < m_count)
        Chunk(index).Put(Slot(index), totals);
}

// Used by Erase to carry a record across a chunk boundary; neither index is checked.
void TPackRecordStore::MoveRecord(int from, int to)
{
    const ChunkData& a = Chunk(from);
    ChunkData& b = Chunk(to);
    const int sa = Slot(from), sb = Slot(to);
    std::memmove(b.values.get() + std::size_t(sb) * std::size_t(m_width),
                 a.values.get() + std::size_t(sa) * std::size_t(m_width), sizeof(int32_t) * std::size_t(m_width));
    b.capacityMah[sb] = a.capacityMah[sa];
    b.energy[sb] = a.energy[sa];
    b.averageVoltage[sb] = a.averageVoltage[sa];
    b.slope[sb] = a.slope[sa];
    b.averageVoltage12[sb] = a.averageVoltage12[sa];
    b.length[sb] = a.length[sa];
}

void TPackRecordStore::Erase(int index)
{
    if (index < 0 || index >= m_count)
        return;
    // Every record behind moves down by one: within a chunk in one move per
    // array, across a chunk's end one record at a time.
    for (int r = index; r < m_count - 1;) {
        // Example with 5000 records, erasing index 100: the first pass shifts 3995 records within
        // chunk 0 and moves record 4096 to 4095; the second pass shifts 903 records in chunk 1,
        // reaches 4999 and stops.
        const int chunkEnd = std::min(m_count, ((r >> ChunkShift) + 1) << ChunkShift);
        ChunkData& c = Chunk(r);
        const int s = Slot(r), n = chunkEnd - r - 1;
        if (n > 0) {
            const auto down = [s, n](auto& a) {
                std::memmove(&a[std::size_t(s)], &a[std::size_t(s) + 1], sizeof a[0] * std::size_t(n));
            };
            std::memmove(c.values.get() + std::size_t(s) * std::size_t(m_width),
                         c.values.get() + std::size_t(s + 1) * std::size_t(m_width),
                         sizeof(int32_t) * std::size_t(m_width) * std::size_t(n));
            down(c.capacityMah);
            down(c.energy);
            down(c.averageVoltage);
            down(c.slope);
            down(c.averageVoltage12);
            down(c.length);
        }
        r = chunkEnd - 1;
        if (r + 1 >= m_count)
            break;
        MoveRecord(r + 1, r);
        ++r;
    }
    --m_count;
    // A chunk left empty is freed; the first one stays until the store is cleared.
    if (m_chunks.size() > 1 && std::size_t(m_count) <= (m_chunks.size() - 1) * std::size_t(ChunkRecords))
        m_chunks.pop_back();
}

void TPackRecordStore::Clear()
{
    m_chunks.clear();
    // The vector's storage is released too, and width 0 lets the next Append choose the width from
    // its own block.
    m_chunks.shrink_to_fit();
    m_count = 0;
    m_width = 0;
}

void TPackRecordStore::ShrinkToFit()
{
    if (m_count == 0) {
        Clear();
        return;
    }
    ChunkData& last = *m_chunks.back();
    // Only the last chunk can have spare room; with 4100 records it holds 4 and is regrown to a
    // capacity of 4.
    const int held = m_count - int(m_chunks.size() - 1) * ChunkRecords;
    if (held < last.capacity)
        last.Regrow(held, m_width, m_width, held);
}

int32_t TPackRecordStore::GetValue(int index, int slot) const
{
    // A slot outside the block gives NoValue, and a slot past the width gives its default; the
    // index is not checked.
    if (slot < 0 || slot >= Rec::Count)
        return NoValue;
    if (slot >= m_width)
        return Defaults()[std::size_t(slot)];
    return Chunk(index).values[std::size_t(Slot(index)) * std::size_t(m_width) + std::size_t(slot)];
}

void TPackRecordStore::CopyBlock(int index, int32_t* out) const
{
    // out must hold Rec::Count values: the stored part is copied first, then the defaults fill the
    // rest.
    const int32_t* v = Chunk(index).values.get() + std::size_t(Slot(index)) * std::size_t(m_width);
    std::memcpy(out, v, sizeof(int32_t) * std::size_t(m_width));
    const Block& d = Defaults();
    std::copy(d.begin() + m_width, d.end(), out + m_width);
}

TRecordTotals TPackRecordStore::GetTotals(int index) const
{
    const ChunkData& c = Chunk(index);
    const int s = Slot(index);
    return {c.capacityMah[s], c.energy[s], c.averageVoltage[s], c.slope[s], c.averageVoltage12[s]};
}

namespace {

// The columns in the same way as TAkkuKap::Add writes them into the header's
// row, which the document then gives the record's cell count and pack.
// `value(k)` is the record's value k.
template <class Value>
void Fill(const Value& value, int32_t length, const TRecordTotals& totals, int pack, TAkkuDataClw& row)
{
    using C = TAkkuDataClw;
    row.cellCount = TPackRecordStore::CellCountOf(length);
    row.pack = pack;
    row.status = ' ';
    double* v = row.v;
    v[C::Time] = value(Rec::Time);
    v[C::Voltage] = value(Rec::Voltage);
    v[C::Current] = value(Rec::Current);
    v[C::Capacity] = totals.capacity;
    v[C::Energy] = totals.energy;
    v[C::Temperature] = value(Rec::Temperature);
    v[C::AverageVoltage] = totals.averageVoltage;
    v[C::Slope] = totals.slope;
    const int32_t u12 = value(Rec::Voltage12);
    const bool hasU12 = IsValue(u12);
    // Without a valid 12-bit voltage, both it and its average read NoValueD whatever the totals
    // hold.
    v[C::Voltage12] = hasU12 ? double(u12) : NoValueD;
    v[C::AverageVoltage12] = hasU12 ? double(totals.averageVoltage12) : NoValueD;
    for (int k = 0; k < 14; ++k)
        v[C::Cell1 + k] = value(Rec::CellSlot(k));
    // The four repeat columns copy the first four cell columns.
    for (int k = 0; k < 4; ++k)
        v[C::Repeat1 + k] = v[C::Cell1 + k];
    v[C::Extra1] = 0.0;
    v[C::Extra2] = 0.0;
}

} // namespace

void TPackRecordStore::FillRow(int index, int pack, TAkkuDataClw& row) const
{
    const ChunkData& c = Chunk(index);
    const int s = Slot(index);
    const int32_t* stored = c.values.get() + std::size_t(s) * std::size_t(m_width);
    const int32_t* defaults = Defaults().data();
    const int width = m_width;
    // Slots past the width read the defaults, so this overload gives the same row as the static
    // one given the full block from CopyBlock.
    Fill([stored, defaults, width](int k) { return k < width ? stored[k] : defaults[k]; }, c.length[s],
         {c.capacityMah[s], c.energy[s], c.averageVoltage[s], c.slope[s], c.averageVoltage12[s]}, pack, row);
}

void TPackRecordStore::FillRow(const int32_t* values, int32_t length, const TRecordTotals& totals, int pack,
                               TAkkuDataClw& row)
{
    Fill([values](int k) { return values[k]; }, length, totals, pack, row);
}

} // namespace legacy
