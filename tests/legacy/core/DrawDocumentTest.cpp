/*
 * Tests the pack document. It covers reading pack files by the magic and value count in their
 * header, reading version-82 files whose records start at 596 and re-saving them in the 766-byte
 * layout, and committing by writing beside the file. It also covers titles and proposed names of
 * online, replayed and finished documents, view notifications and the CSV export. PackBytes builds
 * files byte by byte, Block builds one record's 19 values, and the fixture's Open reports whether
 * opening worked. Tests that make online documents set PresetFlags and PackBeingStarted only
 * around the constructor.
 */
#include "LegacyFixture.h"

#include "LegacyAkkuDataHd.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

using kvtest::LegacyTest;
using kv::RecordingUiServices;
using namespace legacy;

// A pack file built byte by byte: header fields at their offsets, then records.
struct PackBytes {
    // Starts as a 766-byte header of zeros; Record appends after it.
    std::string bytes = std::string(766, '\0');
    // Puts the magic at 0, the value count at 316, the date at 32, the time at 44, the top text at
    // 64 and the bottom text at 190.
    explicit PackBytes(const char* magic = "qz ozb 83", int16_t valueCount = 4)
    {
        std::memcpy(&bytes[0], magic, std::strlen(magic));
        SetValueCount(valueCount);
        std::memcpy(&bytes[32], "24.12.2025", 10);
        std::memcpy(&bytes[44], "18:30:05", 8);
        std::memcpy(&bytes[64], "top text", 8);
        std::memcpy(&bytes[190], "bottom text", 11);
    }
    void SetValueCount(int16_t n)
    {
        // Little-endian: the low byte goes to 316 and the high byte to 317.
        bytes[316] = char(n & 0xFF);
        bytes[317] = char((n >> 8) & 0xFF);
    }
    void Record(std::initializer_list<int32_t> values)
    {
        // Appends each value as four little-endian bytes, so a record of n values is 4n bytes.
        for (int32_t v : values)
            for (int b = 0; b < 4; ++b)
                bytes += char((uint32_t(v) >> (8 * b)) & 0xFF);
    }
};

// Returns 19 values, all NoValue except the time t, the voltage u, 1000 and 25 in slots 2 and 3,
// and cell k set to 3700 + k for the first cells cells; cell 13 thus holds 3713.
std::vector<int32_t> Block(int32_t t, int32_t u, int cells = 0)
{
    std::vector<int32_t> v(19, NoValue);
    v[0] = t;
    v[1] = u;
    v[2] = 1000;
    v[3] = 25;
    for (int k = 0; k < cells; ++k)
        v[std::size_t(Rec::CellSlot(k))] = 3700 + k;
    return v;
}

class LegacyDocument : public LegacyTest {
protected:
    // Returns the document even when opening fails, so a failed open can be checked for no
    // records; the path is set only on success.
    std::unique_ptr<TDrawDocument> Open(const std::string& path)
    {
        auto doc = std::make_unique<TDrawDocument>();
        opened = doc->OnOpenDocument(path) != FALSE;
        if (opened)
            doc->SetPathName(path, FALSE);
        return doc;
    }
    bool opened = false;
};

// Each case writes a file, opens it and checks the result, the record count, one message box on
// failure only, and whether the header was kept or replaced by a new empty one.
TEST_F(LegacyDocument, FilesReadAsTheirHeaderSays)
{
    struct Case {
        const char* what;
        PackBytes file;
        std::size_t cut;  // bytes dropped from the end
        bool opens;
        int records;
        bool newHeader = false; // a file without its header gets a new one
    };
    std::vector<Case> cases;
    {
        PackBytes f("qz ozb 83", 4);
        f.Record({1, 11000, 1000, 20});
        f.Record({2, 11001, 1000, 20});
        f.Record({3, 11002, 1000, 20});
        // Three 16-byte records minus the last 8 bytes: only the two whole records are read.
        cases.push_back({"766 bytes and 2.5 records", f, 8, true, 2});
    }
    {
        PackBytes f("qz ozb 83", 19);
        std::vector<int32_t> r = Block(7, 26700, 14);
        // 19 values of 4 bytes each are the 76 bytes of one record.
        f.bytes.append(reinterpret_cast<const char*>(r.data()), 76);
        cases.push_back({"a 14-cell record", f, 0, true, 1});
    }
    cases.push_back({"no magic", PackBytes("zz ozb 83"), 0, false, 0, true});
    cases.push_back({"shorter than its header", PackBytes(), 1, false, 0, true});
    // A value count above 19 is refused, but the header already read stays, so the top text
    // remains.
    cases.push_back({"a value count beyond the 19 values", PackBytes("qz ozb 83", 20), 0, false, 0});
    // Three values make 12-byte records, fewer than the 16 the reader needs.
    cases.push_back({"records shorter than 16 bytes", PackBytes("qz ozb 83", 3), 0, false, 0});
    {
        PackBytes f("qz ozb 84", 19);
        f.Record({5, 12000, 900, 21});
        cases.push_back({"another version reads 16-byte records", f, 0, true, 1});
    }
    for (const Case& c : cases) {
        // Message boxes are counted per case, so the recorder is cleared first.
        kvtest::Ui().Clear();
        const std::string path = Path("case.ak1");
        kvtest::WriteAll(path, c.file.bytes.substr(0, c.file.bytes.size() - c.cut));
        auto doc = Open(path);
        EXPECT_EQ(opened, c.opens) << c.what;
        EXPECT_EQ(doc->GetRecordCount(), c.records) << c.what;
        EXPECT_EQ(kvtest::Ui().CountOf(RecordingUiServices::Kind::MessageBox), c.opens ? 0 : 1) << c.what;
        EXPECT_EQ(doc->GetHeader()->GetTopText(), c.newHeader ? "" : "top text") << c.what;
    }
}

// Builds a version-82 file: the header cut to 596 bytes, two 16-byte records, then zero bytes.
// Because those zeros are part of the file, only at least two records are required.
TEST_F(LegacyDocument, AVersion82FileIsReadFrom596AndSavedAs83)
{
    PackBytes f("qz ozb 82", 0);
    f.bytes.resize(596);
    f.Record({10, 11100, 1500, 24});
    f.Record({20, 11200, 1500, 24});
    // 628 bytes so far plus 202 zeros makes 830 bytes.
    f.bytes.append(766 - f.bytes.size() + 64, '\0'); // long enough for a whole header
    const std::string path = Path("old.ak2");
    kvtest::WriteAll(path, f.bytes.substr(0, 596 + 32 + 170 + 64 + 32));
    auto doc = Open(path);
    ASSERT_TRUE(opened);
    ASSERT_GE(doc->GetRecordCount(), 2);
    EXPECT_EQ(doc->GetRecord(0)->GetValue(Rec::Time), 10);
    EXPECT_EQ(doc->GetRecord(1)->GetValue(Rec::Voltage), 11200);
    EXPECT_EQ(doc->GetHeader()->GetTopText(), "top text");
    EXPECT_EQ(std::string(doc->GetHeader()->Block().UnitTag(14)), ""); // fields from 596 on: a new header's
    const int records = doc->GetRecordCount();
    // A forced commit writes the version-83 magic, and reopening keeps the record count, the
    // values and the date at 32.
    ASSERT_TRUE(doc->Commit(true));
    const std::string saved = kvtest::ReadAll(path);
    EXPECT_EQ(saved.substr(0, 10), std::string("qz ozb 83\0", 10));
    auto again = Open(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(again->GetRecordCount(), records);
    EXPECT_EQ(again->GetRecord(1)->GetValue(Rec::Voltage), 11200);
    EXPECT_EQ(again->GetHeader()->GetDate(), "24.12.2025");
}

// A version-82 header has ten unit tags at 316 and ten scale factors at 516
// (no value count); re-saved as version 83 they stand at 318 and 638, and
// every other field of the old header where it was.
TEST_F(LegacyDocument, AResavedVersion82FileKeepsEveryFieldOfItsHeader)
{
    // The fourth tag is two raw bytes and is compared byte for byte after the re-save.
    const char* const tags[10] = {"s", "V", "A", "\xB0\x43", "v12", "v12", "v12", "v12", "v12", "v12"};
    const double scales[10] = {1.0, 0.001, 0.001, 1.0, 0.002, 0.003, 0.004, 0.005, 0.006, 0.007};
    PackBytes f("qz ozb 82", 0);
    for (int i = 0; i < 10; ++i) {
        std::memcpy(&f.bytes[std::size_t(316 + 20 * i)], tags[i], std::strlen(tags[i]));
        std::memcpy(&f.bytes[std::size_t(516 + 8 * i)], &scales[i], 8);
    }
    f.bytes.resize(596);
    // Twelve 16-byte records at 596, with times 0 to 110 and voltages 11100 to 11111.
    for (int r = 0; r < 12; ++r)
        f.Record({10 * r, 11100 + r, 1500, 24});
    const std::string path = Path("lg_v82_12.ak1");
    kvtest::WriteAll(path, f.bytes);

    auto doc = Open(path);
    ASSERT_TRUE(opened);
    ASSERT_EQ(doc->GetRecordCount(), 12);
    ASSERT_TRUE(doc->Commit(true));
    const std::string saved = kvtest::ReadAll(path);
    // A 766-byte header plus twelve 16-byte records makes 958 bytes.
    ASSERT_EQ(saved.size(), 766u + 12 * 16);

    EXPECT_EQ(saved.substr(0, 10), std::string("qz ozb 83\0", 10));
    EXPECT_EQ(saved.substr(32, 316 - 32), f.bytes.substr(32, 316 - 32)) << "date, time and texts where they were";
    // The value count written is 4, for 16-byte records of 4-byte values.
    EXPECT_EQ(uint8_t(saved[316]) | uint8_t(saved[317]) << 8, 4);
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ(saved.c_str() + 318 + 20 * i, tags[i]) << "unit tag " << i;
        double scale = 0;
        std::memcpy(&scale, saved.data() + 638 + 8 * i, 8);
        EXPECT_EQ(scale, scales[i]) << "scale factor " << i;
    }
    EXPECT_EQ(saved.substr(766), f.bytes.substr(596)) << "the records as they were";

    // Read back, the re-saved file is the old one in the new layout.
    auto again = Open(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(again->GetRecordCount(), 12);
    EXPECT_STREQ(again->GetHeader()->Block().UnitTag(3), "\xB0\x43");
    EXPECT_EQ(again->GetHeader()->Block().GetScale(9), 0.007);
    EXPECT_EQ(again->GetHeader()->GetTime(), "18:30:05");
}

// A 20-byte and a 76-byte record make the document's record length 76, so both are saved at 76
// bytes and the value count at 316 is 19 (76 / 4).
TEST_F(LegacyDocument, TheFileRecordLengthIsTheLongestRecords)
{
    TDrawDocument doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.AddRecord(TAkkuData(Block(1, 11000).data(), 20));
    doc.AddRecord(TAkkuData(Block(2, 26700, 14).data(), 76));
    EXPECT_EQ(doc.GetRecordLength(), 76);
    const std::string path = Path("long.ak1");
    doc.SetPathName(path, FALSE);
    ASSERT_TRUE(doc.Commit(true));
    const std::string bytes = kvtest::ReadAll(path);
    ASSERT_EQ(bytes.size(), 766u + 2 * 76);
    EXPECT_EQ(uint8_t(bytes[316]), 19);
    int32_t cell1 = 0;
    std::memcpy(&cell1, bytes.data() + 766 + 16, 4);
    EXPECT_EQ(cell1, NoValue); // the short record's cells have no value
    auto back = Open(path);
    ASSERT_TRUE(opened);
    // Cell 13 of the long record reads back as 3700 + 13.
    EXPECT_EQ(back->GetRecord(1)->GetValue(Rec::CellSlot(13)), 3713);
}

// Two commits go to the same path, and the second must give the file a new inode rather than
// rewrite it in place.
TEST_F(LegacyDocument, ACommitReplacesTheFileAndNeverTruncatesIt)
{
    TDrawDocument doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.AddRecord(TAkkuData(Block(1, 11000).data(), 16));
    const std::string path = Path("commit.ak1");
    doc.SetPathName(path, FALSE);
    ASSERT_TRUE(doc.Commit(true));
    struct stat before, after;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    doc.AddRecord(TAkkuData(Block(2, 11000).data(), 16));
    ASSERT_TRUE(doc.Commit(true));
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino); // written beside and renamed over it
    // The size is the 766-byte header plus two 16-byte records.
    EXPECT_EQ(after.st_size, 766 + 32);

    // A clean offline document is written only when forced.
    TDrawDocument clean;
    ASSERT_TRUE(clean.OnNewDocument());
    clean.SetPathName(Path("clean.ak1"), FALSE);
    // Without force, a clean document returns true and writes nothing.
    EXPECT_TRUE(clean.Commit(false));
    EXPECT_FALSE(std::filesystem::exists(Path("clean.ak1")));

    kvtest::Ui().Clear();
    // A path inside a folder that does not exist makes the commit fail with one message box.
    doc.SetPathName(Path("missing/folder/x.ak1"), FALSE);
    EXPECT_FALSE(doc.Commit(true));
    EXPECT_EQ(kvtest::Ui().CountOf(RecordingUiServices::Kind::MessageBox), 1);
}

// Each case runs twice, finishing with "voll" and with no word, and ResetLegacyState clears
// globals between runs. A live document shows [Online], followed by its file name in brackets once
// it has one. A replayed one shows the replay file's name, or its full path when
// FlagDisplayFullPath is set. Finishing with "voll" turns [Online] into [Offline]; finishing with
// null appends an inactive mark worded by language and mode.
TEST_F(LegacyDocument, TitlesOfOnlineReplayedAndReleasedDocuments)
{
    struct Case {
        int german, live, fullPath;
        const char* path;
        std::string title, finishedVoll, finishedNull;
    } cases[] = {
        {0, 1, 0, nullptr, "Graph Pack2 (1) [Online]", "Graph Pack2 (1) [Offline]",
         "Graph Pack2 (1) [Online] [Online inactive]"},
        {0, 1, 0, "/p/12122601.ak2", "Graph Pack2 (1) [Online] [12122601.ak2]",
         "Graph Pack2 (1) [Offline] [12122601.ak2]", "Graph Pack2 (1) [Online] [12122601.ak2] [Online inactive]"},
        {0, 0, 0, nullptr, "Graph Pack2 (1) [rec.lad]", "Graph Pack2 (1) [rec.lad]",
         "Graph Pack2 (1) [rec.lad] [inactive]"},
        {0, 0, 1, nullptr, "Graph Pack2 (1) [/lad/rec.lad]", "Graph Pack2 (1) [/lad/rec.lad]",
         "Graph Pack2 (1) [/lad/rec.lad] [inactive]"},
        {1, 1, 0, nullptr, "Pack2 Kurve (1) [Online]", "Pack2 Kurve (1) [Offline]",
         "Pack2 Kurve (1) [Online] [Online inaktiv]"},
    };
    for (const Case& c : cases) {
        for (int finish = 0; finish < 2; ++finish) {
            kvtest::ResetLegacyState();
            LanguageGerman = c.german;
            PresetFlags[FlagDisplayFullPath] = c.fullPath;
            PresetFlags[FlagLiveDispatch] = c.live;
            ReplayFileName = "/lad/rec.lad";
            PackBeingStarted = 2;
            TDrawDocument doc;
            PackBeingStarted = 0;
            PresetFlags[FlagLiveDispatch] = 0;
            ASSERT_TRUE(doc.OnNewDocument());
            // The document builds its own title, so a title set from outside does not show.
            doc.SetTitle("ignored");
            if (c.path)
                doc.SetPathName(c.path, FALSE);
            EXPECT_EQ(doc.GetTitle(), c.title);
            // Pack 2's online document is registered at index 1 until FinishOnline removes it.
            EXPECT_EQ(PackDocuments[1], &doc);
            doc.FinishOnline(finish ? "voll" : nullptr, true);
            EXPECT_EQ(doc.GetTitle(), finish ? c.finishedVoll : c.finishedNull);
            EXPECT_EQ(PackDocuments[1], nullptr);
        }
    }
}

// The name a save proposes for a pack without a file: the pack's own name,
// whatever its title shows in brackets, with the pack's own extension.
TEST_F(LegacyDocument, ASaveProposesThePacksOwnNameWithItsExtension)
{
    struct Case {
        int pack, live, german, fullPath;
        const char* replay;  // the replay's file, for a document made during one
        bool finished;
        const char* proposed;
    } cases[] = {
        {1, 1, 0, 0, "", true, "Graph Pack1 (1).ak1"},
        {3, 1, 0, 0, "", false, "Graph Pack3 (1).ak3"},
        {2, 1, 1, 0, "", true, "Pack2 Kurve (1).ak2"},
        {2, 0, 0, 0, "/data/rec.lad", true, "Graph Pack2 (1).ak2"},
        {2, 0, 0, 1, "/data/rec.lad", true, "Graph Pack2 (1).ak2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        LanguageGerman = c.german;
        PresetFlags[FlagDisplayFullPath] = c.fullPath;
        ReplayFileName = c.replay;
        PresetFlags[FlagLiveDispatch] = c.live;
        PackBeingStarted = c.pack;
        TDrawDocument doc;
        PackBeingStarted = 0;
        PresetFlags[FlagLiveDispatch] = 0;
        ASSERT_TRUE(doc.OnNewDocument());
        doc.AddRecord(TAkkuData(Block(1, 11000).data(), 16));
        doc.SetDirty(true);
        if (c.finished)
            doc.FinishOnline("voll", true);
        EXPECT_EQ(doc.ProposedFileName(), c.proposed) << doc.GetTitle();
        // Resets the counters so the next case's document is numbered (1) again.
        for (int& n : PackDocumentCounts)
            n = 0;
    }
    LanguageGerman = 0;
}

// A dirty online document ends its title with " *", and clearing the dirty state removes it.
TEST_F(LegacyDocument, DirtyShowsAStarUnlessPackFilesAreNotSaved)
{
    PresetFlags[FlagLiveDispatch] = 1;
    PackBeingStarted = 1;
    TDrawDocument doc;
    PackBeingStarted = 0;
    PresetFlags[FlagLiveDispatch] = 0;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.AddRecord(TAkkuData(Block(1, 11000).data(), 16));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "Graph Pack1 (1) [Online] *");
    doc.SetDirty(false);
    EXPECT_EQ(doc.GetTitle(), "Graph Pack1 (1) [Online]");
    // With FlagDoNotSavePackFiles set, adding a record no longer marks the document modified, so
    // SaveModified has nothing to ask.
    PresetFlags[FlagDoNotSavePackFiles] = 1;
    doc.AddRecord(TAkkuData(Block(2, 11000).data(), 16));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.SaveModified()); // never asks
    EXPECT_EQ(kvtest::Ui().CountOf(RecordingUiServices::Kind::MessageBox), 0);
}

// The pack number comes from the extension regardless of case, so .AK3 gives 3. The recording view
// logs each hint with the notice's argument, or -1 when the notice is not a TDocNotice.
TEST_F(LegacyDocument, ThePackComesFromTheNameAndNotificationsReachTheViews)
{
    struct RecordingView : CView {
        std::vector<std::pair<LPARAM, long>> seen;
        void OnUpdate(CView*, LPARAM hint, CObject* notice) override
        {
            auto* n = dynamic_cast<TDocNotice*>(notice);
            seen.emplace_back(hint, n ? n->arg : -1);
        }
    };
    TDrawDocument doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetPathName(Path("a.AK3"), FALSE);
    EXPECT_EQ(doc.GetPackNumber(), 3);
    RecordingView view;
    // The document lives on the stack, so auto-delete is turned off before views are added and
    // removed.
    doc.m_bAutoDelete = false;
    doc.AddView(&view);
    doc.AddRecord(TAkkuData(Block(1, 11000).data(), 16));
    doc.AddRecord(TAkkuData(Block(2, 11000).data(), 16));
    doc.SetRecord(TAkkuData(Block(2, 12000).data(), 16), 1);
    doc.DeleteRecord(0);
    doc.HeaderChanged(7);
    doc.SetHeader(std::make_unique<TAkkuDataHd>(3));
    // One record is left after the delete; RecomputeAll returns 1 and notifies a replace of record
    // 0.
    EXPECT_EQ(doc.RecomputeAll(), 1);
    doc.Clear();
    const std::vector<std::pair<LPARAM, long>> expected = {
        {vnRecordAppended, 0}, {vnRecordAppended, 1}, {vnRecordReplaced, 1}, {vnRecordDeleted, 0},
        {vnHeaderChanged, 7},  {vnHeaderReplaced, 0}, {vnRecordReplaced, 0}, {vnRevert, 0}};
    EXPECT_EQ(view.seen, expected);
    // After Clear no record exists, and a negative index also gives null.
    EXPECT_EQ(doc.GetRecord(-1), nullptr);
    EXPECT_EQ(doc.GetRecord(0), nullptr);
    doc.RemoveView(&view);
}

// Two 7-cell records at 0 s and 3600 s with -1500 in slot 2. Fields are quoted, end in ';' and use
// a comma with three decimals.
TEST_F(LegacyDocument, TheExportWritesRawOrComputedRows)
{
    TDrawDocument doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.GetHeader()->SetTopText("* 12.12.26 Pack 1");
    std::vector<int32_t> r = Block(0, 12000, 7); // 7 cells, no 12-bit voltage
    r[2] = -1500;
    doc.AddRecord(TAkkuData(r.data(), 48));
    r[0] = 3600;
    doc.AddRecord(TAkkuData(r.data(), 48));
    ASSERT_TRUE(doc.WriteExport(Path("raw.csv"), false));
    const std::string raw = kvtest::ReadAll(Path("raw.csv"));
    // The export header: a marker line, the top text, an empty line and an end marker, each ending
    // in CR LF.
    const std::string head = "***** ozb export *****\r\n* 12.12.26 Pack 1\r\n\r\n***** ozb end *****\r\n";
    EXPECT_EQ(raw.substr(0, head.size()), head);
    EXPECT_NE(raw.find("\"C7[V]\";\r\n"), std::string::npos); // no "U12bit[V]" column
    EXPECT_NE(raw.find("\"3600,000\";\"12,000\";\"-1,500\";\"25,000\";\"3,700\";"), std::string::npos);

    ASSERT_TRUE(doc.WriteExport(Path("computed.csv"), true));
    const std::string computed = kvtest::ReadAll(Path("computed.csv"));
    EXPECT_NE(computed.find(head + "\"t[s]\";\"U[V]\";\"I[A]\";\"C[Ah]\";\"E[Wh]\";\"Umit[V]\";\"T[\xB0" "C]\";\r\n"),
              std::string::npos);
    // At 3600 s, -1500 held for the hour gives -1.5 Ah, and at 12 V that is -18 Wh; the mean
    // voltage is 12 and the temperature column 25.
    EXPECT_NE(computed.find("\"3600,000\";\"12,000\";\"-1,500\";\"-1,500\";\"-18,000\";\"12,000\";\"25,000\";\r\n"),
              std::string::npos)
        << computed;

    // 1530 mA for a second a record reaches 51 mAh at 120 s, where the
    // running sum stands just below 51: the row says 51 mAh, as the list
    // and the info window do.
    TDrawDocument charge;
    ASSERT_TRUE(charge.OnNewDocument());
    for (int32_t t = 1; t <= 300; ++t) {
        std::vector<int32_t> v = Block(t, 11100 + t);
        v[2] = 1530;
        charge.AddRecord(TAkkuData(v.data(), 16));
    }
    ASSERT_TRUE(charge.WriteExport(Path("charge.csv"), true));
    const std::string rows = kvtest::ReadAll(Path("charge.csv"));
    // Every 40 s up to 280 is checked. For t = 40 the row expects 11140 as "11,140" and 1530 × 40
    // / 3600 = 17 mAh as "0,017".
    for (int t = 40; t <= 280; t += 40) {
        char row[64];
        std::snprintf(row, sizeof row, "\"%d,000\";\"%d,%03d\";\"1,530\";\"0,%03d\";", t, (11100 + t) / 1000,
                      (11100 + t) % 1000, 1530 * t / 3600);
        EXPECT_NE(rows.find(row), std::string::npos) << row;
    }

    kvtest::Ui().Clear();
    EXPECT_FALSE(doc.WriteExport(Path("nowhere/x.csv"), false));
    const auto m = kvtest::Ui().EventsOf(RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(m.size(), 1u);
    // A folder that does not exist makes the export fail with one message box naming the path.
    EXPECT_EQ(m[0].text, "ERROR on write the File '" + Path("nowhere/x.csv") + "'");
}

} // namespace
