#pragma once
// The records of a legacy pack document, kept compact. A record keeps the
// values of its block up to the store's width (the values behind it are
// those of a new record), its length, and the five columns of its computed
// row that only the integrator can give (capacity, energy, the two average
// voltages, the slope). Every other column is derived from the values when
// asked, exactly as the integrator writes it. Records lie in chunks of a fixed
// count: appending never moves a record and allocates nothing per record.
#include "LegacyAkkuData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace legacy {

// The columns of a computed row that cannot be derived from the record's
// own values, as the integrator leaves them after the record.
struct TRecordTotals {
    double capacity = 0.0;        // mAh
    double energy = 0.0;          // mWh
    int32_t averageVoltage = 0;   // mV
    int32_t slope = 0;
    int32_t averageVoltage12 = 0; // mV, shown only while the record has a 12-bit voltage

    static TRecordTotals From(const TAkkuKap& kap)
    {
        return {kap.m_capacity, kap.m_energy, kap.m_averageVoltage, kap.m_slope, kap.m_averageVoltage12};
    }
};

class TPackRecordStore;

// One stored record, read like a TAkkuData whose row is handed out by value.
// It behaves like a pointer to the record: null when there is none, valid
// while the record stands in its store.
class TAkkuDataRef {
public:
    TAkkuDataRef() = default;
    TAkkuDataRef(std::nullptr_t) {}
    TAkkuDataRef(const TPackRecordStore* store, int index, int pack) : m_store(store), m_index(index), m_pack(pack) {}

    explicit operator bool() const { return m_store != nullptr; }
    bool operator==(std::nullptr_t) const { return m_store == nullptr; }
    const TAkkuDataRef* operator->() const { return this; }
    const TAkkuDataRef& operator*() const { return *this; }

    int GetIndex() const { return m_index; }
    int32_t GetLength() const;
    // As TAkkuData counts them: length / 4 - 5 above 23 bytes, else 0.
    int GetCellCount() const;
    int32_t GetValue(int slot) const;
    // The 19 values, valid while this reference lives.
    const int32_t* GetValues() const;
    TAkkuDataClw GetClw() const;
    // The row into a row of the caller's (a long read makes none of its own).
    void GetClw(TAkkuDataClw& row) const;
    TRecordTotals GetTotals() const;
    // The record as a value of its own, row included.
    TAkkuData ToRecord() const;
    operator TAkkuData() const { return ToRecord(); }

private:
    const TPackRecordStore* m_store = nullptr;
    int m_index = 0;
    int m_pack = 0;
    mutable bool m_haveValues = false;
    mutable int32_t m_values[Rec::Count];
};

class TPackRecordStore {
public:
    // Records per chunk (a power of two).
    static constexpr int ChunkShift = 12;
    static constexpr int ChunkRecords = 1 << ChunkShift;

    TPackRecordStore() = default;
    TPackRecordStore(const TPackRecordStore&) = delete;
    TPackRecordStore& operator=(const TPackRecordStore&) = delete;

    // The values of a record that was never written: those of a new record.
    static const int32_t* DefaultBlock();
    // The number of leading values of a 19-value block that differ from the
    // defaults at or after their place (the values a store must keep).
    static int Extent(const int32_t* block);
    // The row cells as TAkkuData counts them for a length.
    static int CellCountOf(int32_t length) { return length > 23 ? length / 4 - 5 : 0; }

    int GetCount() const { return m_count; }
    // Values kept per record (0..19).
    int GetWidth() const { return m_width; }
    // Bytes of memory per record as the store lays them out now.
    std::size_t BytesPerRecord() const { return BytesPerRecord(m_width); }
    static std::size_t BytesPerRecord(int width);
    // Bytes the chunks hold, used or not.
    std::size_t MemoryBytes() const;

    void Append(const int32_t* block, int32_t length, const TRecordTotals& totals);
    // A record put in the place of another.
    void Set(int index, const int32_t* block, int32_t length, const TRecordTotals& totals);
    void SetTotals(int index, const TRecordTotals& totals);
    void Erase(int index);
    // Frees every record; the width starts again at 0.
    void Clear();
    // The room kept for records still to come is given back (a pack that
    // receives no more records); appending still works, growing again.
    void ShrinkToFit();

    int32_t GetValue(int index, int slot) const;
    void CopyBlock(int index, int32_t* out) const; // 19 values
    int32_t GetLength(int index) const { return Chunk(index).length[Slot(index)]; }
    TRecordTotals GetTotals(int index) const;
    // The record's computed row as the document's integrator gave it: the
    // derived columns, its totals, the cell count of its length, the pack.
    void FillRow(int index, int pack, TAkkuDataClw& row) const;
    // The same from a block of 19 values.
    static void FillRow(const int32_t* values, int32_t length, const TRecordTotals& totals, int pack,
                        TAkkuDataClw& row);

private:
    struct ChunkData {
        int capacity = 0;
        std::unique_ptr<int32_t[]> values; // capacity x width
        std::unique_ptr<double[]> capacityMah, energy;
        std::unique_ptr<int32_t[]> averageVoltage, slope, averageVoltage12, length;

        void Allocate(int records, int width);
        // Moves the first `count` records into a chunk of the given capacity and width.
        void Regrow(int records, int width, int oldWidth, int count);
        void Put(int slot, const TRecordTotals& totals);
    };

    static int Slot(int index) { return index & (ChunkRecords - 1); }
    ChunkData& Chunk(int index) { return *m_chunks[std::size_t(index >> ChunkShift)]; }
    const ChunkData& Chunk(int index) const { return *m_chunks[std::size_t(index >> ChunkShift)]; }
    // Room for record m_count, growing the last chunk or adding one.
    void MakeRoom();
    // Every record keeps at least `values` values from now on.
    void Widen(int values);
    void WidenFor(const int32_t* block);
    void MoveRecord(int from, int to);

    std::vector<std::unique_ptr<ChunkData>> m_chunks;
    int m_count = 0;
    int m_width = 0;
};

} // namespace legacy
