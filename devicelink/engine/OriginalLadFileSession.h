#pragma once
// The engine's recording and replay of online-data files: at most one open
// recording and one replay, the replay's pacing per timer tick, and the
// reports of failed writes and reads, which are kept until the tick has ended
// so that no message box runs inside a tick.

#include "OriginalLadFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CLadSession
{
public:
    // Where replayed lines go (the engine's line dispatcher) and what the
    // frame shows of the replay. Texts are UTF-8.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        // A replayed line, exactly as a line read from the port.
        virtual void OnReplayLine(const char* line, int length) = 0;
        // The replayed line for the output pane's "Datafile" tab.
        virtual void OnReplayEcho(const char* line) {}
        // The replay has ended (end of file, cancel or read error).
        virtual void OnReplayEnd() {}
    };

    CLadSession() = default;
    ~CLadSession();

    // --- recording
    // Closes an open recording first, then opens `path` for writing. On failure
    // the report is kept for later (ReportPending) and false is returned; no
    // recording is open afterwards.
    bool StartRecording(const std::string& path, bool append, bool shortAsAscii);
    void CloseRecording();
    bool IsRecording() const { return m_recording != nullptr; }
    bool IsShortAsAsciiRecording() const { return m_recording && m_recording->IsShortAsAscii(); }
    COriginalLadFile* GetRecording() const { return m_recording.get(); }
    // Writes to the recording; a failure stops it and keeps a report.
    void WriteBytes(const void* data, int count);
    void WriteText(const char* text);
    // The connection whose bytes are recorded ended: the line it cut off
    // goes out of the recording as it went out of the line ring, and so does
    // `droppedLine`, a line taken that the engine dropped unused with it
    // (COriginalLadFile::EndConnection). A failure stops the recording.
    void EndConnection(std::string_view droppedLine = {});
    // Looks whether the recording's file is still there, at most once per
    // kWatchIntervalMs of `nowMs` (a monotonic clock in milliseconds): one
    // removed, or whose folder was removed, stops the recording as a failed
    // write does. A file moved within its file system is written on.
    void WatchRecording(int64_t nowMs);
    static constexpr int64_t kWatchIntervalMs = 1000;
    // A recording that stopped by itself (a failed write, its file gone)
    // stays open until it is closed, but its writes go nowhere.
    bool IsRecordingStopped() const { return m_recording && !m_recording->IsWriter(); }
    // True once after the recording stopped by itself.
    bool TakeRecordingStopped();

    // --- replay
    // Opens a replay. False (and no replay) when the file cannot be opened.
    // `view` (may be null) shows the progress.
    bool OpenPlayback(const std::string& path, ILadProgressView* view = nullptr,
                      const CLadFileReadDlg::Clock* clock = nullptr);
    bool IsReplaying() const { return m_playback != nullptr; }
    COriginalLadFile* GetPlayback() const { return m_playback.get(); }
    CLadFileReadDlg* GetProgress() const { return m_progress.get(); }
    // Ends a replay without a sink call (the frame's own teardown).
    void ClosePlayback();

    // Lines to replay in one tick at read position p: 64 for p = 0, else
    // 524288 / p bounded to 1..64.
    static int LinesForPosition(uint64_t position);

    // One replay step: true when a line was passed on. At the end of the file,
    // on cancel or after a read error the replay ends (sink->OnReplayEnd) and
    // the result is false; an empty line ends the batch (false) but not the
    // replay.
    bool PlayBackLine(Sink& sink);
    // The replay part of one timer tick. `deviceKindChosen`: a single device
    // kind is selected; otherwise no line flows and only the progress is
    // refreshed. Returns the number of lines passed on.
    int ReplayTick(Sink& sink, bool deviceKindChosen);

    // The name proposed for a new recording: "<folder>/YYMMDDHH.lad" from the
    // local time; while that file exists the hour goes up (not wrapped, so 24
    // and more occur), at most 100 candidates, the last one proposed anyway.
    static std::string ProposedRecordingPath(const std::string& folder, const struct tm& local,
                                             const std::function<bool(const std::string&)>& exists);

    // --- reports kept for after the tick
    bool ReportPending() const { return !m_reports.empty(); }
    // Hands out and clears the kept reports.
    std::vector<std::string> TakeReports();

private:
    void Report(const std::string& text);
    // The recording ends its writing, with the report that says why.
    void StopRecording(const std::string& report);

    std::unique_ptr<COriginalLadFile> m_recording;
    std::unique_ptr<COriginalLadFile> m_playback;
    std::unique_ptr<CLadFileReadDlg> m_progress;
    std::vector<std::string> m_reports;
    bool m_stopNews = false;
    int64_t m_nextWatchMs = 0;
    // The replayed line: up to 8192 bytes and a zero byte behind them that is
    // never overwritten.
    char m_line[8193] = {};
};
