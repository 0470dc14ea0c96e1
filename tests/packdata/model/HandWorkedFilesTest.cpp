// The files a user keeps, checked against bytes worked out by hand from the
// file layouts: pack files (current and both older versions), the text export
// in both column sets, and the titles and save rules of online and file packs.
#include "PackDocFixture.h"
#include "PackFixtures.h"

#include "ProgramVariant.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using packfix::Append;
using packfix::Bytes;
using packfix::ReadFile;
using packfix::WriteFile;

std::string TempFile(const std::string& name)
{
    return (kvtest::TempPath("handworked") + "/").toStdString() + name;
}

std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

// --- byte writers, little-endian whatever the host -------------------------

void PutText(Bytes& b, size_t at, const std::string& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        b.at(at + i) = static_cast<unsigned char>(s[i]);
}

void PutI32(Bytes& b, size_t at, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<unsigned char>(u >> (8 * i));
}

// Doubles by their IEEE bit patterns, so no host conversion is trusted.
constexpr uint64_t kOne = 0x3FF0000000000000ull;        // 1.0
constexpr uint64_t kMilli = 0x3F50624DD2F1A9FCull;      // 0.001
void PutBits64(Bytes& b, size_t at, uint64_t u)
{
    for (int i = 0; i < 8; ++i)
        b.at(at + i) = static_cast<unsigned char>(u >> (8 * i));
}
void PutDouble(Bytes& b, size_t at, double d)
{
    uint64_t u;
    std::memcpy(&u, &d, 8);
    PutBits64(b, at, u);
}

Bytes RecordBytes(const std::vector<int32_t>& values)
{
    Bytes b(values.size() * 4, 0);
    for (size_t i = 0; i < values.size(); ++i)
        PutI32(b, i * 4, values[i]);
    return b;
}

// The magic of the current version: "qz ozb 83" and a NUL.
void PutMagic83(Bytes& b)
{
    const unsigned char magic[10] = {0x71, 0x7A, 0x20, 0x6F, 0x7A, 0x62, 0x20, 0x38, 0x33, 0x00};
    for (int i = 0; i < 10; ++i)
        b.at(i) = magic[i];
}

// A new header's unit tags and scale factors.
void PutDefaultTagsAndScales(Bytes& b)
{
    PutText(b, 318, "s");
    PutText(b, 338, "V");
    PutText(b, 358, "A");
    b.at(378) = 0xB0;
    b.at(379) = 'C';
    for (int tag = 4; tag <= 10; ++tag)
        PutText(b, 318 + 20 * tag, "v12");
    PutText(b, 318 + 20 * 11, "V12");
    PutBits64(b, 638, kOne);
    PutBits64(b, 646, kMilli);
    PutBits64(b, 654, kMilli);
    PutBits64(b, 662, kOne);
    for (int f = 4; f <= 11; ++f)
        PutBits64(b, 638 + 8 * f, kMilli);
}

constexpr int32_t NV = -2147483647;

CAkkuData Rec(int length, std::vector<std::pair<int, int32_t>> values)
{
    CAkkuData r(length);
    for (auto& [index, v] : values)
        r.SetValue(index, v);
    return r;
}

class HandworkedTest : public PackDocFixture
{
protected:
    // Opened as the framework does: load, then take the path, not modified.
    static std::unique_ptr<CTessarinDoc> OpenDoc(const std::string& path)
    {
        auto doc = NewDoc(0, 0, false);
        if (!doc->OnOpenDocument(path))
            return nullptr;
        doc->SetPathName(path, FALSE);
        doc->SetModifiedFlag(FALSE);
        return doc;
    }

    // Exports through the save prompt with the given 0-based file type.
    std::string Export(CTessarinDoc& doc, const std::string& name, int fileType)
    {
        const std::string path = TempFile(name);
        ui_->QueueFile(path, fileType);
        EXPECT_TRUE(doc.ExportCsv(nullptr, FALSE));
        return AsText(ReadFile(path));
    }
};

// ===========================================================================
// Pack files

// The three-record pack of the file tests: two 7-cell records (48 bytes) and
// one 8-cell record (52 bytes), so the pack is written with 13 values a record.
void FillSmallPack(CTessarinDoc& doc)
{
    CAkkuDataHd* hd = doc.GetHeader();
    ASSERT_NE(hd, nullptr);
    std::memset(hd->Block().bytes + 32, 0, 32);   // date and time fields
    ASSERT_TRUE(hd->SetDateTime("24.12.2026", "08:30:15"));
    ASSERT_TRUE(hd->SetText("Lipo 3S 25\xB0" "C", 1));
    ASSERT_TRUE(hd->SetText("Gr\xFCn", 2));
    hd->SetTimebase(CTimebase(0.25));

    doc.AddRecord(Rec(48, {{0, 0}, {1, 11100}, {2, 3600}, {3, 21}, {4, 3700}, {5, 3701}, {6, 3702},
                           {7, 3703}, {8, 3704}, {9, 3705}, {10, 3706}, {11, 11000}}));
    doc.AddRecord(Rec(48, {{0, 1}, {1, 11200}, {2, -1800}, {3, -5}, {4, 3710}}));
    doc.AddRecord(Rec(52, {{0, 2}, {1, 11300}, {2, 7200}, {3, 22}, {4, 3720}, {11, 11100}, {12, 3800}}));
}

Bytes SmallPackFile()
{
    Bytes b(766, 0);
    PutMagic83(b);
    b[30] = 0;   // 0.25 s: no whole seconds ...
    b[31] = 4;   // ... and four samples a second
    PutText(b, 32, "24.12.20");   // the date keeps 8 characters
    PutText(b, 44, "08:30");      // the time keeps 5
    PutText(b, 64, "Lipo 3S 25\xB0" "C");
    PutText(b, 190, "Gr\xFCn");
    b[316] = 13;   // value count 13 = 52 bytes / 4
    b[317] = 0;
    PutDefaultTagsAndScales(b);
    // Records written with 13 values each; the 48-byte ones carry their
    // 13th value (cell 8) from their own block: the no-value marker.
    Append(b, RecordBytes({0, 11100, 3600, 21, 3700, 3701, 3702, 3703, 3704, 3705, 3706, 11000, NV}));
    Append(b, RecordBytes({1, 11200, -1800, -5, 3710, NV, NV, NV, NV, NV, NV, NV, NV}));
    Append(b, RecordBytes({2, 11300, 7200, 22, 3720, NV, NV, NV, NV, NV, NV, 11100, 3800}));
    return b;
}

TEST_F(HandworkedTest, PackFileBytesOfASmallPack)
{
    auto doc = NewDoc();
    FillSmallPack(*doc);
    const std::string path = TempFile("small.ak1");
    ASSERT_TRUE(doc->OnSaveDocument(path));

    const Bytes want = SmallPackFile();
    const Bytes got = ReadFile(path);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(int(got[i]), int(want[i])) << "byte " << i;
}

TEST_F(HandworkedTest, SmallPackReadsBackWithTicksAsSeconds)
{
    const std::string path = TempFile("small_in.ak2");
    WriteFile(path, SmallPackFile());
    auto doc = OpenDoc(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPackNumber(), 2);
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(doc->GetRecordCount(), 3);
    EXPECT_EQ(doc->GetRecordLength(), 52);
    EXPECT_EQ(doc->GetHeader()->GetCellCount(), 8);
    EXPECT_STREQ(doc->GetHeader()->GetTextBuffer(1), "Lipo 3S 25\xB0" "C");
    EXPECT_STREQ(doc->GetHeader()->GetTextBuffer(2), "Gr\xFCn");
    EXPECT_STREQ(doc->GetHeader()->GetDate(), "24.12.20");
    EXPECT_STREQ(doc->GetHeader()->GetTime(), "08:30");
    // The stored time base reads back from its bytes ...
    EXPECT_DOUBLE_EQ(doc->GetTimebase().GetSeconds(), 0.25);
    // ... but the freshly read integrator has none: a tick counts as a second.
    // Charge: 0, then 1 tick x -1800 mA = -0.5 mAh, then 1 tick x 7200 mA = +2.
    EXPECT_DOUBLE_EQ(doc->GetRecord(1)->GetRow().col[4], -0.5);
    EXPECT_DOUBLE_EQ(doc->GetRecord(2)->GetRow().col[4], 1.5);
    EXPECT_EQ(doc->GetRecord(2)->GetValue(12), 3800);
    EXPECT_EQ(doc->GetRecord(0)->GetValue(12), NV);
    // Values beyond the 13 read keep a new record's defaults.
    EXPECT_EQ(doc->GetRecord(2)->GetValue(13), NV);
    EXPECT_EQ(doc->GetRecord(2)->GetValue(19), 0);
    // A file pack whose stored time base is valid may still be saved: the
    // rule looks at the integrator, which reading leaves at 0.
    EXPECT_TRUE(doc->CanSave());

    // Written again unchanged, the bytes are the same.
    const std::string again = TempFile("small_again.ak2");
    ASSERT_TRUE(doc->OnSaveDocument(again));
    EXPECT_EQ(ReadFile(again), SmallPackFile());
}

TEST_F(HandworkedTest, TimeBaseBytes)
{
    struct Case { double seconds; int whole; int perSecond; double readBack; };
    const Case cases[] = {
        {0.5, 0, 2, 0.5},     {1.0, 1, 1, 1.0},   {2.5, 2, 0, 2.0},   {0.1, 0, 10, 0.1},
        {0.3, 0, 3, 1.0 / 3}, {12.0, 0, 0, 0.0},  {0.05, 0, 20, 0.05}, {10.0, 10, 0, 10.0},
        {0.04, 0, 0, 0.0},    {0.0, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        CAkkuDataHd hd;
        hd.SetTimebase(CTimebase(c.seconds));
        EXPECT_EQ(int(hd.Block().bytes[30]), c.whole) << c.seconds;
        EXPECT_EQ(int(hd.Block().bytes[31]), c.perSecond) << c.seconds;
        EXPECT_DOUBLE_EQ(hd.GetTimebase().GetSeconds(), c.readBack) << c.seconds;
    }
    // Bytes as another program may have left them.
    struct Raw { unsigned char b30, b31; double seconds; };
    const Raw raws[] = {{0xFF, 5, 0.2}, {11, 1, 0.0}, {0, 21, 0.0}, {0x80, 0, 0.0}, {0, 1, 1.0}, {3, 9, 3.0}};
    for (const Raw& r : raws) {
        CAkkuDataHd hd;
        hd.Block().bytes[30] = r.b30;
        hd.Block().bytes[31] = r.b31;
        EXPECT_DOUBLE_EQ(hd.GetTimebase().GetSeconds(), r.seconds) << int(r.b30) << "/" << int(r.b31);
    }
}

// A version-82 file: 596 header bytes, ten unit tags at 316, ten factors at 516.
Bytes V82File()
{
    Bytes b(596, 0);
    PutText(b, 0, "qz ozb 82");
    for (size_t i = 10; i < 30; ++i)
        b[i] = 0xA5;
    b[30] = 3;
    b[31] = 7;
    PutText(b, 32, "01.02.2003");
    PutText(b, 44, "04:05:06");
    PutText(b, 64, "old \xB0" "C");
    PutText(b, 190, "second line");
    for (int i = 0; i < 10; ++i) {
        PutText(b, 316 + 20 * i, "g" + std::to_string(i));
        PutDouble(b, 516 + 8 * i, 0.5 + i);
    }
    Append(b, RecordBytes({0, 8000, 100, 20}));
    Append(b, RecordBytes({1, 8100, -100, 21}));
    return b;
}

Bytes V82AsCurrent()
{
    Bytes b(766, 0);
    PutMagic83(b);
    PutText(b, 32, "01.02.2003");
    PutText(b, 44, "04:05:06");
    PutText(b, 64, "old \xB0" "C");
    PutText(b, 190, "second line");
    b[316] = 4;
    for (int i = 0; i < 10; ++i) {
        PutText(b, 318 + 20 * i, "g" + std::to_string(i));
        PutDouble(b, 638 + 8 * i, 0.5 + i);
    }
    return b;
}

TEST_F(HandworkedTest, Version82ConvertsAndIsWrittenAsVersion83)
{
    const std::string path = TempFile("old82.ak1");
    WriteFile(path, V82File());
    auto doc = OpenDoc(path);
    ASSERT_NE(doc, nullptr);
    const Bytes want = V82AsCurrent();
    const unsigned char* got = doc->GetHeader()->Block().bytes;
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(int(got[i]), int(want[i])) << "byte " << i;
    EXPECT_EQ(doc->GetHeader()->GetVersion(), 83);
    EXPECT_DOUBLE_EQ(doc->GetTimebase().GetSeconds(), 0.0);
    ASSERT_EQ(doc->GetRecordCount(), 2);
    EXPECT_EQ(doc->GetRecord(1)->GetValue(2), -100);

    const std::string out = TempFile("old82_saved.ak1");
    ASSERT_TRUE(doc->OnSaveDocument(out));
    Bytes file = V82AsCurrent();
    Append(file, RecordBytes({0, 8000, 100, 20}));
    Append(file, RecordBytes({1, 8100, -100, 21}));
    EXPECT_EQ(ReadFile(out), file);
}

// A version-8 file: 444 header bytes, text 1 of 100 bytes at 64, no text 2,
// ten unit tags at 164, ten factors at 364.
TEST_F(HandworkedTest, Version8ConvertsWithHeaderOnly)
{
    Bytes b(444, 0);
    PutText(b, 0, "qz ozb 8");
    for (size_t i = 10; i < 30; ++i)
        b[i] = 0x11;
    b[30] = 2;
    b[31] = 1;
    PutText(b, 32, "05.06.1998");
    PutText(b, 44, "23:59:58");
    const std::string text1 = std::string(60, 'a') + "\xB0" + std::string(39, 'z');   // 100 bytes
    PutText(b, 64, text1);
    for (int i = 0; i < 10; ++i) {
        PutText(b, 164 + 20 * i, "u" + std::to_string(i));
        PutDouble(b, 364 + 8 * i, 2.0 * i);
    }
    Append(b, RecordBytes({0, 5000, 10}));   // a 12-byte record
    const std::string path = TempFile("old8.ak3");
    WriteFile(path, b);

    auto doc = OpenDoc(path);
    ASSERT_NE(doc, nullptr);
    Bytes want(766, 0);
    PutMagic83(want);
    PutText(want, 32, "05.06.1998");
    PutText(want, 44, "23:59:58");
    PutText(want, 64, text1);
    want[316] = 3;
    for (int i = 0; i < 10; ++i) {
        PutText(want, 318 + 20 * i, "u" + std::to_string(i));
        PutDouble(want, 638 + 8 * i, 2.0 * i);
    }
    const unsigned char* got = doc->GetHeader()->Block().bytes;
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(int(got[i]), int(want[i])) << "byte " << i;
    EXPECT_EQ(doc->GetHeader()->GetRecordLength(), 12);
    EXPECT_EQ(doc->GetRecordCount(), 0);
    EXPECT_STREQ(doc->GetHeader()->GetTextBuffer(2), "");
}

TEST_F(HandworkedTest, ForeignOrUnknownFilesDoNotOpen)
{
    Bytes unknown = V82File();
    unknown[7] = '7';   // "qz ozb 72"
    const Bytes wrongPrefix = [] {
        Bytes b = SmallPackFile();
        b[0] = 'Q';
        return b;
    }();
    const std::pair<const char*, Bytes> files[] = {
        {"unknown.ak1", unknown}, {"prefix.ak1", wrongPrefix}, {"empty.ak1", Bytes{}}};
    for (const auto& [name, bytes] : files) {
        const std::string path = TempFile(name);
        WriteFile(path, bytes);
        ui_->Clear();
        EXPECT_EQ(OpenDoc(path), nullptr) << name;
        // The failed open is reported.
        EXPECT_EQ(ui_->CountOf(kv::RecordingUiServices::Kind::MessageBox), 1) << name;
    }
}

TEST_F(HandworkedTest, LongTextsAndShortHeadersInTheFile)
{
    // A text of 130 characters keeps 125 and its NUL in the 126-byte field.
    auto doc = NewDoc();
    const std::string longText = std::string(120, 'q') + "\xB0" "abcdefghi";
    ASSERT_TRUE(doc->GetHeader()->SetText(longText.c_str(), 2));
    const std::string path = TempFile("long.ak1");
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const Bytes file = ReadFile(path);
    ASSERT_EQ(file.size(), 766u);
    EXPECT_EQ(std::string(file.begin() + 190, file.begin() + 315), longText.substr(0, 125));
    EXPECT_EQ(file[315], 0);

    // A current file cut inside its header is broken and does not open (it
    // is not an empty pack); an older version with a second blank before its
    // number is still that version.
    Bytes cut = SmallPackFile();
    cut.resize(300);
    WriteFile(TempFile("cut.ak1"), cut);
    ui_->Clear();
    EXPECT_EQ(OpenDoc(TempFile("cut.ak1")), nullptr);
    EXPECT_EQ(ui_->CountOf(kv::RecordingUiServices::Kind::MessageBox), 1);

    Bytes blank = V82File();
    PutText(blank, 0, "qz ozb  82");   // fills the ten magic bytes
    WriteFile(TempFile("blank82.ak1"), blank);
    auto old = OpenDoc(TempFile("blank82.ak1"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetRecordCount(), 2);
    EXPECT_STREQ(old->GetHeader()->Block().UnitTag(9), "g9");
}

// ===========================================================================
// Text export

// Three 7-cell records: no-value markers, a negative current and cell, a
// temperature below and one at the limit of -273 degrees.
void FillExportPack(CTessarinDoc& doc)
{
    ASSERT_TRUE(doc.GetHeader()->SetText("Lipo 3S 25\xB0" "C", 1));
    ASSERT_TRUE(doc.GetHeader()->SetText("M\xE4rz; \"quoted\"", 2));
    doc.AddRecord(Rec(48, {{0, 0}, {1, 12345}, {2, -1500}, {3, 25}, {4, 4101}, {5, 4102}, {6, 4103},
                           {7, 4104}, {8, 4105}, {9, 4106}, {11, 12000}}));
    doc.AddRecord(Rec(48, {{0, 1}, {1, 12000}, {2, -1800}, {3, -300}, {4, 0}, {5, 999}, {6, -1},
                           {7, 4000}, {8, 4000}, {9, 4000}, {10, 4000}}));
    doc.AddRecord(Rec(48, {{0, 3}, {1, 12100}, {2, 3600}, {3, -273}, {4, 1000}, {5, 1000}, {6, 1000},
                           {7, 1000}, {8, 1000}, {9, 1000}, {10, 1000}, {11, 8}}));
}

const std::string kHead = "***** ozb export *****\r\n"
                          "Lipo 3S 25\xB0" "C\r\n"
                          "M\xE4rz; \"quoted\"\r\n"
                          "***** ozb end *****\r\n";
const std::string kCellHeads = "\"C1[V]\";\"C2[V]\";\"C3[V]\";\"C4[V]\";\"C5[V]\";\"C6[V]\";\"C7[V]\";";
const std::string kCells0 = "\"4,101\";\"4,102\";\"4,103\";\"4,104\";\"4,105\";\"4,106\";\"-2147483,647\";";
const std::string kCells1 = "\"0,000\";\"0,999\";\"-0,001\";\"4,000\";\"4,000\";\"4,000\";\"4,000\";";
const std::string kCells2 = "\"1,000\";\"1,000\";\"1,000\";\"1,000\";\"1,000\";\"1,000\";\"1,000\";";

TEST_F(HandworkedTest, RawExportBytes)
{
    auto doc = NewDoc();
    FillExportPack(*doc);
    const std::string want = kHead +
        "\"t[s]\";\"U[V]\";\"I[A]\";\"T[\xB0" "C]\";" + kCellHeads + "\"U12bit[V]\";\r\n"
        "\"0,000\";\"12,345\";\"-1,500\";\"25,000\";" + kCells0 + "\"12,000\";\r\n"
        "\"1,000\";\"12,000\";\"-1,800\";\"0,000\";" + kCells1 + "\r\n"
        "\"3,000\";\"12,100\";\"3,600\";\"-273,000\";" + kCells2 + "\"0,008\";\r\n";
    EXPECT_EQ(Export(*doc, "raw.csv", 0), want);
}

// Integrated with no time base (a tick counts as one second):
//   P = U x I / 1000: -18517.5, -21600, 43560 mW
//   C: 0, -0.5, +2 -> 0, -0.5, 1.5 mAh (written whole: 0, 0, 1)
//   E += U x dC / 1000: 0, -6, -6 + 24.2 = 18.2 mWh
//   Uavg: the first sample stays out: 12345, 12000, (12000 + 12100) / 2
//   slope (U - previous U) x 1000 / dt: none, -345000, 50000
TEST_F(HandworkedTest, ComputedExportBytes)
{
    auto doc = NewDoc();
    FillExportPack(*doc);
    const std::string want = kHead +
        "\"t[s]\";\"U[V]\";\"I[A]\";\"P[W]\";\"C[mAh]\";\"E[Wh]\";\"T[\xB0" "C]\";\"Uavg[V]\";\"Us[mV/s]\";" +
        kCellHeads + "\r\n"
        "\"0,000\";\"12,345\";\"-1,500\";\"-18,517\";\"0,000\";\"0,000\";\"25,000\";\"12,345\";\"0,000\";" +
        kCells0 + "\r\n"
        "\"1,000\";\"12,000\";\"-1,800\";\"-21,600\";\"0,000\";\"-0,006\";\"0,000\";\"12,000\";\"-345,000\";" +
        kCells1 + "\r\n"
        "\"3,000\";\"12,100\";\"3,600\";\"43,560\";\"1,000\";\"0,018\";\"-273,000\";\"12,050\";\"50,000\";" +
        kCells2 + "\r\n";
    EXPECT_EQ(Export(*doc, "computed.csv", 1), want);
}

TEST_F(HandworkedTest, TessarinComputedExportBytes)
{
    kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
    auto doc = NewDoc();
    FillExportPack(*doc);
    const std::string want = kHead +
        "\"t[s]\";\"U[V]\";\"I[A]\";\"C[mAh]\";\"E[Wh]\";\"T[\xB0" "C]\";\"Uavg[V]\";\"Us[mV/s]\";" +
        kCellHeads + "\"U12bit[V]\";\r\n"
        "\"0,000\";\"12,345\";\"-1,500\";\"0,000\";\"0,000\";\"25,000\";\"12,345\";\"0,000\";" +
        kCells0 + "\"12,000\";\r\n"
        "\"1,000\";\"12,000\";\"-1,800\";\"0,000\";\"-0,006\";\"0,000\";\"12,000\";\"-345,000\";" +
        kCells1 + "\r\n"
        "\"3,000\";\"12,100\";\"3,600\";\"1,000\";\"0,018\";\"-273,000\";\"12,050\";\"50,000\";" +
        kCells2 + "\"0,008\";\r\n";
    EXPECT_EQ(Export(*doc, "tessarin.csv", 1), want);
    // Tessarin's raw set is Corvane's.
    const std::string raw = Export(*doc, "tessarin_raw.csv", 0);
    EXPECT_NE(raw.find("\"T[\xB0" "C]\";" + kCellHeads + "\"U12bit[V]\";\r\n"), std::string::npos);
}

// A live controller pack with 1 s time base and times in seconds:
//   step 1.005 s accepted: dC = 3600 mA x 1.005 s / 3600 = 1.005 mAh,
//   E = 10100 x 1.005 / 1000 = 10.1505 mWh; step 1.02 s rejected: dC = 0.
TEST_F(HandworkedTest, ComputedExportOfAPackWithSeconds)
{
    auto doc = NewDoc(1, 1);
    const CTimebase second(1.0);
    doc->SetTimebase(&second);
    const double times[] = {0.0, 1.005, 2.025};
    const int32_t volts[] = {10000, 10100, 10200};
    const int32_t amps[] = {3600, 3600, 7200};
    for (int k = 0; k < 3; ++k) {
        CAkkuData r(20);
        r.SetValue(0, k);
        r.SetValue(1, volts[k]);
        r.SetValue(2, amps[k]);
        r.SetValue(3, 20);
        r.SetTimeSec(times[k]);
        doc->AddRecord(r);
    }
    EXPECT_EQ(Export(*doc, "seconds.csv", 1),
              "***** ozb export *****\r\n\r\n\r\n***** ozb end *****\r\n"
              "\"t[s]\";\"U[V]\";\"I[A]\";\"P[W]\";\"C[mAh]\";\"E[Wh]\";\"T[\xB0" "C]\";\"Uavg[V]\";\"Us[mV/s]\";\r\n"
              "\"0,000\";\"10,000\";\"3,600\";\"36,000\";\"0,000\";\"0,000\";\"20,000\";\"10,000\";\"0,000\";\r\n"
              "\"1,000\";\"10,100\";\"3,600\";\"36,360\";\"1,000\";\"0,010\";\"20,000\";\"10,100\";\"100,000\";\r\n"
              "\"2,000\";\"10,200\";\"7,200\";\"73,440\";\"1,000\";\"0,010\";\"20,000\";\"10,150\";\"100,000\";\r\n");
}

TEST_F(HandworkedTest, ExportOfPacksWithoutCellsAndWithFourteen)
{
    // No records: the marker lines and the two texts only.
    auto empty = NewDoc();
    empty->GetHeader()->SetText("only text", 1);
    EXPECT_EQ(Export(*empty, "empty.csv", 0),
              "***** ozb export *****\r\nonly text\r\n\r\n***** ozb end *****\r\n");

    // 16-byte records: no cell fields and no U12 even when the block holds one;
    // the no-value temperature of a new record is written as 0.
    auto plain = NewDoc();
    plain->AddRecord(Rec(16, {{0, 7}, {1, 0}, {2, 0}, {3, NV}, {11, 5000}}));
    EXPECT_EQ(Export(*plain, "plain.csv", 0),
              "***** ozb export *****\r\n\r\n\r\n***** ozb end *****\r\n"
              "\"t[s]\";\"U[V]\";\"I[A]\";\"T[\xB0" "C]\";\r\n"
              "\"7,000\";\"0,000\";\"0,000\";\"0,000\";\r\n");

    // 76-byte records: cells 1-7 from slots 4-10, cells 8-14 from 12-18, U12
    // (slot 11) after the cells.
    auto full = NewDoc();
    CAkkuData r(76);
    r.SetValue(0, 1);
    r.SetValue(1, 50000);
    r.SetValue(2, 10);
    r.SetValue(3, 30);
    for (int k = 0; k < 14; ++k)
        r.SetValue(PackRecord::CellIndex(k), 3000 + k);
    r.SetValue(11, 2500);
    full->AddRecord(r);
    std::string heads, cells;
    for (int k = 1; k <= 14; ++k) {
        heads += "\"C" + std::to_string(k) + "[V]\";";
        cells += "\"3,0" + std::string(k - 1 < 10 ? "0" : "") + std::to_string(k - 1) + "\";";
    }
    EXPECT_EQ(Export(*full, "full.csv", 0),
              "***** ozb export *****\r\n\r\n\r\n***** ozb end *****\r\n"
              "\"t[s]\";\"U[V]\";\"I[A]\";\"T[\xB0" "C]\";" + heads + "\"U12bit[V]\";\r\n"
              "\"1,000\";\"50,000\";\"0,010\";\"30,000\";" + cells + "\"2,500\";\r\n");
}

TEST_F(HandworkedTest, ExportPromptAndRememberedFileType)
{
    const std::string packPath = TempFile("ride 7.ak2");
    {
        auto doc = NewDoc();
        ASSERT_TRUE(doc->OnSaveDocument(packPath));
    }
    auto doc = OpenDoc(packPath);
    ASSERT_NE(doc, nullptr);
    const std::string folder = kvtest::TempPath("lad").toStdString();
    OnlineDataFolderHook = [folder] { return folder; };
    Export(*doc, "first.csv", 1);
    OnlineDataFolderHook = nullptr;
    Export(*doc, "second.csv", 0);
    const auto prompts = ui_->EventsOf(kv::RecordingUiServices::Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 2u);
    const kv::FilePromptRequest& p = prompts[0].prompt;
    EXPECT_FALSE(p.open);
    EXPECT_EQ(p.fileName, "ride 7");
    EXPECT_EQ(p.initialFolder, folder);   // the online-data folder
    EXPECT_EQ(p.filterIndex, 0);
    ASSERT_EQ(p.filters.size(), 2u);
    EXPECT_EQ(p.filters[0].name, "Export (*.csv)");
    EXPECT_EQ(p.filters[0].pattern, "*.csv");
    EXPECT_EQ(p.filters[1].name, "Export all (*.csv)");
    EXPECT_EQ(p.filters[1].pattern, "*.csv");
    EXPECT_NE(p.defaultExtension.find("csv"), std::string::npos);
    EXPECT_TRUE(p.flags & OFN_OVERWRITEPROMPT);
    EXPECT_TRUE(p.flags & OFN_HIDEREADONLY);
    // The second export offers the type chosen the first time.
    EXPECT_EQ(prompts[1].prompt.filterIndex, 1);

    // Without a path the name comes from the replayed online-data file.
    ReplayFilePath = TempFile("session.2026.lad");
    auto replayed = NewDoc(3, 0);
    ui_->Clear();
    ui_->QueueFile(std::nullopt);
    EXPECT_FALSE(replayed->ExportCsv(nullptr, FALSE));
    const auto cancelled = ui_->EventsOf(kv::RecordingUiServices::Kind::FilePrompt);
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0].prompt.fileName, "session.2026");
}

// ===========================================================================
// Titles and save rules

TEST_F(HandworkedTest, TitlesOfOnlinePacks)
{
    const int n1 = PackRunningNumbers[0] + 1;
    auto live = NewDoc(1, 1);
    live->SetTitle("ignored");
    EXPECT_EQ(live->GetTitle(), "Graph Pack1 (" + std::to_string(n1) + ") [Online]");
    EXPECT_EQ(PackDocSlotTable[0], live.get());
    live->EndOnline("done", TRUE);
    EXPECT_EQ(live->GetTitle(), "Graph Pack1 (" + std::to_string(n1) + ") [Offline]");
    EXPECT_EQ(PackDocSlotTable[0], nullptr);
    live->SetTitle("again");
    EXPECT_EQ(live->GetTitle(), "Graph Pack1 (" + std::to_string(n1) + ") [Offline]");

    // A replayed pack: the source file names it; ended without text it is inactive.
    ReplayFilePath = TempFile("replay.lad");
    const int n2 = PackRunningNumbers[1] + 1;
    auto replayed = NewDoc(2, 0);
    EXPECT_EQ(replayed->GetDisplayName(), ReplayFilePath);
    replayed->SetTitle("Pack2 plain");
    EXPECT_EQ(replayed->GetTitle(), "Pack2 plain");
    replayed->EndOnline("end", TRUE);
    EXPECT_EQ(replayed->GetTitle(), "Graph Pack2 (" + std::to_string(n2) + ") [replay.lad]");
    DisplayFullPathSetting.SetValue(1);
    replayed->EndOnline("end", TRUE);
    EXPECT_EQ(replayed->GetTitle(), "Graph Pack2 (" + std::to_string(n2) + ") [" + ReplayFilePath + "]");
    DisplayFullPathSetting.SetValue(0);
    replayed->EndOnline(nullptr, TRUE);
    EXPECT_EQ(replayed->GetTitle(), "Graph Pack2 (" + std::to_string(n2) + ") [inactive]");

    const int n3 = PackRunningNumbers[2] + 1;
    auto live3 = NewDoc(3, 1);
    live3->EndOnline(nullptr, TRUE);
    EXPECT_EQ(live3->GetTitle(), "Graph Pack3 (" + std::to_string(n3) + ") [Offline]");
    // Without title change only the slot goes.
    auto quiet = NewDoc(3, 1);
    quiet->SetTitle("x");
    const std::string before = quiet->GetTitle();
    quiet->EndOnline(nullptr, FALSE);
    EXPECT_EQ(quiet->GetTitle(), before);
    EXPECT_EQ(PackDocSlotTable[2], nullptr);
}

TEST_F(HandworkedTest, TitlesWithAPathAndOfFilePacks)
{
    const std::string path = TempFile("kept.ak1");
    const int n = PackRunningNumbers[0] + 1;
    auto live = NewDoc(1, 1);
    live->SetPathName(path, FALSE);
    live->SetTitle("t");
    EXPECT_EQ(live->GetTitle(), "Graph Pack1 (" + std::to_string(n) + ") [Online] [kept.ak1]");
    live->EndOnline("x", TRUE);
    EXPECT_EQ(live->GetTitle(), "Graph Pack1 (" + std::to_string(n) + ") [Offline] [kept.ak1]");
    DisplayFullPathSetting.SetValue(1);
    live->SetTitle("t");
    EXPECT_EQ(live->GetTitle(), "Graph Pack1 (" + std::to_string(n) + ") [Offline] [" + path + "]");

    // A file pack takes the given title, or its full path when asked to.
    auto file = NewDoc();
    file->SetPathName(path, FALSE);
    file->SetTitle("kept.ak1");
    EXPECT_EQ(file->GetTitle(), path);
    DisplayFullPathSetting.SetValue(0);
    file->SetTitle("kept.ak1");
    EXPECT_EQ(file->GetTitle(), "kept.ak1");
    EXPECT_EQ(CTessarinDoc::GetTitleFileName(path), "kept.ak1");
    EXPECT_EQ(file->GetDisplayName(), path);
}

TEST_F(HandworkedTest, GermanTitles)
{
    kv::SetLanguageIndex(1);
    const int n = PackRunningNumbers[0] + 1;
    auto live = NewDoc(1, 1);
    EXPECT_EQ(live->GetPackName(), "Akku1");
    live->SetTitle("t");
    EXPECT_EQ(live->GetTitle(), "Akku1 Kurve (" + std::to_string(n) + ") [Online]");
    live->EndOnline(nullptr, TRUE);
    EXPECT_EQ(live->GetTitle(), "Akku1 Kurve (" + std::to_string(n) + ") [Offline]");
    auto other = NewDoc(1, 0);
    other->EndOnline(nullptr, TRUE);
    EXPECT_EQ(other->GetTitle(), "Akku1 Kurve (" + std::to_string(n + 1) + ") [inaktiv]");
}

struct SaveState { bool modified, canSave, save, saveAs; };

SaveState StateOf(CTessarinDoc& doc)
{
    CCmdUI save(ID_FILE_SAVE_PACK), saveAs(ID_FILE_SAVE_AS_PACK);
    doc.OnCmdMsg(ID_FILE_SAVE_PACK, &save);
    doc.OnCmdMsg(ID_FILE_SAVE_AS_PACK, &saveAs);
    return {doc.IsModified() != FALSE, doc.CanSave() != FALSE, save.m_enabled, saveAs.m_enabled};
}

#define EXPECT_STATE(doc, m, c, s, a)                                                             \
    do {                                                                                          \
        const SaveState st = StateOf(doc);                                                        \
        EXPECT_EQ(st.modified, m);                                                                \
        EXPECT_EQ(st.canSave, c);                                                                 \
        EXPECT_EQ(st.save, s);                                                                    \
        EXPECT_EQ(st.saveAs, a);                                                                  \
    } while (0)

TEST_F(HandworkedTest, SaveRulesOfOnlineAndFilePacks)
{
    // Charger data (no controller time base): a new online pack may be saved,
    // although it never counts as modified while it has no path.
    CWnd mainWnd;   // the engine's time base counts only with a main window
    CWnd* const previousMain = CWnd::GetMainWnd();
    CWnd::SetMainWnd(&mainWnd);
    const CTimebase none(0.0);
    EngineTimebase = &none;
    auto charger = NewDoc(1, 1);
    charger->AddRecord(Rec(20, {{0, 0}, {1, 4000}}));
    EXPECT_STATE(*charger, false, true, true, true);

    // Controller data with 0.1 s: neither Save nor Save As.
    const CTimebase controller(0.1);
    EngineTimebase = &controller;
    auto ctrl = NewDoc(2, 1);
    EXPECT_DOUBLE_EQ(ctrl->GetTimebase().GetSeconds(), 0.1);
    EXPECT_STATE(*ctrl, false, false, false, false);
    // A time base of 12 s is no valid one: saving is allowed again.
    const CTimebase slow(12.0);
    ctrl->SetTimebase(&slow);
    EXPECT_STATE(*ctrl, false, true, true, true);
    EngineTimebase = nullptr;
    CWnd::SetMainWnd(previousMain);

    // A file pack: Save only after a change, Save As always.
    const std::string path = TempFile("rules.ak3");
    ASSERT_TRUE(charger->OnSaveDocument(path));
    auto file = OpenDoc(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetPackNumber(), 3);
    EXPECT_STATE(*file, false, true, false, true);
    file->AddRecord(Rec(20, {{0, 1}, {1, 4001}}));
    EXPECT_STATE(*file, true, true, true, true);

    // Pack files not to be saved: nothing may be saved and nothing becomes modified.
    file->SetModifiedFlag(FALSE);
    DoNotSavePackFilesSetting.SetValue(1);
    file->AddRecord(Rec(20, {{0, 2}, {1, 4002}}));
    EXPECT_STATE(*file, false, false, false, false);
    EXPECT_STATE(*charger, false, false, false, false);
}

} // namespace
