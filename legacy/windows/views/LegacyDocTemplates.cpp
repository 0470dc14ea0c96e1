#include "LegacyDocTemplates.h"

#include "FieldScan.h"
#include "LegacyDrawDocument.h"
#include "LegacyInfoView.h"
#include "LegacyListView.h"
#include "LegacyMenuBar.h"
#include "LegacyMessages.h"
#include "LegacyMirelApp.h"
#include "LegacyMirelWindowView.h"
#include "LegacyPictures.h"
#include "LegacyPresets.h"
#include "UiServices.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace legacy {

namespace {

// The close box of a child asks the view's document first (later, when the
// window is no longer in its own event).
class CloseBoxFilter : public QObject {
public:
    CloseBoxFilter(TMirelMDIChild* child, QObject* parent) : QObject(parent), m_child(child) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::Close)
            return false;
        e->ignore();
        std::weak_ptr<WndHandle> alive = m_child->GetHandle();
        TMirelMDIChild* child = m_child;
        QTimer::singleShot(0, [alive, child] {
            if (auto handle = alive.lock(); handle && handle->IsAlive())
                child->OnClose();
        });
        return true;
    }

private:
    TMirelMDIChild* m_child;
};

} // namespace

// ---- templates ------------------------------------------------------------------------

TMirelDocTemplate::TMirelDocTemplate(const char* viewName, ViewFactory view, uint32_t flags)
    : CMultiDocTemplate(0, MakeFactoryAs<TDrawDocument, CDocument>(),
                        [] { return static_cast<CFrameWnd*>(new TMirelMDIChild); }, std::move(view)),
      m_viewName(viewName), m_flags(flags), m_description(Tr("Pack File", "Akku Datei"))
{
    // A hidden template names no filter: the file dialogs leave it out.
    const std::string filterName = IsHidden() ? std::string() : m_description;
    SetDocString("\n" + m_description + "\nPack\n" + filterName + "\n.ak?\nTessarin.Document.1\n" + m_description);
}

std::string TMirelDocTemplate::FlagsText() const
{
    return FormatString("0x%lX", (unsigned long)m_flags);
}

std::string TMirelDocTemplate::DefaultFolder()
{
    return PackPath;
}

std::string TMirelDocTemplate::DefaultExtension()
{
    return PackFileDefaultExtension;
}

bool TMirelDocTemplate::MatchesFilter(const std::string& path)
{
    // "*.ak?": a name, then ".ak" in any case and one character.
    const QString name = QString::fromLocal8Bit(path.c_str()).section(QLatin1Char('/'), -1);
    return name.size() >= 5 && name.mid(name.size() - 4, 3).compare(QLatin1String(".ak"), Qt::CaseInsensitive) == 0;
}

CDocTemplate::Confidence TMirelDocTemplate::MatchDocType(const std::string& path, CDocument*& match)
{
    match = nullptr;
    const Confidence open = CMultiDocTemplate::MatchDocType(path, match);
    if (open == yesAlreadyOpen)
        return open;
    match = nullptr;
    // The list and info templates never open a file themselves.
    if (IsHidden())
        return noAttempt;
    return MatchesFilter(path) ? yesAttemptNative : noAttempt;
}

CDocument* TMirelDocTemplate::OpenDocumentFile(const std::string& path, BOOL makeVisible)
{
    if (path.empty())
        return CMultiDocTemplate::OpenDocumentFile(path, makeVisible);
    BusyCursor busy;
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    if (!doc->OnOpenDocument(path)) {
        doc->OnCloseDocument();
        return nullptr;
    }
    const bool autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = false; // kept while its frame is made
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        doc->OnCloseDocument();
        return nullptr;
    }
    doc->SetPathName(path);
    InitialUpdateFrame(frame, doc, makeVisible);
    // The diagram is drawn before the busy cursor goes. A window that has
    // only just been shown does not paint its children with its own
    // repaint, so the view is asked itself.
    if (CView* view = frame->GetActiveView())
        if (QWidget* drawn = view->GetWidget(); drawn && drawn->isVisible())
            drawn->repaint();
    return doc;
}

CView* TMirelDocTemplate::CreateView(CDocument* document)
{
    if (!document)
        return nullptr;
    const std::size_t before = document->GetViews().size();
    CFrameWnd* frame = CreateNewFrame(document, nullptr);
    if (!frame)
        return nullptr;
    InitialUpdateFrame(frame, document, TRUE);
    CView* view = document->GetViews().size() > before ? document->GetViews().back() : nullptr;
    // The other views hear that one more is open.
    constexpr LPARAM ViewOpened = 1;
    document->UpdateAllViews(view, ViewOpened);
    return view;
}

// ---- child frames ---------------------------------------------------------------------

TMirelMDIChild::TMirelMDIChild() = default;

void TMirelMDIChild::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(GetWidget())) {
        sub->setWindowIcon(LegacyIcon(IconChild));
        WatchCloseBox();
        // A new child takes a good part of the client area, each one a step
        // further down and right of the one before.
        if (QMdiArea* area = sub->mdiArea(); area && !m_placed) {
            m_placed = true;
            const QSize client = area->viewport()->size();
            const QSize size(std::max(480, client.width() * 2 / 3), std::max(320, client.height() * 2 / 3));
            const int step = 26 * int((area->subWindowList().size() - 1) % 8);
            sub->setGeometry(QRect(QPoint(step, step), size));
        }
    }
    CMDIChildWnd::InitialUpdateFrame(doc, makeVisible);
}

void TMirelMDIChild::ActivateFrame(int showCommand)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(GetWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    CMDIFrameWnd* frame = GetMDIFrame();
    if (!area || !frame || !MenuInUse(area->window())) {
        CMDIChildWnd::ActivateFrame(showCommand);
        return;
    }
    // A charger that restarts opens its pack windows whenever it likes; one
    // taking the activation under an open menu closes the menu and the
    // user's choice goes with it. The window the user saw active stays so
    // until the menu is done with, so its items work on what the user chose.
    QMdiSubWindow* shown = area->activeSubWindow();
    CMDIChildWnd* kept = nullptr;
    for (CMDIChildWnd* c : frame->GetChildren())
        if (c != this && shown && c->GetWidget() == shown)
            kept = c;
    // The area makes a window it shows its active one: the activation goes
    // back at once, and the bar, which follows the active window, waits for
    // the menu (RebuildMenu).
    sub->show();
    frame->MDIActivate(kept);
    if (!kept)
        area->setActiveSubWindow(nullptr);
    std::weak_ptr<WndHandle> alive = GetHandle();
    QPointer<QMdiSubWindow> keptSub = shown;
    WhenMenusFree(area->window(), sub, [this, alive, frame, kept, keptSub] {
        auto handle = alive.lock();
        if (!handle || !handle->IsAlive() || GetMDIFrame() != frame)
            return;
        // Another window the menu's command made active keeps it; so does
        // the newest of the windows opened meanwhile.
        const bool unchanged = kept ? keptSub && frame->MDIGetActive() == kept : !frame->MDIGetActive();
        if (unchanged && frame->GetChildren().back() == this)
            CMDIChildWnd::ActivateFrame();
    });
}

void TMirelMDIChild::WatchCloseBox()
{
    if (m_watching || !GetWidget())
        return;
    m_watching = true;
    GetWidget()->installEventFilter(new CloseBoxFilter(this, GetWidget()));
}

void TMirelMDIChild::OnUpdateFrameTitle(BOOL addToTitle)
{
    CMDIChildWnd::OnUpdateFrameTitle(addToTitle);
    CDocument* doc = GetActiveDocument();
    if (!doc)
        return;
    const std::vector<CView*>& views = doc->GetViews();
    if (views.size() > 1) {
        for (std::size_t i = 0; i < views.size(); ++i)
            if (views[i] == GetActiveView())
                SetWindowText(doc->GetTitle() + ":" + std::to_string(i + 1));
    }
    if (QWidget* sub = GetWidget())
        sub->setWindowTitle(QString::fromStdString(GetWindowText()));
}

// ---- registration and Add View --------------------------------------------------------

void AddPackTemplates(TMirelApp& app)
{
    app.AddDocTemplate(new TMirelDocTemplate(
        "Draw View", MakeFactoryAs<TMirelWindowView, CView>(), dtAutoDelete | dtUpdateDir | dtOverwritePrompt));
    app.AddDocTemplate(new TMirelDocTemplate(TMirelLView::StaticName, MakeFactoryAs<TMirelLView, CView>(),
                                             dtAutoDelete | dtHidden | dtOverwritePrompt));
    app.AddDocTemplate(new TMirelDocTemplate(TInfoView::StaticName, MakeFactoryAs<TInfoView, CView>(),
                                             dtAutoDelete | dtHidden | dtOverwritePrompt));
}

QDialog* BuildViewChooser(const std::vector<std::string>& names, QListWidget** list)
{
    auto* dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("ViewChooser"));
    dialog->setWindowTitle(QString::fromUtf8(Tr("Add View", "Ansicht hinzufügen")));
    auto* layout = new QVBoxLayout(dialog);
    auto* choices = new QListWidget(dialog);
    // The views' names are their classes' own; the box shows them in the
    // program's language, as its title and buttons.
    static const struct {
        const char* name;
        const char* german;
    } germanNames[] = {{"Draw View", "Diagrammansicht"}, {"List View", "Listenansicht"}, {"Info View", "Infoansicht"}};
    for (const std::string& n : names) {
        QString shown = QString::fromLatin1(n.c_str());
        for (const auto& g : germanNames)
            if (LanguageGerman && n == g.name)
                shown = QString::fromUtf8(g.german);
        choices->addItem(shown);
    }
    choices->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(choices, &QListWidget::itemDoubleClicked, dialog, &QDialog::accept);
    layout->addWidget(choices);
    layout->addWidget(buttons);
    dialog->resize(220, 160);
    if (list)
        *list = choices;
    return dialog;
}

bool AddViewFor(CWinApp& app, CDocument* document)
{
    if (!document || !app.m_pDocManager)
        return false;
    std::vector<TMirelDocTemplate*> templates;
    std::vector<std::string> names;
    for (CDocTemplate* t : app.m_pDocManager->GetTemplates())
        if (auto* mine = dynamic_cast<TMirelDocTemplate*>(t); mine && dynamic_cast<TDrawDocument*>(document)) {
            templates.push_back(mine);
            names.push_back(mine->ViewName());
        }
    if (templates.empty())
        return false;
    QListWidget* list = nullptr;
    std::unique_ptr<QDialog> chooser(BuildViewChooser(names, &list));
    if (kv::Ui().RunModal(*chooser) != QDialog::Accepted)
        return false;
    const int row = list->currentRow();
    if (row < 0 || row >= int(templates.size()))
        return false;
    return templates[std::size_t(row)]->CreateView(document) != nullptr;
}

} // namespace legacy
