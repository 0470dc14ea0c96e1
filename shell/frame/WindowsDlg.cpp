#include "WindowsDlg.h"
#include "CommandStrings.h"
#include "DocView.h"
#include "Strings.h"
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString Text(UINT id)
{
    return QString::fromStdString(kv::LoadString(id));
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
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_activate, &QPushButton::clicked, this, [this] { OnActivate(); });
    connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_close, &QPushButton::clicked, this, [this] { OnCloseWindows(); });
    connect(m_minimize, &QPushButton::clicked, this, [this] { OnMinimize(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnActivate(); });
    Refill();
}

void CWindowsDlg::Refill()
{
    m_list->clear();
    for (CMDIChildWnd* child : m_frame.GetChildren()) {
        CDocument* doc = child->GetActiveDocument();
        const std::string title = doc ? doc->GetTitle() : child->GetWindowText();
        auto* item = new QListWidgetItem(QString::fromStdString(title), m_list);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(child)));
        if (child == m_frame.MDIGetActive())
            item->setSelected(true);
    }
}

namespace {

// The children chosen in the list that still exist.
std::vector<CMDIChildWnd*> Chosen(QListWidget* list, CMDIFrameWnd& frame)
{
    std::vector<CMDIChildWnd*> chosen;
    const auto& children = frame.GetChildren();
    for (QListWidgetItem* item : list->selectedItems()) {
        auto* child = static_cast<CMDIChildWnd*>(item->data(Qt::UserRole).value<void*>());
        if (std::find(children.begin(), children.end(), child) != children.end())
            chosen.push_back(child);
    }
    return chosen;
}

} // namespace

void CWindowsDlg::OnActivate()
{
    const std::vector<CMDIChildWnd*> chosen = Chosen(m_list, m_frame);
    if (chosen.empty())
        return;
    chosen.front()->ActivateFrame();
    accept();
}

void CWindowsDlg::OnSave()
{
    for (CMDIChildWnd* child : Chosen(m_list, m_frame))
        if (CDocument* doc = child->GetActiveDocument())
            doc->DoFileSave();
    Refill();
}

void CWindowsDlg::OnCloseWindows()
{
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
    for (CMDIChildWnd* child : Chosen(m_list, m_frame))
        if (QWidget* w = child->GetWidget())
            w->showMinimized();
}
