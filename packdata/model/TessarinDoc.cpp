#include "TessarinDoc.h"

#include "PackGlobals.h"
#include "Settings.h"
#include "Strings.h"
#include "SystemMemory.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

CTessarinDoc* PackDocSlotTable[3] = {nullptr, nullptr, nullptr};
int NewPackNumber = 0;
int PackRunningNumbers[3] = {0, 0, 0};

namespace {
bool German()
{
    return kv::LanguageIndex() == 1;
}
const char* PackWord()
{
    return German() ? "Akku" : "Pack";
}
const char* TitlePrefix()
{
    return German() ? "" : "Graph ";
}
const char* TitleSuffix()
{
    return German() ? "Kurve " : "";
}
bool ValidPackNumber(int n)
{
    return n >= 1 && n <= 3;
}
} // namespace

CTessarinDoc::CTessarinDoc()
{
    if (ValidPackNumber(NewPackNumber))
        m_packNumber = NewPackNumber;
    if (m_packNumber) {
        m_runningNumber = ++PackRunningNumbers[m_packNumber - 1];
        m_live = LiveLineFlag ? 1 : 0;
        m_sourceName = m_live ? RecordingFilePath : ReplayFilePath;
        PackDocSlotTable[m_packNumber - 1] = this;
    }
    OnCommandId(ID_FILE_EXPORT, [this] { OnFileExport(); });
}

CTessarinDoc::~CTessarinDoc()
{
    // An online slot must never point at a document that is gone.
    ReleaseSlot();
    FreeRecords();
}

void CTessarinDoc::FreeRecords()
{
    m_records.Clear();
}

void CTessarinDoc::ReleaseSlot()
{
    // A newer document of the same pack may have taken the slot since.
    if (ValidPackNumber(m_packNumber) && PackDocSlotTable[m_packNumber - 1] == this)
        PackDocSlotTable[m_packNumber - 1] = nullptr;
}

// ---------------------------------------------------------------------------
// Framework overrides

BOOL CTessarinDoc::OnNewDocument()
{
    if (!CDoSaveDocument::OnNewDocument())
        return FALSE;
    m_header = std::make_unique<CAkkuDataHd>(m_packNumber);
    // A new pack starts with the controller's current time base.
    SetTimebase(nullptr);
    return TRUE;
}

BOOL CTessarinDoc::OnOpenDocument(const std::string& path)
{
    // ".ak1" to ".ak3" in any letter case name the pack.
    if (m_packNumber == 0 && path.size() > 4) {
        const char* ext = path.c_str() + path.size() - 4;
        if (ext[0] == '.' && std::tolower(static_cast<unsigned char>(ext[1])) == 'a' &&
            std::tolower(static_cast<unsigned char>(ext[2])) == 'k' && ValidPackNumber(ext[3] - '0'))
            m_packNumber = ext[3] - '0';
    }
    return CDoSaveDocument::OnOpenDocument(path);
}

void CTessarinDoc::OnCloseDocument()
{
    EndOnline(nullptr, FALSE);
    CDoSaveDocument::OnCloseDocument();
    // The document may be gone now. A pack of a million records took some
    // eighty megabytes, which the program would otherwise keep.
    kv::ReleaseFreeMemory();
}

void CTessarinDoc::DeleteContents()
{
    FreeRecords();
    CDoSaveDocument::SetModifiedFlag(FALSE);
    Notify(WM_DOC_CLEARED, 0);
    CDoSaveDocument::DeleteContents();
}

void CTessarinDoc::SetModifiedFlag(BOOL modified)
{
    if (!modified) {
        CDoSaveDocument::SetModifiedFlag(FALSE);
        return;
    }
    if (DoNotSavePackFilesSetting.GetValue() == 0 && !GetPathName().empty())
        CDoSaveDocument::SetModifiedFlag(TRUE);
}

BOOL CTessarinDoc::CanSave()
{
    return DoNotSavePackFilesSetting.GetValue() == 0 && m_header && !m_header->m_timebase.IsValid();
}

BOOL CTessarinDoc::OnCmdMsg(UINT id, CCmdUI* cmdUI)
{
    if (cmdUI && id == ID_FILE_SAVE_PACK) {
        OnUpdateSave(cmdUI);
        return TRUE;
    }
    if (cmdUI && id == ID_FILE_SAVE_AS_PACK) {
        OnUpdateSaveAs(cmdUI);
        return TRUE;
    }
    return CDoSaveDocument::OnCmdMsg(id, cmdUI);
}

void CTessarinDoc::OnUpdateSave(CCmdUI* cmdUI)
{
    cmdUI->Enable((IsModified() || GetPathName().empty()) && CanSave());
    UpdateSaveCommandText(cmdUI);
}

void CTessarinDoc::OnUpdateSaveAs(CCmdUI* cmdUI)
{
    cmdUI->Enable(CanSave());
    UpdateSaveCommandText(cmdUI);
}

// ---------------------------------------------------------------------------
// Records

int CTessarinDoc::AddRecord(const CAkkuData& record, BOOL silent)
{
    return AddRecord(record.GetValues(), record.GetLength(), record.GetRow(), silent);
}

namespace {
int32_t SaturatedInt(double v)
{
    if (!(v > -2147483648.0))
        return v != v ? 0 : INT32_MIN;
    return v < 2147483647.0 ? int32_t(v) : INT32_MAX;
}
} // namespace

int CTessarinDoc::AddRecord(const int32_t* block, int32_t length, const CAkkuDataClw& row, BOOL silent,
                            const CAkkuKapInputs* before, const CAkkuKapState* integrated)
{
    // The block holds no more than 28 values; a longer length cannot be written.
    const int clamped = length < 0 ? 0 : (length > PackRecord::BlockBytes ? PackRecord::BlockBytes : length);
    if (clamped > m_recordLength)
        m_recordLength = clamped;
    const int index = GetRecordCount();
    if (m_header) {
        // The stored row is the header's: an integrator that ran this block
        // from the header's own state has the header's results already.
        const CAkkuKapInputs from = m_header->Inputs();
        if (before && integrated && m_header->SameInputs(*before))
            m_header->TakeState(*integrated);
        else
            m_header->Integrate(block);
        m_records.Append(block, length, row.flag, from, *m_header);
    } else {
        // Without a header nothing integrates; the record keeps what its row brought.
        const CAkkuDataTotals totals = {row.col[CAkkuDataClw::ColC], row.col[CAkkuDataClw::ColE],
                                        SaturatedInt(row.col[CAkkuDataClw::ColUavg]),
                                        SaturatedInt(row.col[CAkkuDataClw::ColU12avg]),
                                        SaturatedInt(row.col[CAkkuDataClw::ColSlope])};
        m_records.AppendWithTotals(block, length, row.flag, totals);
    }
    SetModifiedFlag(TRUE);
    if (!silent)
        Notify(WM_DOC_ROW_ADDED, index);
    return index;
}

void CTessarinDoc::DeleteRecord(int index)
{
    if (index < 0 || index >= GetRecordCount())
        return;
    m_records.Erase(index);
    SetModifiedFlag(TRUE);
    Notify(WM_DOC_ROW_DELETED, index);
}

void CTessarinDoc::ClearRecords()
{
    FreeRecords();
    if (m_header)
        m_header->Reset();
    m_recordLength = 16;
    SetModifiedFlag(TRUE);
    Notify(WM_DOC_CLEARED, 0);
}

void CTessarinDoc::RecomputeTotals()
{
    if (!m_header)
        return;
    m_header->ResetIntegration();
    int32_t block[PackRecord::ValueCount];
    for (int i = 0; i < m_records.GetCount(); ++i) {
        m_records.CopyBlock(i, block);
        m_header->Integrate(block);
    }
}

CAkkuDataRef CTessarinDoc::GetRecord(int index) const
{
    if (!m_header || index < 0 || index >= GetRecordCount())
        return nullptr;
    return CAkkuDataRef(&m_records, index);
}

// ---------------------------------------------------------------------------
// Header

void CTessarinDoc::CommitHeader(LPARAM value)
{
    if (m_header)
        m_header->SetRecordLength(m_recordLength);
    SetModifiedFlag(TRUE);
    Notify(WM_DOC_HEADER_CHANGED, value);
}

void CTessarinDoc::SetTimebase(const CTimebase* timebase)
{
    if (!m_header || !ValidPackNumber(m_packNumber))
        return;
    CTimebase tb;
    if (timebase) {
        tb = *timebase;
    } else {
        if (!CWnd::GetMainWnd())
            return;
        if (EngineTimebase)
            tb = *EngineTimebase;
    }
    m_header->SetTimebase(tb);
    Notify(WM_DOC_TIMEBASE_CHANGED, 0);
}

CTimebase CTessarinDoc::GetTimebase() const
{
    return m_header ? m_header->GetTimebase() : CTimebase();
}

// ---------------------------------------------------------------------------
// Names and titles

const std::string& CTessarinDoc::GetPackName()
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%1d", PackWord(), m_packNumber);
    m_packName = buf;
    return m_packName;
}

std::string CTessarinDoc::FileNamePart(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string CTessarinDoc::GetTitleFileName(const std::string& path)
{
    return DisplayFullPathSetting.GetValue() ? path : FileNamePart(path);
}

std::string CTessarinDoc::GetDisplayName() const
{
    return GetPathName().empty() ? m_sourceName : GetPathName();
}

// "Graph Pack1 (2)": prefix, pack name, suffix and running number.
std::string CTessarinDoc::PackTitle()
{
    return TitlePrefix() + GetPackName() + " " + TitleSuffix() + "(" + std::to_string(m_runningNumber) + ")";
}

void CTessarinDoc::SetTitle(const std::string& title)
{
    const std::string& path = GetPathName();
    if (m_live && ValidPackNumber(m_packNumber)) {
        std::string t = PackTitle();
        t += m_finished ? " [Offline]" : " [Online]";
        if (!path.empty())
            t += " [" + GetTitleFileName(path) + "]";
        CDoSaveDocument::SetTitle(t);
    } else if (DisplayFullPathSetting.GetValue() && !path.empty()) {
        CDoSaveDocument::SetTitle(path);
    } else {
        CDoSaveDocument::SetTitle(title);
    }
}

void CTessarinDoc::EndOnline(const char* text, BOOL changeTitle)
{
    if (!ValidPackNumber(m_packNumber))
        return;
    m_finished = 1;
    if (changeTitle) {
        std::string t = PackTitle();
        const std::string& path = GetPathName();
        if (text) {
            if (m_live)
                t += " [Offline]";
            else if (path.empty())
                t += " [" + GetTitleFileName(m_sourceName) + "]";
            if (!path.empty())
                t += " [" + GetTitleFileName(path) + "]";
        } else {
            t += m_live ? " [Offline]" : (German() ? " [inaktiv]" : " [inactive]");
        }
        CDoSaveDocument::SetTitle(t);
    }
    ReleaseSlot();
}

// ---------------------------------------------------------------------------
// Pack file

void CTessarinDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (!m_header)
            return;
        m_header->SetRecordLength(m_recordLength);
        m_header->Serialize(ar);
        WriteRecords(ar);
        return;
    }

    if (!m_header)
        m_header = std::make_unique<CAkkuDataHd>(m_packNumber);
    else
        m_header->ResetIntegration();
    // The header reader refuses unknown versions and leaves every accepted
    // one as a version-83 block, so the records follow at once.
    m_header->Serialize(ar);
    ReadRecords(ar);
}

void CTessarinDoc::WriteRecords(CArchive& ar)
{
    // Every record is written with the document's record length (and keeps it).
    const int length = m_recordLength < 0 ? 0 : std::min(m_recordLength, int(PackRecord::BlockBytes));
    m_records.SetAllLengths(m_recordLength);
    if (length == m_records.GetWidth() * 4) {
        for (int c = 0; c < m_records.GetChunkCount(); ++c) {
            int count = 0;
            const int32_t* values = m_records.GetChunkValues(c, count);
            ar.Write(values, UINT(count) * UINT(length));
        }
        return;
    }
    int32_t block[PackRecord::ValueCount];
    for (int i = 0; i < m_records.GetCount(); ++i) {
        m_records.CopyBlock(i, block);
        ar.Write(block, UINT(length));
    }
}

void CTessarinDoc::ReadRecords(CArchive& ar)
{
    const int length = m_header->GetRecordLength();
    // The header reader refuses more than 28 values.
    if (length < 16 || length > PackRecord::BlockBytes)
        return;
    const int width = (length + 3) / 4;
    ULONGLONG claimed = 0;
    if (const CFile* file = ar.GetFile()) {
        // The file's length says how many records it claims; a file whose
        // records could not be held (a broken or sparse file of a terabyte)
        // fails to open before anything is allocated for it.
        claimed = file->GetLength() / ULONGLONG(length);
        const ULONGLONG perRecord = CPackRecordStore::BytesPerRecord(std::max(width, m_records.GetWidth()));
        if (claimed > kv::AvailableMemoryBytes() / perRecord)
            throw CMemoryException();
        m_records.Reserve(size_t(m_records.GetCount()) + size_t(claimed));
    }
    m_records.Widen(width);

    // Every record is read into the start of a record of defaults, as a
    // working record of that length would be; a truncated last record would
    // carry the previous record's bytes in its unread part, so it is dropped
    // and the rest of the file kept.
    int32_t block[PackRecord::ValueCount];
    std::copy(CPackRecordStore::DefaultBlock(), CPackRecordStore::DefaultBlock() + PackRecord::ValueCount, block);
    const CAkkuDataClw noRow;
    const int before = m_records.GetCount();
    if (m_records.GetWidth() == width && width * 4 == length) {
        // Straight into the store, a chunk at a time; the store runs the
        // header's integrator over them.
        for (;;) {
            const ULONGLONG left = claimed > ULONGLONG(m_records.GetCount() - before)
                                       ? claimed - ULONGLONG(m_records.GetCount() - before)
                                       : 0;
            const int wanted = int(std::clamp<ULONGLONG>(left + 1, 1, CPackRecordStore::ChunkRecords));
            int room = 0;
            int32_t* values = m_records.ReserveTail(wanted, room);
            const UINT want = UINT(room) * UINT(length);
            const UINT got = ar.Read(values, want);
            m_records.CommitTail(int(got / UINT(length)), length, noRow.flag, *m_header);
            if (got < want)
                break;
        }
        m_header->RowChanged();
    } else {
        // The store already keeps wider records.
        for (;;) {
            if (ar.Read(block, UINT(length)) < UINT(length))
                break;
            const CAkkuKapInputs from = m_header->Inputs();
            m_header->Integrate(block);
            m_records.Append(block, length, noRow.flag, from, *m_header);
        }
    }
    if (m_records.GetCount() > before) {
        m_recordLength = std::max(m_recordLength, length);
        SetModifiedFlag(TRUE);
    }
}
