/*
 * Exercises CLadSession, which replays a recorded online-data file into a Sink and records
 * incoming bytes to a file. Replay starts with OpenPlayback and goes on through ReplayTick or
 * PlayBackLine calls. These hand lines to the Sink and call OnReplayEnd once the file or a cancel
 * ends it, and GetProgress exposes the shared progress object. Recording runs from StartRecording
 * through WriteBytes and WriteText, queues failures for TakeReports and checks the file's name
 * through WatchRecording. The static pacing and naming helpers are checked on their own.
 */
#include "OriginalLadFileSession.h"
#include "Strings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Keeps each replayed line as a string built from pointer and length, so lines need no terminator,
// and counts the end reports.
struct Lines : CLadSession::Sink
{
    std::vector<std::string> lines;
    int ends = 0;
    void OnReplayLine(const char* line, int length) override { lines.emplace_back(line, static_cast<size_t>(length)); }
    void OnReplayEnd() override { ++ends; }
};

// Creates or overwrites a file in the session temp folder with exactly these bytes and returns its
// path.
std::string Write(const char* name, const std::string& content)
{
    std::string path = kvtest::TempPath("session").toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}
}

TEST(LadSession, PacingByReadPosition)
{
    // Up to 8192 a step takes 64 lines; beyond that the counts fit 524288 divided by the position,
    // rounded down (8193 gives 63, 16384 gives 32) and never below 1.
    std::pair<uint64_t, int> table[] = {{0, 64}, {8192, 64}, {8193, 63}, {16384, 32}, {524288, 1}, {1000000, 1}};
    for (auto [pos, n] : table)
        EXPECT_EQ(CLadSession::LinesForPosition(pos), n) << pos;
}

TEST(LadSession, ReplayWaitsForADeviceKindAndAnEmptyLineEndsTheBatch)
{
    CLadSession s;
    Lines sink;
    ASSERT_TRUE(s.OpenPlayback(Write("a.lad", "one\r\ntwo\r\n\r\nthree\r\nrest-without-end")));
    // Without a device kind the tick reads nothing, so the first lines wait for the next tick.
    EXPECT_EQ(s.ReplayTick(sink, false), 0);
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_EQ(s.ReplayTick(sink, true), 2); // the empty line ends the batch
    // The second batch takes three, then meets bytes with no line end; they are left out, the end
    // is reported and replay stops.
    EXPECT_EQ(s.ReplayTick(sink, true), 1);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(sink.ends, 1); // the unterminated rest is not dispatched
    EXPECT_FALSE(s.IsReplaying());
}

TEST(LadSession, CancelEndsTheReplay)
{
    CLadSession s;
    Lines sink;
    ASSERT_TRUE(s.OpenPlayback(Write("b.lad", "one\ntwo\n")));
    // A cancel before the first read ends replay at once: PlayBackLine returns false, the sink
    // hears the end and gets no line.
    s.GetProgress()->Cancel();
    EXPECT_FALSE(s.PlayBackLine(sink));
    EXPECT_EQ(sink.ends, 1);
    EXPECT_TRUE(sink.lines.empty());
}

TEST(LadSession, MissingReplayFileStartsNothing)
{
    CLadSession s;
    EXPECT_FALSE(s.OpenPlayback("/nonexistent/x.lad"));
    EXPECT_FALSE(s.IsReplaying());
    EXPECT_FALSE(s.ReportPending());
}

TEST(LadSession, RecordingFailuresAreKeptAsReports)
{
    CLadSession s;
    EXPECT_FALSE(s.StartRecording("/nonexistent/dir/x.lad", false, false));
    EXPECT_FALSE(s.IsRecording());
    ASSERT_EQ(s.TakeReports().size(), 1u);

    // /dev/full opens but fails every write with no space, giving a write failure after a good
    // start.
    ASSERT_TRUE(s.StartRecording("/dev/full", true, true));
    EXPECT_TRUE(s.IsShortAsAsciiRecording());
    s.WriteBytes("abc", 3); // fails: reported once, file closed, later writes go nowhere
    s.WriteText("def");
    EXPECT_TRUE(s.IsRecording());
    auto reports = s.TakeReports();
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_FALSE(s.ReportPending());
}

// The recording's file looked at once a second, not for every write: one
// removed (or its folder) stops the recording at the first look after, with
// one report and word of the stop; one moved within its file system, or still
// named by a second link, is written on.
TEST(LadSession, ARecordingWhoseFileLostItsNameStopsAtTheNextLook)
{
    const int64_t second = CLadSession::kWatchIntervalMs;
    struct Case {
        const char* what;
        std::function<void(const std::string& folder, const std::string& path)> change;
        const char* keptAs; // null: the recording stops
        const char* said;   // how it stopped
    } cases[] = {
        {"removed", [](const std::string&, const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }, nullptr,
         " was removed"},
        {"its folder removed",
         [](const std::string& folder, const std::string&) {
             ASSERT_TRUE(QDir(QString::fromStdString(folder)).removeRecursively());
         },
         nullptr, " was removed"},
        // An editor's save: a new file written beside it takes its name.
        {"saved over",
         [](const std::string& folder, const std::string& path) {
             std::ofstream(folder + "/rec.lad.new") << "edited\n";
             ASSERT_EQ(::rename((folder + "/rec.lad.new").c_str(), path.c_str()), 0);
         },
         nullptr, " was replaced by another file"},
        {"moved",
         [](const std::string& folder, const std::string& path) {
             ASSERT_EQ(::rename(path.c_str(), (folder + "/../moved.lad").c_str()), 0);
         },
         "moved.lad", nullptr},
        {"removed, a second link left",
         [](const std::string& folder, const std::string& path) {
             ASSERT_EQ(::link(path.c_str(), (folder + "/../linked.lad").c_str()), 0);
             ASSERT_EQ(::unlink(path.c_str()), 0);
         },
         "linked.lad", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool stops = c.keptAs == nullptr;
        const std::string root = kvtest::TempPath("session-watch").toStdString();
        // Clears what the previous case left, since cases remove or move entries under root.
        QDir(QString::fromStdString(root)).removeRecursively();
        const std::string folder = root + "/recordings";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        const std::string path = folder + "/rec.lad";
        CLadSession s;
        ASSERT_TRUE(s.StartRecording(path, false, false));
        // Looks come kWatchIntervalMs apart counted from this call at 10000 ms, so one millisecond
        // short of the interval sees nothing.
        s.WatchRecording(10000);
        s.WriteText("before ");
        c.change(folder, path);
        s.WatchRecording(10000 + second - 1); // not looked at yet
        EXPECT_FALSE(s.IsRecordingStopped());
        s.WatchRecording(10000 + second);
        EXPECT_EQ(s.IsRecordingStopped(), stops);
        EXPECT_EQ(s.TakeRecordingStopped(), stops);
        EXPECT_FALSE(s.TakeRecordingStopped()) << "told once";
        // Writes after a stop must not raise; in the kept cases this text must land behind the
        // first one under the new name.
        s.WriteText("after");
        s.WatchRecording(10000 + 3 * second);
        EXPECT_TRUE(s.IsRecording()) << "closed by the user only";
        const std::vector<std::string> reports = s.TakeReports();
        if (stops) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_NE(reports[0].find(path + c.said), std::string::npos) << reports[0];
        } else {
            EXPECT_TRUE(reports.empty());
            s.CloseRecording();
            EXPECT_EQ(kvtest::FileBytes(QString::fromStdString(root + "/" + c.keptAs)), QByteArray("before after"));
        }
    }
}

TEST(LadSession, ProposedRecordingNameSkipsExistingHours)
{
    // The expected names show two-digit year, month plus one, day and hour, so tm_year 126 and
    // tm_mon 11 become 26 and 12.
    struct tm t = {};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 12;
    t.tm_hour = 23;
    auto none = [](const std::string&) { return false; };
    EXPECT_EQ(CLadSession::ProposedRecordingPath("/data", t, none), "/data/26121223.lad");
    auto hour23 = [](const std::string& p) { return p == "/data/26121223.lad"; };
    EXPECT_EQ(CLadSession::ProposedRecordingPath("/data/", t, hour23), "/data/26121224.lad");
    auto all = [](const std::string&) { return true; };
    // With every name taken, the count stops at the hour plus 99, so 23 gives 122, returned
    // although it exists; an empty folder gives a bare name.
    EXPECT_EQ(CLadSession::ProposedRecordingPath("", t, all), "261212122.lad"); // hour 23 + 99
}

TEST(LadSession, NewRecordingClosesTheFirst)
{
    std::string first = Write("first.lad", "");
    std::string second = Write("second.lad", "");
    CLadSession s;
    ASSERT_TRUE(s.StartRecording(first, false, false));
    // Reading a file the session records to is refused as in use; after the second start it opens,
    // which shows the first was closed.
    EXPECT_THROW(COriginalLadFile(first, 0, 0), CLadFileException); // held while recording
    ASSERT_TRUE(s.StartRecording(second, false, false));
    EXPECT_NO_THROW(COriginalLadFile(first, 0, 0));
    EXPECT_EQ(s.GetRecording()->GetPath(), second);
}

TEST(LadSession, ProgressTextsFollowTheLanguage)
{
    // The language is set back to 0 before any assertion, yet the byte text comes out German, so
    // texts follow the language active at open.
    kv::SetLanguageIndex(1);
    CLadSession s;
    Lines sink;
    bool opened = s.OpenPlayback(Write("de.lad", "one\n"));
    kv::SetLanguageIndex(0);
    ASSERT_TRUE(opened);
    s.PlayBackLine(sink);
    EXPECT_EQ(s.GetProgress()->GetByteText(), "4 Byte's von 4 gelesen (100%)");
}
