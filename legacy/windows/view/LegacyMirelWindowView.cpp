/*
 * The diagram view of one pack document. A TMirelWidget passes paint, resize, mouse and palette
 * events to the view, which paints the chart into a backing QImage and copies that onto the
 * widget. A dirty flag or a size change triggers Render, while appended records are drawn straight
 * into the image through BeginClientPaint. A process-wide list of views with images, ordered by
 * when each was last shown, keeps the total image bytes within a budget. Printing lays the same
 * chart out for the page below a header line.
 */
#include "LegacyMirelWindowView.h"

#include "LegacyDrawDocument.h"
#include "LegacyGdi.h"
#include "LegacyGraphCommands.h"
#include "LegacyMirelApp.h"
#include "LegacyPackChart.h"
#include "LegacyPresets.h"
#include "LegacyRecordDlgs.h"
#include "LegacyWindowsHooks.h"
#include "UiServices.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace legacy {

// ---------------------------------------------------------------------------
// Services

double TGraphViewServices::UcMin() const
{
    // Without the application object the minimum cell voltage defaults to 250.0.
    if (TMirelApp* app = MirelApp())
        return app->GetUcMin();
    return 250.0;
}

void TGraphViewServices::SetPositionText(const std::string& text)
{
    // Without the application object the position text is dropped.
    if (TMirelApp* app = MirelApp())
        app->SetGadgetText(GadgetPosition, text);
}

namespace {
TGraphViewServices DefaultServices;
TGraphViewServices* InstalledServices = nullptr;
// Empty unless SetClock installed one; the print time then uses the current time.
std::function<QDateTime()> Clock;

// The views that hold a picture, the one painted longest ago first.
std::vector<TMirelWindowView*>& PictureViews()
{
    // Built on first use. The front holds the view shown longest ago and the back the latest, and
    // only views whose image was rendered are in it.
    static std::vector<TMirelWindowView*> views;
    return views;
}
// Process-wide; SetPictureBudget changes it for all views.
std::size_t PictureBudget = TMirelWindowView::DefaultPictureBudget;
} // namespace

TGraphViewServices& GraphViewServices()
{
    return InstalledServices ? *InstalledServices : DefaultServices;
}

TGraphViewServices* SetGraphViewServices(TGraphViewServices* services)
{
    // The previous value is returned so the caller can put it back; null returns to
    // DefaultServices.
    TGraphViewServices* previous = InstalledServices;
    InstalledServices = services;
    return previous;
}

// ---------------------------------------------------------------------------
// Widget

TMirelWidget::TMirelWidget(TMirelWindowView* view) : m_view(view)
{
    // Mouse tracking sends moves with no button pressed, which the position text and the cursor
    // values need. The image covers the widget, so Qt need not erase first.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    resize(800, 500);
}

void TMirelWidget::paintEvent(QPaintEvent*)
{
    if (!m_view)
        return;
    QPainter painter(this);
    // Backing renders first when the image is dirty or its size differs from the widget's.
    painter.drawImage(0, 0, m_view->Backing());
}

void TMirelWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The view lays the header texts out for the new size and marks the image dirty.
    if (m_view)
        m_view->OnSize(size());
}

void TMirelWidget::mousePressEvent(QMouseEvent* event)
{
    // Only the left press is handled here; a right click acts on release.
    if (m_view && event->button() == Qt::LeftButton)
        m_view->OnLButtonDown(event->position().toPoint());
}

void TMirelWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_view)
        return;
    if (event->button() == Qt::LeftButton)
        m_view->OnLButtonUp(event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        m_view->OnRButtonUp(event->position().toPoint());
}

void TMirelWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_view)
        return;
    if (event->button() == Qt::LeftButton)
        m_view->OnLButtonDblClk(event->position().toPoint());
    else if (event->button() == Qt::MiddleButton)
        m_view->OnMButtonDblClk();
}

void TMirelWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_view)
        m_view->OnMouseMove(event->position().toPoint());
}

void TMirelWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Highlight colours come from system colours, so a palette change applies them again.
    if (m_view && event->type() == QEvent::PaletteChange)
        m_view->OnSysColorChange();
}

// ---------------------------------------------------------------------------
// View

const char* const TMirelWindowView::CreditLine =
    "Korvath chargers and balancers - http://www.korvath.example - All rights reserved.";

TMirelWindowView::TMirelWindowView(TDrawDocument* document) : m_document(document)
{
    // Commands are registered here, so they exist before the view is attached to its document.
    m_widget = new TMirelWidget(this);
    SetWidget(m_widget);
    RegisterCommands();
}

TMirelWindowView::~TMirelWindowView()
{
    // Removed from the picture list so that no later budget pass reaches this view after it is
    // gone.
    std::vector<TMirelWindowView*>& views = PictureViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    // The texts and the diagram outlive the view; another view of the
    // document that took them over keeps them.
    if (TPackChart* chart = GetChart())
        if (chart->Graph().GetWindow() == static_cast<TDiagramWindow*>(this))
            chart->SetDiagramWindow(nullptr);
    // The recording info goes with its view, as it edits the view's document.
    delete m_recordingInfo.data();
    // The widget is unhooked before it is deleted, so any event that still arrives finds no view.
    SetWidget(nullptr);
    if (m_widget) {
        m_widget->Detach();
        // In an MDI window the window deletes the widget with itself.
        if (!m_widget->parent())
            delete m_widget;
    }
}

TDrawDocument* TMirelWindowView::GetDrawDocument() const
{
    // Falls back to the document given to the constructor when the framework gives none or another
    // type.
    if (auto* doc = dynamic_cast<TDrawDocument*>(GetDocument()))
        return doc;
    return m_document;
}

TPackChart* TMirelWindowView::GetChart() const
{
    TDrawDocument* doc = GetDrawDocument();
    // Gives null when the document, its header or a TPackChart chart is missing, and every caller
    // checks for that.
    TAkkuDataHd* header = doc ? doc->GetHeader() : nullptr;
    return header ? dynamic_cast<TPackChart*>(header->GetChart()) : nullptr;
}

TAkkuGraph* TMirelWindowView::GetGraph() const
{
    TPackChart* chart = GetChart();
    return chart ? &chart->Graph() : nullptr;
}

void TMirelWindowView::Attach()
{
    TDrawDocument* doc = GetDrawDocument();
    if (!doc)
        return;
    // The document takes the minimum cell voltage before the header is bound to this view.
    doc->SetUcMin(GraphViewServices().UcMin());
    if (TAkkuDataHd* header = doc->GetHeader())
        header->SetWindow(this, 0);
    // Set only when a document exists; OnUpdate calls Attach again until it succeeds.
    m_attached = true;
}

void TMirelWindowView::OnInitialUpdate()
{
    Attach();
    // The rows of a document read from a file were fed before there was a
    // view: fitted axes show what they collected from the start.
    if (TAkkuGraph* graph = GetGraph())
        graph->RefitAutoAxes();
    // No toggle and no report: sets the text backgrounds from the current flags and repaints.
    ApplyHighlight(false, -1);
}

void TMirelWindowView::OnUpdate(CView*, LPARAM hint, CObject* hintObject)
{
    // The window library's commit notification changes nothing shown.
    constexpr LPARAM CommitNotification = 5;
    if (!m_attached)
        Attach();
    const auto* notice = dynamic_cast<TDocNotice*>(hintObject);
    switch (hint) {
    case vnRecordAppended:
        // Without a notice object the record index defaults to 0.
        VnRecordAppended(notice ? static_cast<int>(notice->arg) : 0);
        break;
    case CommitNotification:
        break;
    default:
        // Revert, deleted, replaced and header changes repaint the whole view.
        Invalidate(true);
        break;
    }
}

QSize TMirelWindowView::ClientSize() const
{
    // No widget gives an empty size, and Render then does nothing.
    return m_widget ? m_widget->size() : QSize();
}

// ---------------------------------------------------------------------------
// Painting

void TMirelWindowView::DrawGraph(QPainter& dc, int flag, const LRect&, bool fast, QSize layout,
                                 int printHeaderBottom)
{
    TDrawDocument* doc = GetDrawDocument();
    TPackChart* chart = GetChart();
    if (!doc || !chart)
        return;
    // The texts are laid out again on every paint for the size given: the client size on screen,
    // the page when printing.
    chart->LayoutTextsOnPage(layout.width(), layout.height(), printHeaderBottom);
    chart->Paint(dc, flag);
    dc.save();
    dc.setBrush(Qt::NoBrush);
    // Records are drawn with a raster AND of source and destination, so curves combine with what
    // lies under them instead of covering it.
    dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    const int count = doc->GetRecordCount();
    chart->Graph().DrawAllRecords(
        dc, count,
        [doc, row = TAkkuDataClw()](int k) mutable -> const TAkkuDataClw* {
            const TAkkuDataRef record = doc->GetRecord(k);
            if (!record)
                return nullptr;
            record->GetClw(row);
            return &row;
        },
        fast);
    dc.restore();
}

void TMirelWindowView::Paint(QPainter& dc, int flag, const LRect& rect)
{
    // The screen's painting only: a print job or a preview paints its pages
    // through PaintPage. While one runs, or its message is up, the window
    // still shows the diagram laid out for the window.
    DrawGraph(dc, flag, rect, m_fastDraw, ClientSize());
}

// Formats "Print Time: DD.MM.YY Dd HH:MM" with a two-digit year. dayOfWeek counts 1 to 7 from
// Monday, so 7 % 7 picks the first entry for day 7 and days 1 to 6 use entries 1 to 6.
std::string TMirelWindowView::PrintTimeText(const QDateTime& time)
{
    static const char* const Days[7] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    const QDate d = time.date();
    const QTime t = time.time();
    char text[64];
    std::snprintf(text, sizeof text, "Print Time: %02d.%02d.%02d %s %02d:%02d", d.day(), d.month(), d.year() % 100,
                  Days[d.dayOfWeek() % 7], t.hour(), t.minute());
    return text;
}

void TMirelWindowView::SetClock(std::function<QDateTime()> clock)
{
    Clock = std::move(clock);
}

void TMirelWindowView::PaintPrintPage(QPainter& dc, QSize page)
{
    // Nothing of the printout goes to the screen's image.
    m_printing = true;
    LRect r{0, 0, page.width(), page.height()};
    dc.save();
    const QFont font = GdiFont(QStringLiteral("Arial"), -9, 400);
    dc.setFont(font);
    dc.setPen(Qt::black);
    // The credit line goes right-aligned at the top of the page.
    GdiText(dc, r, QString::fromLatin1(CreditLine), DT_RIGHT);
    // The title and the print time are centred beside the top text's first
    // line and below it: its further lines push them down, and they keep
    // their room above the axes' labels.
    TDrawDocument* doc = GetDrawDocument();
    // The header's height is 30 for the title row (only with a document), plus 20 for the time
    // row, plus one line of the 9-pixel font. A line height of 11 gives 61 with a document and 31
    // without.
    const int headerBottom = (doc ? 30 : 0) + 20 + GdiTextExtent(font, QStringLiteral("0")).height();
    int below = 0;
    if (TPackChart* chart = doc ? GetChart() : nullptr) {
        chart->LayoutTextsOnPage(page.width(), page.height(), headerBottom);
        const TMyText& top = chart->Text(0);
        // The top text's height beyond its first line. A rectangle 40 high with a line height of
        // 14 gives 26, which moves the title down to 56 from the top.
        below = std::max(0, top.GetRect().bottom - top.GetRect().top - top.GetLineHeight());
    }
    if (doc) {
        r.top += 30 + below;
        r.bottom += 30 + below;
        GdiText(dc, r, QString::fromStdString(doc->GetTitle()), DT_CENTER | DT_VCENTER | DT_NOCLIP);
    } else {
        r.top += below;
        r.bottom += below;
    }
    r.top += 20;
    r.bottom += 20;
    // The installed clock if there is one, otherwise the current time.
    const QDateTime now = Clock ? Clock() : QDateTime::currentDateTime();
    GdiText(dc, r, QString::fromStdString(PrintTimeText(now)), DT_CENTER | DT_VCENTER | DT_NOCLIP);
    dc.restore();
    // Drawn with the page as the layout and fast drawing off, so every record is drawn in full.
    DrawGraph(dc, 0, r, false, page, headerBottom);
    m_printing = false;
    // The screen shows the diagram laid out for the window again.
    Invalidate(true);
}

int TMirelWindowView::PaintPage(QPainter& dc, QSize size, int)
{
    // Every view prints as one page whatever page number is asked for.
    PaintPrintPage(dc, size);
    return 1;
}

void TMirelWindowView::Render()
{
    const QSize size = ClientSize();
    // A zero-sized client keeps the old image and leaves it dirty.
    if (size.isEmpty())
        return;
    // A new image is made only on a size change, but it is cleared on every render.
    if (m_backing.size() != size)
        m_backing = QImage(size, QImage::Format_RGB32);
    m_backing.fill(ColorFromRef(WindowColor()));
    QPainter dc(&m_backing);
    // Client paints made while Paint runs reuse this painter instead of opening a second one on
    // the image. m_dirty is cleared before painting, so an Invalidate raised during Paint still
    // marks the image for the next show.
    m_renderPainter = &dc;
    m_dirty = false;
    Paint(dc, 0, LRect{0, 0, size.width(), size.height()});
    m_renderPainter = nullptr;
    dc.end();
    // Marked as shown latest, then the budget is applied without dropping this view's own image.
    PictureShown();
    KeepPicturesInBudget(this);
}

const QImage& TMirelWindowView::Backing()
{
    // An image dropped by the budget is null, so its size no longer matches and it renders again
    // here.
    if (m_dirty || m_backing.size() != ClientSize())
        Render();
    else
        PictureShown();
    return m_backing;
}

void TMirelWindowView::PictureShown()
{
    std::vector<TMirelWindowView*>& views = PictureViews();
    // Already the latest, so the list stays as it is.
    if (!views.empty() && views.back() == this)
        return;
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    views.push_back(this);
}

bool TMirelWindowView::IsReceiving() const
{
    TDrawDocument* doc = GetDrawDocument();
    // A document in PackDocuments is receiving. Such views keep their image because
    // BeginClientPaint draws new records only into an existing image.
    return doc && std::find(std::begin(PackDocuments), std::end(PackDocuments), doc) != std::end(PackDocuments);
}

void TMirelWindowView::SetPictureBudget(std::size_t bytes)
{
    PictureBudget = bytes;
    // Applied at once, with no view spared.
    KeepPicturesInBudget(nullptr);
}

void TMirelWindowView::KeepPicturesInBudget(const TMirelWindowView* keep)
{
    std::vector<TMirelWindowView*>& views = PictureViews();
    std::size_t total = 0;
    for (const TMirelWindowView* v : views)
        total += std::size_t(v->m_backing.sizeInBytes());
    // Images are dropped from the oldest onward until the total fits. For example, three 4 MB
    // images under a 10 MB budget total 12 MB; the oldest is dropped and the pass stops at 8 MB.
    // Spared views are stepped over, so the total can stay above the budget.
    for (auto it = views.begin(); it != views.end() && total > PictureBudget;) {
        TMirelWindowView* v = *it;
        if (v == keep || v->IsReceiving()) {
            ++it;
            continue;
        }
        total -= std::size_t(v->m_backing.sizeInBytes());
        // The view is not marked dirty; its next Backing call renders because the empty image's
        // size differs from the client size.
        v->m_backing = QImage();
        it = views.erase(it);
    }
}

bool TMirelWindowView::VnRecordAppended(int index)
{
    TDrawDocument* doc = GetDrawDocument();
    TAkkuGraph* graph = GetGraph();
    if (!doc || !graph)
        return true;
    graph->CheckRescale(this);
    if (!graph->CanDrawIncrementally())
        return true;
    const TAkkuDataRef record = doc->GetRecord(index);
    if (!record)
        return true;
    // With no painter nothing is drawn now, and the record appears at the next full render, which
    // draws all records.
    ClientPainter dc(this);
    if (!dc)
        return true;
    dc->save();
    dc->setBrush(Qt::NoBrush);
    dc->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    // Uses the same AND operation as DrawGraph, so an added record looks as it would after a full
    // paint. The record number is index + 1. The method returns true on every path.
    graph->DrawRecord(*dc, record->GetClw(), index + 1, true, 1);
    dc->restore();
    return true;
}

// ---------------------------------------------------------------------------
// Window services

void TMirelWindowView::Invalidate(bool)
{
    // Nothing is painted now: update schedules paintEvent, and Backing then renders because the
    // image is dirty.
    m_dirty = true;
    if (m_widget)
        m_widget->update();
}

void TMirelWindowView::InvalidateRect(const LRect&, bool)
{
    // Every paint draws the whole diagram, so the whole image is drawn again.
    Invalidate(true);
}

void TMirelWindowView::SetCursorShape(Qt::CursorShape shape)
{
    if (m_widget)
        m_widget->setCursor(shape);
}

QPainter* TMirelWindowView::BeginClientPaint()
{
    // While printing there is no client painter, so graph drawing meant for the page never reaches
    // the screen image.
    if (m_printing)
        return nullptr;
    // During Render, client paints go into Render's own painter.
    if (m_renderPainter)
        return m_renderPainter;
    // A dirty, missing or wrongly sized image gets no painter; the coming render will include the
    // drawing anyway.
    if (m_dirty || m_backing.isNull() || m_backing.size() != ClientSize())
        return nullptr;
    // The caller owns this painter and must hand it back to EndClientPaint.
    return new QPainter(&m_backing);
}

void TMirelWindowView::EndClientPaint(QPainter* painter)
{
    // Render's painter is ended by Render, not here.
    if (!painter || painter == m_renderPainter)
        return;
    painter->end();
    delete painter;
    if (m_widget)
        m_widget->update();
}

namespace {
void AddActions(QMenu& menu, const MenuModel& model)
{
    // Each action stores its command id as data. Only checked items start checkable; ApplyEnablers
    // can make others checkable. Submenus are built recursively.
    for (const MenuItem& item : model) {
        if (item.separator) {
            menu.addSeparator();
        } else if (!item.submenu.empty()) {
            AddActions(*menu.addMenu(item.text), item.submenu);
        } else {
            QAction* action = menu.addAction(item.text);
            action->setData(item.id);
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            action->setEnabled(item.enabled);
        }
    }
}
} // namespace

// The view's popup menus ask its command enablers, as its menus do in the
// window library: an item the view's enabler greys cannot be chosen.
void TMirelWindowView::ApplyEnablers(QMenu& menu)
{
    for (QAction* a : menu.actions()) {
        if (a->menu()) {
            ApplyEnablers(*a->menu());
            continue;
        }
        if (a->isSeparator())
            continue;
        // When no enabler handles the id, the model's state is kept. Otherwise only the properties
        // the enabler actually changed are applied.
        CCmdUI ui(a->data().toUInt(), true);
        if (!OnCmdMsg(ui.m_nID, &ui))
            continue;
        if (ui.m_enableChanged)
            a->setEnabled(ui.m_enabled);
        if (ui.m_checkChanged) {
            a->setCheckable(true);
            a->setChecked(ui.m_check != 0);
        }
    }
}

int TMirelWindowView::TrackPopupMenu(const MenuModel& model, QPoint client)
{
    if (!m_widget)
        return 0;
    QMenu menu(m_widget);
    AddActions(menu, model);
    ApplyEnablers(menu);
    QAction* chosen = kv::Ui().RunPopupMenu(menu, m_widget->mapToGlobal(client));
    // A disabled or missing choice gives 0, which means no command.
    return chosen && chosen->isEnabled() ? chosen->data().toInt() : 0;
}

void TMirelWindowView::RouteCommand(int id)
{
    CCmdUI ui(static_cast<UINT>(id));
    // The enabler is asked first; the command is skipped only when an enabler handled it and
    // disabled it, and an id without an enabler is still sent.
    if (OnCmdMsg(ui.m_nID, &ui) && !ui.m_enabled)
        return;
    OnCmdMsg(static_cast<UINT>(id), nullptr);
}

// ---------------------------------------------------------------------------
// Highlighting and cursor values

void TMirelWindowView::ApplyHighlight(bool report, int toggled)
{
    TPackChart* chart = GetChart();
    if (!chart)
        return;
    // Only indices 0 to 8 flip a flag, so -1 repaints with the flags as they are.
    if (toggled >= 0 && toggled < 9)
        m_highlight.flags[toggled] = m_highlight.flags[toggled] ? 0 : 1;
    // The menu colour is the highlight, unless it equals the window colour; then the light 3D
    // colour is used so the highlight stays visible.
    COLORREF highlight = MenuColor();
    if (highlight == WindowColor())
        highlight = Light3DColor();
    // Flag 0 highlights only the first two texts; all other texts always get the window colour.
    for (int i = 0; i < TPackChart::TextCount; ++i)
        chart->Text(i).SetBkColor(i < 2 && m_highlight.flags[0] ? highlight : WindowColor());
    chart->Graph().SetHighlight(m_highlight, report, toggled);
    Invalidate(true);
}

void TMirelWindowView::ShowCursorValues(QPoint point)
{
    TGraphViewServices& services = GraphViewServices();
    TDrawDocument* doc = GetDrawDocument();
    TAkkuGraph* graph = GetGraph();
    // Needs the time axis (axis 0) and cursor info turned on. The point arrives relative to the
    // plot's top-left corner.
    if (!doc || !graph || !graph->GetAxis(0) || !services.CursorInfoOn())
        return;
    TAkkuDataHd* header = doc->GetHeader();
    TAkkuInfo info;
    int row = 0;
    const TAkkuDataClw* found = nullptr;
    TAkkuDataClw foundRow;
    const int count = graph->GetAxisCount();
    for (int i = 0; i < count && row < 24; ++i) {
        TYAxis* axis = graph->GetAxis(i);
        if (!axis)
            continue;
        int n = axis->GetValueCount();
        // An axis with more than two values counts as a cell axis and shows at least 7 rows, or
        // the header's cell count if that is larger.
        if (n > 2)
            n = std::max(header ? header->GetCellCount() : 0, 7);
        for (int k = 0;; ++k) {
            TAkkuInfo::Entry& e = info.entries[row];
            const QByteArray label =
                n < 2 ? QByteArray(axis->GetUnit().caption, static_cast<int>(strnlen(axis->GetUnit().caption, 10)))
                      : QByteArray(LanguageGerman ? "Uz" : "Uc") + QByteArray::number(k + 1) + "[v]";
            std::snprintf(e.label, sizeof e.label, "%s", label.constData());
            // Cell rows cycle through 14 cell colours.
            e.colour = static_cast<int32_t>(n < 2 ? axis->GetColor() : graph->GetCellColor(k % 14));
            e.divisor = axis->GetDivisor();
            if (i == 0) {
                e.value = axis->PixelToValue(point);
                // The cursor time is truncated to whole units, and the first record at or after it
                // is chosen. For records at 0, 10 and 20, a cursor at 14.7 gives t 14 and the
                // record at 20. Before the first record's time nothing is found.
                const double t = std::trunc(e.value);
                const TAkkuDataRef first = doc->GetRecord(0);
                const double firstTime = first ? first->GetValue(Rec::Time) : 0.0;
                if (firstTime <= t) {
                    for (int r = 0; r < doc->GetRecordCount(); ++r) {
                        const TAkkuDataRef record = doc->GetRecord(r);
                        if (record->GetValue(Rec::Time) >= t) {
                            foundRow = record->GetClw();
                            found = &foundRow;
                            break;
                        }
                    }
                }
            } else {
                // The found row's cell count, or a count of its valid cell values when that count
                // is 0, replaces n only when it is 7 or more. For example, 10 cells give 10 rows.
                if (n > 2 && found) {
                    int cells = found->cellCount;
                    if (cells == 0)
                        for (int c = 0; c < 14; ++c)
                            if (IsValue(found->v[TAkkuDataClw::Cell1 + c]))
                                ++cells;
                    if (cells >= 7)
                        n = cells;
                }
                // The cells of one axis occupy consecutive columns from that axis's start index.
                const int column = AxisValueIndex[i] + k;
                // With the crosshair on, each axis shows the value at the cursor's pixel instead
                // of the record's value; without a found record the value is NoValueD.
                if (graph->GetCrosshair())
                    e.value = axis->PixelToValue(point);
                else
                    e.value = found && column < TAkkuDataClw::Count ? found->v[column] : NoValueD;
            }
            e.shown = 1;
            ++row;
            // Rows continue while the axis has more values and fewer than 24 rows are filled. An
            // axis with exactly 2 values therefore shows two numbered rows.
            if (!(n > 1 && k + 1 < n && row < 24))
                break;
        }
    }
    services.ShowCursorInfo(info, QString::fromUtf8(Tr("Diagram", "Diagramm")));
}

// ---------------------------------------------------------------------------
// Mouse

void TMirelWindowView::OnLButtonDown(QPoint point)
{
    if (TAkkuGraph* graph = GetGraph())
        graph->HitLeftButtonDown(point);
}

void TMirelWindowView::OnMouseMove(QPoint point)
{
    // The position text is updated even when no chart exists.
    GraphViewServices().SetPositionText(std::to_string(point.x()) + "," + std::to_string(point.y()));
    TPackChart* chart = GetChart();
    if (!chart)
        return;
    TAkkuGraph& graph = chart->Graph();
    // The texts are asked before the graph, and the first one that claims the point stops the
    // search. The cursor values get the point relative to the plot rectangle.
    graph.SetCursorPos(point);
    for (int i = 0; i < TPackChart::TextCount; ++i)
        if (chart->Text(i).HitMouseMove(point))
            return;
    if (graph.HitMouseMove(point))
        ShowCursorValues(point - QPoint(graph.GetPlotRect().left, graph.GetPlotRect().top));
}

void TMirelWindowView::OnLButtonUp(QPoint point)
{
    if (TAkkuGraph* graph = GetGraph())
        graph->HitLeftButtonUp(point);
}

void TMirelWindowView::OnLButtonDblClk(QPoint point)
{
    TPackChart* chart = GetChart();
    if (!chart)
        return;
    for (int i = 0; i < TPackChart::TextCount; ++i) {
        TMyText& text = chart->Text(i);
        // The text is compared before and after, so the document is marked modified only by an
        // actual change.
        const std::string before = text.GetText();
        if (text.HitDoubleClick(point)) {
            m_currentText = i;
            // An edited header text is part of the pack file.
            if (text.GetText() != before)
                if (TDrawDocument* doc = GetDrawDocument())
                    doc->SetModifiedFlag(TRUE);
            return;
        }
    }
    TAkkuGraph& graph = chart->Graph();
    graph.HitDoubleClick(point);
    // After the graph's own handling, the cursor values are refreshed when the point lies in the
    // plot.
    if (graph.PlotContains(point) && GraphViewServices().CursorInfoOn())
        OnMouseMove(point);
}

void TMirelWindowView::OnRButtonUp(QPoint point)
{
    TPackChart* chart = GetChart();
    if (!chart)
        return;
    for (int i = 0; i < TPackChart::TextCount; ++i) {
        // Set before each hit, so a command chosen from a text's menu acts on the text whose menu
        // opened. If no text claims the click, the last index stays set.
        m_currentText = i;
        if (chart->Text(i).HitRightButton(point))
            return;
    }
    chart->Graph().HitRightButton(point);
}

void TMirelWindowView::OnMButtonDblClk()
{
    m_fastDraw = !m_fastDraw;
}

void TMirelWindowView::OnSize(QSize size)
{
    // Only the header texts are laid out again here; the rest follows in the next paint.
    if (TPackChart* chart = GetChart())
        chart->Header().LayoutTexts(size.width(), size.height());
    Invalidate(true);
}

void TMirelWindowView::OnSysColorChange()
{
    ApplyHighlight(false, -1);
}

// ---------------------------------------------------------------------------
// Commands

void TMirelWindowView::ShowTextMenu()
{
    TPackChart* chart = GetChart();
    if (!chart || m_currentText < 0 || m_currentText >= TPackChart::TextCount)
        return;
    TMyText& text = chart->Text(m_currentText);
    // The menu opens at the text's top-left corner.
    text.ShowMenu(QPoint(text.GetRect().left, text.GetRect().top));
}

void TMirelWindowView::ShowAxisMenuAt(int n)
{
    if (TAkkuGraph* graph = GetGraph()) {
        // Axis commands act on the current axis, so it is set before the menu opens.
        graph->SetCurrentAxis(n);
        graph->ShowAxisMenu();
    }
}

void TMirelWindowView::AddPack(int n)
{
    TDrawDocument* doc = GetDrawDocument();
    TAkkuGraph* graph = GetGraph();
    if (!doc || !graph)
        return;
    // Selects the curves for pack n (1 to 3), then recomputes all rows and refits the automatic
    // axes so they match.
    graph->SelectCurves(n);
    doc->RecomputeAll();
    graph->RefitAutoAxes();
}

TCrvInfoDlg* TMirelWindowView::RecordingInfo() const
{
    return m_recordingInfo.data();
}

void TMirelWindowView::ShowRecordingInfo()
{
    TDrawDocument* doc = GetDrawDocument();
    if (!doc || !m_widget)
        return;
    // Made once and reused. It is parented to the widget but opens as a window of its own and is
    // not modal.
    if (!m_recordingInfo) {
        // A window of its own beside the view; it goes with the view.
        m_recordingInfo = new TCrvInfoDlg(doc, m_widget);
        m_recordingInfo->setWindowFlag(Qt::Window, true);
        m_recordingInfo->setModal(false);
    }
    m_recordingInfo->show();
    m_recordingInfo->raise();
}

void TMirelWindowView::EditCurrentText()
{
    TPackChart* chart = GetChart();
    if (!chart || m_currentText < 0 || m_currentText >= TPackChart::TextCount)
        return;
    // The document is marked modified whenever EditText reports OK, even if the text did not
    // change.
    if (chart->Text(m_currentText).EditText())
        if (TDrawDocument* doc = GetDrawDocument())
            doc->SetModifiedFlag(TRUE);
}

void TMirelWindowView::RegisterCommands()
{
    OnCommandId(CM_EXPORT_ACTIVE_WINDOW, [this] {
        if (TDrawDocument* doc = GetDrawDocument())
            doc->ExportCsv(true);
    });
    OnCommandId(CM_MENU_TOP_TEXT, [this] {
        m_currentText = 0;
        ShowTextMenu();
    });
    OnCommandId(CM_MENU_BOTTOM_TEXT, [this] {
        m_currentText = 1;
        ShowTextMenu();
    });
    OnCommandId(CM_MENU_DIAGRAM_AREA, [this] {
        if (TAkkuGraph* graph = GetGraph())
            graph->ShowMenu(QPoint(graph->GetPlotRect().left, graph->GetPlotRect().top));
    });
    OnCommandId(CM_MENU_TIME_AXIS, [this] { ShowAxisMenuAt(0); });
    // Axis number = id - CM_MENU_Y1_AXIS + 1, so CM_MENU_Y1_AXIS gives axis 1 and an id two above
    // it gives axis 3.
    OnCommandRange(CM_MENU_Y1_AXIS, CM_MENU_Y8_AXIS, [this](UINT id) { ShowAxisMenuAt(int(id) - CM_MENU_Y1_AXIS + 1); });
    OnCommandId(CM_REDRAW_WINDOW, [this] { Invalidate(true); });
    OnCommandId(CM_SHOW_NORMAL, [this] {
        m_highlight.Clear();
        ApplyHighlight(false, -1);
    });
    // Highlight index = id - CM_SHOW_TEXTS; ApplyHighlight flips only indices 0 to 8.
    OnCommandRange(CM_SHOW_TEXTS, CM_SHOW_CELL_AXIS, [this](UINT id) { ApplyHighlight(true, int(id) - CM_SHOW_TEXTS); });
    OnCommandId(CM_TEXT_TEXT, [this] { EditCurrentText(); });
    OnCommandId(CM_TEXT_FONT, [this] {
        if (TPackChart* chart = GetChart())
            if (m_currentText >= 0 && m_currentText < TPackChart::TextCount && chart->Text(m_currentText).SelectFont())
                Invalidate(true);
    });
    OnCommandId(CM_TEXT_COLOR, [this] {
        if (TPackChart* chart = GetChart())
            if (m_currentText >= 0 && m_currentText < TPackChart::TextCount &&
                chart->Text(m_currentText).SelectColor())
                Invalidate(true);
    });
    OnCommandId(CM_TEXT_FRAME, [this] {
        if (TPackChart* chart = GetChart())
            if (m_currentText >= 0 && m_currentText < TPackChart::TextCount)
                chart->Text(m_currentText).CmFrame();
    });
    // Pack number = id - CM_ADD_PACK1 + 1, so CM_ADD_PACK1 gives pack 1.
    OnCommandRange(CM_ADD_PACK1, CM_ADD_PACK3, [this](UINT id) { AddPack(int(id) - CM_ADD_PACK1 + 1); });
    OnCommandId(CM_HIDE_ALL_BUT_ONE, [this] {
        if (TAkkuGraph* graph = GetGraph())
            graph->HideAllButOneAxis();
    });
    OnCommandId(CM_SHOW_ALL_AXES, [this] {
        if (TAkkuGraph* graph = GetGraph())
            graph->ShowAllAxes();
    });
    // Range index = id - CM_ALL_FIT, so CM_ALL_FIT itself gives 0.
    OnCommandRange(CM_ALL_FIT, CM_ALL_RANGE_F, [this](UINT id) {
        if (TAkkuGraph* graph = GetGraph())
            graph->SetAllRanges(int(id) - CM_ALL_FIT);
    });
    OnCommandId(CM_PROPERTIES, [this] {
        if (TAkkuGraph* graph = GetGraph())
            graph->CmProperties();
    });
    OnCommandRange(CM_AXIS_FIT, CM_AXIS_DELETE, [this](UINT id) {
        // Info opens the recording dialog. Every other id in the range goes to the graph for its
        // current axis.
        if (id == CM_AXIS_INFO) {
            ShowRecordingInfo();
            return;
        }
        if (TAkkuGraph* graph = GetGraph())
            graph->CurrentAxisCommand(int(id));
    });

    // Enablers.
    auto always = [](CCmdUI* ui) { ui->Enable(TRUE); };
    OnUpdateCommandId(CM_MENU_TOP_TEXT, always);
    OnUpdateCommandId(CM_MENU_BOTTOM_TEXT, always);
    OnUpdateCommandId(CM_SHOW_NORMAL, always);
    OnUpdateCommandId(CM_PROPERTIES, always);
    // Info: while this view's dialog is not already showing.
    OnUpdateCommandId(CM_AXIS_INFO, [this](CCmdUI* ui) {
        // Disabled without a document, or while this view's dialog is visible.
        ui->Enable(GetDrawDocument() && !(m_recordingInfo && m_recordingInfo->isVisible()));
    });
    OnUpdateCommandId(CM_MENU_DIAGRAM_AREA, [this](CCmdUI* ui) { ui->Enable(GetGraph() != nullptr); });
    auto axisExists = [this](int n) {
        TAkkuGraph* graph = GetGraph();
        return graph && graph->GetAxis(n) != nullptr;
    };
    // An axis menu item is enabled only when that axis exists.
    OnUpdateCommandId(CM_MENU_TIME_AXIS, [axisExists](CCmdUI* ui) { ui->Enable(axisExists(0)); });
    OnUpdateCommandRange(CM_MENU_Y1_AXIS, CM_MENU_Y8_AXIS, [axisExists](CCmdUI* ui) {
        ui->Enable(axisExists(int(ui->m_nID) - CM_MENU_Y1_AXIS + 1));
    });
    // Check marks follow the highlight flags, with the same offset from CM_SHOW_TEXTS as the
    // commands.
    OnUpdateCommandRange(CM_SHOW_TEXTS, CM_SHOW_CELL_AXIS,
                         [this](CCmdUI* ui) { ui->SetCheck(m_highlight.flags[ui->m_nID - CM_SHOW_TEXTS] ? 1 : 0); });
    OnUpdateCommandRange(CM_ALL_FIT, CM_ALL_RANGE_F, [this](CCmdUI* ui) {
        TAkkuGraph* graph = GetGraph();
        // Checked when every axis uses the range at this id's offset from CM_ALL_FIT; without a
        // graph it stays unchecked.
        ui->SetCheck(graph && graph->AllAxesUseRange(int(ui->m_nID) - CM_ALL_FIT) ? 1 : 0);
    });
}

} // namespace legacy
