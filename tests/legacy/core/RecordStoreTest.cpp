// The pack document's records as it keeps them: every record reads back with
// its values and with the row the integrator gave it, whatever was appended,
// replaced, deleted or computed again, across the ends of the store's
// chunks; and a pack costs at most one and a half times its file's bytes.
#include "TestSupport.h"
#include "LegacyFixture.h"

#include "LegacyAkkuDataHd.h"
#include "LegacyRecordStore.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace {

using kvtest::LegacyTest;
using namespace legacy;

using kvtest::HeapBytesInUse;

// Records of every length the program makes, with values missing now and
// then, negative currents, times that step back, and a short record that
// holds a value behind its length.
TAkkuData Make(int i)
{
    static const int lengths[] = {16, 20, 48, 52, 76, 76, 48, 20};
    TAkkuData r(lengths[i % 8]);
    int32_t* v = r.GetValues();
    v[Rec::Time] = i * 10 - (i % 13 == 12 ? 50 : 0);
    v[Rec::Voltage] = i % 11 == 5 ? NoValue : 11000 + (i * 37) % 2000;
    v[Rec::Current] = i % 17 == 3 ? NoValue : 1500 - (i * 13) % 3000;
    v[Rec::Temperature] = i % 9 == 4 ? NoValue : 20 + i % 15;
    for (int k = 0; k < r.GetCellCount() && k < 14; ++k)
        v[Rec::CellSlot(k)] = 3500 + (i * 7 + k) % 400;
    if (r.GetLength() == 48 || r.GetLength() == 76)
        v[Rec::Voltage12] = i % 3 == 0 ? NoValue : 12000 + i % 500;
    if (i % 8 == 0)
        v[Rec::CellSlot(2)] = 3650;
    return r;
}

// The records as the document kept them whole: each row the header's after
// the record went through its integrator.
struct WholeRecords {
    explicit WholeRecords(int pack) : header(pack), pack(pack) {}
    void Compute(TAkkuData& r)
    {
        header.Add(r.GetValues());
        r.GetClw() = header.GetClw();
        r.GetClw().cellCount = r.GetCellCount();
        r.GetClw().pack = pack;
    }
    void Append(const TAkkuData& r)
    {
        records.push_back(r);
        Compute(records.back());
    }
    void Set(const TAkkuData& r, int i)
    {
        records[std::size_t(i)] = r;
        Compute(records[std::size_t(i)]);
    }
    void Erase(int i) { records.erase(records.begin() + i); }
    void RecomputeAll()
    {
        header.ResetIntegration();
        for (TAkkuData& r : records)
            Compute(r);
    }

    TAkkuDataHd header;
    int pack;
    std::vector<TAkkuData> records;
};

// A new document of output 2 and the records it should hold, changed alike.
struct DocAndWhole {
    DocAndWhole() : doc(NewDocument()), whole(2) {}
    static std::unique_ptr<TDrawDocument> NewDocument()
    {
        PackBeingStarted = 2;
        auto doc = std::make_unique<TDrawDocument>();
        PackBeingStarted = 0;
        EXPECT_TRUE(doc->OnNewDocument());
        return doc;
    }
    void Append(const TAkkuData& r)
    {
        doc->AddRecord(r);
        whole.Append(r);
    }
    void Set(const TAkkuData& r, int i)
    {
        doc->SetRecord(r, i);
        whole.Set(r, i);
    }

    std::unique_ptr<TDrawDocument> doc;
    WholeRecords whole;
};

void ExpectSame(TDrawDocument& doc, const WholeRecords& whole, const char* step)
{
    ASSERT_EQ(doc.GetRecordCount(), int(whole.records.size())) << step;
    for (int i = 0; i < doc.GetRecordCount(); ++i) {
        const TAkkuData& want = whole.records[std::size_t(i)];
        const auto got = doc.GetRecord(i);
        ASSERT_TRUE(got) << step << " " << i;
        ASSERT_EQ(got->GetLength(), want.GetLength()) << step << " " << i;
        for (int k = 0; k < Rec::Count; ++k)
            ASSERT_EQ(got->GetValue(k), want.GetValue(k)) << step << " record " << i << " value " << k;
        const TAkkuDataClw row = got->GetClw();
        const TAkkuDataClw& wantRow = want.GetClw();
        ASSERT_EQ(row.cellCount, wantRow.cellCount) << step << " " << i;
        ASSERT_EQ(row.pack, wantRow.pack) << step << " " << i;
        ASSERT_EQ(row.status, wantRow.status) << step << " " << i;
        for (int c = 0; c < TAkkuDataClw::Count; ++c)
            ASSERT_EQ(row.v[c], wantRow.v[c]) << step << " record " << i << " column " << c;
    }
}

TEST_F(LegacyTest, RecordsReadAsTheIntegratorGaveThemThroughEveryChange)
{
    DocAndWhole both;
    TDrawDocument& doc = *both.doc;
    WholeRecords& whole = both.whole;
    int made = 0;
    const auto append = [&](int count) {
        for (int k = 0; k < count; ++k, ++made)
            both.Append(Make(made));
    };
    // Three chunks and a part.
    append(3 * TPackRecordStore::ChunkRecords + 100);
    ExpectSame(doc, whole, "appended");

    for (int i : {5, TPackRecordStore::ChunkRecords, doc.GetRecordCount() - 1})
        both.Set(Make(made + i), i);
    ExpectSame(doc, whole, "replaced");

    // Deletions at the start, at the ends of chunks and at the end: what
    // stays keeps the row it had.
    for (int at : {0, TPackRecordStore::ChunkRecords - 1, TPackRecordStore::ChunkRecords,
                   2 * TPackRecordStore::ChunkRecords - 1, -1}) {
        const int i = at < 0 ? doc.GetRecordCount() - 1 : at;
        doc.DeleteRecord(i);
        whole.Erase(i);
    }
    ExpectSame(doc, whole, "deleted");
    append(40);
    ExpectSame(doc, whole, "appended after deletions");

    EXPECT_EQ(doc.RecomputeAll(), int(whole.records.size()));
    whole.RecomputeAll();
    ExpectSame(doc, whole, "computed again");

    // Cleared, the store starts again with records of 16 bytes.
    doc.Clear();
    EXPECT_EQ(doc.GetRecordCount(), 0);
    WholeRecords fresh(2);
    for (int i = 0; i < 3; ++i) {
        TAkkuData r(16);
        r.GetValues()[Rec::Time] = i;
        r.GetValues()[Rec::Voltage] = 12000;
        doc.AddRecord(r);
        fresh.Append(r);
    }
    ExpectSame(doc, fresh, "cleared");
}

// A store of short records keeps few values of each; a record that reaches
// further, appended or put in the place of another, widens it: it keeps
// every value, and the records before it, in every chunk, keep theirs.
TEST_F(LegacyTest, ARecordWiderThanTheStoreKeepsEveryValue)
{
    struct Case {
        const char* what;
        int shortRecords;
        int replaced; // -1: the wide record is appended
    };
    const Case cases[] = {
        {"appended", 10, -1},
        {"in the place of another", 10, 4},
        {"appended behind a full chunk", TPackRecordStore::ChunkRecords + 10, -1},
        {"in the place of a record of the first chunk", TPackRecordStore::ChunkRecords + 10, 3},
    };
    const auto shortRecord = [](int i) {
        TAkkuData r(16);
        r.GetValues()[Rec::Time] = i * 10;
        r.GetValues()[Rec::Voltage] = 11000 + i % 500;
        r.GetValues()[Rec::Current] = 1500;
        return r;
    };
    TAkkuData wide(Rec::MaxLength);
    for (int k = 0; k < Rec::Count; ++k)
        wide.GetValues()[k] = 3000 + 17 * k;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocAndWhole both;
        int i = 0;
        for (; i < c.shortRecords; ++i)
            both.Append(shortRecord(i));
        wide.GetValues()[Rec::Time] = (c.replaced < 0 ? i : c.replaced) * 10;
        if (c.replaced < 0)
            both.Append(wide);
        else
            both.Set(wide, c.replaced);
        for (int k = 0; k < 3; ++k, ++i)
            both.Append(shortRecord(i + 1));
        ExpectSame(*both.doc, both.whole, c.what);
    }
}

// A charge that ends keeps no room for records that will not come (each
// charge of a long day is a pack of its own); its pack still takes records
// (the user's edits), growing again past the end of a chunk.
TEST_F(LegacyTest, AFinishedPackGivesBackTheRoomForMoreRecords)
{
    DocAndWhole both;
    constexpr int Charge = 300;
    for (int i = 0; i < Charge; ++i)
        both.Append(Make(i));
    const TPackRecordStore& store = both.doc->GetStore();
    const std::size_t growing = store.MemoryBytes();
    both.doc->FinishOnline("", true);
    EXPECT_LE(store.MemoryBytes(), Charge * store.BytesPerRecord() + 1024) << "while it grew: " << growing;
    ExpectSame(*both.doc, both.whole, "finished");
    for (int i = Charge; i < TPackRecordStore::ChunkRecords + 50; ++i)
        both.Append(Make(i));
    ExpectSame(*both.doc, both.whole, "appended after");
}

TEST_F(LegacyTest, APackKeepsAtMostOneAndAHalfTimesItsFileBytesPerRecord)
{
    constexpr int Records = 100000;
    TDrawDocument doc;
    ASSERT_TRUE(doc.OnNewDocument());
    TAkkuData r(76);
    int32_t* v = r.GetValues();
    const std::size_t before = HeapBytesInUse();
    for (int i = 0; i < Records; ++i) {
        v[Rec::Time] = i;
        v[Rec::Voltage] = 16000 + i % 3000;
        v[Rec::Current] = 2000;
        v[Rec::Temperature] = 25;
        for (int k = 0; k < 14; ++k)
            v[Rec::CellSlot(k)] = 3500 + k + i % 300;
        v[Rec::Voltage12] = 16010;
        doc.AddRecord(r);
    }
    const double perRecord = double(HeapBytesInUse() - before) / Records;
    EXPECT_LE(perRecord, 1.5 * 76) << perRecord;
    EXPECT_EQ(doc.GetRecord(Records - 1)->GetValue(Rec::CellSlot(13)), 3513 + (Records - 1) % 300);
}

} // namespace
