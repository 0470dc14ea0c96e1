#include "TessarinListView.h"

#include "CNumber.h"
#include "CommandMenu.h"
#include "DiagramPrint.h"
#include "ListPrint.h"
#include "Strings.h"
#include "TessarinDoc.h"
#include "UiServices.h"
#include "ViewPrinting.h"
#include "ViewStrings.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

#include <algorithm>
#include <functional>

namespace {

QString C(const char* format, double v)
{
    return QString::fromStdString(kv::FormatC(format, v));
}

const QString NoValue = QStringLiteral("---");

} // namespace

int CTessarinListView::ColumnCountFor(int valueCount)
{
    const int columns = std::min(MaxColumns, valueCount + (valueCount > 4 ? 5 : 4)) + 1;
    return std::clamp(columns, 1, MaxColumns);
}

namespace {

// A cell's text from its row's columns, read one by one: a stored record
// derives a column without building its whole row.
template <class ColumnOf>
QString FormatColumn(const ColumnOf& at, int column, const CTimebase& tb)
{
    if (column < 0 || column >= CAkkuDataClw::ColumnCount)
        return QString();
    switch (column) {
    case 0: {
        const double timeSec = at(CAkkuDataClw::ColTimeSec);
        if (HasValue(timeSec))
            return C("%.02lf", timeSec);
        const double ticks = at(CAkkuDataClw::ColTicks);
        if (!HasValue(ticks))
            return NoValue;
        return C("%.02lf", tb.IsValid() ? ticks * tb.GetSeconds() : ticks);
    }
    case 28: {
        // The sample time stands here as well.
        const double timeSec = at(CAkkuDataClw::ColTimeSec);
        return HasValue(timeSec) ? C("%.02lf", timeSec) : NoValue;
    }
    }
    const double v = at(column);
    if (!HasValue(v))
        return NoValue;
    if (column == 4 || column == 6 || column >= 29)
        return C("%.0lf", v);
    return C("%.03lf", v / 1000);
}

} // namespace

QString CTessarinListView::FormatCell(const CAkkuDataClw& row, int column, const CTimebase& tb)
{
    return FormatColumn([&row](int c) { return row.col[c]; }, column, tb);
}

// Lines map to the document's records by index; texts are made when shown.
class CTessarinListView::Model : public QAbstractTableModel
{
public:
    explicit Model(CTessarinListView* view) : m_view(view) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_view->m_lines; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_view->m_columns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_view->CellText(index.row(), index.column());
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return QVariant();
        if (role == Qt::DisplayRole)
            return QString::fromWCharArray(ColumnNameTable::GetName(section));
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant();
    }

    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginInsert(int at) { beginInsertRows(QModelIndex(), at, at); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(int at) { beginRemoveRows(QModelIndex(), at, at); }
    void EndRemove() { endRemoveRows(); }

private:
    CTessarinListView* m_view;
};

class CTessarinListView::TableWidget : public QTableView
{
public:
    explicit TableWidget(CTessarinListView* view) : m_view(view) {}

protected:
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // The menu key opens the menu at the client area's origin.
        const QPoint at = e->reason() == QContextMenuEvent::Mouse ? e->globalPos()
                                                                  : viewport()->mapToGlobal(QPoint(0, 0));
        m_view->OnContextMenu(at);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Delete) {
            m_view->OnCmdMsg(ID_LIST_CLEAR, nullptr);
            return;
        }
        QTableView::keyPressEvent(e);
    }

private:
    CTessarinListView* m_view;
};

CTessarinListView::CTessarinListView()
{
    m_table = new TableWidget(this);
    m_widget = m_table;
    m_model = new Model(this);
    m_table->setModel(m_model);
    m_model->setParent(m_table);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // Every line is as high as the font: the view never measures a line.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    SetWidget(m_table);

    OnMessage(WM_DOC_ROW_ADDED, [this](WPARAM, LPARAM index) -> LRESULT {
        AddRow(int(index), false);
        return 0;
    });
    OnMessage(WM_DOC_ROW_DELETED, [this](WPARAM, LPARAM index) -> LRESULT {
        if (index >= 0)
            DeleteLine(int(index));
        return 0;
    });
    OnMessage(WM_DOC_CLEARED, [this](WPARAM, LPARAM) -> LRESULT {
        DeleteAllLines();
        m_timebase.Reset();
        return 0;
    });
    OnMessage(WM_DOC_TIMEBASE_CHANGED, [this](WPARAM, LPARAM) -> LRESULT {
        if (GetDocument())
            m_timebase = GetDocument()->GetTimebase();
        if (m_table)
            m_table->viewport()->update();
        return 0;
    });

    OnCommandId(ID_LIST_EDIT_ITEM, [] {});
    OnCommandId(ID_LIST_CLEAR, [this] { OnDelete(); });
    OnUpdateCommandId(ID_LIST_CLEAR, [this](CCmdUI* ui) { ui->Enable(m_lines > 0); });
    OnCommandId(ID_LIST_SCROLL, [this] { m_autoScroll = m_autoScroll ? 0 : 1; });
    OnUpdateCommandId(ID_LIST_SCROLL, [this](CCmdUI* ui) { ui->SetCheck(m_autoScroll); });

    OnCommandId(ID_FILE_PRINT, [this] { OnFilePrint(); });
    OnCommandId(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    OnCommandId(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

CTessarinListView::~CTessarinListView()
{
    if (m_widget)
        delete m_widget.data();
    SetWidget(nullptr);
}

CTessarinDoc* CTessarinListView::GetDocument() const
{
    return dynamic_cast<CTessarinDoc*>(m_pDocument);
}

QWidget* CTessarinListView::Widget() const
{
    return m_widget.data();
}

QTableView* CTessarinListView::Table() const
{
    return m_widget ? m_table : nullptr;
}

QString CTessarinListView::CellText(int line, int column) const
{
    const CTessarinDoc* doc = GetDocument();
    const CAkkuDataRef record = doc ? doc->GetRecord(line) : nullptr;
    if (!record || column < 0 || column >= m_columns)
        return QString();
    return FormatColumn([&record](int c) { return record->GetColumn(c); }, column, m_timebase);
}

void CTessarinListView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    CTessarinDoc* doc = GetDocument();
    if (doc)
        m_timebase = doc->GetTimebase();
    if (!m_widget)
        return;
    m_model->BeginReset();
    m_lines = doc ? doc->GetRecordCount() : 0;
    m_columns = ColumnCountFor(doc ? doc->GetValueCount() : 4);
    m_model->EndReset();

    QHeaderView* header = m_table->horizontalHeader();
    const QFontMetrics metrics(m_table->font());
    for (int i = 0; i < m_columns; ++i)
        header->resizeSection(i, metrics.horizontalAdvance(QString::fromWCharArray(ColumnNameTable::GetName(i))) + 22);
    if (m_lines > 0 && m_autoScroll)
        ScrollToRow(m_lines - 1);
}

void CTessarinListView::AddRow(int index, bool suppressScroll)
{
    if (!m_widget)
        return;
    index = std::clamp(index, 0, m_lines);
    m_model->BeginInsert(index);
    ++m_lines;
    m_model->EndInsert();
    if (!suppressScroll && m_autoScroll)
        ScrollToRow(index);
}

void CTessarinListView::DeleteLine(int index)
{
    if (!m_widget || index < 0 || index >= m_lines)
        return;
    m_model->BeginRemove(index);
    --m_lines;
    m_model->EndRemove();
}

void CTessarinListView::DeleteAllLines()
{
    if (!m_widget)
        return;
    m_model->BeginReset();
    m_lines = 0;
    m_model->EndReset();
}

void CTessarinListView::ScrollToRow(int index)
{
    if (!m_widget || index < 0 || index >= m_lines)
        return;
    const QModelIndex at = m_model->index(index, 0);
    m_table->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    m_table->scrollTo(at, QAbstractItemView::EnsureVisible);
}

void CTessarinListView::OnDelete()
{
    CTessarinDoc* doc = GetDocument();
    if (!doc || !m_widget || m_lines == 0)
        return;
    std::vector<int> lines;
    for (const QModelIndex& i : m_table->selectionModel()->selectedRows())
        lines.push_back(i.row());
    if (lines.empty() && m_table->currentIndex().isValid())
        lines.push_back(m_table->currentIndex().row());
    // From the highest index down, so that deleting one line does not move
    // the lines still to be deleted.
    std::sort(lines.begin(), lines.end(), std::greater<int>());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (int line : lines)
        doc->DeleteRecord(line);
}

void CTessarinListView::OnContextMenu(const QPoint& globalPos)
{
    if (!m_widget)
        return;
    QMenu menu(m_table);
    auto add = [&](UINT id, const QString& text) { kv::AddCommandItem(menu, *this, id, text); };
    add(ID_LIST_EDIT_ITEM, QStringLiteral("&Edit Item...\tEnter"));
    add(ID_LIST_CLEAR, QStringLiteral("C&lear\tDel"));
    menu.addSeparator();
    add(ID_LIST_SCROLL, QStringLiteral("&Scroll"));
    kv::TrackCommandMenu(menu, *this, globalPos);
}

// ---------------------------------------------------------------------------
// Printing

namespace {

// The lines as the list shows them, columns and texts alike.
class ListSource : public ListPrint::TableSource
{
public:
    explicit ListSource(const CTessarinListView& view) : m_view(view) {}
    int RowCount() const override { return m_view.GetLineCount(); }
    int ColumnCount() const override { return m_view.GetColumnCount(); }
    QString HeaderText(int column) const override { return QString::fromWCharArray(ColumnNameTable::GetName(column)); }
    QString CellText(int row, int column) const override { return m_view.CellText(row, column); }

private:
    const CTessarinListView& m_view;
};

} // namespace

bool CTessarinListView::PrintTo(QPrinter& printer)
{
    ListPrint::PageTexts texts;
    if (CTessarinDoc* doc = GetDocument()) {
        texts.title = QString::fromStdString(doc->GetPackName());
        texts.subtitle = QString::fromStdString(doc->GetDisplayName());
    }
    texts.time = QString::fromStdString(DiagramPrint::PrintTimeText(DiagramPrint::Now()));
    kv::Ui().BeginWaitCursor();
    const bool ok = ListPrint::Print(printer, ListSource(*this), texts);
    kv::Ui().EndWaitCursor();
    if (!ok)
        AfxMessageBox(kv::resources::IDS_LIST_PRINT_FAILED, MB_OK | MB_ICONEXCLAMATION);
    return ok;
}

void CTessarinListView::OnFilePrint()
{
    if (m_widget)
        ViewPrinting::WithDialog(m_widget.data(), 0, [this](QPrinter& printer) { return PrintTo(printer); });
}

void CTessarinListView::OnFilePrintDirect()
{
    if (m_widget)
        ViewPrinting::Direct(0, [this](QPrinter& printer) { return PrintTo(printer); },
                             m_pDocument ? m_pDocument->GetTitle() : std::string());
}

void CTessarinListView::OnFilePrintPreview()
{
    if (m_widget)
        ViewPrinting::Preview(m_widget.data(), 0, [this](QPrinter& printer) { return PrintTo(printer); });
}
