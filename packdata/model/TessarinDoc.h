#pragma once
// The pack document: one pack header and the raw records of a pack, for the
// pack files of outputs 1 to 3 and the cell files. While the online engine
// records an output, that output's document stands in PackDocSlotTable.

#include "AkkuDataHd.h"
#include "DoSaveDocument.h"
#include "PackRecordStore.h"

#include <memory>
#include <string>

// Notifications to the views (wParam 0), sent synchronously through SendToViews.
constexpr UINT WM_DOC_ROW_ADDED = WM_USER + 5;         // 1029, lParam = index of the new record
constexpr UINT WM_DOC_ROW_DELETED = WM_USER + 6;       // 1030, lParam = index of the removed record
constexpr UINT WM_DOC_HEADER_CHANGED = WM_USER + 8;    // 1032, lParam = the committer's value
constexpr UINT WM_DOC_CLEARED = WM_USER + 9;           // 1033
constexpr UINT WM_DOC_TIMEBASE_CHANGED = WM_USER + 10; // 1034
constexpr UINT WM_DOC_REDRAW = WM_USER + 11;           // 1035, sent by the diagram view itself

// Command ids of the pack document.
constexpr UINT ID_FILE_SAVE_PACK = 57603;
constexpr UINT ID_FILE_SAVE_AS_PACK = 57604;
constexpr UINT ID_FILE_EXPORT = 32771;

class CTessarinDoc;

// One entry per output 1..3: the document that receives that output's online data.
extern CTessarinDoc* PackDocSlotTable[3];
// Pack number for the document about to be built (set by the engine around
// the creation of an online document; 0 otherwise).
extern int NewPackNumber;
// Running numbers per pack number; start at 0, never reset.
extern int PackRunningNumbers[3];

class CTessarinDoc : public CDoSaveDocument
{
public:
    CTessarinDoc();
    ~CTessarinDoc() override;

    // Framework overrides.
    void Serialize(CArchive& ar) override;
    void SetTitle(const std::string& title) override;
    void SetModifiedFlag(BOOL modified = TRUE) override;
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const std::string& path) override;
    void OnCloseDocument() override;
    BOOL OnCmdMsg(UINT id, CCmdUI* cmdUI) override;

    // Saving is allowed only when pack files may be saved, there is a header
    // and the pack was not recorded with a valid controller time base.
    virtual BOOL CanSave();

    // Records. A stored record is read through a CAkkuDataRef, whose row is
    // handed out by value.
    int AddRecord(const CAkkuData& record, BOOL silent = FALSE);
    // The same for a record given as its 28-value block, its length and its
    // row. When `before` and `integrated` are given, `integrated` is an
    // integrator that has just run this block from the state `before`: while
    // the header's integrator stands where `before` stood, it takes over those
    // results instead of integrating the record a second time.
    int AddRecord(const int32_t* block, int32_t length, const CAkkuDataClw& row, BOOL silent,
                  const CAkkuKapInputs* before = nullptr, const CAkkuKapState* integrated = nullptr);
    void DeleteRecord(int index);
    void ClearRecords();
    void RecomputeTotals();
    // Null when the document has no header or the index lies outside the records.
    CAkkuDataRef GetRecord(int index) const;
    int GetRecordCount() const { return m_records.GetCount(); }
    // Every record in order, also without a header; its rows can be read
    // column by column (CPackRows).
    const CPackRecordStore& GetRecordList() const { return m_records; }
    int GetRecordLength() const { return m_recordLength; }
    int GetValueCount() const { return m_recordLength / 4; }

    // Header.
    CAkkuDataHd* GetHeader() const { return m_header.get(); }
    BOOL HasHeader() const { return m_header ? TRUE : FALSE; }
    void CommitHeader(LPARAM value);
    // Null: the engine's current controller time base.
    void SetTimebase(const CTimebase* timebase);
    CTimebase GetTimebase() const;

    int GetPackNumber() const { return m_packNumber; }
    int GetRunningNumber() const { return m_runningNumber; }
    BOOL IsLive() const { return m_live ? TRUE : FALSE; }
    BOOL IsFinished() const { return m_finished ? TRUE : FALSE; }
    const std::string& GetSourceName() const { return m_sourceName; }

    // Names and titles.
    const std::string& GetPackName();
    static std::string GetTitleFileName(const std::string& path);
    std::string GetDisplayName() const;
    // Ends the online recording; frees the slot when the document owns it.
    void EndOnline(const char* text, BOOL changeTitle);

    // Text export.
    void OnFileExport();
    BOOL ExportCsv(CWnd* parent, BOOL forceComputed);

private:
    void Notify(UINT message, LPARAM lParam) { SendToViews(message, lParam); }
    void FreeRecords();
    void ReleaseSlot();
    std::string PackTitle();
    // The last component of a path with either kind of separator.
    static std::string FileNamePart(const std::string& path);
    void ReadRecords(CArchive& ar);
    void WriteRecords(CArchive& ar);
    void OnUpdateSave(CCmdUI* cmdUI);
    void OnUpdateSaveAs(CCmdUI* cmdUI);

    std::unique_ptr<CAkkuDataHd> m_header;
    CPackRecordStore m_records;   // in arrival order
    std::string m_packName;
    int m_packNumber = 0;
    int m_runningNumber = 0;
    int m_live = 0;
    int m_finished = 0;
    std::string m_sourceName;
    int m_recordLength = 16;
};
