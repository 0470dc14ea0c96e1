#include "OriginalLadFileSession.h"

#include "CommandStrings.h"
#include "Strings.h"

#include <cstdio>
#include <cstring>
#include <ctime>

CLadSession::~CLadSession() = default;

void CLadSession::Report(const std::string& text)
{
    // One failing write per tick is enough to tell; a burst of failures of the
    // same kind would only stack identical boxes.
    if (m_reports.empty() || m_reports.back() != text)
        m_reports.push_back(text);
}

std::vector<std::string> CLadSession::TakeReports()
{
    std::vector<std::string> out;
    out.swap(m_reports);
    return out;
}

void CLadSession::StopRecording(const std::string& report)
{
    if (m_recording)
        m_recording->StopWriting();
    m_stopNews = true;
    Report(report);
}

bool CLadSession::TakeRecordingStopped()
{
    const bool news = m_stopNews;
    m_stopNews = false;
    return news;
}

namespace {
// A recording that has stopped says so, and why, in words of the user's.
std::string WriteStoppedText(const CLadFileException& e)
{
    return kv::FormatMessageText(kv::LoadString(kv::resources::IDS_RECORDING_WRITE_STOPPED), e.m_path,
                                 std::strerror(e.m_error));
}
} // namespace

bool CLadSession::StartRecording(const std::string& path, bool append, bool shortAsAscii)
{
    m_recording.reset();
    m_stopNews = false;
    m_nextWatchMs = 0;
    try {
        m_recording = std::make_unique<COriginalLadFile>(path, 1, append ? 1 : 0);
        m_recording->SetShortAsAscii(shortAsAscii ? 1 : 0);
        return true;
    } catch (const CLadFileException& e) {
        Report(e.what());
        return false;
    }
}

void CLadSession::CloseRecording()
{
    m_recording.reset();
    m_stopNews = false;
}

void CLadSession::WriteBytes(const void* data, int count)
{
    if (!m_recording || count <= 0)
        return;
    try {
        m_recording->Write(data, static_cast<size_t>(count));
    } catch (const CLadFileException& e) {
        StopRecording(WriteStoppedText(e));
    }
}

void CLadSession::WriteText(const char* text)
{
    if (!m_recording)
        return;
    try {
        m_recording->WriteText(text);
    } catch (const CLadFileException& e) {
        StopRecording(WriteStoppedText(e));
    }
}

void CLadSession::EndConnection(std::string_view droppedLine)
{
    if (!m_recording)
        return;
    try {
        m_recording->EndConnection(droppedLine);
    } catch (const CLadFileException& e) {
        StopRecording(WriteStoppedText(e));
    }
}

void CLadSession::WatchRecording(int64_t nowMs)
{
    // Once a second, not per write: a device at full speed writes hundreds
    // of blocks a second, and the file goes only by the user's hand.
    if (!m_recording || !m_recording->IsWriter() || nowMs < m_nextWatchMs)
        return;
    m_nextWatchMs = nowMs + kWatchIntervalMs;
    if (!m_recording->HasLostItsName())
        return;
    // A file of that name may be there: the user's file was replaced, and
    // "removed" would send them looking at a file that is not the recording.
    const auto text = m_recording->IsNameTakenByAnother() ? kv::resources::IDS_RECORDING_FILE_REPLACED
                                                          : kv::resources::IDS_RECORDING_FILE_GONE;
    StopRecording(kv::FormatMessageText(kv::LoadString(text), m_recording->GetPath()));
}

bool CLadSession::OpenPlayback(const std::string& path, ILadProgressView* view, const CLadFileReadDlg::Clock* clock)
{
    ClosePlayback();
    try {
        m_playback = std::make_unique<COriginalLadFile>(path, 0, 0);
    } catch (const CLadFileException&) {
        // The replay command drops this without a message.
        return false;
    }
    m_progress = std::make_unique<CLadFileReadDlg>(view, clock, kv::LanguageIndex());
    m_progress->SetTotal(m_playback->GetLength());
    std::memset(m_line, 0, sizeof m_line);
    return true;
}

void CLadSession::ClosePlayback()
{
    m_progress.reset();
    m_playback.reset();
}

int CLadSession::LinesForPosition(uint64_t position)
{
    if (position == 0)
        return 64;
    uint64_t q = 524288u / position;
    if (q > 64)
        return 64;
    if (q == 0)
        return 1;
    return static_cast<int>(q);
}

bool CLadSession::PlayBackLine(Sink& sink)
{
    if (!m_playback)
        return false;
    int more = 0;
    bool cancelled = m_progress && m_progress->IsCancelled();
    if (!cancelled) {
        try {
            more = m_playback->ReadLine(m_line, 8192);
        } catch (const CLadFileException& e) {
            // The reader is closed now; the following step ends the replay.
            Report(e.what());
            return false;
        }
    }
    if (cancelled || more == 0) {
        ClosePlayback();
        sink.OnReplayEnd();
        return false;
    }
    int length = static_cast<int>(std::strlen(m_line));
    if (length == 0)
        return false;
    sink.OnReplayEcho(m_line);
    if (m_progress)
        m_progress->UpdateProgress(m_playback->GetPosition());
    sink.OnReplayLine(m_line, length);
    return true;
}

int CLadSession::ReplayTick(Sink& sink, bool deviceKindChosen)
{
    if (!m_playback)
        return 0;
    if (!deviceKindChosen) {
        if (m_progress)
            m_progress->UpdateProgress(m_playback->GetPosition());
        return 0;
    }
    int n = LinesForPosition(m_playback->GetPosition());
    int done = 0;
    while (done < n && PlayBackLine(sink))
        ++done;
    return done;
}

std::string CLadSession::ProposedRecordingPath(const std::string& folder, const struct tm& local,
                                               const std::function<bool(const std::string&)>& exists)
{
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    std::string path;
    for (int i = 0; i < 100; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%02d%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour + i);
        path = dir + name + ".lad";
        if (!exists || !exists(path))
            break;
    }
    return path;
}
