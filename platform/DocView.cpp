/*
 * Builds a document and view framework on Qt in the manner of the Windows class library: documents
 * hold data and list their views, views sit in frames, and child frames become sub-windows of the
 * main window's QMdiArea. A document template makes a document, a frame and a view together, and
 * the document manager chooses the template for a file by its path and extension. Commands go from
 * the active frame to its active view, the view's document, the document's template and then the
 * application object, which is global through theApp. Closing runs from the sub-window's close
 * event through a posted WM_CLOSE, CanCloseFrame and SaveModified, to OnCloseDocument, which
 * destroys the frames. The recent-file list and the profile calls persist through kv::Profile.
 */
#include "DocView.h"
#include "CNumber.h"
#include "CommandMenu.h"
#include "Profile.h"
#include "Strings.h"
#include "SystemMemory.h"
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <map>
#include <new>
#include <filesystem>
#include <csignal>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The first CWinApp constructed is the one AfxGetApp returns; its destructor clears it, and a
// later application object never replaces it while it lives.
CWinApp* theApp = nullptr;
// One lookup shared by every application object, set through SetPrinterLookup. While it is set,
// SelectPrinter leaves the whole choice to it and asks QPrinterInfo nothing.
CWinApp::PrinterLookup printerLookup;

// Every document window's menu makes its own copies of the style's pictures
// for Restore, Minimize, Maximize and Close, some kilobytes each; a long
// session opens a window per pack, thousands of them. The windows of one
// style share one copy of each.
void ShareMenuIcons(QMenu& menu)
{
    // The map lives as long as the process. Its icons are dropped by the post routine registered
    // below, so they do not outlast the application object they were made with.
    static auto* shared = new QHash<QString, QIcon>;
    const QString style = menu.style()->name() + QLatin1Char(':');
    for (QAction* a : menu.actions()) {
        if (a->icon().isNull())
            continue;
        // The key pairs the style with the item's text: a style named "fusion" and an item
        // "&Close" give "fusion:&Close". The same item under another style gets its own entry,
        // with that style's picture.
        const QString key = style + a->text();
        const auto known = shared->constFind(key);
        if (known != shared->constEnd()) {
            a->setIcon(*known);
            continue;
        }
        // Pictures go with the application that made them.
        if (shared->isEmpty())
            qAddPostRoutine([] { shared->clear(); });
        shared->insert(key, a->icon());
    }
}

// The MDI area's tabs show the documents' titles, which are file names: the
// area gives the tab bar each title as it stands, and the bar would take an
// ampersand of the name as a mnemonic. Before the bar paints, a text the area
// has set since is given its ampersands back; the tab's data keeps the text
// shown, so a text the area set anew is told from one already mended.
class LiteralTabTexts : public QObject {
public:
    // The filter is a child of the area, so it is destroyed with the area. Tab bars are found
    // later, in WatchTabBars.
    explicit LiteralTabTexts(QMdiArea* area) : QObject(area), area_(area) { area->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == area_) {
            // The tab bar comes and goes with the tabbed view.
            if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
                QTimer::singleShot(0, this, [this] { WatchTabBars(); });
            return false;
        }
        if (event->type() == QEvent::Paint)
            if (auto* bar = qobject_cast<QTabBar*>(watched))
                Mend(*bar);
        return false;
    }

private:
    void WatchTabBars()
    {
        if (!area_)
            return;
        for (QTabBar* bar : area_->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
            bar->removeEventFilter(this);
            bar->installEventFilter(this);
            // Mended at once, so titles that the area set before the filter existed are corrected
            // before the bar's first paint.
            Mend(*bar);
        }
    }

    static void Mend(QTabBar& bar)
    {
        for (int i = 0; i < bar.count(); ++i) {
            const QVariant shown = bar.tabData(i);
            // The data holds the text Mend last wrote. When it equals the tab's current text, the
            // area has not set a new title since, and the tab is left alone. A new file name set
            // by the area differs from the data, so it is mended again.
            if (shown.isValid() && shown.toString() == bar.tabText(i))
                continue;
            const QString text = kv::LiteralMenuText(bar.tabText(i));
            bar.setTabData(i, text);
            // A title without ampersands leaves the tab's text as it is; only its data is
            // recorded, so the next paint skips it.
            if (text != bar.tabText(i))
                bar.setTabText(i, text);
        }
    }

    QPointer<QMdiArea> area_;
};

// The string resource, or the fallback when the resource is missing or empty.
std::string TextOr(UINT id, const char* fallback)
{
    std::string s;
    return kv::LoadString(id, s) && !s.empty() ? s : std::string(fallback);
}

// Absolute and lexically normalised, without touching the file system, so "./a/../b.pak" and
// "b.pak" name one document when compared. An empty path, or one that std::filesystem cannot make
// absolute, comes back unchanged.
std::string FullPath(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec)
        return path;
    return p.lexically_normal().string();
}

// Always yields at least one field: "" gives one empty field, "a;;b" gives "a", "" and "b", and a
// trailing separator gives a trailing empty field.
std::vector<std::string> SplitFields(const std::string& s, char sep)
{
    std::vector<std::string> r;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = s.find(sep, start);
        r.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos)
            break;
        start = p + 1;
    }
    return r;
}

// Compares byte by byte with tolower, so only ASCII letters fold: "DATA.PAK" ends with ".pak". A
// suffix longer than the string never matches.
bool EndsWithNoCase(const std::string& s, const std::string& suffix)
{
    if (suffix.size() > s.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char a = s[s.size() - suffix.size() + i], b = suffix[i];
        if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b)))
            return false;
    }
    return true;
}

// The distinct frames of the document's views, in view order. A frame holding two views counts
// once, and this order gives the ":1", ":2" numbers in CMDIChildWnd::OnUpdateFrameTitle.
std::vector<CFrameWnd*> FramesOf(const CDocument* doc)
{
    std::vector<CFrameWnd*> frames;
    for (CView* v : doc->GetViews()) {
        CFrameWnd* f = v->GetParentFrame();
        if (f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    }
    return frames;
}

// Shows the busy cursor for one scope and ends it when the scope is left, also when an exception
// passes through.
class WaitCursor {
public:
    WaitCursor() { kv::Ui().BeginWaitCursor(); }
    ~WaitCursor() { kv::Ui().EndWaitCursor(); }
};

// A document window's close box (and a tab's close button, and the window's
// own menu) asks its child frame, as the window library's WM_CLOSE does: the
// frame closes its view and, with the last view, its document after the save
// question. Left to Qt, the window would only hide while its view and
// document stay open and the commands still go to them.
class ChildCloseBox : public QObject {
public:
    // Keeps the child's shared handle rather than a pointer to the child. The close is posted, so
    // the frame handles it after this event has returned.
    ChildCloseBox(QMdiSubWindow* sub, CMDIChildWnd* child) : QObject(sub), handle_(child->GetHandle())
    {
        sub->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        // The frame decides after the event; until then the window stays.
        event->ignore();
        handle_->Post(WM_CLOSE);
        return true;
    }

private:
    std::shared_ptr<WndHandle> handle_;
};

// A tabbed MDI area gives every sub-window its tab at once, shown or not; a
// window that is not shown yet keeps its tab hidden too.
void ShowTabOf(QMdiSubWindow* sub, bool shown)
{
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area || area->viewMode() != QMdiArea::TabbedView)
        return;
    // The area keeps its tabs in the order of its list (moving a tab moves it there too).
    const int index = int(area->subWindowList(QMdiArea::CreationOrder).indexOf(sub));
    for (QTabBar* bar : area->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
        if (index >= 0 && index < bar->count())
            bar->setTabVisible(index, shown);
}
} // namespace

// ---- CDocument -------------------------------------------------------------------------

CDocument::CDocument()
{
    // The document answers Save, Save As and Close itself; commands it does not have go on to its
    // template in OnCmdMsg.
    OnCommandId(ID_FILE_SAVE, [this] { OnFileSave(); });
    OnCommandId(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    OnCommandId(ID_FILE_CLOSE, [this] { OnFileClose(); });
}

CDocument::~CDocument()
{
    // Marked as closing, so no view removal during teardown can start OnCloseDocument. The views
    // lose their document pointer first, so their destructors, run when the owned frames are
    // deleted below, do not call back into this document.
    closing_ = true;
    for (CView* v : views_)
        v->m_pDocument = nullptr;
    views_.clear();
    std::vector<CFrameWnd*> frames;
    // Swapped out, so the list is already empty while the frames it held are deleted.
    frames.swap(ownedFrames_);
    for (CFrameWnd* f : frames)
        delete f;
    if (template_)
        template_->RemoveDocument(this);
}

void CDocument::SetTitle(const std::string& title)
{
    title_ = title;
    for (CFrameWnd* f : FramesOf(this))
        f->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(const std::string& path, BOOL addToMRU)
{
    // The title is the file name of the normalised path: "/data/../home/p.pak" becomes
    // "/home/p.pak", with the title "p.pak". The path in the recent-file list is the normalised
    // one.
    path_ = FullPath(path);
    SetTitle(fs::path(path_).filename().string());
    if (addToMRU && AfxGetApp())
        AfxGetApp()->AddToRecentFileList(path_);
}

void CDocument::AddView(CView* view)
{
    // A view already listed is ignored. A view of another document leaves that document first, so
    // every view belongs to at most one document.
    if (!view || std::find(views_.begin(), views_.end(), view) != views_.end())
        return;
    if (view->m_pDocument && view->m_pDocument != this)
        view->m_pDocument->RemoveView(view);
    views_.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end())
        return;
    views_.erase(it);
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    // A self-deleting document that loses its last view closes, and deletes itself, unless it is
    // already closing. Otherwise the frames are retitled, because their ":n" numbers depend on the
    // view list.
    if (views_.empty() && m_bAutoDelete && !closing_) {
        OnCloseDocument();
        return;
    }
    for (CFrameWnd* f : FramesOf(this))
        f->OnUpdateFrameTitle(TRUE);
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // Iterates over a copy, because OnUpdate may add or remove views.
    std::vector<CView*> views = views_;
    for (CView* v : views)
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    path_.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const std::string& path)
{
    CFile file;
    CFileException fe;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        ReportSaveLoadException(path, &fe, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE); // dirty while loading
    try {
        // The archive lives inside the try, so it is destroyed as an exception leaves the block,
        // before the file is aborted in the handler.
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = this;
        WaitCursor wait;
        Serialize(ar);
        ar.Close();
        file.Close();
    } catch (const CException& e) {
        file.Abort();
        // The partly read contents are dropped, so the document the caller closes next is empty.
        DeleteContents();
        ReportSaveLoadException(path, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    } catch (const std::bad_alloc&) {
        // The library's memory exception: a file too large to hold fails to
        // open, the program and its other documents go on.
        file.Abort();
        DeleteContents();
        const CMemoryException e;
        ReportSaveLoadException(path, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const std::string& path)
{
    try {
        WaitCursor wait;
        // Serialize runs in the callback, on the file that WriteFileSafely gives it. A CException
        // from Serialize or from writing reaches the handler below, and the document stays
        // modified.
        kv::WriteFileSafely(path, [this](CFile& file) {
            CArchive ar(&file, CArchive::store);
            ar.m_pDocument = this;
            Serialize(ar);
            ar.Close();
        });
    } catch (const CException& e) {
        ReportSaveLoadException(path, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // Destroying the frames removes views, which calls OnChangedViewList and could close the
    // document again; the flag turns a nested call into nothing.
    if (closing_)
        return;
    closing_ = true;
    // Read before the teardown, so the decision is the one in force when the close began.
    bool autoDelete = m_bAutoDelete;
    // Frames go first; their views leave the view list on the way.
    for (CFrameWnd* f : FramesOf(this)) {
        // An MDI child is destroyed through its main frame, which deletes it. Any other frame is
        // deleted here only if this document owns it; other frames are left as they are.
        if (auto* child = dynamic_cast<CMDIChildWnd*>(f); child && child->GetMDIFrame()) {
            child->DestroyWindow(); // deletes the child
        } else {
            auto it = std::find(ownedFrames_.begin(), ownedFrames_.end(), f);
            if (it != ownedFrames_.end()) {
                ownedFrames_.erase(it);
                delete f;
            }
        }
    }
    // Views without a frame of ours only leave the list.
    std::vector<CView*> rest = views_;
    for (CView* v : rest)
        RemoveView(v);
    DeleteContents();
    // Cleared again, so a document that is not deleted here can be closed another time.
    closing_ = false;
    if (autoDelete)
        delete this;
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    // The message names the path, else the title, else the untitled text, so a new document with
    // no path shows its title, for example "Pack1".
    std::string name = path_.empty() ? title_ : path_;
    if (name.empty())
        name = TextOr(AFX_IDS_UNTITLED, "Untitled");
    std::string text = kv::FormatMessageText(TextOr(AFX_IDP_ASK_TO_SAVE, "Save changes to %1?"), name);
    // Yes saves, and a failed or cancelled save stops the close. No closes without saving. Cancel
    // stops the close.
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame)
{
    // Closing one of several windows of a document asks nothing; only the last window asks to
    // save.
    for (CFrameWnd* f : FramesOf(this))
        if (f != frame)
            return TRUE; // another window still shows the document
    return SaveModified();
}

BOOL CDocument::DoSave(const std::string& path, BOOL replace)
{
    std::string newName = path;
    // Without a path the user is asked for a name, and a file the prompt names may be created new,
    // so a failed save may remove it.
    if (newName.empty()) {
        newName = ProposedSaveName(replace);
        if (!PromptSaveName(newName))
            return FALSE;
    }
    return SaveUnderName(newName, path.empty(), replace);
}

BOOL CDocument::PromptSaveName(std::string& name)
{
    return AfxGetApp() ? AfxGetApp()->DoPromptFileName(name, AFX_IDS_SAVEFILE, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                                                       FALSE, template_)
                       : FALSE;
}

std::string CDocument::ProposedSaveName(BOOL replace) const
{
    std::string name = path_;
    if (replace && name.empty()) {
        // The title up to the first character a file name cannot carry, plus
        // the template's first extension.
        name = title_;
        // For example the title "Log 3/2" is cut to "Log 3", and a template whose extensions start
        // with ".pak" makes it "Log 3.pak". A title with none of ":", "/" or "\" stays whole.
        std::size_t cut = name.find_first_of(":/\\");
        if (cut != std::string::npos)
            name.resize(cut);
        if (template_) {
            std::vector<std::string> ext = template_->GetFilterExtensions();
            if (!ext.empty())
                name += ext.front();
        }
    }
    return name;
}

BOOL CDocument::SaveUnderName(const std::string& newName, bool newFileAllowed, BOOL replace)
{
    // Checked before saving, so a file that the failed save itself created can be told from one
    // that was already there.
    const bool existed = CFile::Exists(newName);
    WaitCursor wait;
    if (!OnSaveDocument(newName)) {
        // Remove only a file this save created; a replaced file stays as it was.
        if (newFileAllowed && !existed && CFile::Exists(newName)) {
            try {
                CFile::Remove(newName);
            } catch (const CException& e) {
                e.ReportError(MB_OK);
            }
        }
        return FALSE;
    }
    // A save that does not replace the document's file (a copy) leaves the path, title and
    // recent-file list as they were.
    if (replace)
        SetPathName(newName);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    // A document without a path, or with a read-only file, goes through Save As and its prompt.
    if (path_.empty() || kv::IsReadOnlyFile(path_))
        return DoSave(std::string());
    return DoSave(path_);
}

void CDocument::ReportSaveLoadException(const std::string& path, const CException* e, BOOL saving,
                                        UINT defaultPromptId)
{
    std::string text;
    // An archive exception without a cause (a reader refusing a file that is
    // not of its format) has no text of its own: "No error occurred." would
    // tell the user the opposite of what happened.
    const auto* archive = dynamic_cast<const CArchiveException*>(e);
    // Any other exception gives its own message. When none is given, or for such an archive
    // exception, the default prompt with the path is used.
    if (e && !(archive && archive->m_cause == CArchiveException::none))
        text = e->GetErrorMessage();
    if (text.empty()) {
        text = kv::FormatMessageText(
            TextOr(defaultPromptId, saving ? "Failed to save document %1." : "Failed to open document %1."), path);
    }
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    OnCloseDocument();
}

BOOL CDocument::OnCmdMsg(UINT id, CCmdUI* cmdUI)
{
    // The document's own handlers come first, then its template's, so a document can override a
    // template command.
    if (CCmdTarget::OnCmdMsg(id, cmdUI))
        return TRUE;
    return template_ ? template_->OnCmdMsg(id, cmdUI) : FALSE;
}

// ---- CView ---------------------------------------------------------------------------------

CView::CView() = default;

CView::~CView()
{
    // A view leaves its frame and its document as it dies, so neither keeps a pointer to it.
    if (CFrameWnd* frame = GetParentFrame())
        frame->RemoveView(this);
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const
{
    // Walks up the parent chain and returns the nearest frame, also when the view sits inside
    // other windows of its frame.
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(p))
            return f;
    return nullptr;
}

void CView::OnInitialUpdate()
{
    // A null sender and hint 0 ask the view for a full update from its document.
    OnUpdate(nullptr, 0, nullptr);
}

BOOL CView::OnCmdMsg(UINT id, CCmdUI* cmdUI)
{
    if (CCmdTarget::OnCmdMsg(id, cmdUI))
        return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(id, cmdUI) : FALSE;
}

// ---- CFrameWnd -----------------------------------------------------------------------------

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    std::vector<CView*> views;
    views.swap(views_);
    activeView_ = nullptr;
    for (CView* v : views) {
        // Unparented before deletion, so the view's destructor finds no frame and does not call
        // RemoveView on this frame, whose list has already been swapped out.
        v->SetParent(nullptr);
        delete v;
    }
    // The window goes after its views, so none of them outlive the widget that holds them.
    DestroyWindow();
}

void CFrameWnd::RemoveView(CView* view)
{
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end())
        return;
    views_.erase(it);
    view->SetParent(nullptr);
    // When the active view leaves, the first remaining view takes over, or none when the frame is
    // empty.
    if (activeView_ == view)
        activeView_ = views_.empty() ? nullptr : views_.front();
}

void CFrameWnd::AddView(CView* view)
{
    if (!view)
        return;
    views_.push_back(view);
    view->SetParent(this);
    // The first view added becomes the active one; later views do not replace it.
    if (!activeView_)
        activeView_ = view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = activeView_;
    activeView_ = view;
    // Nothing is told when the view stays the same. Otherwise the old view hears of its
    // deactivation before the new one hears of its activation.
    if (notify && old != view) {
        if (old)
            old->OnActivateView(FALSE, view, old);
        if (view)
            view->OnActivateView(TRUE, view, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return activeView_ ? activeView_->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    if (!activeView_ && !views_.empty())
        activeView_ = views_.front();
    // A copy, because a view's first update may change the frame's list.
    std::vector<CView*> views = views_;
    for (CView* v : views)
        v->OnInitialUpdate();
    if (makeVisible)
        ActivateFrame();
    // A new window of a document numbers its other windows too.
    std::vector<CFrameWnd*> frames = doc ? FramesOf(doc) : std::vector<CFrameWnd*>();
    // A second window of a document makes the first one "name:1", so every other frame of the
    // document is retitled before this one.
    for (CFrameWnd* f : frames)
        if (f != this)
            f->OnUpdateFrameTitle(TRUE);
    OnUpdateFrameTitle(TRUE);
}

LRESULT CFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_CLOSE, posted by a sub-window's close box, ends here, in OnClose.
    if (message == WM_CLOSE) {
        OnClose();
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return FALSE;
    // The document's last frame closes the document, which destroys the frame on the way; any
    // other frame only destroys itself.
    if (doc && FramesOf(doc).size() <= 1) {
        doc->OnCloseDocument();
        return TRUE;
    }
    DestroyWindow();
    return TRUE;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, CCmdUI* cmdUI)
{
    // The active view is asked first (and through it its document and template), then the frame's
    // own handlers, then the application.
    if (activeView_ && activeView_->OnCmdMsg(id, cmdUI))
        return TRUE;
    if (CCmdTarget::OnCmdMsg(id, cmdUI))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(id, cmdUI) : FALSE;
}

BOOL CFrameWnd::ExecuteCommand(UINT id)
{
    return OnCmdMsg(id, nullptr);
}

BOOL CFrameWnd::UpdateCommandUI(CCmdUI& cmdUI)
{
    if (OnCmdMsg(cmdUI.m_nID, &cmdUI))
        return TRUE;
    // No update handler decided: enabled exactly when some target handles the command.
    CCmdUI probe(cmdUI.m_nID);
    // A second pass with a probe reports in m_probeFound whether some target on the same route has
    // the command; a TRUE from the first pass means that an update handler has already set the
    // state.
    probe.m_probeOnly = true;
    OnCmdMsg(cmdUI.m_nID, &probe);
    cmdUI.Enable(probe.m_probeFound ? TRUE : FALSE);
    return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM)
{
    // The command id is the low word of wParam, as in WM_COMMAND.
    return ExecuteCommand(LOWORD(DWORD(wParam)));
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    // With no document, or one with an empty title, the title is the application's name alone;
    // without an application name it is the document's title alone.
    std::string title = AfxGetApp() ? AfxGetApp()->m_pszAppName : std::string();
    CDocument* doc = GetActiveDocument();
    // "Corvane - Pack1 1", the window library's order without a prefixed title.
    if (addToTitle && doc && !doc->GetTitle().empty())
        title = title.empty() ? doc->GetTitle() : title + " - " + doc->GetTitle();
    SetWindowText(title);
}

// ---- CMDIChildWnd --------------------------------------------------------------------------

CMDIChildWnd::~CMDIChildWnd()
{
    if (mdiFrame_)
        mdiFrame_->ForgetChild(this);
}

void CMDIChildWnd::MDIActivate()
{
    if (mdiFrame_)
        mdiFrame_->MDIActivate(this);
}

void CMDIChildWnd::ActivateFrame(int)
{
    MDIActivate();
    auto* sub = qobject_cast<QMdiSubWindow*>(GetWidget());
    ShowTabOf(sub, true);
    // A tabbed area shows its window maximised, and Qt asks the window
    // manager to activate the frame on the way. A window that opens behind
    // another of the program's windows (a pack window behind the device
    // selection, as records arrive) must not take the keyboard from it: that
    // window asks for the keyboard back at once.
    QMdiArea* tabbed = sub && sub->mdiArea() && sub->mdiArea()->viewMode() == QMdiArea::TabbedView ? sub->mdiArea()
                                                                                                   : nullptr;
    // The window that had the keyboard, noted before the sub-window is shown in a tabbed area.
    QWidget* keys = tabbed ? QApplication::activeWindow() : nullptr;
    if (GetWidget())
        GetWidget()->show();
    // The area does not activate a window while it is hidden.
    if (QMdiArea* area = sub ? sub->mdiArea() : nullptr)
        area->setActiveSubWindow(sub);
    // The keyboard goes back only when another window of the program had it, is still shown, and
    // is still the active window after the show.
    if (keys && keys != tabbed->window() && keys->isVisible() && QApplication::activeWindow() == keys)
        keys->activateWindow();
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (mdiFrame_) {
        mdiFrame_->DestroyChild(this); // deletes this
        return TRUE;
    }
    // A child without a main frame is destroyed as a plain frame.
    return CFrameWnd::DestroyWindow();
}

BOOL CMDIChildWnd::OnCmdMsg(UINT id, CCmdUI* cmdUI)
{
    if (activeView_ && activeView_->OnCmdMsg(id, cmdUI))
        return TRUE;
    if (CCmdTarget::OnCmdMsg(id, cmdUI))
        return TRUE;
    // In an MDI frame the main frame asks the application itself after this child, so the child
    // does not ask it a second time.
    if (!mdiFrame_) {
        CWinApp* app = AfxGetApp();
        return app ? app->OnCmdMsg(id, cmdUI) : FALSE;
    }
    return FALSE;
}

BOOL CMDIChildWnd::OnClose()
{
    return CFrameWnd::OnClose();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL)
{
    CDocument* doc = GetActiveDocument();
    std::string title = doc ? doc->GetTitle() : std::string();
    // Windows of one document are told apart by their number (":1", ":2"),
    // counted in the order of the document's views; a single one has none.
    if (doc) {
        const std::vector<CFrameWnd*> frames = FramesOf(doc);
        const auto at = std::find(frames.begin(), frames.end(), this);
        // With three windows of "p.pak", the second in view order is titled "p.pak:2"; a
        // document's single window keeps the plain title.
        if (frames.size() > 1 && at != frames.end())
            title += ":" + std::to_string(at - frames.begin() + 1);
    }
    SetWindowText(title);
    // The main window's title follows only the active child.
    if (mdiFrame_ && mdiFrame_->MDIGetActive() == this)
        mdiFrame_->OnUpdateFrameTitle(TRUE);
}

// ---- CMDIFrameWnd --------------------------------------------------------------------------

CMDIFrameWnd::CMDIFrameWnd() = default;

CMDIFrameWnd::~CMDIFrameWnd()
{
    kv::ReleaseFreeMemoryBatch batch;
    // The children go newest first; DestroyChild removes each one from the list, so the loop ends
    // when all are gone.
    while (!children_.empty())
        DestroyChild(children_.back());
    mdiArea_ = nullptr;
}

void CMDIFrameWnd::AddChild(CMDIChildWnd* child)
{
    if (!child)
        return;
    // The child is linked to this frame before its widgets are made, so its destructor and
    // ForgetChild find it.
    child->mdiFrame_ = this;
    child->SetParent(this);
    children_.push_back(child);
    if (mdiArea_) {
        QWidget* content = nullptr;
        if (child->GetActiveView())
            content = child->GetActiveView()->GetWidget();
        // A frame without a view widget gets an empty QWidget, so the area still makes a
        // sub-window for it.
        if (!content)
            content = new QWidget;
        QMdiSubWindow* sub = mdiArea_->addSubWindow(content);
        // A Qt close does not delete the sub-window; its life follows the child frame, which
        // DestroyChild deletes.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        // Ctrl+F4 is the main window's key (AddDocumentWindowKeys), wherever
        // the keyboard is in it; the window's own menu keeps only its item.
        if (QMenu* own = sub->systemMenu()) {
            for (QAction* a : own->actions())
                if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4)))
                    a->setShortcuts({});
            ShareMenuIcons(*own);
        }
        // The filter is a child of the sub-window, so it is destroyed with it.
        new ChildCloseBox(sub, child);
        child->SetWidget(sub);
        // As the window library makes a document's frame: unseen until its
        // document has opened and its views have had their first update
        // (ActivateFrame). A file that is refused opens nothing behind its
        // error message.
        ShowTabOf(sub, false);
    }
    // A new child becomes the active one, also before it is shown.
    MDIActivate(child);
}

void CMDIFrameWnd::DestroyChild(CMDIChildWnd* child)
{
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    children_.erase(it);
    child->mdiFrame_ = nullptr;
    bool wasActive = active_ == child;
    auto* sub = qobject_cast<QMdiSubWindow*>(child->GetWidget());
    // Noted before destruction, so the next window can take on the maximised state.
    const bool wasMaximized = sub && sub->isMaximized();
    // The window in front of the others takes over, as in the window library's MDI.
    CMDIChildWnd* next = nullptr;
    if (wasActive && mdiArea_) {
        // The last entry in stacking order is the topmost window, so the walk from the back finds
        // the frontmost one that is neither this window nor hidden.
        const QList<QMdiSubWindow*> order = mdiArea_->subWindowList(QMdiArea::StackingOrder);
        for (auto w = order.rbegin(); w != order.rend() && !next; ++w)
            if (*w != sub && !(*w)->isHidden())
                for (CMDIChildWnd* c : children_)
                    if (c->GetWidget() == *w)
                        next = c;
    }
    if (wasActive)
        active_ = nullptr;
    // mdiFrame_ is already null, so the child's destructor does not call ForgetChild on this
    // frame.
    child->CFrameWnd::DestroyWindow();
    delete child;
    if (wasActive && !children_.empty()) {
        if (!next)
            next = children_.back();
        MDIActivate(next);
        // A maximised window hands its state on.
        if (auto* nextSub = qobject_cast<QMdiSubWindow*>(next->GetWidget()); nextSub && wasMaximized)
            nextSub->showMaximized();
    } else if (children_.empty()) {
        // With no children left, the main window's title goes back to the application's name.
        OnUpdateFrameTitle(TRUE);
    }
}

void CMDIFrameWnd::ForgetChild(CMDIChildWnd* child)
{
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    children_.erase(it);
    // Called from a child's destructor when the child was deleted without DestroyChild; the newest
    // remaining child becomes active.
    if (active_ == child)
        active_ = children_.empty() ? nullptr : children_.back();
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* child)
{
    // A child of another frame is ignored; null is allowed and leaves no child active.
    if (child && std::find(children_.begin(), children_.end(), child) == children_.end())
        return;
    CMDIChildWnd* old = active_;
    // Returning on an unchanged child also ends the round trip through the subWindowActivated
    // connection.
    if (old == child)
        return;
    active_ = child;
    CView* oldView = old ? old->GetActiveView() : nullptr;
    CView* newView = child ? child->GetActiveView() : nullptr;
    if (oldView)
        oldView->OnActivateView(FALSE, newView, oldView);
    if (newView)
        newView->OnActivateView(TRUE, newView, oldView);
    if (mdiArea_ && child)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(child->GetWidget()))
            mdiArea_->setActiveSubWindow(sub);
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::MDINext()
{
    // Steps through the children in the order they were added, wrapping from the last to the
    // first; with fewer than two there is nothing to step to.
    if (children_.size() < 2 || !active_)
        return;
    auto it = std::find(children_.begin(), children_.end(), active_);
    ++it;
    MDIActivate(it == children_.end() ? children_.front() : *it);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    // With no active child, commands and updates go to the main frame itself.
    return active_ ? static_cast<CFrameWnd*>(active_) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument()
{
    return active_ ? active_->GetActiveDocument() : nullptr;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, CCmdUI* cmdUI)
{
    if (active_ && active_->OnCmdMsg(id, cmdUI))
        return TRUE;
    if (CCmdTarget::OnCmdMsg(id, cmdUI))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(id, cmdUI) : FALSE;
}

BOOL CMDIFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    // Every modified document is asked before anything closes, so a Cancel in any one leaves all
    // documents and windows open.
    if (app && !app->SaveAllModified())
        return FALSE;
    kv::ReleaseFreeMemoryBatch batch;
    if (app)
        app->CloseAllDocuments(FALSE);
    // Children left without documents are destroyed too, before the main window.
    while (!children_.empty())
        DestroyChild(children_.back());
    DestroyWindow();
    return TRUE;
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    CFrameWnd::OnUpdateFrameTitle(addToTitle);
}

void CMDIFrameWnd::CreateWidgets(const std::string& title)
{
    if (GetWidget())
        return;
    auto* mw = new QMainWindow;
    mdiArea_ = new QMdiArea(mw);
    // The tab fixer is a child of the area and lives as long as it.
    new LiteralTabTexts(mdiArea_);
    mw->setCentralWidget(mdiArea_);
    mw->setWindowTitle(QString::fromStdString(title));
    SetWidget(mw);
    // A window activated by Qt, by a click or a key, goes through MDIActivate as well. The active_
    // check stops the call from running again when MDIActivate's own setActiveSubWindow emits the
    // signal.
    QObject::connect(mdiArea_, &QMdiArea::subWindowActivated, mdiArea_, [this](QMdiSubWindow* sub) {
        for (CMDIChildWnd* c : children_)
            if (c->GetWidget() == sub && active_ != c)
                MDIActivate(c);
    });
    AddDocumentWindowKeys(*mw);
}

void CMDIFrameWnd::AddDocumentWindowKeys(QMainWindow& window)
{
    // The document-window keys of the window library's MDI, in the main
    // window and its document windows (a modeless window keeps its keys).
    auto add = [&window](const QKeySequence& key, std::function<void()> action) {
        auto* shortcut = new QShortcut(key, &window);
        // The shortcut fires wherever the focus is inside the main window.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, &window, std::move(action));
    };
    // Ctrl+F4 closes the active document window as its close box does: the
    // frame decides, and a document with changes asks first.
    add(QKeySequence(Qt::CTRL | Qt::Key_F4), [this] {
        // close() on the sub-window goes through ChildCloseBox, so the same path as the close box
        // decides.
        if (active_)
            if (auto* sub = qobject_cast<QMdiSubWindow*>(active_->GetWidget()))
                sub->close();
    });
    // Ctrl+F6 and Ctrl+Tab go to the next document window, with Shift to
    // the one before, taken before the window with the keyboard sees them
    // (a terminal that sends every other key to its device among them).
    const auto next = [this] {
        if (mdiArea_)
            mdiArea_->activateNextSubWindow();
    };
    const auto previous = [this] {
        if (mdiArea_)
            mdiArea_->activatePreviousSubWindow();
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_F6), next);
    add(QKeySequence(Qt::CTRL | Qt::Key_Tab), next);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), previous);
    // Shift+Tab arrives as Backtab, with or without Shift among the modifiers.
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), previous);
    add(QKeySequence(Qt::CTRL | Qt::Key_Backtab), previous);
}

// ---- CDocTemplate --------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view)
    : resourceId_(resourceId), documentFactory_(std::move(document)), frameFactory_(std::move(frame)),
      viewFactory_(std::move(view))
{
}

CDocTemplate::~CDocTemplate()
{
    // Documents that survive closing, because they do not delete themselves, lose their template
    // pointer, so they do not call back into this template.
    CloseAllDocuments(TRUE);
    for (CDocument* d : documents_)
        d->template_ = nullptr;
}

void CDocTemplate::LoadTemplate()
{
    // Loaded once, when the template is added to the manager; a template without a resource id
    // keeps an empty string.
    if (docString_.empty() && resourceId_ != 0)
        kv::LoadString(resourceId_, docString_);
}

BOOL CDocTemplate::GetDocString(std::string& text, DocStringIndex index) const
{
    // The fields are separated by newlines. An index past the last field, or an empty field, gives
    // an empty text and FALSE.
    std::vector<std::string> f = SplitFields(docString_, '\n');
    text = std::size_t(index) < f.size() ? f[std::size_t(index)] : std::string();
    return text.empty() ? FALSE : TRUE;
}

std::vector<std::string> CDocTemplate::GetFilterExtensions() const
{
    std::string ext;
    std::vector<std::string> r;
    if (!GetDocString(ext, filterExt))
        return r;
    // ".pak;.bin" gives ".pak" and ".bin", and ".pak;;" gives ".pak" alone, because empty entries
    // are dropped.
    for (std::string& e : SplitFields(ext, ';'))
        if (!e.empty())
            r.push_back(e);
    return r;
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(const std::string& path, CDocument*& match)
{
    match = nullptr;
    std::string full = FullPath(path);
    // An open document with the same normalised path wins first. Then the extensions decide
    // between native and foreign. As written here, this never returns noAttempt.
    for (CDocument* d : documents_) {
        if (!d->GetPathName().empty() && d->GetPathName() == full) {
            match = d;
            return yesAlreadyOpen;
        }
    }
    for (const std::string& e : GetFilterExtensions())
        if (EndsWithNoCase(full, e))
            return yesAttemptNative;
    return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!documentFactory_)
        return nullptr;
    CDocument* doc = documentFactory_();
    if (doc)
        AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd*)
{
    // With no frame factory, each document gets an MDI child frame.
    CFrameWnd* frame = frameFactory_ ? frameFactory_() : new CMDIChildWnd;
    if (!frame)
        return nullptr;
    if (viewFactory_) {
        if (CView* view = viewFactory_()) {
            // The view joins the frame before the document, so the frame is found when the
            // document retitles its frames on AddView.
            frame->AddView(view);
            doc->AddView(view);
        }
    }
    auto* mdi = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    auto* child = dynamic_cast<CMDIChildWnd*>(frame);
    // A child frame goes into the main window's MDI area. Any other frame, or any frame without an
    // MDI main window, belongs to the document and is deleted with it.
    if (mdi && child)
        mdi->AddChild(child);
    else
        doc->ownedFrames_.push_back(frame);
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    frame->InitialUpdateFrame(doc, makeVisible);
}

CDocument* CDocTemplate::OpenDocumentFile(const std::string& path, BOOL makeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        AfxMessageBox(TextOr(AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to create empty document."), MB_ICONEXCLAMATION);
        return nullptr;
    }
    bool autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = false; // no frame yet: keep the document alive
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        // Deleting the document also removes it from this template's list.
        delete doc;
        return nullptr;
    }
    if (path.empty()) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            // Closing removes the frame made above and, for a self-deleting document, the document
            // itself.
            doc->OnCloseDocument();
            return nullptr;
        }
        // The count grows only after a successful new document: with the name "Pack", the first is
        // "Pack1" and the next "Pack2".
        ++untitledCount_;
        InitialUpdateFrame(frame, doc, makeVisible);
        return doc;
    }
    // Reading a large file and the first update of its views (a diagram
    // takes in every row) both take their time: the busy cursor shows
    // until the window is there.
    WaitCursor wait;
    if (!doc->OnOpenDocument(path)) {
        doc->OnCloseDocument();
        return nullptr;
    }
    // The path and title are set only after the file has been read, so a refused file never shows
    // its name as a document.
    doc->SetPathName(path);
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

void CDocTemplate::SetDefaultTitle(CDocument* doc)
{
    std::string name;
    if (!GetDocString(name, docName))
        name = TextOr(AFX_IDS_UNTITLED, "Untitled");
    doc->SetTitle(name + std::to_string(untitledCount_ + 1));
}

void CDocTemplate::AddDocument(CDocument* doc)
{
    // A document added twice stays listed once.
    if (std::find(documents_.begin(), documents_.end(), doc) == documents_.end())
        documents_.push_back(doc);
    doc->template_ = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc)
{
    auto it = std::find(documents_.begin(), documents_.end(), doc);
    if (it != documents_.end())
        documents_.erase(it);
    if (doc->template_ == this)
        doc->template_ = nullptr;
}

BOOL CDocTemplate::SaveAllModified()
{
    // A copy, because a save may change the list. The first Cancel stops the asking for every
    // other document.
    std::vector<CDocument*> docs = documents_;
    for (CDocument* d : docs)
        if (!d->SaveModified())
            return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    kv::ReleaseFreeMemoryBatch batch;
    std::vector<CDocument*> docs = documents_;
    for (CDocument* d : docs) {
        // A document that an earlier close has already taken out of the list is skipped.
        if (std::find(documents_.begin(), documents_.end(), d) == documents_.end())
            continue;
        bool autoDelete = d->m_bAutoDelete;
        d->OnCloseDocument();
        if (!autoDelete) {
            RemoveDocument(d); // the owner of a document that does not delete itself keeps it
        }
    }
}

// ---- CDocManager ---------------------------------------------------------------------------

CDocManager::~CDocManager()
{
    std::vector<CDocTemplate*> t;
    t.swap(templates_);
    // Swapped out first; each template closes its own documents as it is deleted.
    for (CDocTemplate* tmpl : t)
        delete tmpl;
}

void CDocManager::AddDocTemplate(CDocTemplate* tmpl)
{
    if (!tmpl)
        return;
    // The document string is loaded before the template is used, so its names and extensions are
    // known to filters and matching.
    tmpl->LoadTemplate();
    tmpl->manager_ = this;
    templates_.push_back(tmpl);
}

CDocument* CDocManager::OpenDocumentFile(const std::string& path, BOOL)
{
    std::string full = FullPath(path);
    // An empty path opens nothing and shows no message.
    if (full.empty())
        return nullptr;
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocument* open = nullptr;
    for (CDocTemplate* t : templates_) {
        CDocument* match = nullptr;
        CDocTemplate::Confidence c = t->MatchDocType(full, match);
        // Only a strictly better match replaces the best, so the first template added wins a tie.
        if (c > bestMatch) {
            bestMatch = c;
            best = t;
        }
        if (c == CDocTemplate::yesAlreadyOpen) {
            open = match;
            break;
        }
    }
    if (open) {
        // An open document is brought forward in its first view's frame instead of being read
        // again.
        if (CView* v = open->GetFirstView())
            if (CFrameWnd* f = v->GetParentFrame())
                f->ActivateFrame();
        return open;
    }
    if (!best) {
        // With the MatchDocType shown here, every template is a candidate, so this is reached only
        // when no template has been added.
        AfxMessageBox(kv::FormatMessageText(TextOr(AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to open document %1."), full),
                      MB_ICONEXCLAMATION);
        return nullptr;
    }
    return best->OpenDocumentFile(full);
}

void CDocManager::AppendTemplateFilter(kv::FilePromptRequest& request, const CDocTemplate* tmpl)
{
    std::string name;
    if (!tmpl || !tmpl->GetDocString(name, CDocTemplate::filterName))
        return;
    std::string pattern;
    for (const std::string& e : tmpl->GetFilterExtensions())
        pattern += (pattern.empty() ? "*" : ";*") + e;
    if (pattern.empty())
        return;
    request.filters.push_back({name, pattern});
    // The first template with extensions sets the default extension; later templates add only
    // their filters.
    if (request.defaultExtension.empty())
        request.defaultExtension = tmpl->GetFilterExtensions().front();
}

kv::FilePromptRequest CDocManager::MakePromptRequest(const std::string& fileName, UINT titleId, DWORD flags,
                                                     BOOL openFileDialog)
{
    kv::FilePromptRequest request;
    request.open = openFileDialog != FALSE;
    request.title = kv::LoadString(titleId);
    request.fileName = fileName;
    // Read-only check boxes are always hidden, and replacing an existing file always asks first.
    request.flags = flags | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    return request;
}

bool CDocManager::ShowFilePrompt(kv::FilePromptRequest& request)
{
    return kv::Ui().PromptFile(request);
}

BOOL CDocManager::DoPromptFileName(std::string& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                                   CDocTemplate* tmpl)
{
    kv::FilePromptRequest request = MakePromptRequest(fileName, titleId, flags, openFileDialog);
    if (tmpl)
        AppendTemplateFilter(request, tmpl);
    else
        for (CDocTemplate* t : templates_)
            AppendTemplateFilter(request, t);
    // "All files" always comes last, after the templates' filters.
    request.filters.push_back({TextOr(AFX_IDS_ALLFILTER, "All Files (*.*)"), "*.*"});
    if (!ShowFilePrompt(request))
        return FALSE;
    fileName = request.fileName;
    return TRUE;
}

void CDocManager::OnFileNew()
{
    // New documents always use the first template added.
    if (!templates_.empty())
        templates_.front()->OpenDocumentFile(std::string());
}

void CDocManager::OnFileOpen()
{
    std::string name;
    if (!DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        return;
    // Opened through the application object, so an application that overrides OpenDocumentFile
    // sees files chosen here as well.
    if (AfxGetApp())
        AfxGetApp()->OpenDocumentFile(name);
    else
        OpenDocumentFile(name);
}

BOOL CDocManager::SaveAllModified()
{
    for (CDocTemplate* t : templates_)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL endSession)
{
    kv::ReleaseFreeMemoryBatch batch;
    for (CDocTemplate* t : templates_)
        t->CloseAllDocuments(endSession);
}

int CDocManager::GetOpenDocumentCount() const
{
    int n = 0;
    for (CDocTemplate* t : templates_)
        n += int(t->GetDocuments().size());
    return n;
}

std::vector<CDocument*> CDocManager::GetAllDocuments() const
{
    std::vector<CDocument*> r;
    for (CDocTemplate* t : templates_)
        r.insert(r.end(), t->GetDocuments().begin(), t->GetDocuments().end());
    return r;
}

// ---- CRecentFileList -----------------------------------------------------------------------

CRecentFileList::CRecentFileList(UINT firstCommandId, const std::string& section, const std::string& entryFormat,
                                 int size)
    : firstId_(firstCommandId), section_(section), entryFormat_(entryFormat), size_(std::max(size, 0))
{
}

void CRecentFileList::Add(const std::string& path)
{
    // A list of size 0 keeps nothing, and an empty path is not added.
    if (size_ == 0 || path.empty())
        return;
    std::string full = FullPath(path);
    // The path moves to the front and the list is cut to its size: with size 4, [a,b,c,d] plus c
    // gives [c,a,b,d], and then e gives [e,c,a,b].
    files_.erase(std::remove(files_.begin(), files_.end(), full), files_.end());
    files_.insert(files_.begin(), full);
    if (int(files_.size()) > size_)
        files_.resize(std::size_t(size_));
    WriteList();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= int(files_.size()))
        return;
    files_.erase(files_.begin() + index);
    WriteList();
}

void CRecentFileList::ReadList()
{
    files_.clear();
    for (int i = 1; i <= size_; ++i) {
        // The entries are read as "File1" to "FileN" by entryFormat_; empty entries are skipped,
        // so gaps in the profile close up.
        std::string f = GetProfileString(section_, kv::FormatC(entryFormat_.c_str(), i));
        if (!f.empty())
            files_.push_back(f);
    }
    // stored_ is what the profile holds, so a WriteList with an unchanged list writes nothing.
    stored_ = files_;
}

void CRecentFileList::WriteList() const
{
    kv::Profile& p = kv::Profile::Current();
    if (p.Root().empty())
        return; // no profile chosen yet
    if (files_ == stored_)
        return;
    stored_ = files_;
    kv::Profile::Batch batch(p);
    // The section is rewritten whole, so entries past the end of a shortened list disappear.
    p.DeleteSection(section_);
    for (std::size_t i = 0; i < files_.size(); ++i)
        p.WriteString(section_, kv::FormatC(entryFormat_.c_str(), int(i + 1)), files_[i]);
}

// ---- CWinApp -------------------------------------------------------------------------------

CWinApp::CWinApp(const std::string& appName) : m_pszAppName(appName), m_pszProfileName(appName)
{
    // A file that reaches the user's file-size limit (ulimit -f) would
    // otherwise kill the program and every unsaved window with it; ignored,
    // the write fails with EFBIG and is reported like a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    // Only the first application object becomes the one AfxGetApp returns.
    if (!theApp)
        theApp = this;
    OnCommandId(ID_FILE_NEW, [this] { OnFileNew(); });
    OnCommandId(ID_FILE_OPEN, [this] { OnFileOpen(); });
    // One handler serves all sixteen recent-file commands and gets the id, from which it finds the
    // entry.
    OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, [this](UINT id) { OnOpenRecentFile(id); });
}

CWinApp::~CWinApp()
{
    delete m_pDocManager; // its templates close their documents
    m_pDocManager = nullptr;
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (theApp == this)
        theApp = nullptr;
}

int CWinApp::ExitInstance()
{
    // The list is written once more on exit, which writes nothing when it is unchanged.
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
    return 0;
}

QPrinter& CWinApp::GetPrinter()
{
    if (!printer_) {
        // Made on first use, at high resolution, in landscape.
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setPageOrientation(QPageLayout::Landscape);
    }
    return *printer_;
}

BOOL CWinApp::SelectPrinter(const std::string& name)
{
    if (name.empty())
        return FALSE;
    QPrinter& printer = GetPrinter();
    // A lookup, when set, decides alone whether the name is taken.
    if (printerLookup)
        return printerLookup(name, printer) ? TRUE : FALSE;
    const QString printerName = QString::fromStdString(name);
    if (QPrinterInfo::printerInfo(printerName).isNull())
        return FALSE;
    printer.setPrinterName(printerName);
    // TRUE only when the printer is still a native one and has taken the name; any other output
    // format makes it FALSE.
    return printer.outputFormat() == QPrinter::NativeFormat && printer.printerName() == printerName;
}

void CWinApp::SetPrinterLookup(PrinterLookup lookup)
{
    printerLookup = std::move(lookup);
}

void CWinApp::SetRegistryKey(const std::string& root)
{
    m_pszRegistryKey = root;
    // The profile is keyed by the root and the profile name, which is the application name unless
    // changed.
    kv::Profile::Current().SetRegistryKey(root, m_pszProfileName);
}

UINT CWinApp::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    // The profile methods forward to the program's global profile functions.
    return ::GetProfileInt(section, entry, defaultValue);
}

BOOL CWinApp::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return ::WriteProfileInt(section, entry, value);
}

std::string CWinApp::GetProfileString(const std::string& section, const std::string& entry,
                                      const std::string& defaultValue)
{
    return ::GetProfileString(section, entry, defaultValue);
}

BOOL CWinApp::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    return ::WriteProfileString(section, entry, value);
}

void CWinApp::AddDocTemplate(CDocTemplate* tmpl)
{
    DocManager().AddDocTemplate(tmpl);
}

CDocManager* CWinApp::CreateDocManager()
{
    return new CDocManager;
}

CDocument* CWinApp::OpenDocumentFile(const std::string& path)
{
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(path) : nullptr;
}

void CWinApp::AddToRecentFileList(const std::string& path)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

void CWinApp::LoadStdProfileSettings(UINT maxFiles)
{
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (maxFiles > 0) {
        // Entries live in the "Recent File List" section as "File1" and onwards, and are read at
        // once.
        m_pRecentFileList = new CRecentFileList(ID_FILE_MRU_FILE1, "Recent File List", "File%d", int(maxFiles));
        m_pRecentFileList->ReadList();
    }
}

BOOL CWinApp::DoPromptFileName(std::string& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                               CDocTemplate* tmpl)
{
    return DocManager().DoPromptFileName(fileName, titleId, flags, openFileDialog, tmpl);
}

BOOL CWinApp::SaveAllModified()
{
    return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession)
{
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments(endSession);
}

void CWinApp::OnFileNew()
{
    if (m_pDocManager)
        m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen()
{
    DocManager().OnFileOpen();
}

CDocManager& CWinApp::DocManager()
{
    // Made on first use through the virtual CreateDocManager, so an application can supply its own
    // manager.
    if (!m_pDocManager)
        m_pDocManager = CreateDocManager();
    return *m_pDocManager;
}

BOOL CWinApp::OnOpenRecentFile(UINT id)
{
    if (!m_pRecentFileList)
        return FALSE;
    // The entry index is the command's offset from the first recent-file id: the first id plus 2
    // opens the third entry.
    int index = int(id) - int(m_pRecentFileList->FirstCommandId());
    if (index < 0 || index >= m_pRecentFileList->GetCount())
        return FALSE;
    std::string path = (*m_pRecentFileList)[index];
    if (!OpenDocumentFile(path)) {
        // A file that no longer opens leaves the list.
        m_pRecentFileList->Remove(index);
        return FALSE;
    }
    return TRUE;
}

CWinApp* AfxGetApp()
{
    return theApp;
}

CWnd* AfxGetMainWnd()
{
    if (theApp && theApp->m_pMainWnd)
        return theApp->m_pMainWnd;
    // Without a main window set on the application, the window class's own main window is
    // returned.
    return CWnd::GetMainWnd();
}
