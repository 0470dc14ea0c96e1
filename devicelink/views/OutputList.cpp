#include "OutputList.h"
#include "CommandMenu.h"
#include "OutputWnd.h"
#include "Settings.h"
#include "UiServices.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QStringListModel>

COutputList::COutputList(QWidget* parent)
    : QListView(parent), CMyFontColor(nullptr, QStringLiteral("Courier New"), -12, 0, 0, 0, 700)
{
    SetOwner(this);
    m_model = new QStringListModel(this);
    setModel(m_model);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (!m_selecting)
                    OnUserSelection(current.isValid() ? current.row() : -1);
            });
    RegisterCommands();
}

COutputList::~COutputList() = default;

int COutputList::GetCount() const
{
    return m_model->rowCount();
}

QString COutputList::GetLine(int index) const
{
    return m_model->data(m_model->index(index), Qt::DisplayRole).toString();
}

void COutputList::SelectLine(int index)
{
    m_selecting = true;
    const QModelIndex at = m_model->index(index);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at, QAbstractItemView::EnsureVisible);
    m_selecting = false;
}

void COutputList::AddLine(const QString& text)
{
    const int n = m_model->rowCount();
    m_model->insertRows(n, 1);
    m_model->setData(m_model->index(n), text);
    if (m_autoScroll)
        SelectLine(n);
}

void COutputList::Clear()
{
    m_model->setStringList(QStringList());
}

void COutputList::OnUserSelection(int s)
{
    const int n = GetCount();
    if (s < 0 || n < 2)
        return;
    int d = OnlineDataScrollDiffSetting.GetValue();
    if (d < 0)
        d = 0;
    m_autoScroll = s >= n - (d + 1) ? 1 : 0;
}

void COutputList::ToggleScroll()
{
    m_autoScroll = m_autoScroll ? 0 : 1;
    if (m_autoScroll && GetCount() > 0)
        SelectLine(GetCount() - 1);
}

QString COutputList::WholeText() const
{
    QString text;
    for (const QString& line : m_model->stringList())
        text += line + QStringLiteral("\r\n");
    return text;
}

void COutputList::SaveAs()
{
    OutputSave::SaveText(WholeText(), COutputWnd::ListFilterIndex(), m_pane ? m_pane->GetEngine() : nullptr, this);
}

void COutputList::keyPressEvent(QKeyEvent* event)
{
    if (!event->text().isEmpty()) {
        for (QChar c : event->text())
            if (m_pane)
                m_pane->SendKey(c);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void COutputList::RegisterCommands()
{
    OnCommandId(ID_OUTPUT_SAVE_AS, [this] { SaveAs(); });
    auto hasLines = [this](CCmdUI* ui) { ui->Enable(GetCount() > 0); };
    OnUpdateCommandId(ID_OUTPUT_SAVE_AS, hasLines);
    OnCommandId(ID_OUTPUT_FONT, [this] {
        if (ChooseFont() && GetFont())
            setFont(*GetFont());
    });
    OnCommandId(ID_EDIT_CLEAR_ALL, [this] { Clear(); });
    OnUpdateCommandId(ID_EDIT_CLEAR_ALL, hasLines);
    OnCommandId(ID_OUTPUT_LIST_CLEAR, [this] { Clear(); });
    OnUpdateCommandId(ID_OUTPUT_LIST_CLEAR, hasLines);
    OnCommandId(ID_OUTPUT_SCROLL, [this] { ToggleScroll(); });
    OnUpdateCommandId(ID_OUTPUT_SCROLL, [this](CCmdUI* ui) { ui->SetCheck(m_autoScroll); });
    OnCommandId(ID_OUTPUT_TERMINAL_MODE, [this] {
        // The main frame hands it on to the pane.
        if (CWnd* frame = CWnd::GetMainWnd())
            frame->PostMessage(WM_COMMAND, ID_OUTPUT_TERMINAL_MODE, 0);
        else if (m_pane)
            m_pane->PostMessage(WM_COMMAND, ID_OUTPUT_TERMINAL_MODE, 0);
    });
    OnUpdateCommandId(ID_OUTPUT_TERMINAL_MODE, [](CCmdUI* ui) {
        ui->SetCheck(TerminalModeSetting.GetValue() ? 1 : 0);
    });
    OnCommandId(ID_OUTPUT_EDIT_ITEM, [] {});
    OnUpdateCommandId(ID_OUTPUT_EDIT_ITEM, [](CCmdUI* ui) { ui->Enable(FALSE); });
    OnCommandId(ID_OUTPUT_TOGGLE, [this] {
        if (m_pane)
            m_pane->hide();
    });
}

void COutputList::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    auto add = [&](UINT id, const QString& text) { kv::AddCommandItem(menu, *this, id, text); };
    add(ID_OUTPUT_EDIT_ITEM, QStringLiteral("&Edit Item..."));
    add(ID_OUTPUT_LIST_CLEAR, QStringLiteral("Clear Al&l"));
    add(ID_OUTPUT_SAVE_AS, QStringLiteral("Save &As..."));
    add(ID_OUTPUT_FONT, QStringLiteral("&Font..."));
    menu.addSeparator();
    add(ID_OUTPUT_SCROLL, QStringLiteral("&Scroll"));
    add(ID_OUTPUT_TERMINAL_MODE, QStringLiteral("&TerminalMode"));
    menu.addSeparator();
    add(ID_OUTPUT_TOGGLE, QStringLiteral("Toggle Online Info"));
    kv::TrackCommandMenu(menu, *this, event->globalPos());
}
