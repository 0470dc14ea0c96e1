/*
 * Tests how lines from the live or replayed stream reach packs 1, 2 and 3. Header lines open a
 * pack and its document, cell-count lines rewrite the header text, status words finish or restart
 * a document, and data lines of accepted lengths become records. Each case builds a fresh app with
 * MakeApp, optionally from preset text, and feeds lines through Live or Replayed. Both return the
 * pack the line went to, or 0. Header, Data and At build the lines column by column. Globals such
 * as PresetFlags, PackPath and PackDocumentCounts are set after MakeApp and before the first line.
 */
#include "LegacyAppFixture.h"

#include "FieldScan.h"

#include <QDate>

#include <filesystem>

namespace {

using kvtest::LegacyAppTest;
using namespace legacy;

// Writes text into line from column pos, padding with spaces when the line is shorter than pos and
// overwriting up to as many existing characters as the text is long. A nonzero length then pads
// the result with spaces to at least that size. For example, At("* 12.12.26", 14, "18:30") pads to
// 14 characters and gives "* 12.12.26    18:30", 19 long.
std::string At(std::string line, std::size_t pos, const std::string& text, std::size_t length = 0)
{
    if (line.size() < pos)
        line.resize(pos, ' ');
    line.replace(pos, std::min(text.size(), line.size() - pos), text);
    if (line.size() < pos + text.size())
        line += text.substr(line.size() - pos);
    if (length && line.size() < length)
        line.resize(length, ' ');
    return line;
}

// "* dd.mm.yy" at 2, the time at 14, the pack word at `pos`, padded to `length`.
std::string Header(const std::string& word, std::size_t pos, std::size_t length = 40)
{
    // For Header("Pack 2", 27) the 19-character date-and-time line is padded to 27, "Pack 2" fills
    // columns 27 to 32, and the line is padded to 40.
    return At(At("* 12.12.26", 14, "18:30"), pos, word, length);
}

// Builds a 25-character data line with a fixed "+1500" field; Data(2, 60) gives
// "2:00060:11100:+1500 C024i".
std::string Data(int pack, int t, int mv = 11100)
{
    return FormatString("%d:%05d:%05d:+1500 C024i", pack, t, mv);
}

class Dispatch : public LegacyAppTest {};

// Four word positions, with and without a space before the digit, are accepted, and the pack is
// the digit after the word. An accepted line keeps the whole line as its top text and fills two
// online-list entries; a rejected one returns 0 and is skipped.
TEST_F(Dispatch, AHeaderLineStartsItsPackAndGivesTheDateAndTime)
{
    struct Case {
        std::string line;
        int pack;
    } cases[] = {
        {Header("Pack 2", 27), 2}, {Header("Pack2", 24), 2}, {Header("Akku 3", 29), 3}, {Header("Akku1", 25), 1},
        {Header("Pack 2", 30), 0},            // not at one of the six places
        {Header("Pack 2", 27, 34), 0},        // 34 characters are too few
        {Header("pack 2", 27), 0},            // case-sensitive
    };
    for (const Case& c : cases) {
        MakeApp();
        EXPECT_EQ(Live(c.line), c.pack) << c.line;
        if (!c.pack)
            continue;
        TDrawDocument* doc = Doc(c.pack);
        ASSERT_NE(doc, nullptr) << c.line;
        EXPECT_EQ(doc->GetHeader()->GetTopText(), c.line);
        EXPECT_EQ(doc->GetHeader()->GetDate(), "12.12.26");
        EXPECT_EQ(doc->GetHeader()->GetTime(), "18:30");
        EXPECT_EQ(app->OnlineList(c.pack - 1).Size(), 2u); // the header and an empty text record
        // Online lists and pack rows are indexed from 0, so pack 2 is index 1.
        EXPECT_EQ(app->GetPackRow(c.pack - 1).pack, c.pack);
    }
    // Without the automatic window no document starts, but the pack is named all the same.
    MakeApp("[Presets]\nAutoWindowGraph=1 0 1\n");
    EXPECT_EQ(Live(Header("Pack 2", 27)), 2);
    EXPECT_EQ(Doc(2), nullptr);
}

TEST_F(Dispatch, ACellCountLineRewritesTheEndOfTheTopText)
{
    MakeApp();
    // The header ends in "  6Z", the four characters a cell-count line later replaces.
    ASSERT_EQ(Live(Header("Pack 2", 27) + "  6Z"), 2);
    const std::string top = Doc(2)->GetHeader()->GetTopText();
    // The line "*2Z12" for pack 2 swaps the last four characters of the top text for " 12Z" and
    // keeps the rest.
    EXPECT_EQ(Live("*2Z12"), 2);
    EXPECT_EQ(Doc(2)->GetHeader()->GetTopText(), top.substr(0, top.size() - 4) + " 12Z");
    EXPECT_EQ(Live("*2Z0"), 2);       // out of range: nothing changes, still pack 2
    // A cell-count line for pack 4 returns 0, and the text stays as the previous valid line left
    // it.
    EXPECT_EQ(Live("*4Z12"), 0);
    EXPECT_EQ(Doc(2)->GetHeader()->GetTopText(), top.substr(0, top.size() - 4) + " 12Z");
}

// Each case starts pack 2 with one data line at 60 s, either live or replayed, then sends one
// status word. It checks whether the document was released (Doc(2) becomes null), its title, the
// summary in the header and both beep counters.
TEST_F(Dispatch, StatusWordsReleaseUpdateAndBeep)
{
    struct Case {
        const char* line;
        bool trickle;
        bool live;
        bool released;
        const char* title;
        int fullBeeps, emptyBeeps;
    } cases[] = {
        {"(A2) Akku_voll", false, true, true, "Graph Pack2 (1) [Offline] *", 3, 0},
        {"(A2) Akku_voll", false, false, true, "Graph Pack2 (1) [x.lad]", 0, 0},
        {"(A2) Akku_leer", true, true, false, "Graph Pack2 (1) [Online] *", 0, 2},
        {"(A2) Akku_leer", false, true, true, "Graph Pack2 (1) [Offline] *", 0, 2},
        {"(A2) Akku_ab", true, true, true, "Graph Pack2 (1) [Offline] *", 0, 0},
        {"(A2) Akku_dran", false, true, true, "Graph Pack2 (1) [Offline] *", 0, 0},
    };
    for (const Case& c : cases) {
        MakeApp();
        // The trickle flag decides whether a live Akku_leer keeps the document online: with it set
        // the document stays, without it the document goes offline and is released.
        PresetFlags[FlagTrickle] = c.trickle;
        // Documents made during a replay show this file's name, here "[x.lad]", in their title.
        ReplayFileName = "/lad/x.lad";
        if (c.live) {
            Live(Header("Pack 2", 27));
            Live(Data(2, 60));
        } else {
            Replayed(Header("Pack 2", 27));
            Replayed(Data(2, 60));
        }
        TDrawDocument* doc = Doc(2);
        ASSERT_NE(doc, nullptr);
        // Preset to 9, so a word that leaves the empty-beep counter alone can be told apart from
        // one that sets it.
        app->EmptyBeeps() = 9;
        EXPECT_EQ(c.live ? Live(c.line) : Replayed(c.line), 2) << c.line;
        EXPECT_EQ(Doc(2) == nullptr, c.released) << c.line;
        EXPECT_EQ(doc->GetTitle(), c.title) << c.line;
        // The summary was appended to the header text in every case.
        EXPECT_NE(doc->GetHeader()->GetTopText().find("t[min]:1:00  C[mAh]:25"), std::string::npos) << c.line;
        EXPECT_EQ(app->FullBeeps(), c.fullBeeps) << c.line;
        // A live Akku_leer sets the counter to 2 and a live Akku_ab sets it to 0; replayed lines
        // and the other words leave the preset 9.
        EXPECT_EQ(app->EmptyBeeps(), c.live && std::string(c.line).find("leer") != std::string::npos ? 2
                                     : c.live && std::string(c.line).find("ab") != std::string::npos ? 0
                                                                                                     : 9)
            << c.line;
        if (std::string(c.line).find("dran") != std::string::npos) {
            // After Akku_dran, pack 2 (index 1) has a start pending, and its next data line opens
            // a second document whose title counter is (2).
            EXPECT_EQ(app->StartPending(1), 1);
            Live(Data(2, 1));
            ASSERT_NE(Doc(2), nullptr);
            EXPECT_NE(Doc(2), doc);
            EXPECT_EQ(Doc(2)->GetTitle(), "Graph Pack2 (2) [Online] *");
        }
    }
}

// Lines of 20 and 173 characters are rejected, and so is a line for pack 4. Lines of 21 and 172
// characters are accepted: the first gives a 20-byte record, the second a 76-byte one.
TEST_F(Dispatch, DataLinesOfTheAcceptedLengthsBecomeRecords)
{
    MakeApp();
    const std::string tooShort = Data(2, 1).substr(0, 20);
    // Pads the data line to 172 columns and appends one character, 173 in all.
    const std::string tooLong = At(Data(2, 1), 172, "x");
    ASSERT_EQ(tooLong.size(), 173u);
    EXPECT_EQ(Live(tooShort), 0);
    EXPECT_EQ(Live(tooLong), 0);
    EXPECT_EQ(Live("4:00001:11100:+1500 C024i"), 0);
    // A line without cells and one of 14 cells: each pack keeps one layout.
    EXPECT_EQ(Live(Data(2, 1).substr(0, 21)), 2);
    EXPECT_EQ(Live(At(Data(3, 2), 171, "x")), 3);
    ASSERT_NE(Doc(2), nullptr);
    EXPECT_EQ(Doc(2)->GetRecordCount(), 1);
    EXPECT_EQ(Doc(2)->GetRecord(0)->GetLength(), 20);
    ASSERT_NE(Doc(3), nullptr);
    EXPECT_EQ(Doc(3)->GetRecordCount(), 1);
    EXPECT_EQ(Doc(3)->GetRecord(0)->GetLength(), 76);
    // Short lines that are neither header, status nor data go nowhere.
    EXPECT_EQ(Live("hello"), 0);
    EXPECT_EQ(Live("x"), 0);
}

// Only the results of the stream file's lines are checked. Each joined pair becomes one 76-byte
// record with 3814 in cell 13, and a lone pack-1 line stays a 48-byte record.
TEST_F(Dispatch, BalancerPairsJoinIntoOnePackOneRecord)
{
    MakeApp();
    std::vector<int> results;
    for (const std::string& line : kvtest::StreamLines("balancer-pair.txt"))
        results.push_back(Live(line));
    TDrawDocument* one = Doc(1);
    ASSERT_NE(one, nullptr);
    // Three joined pairs, then a pack-1 line without partner stored alone when
    // the next pack-1 line comes, which is stored too.
    ASSERT_EQ(one->GetRecordCount(), 5);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(one->GetRecord(k)->GetLength(), 76) << k;
        EXPECT_EQ(one->GetRecord(k)->GetValue(Rec::CellSlot(13)), 3814) << k;
    }
    EXPECT_EQ(one->GetRecord(3)->GetLength(), 48);
    EXPECT_EQ(one->GetRecord(3)->GetValue(Rec::Time), 103);
    EXPECT_EQ(one->GetRecord(4)->GetValue(Rec::Time), 104);
    EXPECT_TRUE(app->JoinOff());
    ASSERT_NE(Doc(2), nullptr);
    EXPECT_EQ(Doc(2)->GetRecordCount(), 1); // the short pack-2 line
    // Pack 1's online list holds its two header entries plus one entry per record.
    EXPECT_EQ(app->OnlineList(0).Size(), 2u + 5u);
}

// A document built while PackBeingStarted is 3 and live dispatch is on becomes pack 3's online
// document, although the automatic window is off for that pack. Both flags are set only around the
// constructor.
TEST_F(Dispatch, TimeGoingBackStartsANewChargeOrEmptiesThePack)
{
    MakeApp("[Presets]\nAutoWindowGraph=1 1 0\n");
    PackBeingStarted = 3;
    PresetFlags[FlagLiveDispatch] = 1;
    TDrawDocument offline; // an online document made by a command, not by the automatic window
    PresetFlags[FlagLiveDispatch] = 0;
    PackBeingStarted = 0;
    ASSERT_TRUE(offline.OnNewDocument());
    // Times 3599 and 3600 make two records, and the online list then holds two header entries and
    // two records.
    Live(Data(3, 3599));
    Live(Data(3, 3600));
    EXPECT_EQ(offline.GetRecordCount(), 2);
    EXPECT_EQ(app->OnlineList(2).Size(), 4u);
    // Time 0 is below the last time, 3600, so the document is cleared and keeps only this record,
    // and the list shrinks to 3.
    Live(Data(3, 0));
    EXPECT_EQ(offline.GetRecordCount(), 1); // cleared, then the new record
    EXPECT_EQ(app->OnlineList(2).Size(), 3u);
    EXPECT_EQ(Doc(3), &offline);
    offline.FinishOnline(nullptr, false);

    // With the automatic window a new document starts.
    Live(Data(1, 3600));
    TDrawDocument* first = Doc(1);
    Live(Data(1, 0));
    EXPECT_NE(Doc(1), first);
    EXPECT_EQ(Doc(1)->GetRecordCount(), 1);
}

// With AutoSave on, the first data line after a header names the pack's file. The name is the date
// as ddmmyy, then a two-digit counter equal to the sum of PackDocumentCounts, then ".ak" and the
// pack number. A date that does not give digits falls back to today's date.
TEST_F(Dispatch, AutomaticNamesUseDigitsOnlyAndNeverAnExistingFile)
{
    struct Case {
        std::string date;
        std::string expectedStart; // "" for today's date
    } cases[] = {
        {"12.12.26", "121226"}, {"24.12.2025", "241225"}, {"1/.././.", ""}, {"ab.cd.ef", ""}, {"", ""}};
    const QDate today = QDate::currentDate();
    const std::string todayText = FormatString("%02d%02d%02d", today.day(), today.month(), today.year() % 100);
    for (const Case& c : cases) {
        MakeApp("[Presets]\nAutoSave=1\n");
        PackPath = folder;
        Live(Header("Pack 1", 27));
        Doc(1)->GetHeader()->SetDate(c.date);
        if (c.date.size() == 10)
            Doc(1)->GetHeader()->SetDate(c.date.substr(0, 8)); // the field holds what a header line gives
        TDrawDocument* doc = Doc(1);
        PackFileHeader b = doc->GetHeader()->Block();
        // Also writes the date straight into the header block: the date field is zeroed, then at
        // most 11 bytes of the case's date are copied in before CopyHeaderIn. So "24.12.2025"
        // gives "241225".
        std::memset(b.bytes + PackFileHeader::OffDate, 0, PackFileHeader::DateSize);
        std::memcpy(b.bytes + PackFileHeader::OffDate, c.date.data(), std::min<std::size_t>(c.date.size(), 11));
        doc->GetHeader()->CopyHeaderIn(b.bytes);
        Live(Data(1, 1));
        const std::string expected = c.expectedStart.empty() ? todayText : c.expectedStart;
        // With the date 12.12.26 and counts summing to 3, the expected path is folder +
        // "/12122603.ak1".
        EXPECT_EQ(doc->GetPathName(), folder + "/" + expected + FormatString("%02u.ak1", unsigned(PackDocumentCounts[0] + PackDocumentCounts[1] + PackDocumentCounts[2])))
            << c.date;
    }
    // Taken names are skipped; when all hundred are taken the pack stays unnamed.
    MakeApp("[Presets]\nAutoSave=1\n");
    // A trailing slash in PackPath still yields exactly one slash before the name.
    PackPath = folder + "/";
    Live(Header("Pack 2", 27));
    const int counter = PackDocumentCounts[0] + PackDocumentCounts[1] + PackDocumentCounts[2];
    // A file already holding the name with the current counter pushes the name to counter + 1.
    kvtest::WriteAll(folder + FormatString("/121226%02u.ak2", unsigned(counter)), "taken");
    Live(Data(2, 1));
    EXPECT_EQ(Doc(2)->GetPathName(), folder + FormatString("/121226%02u.ak2", unsigned(counter + 1)));
    MakeApp("[Presets]\nAutoSave=1\n");
    PackPath = folder;
    Live(Header("Pack 3", 27));
    const unsigned base = unsigned(PackDocumentCounts[0] + PackDocumentCounts[1] + PackDocumentCounts[2]);
    // Writes files for the hundred counters from base on, so no free name is found and the path
    // stays empty.
    for (unsigned k = 0; k < 100; ++k)
        kvtest::WriteAll(folder + FormatString("/121226%02u.ak3", base + k), "taken");
    Live(Data(3, 1));
    EXPECT_EQ(Doc(3)->GetPathName(), "");
    // A discharge line (an "e" from column 20) goes into "entladen".
    MakeApp("[Presets]\nAutoSave=1\n");
    PackPath = folder;
    Live(Header("Pack 1", 27));
    Live("1:00001:11100:-1500 e024i");
    // The subfolder is expected to exist after the save, created if it was missing.
    EXPECT_EQ(FolderOf(Doc(1)->GetPathName()), folder + "/entladen");
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/entladen"));
}

// The header line's date names the file only when day, month and year are all digits. A letter, a
// sign or a space in the day or month falls back to today's date even though the year is valid.
TEST_F(Dispatch, ANameFromTheHeaderLineNeedsDigitsForDayAndMonthAsWellAsTheYear)
{
    const QDate today = QDate::currentDate();
    const std::string todayText = FormatString("%02d%02d%02d", today.day(), today.month(), today.year() % 100);
    struct Case {
        const char* date; // as the header line gives it
        std::string expectedStart;
    } cases[] = {
        {"03.04.26", "030426"},
        {"ab.04.26", todayText}, // the year alone is valid
        {"0x.04.26", todayText},
        {"03.0-.26", todayText},
        {"03. 4.26", todayText},
    };
    for (const Case& c : cases) {
        MakeApp("[Presets]\nAutoSave=1\n");
        PackPath = folder;
        // Builds the header by hand so the date can be any eight characters: date at 2, time at
        // 14, "Pack 1" at 27, padded to 40.
        Live(At(At(std::string("* ") + c.date, 14, "18:30"), 27, "Pack 1", 40));
        TDrawDocument* doc = Doc(1);
        ASSERT_NE(doc, nullptr) << c.date;
        // The header keeps the raw date even when it is not usable for a name.
        ASSERT_EQ(doc->GetHeader()->GetDate(), c.date);
        Live(Data(1, 1));
        const unsigned counter = unsigned(PackDocumentCounts[0] + PackDocumentCounts[1] + PackDocumentCounts[2]);
        EXPECT_EQ(doc->GetPathName(), folder + "/" + c.expectedStart + FormatString("%02u.ak1", counter)) << c.date;
    }
}

// AppendStatus appends only to a text of at most 54 characters that compares below "t[min]:". A
// leading "* " becomes two spaces and two spaces are added at the end, even when append is false.
// The return value tells whether the summary was appended.
TEST_F(Dispatch, TheStatusSummaryIsAppendedToShortHeaderTextsOnly)
{
    MakeApp();
    TAkkuDataClw row;
    row.v[TAkkuDataClw::Time] = 3725;
    row.v[TAkkuDataClw::Capacity] = 1234.4;
    row.v[TAkkuDataClw::Energy] = 15678;
    row.v[TAkkuDataClw::AverageVoltage] = 12345;
    // The worked values: 3725 s is 62:05 min, 1234.4 shows as 1234 mAh, 15678 as 15.68 Wh and
    // 12345 as 12.345 V.
    EXPECT_EQ(app->StatusSummary(row), "t[min]:62:05  C[mAh]:1234  E[Wh]:15.68 Umit[V]:12.345");
    struct Case {
        std::string text;
        bool append;
        bool result;
        std::string after;
    } cases[] = {
        {"* Pack 1", true, true, "  Pack 1  " + app->StatusSummary(row)},
        {"* Pack 1", false, false, "  Pack 1  "},
        // Only a header line's text is set off from the summary.
        {std::string(54, 'a'), true, true, std::string(54, 'a') + app->StatusSummary(row)},
        {std::string(55, 'a'), true, false, std::string(55, 'a')},
        {"zzz", true, false, "zzz"}, // not below "t[min]:"
        {"t[min]:0:01", true, false, "t[min]:0:01"},
        {"", true, true, app->StatusSummary(row)},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(app->AppendStatus(text, row, c.append), c.result) << c.text;
        EXPECT_EQ(text, c.after) << c.text;
    }
    // In the header the text with its summary ends at 125 characters.
    Live(Header("Pack 1", 27, 54));
    // Huge values make header text, two spaces and summary together exceed 125 characters.
    row.v[TAkkuDataClw::Time] = 6.0e8;
    row.v[TAkkuDataClw::Capacity] = 4.0e9;
    row.v[TAkkuDataClw::Energy] = 9.0e12;
    ASSERT_GT(54 + 2 + app->StatusSummary(row).size(), 125u);
    EXPECT_TRUE(app->UpdatePack(Doc(1), row, false, true));
    EXPECT_EQ(Doc(1)->GetHeader()->GetTopText().size(), 125u);
    // The first entry of pack 1's online list mirrors the shortened top text.
    EXPECT_EQ(std::string(app->OnlineList(0).Front().GetText()), Doc(1)->GetHeader()->GetTopText());
}

} // namespace
