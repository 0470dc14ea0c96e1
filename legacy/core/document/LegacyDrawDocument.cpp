/*
 * Keeps one pack recording in memory and moves it to and from a pack file. Open reads the header,
 * checks the record length, then decodes little-endian 32-bit words into records that go through
 * AddRecord. OnSaveDocument writes the header and the stored words back through WriteFileSafely.
 * Every record change runs Integrate, which feeds the header's integrator and chart and stores the
 * resulting totals, then NotifyViews tells the views. A document made while a pack starts
 * registers itself in PackDocuments and leaves it in Release; the device and inode saved on writes
 * and claims let HoldsOwnFile tell whether the named file is still this document's.
 */
#include "LegacyDrawDocument.h"

#include "Archive.h"
#include "FieldScan.h"
#include "LegacyMessages.h"
#include "LegacyPresets.h"
#include "SystemMemory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace legacy {

// Indexed by pack number minus one. The constructor sets a slot, and only Release by the same
// document clears it.
TDrawDocument* PackDocuments[3] = {};
// The constructor pre-increments, so the first document of pack 2 gets number 1 and the next one
// gets 2.
int PackDocumentCounts[3] = {};
std::string RecordingFileName;
std::string ReplayFileName;
std::string PackFileDefaultExtension = "ak0";

namespace {

// Folds only the capitals of s to lower case, so the suffix must already be lower case: "X.AK1"
// matches ".ak1".
bool EndsWithNoCase(const std::string& s, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    // A string shorter than the suffix cannot end with it, and this check also keeps s.size() - n
    // from wrapping.
    if (s.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char a = s[s.size() - n + i], b = suffix[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// Records of at least this size given back to the heap are worth handing
// on to the system.
constexpr std::size_t kTrimAfterBytes = std::size_t(4) << 20;

// Returns everything after the last '/', or the whole path when there is none: "/a/b.ak1" gives
// "b.ak1".
std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// "/data/p.ak1" gives "/data", "/p.ak1" gives "/", and a bare "p.ak1" gives "" because it has no
// folder.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

void SetPackFolderFrom(const std::string& path)
{
    const std::string folder = FolderOf(path);
    // An empty folder, or one longer than MaxFolderLength, leaves PackPath as it was.
    if (!folder.empty() && folder.size() <= MaxFolderLength)
        PackPath = folder;
}

kv::FilePromptRequest MakePackFileRequest(int pack, bool open)
{
    kv::FilePromptRequest request;
    request.open = open;
    const char* word = Tr("Pack File", "Akku Datei");
    // The first filter covers all three pack extensions, then there is one per pack, such as "Pack
    // File (*.ak2)" with "*.ak2".
    request.filters.push_back({FormatString("%s (*.ak?)", word), "*.ak?"});
    for (int n = 1; n <= 3; ++n)
        request.filters.push_back({FormatString("%s (*.ak%1d)", word, n), FormatString("*.ak%1d", n)});
    // For pack 0 or a number out of range, the request keeps its own default extension.
    if (pack >= 1 && pack <= 3)
        request.defaultExtension = FormatString(".ak%1d", pack);
    request.initialFolder = PackPath;
    request.flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // Opening replaces the flags: the overwrite prompt goes, and the file must exist.
    if (open)
        request.flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    return request;
}

TDrawDocument::TDrawDocument()
{
    m_fullPathTitle = PresetFlags[FlagDisplayFullPath] != 0;
    // Only a document made while a pack is being started becomes that pack's online or replay
    // document. Any other document keeps pack 0 until a file name gives it one.
    const int n = PackBeingStarted;
    if (n >= 1 && n <= 3) {
        m_pack = n;
        m_number = ++PackDocumentCounts[n - 1];
        m_online = PresetFlags[FlagLiveDispatch] != 0;
        // Replay is set exactly when live dispatch is off, so a pack document is either online or
        // replay.
        m_replay = !m_online;
        m_nameText = m_online ? RecordingFileName : ReplayFileName;
        // The newest document of a pack takes the slot. An earlier one no longer matches it, so
        // that one's Release leaves the slot alone.
        PackDocuments[n - 1] = this;
    }
}

TDrawDocument::~TDrawDocument()
{
    Release();
}

void TDrawDocument::Release()
{
    // The slot is cleared only while this document still holds it, so a second Release
    // (FinishOnline, then close or destruction) changes nothing.
    if (m_pack >= 1 && m_pack <= 3 && PackDocuments[m_pack - 1] == this) {
        PackDocuments[m_pack - 1] = nullptr;
        // No more records come: a day of charges keeps no room for them.
        m_store.ShrinkToFit();
    }
}

BOOL TDrawDocument::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    // With an empty path, Open builds an empty pack with a fresh header.
    return Open(std::string()) ? TRUE : FALSE;
}

BOOL TDrawDocument::OnOpenDocument(const std::string& path)
{
    // The pack of the name decides the header the file is read into.
    if (m_pack == 0) {
        // At most one of ".ak1" to ".ak3" can end a name, so at most one pack is taken.
        for (int n = 1; n <= 3; ++n)
            if (EndsWithNoCase(path, FormatString(".ak%1d", n).c_str()))
                m_pack = n;
    }
    if (Open(path))
        return TRUE;
    return FALSE;
}

bool TDrawDocument::Open(const std::string& path)
{
    // Store, record length and header are reset before anything is read, so a failed read leaves
    // an empty document.
    m_store.Clear();
    m_recordLength = 16;
    m_header = std::make_unique<TAkkuDataHd>(m_pack, 0, m_ucMin);
    // This is set before the read so that GetHeader and the other lazy getters do not call Open
    // again, even when this read fails.
    m_opened = true;
    if (path.empty()) {
        m_dirty = false;
        // Only pack documents get a built title here; any other document keeps the title the
        // framework gives it.
        if (m_pack >= 1 && m_pack <= 3)
            BuildTitle();
        return true;
    }

    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        ReportSaveLoadException(path, &error, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return false;
    }
    const int got = m_header->Read(file);
    // A short header or version 0 means the file is not a pack file. The header is rebuilt so the
    // document does not keep half-read fields.
    if (got < TAkkuDataHd::HeaderSize || m_header->GetVersion() == 0) {
        m_header = std::make_unique<TAkkuDataHd>(m_pack, 0, m_ucMin);
        file.Abort();
        legacy::MessageBox(FormatString(Tr("'%s' is no pack file or it is too short.",
                                           "'%s' ist keine Akku-Datei oder zu kurz."),
                                        path.c_str()),
                           Tr("Tessarin", "Tessarin"), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // A length of 16 gives 4 words per record. The rest of the record's values keep the defaults
    // of the blank record.
    const int length = m_header->GetRecordLength();
    // Records longer than the 19 values would be read past their block.
    if (length < Rec::MinLength || length > Rec::MaxLength) {
        file.Abort();
        legacy::MessageBox(FormatString(Tr("'%s': records of %d bytes cannot be read.",
                                           "'%s': Datensaetze von %d Bytes koennen nicht gelesen werden."),
                                        path.c_str(), length),
                           "Tessarin", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    try {
        CArchive ar(&file, CArchive::load);
        for (;;) {
            int32_t values[Rec::Count];
            // A blank record of the same length supplies the values that a shorter record does not
            // carry.
            const TAkkuData blank(length);
            std::memcpy(values, blank.GetValues(), sizeof values);
            unsigned char raw[Rec::MaxLength];
            // A partial last record ends the loop and is dropped. Running out of data is the
            // normal end of the file, not an error.
            if (ar.Read(raw, UINT(length)) < UINT(length))
                break;
            // The shifts put the bytes together little-endian whatever the host's byte order:
            // bytes 01 00 00 00 give 1. A length that is not a multiple of 4 leaves its trailing
            // bytes unused.
            for (int i = 0; i < length / 4; ++i)
                values[i] = int32_t(uint32_t(raw[4 * i]) | (uint32_t(raw[4 * i + 1]) << 8)
                                    | (uint32_t(raw[4 * i + 2]) << 16) | (uint32_t(raw[4 * i + 3]) << 24));
            // Each record is integrated as it is added, so the header's totals and chart follow
            // the order of the file.
            AddRecord(TAkkuData(values, length));
        }
        ar.Close();
        file.Close();
    } catch (const CException& e) {
        file.Abort();
        ReportSaveLoadException(path, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return false;
    }
    // Loading ends clean. AddRecord marks dirty only for online documents.
    SetDirty(false);
    return true;
}

BOOL TDrawDocument::OnSaveDocument(const std::string& path)
{
    if (!m_header || path.empty())
        return FALSE;
    try {
        // The header takes the largest record length seen, and then every record is written with
        // that same count of words, each word taken from GetValue.
        kv::WriteFileSafely(path, [this](CFile& file) {
            m_header->SetRecordLength(m_recordLength);
            m_header->Write(file);
            CArchive ar(&file, CArchive::store);
            const int words = m_recordLength / 4;
            const int count = m_store.GetCount();
            for (int r = 0; r < count; ++r)
                for (int i = 0; i < words; ++i)
                    ar << m_store.GetValue(r, i);
            ar.Close();
        });
    } catch (const CException& e) {
        ReportSaveLoadException(path, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    // The save put a new file under the name: that one is the document's now.
    struct stat st;
    // Stores the device and inode of the file just written, so HoldsOwnFile can tell it from a
    // file put under the name later. A failed stat drops ownership.
    m_ownFile = ::stat(path.c_str(), &st) == 0;
    m_ownDevice = m_ownFile ? (unsigned long long)st.st_dev : 0;
    m_ownInode = m_ownFile ? (unsigned long long)st.st_ino : 0;
    SetDirty(false);
    return TRUE;
}

bool TDrawDocument::HoldsOwnFile() const
{
    struct stat st;
    // All of these must hold: an owned identity, a path, an existing file, and the same device and
    // inode. A file replaced under the same name fails the inode test.
    return m_ownFile && !GetPathName().empty() && ::stat(GetPathName().c_str(), &st) == 0
        && (unsigned long long)st.st_dev == m_ownDevice && (unsigned long long)st.st_ino == m_ownInode;
}

int TDrawDocument::ClaimNewFile(const std::string& path)
{
    // Created exclusively: of two programs naming their packs alike in one
    // folder, only one gets the name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    struct stat st;
    // If fstat fails, the new file and the new path stay, but the document does not count the file
    // as its own.
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (path != GetPathName()) {
        // A released pack keeps the form of its title; only the name changes.
        const std::string title = GetTitle();
        // The old path as the title shows it, such as " [old.ak1]", so it can be found in the kept
        // title and replaced.
        const std::string shown = GetPathName().empty() ? std::string() : " [" + DisplayForm(GetPathName()) + "]";
        // Only a document that is no longer registered for its pack has its title edited by hand
        // below.
        const bool registered = m_pack >= 1 && m_pack <= 3 && PackDocuments[m_pack - 1] == this;
        SetPathName(path);
        const std::size_t at = shown.empty() ? std::string::npos : title.rfind(shown);
        // "Graph Pack1 (1) [Offline] [a.ak1]" with the new path b.ak1 becomes "Graph Pack1 (1)
        // [Offline] [b.ak1]". rfind takes the last match, so equal text earlier in the title is
        // left alone.
        if (!registered && at != std::string::npos)
            CDocument::SetTitle(title.substr(0, at) + " [" + DisplayForm(path) + "]" + title.substr(at + shown.size()));
    }
    m_ownFile = known;
    m_ownDevice = known ? (unsigned long long)st.st_dev : 0;
    m_ownInode = known ? (unsigned long long)st.st_ino : 0;
    return 0;
}

void TDrawDocument::DropEmptyClaim()
{
    struct stat st;
    // Removes only a file that this document created and that is still empty. A file with data in
    // it, or another program's file, stays.
    if (HoldsOwnFile() && ::stat(GetPathName().c_str(), &st) == 0 && st.st_size == 0) {
        ::unlink(GetPathName().c_str());
        m_ownFile = false;
    }
}

bool TDrawDocument::Commit(bool force, std::string* failure)
{
    // A clean document is written only when the write is forced.
    if (!m_dirty && !force)
        return true;
    // Without a path there is nowhere to write: the result is false, and nothing is reported.
    if (GetPathName().empty())
        return false;
    // For the length of this save, ReportSaveLoadException writes into `failure`. The pointer is
    // cleared afterwards so that later reports show a message box again.
    m_failureText = failure;
    const bool saved = OnSaveDocument(GetPathName()) != FALSE;
    m_failureText = nullptr;
    return saved;
}

void TDrawDocument::Revert(bool clear)
{
    // With `clear` true the store keeps its records and the views only hear vnRevert. With false
    // the store is emptied and the file, if any, is read again.
    if (!clear)
        m_store.Clear();
    NotifyViews(vnRevert);
    if (!clear && !GetPathName().empty())
        Open(GetPathName());
}

void TDrawDocument::ReportSaveLoadException(const std::string& path, const CException* e, BOOL saving,
                                            UINT defaultPromptId)
{
    const std::string failed =
        FormatString(saving ? Tr("Failed to save document %s.", "Das Dokument %s konnte nicht gespeichert werden.")
                            : Tr("Failed to open document %s.", "Das Dokument %s konnte nicht geoeffnet werden."),
                     path.c_str());
    std::string text = e ? e->GetErrorMessage() : std::string();
    const auto* file = dynamic_cast<const CFileException*>(e);
    // Only a failed save with fileNotFound is reworded to name the folder, plus the system's error
    // text when there is one.
    if (saving && file && file->m_cause == CFileException::fileNotFound) {
        // A file being written is made anew: what is not there is its folder.
        text = FormatString(Tr("The folder %s was not found.", "Der Ordner %s wurde nicht gefunden."),
                            FolderOf(path).c_str());
        if (file->m_lOsError > 0)
            text += std::string(" (") + std::strerror(int(file->m_lOsError)) + ")";
    }
    // A failed save says first that the pack was not saved: the reason alone
    // ("... was not found.") reads as if the file were only looked for.
    if (text.empty())
        text = failed;
    else if (saving)
        text = failed + "\n" + text;
    // When Commit has set a target, the text goes there and no message box is shown.
    if (m_failureText) {
        *m_failureText = text;
        return;
    }
    legacy::MessageBox(text, "Tessarin", MB_OK | MB_ICONEXCLAMATION);
}

void TDrawDocument::OnCloseDocument()
{
    Release();
    // The records of a big pack leave their pages to the heap when freed, which
    // keeps them from the system until the program ends.
    const bool big = m_store.MemoryBytes() >= kTrimAfterBytes;
    CDocument::OnCloseDocument(); // may delete the document: no member after this
    // `big` is a local, so it can still be read after the document is gone.
    if (big)
        kv::ReleaseFreeMemory();
}

void TDrawDocument::DeleteContents()
{
    m_store.Clear();
}

TAkkuDataHd* TDrawDocument::GetHeader()
{
    // A document that was never opened reads its path on first use. If that fails, the result is
    // null.
    if (!m_opened && !Open(GetPathName()))
        return nullptr;
    return m_header.get();
}

int TDrawDocument::GetRecordCount()
{
    if (!m_opened && !Open(GetPathName()))
        return 0;
    return m_store.GetCount();
}

TAkkuDataRef TDrawDocument::GetRecord(int index)
{
    if (!m_opened && !Open(GetPathName()))
        return nullptr;
    if (index < 0 || index >= m_store.GetCount())
        return nullptr;
    return TAkkuDataRef(&m_store, index, m_pack);
}

bool TDrawDocument::CopyRecordValues(int index, int32_t* values76)
{
    if (!GetRecord(index))
        return false;
    // GetRecord has already checked the index and opened the document if needed. The target must
    // hold the whole block that CopyBlock writes.
    m_store.CopyBlock(index, values76);
    return true;
}

int TDrawDocument::AddRecord(const TAkkuData& record)
{
    return AddRecord(record.GetValues(), record.GetLength());
}

int TDrawDocument::AddRecord(const int32_t* values19, int32_t length)
{
    // The record length only grows, so a save uses the longest length added since the last Open or
    // Clear.
    m_recordLength = std::max(m_recordLength, length);
    const int index = m_store.GetCount();
    // Integrate gets the index the record will take, so the first record restarts the chart with
    // TakeFirstSample.
    m_store.Append(values19, length, Integrate(values19, length, index));
    // Only online documents are marked dirty; a loaded or replayed pack stays clean.
    if (m_online)
        SetDirty(true);
    NotifyViews(vnRecordAppended, index);
    return index;
}

void TDrawDocument::DeleteRecord(int index)
{
    if (index < 0 || index >= m_store.GetCount())
        return;
    // The totals of the records after this one are left as they were. RecomputeAll builds them
    // again.
    m_store.Erase(index);
    if (m_online)
        SetDirty(true);
    NotifyViews(vnRecordDeleted, index);
}

void TDrawDocument::SetRecord(const TAkkuData& record, int index)
{
    if (index < 0 || index >= m_store.GetCount())
        return;
    m_recordLength = std::max(m_recordLength, record.GetLength());
    m_store.Set(index, record.GetValues(), record.GetLength(), Integrate(record.GetValues(), record.GetLength(), index));
    if (m_online)
        SetDirty(true);
    NotifyViews(vnRecordReplaced, index);
}

void TDrawDocument::Clear()
{
    m_store.Clear();
    if (m_header)
        m_header->InitHeader();
    // Back to 16 bytes, the length a new document starts with.
    m_recordLength = 16;
    if (m_online)
        SetDirty(true);
    NotifyViews(vnRevert);
}

void TDrawDocument::SetHeader(std::unique_ptr<TAkkuDataHd> header)
{
    if (!header)
        return;
    m_header = std::move(header);
    // Setting a header counts as opened, so the lazy getters will not read the file over it.
    m_opened = true;
    NotifyViews(vnHeaderReplaced);
}

void TDrawDocument::ReplaceHeader(std::unique_ptr<TAkkuDataHd> header, long argument)
{
    if (!header)
        return;
    m_header = std::move(header);
    // As in SetHeader, this marks the document opened so the new header is not replaced by a read.
    m_opened = true;
    NotifyViews(vnHeaderChanged, argument);
}

void TDrawDocument::HeaderChanged(long argument)
{
    NotifyViews(vnHeaderChanged, argument);
}

// Every record goes through the header's integrator, whose row becomes the
// record's; the diagram, when the header has one, takes it as a sample. A
// record keeps only what its values cannot give of that row.
TRecordTotals TDrawDocument::Integrate(const int32_t* values, int32_t length, int index)
{
    if (!m_header)
        return TRecordTotals();
    // The integrator keeps running state. The totals taken right after this record is added become
    // this record's totals.
    m_header->Add(values);
    const TRecordTotals totals = TRecordTotals::From(*m_header);
    if (IPackChart* chart = m_header->GetChart()) {
        TAkkuDataClw row;
        TPackRecordStore::FillRow(values, length, totals, m_pack, row);
        // Index 0 restarts the chart, and every other index adds a sample to it.
        if (index == 0)
            chart->TakeFirstSample(row);
        else
            chart->TakeSample(row);
    }
    return totals;
}

void TDrawDocument::ComputeRecord(TAkkuData& record, int index)
{
    if (!m_header)
        return;
    const TRecordTotals totals = Integrate(record.GetValues(), record.GetLength(), index);
    TPackRecordStore::FillRow(record.GetValues(), record.GetLength(), totals, m_pack, record.GetClw());
}

int TDrawDocument::RecomputeAll()
{
    if (!m_header)
        return 0;
    // Integration is reset, then every stored record is run again in order, so the totals come out
    // as a fresh load would give them. Each record's views are told.
    m_header->ResetIntegration();
    const int count = m_store.GetCount();
    for (int i = 0; i < count; ++i) {
        int32_t values[Rec::Count];
        m_store.CopyBlock(i, values);
        m_store.SetTotals(i, Integrate(values, m_store.GetLength(i), i));
        NotifyViews(vnRecordReplaced, long(i));
    }
    return count;
}

void TDrawDocument::SetDirty(bool dirty)
{
    // Pack files that are never saved never ask to be.
    if (dirty && PresetFlags[FlagDoNotSavePackFiles])
        return;
    // If nothing changed the title is left alone, so a second " *" is never appended.
    if (m_dirty == dirty)
        return;
    m_dirty = dirty;
    std::string title = GetTitle();
    if (dirty) {
        title += " *";
    } else if (title.size() >= 2 && title.compare(title.size() - 2, 2, " *") == 0) {
        title.resize(title.size() - 2);
    }
    CDocument::SetTitle(title);
}

std::string TDrawDocument::DisplayForm(const std::string& path) const
{
    return m_fullPathTitle ? path : FileNameOf(path);
}

std::string TDrawDocument::GetDisplayPath() const
{
    return DisplayForm(GetPathName());
}

BOOL TDrawDocument::DoSave(const std::string& path, BOOL replace)
{
    // Only a plain Save of a document that has no path is handled here; every other case goes to
    // the framework.
    if (!path.empty() || !replace || !GetPathName().empty())
        return CDocument::DoSave(path, replace);
    std::string name = ProposedFileName();
    if (!PromptSaveName(name))
        return FALSE;
    return SaveUnderName(name, true, replace);
}

std::string TDrawDocument::ProposedFileName() const
{
    // A pack's title carries its state or replay in brackets, and once saved
    // the file's name in brackets after its own name; proposing the whole
    // title would nest that into the title of the saved pack.
    if (m_pack >= 1 && m_pack <= 3)
        return BaseTitle() + FormatString(".ak%1d", m_pack);
    std::string name = GetTitle();
    if (m_dirty && name.size() >= 2 && name.compare(name.size() - 2, 2, " *") == 0)
        name.resize(name.size() - 2);
    // Characters that no file name may carry here or on the other systems
    // the packs go to; a name shown with its folder ends the proposal there,
    // and so does the bracket it was opened with.
    const std::size_t cut = name.find_first_of("/\\:*?\"<>|");
    if (cut != std::string::npos) {
        name.resize(cut);
        const std::size_t open = name.rfind('[');
        if (open != std::string::npos && name.find(']', open) == std::string::npos)
            name.resize(open);
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    // Only documents without a pack get here, so an empty name usually becomes "Pack0.ak1".
    if (name.empty())
        name = FormatString("Pack%1d", m_pack);
    return name + FormatString(".ak%1d", m_pack >= 1 && m_pack <= 3 ? m_pack : 1);
}

BOOL TDrawDocument::PromptSaveName(std::string& name)
{
    SetDefaultExtension();
    return CDocument::PromptSaveName(name);
}

void TDrawDocument::SetDefaultExtension()
{
    // For pack 0 this sets "ak0", the same as the global's starting value.
    PackFileDefaultExtension = FormatString("ak%1d", m_pack);
}

std::string TDrawDocument::BaseTitle() const
{
    return FormatString("%s%s%1d %s(%d)", Tr("Graph ", ""), "Pack", m_pack, Tr("", "Kurve "), m_number);
}

// "Graph Pack1 (1)", then " [<onlineWord>]" for an online document or the
// replay's name without a path, then the path when there is one.
std::string TDrawDocument::TitleWithNames(const char* onlineWord) const
{
    std::string title = BaseTitle();
    // An online pack 1 with the path a.ak1 gives "Graph Pack1 (1) [Online] [a.ak1]". Offline
    // documents without a path show the recording or replay name instead.
    if (m_online)
        title += std::string(" [") + onlineWord + "]";
    else if (GetPathName().empty())
        title += " [" + DisplayForm(m_nameText) + "]";
    if (!GetPathName().empty())
        title += " [" + DisplayForm(GetPathName()) + "]";
    return title;
}

void TDrawDocument::BuildTitle()
{
    CDocument::SetTitle(TitleWithNames("Online") + (m_dirty ? " *" : ""));
}

void TDrawDocument::SetTitle(const std::string& title)
{
    // Pack documents ignore the given title and build their own.
    if (m_pack >= 1 && m_pack <= 3) {
        BuildTitle();
        return;
    }
    // With full-path titles on, a document that has a path shows that path instead of the given
    // title.
    if (m_fullPathTitle && !GetPathName().empty())
        CDocument::SetTitle(GetPathName() + (m_dirty ? " *" : ""));
    else
        CDocument::SetTitle(title + (m_dirty ? " *" : ""));
}

void TDrawDocument::SetPathName(const std::string& path, BOOL addToMRU)
{
    // As in OnOpenDocument, a document that already has a pack keeps it whatever the extension.
    if (m_pack == 0) {
        for (int n = 1; n <= 3; ++n)
            if (EndsWithNoCase(path, FormatString(".ak%1d", n).c_str()))
                m_pack = n;
    }
    CDocument::SetPathName(path, addToMRU);
}

void TDrawDocument::FinishOnline(const char* status, bool update)
{
    if (m_pack < 1 || m_pack > 3)
        return;
    if (update) {
        std::string title;
        if (!status) {
            title = GetTitle();
            // Drops the dirty mark before the state is added; the mark is put back below while the
            // document is still dirty.
            if (title.size() > 2 && title.back() == '*')
                title.resize(title.size() - 2);
            // An online document gets " [Online inactive]" in English, any other just "
            // [inactive]".
            title += FormatString(" [%s%s]", m_online ? "Online " : "", Tr("inactive", "inaktiv"));
        } else {
            title = TitleWithNames("Offline");
        }
        if (m_dirty)
            title += " *";
        CDocument::SetTitle(title);
    }
    // Release runs whether or not the title was changed.
    Release();
    // Released, the document is an offline one from now on.
    m_online = false;
}

void TDrawDocument::NotifyViews(DocNotification event, long argument)
{
    // With no views, no notice is built.
    if (GetViews().empty())
        return;
    // The notice lives on the stack, so a view cannot keep its pointer after OnUpdate returns.
    TDocNotice notice(argument);
    UpdateAllViews(nullptr, event, &notice);
}

} // namespace legacy
