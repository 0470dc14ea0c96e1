/*
 * Lists the frame's document windows and acts on the ones chosen in the list. Each list item holds
 * its child window pointer in Qt::UserRole. Chosen turns the selection back into pointers and
 * drops any that are no longer among the frame's children, so every handler works only on windows
 * still open. Refill rebuilds the list from GetChildren, reselects the given windows or else the
 * active one, and ends in UpdateButtons, which greys Save unless MaySave holds for a chosen
 * window. Save and Close refill the list afterwards, and Activate accepts the dialog.
 */
#include "WindowsDlg.h"
#include "CommandStrings.h"
#include "DocView.h"
#include "Strings.h"
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Loads a resource string by id and converts it for the Qt widgets.
QString Text(UINT id)
{
    return QString::fromStdString(kv::LoadString(id));
}

// The children chosen in the list that still exist.
std::vector<CMDIChildWnd*> Chosen(QListWidget* list, CMDIFrameWnd& frame)
{
    std::vector<CMDIChildWnd*> chosen;
    const auto& children = frame.GetChildren();
    for (QListWidgetItem* item : list->selectedItems()) {
        auto* child = static_cast<CMDIChildWnd*>(item->data(Qt::UserRole).value<void*>());
        // A stored pointer is checked against the frame's current children before use, because the
        // window it named may have closed since the list was filled.
        if (std::find(children.begin(), children.end(), child) != children.end())
            chosen.push_back(child);
    }
    return chosen;
}

} // namespace

CWindowsDlg::CWindowsDlg(CMDIFrameWnd& frame, QWidget* parent)
    : QDialog(parent), m_frame(frame), m_list(new QListWidget(this)),
      m_activate(new QPushButton(Text(kv::resources::IDS_WINDOWS_ACTIVATE), this)),
      m_save(new QPushButton(Text(kv::resources::IDS_WINDOWS_SAVE), this)),
      m_close(new QPushButton(Text(kv::resources::IDS_WINDOWS_CLOSE), this)),
      m_minimize(new QPushButton(Text(kv::resources::IDS_WINDOWS_MINIMIZE), this))
{
    setObjectName("Windows");
    setWindowTitle(Text(kv::resources::IDS_WINDOWS_TITLE));
    // Extended selection lets Shift and Ctrl choose several windows, which Save, Close and
    // Minimize then act on together.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_activate, m_save, m_close, m_minimize})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->addWidget(ok);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    // OK only accepts; every button has already acted at once, so nothing is left to apply on
    // close.
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_activate, &QPushButton::clicked, this, [this] { OnActivate(); });
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_close, &QPushButton::clicked, this, [this] { OnCloseWindows(); });
    connect(m_minimize, &QPushButton::clicked, this, [this] { OnMinimize(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnActivate(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // The first fill gets no windows, so the frame's active window starts selected.
    Refill();
}

void CWindowsDlg::Refill(const std::vector<CMDIChildWnd*>& chosen)
{
    // The list's signals are blocked during the rebuild, so clearing and reselecting items does
    // not run UpdateButtons for each change; it runs once at the end instead.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    const auto& children = m_frame.GetChildren();
    // keep is true only when at least one given window is still open; otherwise the active window
    // is selected. Example: Close refills with an empty vector, so keep is false and the window
    // active after the closes is selected.
    const bool keep = std::any_of(chosen.begin(), chosen.end(), [&](CMDIChildWnd* c) {
        return std::find(children.begin(), children.end(), c) != children.end();
    });
    QListWidgetItem* current = nullptr;
    for (CMDIChildWnd* child : children) {
        CDocument* doc = child->GetActiveDocument();
        // A window without an active document is listed by its window text.
        const std::string title = doc ? doc->GetTitle() : child->GetWindowText();
        auto* item = new QListWidgetItem(QString::fromStdString(title), m_list);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(child)));
        const bool selected = keep ? std::find(chosen.begin(), chosen.end(), child) != chosen.end()
                                   : child == m_frame.MDIGetActive();
        if (selected) {
            item->setSelected(true);
            // current becomes the first selected item in the frame's child order.
            if (!current)
                current = item;
        }
    }
    // The keyboard goes on from the chosen window, not from the list's top.
    if (current)
        m_list->setCurrentItem(current, QItemSelectionModel::NoUpdate);
    // Because signals were blocked, the Save button's state is recomputed here by hand.
    UpdateButtons();
}

bool CWindowsDlg::MaySave(CMDIChildWnd* child)
{
    if (!child || !child->GetActiveDocument())
        return false;
    // Runs the window's own command-UI update for ID_FILE_SAVE and reads back the enabled state it
    // left.
    CCmdUI ui(ID_FILE_SAVE);
    child->UpdateCommandUI(ui);
    return ui.m_enabled;
}

void CWindowsDlg::UpdateButtons()
{
    const std::vector<CMDIChildWnd*> chosen = Chosen(m_list, m_frame);
    // With nothing chosen, or with no chosen window that may be saved, Save is grey.
    const bool save = std::any_of(chosen.begin(), chosen.end(), [](CMDIChildWnd* c) { return MaySave(c); });
    // A grey button that held the focus would hand it on to Close Window(s),
    // where the next Enter would close a window: it goes to the list.
    if (!save && m_save->hasFocus())
        m_list->setFocus();
    m_save->setEnabled(save);
}


void CWindowsDlg::OnActivate()
{
    const std::vector<CMDIChildWnd*> chosen = Chosen(m_list, m_frame);
    // When no chosen window is still open, the dialog stays open.
    if (chosen.empty())
        return;
    // Only the first of the chosen windows is activated.
    chosen.front()->ActivateFrame();
    accept();
}

void CWindowsDlg::OnSave()
{
    const std::vector<CMDIChildWnd*> chosen = Chosen(m_list, m_frame);
    for (CMDIChildWnd* child : chosen)
        if (MaySave(child))
            child->GetActiveDocument()->DoFileSave();
    // The saved windows stay chosen, their titles as the save left them.
    Refill(chosen);
}

void CWindowsDlg::OnCloseWindows()
{
    // The chosen set is taken once before any close, which is why each window is checked again
    // inside the loop.
    for (CMDIChildWnd* child : Chosen(m_list, m_frame)) {
        // An earlier close may have taken this window with its document.
        const auto& children = m_frame.GetChildren();
        if (std::find(children.begin(), children.end(), child) != children.end())
            child->OnClose();
    }
    Refill();
}

void CWindowsDlg::OnMinimize()
{
    // Minimize leaves the list and the dialog as they are; a window without a widget is skipped.
    for (CMDIChildWnd* child : Chosen(m_list, m_frame))
        if (QWidget* w = child->GetWidget())
            w->showMinimized();
}
