#include "TessarinListView.h"

#include "CNumber.h"
#include "CommandMenu.h"
#include "DiagramPrint.h"
#include "ListPrint.h"
#include "PageSource.h"
#include "PrintJob.h"
#include "QuietScrollBar.h"
#include "Strings.h"
#include "TessarinDoc.h"
#include "UiServices.h"
#include "ViewPrinting.h"
#include "ViewStrings.h"

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// What a cell shows: a number in its C format, or no value ("---").
struct CellValue
{
    bool present = false;
    double value = 0.0;
    const char* format = "";
};

// A cell's value from its row's columns, read one by one: a stored record
// derives a column without building its whole row.
template <class ColumnOf>
CellValue ValueOfColumn(const ColumnOf& at, int column, const CTimebase& tb)
{
    switch (column) {
    case 0: {
        const double timeSec = at(CAkkuDataClw::ColTimeSec);
        if (HasValue(timeSec))
            return {true, timeSec, "%.02lf"};
        const double ticks = at(CAkkuDataClw::ColTicks);
        if (!HasValue(ticks))
            return {};
        return {true, tb.IsValid() ? ticks * tb.GetSeconds() : ticks, "%.02lf"};
    }
    case 28: {
        // The sample time stands here as well.
        const double timeSec = at(CAkkuDataClw::ColTimeSec);
        return HasValue(timeSec) ? CellValue{true, timeSec, "%.02lf"} : CellValue{};
    }
    }
    const double v = at(column);
    if (!HasValue(v))
        return {};
    if (column == 4 || column == 6 || column >= 29)
        return {true, v, "%.0lf"};
    return {true, v / 1000, "%.03lf"};
}

QString TextOf(const CellValue& cell)
{
    return cell.present ? C(cell.format, cell.value) : NoValue;
}

template <class ColumnOf>
QString FormatColumn(const ColumnOf& at, int column, const CTimebase& tb)
{
    if (column < 0 || column >= CAkkuDataClw::ColumnCount)
        return QString();
    return TextOf(ValueOfColumn(at, column, tb));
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

// The lines: one per record, all of one height, under a header of the
// columns. A line's place follows from its index, so inserting, deleting and
// scrolling cost the same however many lines there are; only the lines in
// view are formatted and painted. Scrolled a line at a time, sideways by the
// pixel; full lines are selected.
class CTessarinListView::TableWidget : public QAbstractItemView
{
public:
    explicit TableWidget(CTessarinListView* view) : m_view(view), m_header(new QHeaderView(Qt::Horizontal, this))
    {
        m_header->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_header->setHighlightSections(false);
        m_header->setSectionsClickable(false);
        QObject::connect(m_header, &QHeaderView::sectionResized, this, [this] {
            updateGeometries();
            viewport()->update();
        });
        setVerticalScrollBar(new kv::QuietScrollBar(Qt::Vertical, this));
        // Lines that come into view have their values measured.
        QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_view->MeasureLinesInView(); });
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        MeasureFont();
    }

    QHeaderView* Header() const { return m_header; }
    int RowHeight() const { return m_rowHeight; }

    void setModel(QAbstractItemModel* model) override
    {
        QAbstractItemView::setModel(model);
        m_header->setModel(model);
        if (model)
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
                UpdateScrollBars();
                viewport()->update();
            });
    }

    int LineCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }
    int ColumnCount() const { return model() ? model()->columnCount(rootIndex()) : 0; }
    int TopLine() const { return verticalScrollBar()->value(); }
    // Lines that fit the viewport whole (at least one).
    int FullLines() const { return std::max(1, viewport()->height() / m_rowHeight); }

    QRect visualRect(const QModelIndex& index) const override
    {
        if (!index.isValid() || index.parent() != rootIndex())
            return QRect();
        return QRect(m_header->sectionViewportPosition(index.column()), (index.row() - TopLine()) * m_rowHeight,
                     m_header->sectionSize(index.column()), m_rowHeight);
    }

    void scrollTo(const QModelIndex& index, ScrollHint hint) override
    {
        if (!index.isValid())
            return;
        const int row = index.row(), top = TopLine(), lines = FullLines();
        int next = top;
        switch (hint) {
        case PositionAtTop: next = row; break;
        case PositionAtBottom: next = row - lines + 1; break;
        case PositionAtCenter: next = row - lines / 2; break;
        case EnsureVisible:
            if (row < top)
                next = row;
            else if (row >= top + lines)
                next = row - lines + 1;
            break;
        }
        ScrollToLine(next);
        // Sideways only as far as the column needs.
        const int x = m_header->sectionPosition(index.column()), w = m_header->sectionSize(index.column());
        QScrollBar* h = horizontalScrollBar();
        if (x < h->value())
            h->setValue(x);
        else if (x + w > h->value() + viewport()->width())
            h->setValue(std::min(x, x + w - viewport()->width()));
    }

    QModelIndex indexAt(const QPoint& point) const override
    {
        const int row = point.y() < 0 ? -1 : TopLine() + point.y() / m_rowHeight;
        const int column = m_header->logicalIndexAt(point.x());
        if (row < 0 || row >= LineCount() || column < 0)
            return QModelIndex();
        return model()->index(row, column, rootIndex());
    }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override
    {
        const int lines = LineCount();
        if (lines == 0)
            return QModelIndex();
        const QModelIndex current = currentIndex();
        int row = current.isValid() ? current.row() : 0;
        int column = current.isValid() ? current.column() : 0;
        switch (action) {
        case MoveUp: row -= current.isValid() ? 1 : 0; break;
        case MoveDown: row += current.isValid() ? 1 : 0; break;
        case MovePageUp: row -= FullLines(); break;
        case MovePageDown: row += FullLines(); break;
        case MoveHome: row = 0; break;
        case MoveEnd: row = lines - 1; break;
        case MoveLeft:
        case MovePrevious: column -= 1; break;
        case MoveRight:
        case MoveNext: column += 1; break;
        }
        row = std::clamp(row, 0, lines - 1);
        column = std::clamp(column, 0, std::max(0, ColumnCount() - 1));
        return model()->index(row, column, rootIndex());
    }

    int horizontalOffset() const override { return horizontalScrollBar()->value(); }
    int verticalOffset() const override { return TopLine() * m_rowHeight; }
    bool isIndexHidden(const QModelIndex&) const override { return false; }

    // Whole lines: every line the rectangle touches.
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override
    {
        const int lines = LineCount(), columns = ColumnCount();
        if (!selectionModel() || lines == 0 || columns == 0)
            return;
        const QRect r = rect.normalized();
        const int first = std::clamp(TopLine() + std::max(0, r.top()) / m_rowHeight, 0, lines - 1);
        const int last = std::clamp(TopLine() + std::max(0, r.bottom()) / m_rowHeight, 0, lines - 1);
        const QItemSelection selection(model()->index(first, 0, rootIndex()),
                                       model()->index(last, columns - 1, rootIndex()));
        selectionModel()->select(selection, command);
    }

    QRegion visualRegionForSelection(const QItemSelection& selection) const override
    {
        QRegion region;
        const int top = TopLine(), bottom = top + FullLines() + 1;
        for (const QItemSelectionRange& range : selection) {
            const int first = std::max(range.top(), top), last = std::min(range.bottom(), bottom);
            if (first <= last)
                region += LinesRect(first, last);
        }
        return region;
    }


    void updateGeometries() override
    {
        const int headerHeight = m_header->isHidden() ? 0 : m_header->sizeHint().height();
        setViewportMargins(0, headerHeight, 0, 0);
        const QRect vg = viewport()->geometry();
        m_header->setGeometry(vg.left(), vg.top() - headerHeight, vg.width(), headerHeight);
        UpdateScrollBars();
        QAbstractItemView::updateGeometries();
    }

    void scrollContentsBy(int dx, int dy) override
    {
        if (dx != 0) {
            m_header->setOffset(horizontalScrollBar()->value());
            viewport()->scroll(dx, 0);
        }
        // Lines scrolled up or down are painted again with the next repaint:
        // a burst of new records, each scrolling by a line, costs one
        // painting of the lines in view, not one copy of the picture each.
        if (dy != 0)
            viewport()->update();
    }

    void rowsInserted(const QModelIndex& parent, int start, int end) override
    {
        QAbstractItemView::rowsInserted(parent, start, end);
        SetLineRange();
        // Lines in view from the first new one on move down.
        if (start < TopLine() + FullLines() + 1)
            viewport()->update(LinesRect(std::max(start, TopLine()), LineCount() - 1));
    }

    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override
    {
        QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
        viewport()->update(LinesRect(std::max(start, TopLine()), LineCount() - 1));
    }

    void reset() override
    {
        QAbstractItemView::reset();
        UpdateScrollBars();
        viewport()->update();
    }

    void resizeEvent(QResizeEvent* e) override
    {
        QAbstractItemView::resizeEvent(e);
        updateGeometries();
        m_view->MeasureLinesInView();
    }

    void changeEvent(QEvent* e) override
    {
        QAbstractItemView::changeEvent(e);
        if (e->type() == QEvent::FontChange) {
            MeasureFont();
            updateGeometries();
            viewport()->update();
        }
    }

    void paintEvent(QPaintEvent* e) override
    {
        m_movedSincePaint = false;
        const int lines = LineCount(), columns = ColumnCount();
        if (lines == 0 || columns == 0)
            return;
        QPainter p(viewport());
        // The rectangle around what is asked for may span more: after a new
        // line at the end it is the line and the cell above it that showed
        // the current cell. Lines and cells outside what is asked for are
        // not laid out.
        const QRegion& asked = e->region();
        const QRect area = e->rect();
        const int top = TopLine();
        const int first = std::max(0, top + area.top() / m_rowHeight);
        const int last = std::min(lines - 1, top + area.bottom() / m_rowHeight);
        int firstColumn = m_header->logicalIndexAt(area.left()), lastColumn = m_header->logicalIndexAt(area.right());
        if (firstColumn < 0)
            firstColumn = 0;
        if (lastColumn < 0)
            lastColumn = columns - 1;
        const bool active = isActiveWindow();
        const QPalette::ColorGroup group = active ? QPalette::Active : QPalette::Inactive;
        const QColor text = palette().color(group, QPalette::Text);
        const QColor highlight = palette().color(group, QPalette::Highlight);
        const QColor highlightedText = palette().color(group, QPalette::HighlightedText);
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        const QFontMetrics metrics(font());
        const int right = m_header->sectionViewportPosition(columns - 1) + m_header->sectionSize(columns - 1);
        const QItemSelectionModel* selection = selectionModel();
        const QModelIndex current = currentIndex();
        for (int row = first; row <= last; ++row) {
            const int y = (row - top) * m_rowHeight;
            if (!asked.intersects(QRect(area.left(), y, area.width(), m_rowHeight)))
                continue;
            const bool selected = selection && selection->isSelected(model()->index(row, 0, rootIndex()));
            if (selected)
                p.fillRect(QRect(-horizontalOffset(), y, right + horizontalOffset(), m_rowHeight), highlight);
            p.setPen(selected ? highlightedText : text);
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const int x = m_header->sectionViewportPosition(column);
                const int room = m_header->sectionSize(column) - 2 * margin;
                if (room <= 0 || !asked.intersects(QRect(x, y, m_header->sectionSize(column), m_rowHeight)))
                    continue;
                QString cell = m_view->CellText(row, column);
                // A text that surely fits is laid out once, by the drawing;
                // a longer one is cut with an ellipsis first where it does
                // not fit (the cutting measures it, and leaves it whole when
                // it fits).
                if (int(cell.size()) * m_widestCharacter > room)
                    cell = metrics.elidedText(cell, Qt::ElideRight, room);
                p.drawText(QRect(x + margin, y, room, m_rowHeight), Qt::AlignRight | Qt::AlignVCenter, cell);
            }
            // The current cell, as a table shows it, while the list has the focus.
            if (current.isValid() && current.row() == row && hasFocus()) {
                QStyleOptionFocusRect frame;
                frame.initFrom(this);
                frame.rect = QRect(m_header->sectionViewportPosition(current.column()), y,
                                   m_header->sectionSize(current.column()), m_rowHeight);
                frame.state |= QStyle::State_KeyboardFocusChange;
                frame.backgroundColor = selected ? highlight : palette().color(group, QPalette::Base);
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &p, this);
            }
        }
    }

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
        QAbstractItemView::keyPressEvent(e);
    }

private:
    // Every line is as high as the font: the view never measures a line.
    void MeasureFont()
    {
        const QFontMetrics metrics(font());
        m_rowHeight = metrics.height() + 4;
        m_widestCharacter = 0;
        for (QChar c : QStringLiteral("0123456789.-"))
            m_widestCharacter = std::max(m_widestCharacter, metrics.horizontalAdvance(c));
    }

    // The scroll bar's range follows the line count. While the bar is shown
    // before and after, the scroll area has nothing to lay out again and is
    // not told (a long recording adds a line at every record).
    void SetLineRange()
    {
        QScrollBar* v = verticalScrollBar();
        const int max = std::max(0, LineCount() - FullLines());
        if (max == v->maximum())
            return;
        const QSignalBlocker quiet(v->maximum() > v->minimum() && max > v->minimum() ? v : nullptr);
        v->setMaximum(max);
    }

    // The list scrolled to a top line by the program. The first move between
    // two repaints shifts the picture already shown and leaves only the lines
    // that came into view to be painted (a record arriving alone costs one
    // line). Further moves before the repaint paint every line in view once:
    // a burst of records costs one painting, not one shift each.
    void ScrollToLine(int top)
    {
        QScrollBar* v = verticalScrollBar();
        top = std::clamp(top, v->minimum(), v->maximum());
        if (top == v->value())
            return;
        const int moved = top - v->value();
        {
            const QSignalBlocker quiet(v);
            v->setValue(top);
        }
        // Only the lines that came into view are new to it.
        const int lines = FullLines() + 1;
        if (std::abs(moved) >= lines)
            m_view->MeasureLines(top, top + lines - 1);
        else if (moved > 0)
            m_view->MeasureLines(top + lines - moved, top + lines - 1);
        else
            m_view->MeasureLines(top, top - moved - 1);
        if (!m_movedSincePaint && std::abs(moved) < FullLines())
            viewport()->scroll(0, -moved * m_rowHeight);
        else
            viewport()->update();
        m_movedSincePaint = true;
    }

    // The viewport's rectangle of lines first .. last (clipped to the view).
    QRect LinesRect(int first, int last) const
    {
        const int top = TopLine();
        const int y0 = std::max(-1, first - top), y1 = std::min(FullLines() + 1, last - top);
        if (y1 < y0)
            return QRect();
        return QRect(0, y0 * m_rowHeight, viewport()->width(), (y1 - y0 + 1) * m_rowHeight);
    }

    void UpdateScrollBars()
    {
        QScrollBar* v = verticalScrollBar();
        v->setSingleStep(1);
        v->setPageStep(FullLines());
        v->setRange(0, std::max(0, LineCount() - FullLines()));
        QScrollBar* h = horizontalScrollBar();
        h->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
        h->setPageStep(viewport()->width());
        h->setRange(0, std::max(0, m_header->length() - viewport()->width()));
    }

    CTessarinListView* m_view;
    QHeaderView* m_header;
    int m_rowHeight = 1;
    // The widest character of a number (digits, point, minus).
    int m_widestCharacter = 0;
    // The lines moved since the last repaint (by a shift or a full update).
    bool m_movedSincePaint = false;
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
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
        // The columns keep their widths; the values that come next are
        // measured against none.
        ForgetValues();
        return 0;
    });
    OnMessage(WM_DOC_TIMEBASE_CHANGED, [this](WPARAM, LPARAM) -> LRESULT {
        if (GetDocument())
            m_timebase = GetDocument()->GetTimebase();
        // The times shown follow the time base.
        ForgetValues();
        MeasureLinesInView();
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

QAbstractItemView* CTessarinListView::Table() const
{
    return m_widget ? m_table : nullptr;
}

QHeaderView* CTessarinListView::Header() const
{
    return m_widget ? m_table->Header() : nullptr;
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

    QHeaderView* header = m_table->Header();
    const QFontMetrics metrics(m_table->font());
    for (int i = 0; i < m_columns; ++i)
        header->resizeSection(i, metrics.horizontalAdvance(QString::fromWCharArray(ColumnNameTable::GetName(i))) + 22);
    // The lines leave a margin on both sides of a text, as they paint it.
    m_cellPadding = 2 * (m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1);
    ForgetValues();
    if (m_lines > 0 && m_autoScroll)
        ScrollToRow(m_lines - 1);
    MeasureLinesInView();
}

void CTessarinListView::ForgetValues()
{
    m_extents.assign(size_t(std::max(m_columns, 0)), ColumnExtent{});
}

void CTessarinListView::MeasureLinesInView()
{
    if (!m_widget)
        return;
    const int top = m_table->verticalScrollBar()->value();
    MeasureLines(top, top + m_table->FullLines());
}

// The values of the lines first .. last against the least and the greatest
// value each column has shown: only a line that goes beyond them has a text
// made and measured (a number in a fixed C format grows longer with its
// distance from 0, and a minus sign comes only below 0), so that a line in
// view costs its row and some comparisons.
void CTessarinListView::MeasureLines(int first, int last)
{
    const CTessarinDoc* doc = GetDocument();
    if (!m_widget || !doc)
        return;
    first = std::max(first, 0);
    last = std::min(last, m_lines - 1);
    for (int line = first; line <= last; ++line) {
        const CAkkuDataRef record = doc->GetRecord(line);
        if (!record)
            break;
        const CAkkuDataClw row = record->GetRow();
        const auto at = [&row](int c) { return row.col[c]; };
        for (int c = 0; c < m_columns && c < int(m_extents.size()); ++c) {
            ColumnExtent& e = m_extents[size_t(c)];
            const CellValue v = ValueOfColumn(at, c, m_timebase);
            if (!v.present) {
                if (!e.missing) {
                    e.missing = true;
                    WidenFor(c, NoValue);
                }
                continue;
            }
            if (e.present && v.value >= e.low && v.value <= e.high)
                continue;
            if (!e.present) {
                e.low = e.high = v.value;
                e.present = true;
            } else {
                e.low = std::min(e.low, v.value);
                e.high = std::max(e.high, v.value);
            }
            WidenFor(c, TextOf(v));
        }
    }
}

void CTessarinListView::WidenFor(int column, const QString& text)
{
    // The text's exact width, not the rounded one: the lines cut a text
    // whose width passes the room by a fraction of a pixel.
    const int width = int(std::ceil(QFontMetricsF(m_table->font()).horizontalAdvance(text))) + m_cellPadding;
    QHeaderView* header = m_table->Header();
    if (header->sectionSize(column) < width)
        header->resizeSection(column, width);
}

void CTessarinListView::AddRow(int index, bool suppressScroll)
{
    if (!m_widget)
        return;
    index = std::clamp(index, 0, m_lines);
    const kv::ScrollBarHold hold(m_table->verticalScrollBar());
    m_model->BeginInsert(index);
    ++m_lines;
    m_model->EndInsert();
    if (!suppressScroll && m_autoScroll)
        ScrollToRow(index);
    // A line in view shows its values whole: its column widens as far as
    // they need (the power of a charge grows from a few watts to a hundred).
    // A line out of view is measured when it comes into view.
    const int top = m_table->verticalScrollBar()->value();
    if (index >= top && index <= top + m_table->FullLines())
        MeasureLines(index, index);
}

void CTessarinListView::DeleteLine(int index)
{
    if (!m_widget || index < 0 || index >= m_lines)
        return;
    const kv::ScrollBarHold hold(m_table->verticalScrollBar());
    m_model->BeginRemove(index);
    --m_lines;
    m_model->EndRemove();
    // The lines below move up into view.
    MeasureLinesInView();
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

// Per column, the texts of the least and the greatest value shown, and "---"
// where a line has none. A number in a fixed C format grows longer with its
// distance from 0, and a minus sign comes only with the values below 0, so
// the column's longest text is among these: planning a million lines reads
// their values, column by column, and formats no more than three texts each.
std::vector<QStringList> LongestColumnTexts(const CTessarinDoc* doc, int columns, int rows, const CTimebase& tb)
{
    std::vector<QStringList> result(size_t(std::max(columns, 0)));
    if (!doc || !doc->GetHeader())
        return result;
    const CPackRecordStore& store = doc->GetRecordList();
    rows = std::min(rows, store.GetRowCount());
    constexpr int Block = 4096;
    std::vector<double> values(Block), ticks(Block);
    for (int c = 0; c < columns; ++c) {
        const int read = c == 0 || c == 28 ? int(CAkkuDataClw::ColTimeSec) : c;
        bool present = false, missing = false;
        CellValue low, high;
        for (int first = 0; first < rows; first += Block) {
            const int n = std::min(Block, rows - first);
            store.ReadColumn(read, first, n, values.data());
            if (c == 0)
                store.ReadColumn(CAkkuDataClw::ColTicks, first, n, ticks.data());
            for (int r = 0; r < n; ++r) {
                const CellValue v = ValueOfColumn(
                    [&](int column) { return c == 0 && column == CAkkuDataClw::ColTicks ? ticks[size_t(r)]
                                                                                     : values[size_t(r)]; },
                    c, tb);
                if (!v.present) {
                    missing = true;
                } else if (!present) {
                    low = high = v;
                    present = true;
                } else if (v.value < low.value) {
                    low = v;
                } else if (v.value > high.value) {
                    high = v;
                }
            }
        }
        QStringList& texts = result[size_t(c)];
        if (present)
            texts << TextOf(low) << TextOf(high);
        if (missing)
            texts << NoValue;
    }
    return result;
}

// The lines as the list shows them, columns and texts alike: those it held
// when the print-out was planned (lines that arrive meanwhile wait for the
// next one).
class ListSource : public ListPrint::TableSource
{
public:
    explicit ListSource(const CTessarinListView& view) : m_view(view), m_rows(view.GetLineCount()) {}
    int RowCount() const override { return std::min(m_rows, m_view.GetLineCount()); }
    int ColumnCount() const override { return m_view.GetColumnCount(); }
    QString HeaderText(int column) const override { return QString::fromWCharArray(ColumnNameTable::GetName(column)); }
    QString CellText(int row, int column) const override { return m_view.CellText(row, column); }
    std::vector<QStringList> LongestTexts() const override
    {
        return LongestColumnTexts(m_view.GetDocument(), ColumnCount(), RowCount(), m_view.GetTimebase());
    }

private:
    const CTessarinListView& m_view;
    int m_rows;
};

class ListPages : public PageSource
{
public:
    ListPages(const CTessarinListView& view, ListPrint::PageTexts texts)
        : m_source(view), m_pages(m_source, std::move(texts)), m_widget(view.Widget())
    {
    }
    int Plan(const QSizeF& area, int dpi) override { return m_pages.Plan(area, dpi); }
    void PaintPage(QPainter& painter, int index) override { m_pages.PaintPage(painter, index); }
    bool IsAvailable() const override { return !m_widget.isNull(); }

private:
    ListSource m_source;
    ListPrint::TablePages m_pages;
    QPointer<QWidget> m_widget;
};

ListPrint::PageTexts TextsOf(CTessarinDoc* doc)
{
    ListPrint::PageTexts texts;
    if (doc) {
        texts.title = QString::fromStdString(doc->GetPackName());
        texts.subtitle = QString::fromStdString(doc->GetDisplayName());
    }
    texts.time = QString::fromStdString(DiagramPrint::PrintTimeText(DiagramPrint::Now()));
    return texts;
}

} // namespace

std::vector<QStringList> CTessarinListView::LongestTexts() const
{
    return ListSource(*this).LongestTexts();
}

bool CTessarinListView::PrintTo(QPrinter& printer)
{
    ListPages pages(*this, TextsOf(GetDocument()));
    const QString name = m_pDocument ? QString::fromStdString(m_pDocument->GetTitle()) : QString();
    ViewPrinting::PrintFailure failure;
    const ViewPrinting::PrintResult result = ViewPrinting::PrintPages(printer, pages, name, m_widget.data(), &failure);
    if (result == ViewPrinting::PrintResult::Failed)
        AfxMessageBox(ViewPrinting::FailureMessage(kv::LoadString(kv::resources::IDS_LIST_PRINT_FAILED), failure),
                      MB_OK | MB_ICONEXCLAMATION);
    return result == ViewPrinting::PrintResult::Printed;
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
    if (!m_widget)
        return;
    ListPages pages(*this, TextsOf(GetDocument()));
    ViewPrinting::Preview(m_widget.data(), pages, [this](QPrinter& printer) { return PrintTo(printer); });
}
