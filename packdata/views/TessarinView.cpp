/*
 * Shows one document's CAkkuGraph diagram, its two header texts and its cell labels in a Qt
 * window, and prints it as a single page. Everything is painted into a backing image at the zoom
 * m_zoom (in percent), and Canvas copies that image on paint. Document messages refeed rows or
 * mark the image dirty, while a newly added row is drawn straight into a clean image. Mouse input
 * goes first to the CMyText items and then to the graph. Printing is bracketed by OnBeginPrinting
 * and OnEndPrinting, and screen drawing is held back in between. CoverWatch frees the images of
 * windows that are fully covered.
 */
#include "TessarinView.h"

#include "AkkuInfo.h"
#include "CommandMenu.h"
#include "CrsInfoWnd.h"
#include "CrvSelDlg.h"
#include "DiagramPrint.h"
#include "DialogStrings.h"
#include "ViewPrinting.h"
#include "InfoPanes.h"
#include "PageSource.h"
#include "PrintJob.h"
#include "PackGlobals.h"
#include "Strings.h"
#include "TessarinDoc.h"
#include "UiServices.h"
#include "ViewDialogs.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// Length limit handed to SetText for each header text and each cell label.
constexpr int TextMaxLength = 125;

// With no engine table (null pointer) every kind counts as available; with one, kind must be a
// valid index into it.
bool ViewKindFlag(int kind)
{
    return !EngineDeviceKindFlags || EngineDeviceKindFlags[kind];
}

// The grid flags of a new diagram (time and voltage when the engine gives none).
std::array<uint8_t, 11> GridDefaults()
{
    // An engine table, when there is one, replaces all 11 flags, and any nonzero entry becomes 1.
    std::array<uint8_t, 11> grid{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (EngineAxisGridDefaults)
        for (size_t i = 0; i < grid.size(); ++i)
            grid[i] = EngineAxisGridDefaults[i] ? 1 : 0;
    return grid;
}

} // namespace

// The window: a backing image of its client size, copied on paint; mouse
// points are converted to logical units before the view sees them.
class CTessarinView::Canvas : public QWidget
{
public:
    // m_view is not owned. Mouse tracking lets moves without a button reach OnMouseMove for the
    // cursor values. Strong focus lets the keyboard's menu key arrive. The opaque paint attribute
    // holds because paintEvent covers the whole rect.
    explicit Canvas(CTessarinView* view) : m_view(view)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(80, 60);
        resize(PrintLayoutSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // PaintBacking runs first, so an image that is dirty or the wrong size is redrawn before
        // it is copied; the fill shows wherever the image does not reach.
        m_view->PaintBacking();
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        if (!m_view->m_backing.isNull())
            p.drawImage(0, 0, m_view->m_backing);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The widget's pixel size becomes the screen layout size, and OnSize lays out again and
        // marks the image dirty.
        m_view->OnSize(width(), height());
    }
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        // A hidden window keeps no image; the next paint builds it again at the widget's size.
        m_view->ReleaseBacking();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // The left-button state lets OnMouseMove start a cell highlight while dragging off a
        // pressed cell label.
        m_view->OnMouseMove(Logical(e), (e->buttons() & Qt::LeftButton) != 0);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Other buttons are not forwarded on press; the right button acts on release.
        if (e->button() == Qt::LeftButton)
            m_view->OnLButtonDown(Logical(e));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_view->OnLButtonUp(Logical(e));
        else if (e->button() == Qt::RightButton)
            m_view->OnRButtonUp(Logical(e));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_view->OnLButtonDblClk(Logical(e));
        else if (e->button() == Qt::MiddleButton)
            m_view->OnMButtonDblClk(Logical(e));
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // The right button's release opens the menus; only the keyboard's
        // menu key comes here.
        if (e->reason() != QContextMenuEvent::Mouse)
            m_view->OnContextMenu(m_view->DeviceToLogical(e->pos()));
    }

private:
    // Converts the widget pixel position to logical units by the zoom; at 200 %, pixel (50, 31)
    // becomes (25, 15).
    QPoint Logical(QMouseEvent* e) const { return m_view->DeviceToLogical(e->position().toPoint()); }
    CTessarinView* m_view;
};

// The diagram windows of one window area that hold a backing image. Nothing
// tells a window that others now cover it, so whenever the front window
// changes, or a diagram's window moves, changes its size or state, or the
// program is minimised, each of them is asked (once the change has settled)
// whether any of it still shows; those that show nothing give their image up.
class CTessarinView::CoverWatch : public QObject
{
public:
    // The watch of the area the window stands in; null outside a window area.
    static CoverWatch* Of(QWidget* canvas)
    {
        // Walks up the parents to the first QMdiArea. One watch per area is looked up by its
        // object name among the area's direct children; when none is found, a new one is made,
        // parented to the area, so every view in that area shares it.
        QMdiArea* area = nullptr;
        for (QWidget* w = canvas ? canvas->parentWidget() : nullptr; w && !area; w = w->parentWidget())
            area = qobject_cast<QMdiArea*>(w);
        if (!area)
            return nullptr;
        if (QObject* found = area->findChild<QObject*>(Name, Qt::FindDirectChildrenOnly))
            return static_cast<CoverWatch*>(found);
        return new CoverWatch(area);
    }

    void Hold(CTessarinView* view)
    {
        // The set ignores a repeated insert, so calling Hold on every resize of the image is
        // harmless. The filter goes on the nearest sub-window ancestor so that its own moves and
        // state changes schedule a check.
        m_held.insert(view);
        for (QWidget* w = view->m_widget; w; w = w->parentWidget())
            if (qobject_cast<QMdiSubWindow*>(w)) {
                w->installEventFilter(this);
                break;
            }
    }
    // The sub-window keeps its filter; Schedule does nothing once the set is empty.
    void Drop(CTessarinView* view) { m_held.erase(view); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The same filter serves the sub-windows and the top-level window, whose WindowStateChange
        // covers minimising.
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
        case QEvent::WindowStateChange:
            Schedule();
            break;
        default:
            break;
        }
        // Returning false lets every event go on to its target.
        return false;
    }

private:
    // Object name by which Of finds an area's existing watch.
    static constexpr const char* Name = "kvDiagramCoverWatch";

    explicit CoverWatch(QMdiArea* area) : QObject(area)
    {
        // Being the area's child, the watch is deleted along with it.
        setObjectName(Name);
        connect(area, &QMdiArea::subWindowActivated, this, [this] { Schedule(); });
        if (QWidget* top = area->window())
            top->installEventFilter(this);
    }

    void Schedule()
    {
        // Events arriving in one burst schedule a single check, and there is nothing to check
        // while no view is held.
        if (m_pending || m_held.empty())
            return;
        m_pending = true;
        // The zero-time timer runs after the pending move or restacking has been handled, so
        // visibleRegion reflects the new arrangement.
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            // Iterates a copy because ReleaseBacking calls Drop, which erases from m_held during
            // the loop.
            const std::vector<CTessarinView*> held(m_held.begin(), m_held.end());
            for (CTessarinView* view : held)
                if (!view->IsExposed())
                    view->ReleaseBacking();
        });
    }

    // Views are not owned; each view's destructor drops itself.
    std::unordered_set<CTessarinView*> m_held;
    bool m_pending = false;
};

CTessarinView::CTessarinView()
{
    // m_widget can become null when the frame deletes the canvas, which is why every use of it
    // below is checked.
    m_canvas = new Canvas(this);
    m_widget = m_canvas;
    SetWidget(m_canvas);
    // Message and command handlers are registered before the view receives anything.
    RegisterNotifications();
    RegisterCommands();
}

CTessarinView::~CTessarinView()
{
    // Dropped first, so a check still pending cannot call into a view that is being destroyed.
    if (m_coverWatch)
        m_coverWatch->Drop(this);
    // The window may already be gone with its frame; then nothing is left to delete.
    if (m_widget)
        delete m_widget.data();
    SetWidget(nullptr);
    // The graph is released while the view's other members, among them m_units whose address the
    // graph holds, still exist.
    m_graph.reset();
}

QWidget* CTessarinView::Widget() const
{
    return m_widget.data();
}

CTessarinDoc* CTessarinView::GetDocument() const
{
    // Null when there is no document or it is of another type; every caller checks for that.
    return dynamic_cast<CTessarinDoc*>(m_pDocument);
}

CMyText* CTessarinView::GetCellLabel(int j) const
{
    // Out-of-range indices, including negative ones, yield null.
    return j >= 0 && j < int(m_cellLabels.size()) ? m_cellLabels[size_t(j)].get() : nullptr;
}

CMyText* CTessarinView::GetSelectedTextItem() const
{
    // m_selectedText numbers items as TextItems does: 0 top, 1 bottom, n ≥ 2 cell label n − 2, so
    // 5 is cell label 3.
    if (m_selectedText == 0)
        return m_topText.get();
    if (m_selectedText == 1)
        return m_bottomText.get();
    return GetCellLabel(m_selectedText - 2);
}

std::vector<CMyText*> CTessarinView::TextItems() const
{
    // The order is top, bottom, then the cell labels. Callers take an index ≥ 2 as cell index − 2,
    // which holds once OnInitialUpdate has created both header texts.
    std::vector<CMyText*> items;
    if (m_topText)
        items.push_back(m_topText.get());
    if (m_bottomText)
        items.push_back(m_bottomText.get());
    for (const auto& label : m_cellLabels)
        items.push_back(label.get());
    return items;
}

// ---------------------------------------------------------------------------
// Set-up

void CTessarinView::OnInitialUpdate()
{
    // RecalcLayout clamps the zoom before anything is laid out.
    CView::OnInitialUpdate();
    RecalcLayout();
    CTessarinDoc* doc = GetDocument();
    // Without a header no texts or graph are made, and every handler that checks m_graph then does
    // nothing.
    if (!doc || !doc->GetHeader())
        return;
    CAkkuDataHd* header = doc->GetHeader();

    m_topText = std::make_unique<CMyText>(this);
    m_topText->SetOwner(m_widget.data());
    // Header buffer 1 feeds the top text and buffer 2 the bottom one.
    m_topText->SetText(header->GetTextBuffer(1), TextMaxLength);
    m_bottomText = std::make_unique<CMyText>(this);
    m_bottomText->SetOwner(m_widget.data());
    m_bottomText->SetText(header->GetTextBuffer(2), TextMaxLength);

    m_cellLabels.clear();
    for (int i = 0; i < CellLabelCount; ++i) {
        auto label = std::make_unique<CMyText>(this);
        label->SetOwner(m_widget.data());
        label->SetText(header->GetCellLabelBuffer(i), TextMaxLength);
        // A label is bold when its cell's pen is wider than 1, matching the curve it names.
        label->SetBold(DiagramCellPenSizes[size_t(i)] > 1);
        label->SetColor(DiagramCellColors[size_t(i)]);
        label->SetFrame(true);
        label->OfferFrame(true);
        m_cellLabels.push_back(std::move(label));
    }

    // The curve selection of the pack, of the pack about to be recorded, or
    // Voltage and Current alone.
    CCrvSelDlgXfer selection;
    const int pack = doc->GetPackNumber();
    // Pack numbers 1 to 3 index the selections, so pack 2 uses entry 1.
    if (pack >= 1 && pack <= 3) {
        selection = CurrentCurveSelections[size_t(pack - 1)];
    } else if (NewPackNumber >= 1 && NewPackNumber <= 3) {
        selection = CurrentCurveSelections[size_t(NewPackNumber - 1)];
    } else {
        selection.Clear();
        selection.SetBasicFlags();
    }
    const std::array<uint8_t, 11> grid = GridDefaults();
    // Kind flags 2 and 4 and the grid defaults shape the units the graph will draw.
    m_units = BuildDiagramUnits(selection, ViewKindFlag(2), ViewKindFlag(4), grid.data());

    // The graph receives the address of m_units, which is why the units live as a member of the
    // view.
    m_graph = std::make_unique<CAkkuGraph>(this, &m_units, pack, 0);
    m_graph->SetTimebase(header->GetTimebase());
    // Existing rows are fed before the first layout, so the fitted axes already span them.
    RefeedAll();
    LayoutItems(m_screenLayout.width(), m_screenLayout.height());
    Invalidate(true);
}

void CTessarinView::RefeedAll()
{
    CTessarinDoc* doc = GetDocument();
    if (!m_graph || !doc)
        return;
    // Each record is fed with its own index, so a record that returns null leaves a gap rather
    // than shifting the rows after it. The fit axes are updated after every row.
    const int count = doc->GetRecordCount();
    for (int i = 0; i < count; ++i) {
        if (const CAkkuDataRef record = doc->GetRecord(i)) {
            m_graph->FeedRow(i, record->GetRow());
            m_graph->UpdateFitAxes();
        }
    }
}

void CTessarinView::RegisterNotifications()
{
    // The new row's index travels in LPARAM; that row alone is drawn, by OnRowAdded.
    OnMessage(WM_DOC_ROW_ADDED, [this](WPARAM, LPARAM index) -> LRESULT {
        OnRowAdded(int(index));
        return 0;
    });
    auto invalidate = [this](WPARAM, LPARAM) -> LRESULT {
        Invalidate(true);
        return 0;
    };
    // 1031 is defined nowhere; it invalidates like its neighbours.
    OnMessage(WM_DOC_ROW_DELETED, invalidate);
    OnMessage(WM_USER + 7, invalidate);
    OnMessage(WM_DOC_HEADER_CHANGED, invalidate);
    // After a clear the axes start over before the full redraw.
    OnMessage(WM_DOC_CLEARED, [this](WPARAM, LPARAM) -> LRESULT {
        if (m_graph)
            m_graph->ResetAxes();
        Invalidate(true);
        return 0;
    });
    OnMessage(WM_DOC_TIMEBASE_CHANGED, [this](WPARAM, LPARAM) -> LRESULT {
        // The new time base is read from the header, so the axes match the document.
        if (m_graph && GetDocument() && GetDocument()->GetHeader())
            m_graph->SetTimebase(GetDocument()->GetHeader()->GetTimebase());
        Invalidate(true);
        return 0;
    });
    OnMessage(WM_DOC_REDRAW, [this](WPARAM, LPARAM lParam) -> LRESULT {
        // Invalidate ignores its flag, so every WM_DOC_REDRAW redraws in full.
        Invalidate(lParam == 0);
        return 0;
    });
}

// ---------------------------------------------------------------------------
// Layout and painting

QPoint CTessarinView::DeviceToLogical(QPoint device) const
{
    // Flooring maps each pixel to the logical unit that contains it: at 150 %, device x 100 gives
    // 66.67, which becomes 66.
    const double z = m_zoom / 100.0;
    return QPoint(int(std::floor(device.x() / z)), int(std::floor(device.y() / z)));
}

QPoint CTessarinView::LogicalToDevice(QPoint logical) const
{
    // Rounds, so it is not an exact inverse of DeviceToLogical: at 150 %, logical 66 becomes
    // device 99.
    const double z = m_zoom / 100.0;
    return QPoint(int(std::lround(logical.x() * z)), int(std::lround(logical.y() * z)));
}

void CTessarinView::RecalcLayout()
{
    // Scale to fit: the logical size is the client size, no scroll bars.
    m_zoom = std::clamp(m_zoom, 25, 1000);
    Invalidate(true);
}

void CTessarinView::OnSize(int cx, int cy)
{
    // The stored size is what OnDraw lays out on screen; printing changes the layout, and
    // OnEndPrinting restores it from the widget.
    m_screenLayout = QSize(cx, cy);
    LayoutItems(cx, cy);
    Invalidate(true);
}

void CTessarinView::LayoutItems(int cx, int cy, int printHeaderBottom)
{
    if (!m_graph)
        return;
    // The graph is laid out first because the text rects below depend on its margins and label
    // positions.
    m_graph->Layout(cx, cy);
    const CAkkuWinPos& pos = *m_graph;
    // A header text is as high as its lines, as far as the room between the
    // window's edge and the axes' labels goes: the lines beyond (in a window
    // of little height, all) are left out rather than written over the
    // labels.
    auto linesHeight = [](const CMyText& text, int room) { return text.GetLinesHeightWithin(text.GetText(), room); };
    if (m_topText) {
        LRect r;
        r.left = pos.textSideMarginLeft;
        r.top = pos.textOffset;
        r.right = cx - pos.textSideMarginRight;
        int room = m_graph->GetLabelsTop() - r.top;
        // On paper the header's centred lines follow the top text's first
        // line down; they keep their room above the labels.
        if (printHeaderBottom > 0)
            room -= printHeaderBottom - (r.top + m_topText->GetTextHeight());
        r.bottom = pos.textOffset + linesHeight(*m_topText, room);
        m_topText->SetRect(r);
    }
    if (m_bottomText) {
        LRect r;
        r.left = pos.textSideMarginLeft;
        r.right = cx - pos.textSideMarginRight;
        r.bottom = cy - pos.textOffset;
        // The bottom edge is fixed and the text grows upward, at most as far as the bottom of the
        // axes' labels.
        r.top = r.bottom - linesHeight(*m_bottomText, r.bottom - m_graph->GetLabelsBottom());
        m_bottomText->SetRect(r);
    }

    // Cell labels beside the right end of the plot, spread over its height.
    int shown = 0;
    const CAkkuDataHd* header = GetDocument() ? GetDocument()->GetHeader() : nullptr;
    bool present[CellLabelCount] = {};
    for (int j = 0; j < CellLabelCount; ++j) {
        // A cell label counts as present when the header holds a value for that cell.
        present[j] = header && HasValue(header->m_cells[j]);
        shown += present[j] ? 1 : 0;
    }
    // With fewer than two present labels they are spread over all CellLabelCount slots; otherwise
    // the height is divided among the present ones. For example, eight present over a height of
    // 400 gives d = 50.
    const int spacing = shown < 2 ? CellLabelCount : shown;
    const double d = (cy - pos.bottomMargin - pos.topMargin) / spacing;
    // Labels start 1.5 time-axis overhangs in from the right margin.
    const int x0 = static_cast<int>(pos.rightMargin - 1.5 * pos.timeAxisOverhang);
    for (int j = 0; j < int(m_cellLabels.size()); ++j) {
        CMyText& label = *m_cellLabels[size_t(j)];
        const int y = static_cast<int>((cy - pos.topMargin) - j * d);
        const int b = label.IsBold() ? 1 : 0;
        const QSize extent = label.GetTextExtent();
        const int h = extent.height();
        const int w = extent.width();
        LRect r;
        // The rect is vertically centred on y, widened by one unit on each side for a bold label,
        // and padded by 6 on the right.
        r.left = cx - x0 - b;
        r.top = y - b - h / 2;
        r.right = cx + w + b - x0 + 6;
        r.bottom = y + h / 2 + b;
        label.SetRect(r);
        // Only labels whose index fits among the spacing slots can show; a present label at a
        // higher index stays hidden.
        label.SetVisible(present[j] && j < spacing);
        label.SetColor(m_graph->GetCellColor(j));
    }
}

void CTessarinView::OnDraw(QPainter& dc, QSize layout, bool screen)
{
    CTessarinDoc* doc = GetDocument();
    if (!doc || !doc->GetHeader() || !m_graph)
        return;
    // While a page is being printed the graph is in print mode with the page's layout, so a screen
    // draw is deferred and m_repaintPending records it.
    if (m_printing && screen) {
        m_repaintPending = true;
        return;
    }
    // Layout is redone on every draw, for the screen size or for the print layout below the
    // printed header.
    LayoutItems(layout.width(), layout.height(), screen ? 0 : DiagramPrint::PrintHeaderBottom(doc));
    for (CMyText* item : TextItems())
        item->Draw(dc);
    m_graph->DrawFrame(dc, false);
    DrawCurves(dc);
}

void CTessarinView::DrawCurves(QPainter& dc)
{
    CTessarinDoc* doc = GetDocument();
    const CPackRows& records = doc->GetRecordList();
    dc.save();
    dc.setBrush(Qt::NoBrush);
    // Mode 1 hands all records to the graph in one call; a middle double click toggles the mode.
    if (m_drawingMode == 1) {
        m_graph->DrawAllRecords(dc, records);
    } else {
        // Axis by axis: each curve with its own pen, a cell curve with its
        // cell's colour and width, the highlighted cell copied over the rest.
        for (int slot = 1; slot < m_graph->GetAxisCount(); ++slot) {
            CYAxis* axis = m_graph->GetAxis(slot);
            if (!axis)
                continue;
            const int n = axis->GetValueCount();
            // std::max makes an axis with no values still take one pass with its own pen.
            for (int j = 0; j < std::max(1, n); ++j) {
                if (n <= 1) {
                    dc.setPen(axis->GetPen());
                    // This raster operation combines the source with the pixels already drawn (a
                    // bitwise AND), so where curves cross their colours mix; the highlighted cell
                    // is drawn with SourceOver and keeps its own colour.
                    dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
                } else {
                    dc.setPen(QPen(ColorFromRef(m_graph->GetCellColor(j)), m_graph->GetCellPenSize(j)));
                    dc.setCompositionMode(j == m_graph->GetHighlight() ? QPainter::CompositionMode_SourceOver
                                                                        : QPainter::RasterOp_SourceAndDestination);
                }
                m_graph->DrawAllRecords(dc, records, slot, j);
            }
        }
    }
    // Restoring leaves the caller's pen, brush and composition mode untouched.
    dc.restore();
}

std::unique_ptr<QPainter> CTessarinView::BackingPainter()
{
    // No painter is returned while the image is missing or dirty, because the coming full repaint
    // draws everything anyway; incremental drawers then skip their drawing.
    if (m_backing.isNull() || m_backingDirty)
        return nullptr;
    auto p = std::make_unique<QPainter>(&m_backing);
    p->setRenderHint(QPainter::Antialiasing, false);
    const double z = m_zoom / 100.0;
    // Same scale as PaintBacking, so logical coordinates land where the full paint puts them.
    p->scale(z, z);
    return p;
}

void CTessarinView::PaintBacking()
{
    if (!m_widget)
        return;
    const QSize size = m_widget->size();
    if (m_backing.size() != size) {
        // The image is sized in widget pixels, at least 1×1. A new size marks it dirty and
        // registers the view with its area's watch.
        m_backing = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        m_backingDirty = true;
        if (!m_coverWatch)
            m_coverWatch = CoverWatch::Of(m_widget);
        if (m_coverWatch)
            m_coverWatch->Hold(this);
    }
    if (!m_backingDirty)
        return;
    // The image stays dirty while printing, so the first paint afterwards draws it.
    if (m_printing) {
        m_repaintPending = true;
        return;
    }
    m_backingDirty = false;
    // Each full repaint clears to the system window colour and then draws at the zoom's scale.
    m_backing.fill(ColorFromRef(SystemWindowColor()));
    QPainter p(&m_backing);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double z = m_zoom / 100.0;
    p.scale(z, z);
    OnDraw(p, m_screenLayout, true);
}

void CTessarinView::UpdateNow()
{
    // Brings the image up to date at once, without waiting for a paint event.
    PaintBacking();
}

void CTessarinView::ReleaseBacking()
{
    // Freeing the image and marking it dirty means the next PaintBacking builds it again and holds
    // the view in the watch again.
    m_backing = QImage();
    m_backingDirty = true;
    if (m_coverWatch)
        m_coverWatch->Drop(this);
    // What the screen keeps of the window may miss what arrives meanwhile:
    // it is painted anew as soon as it shows again.
    if (m_widget)
        m_widget->update();
}

bool CTessarinView::IsExposed() const
{
    // Exposed means shown, its top-level window not minimised, and some part not covered by other
    // widgets.
    return m_widget && m_widget->isVisible() && !m_widget->window()->isMinimized() &&
           !m_widget->visibleRegion().isEmpty();
}

void CTessarinView::Invalidate(bool)
{
    // Every repaint starts from a cleared image: what an invalidation
    // without erasing would leave behind is drawn again anyway.
    m_backingDirty = true;
    if (m_widget)
        m_widget->update();
}

void CTessarinView::InvalidateRect(const LRect&, bool erase)
{
    // The rect is ignored: the whole image is redrawn.
    Invalidate(erase);
}

void CTessarinView::OnRowAdded(int index)
{
    CTessarinDoc* doc = GetDocument();
    if (!m_graph || !doc)
        return;
    const CAkkuDataRef record = doc->GetRecord(index);
    if (!record)
        return;
    const CAkkuDataClw clw = record->GetRow();
    const double* row = clw.col;
    m_graph->FeedRow(index, row);
    m_graph->UpdateFitAxes();
    // When the graph reports that a full redraw is pending, the single segment is not drawn here.
    if (m_graph->IsFullRedrawPending())
        return;
    // Records are numbered from 1, so the second record draws the first segment.
    if (auto p = BackingPainter()) {
        p->setBrush(Qt::NoBrush);
        m_graph->DrawRecord(p.get(), row, index + 1, true, 1, 0);
        p.reset();
        if (m_widget)
            m_widget->update();
    }
}

// ---------------------------------------------------------------------------
// Mouse

int CTessarinView::HitTextItem(QPoint point) const
{
    // Returns the index, in TextItems order, of the first visible item containing the point, or
    // −1.
    const std::vector<CMyText*> items = TextItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->IsVisible() && items[i]->GetRect().Contains(point))
            return int(i);
    return -1;
}

void CTessarinView::OnMouseMove(QPoint point, bool leftDown)
{
    if (!m_graph)
        return;
    {
        // The cursor tracking draws into the image only when it is clean; the painter ends at the
        // closing brace, before update.
        auto dc = BackingPainter();
        m_graph->TrackCursor(dc.get(), point);
    }
    const std::vector<CMyText*> items = TextItems();
    int hit = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        // The first text item that claims the move stops the search.
        if (items[i]->OnMouseMove(point)) {
            hit = int(i);
            break;
        }
    }
    if (hit >= 0) {
        // Example: hit 4 is cell label 2. Dragging with the left button from a pressed cell label
        // highlights that cell if nothing is highlighted yet.
        const int cell = hit - 2;
        if (cell >= 0 && items[size_t(hit)]->IsPressed() && !m_graph->HasHighlight() && leftDown)
            m_graph->SetHighlight(cell);
    } else {
        if (m_graph->HasHighlight())
            m_graph->SetHighlight(-1);
        auto dc = BackingPainter();
        // A true result means the cursor lies where values can be read, and the info pane is
        // refreshed.
        if (m_graph->OnMouseMove(point, dc.get()))
            ShowCursorValues(point);
    }
    // Shows whatever was drawn into the image during this move.
    if (m_widget)
        m_widget->update();
}

void CTessarinView::OnLButtonDown(QPoint point)
{
    if (!m_graph)
        return;
    const std::vector<CMyText*> items = TextItems();
    for (size_t i = 0; i < items.size(); ++i) {
        // The pressed item becomes the selected text, and pressing a cell label highlights its
        // cell until release.
        if (items[i]->OnLButtonDown(point)) {
            m_selectedText = int(i);
            if (i >= 2)
                m_graph->SetHighlight(int(i) - 2);
            return;
        }
    }
    m_graph->OnLButtonDown(point);
}

void CTessarinView::OnLButtonUp(QPoint point)
{
    if (!m_graph)
        return;
    const std::vector<CMyText*> items = TextItems();
    for (size_t i = 0; i < items.size(); ++i) {
        // Releasing on a cell label ends its highlight.
        if (items[i]->OnLButtonUp(point)) {
            m_selectedText = int(i);
            if (i >= 2)
                m_graph->SetHighlight(-1);
            return;
        }
    }
    {
        // The graph finishes its drag, drawing into the image when it is clean.
        auto dc = BackingPainter();
        m_graph->OnLButtonUp(dc.get());
    }
    if (m_graph->HasHighlight())
        m_graph->SetHighlight(-1);
    if (m_widget)
        m_widget->update();
}

void CTessarinView::OnLButtonDblClk(QPoint point)
{
    if (!m_graph)
        return;
    // Only the top and bottom texts are edited by a double click.
    CMyText* texts[] = {m_topText.get(), m_bottomText.get()};
    for (int i = 0; i < 2; ++i) {
        CMyText* t = texts[i];
        if (t && t->IsVisible() && t->GetRect().Contains(point)) {
            // CommitHeader gets 0 for the top text and 1 for the bottom one, the same numbering as
            // m_selectedText.
            if (t->EditText() && GetDocument())
                GetDocument()->CommitHeader(i);
            return;
        }
    }
    // The graph reports true when its change needs a redraw.
    if (m_graph->OnLButtonDblClk(point))
        Invalidate(true);
}

void CTessarinView::OnRButtonUp(QPoint point)
{
    if (!m_graph)
        return;
    const int hit = HitTextItem(point);
    if (hit >= 0) {
        // The menu's commands act on the item whose menu it is.
        m_selectedText = hit;
        TextItems()[size_t(hit)]->OnRButtonUp(point);
        return;
    }
    m_graph->OnRButtonUp(point);
}

void CTessarinView::OnMButtonDblClk(QPoint)
{
    // The next paint draws in the other mode.
    m_drawingMode = m_drawingMode ? 0 : 1;
}

void CTessarinView::OnContextMenu(QPoint)
{
    // Only in admin mode does the menu key open the diagram menu, by way of the ID_MENU_DIAGRAM
    // command; the point is not used.
    if (AdminMode && m_graph)
        OnCmdMsg(ID_MENU_DIAGRAM, nullptr);
}

// ---------------------------------------------------------------------------
// Cursor values

void CTessarinView::ShowCursorValues(QPoint point)
{
    CTessarinDoc* doc = GetDocument();
    if (!m_graph || !doc || !m_graph->GetAxis(0))
        return;
    CYAxis* time = m_graph->GetAxis(0);
    // The cursor is made relative to the time axis's rect before converting pixels to a time.
    const double cursorTime =
        time->PixelToValue(point - QPoint(time->GetRect().left, time->GetRect().top));

    // The first record at or after the cursor time.
    const CAkkuDataClw* found = nullptr;
    CAkkuDataClw foundRow;
    const CPackRecordStore& records = doc->GetRecordList();
    if (!records.empty()) {
        const CAkkuDataClw first = records.front()->GetRow();
        const CTimebase tb = m_graph->GetTimebase();
        // Seconds are searched when the first record has them, ticks otherwise. For ticks, the
        // cursor time is divided by the time base and rounded: 125 s at 10 s per tick gives
        // floor(12.5 + 0.5) = 13.
        const bool bySeconds = first.HasTimeSec();
        const int column = bySeconds ? CAkkuDataClw::ColTimeSec : CAkkuDataClw::ColTicks;
        double target = cursorTime;
        if (!bySeconds && tb.GetSeconds() > 0)
            target = std::floor(cursorTime / tb.GetSeconds() + 0.5);
        // A cursor before the first record finds nothing, and the rows then show no values.
        // Otherwise the scan takes the first record whose time is at or after the target.
        if (HasValue(first.col[column]) && target >= first.col[column]) {
            for (const CAkkuDataRef r : records) {
                const double t = r->GetColumn(column);
                if (HasValue(t) && t >= target) {
                    // GetRow returns a copy, which foundRow keeps alive for the pointer.
                    foundRow = r->GetRow();
                    found = &foundRow;
                    break;
                }
            }
        }
    }

    // The cell row count is the header's cell count when at least 8, else 7. A found record's
    // cellSlots replaces it when at least 7. With no slots, the number of valued cell columns
    // replaces it when at least 7 (six header cells and ten values give 10). It is capped at 14.
    int cellRows = doc->GetHeader() && doc->GetHeader()->GetCellCount() >= 8 ? doc->GetHeader()->GetCellCount() : 7;
    if (found) {
        int withValue = 0;
        for (int c = 0; c < 14; ++c)
            withValue += HasValue(found->col[CAkkuDataClw::ColCell1 + c]) ? 1 : 0;
        if (found->cellSlots >= 7)
            cellRows = found->cellSlots;
        else if (found->cellSlots == 0 && withValue >= 7)
            cellRows = withValue;
    }
    cellRows = std::min(cellRows, 14);

    const std::vector<CursorInfoRow> rows = m_graph->CursorRows(point, found, cellRows);
    CAkkuInfo info;
    // At most CAkkuInfo::Count rows are shown.
    for (size_t i = 0; i < rows.size() && int(i) < CAkkuInfo::Count; ++i) {
        CAkkuInfo::Entry& e = info[int(i)];
        e.divisor = rows[i].divisor;
        e.color = rows[i].color;
        // A row without a value still names its quantity; its value reads "---".
        e.valid = true;
        e.value = rows[i].valid ? rows[i].value : NoValueMarkerD;
        // In language 1, captions beginning with "Uc" are shown with "Uz" instead, so "Uc3" reads
        // "Uz3".
        info.SetCaption(int(i), kv::LanguageIndex() == 1 && rows[i].caption.startsWith(QStringLiteral("Uc"))
                                    ? QStringLiteral("Uz") + rows[i].caption.mid(2)
                                    : rows[i].caption);
    }
    // The table carries the diagram's time base for the time's minutes form.
    info.timebase = m_graph->GetTimebase();
    ::ShowCursorInfo(info);
}

bool CTessarinView::CursorPaneVisible() const
{
    return CursorInfoPaneShown();
}

void CTessarinView::SetCursorCaption(const QString* caption)
{
    SetCursorPaneCaption(caption);
}

void CTessarinView::SetCursorInfo(const std::vector<CursorInfoRow>& rows, double timebaseSeconds)
{
    // Nothing is built when there is neither a pane nor a target. Unlike ShowCursorValues, each
    // row's validity is passed on as it stands.
    if (!CursorInfoPane && !CursorInfoTarget)
        return;
    CAkkuInfo info;
    for (size_t i = 0; i < rows.size() && int(i) < CAkkuInfo::Count; ++i) {
        CAkkuInfo::Entry& e = info[int(i)];
        e.divisor = rows[i].divisor;
        e.color = rows[i].color;
        e.valid = rows[i].valid;
        e.value = rows[i].value;
        info.SetCaption(int(i), rows[i].caption);
    }
    info.timebase = CTimebase(timebaseSeconds);
    SetCursorPaneInfo(info);
}

void CTessarinView::SetCursorShape(Qt::CursorShape shape)
{
    if (m_widget)
        m_widget->setCursor(shape);
}

// ---------------------------------------------------------------------------
// Menus and dialogs

int CTessarinView::PopupMenu(const MenuModel& model, QPoint logical)
{
    QMenu menu(m_widget.data());
    // The recursive fill builds nested submenus; command items are tied to this view's command
    // routing by AddCommandItem.
    std::function<void(QMenu&, const MenuModel&)> fill = [&](QMenu& m, const MenuModel& items) {
        for (const MenuItem& item : items) {
            if (item.separator) {
                m.addSeparator();
                continue;
            }
            if (!item.submenu.empty()) {
                fill(*m.addMenu(item.text), item.submenu);
                continue;
            }
            kv::AddCommandItem(m, *this, UINT(item.id), item.text, item.enabled, item.checked);
        }
    };
    fill(menu, model);
    // The logical point goes through the zoom to widget pixels, then to screen coordinates.
    const QPoint global = m_widget ? m_widget->mapToGlobal(LogicalToDevice(logical)) : LogicalToDevice(logical);
    return int(kv::RunCommandMenu(menu, global));
}

void CTessarinView::RouteCommand(int id)
{
    OnCmdMsg(UINT(id), nullptr);
}

bool CTessarinView::EditMinMax(double& low, double& high, double divisor)
{
    // Dialogs below are parented to the canvas so they open over this window.
    return ViewDialogService().EditMinMax(low, high, divisor, m_widget.data());
}

bool CTessarinView::ChooseColor(COLORREF& color)
{
    return FontColorDialogService().ChooseColor(m_widget.data(), color);
}

bool CTessarinView::EditCurveSelection(CCrvSelDlgXfer& record, int output)
{
    CCrvSelDlg dialog(m_widget.data(), record, output, ViewKindFlag(2));
    return dialog.DoModal() == IDOK;
}

int CTessarinView::EditRanges(int* rangeIndices, AxisDefinition* definitions, int quantities, int ranges,
                              int output, bool& asDefault)
{
    return ViewDialogService().EditRanges(rangeIndices, definitions, quantities, ranges, output, asDefault,
                                          m_widget.data());
}

bool CTessarinView::EditText(QString& text, int maxLength)
{
    return ViewDialogService().EditText(text, maxLength, m_widget.data());
}

void CTessarinView::SendRedrawToViews()
{
    // Sending through the document redraws every view of it; without a document only this view
    // redraws.
    if (CTessarinDoc* doc = GetDocument())
        doc->SendToViews(WM_DOC_REDRAW, 0);
    else
        Invalidate(true);
}

void CTessarinView::OpenAxisMenu(int index)
{
    if (!m_graph)
        return;
    // Index 0 is the time axis and 1 to 8 the Y axes; the menu is the one of the axis just
    // selected.
    m_graph->SetSelectedAxis(index);
    m_graph->ShowSelectedAxisMenu();
}

void CTessarinView::OnCommandSelectedText(UINT id)
{
    CMyText* text = GetSelectedTextItem();
    if (!text || !m_graph)
        return;
    switch (id) {
    case ID_TEXT_EDIT:
        // The header is committed with m_selectedText as its index, so a cell label's commit uses
        // 2 or more.
        if (text->EditText() && GetDocument())
            GetDocument()->CommitHeader(m_selectedText);
        break;
    case ID_TEXT_FONT:
        // Only a font change that was applied triggers a redraw.
        if (text->OnFont())
            Invalidate(true);
        break;
    case ID_TEXT_COLOR:
        text->OnColor();
        break;
    case ID_TEXT_FRAME:
        text->ToggleFrame();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Commands

void CTessarinView::RegisterCommands()
{
    OnCommandId(ID_FILE_PRINT, [this] { OnFilePrint(); });
    OnCommandId(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    OnCommandId(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    OnCommandId(ID_VIEW_REDRAW, [this] {
        RecalcLayout();
        Invalidate(true);
    });

    // Commands of the selected axis and the whole diagram go to the diagram.
    auto toGraph = [this](UINT id) {
        if (m_graph)
            m_graph->OnCommand(int(id));
    };
    for (UINT id : {UINT(ID_AXIS_MINMAX), UINT(ID_AXIS_PERCENT), UINT(ID_AXIS_COLOR), UINT(ID_AXIS_GRID),
                    UINT(ID_AXIS_HIDE), UINT(ID_AXIS_DELETE), UINT(ID_GRAPH_HIDE_ALL_BUT_FIRST),
                    UINT(ID_GRAPH_SHOW_ALL), UINT(ID_GRAPH_PROPERTIES)})
        OnCommandId(id, [toGraph, id] { toGraph(id); });
    OnCommandRange(ID_AXIS_RANGE_A, ID_AXIS_RANGE_F, toGraph);
    OnCommandRange(ID_GRAPH_FIT_ALL, ID_GRAPH_RANGE_F_ALL, toGraph);
    // The graph decides enabling and check state for the per-axis ranges.
    OnUpdateCommandRange(ID_AXIS_RANGE_A, ID_AXIS_RANGE_F, [this](CCmdUI* ui) {
        bool enabled = false, checked = false;
        if (m_graph)
            m_graph->UpdateCommand(int(ui->m_nID), enabled, checked);
        ui->Enable(enabled);
        ui->SetCheck(checked ? 1 : 0);
    });
    OnUpdateCommandRange(ID_GRAPH_FIT_ALL, ID_GRAPH_RANGE_F_ALL, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        // Always enabled; checked when the graph reports that range for all axes, with the first
        // id giving index 0.
        ui->SetCheck(m_graph && m_graph->IsRangeAll(int(ui->m_nID) - ID_GRAPH_FIT_ALL) ? 1 : 0);
    });

    OnCommandId(ID_AXIS_FIT, [this] {
        if (!m_graph)
            return;
        // Fitting turns normalisation off first. Other views are told to redraw only when a
        // selected axis existed before the command.
        m_graph->SetNormalize(0, false);
        const bool exists = m_graph->GetAxis(m_graph->GetSelectedAxis()) != nullptr;
        m_graph->OnCommand(ID_AXIS_FIT);
        if (exists)
            SendRedrawToViews();
    });
    OnCommandId(ID_AXIS_INFO, [this] {
        CTessarinDoc* doc = GetDocument();
        if (m_graph && doc && ViewDialogService().EditPackInfo(*doc, m_widget.data()))
            doc->CommitHeader(0);
    });
    OnCommandId(ID_AXIS_STANDARDIZE, [this] {
        if (!m_graph)
            return;
        const double factor = m_graph->GetNormalizeFactor();
        // The dialog shows the reciprocal of the factor, so a factor of 0.25 reads as 4; a factor
        // of 0 shows as 0.
        double value = factor != 0 ? 1.0 / factor : 0.0;
        if (!ViewDialogService().EditStandardization(value, m_widget.data()))
            return;
        m_graph->SetNormalize(0, false);
        // Entering 0 leaves normalisation off; any other value sets the factor to its reciprocal.
        if (value != 0)
            m_graph->SetNormalize(1.0 / value, true);
        SendRedrawToViews();
    });
    OnCommandId(ID_AXIS_CELLCOLOR, [this] {
        CTessarinDoc* doc = GetDocument();
        if (!m_graph || !doc)
            return;
        const int cells = doc->GetHeader() ? doc->GetHeader()->GetCellCount() : 0;
        // The dialog offers the header's cell count, capped at CellLabelCount, or 7 when that
        // count is zero.
        const int count = cells > 0 ? std::min(cells, CellLabelCount) : 7;
        COLORREF colors[CellLabelCount];
        m_graph->GetCellColors(colors);
        if (!ViewDialogService().EditCellColors(colors, count, kv::LoadString(kv::resources::IDS_CELL_COLORS),
                                                kv::LoadString(kv::resources::IDS_CELL_PREFIX),
                                                m_widget.data()))
            return;
        // The edited colours go to the graph, and the labels take theirs back from it so the two
        // stay alike.
        m_graph->SetCellColors(colors);
        for (int j = 0; j < int(m_cellLabels.size()); ++j)
            m_cellLabels[size_t(j)]->SetColor(m_graph->GetCellColor(j));
        SendRedrawToViews();
    });
    OnCommandRange(ID_GRAPH_ADD_PACK1, ID_GRAPH_ADD_PACK1 + 2, [this](UINT id) {
        CTessarinDoc* doc = GetDocument();
        // Ids map to packs 1 to 3, and only the graph's own pack is accepted.
        const int n = int(id) - ID_GRAPH_ADD_PACK1 + 1;
        if (!m_graph || !doc || n != m_graph->GetPack())
            return;
        if (!m_graph->AddPackCurves(n))
            return;
        // After curves are added, totals are recomputed and every row is fed again so the new
        // curves have data; then the fit axes are refitted.
        doc->RecomputeTotals();
        RefeedAll();
        m_graph->FitAllFitAxes();
        Invalidate(true);
    });
    OnUpdateCommandRange(ID_GRAPH_ADD_PACK1, ID_GRAPH_ADD_PACK1 + 2, [this](CCmdUI* ui) {
        ui->Enable(m_graph && int(ui->m_nID) - ID_GRAPH_ADD_PACK1 + 1 == m_graph->GetPack());
    });

    // Text commands act on whichever item m_selectedText names.
    for (UINT id : {UINT(ID_TEXT_EDIT), UINT(ID_TEXT_FONT), UINT(ID_TEXT_COLOR), UINT(ID_TEXT_FRAME)})
        OnCommandId(id, [this, id] { OnCommandSelectedText(id); });
    OnUpdateCommandId(ID_TEXT_FRAME, [this](CCmdUI* ui) {
        CMyText* text = GetSelectedTextItem();
        ui->Enable(TRUE);
        ui->SetCheck(text && text->HasFrame() ? 1 : 0);
    });

    // Zooming is not offered; its accelerator only beeps.
    OnCommandId(ID_ZOOM_IN, [] {});
    OnCommandId(ID_ZOOM_OUT, [] {});
    OnCommandId(ID_ZOOM_DIALOG, [] { MessageBeep(MB_ICONASTERISK); });
    OnUpdateCommandRange(ID_ZOOM_IN, ID_ZOOM_DIALOG, [](CCmdUI* ui) { ui->Enable(FALSE); });

    OnCommandRange(ID_MENU_TOP_TEXT, ID_MENU_BOTTOM_TEXT, [this](UINT id) {
        // These menu commands select the top or bottom text first, so the commands of its menu act
        // on it.
        m_selectedText = id == ID_MENU_TOP_TEXT ? 0 : 1;
        if (CMyText* text = GetSelectedTextItem())
            text->ShowMenuAtRect();
    });
    OnCommandId(ID_MENU_DIAGRAM, [this] {
        if (m_graph)
            m_graph->ShowContextMenu(QPoint(m_graph->GetPlotRect().left, m_graph->GetPlotRect().top));
    });
    OnUpdateCommandId(ID_MENU_DIAGRAM, [this](CCmdUI* ui) { ui->Enable(m_graph != nullptr); });
    OnCommandId(ID_MENU_TIME_AXIS, [this] { OpenAxisMenu(0); });
    OnUpdateCommandId(ID_MENU_TIME_AXIS, [this](CCmdUI* ui) { ui->Enable(m_graph && m_graph->GetAxis(0)); });
    // Y1 to Y8 map to axes 1 to 8, each enabled only when that axis exists.
    OnCommandRange(ID_MENU_Y1_AXIS, ID_MENU_Y8_AXIS, [this](UINT id) { OpenAxisMenu(int(id - ID_MENU_Y1_AXIS) + 1); });
    OnUpdateCommandRange(ID_MENU_Y1_AXIS, ID_MENU_Y8_AXIS, [this](CCmdUI* ui) {
        ui->Enable(m_graph && m_graph->GetAxis(int(ui->m_nID - ID_MENU_Y1_AXIS) + 1));
    });
}

// ---------------------------------------------------------------------------
// Printing

void CTessarinView::OnBeginPrinting()
{
    // From here the graph draws for paper, and screen drawing is deferred until OnEndPrinting.
    m_printing = true;
    if (m_graph)
        m_graph->SetPrinting(true);
}

void CTessarinView::OnEndPrinting()
{
    m_printing = false;
    if (m_graph)
        m_graph->SetPrinting(false);
    if (m_widget)
        m_screenLayout = m_widget->size();
    LayoutItems(m_screenLayout.width(), m_screenLayout.height());
    // The print layout moved the axes: the screen image is drawn anew.
    m_repaintPending = false;
    Invalidate(true);
}

QImage CTessarinView::RenderPrintPage(QSize pixels, const QDateTime& printTime)
{
    // The page is painted on white, and PageTransform maps the PrintLayoutSize logical area onto
    // the given pixels.
    QImage page(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setTransform(DiagramPrint::PageTransform(pixels, PrintLayoutSize));
    // The header's centred lines stand below the top text's lines.
    int below = 0;
    if (m_graph && m_topText) {
        LayoutItems(PrintLayoutSize.width(), PrintLayoutSize.height(), DiagramPrint::PrintHeaderBottom(GetDocument()));
        // The layout is done here first to measure how much the top text runs below its first
        // line; OnDraw then repeats it with the same arguments.
        below = m_topText->GetRect().Height() - m_topText->GetTextHeight();
    }
    DiagramPrint::PrintHeader(p, GetDocument(), PrintLayoutSize, printTime, below);
    OnDraw(p, PrintLayoutSize, false);
    return page;
}

// The one page, composed as an image at the resolution it is painted at (the
// printer's, at most 300 dots per inch; the preview's zoom). The image is
// kept: the preview drawing the page again, or smaller, composes it once.
class CTessarinView::PrintPage : public PageSource
{
public:
    // The print time is fixed when the page object is built, so every rendering of it shows the
    // same time; m_widget lets IsAvailable notice when the window is gone.
    explicit PrintPage(CTessarinView& view) : m_view(view), m_widget(view.Widget()), m_time(DiagramPrint::Now()) {}

    int Plan(const QSizeF& area, int dpi) override
    {
        // A new plan discards the cached image; there is always exactly one page.
        m_area = area;
        m_dpi = std::max(dpi, 1);
        m_image = QImage();
        return 1;
    }
    void PaintPage(QPainter& painter, int) override
    {
        const QTransform t = painter.deviceTransform();
        // The painter's scale is the length of the device transform's first column. Example: area
        // 1000×700 at 100 dpi, drawn at scale 1.5, asks ImageDpi for 150, which if kept gives
        // 1500×1050 pixels.
        const double scale = std::max(std::hypot(t.m11(), t.m12()), 1e-6);
        const int dpi = DiagramPrint::ImageDpi(int(std::lround(m_dpi * scale)));
        const QSize pixels(std::max(1, int(std::lround(m_area.width() * dpi / m_dpi))),
                           std::max(1, int(std::lround(m_area.height() * dpi / m_dpi))));
        // A cached image that is at least as large is reused and scaled down into the area.
        if (m_image.isNull() || m_image.width() < pixels.width() || m_image.height() < pixels.height())
            m_image = m_view.RenderPrintPage(pixels, m_time);
        painter.drawImage(QRectF(QPointF(0, 0), m_area), m_image);
    }
    void BeginPainting() override { m_view.OnBeginPrinting(); }
    void EndPainting() override { m_view.OnEndPrinting(); }
    bool IsAvailable() const override { return !m_widget.isNull(); }

private:
    CTessarinView& m_view;
    QPointer<QWidget> m_widget;
    QDateTime m_time;
    QSizeF m_area;
    int m_dpi = 1;
    QImage m_image;
};

bool CTessarinView::PrintTo(QPrinter& printer)
{
    PrintPage page(*this);
    const QString name = m_pDocument ? QString::fromStdString(m_pDocument->GetTitle()) : QString();
    ViewPrinting::PrintFailure failure;
    const ViewPrinting::PrintResult result = ViewPrinting::PrintPages(printer, page, name, m_widget.data(), &failure);
    if (result == ViewPrinting::PrintResult::Failed)
        AfxMessageBox(ViewPrinting::FailureMessage("The page could not be printed.", failure),
                      MB_OK | MB_ICONEXCLAMATION);
    // True only when the page was printed; a failure also shows a message, and other results
    // return false quietly.
    return result == ViewPrinting::PrintResult::Printed;
}

// One page: the dialog offers no other.
void CTessarinView::OnFilePrint()
{
    if (m_graph)
        ViewPrinting::WithDialog(m_widget.data(), 1, [this](QPrinter& printer) { return PrintTo(printer); });
}

void CTessarinView::OnFilePrintDirect()
{
    if (m_graph)
        ViewPrinting::Direct(1, [this](QPrinter& printer) { return PrintTo(printer); },
                             m_pDocument ? m_pDocument->GetTitle() : std::string());
}

void CTessarinView::OnFilePrintPreview()
{
    if (!m_graph)
        return;
    PrintPage page(*this);
    // Printing from the preview goes through PrintTo, which builds its own PrintPage.
    ViewPrinting::Preview(m_widget.data(), page, [this](QPrinter& printer) { return PrintTo(printer); });
}
