#include "OriginalLadFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>

namespace {
std::string TempFile(const char* name, const std::string& content)
{
    std::string path = kvtest::TempPath("lad").toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct LineRead
{
    std::string text;
    int result;
};

std::vector<LineRead> ReadLines(const std::string& path, int count = 8192, int max = 10)
{
    COriginalLadFile file(path, 0, 0);
    std::vector<char> buf(static_cast<size_t>(count) + 1, 0);
    std::vector<LineRead> out;
    for (int i = 0; i < max; ++i) {
        std::fill(buf.begin(), buf.end(), 0);
        int r = file.ReadLine(buf.data(), count);
        out.push_back({buf.data(), r});
        if (r == 0)
            break;
    }
    return out;
}
}

TEST(LadFile, ReadLineSplitsAtLineFeedAndCutsAtCarriageReturn)
{
    struct Case
    {
        const char* name;
        std::string content;
        std::vector<std::pair<std::string, int>> lines;
    } cases[] = {
        {"crlf", "A\r\nB\r\n", {{"A", 1}, {"B", 1}, {"", 0}}},
        {"lonecr", "A\rB\n", {{"A", 1}, {"", 0}}},
        {"nolf", "C", {{"C", 0}}},
        {"empty", "", {{"", 0}}},
        {"blank", "A\n\nB\n", {{"A", 1}, {"", 1}, {"B", 1}, {"", 0}}},
    };
    for (const auto& c : cases) {
        auto lines = ReadLines(TempFile(c.name, c.content));
        ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.lines[i].first) << c.name << " line " << i;
            EXPECT_EQ(lines[i].result, c.lines[i].second) << c.name << " line " << i;
        }
    }
}

TEST(LadFile, LongLineComesInPiecesAndPositionFollows)
{
    std::string path = TempFile("long", std::string(10, 'x') + "\nyz\n");
    COriginalLadFile file(path, 0, 0);
    EXPECT_EQ(file.GetLength(), 14u);
    char buf[5] = {};
    EXPECT_EQ(file.ReadLine(buf, 4), 1);
    EXPECT_EQ(std::string(buf), "xxxx");
    EXPECT_EQ(file.GetPosition(), 4u);
    file.ReadLine(buf, 4);
    file.ReadLine(buf, 4);
    EXPECT_EQ(std::string(buf), "xx");
    EXPECT_EQ(file.ReadLine(buf, 4), 1);
    EXPECT_EQ(std::string(buf), "yz");
    EXPECT_EQ(file.GetPosition(), 14u);
}

TEST(LadFile, WriteTruncatesOrAppends)
{
    std::string path = TempFile("rec", "old");
    {
        COriginalLadFile w(path, 1, 1);
        w.WriteText("+new");
        const char raw[3] = {'\0', '\xb0', '\n'};
        w.Write(raw, 3);
        EXPECT_EQ(w.GetLength(), 0u); // writers report no reader length
    }
    // "old" ended without its line end: the appended bytes start on a line of their own.
    EXPECT_EQ(ReadAll(path), std::string("old\r\n+new\0\xb0\n", 12));
    {
        COriginalLadFile w(path, 1, 0);
        w.WriteText("fresh");
    }
    EXPECT_EQ(ReadAll(path), "fresh");

    // In either mode, a file another program cuts short while it is written
    // goes on at its new end, not at the old one behind a run of zero bytes.
    for (int append : {1, 0}) {
        SCOPED_TRACE(append ? "appending" : "replacing");
        path = TempFile("cut", "old");
        COriginalLadFile w(path, 1, append);
        w.WriteText("12345");
        ASSERT_EQ(ReadAll(path), append ? "old\r\n12345" : "12345");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "x";
        w.WriteText("67");
        EXPECT_EQ(ReadAll(path), "x67");
    }
}

// The end of a connection takes back what the line taker dropped with it,
// the line behind the last CR, and no byte more: the LF of that CR stays, a
// lone CR gets its LF, and the next connection starts on a line of its own.
TEST(LadFile, TheEndOfAConnectionTakesBackTheLineItCutOff)
{
    const std::string longest(static_cast<size_t>(COriginalLadFile::kLongestCutOff), 'x');
    const std::string tooLong = longest + "y";
    struct Case
    {
        const char* what;
        std::vector<std::string> blocks; // as the reads wrote them
        std::string kept;
    } cases[] = {
        {"a line cut off", {"A\r\nB\r\n12:3"}, "A\r\nB\r\n"},
        {"cut off across blocks", {"A\r", "\n1", "2:", "3"}, "A\r\n"},
        {"a CR whose LF never came", {"A\r\nB\r"}, "A\r\nB\r\n"},
        {"whole lines", {"A\r\nB\r\n"}, "A\r\nB\r\n"},
        {"more LFs behind the CR", {"A\r\n\n"}, "A\r\n\n"},
        {"lines that end in LF only behind the last CR", {"A\r\nB\nC"}, "A\r\n"},
        {"a recording begun inside the line", {"12:3"}, ""},
        {"nothing", {}, ""},
        {"the longest line that could still be taken", {"A\r\n" + longest}, "A\r\n"},
        {"bytes no line taker takes", {"A\r\n", tooLong}, "A\r\n" + tooLong + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempFile("ended", "");
        COriginalLadFile w(path, 1, 0);
        for (const std::string& block : c.blocks)
            w.Write(block.data(), block.size());
        w.EndConnection();
        EXPECT_EQ(ReadAll(path), c.kept);
        // Seen twice (the close, then the next open), the end takes nothing more.
        w.EndConnection();
        w.WriteText("* next\r\n");
        EXPECT_EQ(ReadAll(path), c.kept + "* next\r\n");
    }

    // Appended to, the file keeps what it held.
    const std::string path = TempFile("appended", "old\r\n");
    COriginalLadFile w(path, 1, 1);
    w.WriteText("1:0");
    w.EndConnection();
    EXPECT_EQ(ReadAll(path), "old\r\n");
}

// A line the program took and then dropped unused with the connection (an
// output-1 line held for its partner) goes out of the file too, with its own
// CR and LF, when it is the last line written; anything else stays as it came.
TEST(LadFile, TheEndOfAConnectionTakesBackALineTheProgramDroppedWithIt)
{
    const std::string held = "1:00007:25914:+1510 C024i3700;3701;3702;3703;3704;3705;3706;25914;       ";
    const std::string tooLong(static_cast<size_t>(COriginalLadFile::kLongestCutOff) + 1, 'x');
    struct Case
    {
        const char* what;
        std::vector<std::string> blocks; // as the reads wrote them
        std::string dropped;
        std::string kept;
    } cases[] = {
        {"the last line", {"A\r\n" + held + "\r\n"}, held, "A\r\n"},
        {"the last line before a line cut off", {"A\r\n" + held + "\r\n2:00"}, held, "A\r\n"},
        {"the last line, its LF never came", {"A\r\n" + held + "\r"}, held, "A\r\n"},
        {"the last line, across blocks", {"A\r", "\n" + held.substr(0, 9), held.substr(9) + "\r", "\n2:0"}, held,
         "A\r\n"},
        {"the file's only line", {held + "\r\n"}, held, ""},
        {"none dropped", {"A\r\n" + held + "\r\n"}, "", "A\r\n" + held + "\r\n"},
        {"another line dropped", {"A\r\n" + held + "\r\n"}, held.substr(0, 30), "A\r\n" + held + "\r\n"},
        {"a line behind it", {held + "\r\n(A1) Akku_ab\r\n"}, held, held + "\r\n(A1) Akku_ab\r\n"},
        {"a line end of its own behind it", {held + "\r\n\r\n"}, held, held + "\r\n\r\n"},
        {"one more LF behind it", {held + "\r\n\n"}, held, held + "\r\n\n"},
        {"a lone CR before it", {"A\r" + held + "\r\n"}, held, "A\r" + held + "\r\n"},
        {"an LF inside it", {"A\r\n" + held.substr(0, 9) + "\n" + held.substr(9) + "\r\n"}, held,
         "A\r\n" + held.substr(0, 9) + "\n" + held.substr(9) + "\r\n"},
        {"bytes no line taker takes behind it", {held + "\r\n", tooLong}, held, held + "\r\n" + tooLong + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempFile("dropped", "");
        COriginalLadFile w(path, 1, 0);
        for (const std::string& block : c.blocks)
            w.Write(block.data(), block.size());
        w.EndConnection(c.dropped);
        EXPECT_EQ(ReadAll(path), c.kept);
        // Seen twice (the close, then the next open), the end takes nothing more.
        w.EndConnection(c.dropped);
        w.WriteText("* next\r\n");
        EXPECT_EQ(ReadAll(path), c.kept + "* next\r\n");
    }
}

TEST(LadFile, FileInUseOrMissingRaises)
{
    std::string path = TempFile("busy", "x\n");
    COriginalLadFile w(path, 1, 1);
    EXPECT_THROW(COriginalLadFile(path, 0, 0), CLadFileException);
    EXPECT_THROW(COriginalLadFile(path, 1, 0), CLadFileException);
    EXPECT_THROW(COriginalLadFile(path + ".missing", 0, 0), CLadFileException);
    w.WriteText("y");
    EXPECT_EQ(ReadAll(path), "x\ny"); // the refused writer emptied nothing
}

TEST(LadFile, FailedWriteClosesTheFileAndLaterWritesDoNothing)
{
    COriginalLadFile w("/dev/full", 1, 1);
    EXPECT_THROW(w.WriteText("abc"), CLadFileException);
    EXPECT_FALSE(w.IsWriter());
    EXPECT_NO_THROW(w.WriteText("abc"));
}

// Each refusal reaches the user as it is raised (Corvane's and Tessarin's
// boxes show it): a sentence, with a capital letter as the programs' other
// messages have, that names the file.
TEST(LadFile, EveryRefusalIsASentenceThatNamesTheFile)
{
    const std::string held = TempFile("held", "x");
    COriginalLadFile writer(held, 1, 1);
    const std::string folder = kvtest::TempPath("lad").toStdString();
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string path;
        const char* begins;
    };
    const Case cases[] = {
        {"missing", [&] { COriginalLadFile(folder + "/missing.lad", 0, 0); }, folder + "/missing.lad",
         "Cannot open online-data file"},
        {"in use", [&] { COriginalLadFile(held, 0, 0); }, held, "Online-data file is in use"},
        {"cannot be emptied", [] { COriginalLadFile("/dev/full", 1, 0); }, "/dev/full",
         "Cannot empty online-data file"},
        {"write fails",
         [] {
             COriginalLadFile full("/dev/full", 1, 1);
             full.WriteText("abc");
         },
         "/dev/full", "Cannot write online-data file"},
        {"read fails",
         [&] {
             COriginalLadFile dir(folder, 0, 0);
             char line[16];
             dir.ReadLine(line, 15);
         },
         folder, "Cannot read online-data file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.act();
            ADD_FAILURE() << "nothing raised";
        } catch (const CLadFileException& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind(std::string(c.begins) + ": " + c.path + " (", 0), 0u) << text;
            EXPECT_NE(e.m_error, 0);
        }
    }
}

namespace {
struct FakeClock : CLadFileReadDlg::Clock
{
    int64_t sec = 1000;
    int64_t ms = 5000;
    int64_t Seconds() const override { return sec; }
    int64_t Milliseconds() const override { return ms; }
};
struct RecordingView : ILadProgressView
{
    int lower = -1, upper = -1, pos = -1, byteTexts = 0;
    std::string bytes, time;
    void SetRange(int l, int u) override { lower = l, upper = u; }
    void SetPos(int p) override { pos = p; }
    void SetByteText(const std::string& t) override { bytes = t, ++byteTexts; }
    void SetTimeText(const std::string& t) override { time = t; }
};
}

TEST(LadProgress, BarRangeDependsOnTotal)
{
    for (auto [total, upper] : {std::pair<uint64_t, int>{100, 100}, {50, 50}, {101, 100}, {109, 100}, {1000000, 100}}) {
        FakeClock clock;
        RecordingView view;
        CLadFileReadDlg dlg(&view, &clock);
        dlg.SetTotal(total);
        EXPECT_EQ(view.upper, upper) << total;
    }
}

TEST(LadProgress, TextsRateAndThrottle)
{
    FakeClock clock;
    RecordingView view;
    CLadFileReadDlg dlg(&view, &clock);
    dlg.SetTotal(10000);
    dlg.UpdateProgress(2500);
    EXPECT_EQ(view.pos, 25);
    EXPECT_EQ(view.bytes, "2500 Byte's from 10000 read (25%)");
    EXPECT_EQ(view.time, "");
    // Within 40 ms nothing is refreshed.
    clock.ms += 39;
    dlg.UpdateProgress(3000);
    EXPECT_EQ(view.pos, 25);
    // One second later: one rate sample of 1000 bytes.
    clock.ms += 1;
    clock.sec += 1;
    dlg.UpdateProgress(1000);
    clock.ms += 40;
    clock.sec += 1;
    dlg.UpdateProgress(2000);
    EXPECT_EQ(view.time, ""); // still within the first 3 seconds
    clock.ms += 40;
    clock.sec += 2;
    dlg.UpdateProgress(4000);
    // Rate before this sample: (1000 + 1000) / 2 = 1000 B/s, 6000 left.
    EXPECT_EQ(view.time, "Time:4 Sec., 1000 Byte/Sec. still 6 Sec.");
    EXPECT_FALSE(dlg.IsCancelled());
    dlg.Cancel();
    EXPECT_TRUE(dlg.IsCancelled());
}
