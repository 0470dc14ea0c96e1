// The compact records of a pack document: what they hand out must be what a
// record with its own 28 values and a full row would hand out.
#include "PackDocFixture.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using Block = std::array<int32_t, PackRecord::ValueCount>;

// A record as the old representation kept it: the whole block, the length
// and the row the header's integrator wrote (with the record's own flag).
struct Expected
{
    Block values;
    int32_t length;
    CAkkuDataClw row;
};

// Random records: lengths of every kind, values with gaps, extreme integers,
// times in seconds (also NaN), controller values, and, now and then, values
// behind the record's own length (which a later, longer length writes).
class RecordMaker
{
public:
    explicit RecordMaker(unsigned seed) : m_rng(seed) {}

    CAkkuData Next(int index)
    {
        static const int lengths[] = {16, 20, 48, 52, 76, 112, 50, 0};
        const int length = lengths[Pick(0, 7)];
        CAkkuData r(length);
        const int own = std::min(length, 112) / 4;
        for (int k = 0; k < own; ++k)
            r.SetValue(k, Value());
        r.SetValue(PackRecord::Ticks, index);
        // Behind the length the values are usually a new record's; the later
        // records reach further, so the store widens part of the way through.
        if (index > 3000 && Pick(0, 20) == 0) {
            for (int k = own; k < PackRecord::ValueCount; ++k)
                if (Pick(0, 2) == 0)
                    r.SetValue(k, Value());
        }
        if (Pick(0, 30) == 0)
            r.SetTimeSec(Pick(0, 1) ? index * 0.1 : std::numeric_limits<double>::quiet_NaN());
        r.GetRow().flag = Pick(0, 3) == 0 ? 'i' : char(Pick(0, 255));
        r.GetRow().status = 'X';   // the stored row has the header's, never this
        r.GetRow().output = 2;
        r.GetRow().cellSlots = 14;
        return r;
    }

private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    int32_t Value()
    {
        switch (Pick(0, 12)) {
        case 0: return NoValueMarker;
        case 1: return std::numeric_limits<int32_t>::min();
        case 2: return std::numeric_limits<int32_t>::max();
        case 3: return 0;
        default: return Pick(-20000, 60000);
        }
    }
    std::mt19937 m_rng;
};

void ExpectSameRow(const CAkkuDataClw& got, const CAkkuDataClw& want, int index)
{
    // Bit for bit, so a NaN time compares too.
    EXPECT_EQ(std::memcmp(got.col, want.col, sizeof got.col), 0) << "record " << index;
    EXPECT_EQ(got.flag, want.flag) << index;
    EXPECT_EQ(got.status, ' ') << index;
    EXPECT_EQ(got.output, 0) << index;
    EXPECT_EQ(got.cellSlots, 0) << index;
    EXPECT_EQ(got.timebase.GetSeconds(), 0.0) << index;
}

class PackRecordStoreTest : public PackDocFixture
{
protected:
    // Appends n random records and keeps what the old representation would hold.
    void Fill(CTessarinDoc& doc, int n, unsigned seed = 5)
    {
        RecordMaker maker(seed);
        CAkkuKap kap;
        for (int i = 0; i < n; ++i) {
            const CAkkuData r = maker.Next(i);
            Expected e;
            r.CopyValues(e.values.data());
            e.length = r.GetLength();
            kap.AddSample(e.values.data(), e.row);
            e.row.flag = r.GetRow().flag;
            expected.push_back(e);
            doc.AddRecord(r, TRUE);
        }
    }
    void ExpectRecords(const CTessarinDoc& doc)
    {
        ASSERT_EQ(doc.GetRecordCount(), int(expected.size()));
        for (int i = 0; i < doc.GetRecordCount(); ++i) {
            const CAkkuDataRef r = doc.GetRecord(i);
            ASSERT_TRUE(r);
            const Expected& e = expected[size_t(i)];
            EXPECT_EQ(std::memcmp(r->GetValues(), e.values.data(), sizeof e.values), 0) << "record " << i;
            EXPECT_EQ(r->GetLength(), e.length) << i;
            ExpectSameRow(r->GetRow(), e.row, i);
        }
    }
    std::vector<Expected> expected;
};

} // namespace

TEST_F(PackRecordStoreTest, StoredRecordsHandOutTheirValuesAndTheIntegratorsRows)
{
    auto doc = NewDoc(0);
    Fill(*doc, 9000);   // three chunks
    ExpectRecords(*doc);
    // The store widened on its way: early records keep what they had.
    EXPECT_EQ(doc->GetRecordList().GetWidth(), PackRecord::ValueCount);

    // Column by column, over ranges that cross chunks, as the full repaint reads them.
    const CPackRows& rows = doc->GetRecordList();
    std::vector<double> column(5000);
    for (int c = 0; c < CAkkuDataClw::ColumnCount; ++c) {
        for (const auto& [first, count] : {std::pair{0, 1}, std::pair{4090, 10}, std::pair{3000, 5000}}) {
            rows.ReadColumn(c, first, count, column.data());
            for (int r = 0; r < count; ++r) {
                const double want = expected[size_t(first + r)].row.col[c];
                const double one = doc->GetRecord(first + r)->GetColumn(c);
                EXPECT_EQ(std::memcmp(&column[size_t(r)], &want, sizeof want), 0)
                    << "column " << c << ", record " << first + r;
                EXPECT_EQ(std::memcmp(&one, &want, sizeof want), 0) << "column " << c << ", record " << first + r;
            }
        }
    }
}

TEST_F(PackRecordStoreTest, DeletingAndClearingKeepTheOrderAndFreeTheChunks)
{
    auto doc = NewDoc(0);
    Fill(*doc, 8200);
    for (int index : {8199, 4096, 4095, 100, 0}) {
        doc->DeleteRecord(index);
        expected.erase(expected.begin() + index);
    }
    ExpectRecords(*doc);
    // Out of range: nothing happens.
    doc->DeleteRecord(doc->GetRecordCount());
    doc->DeleteRecord(-1);
    EXPECT_EQ(doc->GetRecordCount(), 8195);

    while (doc->GetRecordCount() > 4096) {
        doc->DeleteRecord(doc->GetRecordCount() - 2);
        expected.erase(expected.end() - 2);
    }
    EXPECT_EQ(doc->GetRecordList().GetChunkCount(), 1);
    ExpectRecords(*doc);

    doc->ClearRecords();
    EXPECT_EQ(doc->GetRecordCount(), 0);
    EXPECT_EQ(doc->GetRecordList().GetChunkCount(), 0);
    EXPECT_EQ(doc->GetRecordList().GetWidth(), 0);
    expected.clear();
    Fill(*doc, 10, 9);
    ExpectRecords(*doc);
}

TEST_F(PackRecordStoreTest, ALongPackSavesAndLoadsToTheSameBytesAndRows)
{
    // A file of 76-byte records across several chunks, with a cut last record.
    auto doc = NewDoc(1);
    RecordMaker maker(3);
    for (int i = 0; i < 9000; ++i) {
        CAkkuData r = maker.Next(i);
        r.SetLength(76);
        doc->AddRecord(r, TRUE);
    }
    const std::string path = (kvtest::TempPath("store") + "/long.ak1").toStdString();
    ASSERT_TRUE(doc->OnSaveDocument(path));
    std::vector<char> bytes;
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    ASSERT_EQ(bytes.size(), 766u + 9000u * 76u);
    {
        FILE* f = std::fopen(path.c_str(), "ab");
        std::fwrite("\x01\x02\x03", 1, 3, f);   // a record cut short
        std::fclose(f);
    }
    auto loaded = NewDoc(0, 0, false);
    ASSERT_TRUE(loaded->OnOpenDocument(path));
    ASSERT_EQ(loaded->GetRecordCount(), 9000);
    // Loading integrates every record again with the file's header: the rows
    // are the integrator's over the records as the file holds them.
    CAkkuKap kap;
    for (int i = 0; i < 9000; ++i) {
        const CAkkuDataRef r = loaded->GetRecord(i);
        Block values;
        std::copy(CPackRecordStore::DefaultBlock(), CPackRecordStore::DefaultBlock() + PackRecord::ValueCount,
                  values.begin());
        std::memcpy(values.data(), bytes.data() + 766 + size_t(i) * 76, 76);
        ASSERT_EQ(std::memcmp(r->GetValues(), values.data(), sizeof values), 0) << i;
        CAkkuDataClw row;
        kap.AddSample(values.data(), row);
        row.flag = 0;
        ExpectSameRow(r->GetRow(), row, i);
    }
    const std::string again = (kvtest::TempPath("store") + "/again.ak1").toStdString();
    ASSERT_TRUE(loaded->OnSaveDocument(again));
    FILE* f = std::fopen(again.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<char> back(bytes.size() + 1);
    EXPECT_EQ(std::fread(back.data(), 1, back.size(), f), bytes.size());
    std::fclose(f);
    back.resize(bytes.size());
    EXPECT_EQ(back, bytes);
}

// The engine's integrator and the header's take the same records; the header
// takes over the engine's results only while it stands where the engine stood.
TEST_F(PackRecordStoreTest, AnIntegrationIsTakenOverOnlyFromTheSameState)
{
    struct Case
    {
        const char* name;
        double engineTimebase;   // the header's stays 0
        bool recomputeHalfway;   // a record deleted, the header's totals run again
    };
    for (const Case& c : {Case{"in step", 0.0, false}, Case{"another time base", 0.5, false},
                          Case{"a record deleted and the totals recomputed halfway", 0.0, true}}) {
        SCOPED_TRACE(c.name);
        auto shared = NewDoc(0), plain = NewDoc(0);
        CAkkuKap engine;
        engine.m_timebase = CTimebase(c.engineTimebase);
        RecordMaker maker(17);
        for (int i = 0; i < 200; ++i) {
            CAkkuData r = maker.Next(i);
            r.SetValue(PackRecord::Voltage, 12000 + i);
            r.SetValue(PackRecord::Current, 3600);
            r.SetTimeSec(NoValueMarkerD);
            const CAkkuKapInputs before = engine.Inputs();
            CAkkuDataClw row = r.GetRow();
            engine.AddSample(r.GetValues(), row);
            shared->AddRecord(r.GetValues(), r.GetLength(), row, TRUE, &before, &engine);
            plain->AddRecord(r, TRUE);
            if (c.recomputeHalfway && i == 100) {
                for (CTessarinDoc* doc : {shared.get(), plain.get()}) {
                    doc->DeleteRecord(50);
                    doc->RecomputeTotals();
                }
            }
        }
        ASSERT_EQ(shared->GetRecordCount(), plain->GetRecordCount());
        for (int i = 0; i < shared->GetRecordCount(); ++i)
            ExpectSameRow(shared->GetRecord(i)->GetRow(), plain->GetRecord(i)->GetRow(), i);
        ExpectSameRow(shared->GetHeader()->Row(), plain->GetHeader()->Row(), -1);
        // A tick is a second; the last record stands 199 ticks after the first.
        EXPECT_NEAR(shared->GetHeader()->Row().col[CAkkuDataClw::ColC], 199.0, 1e-9);
    }
}

// The rows stay what the header's integrator gave when each record came,
// whatever happened to the integrator between records: another time base,
// the totals recomputed, records deleted before, between and after such
// places, records kept by a document without a header. Read one by one, in
// any order, and column by column.
TEST_F(PackRecordStoreTest, RowsKeepTheirTotalsAcrossEveryChangeOfTheIntegrator)
{
    auto doc = NewDoc(1);
    RecordMaker maker(23);
    CAkkuKap kap;   // the header's integrator, as the document runs it
    std::vector<CAkkuData> kept;
    auto add = [&](int i) {
        CAkkuData r = maker.Next(i);
        r.SetLength(76);
        r.SetValue(PackRecord::Current, 1000 + i % 700);
        Expected e;
        r.CopyValues(e.values.data());
        e.length = r.GetLength();
        kap.AddSample(e.values.data(), e.row);
        e.row.flag = r.GetRow().flag;
        expected.push_back(e);
        kept.push_back(r);
        doc->AddRecord(r, TRUE);
    };
    for (int i = 0; i < 300; ++i)
        add(i);
    for (double tb : {0.5, 2.0, 0.1}) {
        const CTimebase t(tb);
        doc->SetTimebase(&t);
        kap.m_timebase = t;
        for (int i = 0; i < 150; ++i)
            add(int(expected.size()));
    }
    // The totals run again over every record: the integrator stands elsewhere.
    doc->RecomputeTotals();
    {
        const CTimebase tb = kap.m_timebase;
        kap.Reset();
        kap.m_timebase = tb;
        CAkkuDataClw scratch;
        for (const Expected& e : expected)
            kap.AddSample(e.values.data(), scratch);
    }
    for (int i = 0; i < 200; ++i)
        add(int(expected.size()));
    for (int index : {int(expected.size()) - 1, 760, 749, 450, 300, 299, 64, 63, 0}) {
        doc->DeleteRecord(index);
        expected.erase(expected.begin() + index);
    }
    // The last record went: the next one follows from the integrator, not
    // from the record now last.
    for (int i = 0; i < 70; ++i)
        add(int(expected.size()));
    ExpectRecords(*doc);

    // Backwards, one by one, so that no record is read right after the one before.
    for (int i = doc->GetRecordCount() - 1; i >= 0; i -= 7)
        ExpectSameRow(doc->GetRecord(i)->GetRow(), expected[size_t(i)].row, i);
    const CPackRows& rows = doc->GetRecordList();
    std::vector<double> column(size_t(doc->GetRecordCount()));
    for (int c : {int(CAkkuDataClw::ColC), int(CAkkuDataClw::ColE), int(CAkkuDataClw::ColUavg),
                  int(CAkkuDataClw::ColSlope), int(CAkkuDataClw::ColU12avg)}) {
        for (const auto& [first, count] : {std::pair{0, doc->GetRecordCount()}, std::pair{297, 160}, std::pair{5, 1}}) {
            rows.ReadColumn(c, first, count, column.data());
            for (int r = 0; r < count; ++r) {
                const double want = expected[size_t(first + r)].row.col[c];
                EXPECT_EQ(std::memcmp(&column[size_t(r)], &want, sizeof want), 0)
                    << "column " << c << ", record " << first + r;
            }
        }
    }
}

// A column read over a range leaves the integrator after the range's last
// row, where the next row asked for starts: that row is run whole, so its
// averages and slope are its own even where the column needed only the sums.
TEST_F(PackRecordStoreTest, AColumnReadLeavesTheLastRowOfItsRangeWhole)
{
    auto doc = NewDoc(0);
    Fill(*doc, 300, 11);
    const CPackRows& rows = doc->GetRecordList();
    std::vector<double> column(200);
    for (int c : {int(CAkkuDataClw::ColC), int(CAkkuDataClw::ColE), int(CAkkuDataClw::ColU12avg)}) {
        // Within the states kept every 64 records, and across some of them.
        for (const auto& [first, count] : {std::pair{3, 40}, std::pair{60, 200}, std::pair{250, 50}}) {
            rows.ReadColumn(c, first, count, column.data());
            const int last = first + count - 1;
            SCOPED_TRACE(testing::Message() << "column " << c << ", records " << first << " to " << last);
            ExpectSameRow(doc->GetRecord(last)->GetRow(), expected[size_t(last)].row, last);
        }
    }
}

// A document without a header keeps the totals each record's row brought.
TEST_F(PackRecordStoreTest, RecordsWithoutAHeaderKeepTheTotalsTheyBrought)
{
    auto doc = NewDoc(0, 0, false);
    for (int i = 0; i < 100; ++i) {
        CAkkuData r(48);
        r.SetValue(PackRecord::Ticks, i);
        r.SetValue(PackRecord::Voltage, 12000);
        r.GetRow().col[CAkkuDataClw::ColC] = i * 1.5;
        r.GetRow().col[CAkkuDataClw::ColE] = i * 2.5;
        r.GetRow().col[CAkkuDataClw::ColUavg] = 11000 + i;
        r.GetRow().col[CAkkuDataClw::ColSlope] = -i;
        doc->AddRecord(r, TRUE);
    }
    doc->DeleteRecord(10);
    const CPackRecordStore& store = doc->GetRecordList();
    ASSERT_EQ(store.GetCount(), 99);
    for (int i : {0, 9, 10, 50, 98}) {
        const int was = i < 10 ? i : i + 1;
        const CAkkuDataTotals t = store.GetTotals(i);
        EXPECT_EQ(t.C, was * 1.5) << i;
        EXPECT_EQ(t.E, was * 2.5) << i;
        EXPECT_EQ(t.Uavg, 11000 + was) << i;
        EXPECT_EQ(t.slope, -was) << i;
    }
}
