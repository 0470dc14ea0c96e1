#pragma once
// The legacy pack document: one pack recording with its header and its
// stored records, kept in a pack file .ak1, .ak2 or .ak3. An online document
// is registered for its pack in PackDocuments while the engine appends
// received records to it; released or opened from a file it is offline.
// Views hear of every change through OnUpdate(sender, notification, notice).
#include "DocView.h"
#include "LegacyAkkuDataHd.h"
#include "LegacyRecordStore.h"

#include <memory>
#include <string>
#include <vector>

namespace legacy {

// Notifications to the views (the hint of OnUpdate; the notice carries the argument).
enum DocNotification : LPARAM {
    vnRevert = 6,           // all records were cleared
    vnRecordAppended = 100, // argument: index
    vnRecordDeleted = 101,  // argument: index
    vnRecordReplaced = 102, // argument: index
    vnHeaderReplaced = 104,
    vnHeaderChanged = 106,  // argument: the caller's
};

class TDocNotice : public CObject {
public:
    explicit TDocNotice(long argument) : arg(argument) {}
    long arg;
};

class TDrawDocument;

// The online document of each pack, or null.
extern TDrawDocument* PackDocuments[3];
// Documents made for each pack during the run.
extern int PackDocumentCounts[3];
// The open recording file and the running replay file ("" when none).
extern std::string RecordingFileName;
extern std::string ReplayFileName;
// The default extension of the pack-file dialogs ("ak0" until a document sets "ak<n>").
extern std::string PackFileDefaultExtension;

class TDrawDocument : public CDocument {
public:
    TDrawDocument();
    ~TDrawDocument() override;

    // The window library's file document.
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const std::string& path) override;
    // Writes the pack beside the file and renames it over it on success.
    BOOL OnSaveDocument(const std::string& path) override;
    void OnCloseDocument() override;
    void DeleteContents() override;
    void SetTitle(const std::string& title) override;
    // The path change; a document without a pack takes the pack of a
    // ".ak1" to ".ak3" name.
    void SetPathName(const std::string& path, BOOL addToMRU = TRUE) override;
    BOOL IsModified() override { return m_dirty ? TRUE : FALSE; }
    void SetModifiedFlag(BOOL modified = TRUE) override { SetDirty(modified != FALSE); }
    void ReportSaveLoadException(const std::string& path, const CException* e, BOOL saving,
                                 UINT defaultPromptId) override;

    // Open with a path reads the pack file; without one a new empty pack.
    bool Open(const std::string& path);
    // Writes the file unless the document is clean and the write not forced.
    // With `failure`, a write that fails is not reported: its text goes there.
    bool Commit(bool force, std::string* failure = nullptr);
    void Revert(bool clear);

    TAkkuDataHd* GetHeader();
    int GetRecordCount();
    // Null outside 0 .. count - 1. The reference stays valid while the record
    // stands where it is; its row is made when asked.
    TAkkuDataRef GetRecord(int index);
    bool CopyRecordValues(int index, int32_t* values76);
    int GetRecordLength() const { return m_recordLength; }
    // The records as kept (for what they cost).
    const TPackRecordStore& GetStore() const { return m_store; }

    // The record's own row is not taken: the header's integrator makes it.
    int AddRecord(const TAkkuData& record);
    int AddRecord(const int32_t* values19, int32_t length);
    void DeleteRecord(int index);
    void SetRecord(const TAkkuData& record, int index);
    void Clear();
    void SetHeader(std::unique_ptr<TAkkuDataHd> header);
    void ReplaceHeader(std::unique_ptr<TAkkuDataHd> header, long argument);
    void HeaderChanged(long argument);
    void ComputeRecord(TAkkuData& record, int index);
    int RecomputeAll();

    // Refused while pack files are not to be saved; the title shows " *".
    void SetDirty(bool dirty);
    bool IsOnline() const { return m_online; }
    bool IsReplay() const { return m_replay; }
    int GetPackNumber() const { return m_pack; }
    int GetDocumentNumber() const { return m_number; }
    const std::string& GetNameText() const { return m_nameText; }
    std::string GetDisplayPath() const;
    double GetUcMin() const { return m_ucMin; }
    void SetUcMin(double ucMin) { m_ucMin = ucMin; }
    void SetDefaultExtension();

    // Ends the online recording: with `update` the title is finished (a null
    // status shows "inactive", any status text " [Offline]"); the document is
    // released from its pack either way.
    void FinishOnline(const char* status, bool update);

    // The text export to a file chosen in a save dialog: raw records, or the
    // computed rows. False when cancelled or not written.
    bool ExportCsv(bool computed);
    // The export into an already chosen file.
    bool WriteExport(const std::string& path, bool computed);

    // The form of a path in titles: full, or file name and extension.
    std::string DisplayForm(const std::string& path) const;

    void NotifyViews(DocNotification event, long argument = 0);

    // The file at the path is the one this document last wrote or created:
    // an automatic save may write it again. False when no file is there or
    // another program's file took the name.
    bool HoldsOwnFile() const;
    // Creates `path` as a new, empty file of this document (never one that
    // exists) and takes it as the document's path: 0, or the error (EEXIST
    // when the name belongs to another file).
    int ClaimNewFile(const std::string& path);
    // Removes the empty file ClaimNewFile left when the save into it failed.
    void DropEmptyClaim();
    // An automatic save that did not happen (saving stopped or failed): the
    // document is saved when automatic saving is turned on again.
    void SetAutoSaveMissed(bool missed) { m_autoSaveMissed = missed; }
    bool IsAutoSaveMissed() const { return m_autoSaveMissed; }

    // The save of a document without a path proposes ProposedFileName.
    BOOL DoSave(const std::string& path, BOOL replace = TRUE) override;
    // The file name a save proposes for a document without a path: a pack's
    // own name ("Graph Pack1 (1)") with its extension (".ak1" to ".ak3");
    // for a document without a pack its title without the dirty mark, up to
    // a character a file name cannot carry.
    std::string ProposedFileName() const;

protected:
    // The save prompt of a document without a name: its pack's extension first.
    BOOL PromptSaveName(std::string& name) override;

private:
    std::string BaseTitle() const;
    std::string TitleWithNames(const char* onlineWord) const;
    void BuildTitle();
    void Release();
    // Runs the values through the header's integrator and the diagram; what
    // the record's row cannot derive from its values.
    TRecordTotals Integrate(const int32_t* values, int32_t length, int index);

    std::unique_ptr<TAkkuDataHd> m_header;
    TPackRecordStore m_store;
    int m_pack = 0;
    int m_number = 0;
    bool m_online = false;
    bool m_replay = false;
    bool m_dirty = false;
    // Where a failed save's report goes instead of a message box (Commit).
    std::string* m_failureText = nullptr;
    std::string m_nameText;
    bool m_fullPathTitle = false;
    double m_ucMin = 250.0;
    int m_recordLength = 16;
    bool m_opened = false;
    // Identity (device, inode) of the file this document last wrote or created.
    bool m_ownFile = false;
    unsigned long long m_ownDevice = 0, m_ownInode = 0;
    bool m_autoSaveMissed = false;
};

// The pack-file dialog: filters "*.ak?" and "*.ak1" to "*.ak3" ("Pack File" /
// "Akku Datei"), default extension "ak<n>" for pack 1..3, folder PackPath,
// overwrite prompt, the folder must exist.
kv::FilePromptRequest MakePackFileRequest(int pack, bool open);
// PackPath = the path's folder.
void SetPackFolderFrom(const std::string& path);
// The folder of a path without its trailing separator ("/" stays "/").
std::string FolderOf(const std::string& path);

} // namespace legacy
