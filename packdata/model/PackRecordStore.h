#pragma once
// The records of a pack document, kept compact. A record keeps the values of
// its block up to the store's width (the values behind it are those of a new
// record), its length and its flag character (both once per chunk while all
// of a chunk's records share them). The five computed columns that only an
// integrator can give (charge, energy, the two averages, the slope) are not
// kept: the store keeps the integrator's state before every 64th record and
// wherever the state did not follow from the record before (another time
// base, totals recomputed, a record deleted), and runs the records from there
// again when a row is asked for, which gives the same results bit for bit.
// Every other column is derived from the values, exactly as the integrator
// writes it. Records lie in chunks of a fixed count: appending never moves a
// record and allocates nothing per record.

#include "AkkuData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

// The columns of a computed row that cannot be derived from the record's own
// values, as the integrator leaves them after the record.
struct CAkkuDataTotals
{
    double C = 0.0;        // charge, mAh
    double E = 0.0;        // energy, mWh
    int32_t Uavg = 0;      // mV
    int32_t U12avg = 0;    // mV (shown only while the record has a U12)
    int32_t slope = 0;     // mV/s

    static CAkkuDataTotals From(const CAkkuKapState& kap)
    {
        return {kap.m_C, kap.m_E, kap.m_Uavg, kap.m_U12avg, kap.m_slope};
    }
};

// Computed rows read column by column: the records of a pack document, or any
// other table of rows (the diagram's full repaint reads them this way).
class CPackRows
{
public:
    virtual ~CPackRows() = default;
    virtual int GetRowCount() const = 0;
    // Column `column` (0..35) of the rows first .. first + count - 1.
    virtual void ReadColumn(int column, int first, int count, double* out) const = 0;
};

class CPackRecordStore;

// One stored record, read like a CAkkuData whose row is handed out by value.
// It behaves like a pointer to the record: null when there is none, and valid
// while the record stands in its store.
class CAkkuDataRef
{
public:
    CAkkuDataRef() = default;
    CAkkuDataRef(std::nullptr_t) {}
    CAkkuDataRef(const CPackRecordStore* store, int index) : m_store(store), m_index(index) {}

    explicit operator bool() const { return m_store != nullptr; }
    bool operator==(std::nullptr_t) const { return m_store == nullptr; }
    bool operator==(const CAkkuDataRef& o) const { return m_store == o.m_store && m_index == o.m_index; }
    const CAkkuDataRef* operator->() const { return this; }
    const CAkkuDataRef& operator*() const { return *this; }

    int GetIndex() const { return m_index; }
    int32_t GetLength() const;
    // (length - 16) / 4 - 1, as CAkkuData counts them.
    int GetCellCount() const { return (GetLength() - 16) / 4 - 1; }
    int32_t GetValue(int index) const;
    // The 28 values, valid while this reference lives.
    const int32_t* GetValues() const;
    void CopyValues(int32_t* out) const;
    CAkkuDataClw GetRow() const;
    // One column of the row, without building the rest.
    double GetColumn(int column) const;
    CAkkuDataTotals GetTotals() const;

private:
    const CPackRecordStore* m_store = nullptr;
    int m_index = 0;
    mutable bool m_haveValues = false;
    mutable int32_t m_values[PackRecord::ValueCount];
};

class CPackRecordStore : public CPackRows
{
public:
    // Records per chunk (a power of two).
    static constexpr int ChunkShift = 12;
    static constexpr int ChunkRecords = 1 << ChunkShift;
    // At most this many records lie between two kept integrator states.
    static constexpr int CheckpointSpacing = 64;

    CPackRecordStore() = default;
    CPackRecordStore(const CPackRecordStore&) = delete;
    CPackRecordStore& operator=(const CPackRecordStore&) = delete;
    ~CPackRecordStore() override = default;

    // The values of a record that was never written: those of a new record.
    static const int32_t* DefaultBlock();
    // The number of leading values of a 28-value block that differ from the
    // defaults at or after their place (the values a store must keep).
    static int Extent(const int32_t* block);

    int GetCount() const { return m_count; }
    // Values kept per record (0..28).
    int GetWidth() const { return m_width; }
    // Bytes of memory per record, as the store lays them out now.
    size_t BytesPerRecord() const { return BytesPerRecord(m_width); }
    static size_t BytesPerRecord(int width);

    // Appends a record that an integrator has just run: `before` is its state
    // before the record, `after` its state after it.
    void Append(const int32_t* block, int32_t length, char flag, const CAkkuKapInputs& before,
                const CAkkuKapState& after);
    // Appends a record whose totals no integrator gave (a document without a
    // header keeps what the record's row brought).
    void AppendWithTotals(const int32_t* block, int32_t length, char flag, const CAkkuDataTotals& totals);
    // At least `values` values per record from now on (more values move every
    // record once; a store never narrows until it is cleared).
    void Widen(int values);
    // Room at the end for records of exactly the store's width, all in one
    // chunk: their values start at the result, `room` records fit. Nothing
    // is part of the store before CommitTail.
    int32_t* ReserveTail(int wanted, int& room);
    // The first `count` records of the reserved room join the store with one
    // length and flag; `kap` integrates them in order and stands after the
    // last of them, with that record's results, when it returns.
    void CommitTail(int count, int32_t length, char flag, CAkkuKap& kap);
    void Erase(int index);
    // Frees every record; the width starts again at 0.
    void Clear();
    // Room in the chunk list for this many records.
    void Reserve(size_t records);

    int32_t GetValue(int index, int k) const;
    void CopyBlock(int index, int32_t* out) const;   // 28 values
    int32_t GetLength(int index) const;
    void SetLength(int index, int32_t length);
    void SetAllLengths(int32_t length);
    char GetFlag(int index) const;
    CAkkuDataTotals GetTotals(int index) const;
    double GetColumn(int index, int column) const;
    // The record's computed row: the derived columns, its totals, its flag;
    // cell slots, output and time base 0, status blank (a stored row is the
    // pack header's).
    void FillRow(int index, CAkkuDataClw& row) const;

    // The values of chunk c (GetWidth() per record) and how many records it holds.
    int GetChunkCount() const { return int(m_chunks.size()); }
    const int32_t* GetChunkValues(int c, int& records) const;
    // Integrator states kept (for the memory they take).
    int GetCheckpointCount() const { return int(m_checkpoints.size()); }

    // CPackRows
    int GetRowCount() const override { return m_count; }
    void ReadColumn(int column, int first, int count, double* out) const override;

    // Read like a list of records.
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = CAkkuDataRef;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = CAkkuDataRef;
        const_iterator() = default;
        const_iterator(const CPackRecordStore* s, int i) : m_s(s), m_i(i) {}
        CAkkuDataRef operator*() const { return CAkkuDataRef(m_s, m_i); }
        CAkkuDataRef operator[](difference_type n) const { return CAkkuDataRef(m_s, m_i + int(n)); }
        const_iterator& operator++() { ++m_i; return *this; }
        const_iterator operator++(int) { const_iterator t = *this; ++m_i; return t; }
        const_iterator& operator--() { --m_i; return *this; }
        const_iterator operator--(int) { const_iterator t = *this; --m_i; return t; }
        const_iterator& operator+=(difference_type n) { m_i += int(n); return *this; }
        const_iterator& operator-=(difference_type n) { m_i -= int(n); return *this; }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_i - b.m_i; }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }
        auto operator<=>(const const_iterator& o) const { return m_i <=> o.m_i; }

    private:
        const CPackRecordStore* m_s = nullptr;
        int m_i = 0;
    };
    size_t size() const { return size_t(m_count); }
    bool empty() const { return m_count == 0; }
    CAkkuDataRef operator[](size_t index) const { return CAkkuDataRef(this, int(index)); }
    CAkkuDataRef front() const { return CAkkuDataRef(this, 0); }
    CAkkuDataRef back() const { return CAkkuDataRef(this, m_count - 1); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_count); }

private:
    struct ChunkData
    {
        int capacity = 0;
        std::unique_ptr<int32_t[]> values;   // capacity x width
        // The length and flag of every record while all records of the chunk
        // share them; per record once they differ.
        int32_t length = 0;
        char flag = 0;
        std::unique_ptr<int32_t[]> lengths;
        std::unique_ptr<char[]> flags;

        void Allocate(int records, int width);
        // Moves the first `count` records into a chunk of the given capacity and width.
        void Regrow(int records, int width, int oldWidth, int count);
        void PutLength(int slot, int held, int32_t value);
        void PutFlag(int slot, int held, char value);
    };

    // The integrator's state before record `index`.
    struct Checkpoint
    {
        int index;
        CAkkuKapInputs before;
    };
    static int Slot(int index) { return index & (ChunkRecords - 1); }
    ChunkData& Chunk(int index) { return *m_chunks[size_t(index >> ChunkShift)]; }
    const ChunkData& Chunk(int index) const { return *m_chunks[size_t(index >> ChunkShift)]; }
    // Records held by the chunk of `index`.
    int HeldInChunkOf(int index) const;
    // A free slot for record m_count, growing or adding a chunk when needed.
    void MakeRoom(int records);
    void MoveRecord(int from, int to);
    void StoreValues(const int32_t* block, int32_t length, char flag);
    // A state is kept before record m_count when it does not follow from the
    // record before or the last kept one lies far enough back.
    void KeepStateBefore(const CAkkuKapInputs& before);
    // The totals given with a record, or null.
    const CAkkuDataTotals* GivenTotals(int index) const;
    // The last kept state at or before `index` (null when none).
    const Checkpoint* CheckpointAtOrBefore(int index) const;
    // The integrator after record `index` (with its results), from the
    // nearest kept state or from the last record asked for.
    const CAkkuKapState& StateAfter(int index) const;
    // Columns C, E, Uavg, slope and U12avg of records first .. end - 1.
    void ReadTotalsColumn(int column, int first, int end, double* out) const;

    std::vector<std::unique_ptr<ChunkData>> m_chunks;
    int m_count = 0;
    int m_width = 0;
    std::vector<Checkpoint> m_checkpoints;                    // by index
    std::vector<std::pair<int, CAkkuDataTotals>> m_given;     // by index
    // The state after the last record appended, while the next one may
    // follow from it.
    bool m_chained = false;
    CAkkuKapInputs m_tailAfter{};
    // The last record asked for and the integrator after it.
    mutable int m_walkIndex = -1;
    mutable CAkkuKap m_walk;
};
