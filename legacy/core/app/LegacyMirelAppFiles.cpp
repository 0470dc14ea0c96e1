// The application's files: recording and replay of online-data files, pack
// files named on the command line or dropped, the online-data export and the
// saving of a pack's online list as a pack file.
#include "LegacyMirelApp.h"

#include "FieldScan.h"
#include "LegacyDrawDocument.h"
#include "LegacyMessages.h"
#include "LegacyMirelFrame.h"
#include "LegacySerDocManager.h"
#include "LegacyWindowsHooks.h"
#include "TextExport.h"

#include <cstring>

namespace legacy {

namespace {

// The bare window caption, shown whenever neither a recording nor a replay runs, and the title of
// every message box in this file.
const char kTessarinCaption[] = "Tessarin";

// Compares the path's last strlen(ext) characters with ext, folding the path's capitals to lower
// case. A '?' in ext matches any one character, so ".ak?" takes both "X.AK2" and "x.ak9". ext
// itself is not folded, so it must be given in lower case; a path shorter than ext never matches.
bool HasExtension(const std::string& path, const char* ext)
{
    const std::size_t n = std::strlen(ext);
    if (path.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = path[path.size() - n + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != ext[i] && ext[i] != '?')
            return false;
    }
    return true;
}

// The localized write-error line with the path in single quotes; callers add the system's reason
// or further text after a newline.
std::string WriteError(const std::string& path)
{
    return FormatString("%s '%s'", Tr("ERROR on write the File", "Fehler beim Schreiben der Datei"), path.c_str());
}

// What a recording that ended by itself leaves behind.
std::string RecordingStopped()
{
    return Tr("The recording of the original data has stopped: what the device sends from now on is not recorded.",
              "Die Aufzeichnung der Originaldaten wurde beendet: Was das Ger\xC3\xA4t ab jetzt sendet, wird nicht "
              "aufgezeichnet.");
}

} // namespace

// Returns the caption text: the whole path when the full-path preset flag is set, else only what
// follows the last '/', so "/data/x.lad" gives "x.lad". In both cases m_displayText keeps the full
// path.
std::string TMirelApp::DisplayName(const std::string& path)
{
    m_displayText = path;
    if (PresetFlags[FlagDisplayFullPath])
        return path;
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the previous LadPath when the folder is empty or longer than MaxFolderLength. LadPath is
// the starting folder of later prompts, such as the online export.
void TMirelApp::SetLadFolder(const std::string& path)
{
    const std::string folder = FolderOf(path);
    if (!folder.empty() && folder.size() <= MaxFolderLength)
        LadPath = folder;
}

// ---- recording ------------------------------------------------------------------------

bool TMirelApp::OpenRecordingFile(const std::string& path)
{
    // Any running recording is released first, even when the new file then fails to open.
    m_recording.reset();
    auto file = std::make_unique<TOriginalLadFile>(path, true);
    if (!file->IsOpen()) {
        // Nothing records now, and the caption says so.
        RecordingFileName.clear();
        SetCaption(kTessarinCaption);
        // The system's reason comes from the file object's own error number.
        legacy::MessageBox(WriteError(path) + "\n" + std::strerror(file->GetError()), kTessarinCaption,
                           MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The file becomes the recording only after it has opened. A watch time of 0 lets the next
    // WatchRecordingFile check its name straight away.
    m_recording = std::move(file);
    m_nextRecordingWatchMs = 0;
    SetCaption(FormatString("%s [%s]", kTessarinCaption, DisplayName(path).c_str()));
    SetLadFolder(path);
    // RecordingFileName is set last and only on success; each way out of a recording clears it
    // again.
    RecordingFileName = path;
    return true;
}

// Clears the name, releases the file and resets the caption. Both failure paths end the recording
// through here, so m_recording is empty afterwards.
void TMirelApp::CloseRecordingFile()
{
    RecordingFileName.clear();
    m_recording.reset();
    SetCaption(kTessarinCaption);
}

// Without a recording the block is dropped. After a failed write, RecordingFailed empties
// m_recording, so later blocks are dropped silently.
void TMirelApp::RecordRawBlock(const char* block, int length)
{
    if (!m_recording)
        return;
    if (!m_recording->Write(block, length))
        RecordingFailed();
}

// Marks a connection's end in the recording together with the dropped line, with the same failure
// handling as a block.
void TMirelApp::RecordConnectionEnd(const char* droppedLine)
{
    if (m_recording && !m_recording->EndConnection(droppedLine))
        RecordingFailed();
}

void TMirelApp::RecordingFailed()
{
    // The first failing write ends the recording, reported once.
    const std::string path = m_recording->GetPath();
    const int error = m_recording->GetError();
    // Path and error are read before this call, which destroys the file object they come from.
    // Callers reach here only while m_recording is set.
    CloseRecordingFile();
    legacy::MessageBox(WriteError(path) + "\n" + std::strerror(error) + "\n" + RecordingStopped(), kTessarinCaption,
                       MB_OK | MB_ICONEXCLAMATION);
}

void TMirelApp::WatchRecordingFile(int64_t nowMs)
{
    // Once a second, not per block: the file goes only by the user's hand.
    if (!m_recording || nowMs < m_nextRecordingWatchMs)
        return;
    // Spaces the checks: a call at 5000 ms moves the next check to 5000 + kRecordingWatchMs, and
    // earlier calls return at once.
    m_nextRecordingWatchMs = nowMs + kRecordingWatchMs;
    // A recording whose file still carries its name goes on; only a lost name ends it.
    if (!m_recording->HasLostItsName())
        return;
    const std::string path = m_recording->GetPath();
    // A file of that name may be there: one that another program wrote in
    // place of the recording.
    const std::string what = m_recording->IsNameTakenByAnother()
                                 ? Tr("The file was replaced by another file:", "Die Datei wurde durch eine andere ersetzt:")
                                 : Tr("The file was removed:", "Die Datei wurde entfernt:");
    // Closed before the box shows, so any block that arrives meanwhile finds no recording.
    CloseRecordingFile();
    legacy::MessageBox(FormatString("%s '%s'", what.c_str(), path.c_str()) + "\n" + RecordingStopped(),
                       kTessarinCaption, MB_OK | MB_ICONEXCLAMATION);
}

// ---- replay ---------------------------------------------------------------------------

bool TMirelApp::TryReplay(const std::string& path)
{
    // Only .lad and .txt files, in any letter case, are replayed. Anything else returns false
    // without a message.
    if (!HasExtension(path, ".lad") && !HasExtension(path, ".txt"))
        return false;
    return StartReplay(path);
}

bool TMirelApp::StartReplay(const std::string& path)
{
    if (!m_frame)
        return false;
    // A pack counts as online while any of the three PackDocuments slots holds a document.
    bool packOnline = false;
    for (TDrawDocument* d : PackDocuments)
        packOnline = packOnline || d != nullptr;
    // A replay stops the poll: not while a pack is online or a recording runs.
    if (packOnline || m_recording) {
        // The refusal is signalled only by the beep; the caption and any running replay stay as
        // they were.
        Beep(MB_ICONASTERISK);
        return false;
    }
    // The caption becomes, for example, "Tessarin Read:[x.lad]". It is set before the old replay
    // is dropped.
    SetCaption(FormatString("%s Read:[%s]", kTessarinCaption, DisplayName(path).c_str()));
    // A replay that is already running is replaced: its file is released before the new one opens.
    if (m_replay) {
        m_replay.reset();
        ReplayFileName.clear();
    }
    m_replay = std::make_unique<TOriginalLadFile>(path, false);
    ReplayFileName = path;
    // Any earlier progress window is ended, so only one shows. The new one gets the file size as
    // its range, which UpdateReplayProgress then fills with the read position.
    if (m_replayProgress)
        LegacyWindows().EndReplayProgress();
    m_replayProgress = LegacyWindows().BeginReplayProgress(m_replay->GetSize());
    StartIdleWork();
    return true;
}

// Reads and dispatches one line, returning true while the replay goes on. When a read yields
// nothing, or the user has stopped the replay in the progress window, the replay ends and false is
// returned.
bool TMirelApp::ReplayLine()
{
    if (!m_replay)
        return false;
    char line[4096];
    const int got = m_replay->ReadLine(line, sizeof line);
    const bool stopped = m_replayProgress && LegacyWindows().IsReplayStopped();
    if (got && !stopped) {
        // A read that yields an empty line returns false but leaves the replay, its caption and
        // its progress window in place.
        if (line[0] == 0)
            return false;
        if (m_replayProgress)
            LegacyWindows().UpdateReplayProgress(m_replay->GetPosition());
        DispatchLine(line);
        return true;
    }
    // Ending the replay: caption reset, progress window closed, file released and name cleared.
    Beep(MB_ICONASTERISK);
    SetCaption(kTessarinCaption);
    if (m_replayProgress)
        LegacyWindows().EndReplayProgress();
    m_replayProgress = false;
    m_replay.reset();
    ReplayFileName.clear();
    // Packs 1 to 3 use slots 0 to 2. Each pack still online gets its status summary, is saved if
    // due and then finishes online with no text.
    for (int n = 1; n <= 3; ++n) {
        if (TDrawDocument* doc = PackDocuments[n - 1]) {
            UpdatePack(doc, m_rows[n - 1], true, true);
            doc->FinishOnline(nullptr, true);
        }
    }
    return false;
}

// ---- files named or dropped -----------------------------------------------------------

CDocument* TMirelApp::OpenFile(const std::string& path)
{
    // The templates take "*.ak?".
    if (HasExtension(path, ".ak?") && m_pDocManager)
        return m_pDocManager->OpenDocumentFile(path);
    // Any other path is tried as a replay, and nullptr is returned whether or not one started.
    // Without a document manager, pack files fall through to TryReplay, which refuses them by
    // their extension.
    TryReplay(path);
    return nullptr;
}

// Each path opens on its own, in the order given; OpenFile's results are not used.
void TMirelApp::DropFiles(const std::vector<std::string>& paths)
{
    for (const std::string& p : paths)
        OpenFile(p);
}

// ---- online data ----------------------------------------------------------------------

void TMirelApp::ExportOnlineData(int pack)
{
    if (pack < 1 || pack > 3)
        return;
    // Save prompt that asks before replacing a file. Filter index 0 is CSV and 1 is text; the
    // choice is remembered in m_exportFilter for the next prompt.
    kv::FilePromptRequest request;
    request.open = false;
    request.filters = {{"Online Export (*.csv)", "*.csv"}, {"Online Export (*.txt)", "*.txt"}};
    request.filterIndex = m_exportFilter;
    request.defaultExtension = ".csv";
    request.initialFolder = LadPath;
    request.flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!kv::Ui().PromptFile(request))
        return;
    SetLadFolder(request.fileName);
    m_exportFilter = request.filterIndex;
    WriteOnlineExport(pack, request.fileName, request.filterIndex == 0);
}

// The pack must be 1 to 3; only ExportOnlineData, which checks it, is shown calling this.
bool TMirelApp::WriteOnlineExport(int pack, const std::string& path, bool csv)
{
    const TOnlineList& list = m_onlineLists[pack - 1];
    // The head: the first two records are looked at; text records among them
    // are passed over (the first writes its text), and the first that is not
    // one stays for the rows.
    std::string head = "***** ozb export *****\r\n";
    std::size_t next = 0;
    bool headDone = false;
    int firstCells = -1;
    std::string rows;
    // CsvMode is a static switch; it is on only for this walk and is turned off again after it.
    TOnlineObj::CsvMode = csv;
    std::size_t i = 0;
    list.ForEach([&](const TOnlineObj& r) {
        // [text, data, …] gives a head with the text and a blank line, and rows from the data on.
        // [text, text, data] writes only the first text, adds no blank line and starts the rows at
        // index 2. [data, …] puts everything into the rows.
        if (!headDone && i < 2) {
            if (r.GetKind() == TOnlineObj::KindText) {
                if (i == 0)
                    head += std::string(r.GetText()) + "\r\n";
                next = i + 1;
            } else {
                head += "\r\n";
                headDone = true;
            }
        }
        if (i >= next) {
            // The cell count of the first data record among the rows sizes the CSV column heads.
            // With no data record it stays -1.
            if (firstCells < 0 && r.GetKind() == TOnlineObj::KindData)
                firstCells = r.Parsed().cellCount;
            r.WriteCsvRow(rows);
        }
        ++i;
    });
    TOnlineObj::CsvMode = false;
    std::string out = head + "***** ozb end *****\r\n";
    if (csv) {
        out += "\"t[s]\";\"U[V]\";\"I[A]\";\"T[\xB0" "C]\";";
        // One column per cell, at most 14: firstCells 4 gives C1 to C4, and -1 gives none. A
        // record with 7 or more cells adds the U12bit column.
        for (int k = 1; k <= firstCells && k <= 14; ++k)
            out += FormatString("\"C%d[V]\";", k);
        if (firstCells >= 7)
            out += "\"U12bit[V]\";";
        out += "\r\n";
    } else {
        // The text export has a single head line, with voltage and current in mV and mA.
        out += "A: t[s]:U[mV]:I[mA]: T[\xB0" "C]\r\n";
    }
    out += rows;
    // Any CException from the write gives one message with the path, without a reason, and returns
    // false.
    try {
        kv::WriteFileSafely(path, [&out](CFile& file) { file.Write(out.data(), UINT(out.size())); });
    } catch (const CException&) {
        legacy::MessageBox(WriteError(path), kTessarinCaption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void TMirelApp::SaveOnlineData(int pack)
{
    if (pack < 1 || pack > 3)
        return;
    // Filter choices are remembered separately for each pack.
    kv::FilePromptRequest request = MakePackFileRequest(pack, false);
    request.filterIndex = m_saveFilter[pack - 1];
    if (!kv::Ui().PromptFile(request))
        return;
    m_saveFilter[pack - 1] = request.filterIndex;
    SaveOnlineDataTo(pack, request.fileName);
}

// Fills a document that lives only during this call from the pack's online list, then writes it;
// the pack's own online document is not touched. The folder is kept for the next pack-file prompt.
bool TMirelApp::SaveOnlineDataTo(int pack, const std::string& path)
{
    TSerDocManager::SetLastFolder(path);
    TDrawDocument doc;
    doc.OnNewDocument();
    doc.SetPathName(path);
    CopyOnlineList(pack, doc);
    LegacyWindows().RecordingInfo(doc);
    // A document of this kind is never dirty: only a forced commit writes it.
    return doc.Commit(true);
}

// With summary false, AppendStatus returns before appending, so UpdatePack leaves the new header's
// text as it was built. Only data records are copied; text records are skipped.
bool TMirelApp::CopyOnlineList(int pack, TDrawDocument& doc)
{
    if (pack < 1 || pack > 3)
        return false;
    doc.SetHeader(std::make_unique<TAkkuDataHd>(pack, 0, 250.0));
    UpdatePack(&doc, m_rows[pack - 1], true, false);
    m_onlineLists[pack - 1].ForEach([&doc](const TOnlineObj& r) {
        if (r.GetKind() == TOnlineObj::KindData)
            doc.AddRecord(TAkkuData(r.GetValueBlock(), r.GetLength()));
    });
    return true;
}

void TMirelApp::ExportPackFile()
{
    // Open prompt for any pack file, not one pack. A file that fails to load ends the export with
    // no message from here.
    kv::FilePromptRequest request = MakePackFileRequest(0, true);
    if (!kv::Ui().PromptFile(request))
        return;
    TSerDocManager::SetLastFolder(request.fileName);
    TDrawDocument doc;
    if (!doc.OnOpenDocument(request.fileName))
        return;
    doc.ExportCsv(false);
}

} // namespace legacy
