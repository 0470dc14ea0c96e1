#include "TessarinDoc.h"

#include "PackGlobals.h"
#include "Settings.h"
#include "Strings.h"
#include "SystemMemory.h"

#include <cctype>
#include <cstdio>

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
    for (CAkkuData* r : m_records)
        delete r;
    m_records.clear();
    m_records.shrink_to_fit();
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
    // The block holds no more than 28 values; a longer length cannot be written.
    const int length = record.ClampedLength();
    if (length > m_recordLength)
        m_recordLength = length;
    const int index = GetRecordCount();
    auto* copy = new CAkkuData(record);
    if (m_header) {
        m_header->Integrate(record);
        const char flag = record.GetRow().flag;
        copy->GetRow() = m_header->Row();
        copy->GetRow().flag = flag;
    }
    m_records.push_back(copy);
    SetModifiedFlag(TRUE);
    if (!silent)
        Notify(WM_DOC_ROW_ADDED, index);
    return index;
}

void CTessarinDoc::DeleteRecord(int index)
{
    if (index < 0 || index >= GetRecordCount())
        return;
    delete m_records[size_t(index)];
    m_records.erase(m_records.begin() + index);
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
    for (const CAkkuData* r : m_records)
        m_header->Integrate(*r);
}

CAkkuData* CTessarinDoc::GetRecord(int index) const
{
    if (!m_header || index < 0 || index >= GetRecordCount())
        return nullptr;
    return m_records[size_t(index)];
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
        for (CAkkuData* r : m_records) {
            r->SetLength(m_recordLength);
            r->Serialize(ar);
        }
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

void CTessarinDoc::ReadRecords(CArchive& ar)
{
    const int length = m_header->GetRecordLength();
    if (length < 16)
        return;
    if (const CFile* file = ar.GetFile()) {
        // The file's length says how many records it claims; a file whose
        // records could not be held (a broken or sparse file of a terabyte)
        // fails to open before anything is allocated for it.
        const ULONGLONG claimed = file->GetLength() / ULONGLONG(length);
        const ULONGLONG perRecord = sizeof(CAkkuData) + sizeof(CAkkuData*) + 2 * sizeof(void*);
        if (claimed > kv::AvailableMemoryBytes() / perRecord)
            throw CMemoryException();
        // Room for them all, so a long pack is not copied around while it grows.
        m_records.reserve(m_records.size() + size_t(claimed));
    }
    CAkkuData work(length);
    for (;;) {
        const UINT got = ar.Read(work.GetValues(), UINT(length));
        // A truncated last record would carry the previous record's bytes in
        // its unread part: drop it and keep the rest of the file.
        if (got < UINT(length))
            break;
        AddRecord(work, TRUE);
    }
}
