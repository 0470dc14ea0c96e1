#pragma once
// The document/view core: documents, views, frames (MDI frame and child
// frames), document templates with the seven-field document string, the
// document manager, the recent-file list and the application object.
// Command routing is explained in platform/README.md.
#include "Archive.h"
#include "ContextMenuKey.h"
#include "SystemKeys.h"
#include "DialogTitle.h"
#include "DialogKeyboard.h"
#include "UiServices.h"
#include "Window.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPrinter;
class CDocument;
class CView;
class CFrameWnd;
class CMDIChildWnd;
class CMDIFrameWnd;
class CDocTemplate;
class CDocManager;
class CWinApp;
class CRecentFileList;
class QMainWindow;
class QMdiArea;

class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;

    const std::string& GetTitle() const { return title_; }
    virtual void SetTitle(const std::string& title);
    const std::string& GetPathName() const { return path_; }
    // Sets the full path; the title becomes the file name; addToMRU enters it
    // in the application's recent-file list.
    virtual void SetPathName(const std::string& path, BOOL addToMRU = TRUE);
    void ClearPathName() { path_.clear(); }
    CDocTemplate* GetDocTemplate() const { return template_; }

    virtual BOOL IsModified() { return modified_ ? TRUE : FALSE; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { modified_ = modified != FALSE; }

    // Views in the order they were added.
    const std::vector<CView*>& GetViews() const { return views_; }
    CView* GetFirstView() const { return views_.empty() ? nullptr : views_.front(); }
    void AddView(CView* view);
    void RemoveView(CView* view);
    // Called after the view list changed: the last view gone closes the document.
    virtual void OnChangedViewList();
    // Calls OnUpdate of every view except the sender.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const std::string& path);
    // Serialises into a temporary file beside `path` and renames it over
    // `path` only on success, so a failing save never harms the existing file.
    virtual BOOL OnSaveDocument(const std::string& path);
    // Destroys the frames of all views and deletes the document (when auto-delete).
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    void Serialize(CArchive&) override {}

    // The save-modified question ("Save changes to %1?", Yes/No/Cancel):
    // TRUE when the document may be closed.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    // Save sequence: empty path prompts for a name; replace makes the name the
    // document's path. TRUE on success.
    virtual BOOL DoSave(const std::string& path, BOOL replace = TRUE);
    // The file-save step: DoSave with the path, or with none when the document
    // has no path or its file is read-only.
    virtual BOOL DoFileSave();
    virtual void ReportSaveLoadException(const std::string& path, const CException* e, BOOL saving,
                                         UINT defaultPromptId);

    // Commands: Save, Save As, Close (routed here from the views).
    void OnFileSave() { DoFileSave(); }
    void OnFileSaveAs() { DoSave(std::string()); }
    void OnFileClose();

    // Own handlers, then the template's.
    BOOL OnCmdMsg(UINT id, CCmdUI* cmdUI) override;

    bool m_bAutoDelete = true;

protected:
    // The name a save proposes: the path, or (replace, no path) the title cut
    // before the first colon, slash or backslash plus the template's first extension.
    std::string ProposedSaveName(BOOL replace) const;
    // The Save As prompt of DoSave (title "Save As"), starting with `name`:
    // the application's file prompt. FALSE when cancelled.
    virtual BOOL PromptSaveName(std::string& name);
    // Saves under newName (OnSaveDocument); on failure removes the file when
    // newFileAllowed and this save created it, else leaves it; on success with
    // replace the name becomes the document's path.
    BOOL SaveUnderName(const std::string& newName, bool newFileAllowed, BOOL replace);

    friend class CDocTemplate;
    CDocTemplate* template_ = nullptr;

private:
    std::string title_;
    std::string path_;
    bool modified_ = false;
    std::vector<CView*> views_;
    bool closing_ = false;
    // Frames of this document that no MDI frame owns (no main MDI window).
    friend class CFrameWnd;
    std::vector<CFrameWnd*> ownedFrames_;
};

class CView : public CWnd {
public:
    CView();
    ~CView() override; // leaves its document's view list
    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;

    // First update after the view was created: OnUpdate(nullptr, 0, nullptr).
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* /*sender*/, LPARAM /*hint*/, CObject* /*hintObject*/) {}
    virtual void OnActivateView(BOOL /*activate*/, CView* /*activated*/, CView* /*deactivated*/) {}

    // Own handlers, then the document's (and the template's).
    BOOL OnCmdMsg(UINT id, CCmdUI* cmdUI) override;

protected:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override; // deletes its views

    // Views that live in this frame (the frame owns them).
    void AddView(CView* view);
    // Takes a view off the frame's list without deleting it.
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return views_; }
    CView* GetActiveView() const { return activeView_; }
    virtual void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    // The frame whose view gets commands first: itself, or for an MDI frame the active child.
    virtual CFrameWnd* GetActiveFrame() { return this; }
    virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible = TRUE);
    virtual void ActivateFrame(int /*showCommand*/ = -1) {}
    // The frame was asked to close (close box / Close command): asks the
    // document and closes when allowed. Returns TRUE when closed.
    virtual BOOL OnClose();
    // WM_CLOSE (a close box) runs OnClose.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Routing: active view (then its document and template), this frame, the application.
    BOOL OnCmdMsg(UINT id, CCmdUI* cmdUI) override;
    // Routes a command id through OnCmdMsg; TRUE when some target handled it.
    BOOL ExecuteCommand(UINT id);
    // Routes an update through OnCmdMsg; TRUE when some update handler decided.
    BOOL UpdateCommandUI(CCmdUI& cmdUI);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Title shown by the frame; MDI children use the document's title.
    virtual void OnUpdateFrameTitle(BOOL addToTitle);

protected:
    std::vector<CView*> views_;
    CView* activeView_ = nullptr;
    bool routing_ = false;
};

class CMDIChildWnd : public CFrameWnd {
public:
    CMDIChildWnd() = default;
    ~CMDIChildWnd() override; // leaves its MDI frame's list
    CMDIFrameWnd* GetMDIFrame() const { return mdiFrame_; }
    void MDIActivate();
    void ActivateFrame(int showCommand = -1) override;
    BOOL DestroyWindow() override; // removes and deletes the child from its MDI frame
    // A child's own routing stops at itself; the MDI frame continues with itself and the application.
    BOOL OnCmdMsg(UINT id, CCmdUI* cmdUI) override;
    BOOL OnClose() override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;

private:
    friend class CMDIFrameWnd;
    CMDIFrameWnd* mdiFrame_ = nullptr;
};

class CMDIFrameWnd : public CFrameWnd {
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override; // deletes the remaining children

    // Takes ownership; the child becomes active. With widgets, its widget goes into the MDI area.
    void AddChild(CMDIChildWnd* child);
    // Removes and deletes a child; the next child becomes active.
    void DestroyChild(CMDIChildWnd* child);
    const std::vector<CMDIChildWnd*>& GetChildren() const { return children_; }
    CMDIChildWnd* MDIGetActive() const { return active_; }
    void MDIActivate(CMDIChildWnd* child);
    void MDINext();
    CFrameWnd* GetActiveFrame() override;
    CDocument* GetActiveDocument() override;
    BOOL OnCmdMsg(UINT id, CCmdUI* cmdUI) override;
    // Closing the main frame: the save-all question, then all documents close.
    BOOL OnClose() override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;

    // Optional Qt widgets: a QMainWindow with a QMdiArea as its central widget.
    void CreateWidgets(const std::string& title);
    QMdiArea* GetMdiArea() const { return mdiArea_; }

private:
    friend class CMDIChildWnd;
    void ForgetChild(CMDIChildWnd* child);
    // Ctrl+F4 closes the active document window, Ctrl+F6 and Ctrl+Tab go to
    // the next one, with Shift to the previous one.
    void AddDocumentWindowKeys(QMainWindow& window);
    std::vector<CMDIChildWnd*> children_;
    CMDIChildWnd* active_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
};

using DocumentFactory = std::function<CDocument*()>;
using FrameFactory = std::function<CFrameWnd*()>;
using ViewFactory = std::function<CView*()>;
template <class T>
std::function<T*()> MakeFactory() { return [] { return new T; }; }
template <class T, class Base>
std::function<Base*()> MakeFactoryAs() { return []() -> Base* { return new T; }; }

class CDocTemplate : public CCmdTarget {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative,
                      yesAlreadyOpen };

    // resourceId: the string-table id of the document string. The factories
    // create the document, the child frame (may be empty: a plain
    // CMDIChildWnd) and the view.
    CDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);
    ~CDocTemplate() override; // closes its remaining documents

    UINT GetResourceId() const { return resourceId_; }
    // Reads the document string from the string table (unless one was set).
    virtual void LoadTemplate();
    void SetDocString(const std::string& sevenFields) { docString_ = sevenFields; }
    const std::string& GetDocStringText() const { return docString_; }
    // One "\n"-separated field; FALSE when the field is empty or absent.
    virtual BOOL GetDocString(std::string& text, DocStringIndex index) const;
    // The extensions of field 5 (".ak1"; several separated by ';').
    std::vector<std::string> GetFilterExtensions() const;

    virtual Confidence MatchDocType(const std::string& path, CDocument*& match);
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    // Empty path: a new document. Returns null on failure (the document is gone).
    virtual CDocument* OpenDocumentFile(const std::string& path, BOOL makeVisible = TRUE);
    virtual void SetDefaultTitle(CDocument* doc);

    void AddDocument(CDocument* doc);
    void RemoveDocument(CDocument* doc);
    const std::vector<CDocument*>& GetDocuments() const { return documents_; }
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL endSession);

    CDocManager* GetDocManager() const { return manager_; }

protected:
    friend class CDocManager;
    UINT resourceId_;
    DocumentFactory documentFactory_;
    FrameFactory frameFactory_;
    ViewFactory viewFactory_;
    std::string docString_;
    std::vector<CDocument*> documents_;
    CDocManager* manager_ = nullptr;
    int untitledCount_ = 0;
};

// Many documents at once, each in MDI children ("Pack1 1", "Pack1 2" ... as titles).
class CMultiDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
};

class CDocManager {
public:
    virtual ~CDocManager(); // deletes the templates
    virtual void AddDocTemplate(CDocTemplate* tmpl);
    const std::vector<CDocTemplate*>& GetTemplates() const { return templates_; }

    // Picks the template by extension; a document already open under that path
    // is activated and returned. Failure shows a message and returns null.
    virtual CDocument* OpenDocumentFile(const std::string& path, BOOL addToMRU = TRUE);
    // The file prompt of document saving and opening (titleId: string id).
    virtual BOOL DoPromptFileName(std::string& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                                  CDocTemplate* tmpl);
    virtual void OnFileNew();
    virtual void OnFileOpen();
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL endSession);
    int GetOpenDocumentCount() const;
    std::vector<CDocument*> GetAllDocuments() const;

    // Adds the template's filter (filter name, "*" + each extension joined by ';').
    static void AppendTemplateFilter(kv::FilePromptRequest& request, const CDocTemplate* tmpl);
    // A prompt with its kind, title (string id), proposed name and flags,
    // hide-read-only and overwrite-prompt among them; no filters yet.
    static kv::FilePromptRequest MakePromptRequest(const std::string& fileName, UINT titleId, DWORD flags,
                                                   BOOL openFileDialog);

protected:
    // Shows the prompt that DoPromptFileName prepared (the UI seam's file
    // prompt); a manager may choose the folder it starts in here.
    virtual bool ShowFilePrompt(kv::FilePromptRequest& request);

    std::vector<CDocTemplate*> templates_;
};

// The most recently used files, newest first, kept in the profile section
// "Recent File List" under "File1" .. "File<n>". The list is written whole,
// and only when it is no longer the one read or last written: a list this
// session left as it was does not replace one that another program wrote.
class CRecentFileList {
public:
    CRecentFileList(UINT firstCommandId, const std::string& section, const std::string& entryFormat, int size);
    void Add(const std::string& path);
    void Remove(int index);
    int GetSize() const { return size_; }
    int GetCount() const { return int(files_.size()); }
    const std::string& operator[](int index) const { return files_.at(std::size_t(index)); }
    UINT FirstCommandId() const { return firstId_; }
    void ReadList();
    void WriteList() const;

private:
    UINT firstId_;
    std::string section_;
    std::string entryFormat_;
    int size_;
    std::vector<std::string> files_;
    mutable std::vector<std::string> stored_; // as read or last written
};

class CWinApp : public CCmdTarget {
public:
    // appName: the application title (also the profile name).
    explicit CWinApp(const std::string& appName);
    ~CWinApp() override; // documents, templates, recent-file list

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance(); // writes the recent-file list

    // Profile root ("Korvath7"); the profile name is the application title.
    void SetRegistryKey(const std::string& root);
    UINT GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
    BOOL WriteProfileInt(const std::string& section, const std::string& entry, int value);
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue = std::string());
    BOOL WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);

    // Creates the document manager on first use (CreateDocManager), then registers.
    virtual void AddDocTemplate(CDocTemplate* tmpl);
    virtual CDocManager* CreateDocManager();
    virtual CDocument* OpenDocumentFile(const std::string& path);
    virtual void AddToRecentFileList(const std::string& path);
    // Loads the recent-file list with `maxFiles` entries.
    void LoadStdProfileSettings(UINT maxFiles = 10);
    virtual BOOL DoPromptFileName(std::string& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                                  CDocTemplate* tmpl);
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);

    // The printer every print starts from: the printer and page that Print
    // Setup chooses and the printer a print-to start names. Made on first use
    // for the system's default printer, its pages wider than high, as the
    // diagrams and lists are.
    QPrinter& GetPrinter();
    // Makes the system's printer of that name the application's printer;
    // FALSE, and nothing changed, when there is no such printer.
    BOOL SelectPrinter(const std::string& name);
    // Where SelectPrinter finds a printer by its name: sets `printer` up for
    // it, false when there is none. Null: the system's printers. Tests put a
    // PDF file in place of a printer.
    using PrinterLookup = std::function<bool(const std::string& name, QPrinter& printer)>;
    static void SetPrinterLookup(PrinterLookup lookup);

    // Commands of the application: New, Open, the recent files.
    void OnFileNew();
    void OnFileOpen();
    BOOL OnOpenRecentFile(UINT id);

    std::string m_pszAppName;
    std::string m_pszProfileName;
    std::string m_pszRegistryKey;
    CDocManager* m_pDocManager = nullptr;
    CWnd* m_pMainWnd = nullptr;
    CRecentFileList* m_pRecentFileList = nullptr;

private:
    // The document manager, created (CreateDocManager) on first use.
    CDocManager& DocManager();

    // The program's dialogs show their titles whole under any window manager.
    kv::DialogTitleGuard dialogTitles_;
    // Shift+F10 opens a context menu wherever the Menu key does.
    kv::ContextMenuKeyGuard contextMenuKey_;
    // F10 to the menu bar, Alt+F6 between the program's windows.
    kv::SystemKeysGuard systemKeys_;
    // Pages turned from anywhere in a dialog, Tab in reading order, the focus
    // shown in a dialog the keyboard opened.
    kv::DialogKeyboardGuard dialogKeyboard_;
    std::unique_ptr<QPrinter> printer_;
};

// The one application object (null before it is built and after it is gone).
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
