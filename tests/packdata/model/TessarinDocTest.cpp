#include "PackDocFixture.h"
#include "PackFixtures.h"

#include "ProgramVariant.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace packfix;

namespace {

// A view that records the document's notifications.
class RecordingView : public CView
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_USER && message < WM_USER + 20) {
            EXPECT_EQ(wParam, 0u);
            got.emplace_back(message, lParam);
            return 0;
        }
        return CView::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<UINT, LPARAM>> got;
};

std::string DocTempFile(const std::string& name)
{
    return (kvtest::TempPath("packs") + "/").toStdString() + name;
}

CAkkuData MakeRecord(int length, int32_t t, int32_t u = 12000, int32_t i = 3600)
{
    CAkkuData r(length);
    r.SetValue(PackRecord::Ticks, t);
    r.SetValue(PackRecord::Voltage, u);
    r.SetValue(PackRecord::Current, i);
    return r;
}

class PackDocTest : public PackDocFixture
{
protected:
    static std::unique_ptr<CTessarinDoc> OpenDoc(const std::string& path)
    {
        auto doc = NewDoc(0, 0, false);
        if (!doc->OnOpenDocument(path))
            return nullptr;
        return doc;
    }
};

} // namespace

TEST_F(PackDocTest, ConstructionTakesSlotAndRunningNumber)
{
    RecordingFilePath = "/rec/live.lad";
    ReplayFilePath = "/rep/old.lad";
    const int before = PackRunningNumbers[1];
    auto live = NewDoc(2, 1);
    EXPECT_EQ(live->GetPackNumber(), 2);
    EXPECT_EQ(live->GetRunningNumber(), before + 1);
    EXPECT_TRUE(live->IsLive());
    EXPECT_EQ(live->GetSourceName(), "/rec/live.lad");
    EXPECT_EQ(PackDocSlotTable[1], live.get());

    auto replayed = NewDoc(2, 0);
    EXPECT_EQ(replayed->GetRunningNumber(), before + 2);
    EXPECT_FALSE(replayed->IsLive());
    EXPECT_EQ(replayed->GetSourceName(), "/rep/old.lad");
    EXPECT_EQ(PackDocSlotTable[1], replayed.get());

    // The older document ends later and leaves the newer one's slot alone.
    live->EndOnline(nullptr, FALSE);
    EXPECT_EQ(PackDocSlotTable[1], replayed.get());
    replayed->EndOnline(nullptr, FALSE);
    EXPECT_EQ(PackDocSlotTable[1], nullptr);

    auto plain = NewDoc(4);
    EXPECT_EQ(plain->GetPackNumber(), 0);
    EXPECT_EQ(plain->GetSourceName(), "");
}

TEST_F(PackDocTest, SlotNeverOutlivesItsDocument)
{
    auto doc = NewDoc(1, 1);
    ASSERT_EQ(PackDocSlotTable[0], doc.get());
    doc.reset();
    EXPECT_EQ(PackDocSlotTable[0], nullptr);

    // Closing frees the slot too.
    auto closing = NewDoc(3, 1).release();
    ASSERT_EQ(PackDocSlotTable[2], closing);
    closing->m_bAutoDelete = true;
    closing->OnCloseDocument();
    EXPECT_EQ(PackDocSlotTable[2], nullptr);
}

TEST_F(PackDocTest, NotificationsReachEveryView)
{
    auto doc = NewDoc(0);
    RecordingView a, b;
    doc->AddView(&a);
    doc->AddView(&b);

    EXPECT_EQ(doc->AddRecord(MakeRecord(20, 0)), 0);
    EXPECT_EQ(doc->AddRecord(MakeRecord(20, 1)), 1);
    EXPECT_EQ(doc->AddRecord(MakeRecord(20, 2), TRUE), 2);   // silent
    doc->DeleteRecord(3);                                      // index = count: nothing
    doc->DeleteRecord(0);
    doc->CommitHeader(77);
    doc->ClearRecords();

    const std::vector<std::pair<UINT, LPARAM>> expected = {
        {1029, 0}, {1029, 1}, {1030, 0}, {1032, 77}, {1033, 0}};
    EXPECT_EQ(a.got, expected);
    EXPECT_EQ(b.got, expected);
    EXPECT_EQ(doc->GetRecordCount(), 0);
    EXPECT_EQ(doc->GetRecordLength(), 16);
    doc->RemoveView(&a);
    doc->RemoveView(&b);
}

TEST_F(PackDocTest, TimebaseOnlyForPackDocuments)
{
    auto doc = NewDoc(1, 1);
    RecordingView v;
    doc->AddView(&v);
    const CTimebase tb(0.5);
    doc->SetTimebase(&tb);
    EXPECT_EQ(doc->GetTimebase().GetSeconds(), 0.5);
    ASSERT_EQ(v.got.size(), 1u);
    EXPECT_EQ(v.got[0].first, 1034u);
    // Without a main window the engine's time base is not asked for.
    doc->SetTimebase(nullptr);
    EXPECT_EQ(v.got.size(), 1u);
    doc->RemoveView(&v);

    auto plain = NewDoc(0);
    plain->SetTimebase(&tb);
    EXPECT_EQ(plain->GetTimebase().GetSeconds(), 0.0);
}

TEST_F(PackDocTest, NewPackTakesTheEngineTimebase)
{
    CWnd frame;
    CWnd::SetMainWnd(&frame);
    const CTimebase controller(0.5);
    EngineTimebase = &controller;
    auto doc = NewDoc(1, 1);
    auto plain = NewDoc(0);
    EXPECT_EQ(doc->GetTimebase().GetSeconds(), 0.5);
    EXPECT_FALSE(doc->CanSave());
    EXPECT_EQ(plain->GetTimebase().GetSeconds(), 0.0);

    // Null asks the engine again.
    const CTimebase none;
    doc->SetTimebase(&none);
    EXPECT_EQ(doc->GetTimebase().GetSeconds(), 0.0);
    doc->SetTimebase(nullptr);
    EXPECT_EQ(doc->GetTimebase().GetSeconds(), 0.5);
    EngineTimebase = nullptr;
    CWnd::SetMainWnd(nullptr);
}

TEST_F(PackDocTest, RecordsAndRows)
{
    auto doc = NewDoc(0);
    CAkkuData first = MakeRecord(48, 0);
    first.GetRow().flag = 'i';
    first.GetRow().status = 'X';
    first.GetRow().output = 2;
    doc->AddRecord(first);
    doc->AddRecord(MakeRecord(48, 1));
    const CAkkuDataRef r = doc->GetRecord(1);
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->GetRow().col[CAkkuDataClw::ColC], 1.0);   // a tick counts as a second
    const CAkkuDataClw& row0 = doc->GetRecord(0)->GetRow();
    EXPECT_EQ(row0.flag, 'i');          // the record keeps its own flag
    EXPECT_EQ(row0.status, ' ');        // the rest comes from the header's row
    EXPECT_EQ(row0.output, 0);
    EXPECT_EQ(doc->GetRecord(2), nullptr);
    EXPECT_EQ(doc->GetRecord(-1), nullptr);

    // Recomputing leaves the stored rows and moves the header's row to the last record.
    doc->GetHeader()->m_timebase = CTimebase(0.5);
    doc->RecomputeTotals();
    EXPECT_DOUBLE_EQ(doc->GetHeader()->Row().col[CAkkuDataClw::ColC], 0.5);
    EXPECT_DOUBLE_EQ(r->GetRow().col[CAkkuDataClw::ColC], 1.0);

    // Without a header records are kept but not handed out.
    auto bare = NewDoc(0, 0, false);
    bare->AddRecord(MakeRecord(20, 0));
    EXPECT_EQ(bare->GetRecordCount(), 1);
    EXPECT_EQ(bare->GetRecord(0), nullptr);
}

TEST_F(PackDocTest, SaveRules)
{
    auto doc = NewDoc(1, 1);
    EXPECT_TRUE(doc->CanSave());
    CCmdUI save(ID_FILE_SAVE_PACK), saveAs(ID_FILE_SAVE_AS_PACK);
    EXPECT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE_PACK, &save));
    EXPECT_TRUE(save.m_enabled);   // no path yet
    const CTimebase controller(0.1);
    doc->SetTimebase(&controller);
    EXPECT_FALSE(doc->CanSave());
    doc->OnCmdMsg(ID_FILE_SAVE_PACK, &save);
    doc->OnCmdMsg(ID_FILE_SAVE_AS_PACK, &saveAs);
    EXPECT_FALSE(save.m_enabled);
    EXPECT_FALSE(saveAs.m_enabled);

    // A document without a path never becomes modified.
    doc->AddRecord(MakeRecord(20, 0));
    EXPECT_FALSE(doc->IsModified());

    auto withPath = NewDoc(0);
    withPath->SetPathName(DocTempFile("rules.ak1"), FALSE);
    withPath->SetModifiedFlag(TRUE);
    EXPECT_TRUE(withPath->IsModified());
    withPath->SetModifiedFlag(FALSE);
    DoNotSavePackFilesSetting.SetValue(1);
    withPath->SetModifiedFlag(TRUE);
    EXPECT_FALSE(withPath->IsModified());
    EXPECT_FALSE(withPath->CanSave());
    withPath->OnCmdMsg(ID_FILE_SAVE_AS_PACK, &saveAs);
    EXPECT_FALSE(saveAs.m_enabled);
}

TEST_F(PackDocTest, WrittenFileReadsBackToTheSameBytes)
{
    Bytes file = HeaderV83(19, 0, 0, "Lipo 4S \xB0", "text two");
    for (int r = 0; r < 5; ++r)
        Append(file, Record(19, r));
    const std::string in = DocTempFile("in.ak1");
    WriteFile(in, file);

    auto doc = OpenDoc(in);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPackNumber(), 1);
    EXPECT_EQ(doc->GetRecordCount(), 5);
    EXPECT_EQ(doc->GetRecordLength(), 76);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetRecord(4)->GetValue(18), 418);

    const std::string out = DocTempFile("out.ak1");
    ASSERT_TRUE(doc->OnSaveDocument(out));
    EXPECT_EQ(ReadFile(out), file);
}

TEST_F(PackDocTest, PackNumberFromExtension)
{
    Bytes file = HeaderV83(4);
    Append(file, Record(4, 0));
    const struct { const char* name; int pack; } cases[] = {
        {"a.AK2", 2}, {"b.ak3", 3}, {"c.ak4", 0}, {"d.az1", 0}, {"e.Ak1", 1}};
    for (auto c : cases) {
        const std::string path = DocTempFile(c.name);
        WriteFile(path, file);
        auto doc = OpenDoc(path);
        ASSERT_NE(doc, nullptr) << c.name;
        EXPECT_EQ(doc->GetPackNumber(), c.pack) << c.name;
        EXPECT_EQ(PackDocSlotTable[0], nullptr);
    }
}

TEST_F(PackDocTest, OlderVersionsLoadConverted)
{
    // Version 82: 16-byte records follow the 596-byte header.
    Bytes v82 = HeaderV82();
    for (int r = 0; r < 3; ++r)
        Append(v82, Record(4, r));
    WriteFile(DocTempFile("old82.ak1"), v82);
    auto doc = OpenDoc(DocTempFile("old82.ak1"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetRecordCount(), 3);
    EXPECT_EQ(doc->GetHeader()->GetValueCount(), 4);
    EXPECT_EQ(doc->GetTimebase().GetSeconds(), 0.0);
    EXPECT_STREQ(doc->GetHeader()->GetTextBuffer(1), "text one 82");
    EXPECT_EQ(doc->GetRecord(2)->GetValue(PackRecord::Temperature), 203);

    // Version 8: 12-byte records are not read; the header opens alone.
    Bytes v8 = HeaderV8();
    Append(v8, Record(3, 0));
    WriteFile(DocTempFile("old8.ak1"), v8);
    auto doc8 = OpenDoc(DocTempFile("old8.ak1"));
    ASSERT_NE(doc8, nullptr);
    EXPECT_EQ(doc8->GetRecordCount(), 0);
    EXPECT_EQ(doc8->GetHeader()->GetValueCount(), 3);
}

TEST_F(PackDocTest, TruncatedLastRecordIsDropped)
{
    Bytes file = HeaderV83(4);
    for (int r = 0; r < 3; ++r)
        Append(file, Record(4, r));
    Bytes half = Record(4, 3);
    half.resize(8);
    Append(file, half);
    WriteFile(DocTempFile("short.ak1"), file);
    auto doc = OpenDoc(DocTempFile("short.ak1"));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetRecordCount(), 3);
    EXPECT_EQ(doc->GetRecord(2)->GetValue(3), 203);
    // Values beyond the record length keep their defaults.
    EXPECT_EQ(doc->GetRecord(2)->GetValue(PackRecord::Cell1), NoValueMarker);
}

TEST_F(PackDocTest, BrokenFilesDoNotOpen)
{
    const struct { const char* name; Bytes bytes; } cases[] = {
        {"empty.ak1", Bytes{}},
        {"prefix.ak1", Head("qz ozc 83", 766)},
        {"version.ak1", Head("qz ozb 84", 766)},
        {"long.ak1", HeaderV83(29)},
        {"short83.ak1", Cut(HeaderV83(4), 700)},
        {"short82.ak1", Cut(HeaderV82(), 500)},
    };
    for (const auto& c : cases) {
        WriteFile(DocTempFile(c.name), c.bytes);
        ui_->Clear();
        EXPECT_EQ(OpenDoc(DocTempFile(c.name)), nullptr) << c.name;
        // The failed-open report, not the text of a cause the refusal has not.
        const auto boxes = ui_->EventsOf(kv::RecordingUiServices::Kind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].text, kv::LoadString(AFX_IDP_FAILED_TO_OPEN_DOC)) << c.name;
    }
}

// A valid header followed by a sparse hole to a terabyte: far more records
// than memory holds. The open fails with the memory report and nothing is
// allocated for them; an open pack keeps its records.
TEST_F(PackDocTest, AFileLargerThanMemoryFailsToOpen)
{
    Bytes small = HeaderV83(4);
    Append(small, Record(4, 0));
    WriteFile(DocTempFile("small.ak1"), small);
    auto kept = OpenDoc(DocTempFile("small.ak1"));
    ASSERT_NE(kept, nullptr);

    const std::string huge = DocTempFile("terabyte.ak1");
    WriteFile(huge, HeaderV83(4));
    std::filesystem::resize_file(huge, std::uintmax_t(1) << 40);
    ui_->Clear();
    EXPECT_EQ(OpenDoc(huge), nullptr);
    const auto boxes = ui_->EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CMemoryException().GetErrorMessage());
    std::filesystem::remove(huge);
    EXPECT_EQ(kept->GetRecordCount(), 1);
}

TEST_F(PackDocTest, LongerRecordRaisesTheFileRecordLength)
{
    auto doc = NewDoc(0);
    CAkkuData a = MakeRecord(48, 1);
    for (int k = 0; k < 14; ++k)
        a.SetValue(PackRecord::CellIndex(k), 3000 + k);   // the unused tail of a 48-byte record
    doc->AddRecord(a);
    doc->AddRecord(MakeRecord(76, 2));
    EXPECT_EQ(doc->GetRecordLength(), 76);
    EXPECT_EQ(doc->GetValueCount(), 19);
    const std::string out = DocTempFile("mixed.ak1");
    ASSERT_TRUE(doc->OnSaveDocument(out));
    const Bytes b = ReadFile(out);
    ASSERT_EQ(b.size(), 766u + 2 * 76);
    EXPECT_EQ(b[316], 19);
    int32_t cell14 = 0;
    std::memcpy(&cell14, b.data() + 766 + 18 * 4, 4);
    EXPECT_EQ(cell14, 3013);   // written from the block beyond the record's own values

    // A length beyond the 112-byte block cannot be written; the document keeps to the block.
    CAkkuData tooLong = MakeRecord(76, 3);
    tooLong.SetLength(200);
    doc->AddRecord(tooLong);
    EXPECT_EQ(doc->GetRecordLength(), 112);
    ASSERT_TRUE(doc->OnSaveDocument(out));
    EXPECT_EQ(ReadFile(out).size(), 766u + 3 * 112);
    auto back = OpenDoc(out);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetRecordCount(), 3);
}

TEST_F(PackDocTest, Titles)
{
    auto live = NewDoc(1, 1);
    const int n = live->GetRunningNumber();
    const std::string num = "(" + std::to_string(n) + ")";
    live->SetTitle("ignored");
    EXPECT_EQ(live->GetTitle(), "Graph Pack1 " + num + " [Online]");
    live->EndOnline("done", TRUE);
    EXPECT_EQ(live->GetTitle(), "Graph Pack1 " + num + " [Offline]");
    EXPECT_TRUE(live->IsFinished());

    ReplayFilePath = "/data/replays/run.lad";
    auto replayed = NewDoc(1, 0);
    const std::string num2 = "(" + std::to_string(replayed->GetRunningNumber()) + ")";
    replayed->EndOnline("x", TRUE);
    EXPECT_EQ(replayed->GetTitle(), "Graph Pack1 " + num2 + " [run.lad]");
    replayed->EndOnline(nullptr, TRUE);
    EXPECT_EQ(replayed->GetTitle(), "Graph Pack1 " + num2 + " [inactive]");
    EXPECT_EQ(replayed->GetDisplayName(), "/data/replays/run.lad");

    auto plain = NewDoc(0);
    plain->SetTitle("Pack1 1");
    EXPECT_EQ(plain->GetTitle(), "Pack1 1");
    plain->EndOnline(nullptr, TRUE);   // no pack number: nothing
    EXPECT_EQ(plain->GetTitle(), "Pack1 1");
    EXPECT_FALSE(plain->IsFinished());

    DisplayFullPathSetting.SetValue(1);
    EXPECT_EQ(CTessarinDoc::GetTitleFileName("/a/b.ak1"), "/a/b.ak1");
    DisplayFullPathSetting.SetValue(0);
    EXPECT_EQ(CTessarinDoc::GetTitleFileName("/a/b.ak1"), "b.ak1");
    EXPECT_EQ(CTessarinDoc::GetTitleFileName("c:\\x\\b.ak1"), "b.ak1");
}

TEST_F(PackDocTest, ExportWritesTheFileAndRemembersTheType)
{
    auto doc = NewDoc(0);
    doc->GetHeader()->SetText("Pack \xB0 text", 1);
    const std::string empty = DocTempFile("empty.csv");
    ExportFilterIndex = 0;

    // No records: the two marker lines and the two text lines only.
    ui_->QueueFile(empty, 1);
    ASSERT_TRUE(doc->ExportCsv(nullptr, FALSE));
    const std::string head = "***** ozb export *****\r\nPack \xB0 text\r\n\r\n***** ozb end *****\r\n";
    EXPECT_EQ(ReadFile(empty), Bytes(head.begin(), head.end()));
    auto prompts = ui_->EventsOf(kv::RecordingUiServices::Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].prompt.filterIndex, 0);
    EXPECT_EQ(prompts[0].prompt.filters.size(), 2u);
    EXPECT_EQ(ExportFilterIndex, 2);

    // The second export offers the type chosen the first time: computed columns.
    doc->AddRecord(MakeRecord(16, 0, 12345, -1500));
    const std::string full = DocTempFile("full.csv");
    ui_->QueueFile(full);
    ASSERT_TRUE(doc->ExportCsv(nullptr, FALSE));
    prompts = ui_->EventsOf(kv::RecordingUiServices::Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1].prompt.filterIndex, 1);
    const std::string body = head +
        "\"t[s]\";\"U[V]\";\"I[A]\";\"P[W]\";\"C[mAh]\";\"E[Wh]\";\"T[\xB0" "C]\";\"Uavg[V]\";\"Us[mV/s]\";\r\n"
        "\"0,000\";\"12,345\";\"-1,500\";\"-18,517\";\"0,000\";\"0,000\";\"0,000\";\"12,345\";\"0,000\";\r\n";
    EXPECT_EQ(ReadFile(full), Bytes(body.begin(), body.end()));

    // Forced computed set with the raw type chosen; Cancel writes nothing.
    ui_->QueueFile(full, 0);
    ASSERT_TRUE(doc->ExportCsv(nullptr, TRUE));
    EXPECT_EQ(ReadFile(full), Bytes(body.begin(), body.end()));
    EXPECT_EQ(ExportFilterIndex, 1);
    ui_->QueueFile(std::nullopt);
    EXPECT_FALSE(doc->ExportCsv(nullptr, FALSE));
}

TEST_F(PackDocTest, ExportFileErrorIsReported)
{
    auto doc = NewDoc(0);
    ui_->QueueFile(DocTempFile("no/such/folder/x.csv"), 0);
    EXPECT_FALSE(doc->ExportCsv(nullptr, FALSE));
    EXPECT_EQ(ui_->CountOf(kv::RecordingUiServices::Kind::MessageBox), 1);
}

// An export that fails on a full disk, or whose program is killed while it
// writes, leaves the previous export as it was and no file beside it. The
// child processes run into a file size limit: ignored, it fails the write as
// a full disk would; not ignored, it kills the child in the middle.
TEST_F(PackDocTest, AFailedOrKilledExportKeepsThePreviousExport)
{
    auto doc = NewDoc(0);
    for (int t = 0; t < 4000; ++t)
        doc->AddRecord(MakeRecord(48, t), TRUE);
    const std::string folder = kvtest::TempPath("export-kept").toStdString();
    const std::string path = folder + "/pack.csv";
    const std::string previous = "the export of yesterday\r\n";
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed);
        WriteFile(path, Bytes(previous.begin(), previous.end()));
        ui_->QueueFile(path, 1);
        const int status = kvtest::RunWithFileSizeLimit(64 * 1024, killed, [&] {
            return doc->ExportCsv(nullptr, FALSE) ? 0 : 1;
        });
        ASSERT_NE(status, -1);
        EXPECT_TRUE(kvtest::EndedAtTheLimit(status, killed, 1)) << "the export reports the failure";
        EXPECT_EQ(ReadFile(path), Bytes(previous.begin(), previous.end()));
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"pack.csv"});
    }
}

TEST_F(PackDocTest, ExportDefaultNameAndTessarinColumns)
{
    ReplayFilePath = "/data/run7.lad";
    auto doc = NewDoc(2, 0);
    CAkkuData r = MakeRecord(48, 0, 12000, 1000);
    r.SetValue(PackRecord::Voltage12, 8000);
    doc->AddRecord(r);
    const std::string out = DocTempFile("tess.csv");
    kv::ScopedProgramVariant tess(kv::ProgramVariant::Tessarin());
    ui_->QueueFile(out, 1);
    ASSERT_TRUE(doc->ExportCsv(nullptr, FALSE));
    const auto prompts = ui_->EventsOf(kv::RecordingUiServices::Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].prompt.fileName, "run7");
    EXPECT_EQ(prompts[0].prompt.open, false);
    const Bytes b = ReadFile(out);
    const std::string text(b.begin(), b.end());
    EXPECT_EQ(text.find("P[W]"), std::string::npos);
    EXPECT_NE(text.find("\"C7[V]\";\"U12bit[V]\";\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"8,000\";\r\n"), std::string::npos);
}

// A charge of 1530 mA at one record a second reaches whole milliampere-hours
// every 40 records (17, 34, 51 mAh, ...), where the integrator's running
// double sum stands a few units of its last place below the whole number.
// The computed columns write each record's capacity and energy truncated as
// exact arithmetic would give them, as the list and the panes show them.
TEST_F(PackDocTest, ExportedTotalsAreTheWholeUnitsReached)
{
    auto doc = NewDoc(0);
    const int32_t current = 1530;
    for (int32_t t = 1; t <= 300; ++t)
        doc->AddRecord(MakeRecord(16, t, 11100 + t, current), TRUE);
    const std::string out = DocTempFile("totals.csv");
    ui_->QueueFile(out, 1);
    ASSERT_TRUE(doc->ExportCsv(nullptr, FALSE));
    const Bytes b = ReadFile(out);
    const std::string text(b.begin(), b.end());

    int64_t voltageSum = 0;
    std::size_t at = text.find("\"Us[mV/s]\";\r\n");
    ASSERT_NE(at, std::string::npos);
    at += 13;
    for (int64_t t = 1; t <= 300; ++t) {
        voltageSum += 11100 + t;
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << t;
        std::vector<std::string> fields;
        for (std::size_t p = at; p < end;) {
            const std::size_t q = text.find("\";", p);
            fields.push_back(text.substr(p + 1, q - p - 1));
            p = q + 2;
        }
        at = end + 2;
        ASSERT_GE(fields.size(), 6u) << t;
        const int64_t charge = current * t / 3600;                    // mAh
        const int64_t energy = voltageSum * current / 3600 / 1000;    // mWh
        EXPECT_EQ(fields[4], std::to_string(charge) + ",000") << "t " << t;
        char e[32];
        std::snprintf(e, sizeof e, "%lld,%03lld", static_cast<long long>(energy / 1000),
                      static_cast<long long>(energy % 1000));
        EXPECT_EQ(fields[5], e) << "t " << t;
    }
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedHeap = true;
#else
constexpr bool kSanitizedHeap = false;
#endif
#else
constexpr bool kSanitizedHeap = false;
#endif

// The process's resident memory in KiB.
long ResidentKiB()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

// A large pack that is closed gives its memory back to the system, also
// while something allocated after it is still in use above it in the heap (a
// second pack opened after the large one), where the allocator alone keeps
// the freed memory until the program ends.
TEST_F(PackDocTest, AClosedLargePackGivesItsMemoryBack)
{
    if (kSanitizedHeap)
        GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory for itself";
#if !defined(__GLIBC__)
    GTEST_SKIP() << "measured for the GNU C library's allocator";
#endif
    const std::string large = DocTempFile("large.ak1"), small = DocTempFile("small.ak2");
    {
        auto doc = NewDoc(0);
        CAkkuData r(76);
        for (int i = 0; i < 200000; ++i) {
            r.SetValue(PackRecord::Ticks, i);
            r.SetValue(PackRecord::Voltage, 16800 + i % 977);
            r.SetValue(PackRecord::Current, 5000 - i % 1231);
            doc->AddRecord(r, TRUE);
        }
        ASSERT_TRUE(doc->OnSaveDocument(large));
        auto other = NewDoc(0);
        other->AddRecord(MakeRecord(76, 0));
        ASSERT_TRUE(other->OnSaveDocument(small));
    }
    // A large block that was mapped and freed (a picture, a read buffer)
    // makes the allocator take blocks of the record store's size from the
    // heap from then on, as it does in the running program.
    {
        std::vector<char> picture(8 << 20, 1);
        ASSERT_EQ(picture[12345], 1);
    }
    const long before = ResidentKiB();
    CTessarinDoc* doc = OpenDoc(large).release();
    ASSERT_NE(doc, nullptr);
    doc->m_bAutoDelete = true;
    auto after = OpenDoc(small);
    ASSERT_NE(after, nullptr);
    const long opened = ResidentKiB() - before;
    ASSERT_GT(opened, 10000) << "200,000 records of 76 bytes";
    doc->OnCloseDocument();
    const long kept = ResidentKiB() - before;
    EXPECT_LT(kept, opened / 4) << "KiB still held after the close, of " << opened << " KiB the pack took";
}
