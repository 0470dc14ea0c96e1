/*
 * Draws a multi-axis time diagram of pack records. BuildDiagramUnits turns a curve selection into
 * axis units, and CAkkuGraph creates one CYAxis per used unit, with index 0 as the time axis. It
 * places the axes beside a plot rectangle and maps each record's columns to pixels. Records arrive
 * either one at a time, through FeedRow and DrawRecord, which draw segments from the stored
 * previous row m_prevRow to the new row, or all at once through DrawAllRecords, which sends the
 * same drawing through a SegmentBatch and reduces each pixel column to a few values. Lines use an
 * AND composition except for the highlighted cell, which is drawn over the others. Frame drawing,
 * NOT-XOR cursor lines, mouse and menu handling and cursor value rows complete the class.
 */
#include "AkkuGraph.h"

#include "PackGlobals.h"
#include "Settings.h"
#include "UiServices.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr COLORREF FramePenColor = 0x010101;
constexpr COLORREF CursorPenColor = 0xD0CA19;
// Curve slots per axis for cells; a cell index at or past this count shares the last slot's key.
constexpr int CellCount = 14;

// True for a printer device or any paged paint device such as a PDF writer; DrawCursorLines draws
// nothing on either.
bool IsPrinterDevice(const QPainter& dc)
{
    const QPaintDevice* device = dc.device();
    return device && (device->devType() == QInternal::Printer || dynamic_cast<const QPagedPaintDevice*>(device));
}

// Open interval: the bounds themselves fail, so -50 and 204 are dropped while 203.9 passes.
// FeedRow applies it only to single-value axes that are not decimal.
bool InsideCellWindow(double v)
{
    return v > -50 && v < 204;
}

} // namespace

// Builds exactly AxisQuantityCount units in table order. S and R switch whole groups of rows: with
// S, row 6 is hidden and rows 15 to 20 may show; with R, row 9 is hidden and rows 12 to 14 may
// show. A null grid turns every grid flag off. Rows from 10 on take mode 0 instead of a range
// index.
std::vector<CYAxisUnit> BuildDiagramUnits(const CCrvSelDlgXfer& sel, bool S, bool R, const uint8_t* grid)
{
    auto g = [grid](int index) { return grid ? grid[index] != 0 : false; };
    auto range = [&sel](int r) { return RangeIndexToMode(sel.rangeIndices[r]); };
    // One-based: flag(1) reads sel.flags[0], and flag(20) reads sel.flags[19].
    auto flag = [&sel](int n) { return sel.flags[n - 1] != 0; };
    struct Row
    {
        int mode;
        int decimal;
        bool grid;
        bool visible;
    };
    // Grid flags are not taken in row order; for example, row 2 reads grid[4] and row 10 reads
    // grid[2]. Row 0 is never marked visible, yet CreateAxes always creates its axis.
    const Row rows[AxisQuantityCount] = {
        {range(0), 1, g(0), false},
        {range(1), 1, g(1), flag(1)},
        {range(2), 1, g(4), flag(2)},
        {range(3), 1, false, flag(3)},
        {range(4), 1, false, flag(4)},
        {range(5), 1, false, flag(5)},
        {range(6), 0, false, flag(6) && !S},
        {range(7), 1, false, flag(7)},
        {range(8), 1, false, flag(8)},
        {range(9), 1, g(3), flag(9) && !R},
        {0, 1, g(2), false},
        {0, 1, false, false},
        {0, 1, false, R && flag(12)},
        {0, 1, false, R && flag(13)},
        {0, 1, false, R && flag(14)},
        {0, 1, g(5), S && flag(15)},
        {0, 0, g(6), S && flag(16)},
        {0, 1, g(7), S && flag(17)},
        {0, 1, g(8), S && flag(18)},
        {0, 0, g(9), S && flag(19)},
        {0, 0, g(10), S && flag(20)},
    };
    std::vector<CYAxisUnit> units;
    units.reserve(AxisQuantityCount);
    // Each unit points at its own entry of AxisDefinitionTable. The argument i > 0 is false only
    // for unit 0, the one CreateAxes turns into the time axis.
    for (int i = 0; i < AxisQuantityCount; ++i)
        units.emplace_back(rows[i].mode, &AxisDefinitionTable[i], AxisRangeCount, rows[i].decimal, rows[i].grid,
                           i > 0, rows[i].visible, false);
    return units;
}

// Lines of one full repaint, collected per curve. Mask-pen drawing is
// idempotent and order-free (dest AND pen), so a run of segments inside one
// pixel column can be drawn as one vertical line and everything as one
// drawLines call per curve without changing a single pixel.
struct CAkkuGraph::SegmentBatch
{
    struct Curve
    {
        // Set by the first Add for this key. The pen and copy flag given then stay for the whole
        // batch, and later calls with another colour or width do not change them.
        bool used = false;
        QPen pen;
        bool copy = false;
        std::vector<QLine> lines;
        // An open vertical run in column runX covering runTop..runBottom. It is not yet in lines
        // and is closed when a non-touching vertical segment arrives or Flush runs.
        bool run = false;
        int runX = 0, runTop = 0, runBottom = 0;
        // The pixel of the value the last segment ended on.
        bool cached = false;
        double cachedValue = 0;
        int cachedPixel = 0;

        // The pixels of a segment's two ends. The scales stay as they are for
        // the whole repaint, so a start that is the last end is not mapped again.
        bool Map(const CYAxis& axis, double from, double to, int& p0, int& p1)
        {
            // Only a start value exactly equal to the last end reuses its pixel. If either end
            // fails to map, the cache keeps the previous end and the segment is dropped.
            if (cached && cachedValue == from)
                p0 = cachedPixel;
            else if (!axis.MapToPixel(from, p0))
                return false;
            if (!axis.MapToPixel(to, p1))
                return false;
            cached = true;
            cachedValue = to;
            cachedPixel = p1;
            return true;
        }
    };
    std::vector<Curve> curves;
    Curve time;

    // One slot per axis and cell, addressed as axis index * CellCount + cell. For example, axis 2,
    // cell 3 is key 31.
    explicit SegmentBatch(size_t axes) : curves(axes * CellCount) {}

    void Add(int key, COLORREF color, int width, bool copy, QPoint a, QPoint b)
    {
        Curve& c = curves[key];
        if (!c.used) {
            c.used = true;
            c.pen = QPen(ColorFromRef(color), width);
            c.copy = copy;
        }
        // A vertical segment joins the run when it is in the same column and overlaps it or
        // touches it within one pixel. For example, run 10..20 takes 21..25 and becomes 10..25,
        // while 23..25 sends 10..20 to lines and opens a new run.
        if (a.x() == b.x()) {
            const int top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
            if (c.run && c.runX == a.x() && top <= c.runBottom + 1 && bottom >= c.runTop - 1) {
                c.runTop = std::min(c.runTop, top);
                c.runBottom = std::max(c.runBottom, bottom);
                return;
            }
            if (c.run)
                c.lines.emplace_back(c.runX, c.runTop, c.runX, c.runBottom);
            c.run = true;
            c.runX = a.x();
            c.runTop = top;
            c.runBottom = bottom;
            return;
        }
        // A sloped line goes straight to the list and leaves an open run open; all of one curve's
        // lines share one pen, so their order in the list does not change the image.
        c.lines.emplace_back(a, b);
    }

    void Flush(QPainter& dc)
    {
        // Copy-drawn curves (the highlighted cell) go last so that they lie on top.
        for (int pass = 0; pass < 2; ++pass) {
            for (Curve& c : curves) {
                if (!c.used || c.copy != (pass == 1))
                    continue;
                if (c.run) {
                    c.lines.emplace_back(c.runX, c.runTop, c.runX, c.runBottom);
                    c.run = false;
                }
                if (c.lines.empty())
                    continue;
                dc.setPen(c.pen);
                dc.setCompositionMode(c.copy ? QPainter::CompositionMode_SourceOver
                                             : QPainter::RasterOp_SourceAndDestination);
                dc.drawLines(c.lines.data(), static_cast<int>(c.lines.size()));
                // Runs are closed and lines cleared, but used and pen stay set, so a later Add to
                // the same key after a Flush (EmitPixel flushes) keeps the first pen.
                c.lines.clear();
            }
        }
    }
};

// A null units list gives zero axis slots, and CreateAxes then returns at once. The stored
// selection is only taken for packs 1 to 3.
CAkkuGraph::CAkkuGraph(CDiagramHost* view, std::vector<CYAxisUnit>* units, int pack, int colorMode)
    : m_view(view)
    , m_background(SystemWindowColor())
    , m_colorMode(colorMode)
    , m_units(units)
    , m_pack(pack)
{
    m_cellColors = DiagramCellColors;
    // Twenty-one slots from a table indexed modulo 20: slot 20 reuses entry 0.
    for (int i = 0; i < 21; ++i)
        m_curvePenSizes[i] = DiagramCurvePenSizes[i % 20];
    m_cellPenSizes = DiagramCellPenSizes;
    m_definitions = AxisDefinitionTable;
    m_prevRow.fill(0.0);
    const size_t slotCount = units ? units->size() : 0;
    m_axes.resize(slotCount);
    m_columns.assign(slotCount, 0);
    CreateAxes();
    // For other pack numbers, m_selection keeps whatever the member's own initialisation holds.
    if (pack >= 1 && pack <= 3)
        m_selection = CurrentCurveSelections[pack - 1];
}

CAkkuGraph::~CAkkuGraph() = default;

// Hands the new view to every existing axis as well, so their own invalidations reach it.
void CAkkuGraph::SetView(CDiagramHost* view)
{
    m_view = view;
    for (auto& axis : m_axes)
        if (axis)
            axis->SetView(view);
}

void CAkkuGraph::InvalidateView()
{
    if (m_view)
        m_view->Invalidate(true);
}

// ---------------------------------------------------------------------------
// Cell colours

void CAkkuGraph::SetCellColors(const COLORREF* colors)
{
    for (int i = 0; i < CellCount; ++i)
        SetCellColor(colors[i], i);
}

void CAkkuGraph::SetCellColor(COLORREF color, int index)
{
    if (index >= 0 && index < CellCount)
        m_cellColors[index] = color;
}

void CAkkuGraph::GetCellColors(COLORREF* out) const
{
    for (int i = 0; i < CellCount; ++i)
        out[i] = GetCellColor(i);
}

// An out-of-range index returns all bits set. With no highlight, or for the highlighted cell
// itself, the stored colour comes back; any other cell gets a fixed mask ORed into its colour.
COLORREF CAkkuGraph::GetCellColor(int index) const
{
    if (index < 0 || index >= CellCount)
        return static_cast<COLORREF>(-1);
    if (m_highlight < 0 || index == m_highlight)
        return m_cellColors[index];
    return m_cellColors[index] | 0xC0C0C0;
}

void CAkkuGraph::SetHighlight(int cell)
{
    // Every negative value becomes -1, meaning no highlight. Only the plot rectangle is
    // invalidated, because the axes do not depend on the highlight.
    m_highlight = cell < 0 ? -1 : cell;
    if (m_view)
        m_view->InvalidateRect(m_plot, false);
}

// ---------------------------------------------------------------------------
// Axes

void CAkkuGraph::CreateAxes()
{
    if (!m_units)
        return;
    const int count = static_cast<int>(m_units->size());
    // Slots only grow here: a shorter unit list leaves the extra slots and their axes in place.
    if (GetAxisCount() < count) {
        m_axes.resize(size_t(count));
        m_columns.resize(size_t(count), 0);
    }
    for (int i = 0; i < count; ++i) {
        // Axis 0 is always used; others only when their unit is visible. An axis that already
        // exists is never recreated, recoloured or removed here.
        const bool used = i == 0 || (*m_units)[i].visible;
        if (used && !m_axes[i]) {
            const QString name = i > 0 ? QStringLiteral("Axis Y") : QStringLiteral("Time Axis");
            auto axis = std::make_unique<CYAxis>(m_view, &(*m_units)[i], &name);
            COLORREF color;
            // In mode 0 the colour follows the quantity index. Otherwise it follows a counter of
            // slots passed so far, stepping on while another y axis already has that colour; the
            // time axis is not checked, and j starts at 1.
            if (m_colorMode == 0) {
                color = DiagramCurveColors[i % 21];
            } else {
                color = DiagramCurveColors[m_creationCounter % 21];
                // At most 22 tries over the 21 colours. If every try collides, the colour picked
                // last is kept without a further check.
                for (int round = 0; round < 22; ++round) {
                    bool collides = false;
                    for (int j = 1; j < count; ++j)
                        if (j != i && m_axes[j] && m_axes[j]->GetColor() == color)
                            collides = true;
                    if (!collides)
                        break;
                    ++m_creationCounter;
                    color = DiagramCurveColors[m_creationCounter % 21];
                }
            }
            axis->SetColor(color);
            // A unit list may grow past the 21 quantities; its extra axes
            // take the pen sizes from the start again.
            if (i > 0)
                axis->SetPenWidth(m_curvePenSizes[size_t(i - 1) % m_curvePenSizes.size()]);
            m_axes[i] = std::move(axis);
        }
        // In colour mode 1, each used or existing slot moves the palette start for the axes after
        // it. The counter goes back to 0 once all slots are passed, so the next CreateAxes starts
        // again from the first colour.
        if (used || m_axes[i])
            ++m_creationCounter;
    }
    m_creationCounter = 0;
    InvalidateView();
}

CYAxis* CAkkuGraph::GetAxis(int index) const
{
    if (index < 0 || index >= GetAxisCount())
        return nullptr;
    return m_axes[index].get();
}

void CAkkuGraph::DeleteAxis(int index)
{
    if (index >= 0 && index < GetAxisCount())
        m_axes[index].reset();
}

int CAkkuGraph::GetAxisColumn(int index) const
{
    return index >= 0 && index < GetAxisCount() ? m_columns[index] : 0;
}

void CAkkuGraph::LookUpColumn(int index)
{
    CYAxis* axis = GetAxis(index);
    if (!axis)
        return;
    // The column comes from the axis caption.
    int column = ColumnNameTable::FindIndex(axis->GetCaption());
    // Keep every value of a multi-value axis inside the row.
    const int n = std::max(1, axis->GetValueCount());
    // A multi-value axis whose values would run past the row end falls back to column 0. For
    // example, a 14-value axis found at ColumnCount - 10 gives ColumnCount + 4 and is moved to 0.
    if (column + n > CAkkuDataClw::ColumnCount)
        column = 0;
    m_columns[index] = column;
}

void CAkkuGraph::SetTimebase(const CTimebase& tb)
{
    if (CYAxis* time = GetAxis(0))
        time->SetTimebase(tb);
}

CTimebase CAkkuGraph::GetTimebase() const
{
    if (CYAxis* time = GetAxis(0))
        return time->GetTimebase();
    return CTimebase();
}

void CAkkuGraph::ResetAxes()
{
    for (auto& axis : m_axes)
        if (axis)
            axis->Reset();
}

// ---------------------------------------------------------------------------
// Layout

void CAkkuGraph::Layout(int cx, int cy)
{
    Compute(cx, cy);
    const int top = NearestPixel(topMargin);
    const int bottom = NearestPixel(cy - bottomMargin);
    int j = 0;
    // Visible y axes sit side by side: the j-th starts at j * yAxisStep + leftMargin, except the
    // first, which starts at x 0. Hidden axes do not advance j.
    for (int k = 1; k < GetAxisCount(); ++k) {
        CYAxis* axis = m_axes[k].get();
        if (!axis)
            continue;
        LRect r;
        r.top = top;
        r.bottom = bottom;
        if (axis->IsHidden()) {
            // A hidden axis gets a zero-width rectangle at the place its index would have, so it
            // takes no room in the row.
            r.left = r.right = NearestPixel((k - 1) * yAxisStep + leftMargin);
        } else {
            r.left = j == 0 ? 0 : NearestPixel(j * yAxisStep + leftMargin);
            r.right = NearestPixel(j * yAxisStep + yAxisWidth + leftMargin);
            ++j;
        }
        axis->SetRect(r);
    }
    // The plot starts after the j visible y axes, and it shares the time axis rectangle's left and
    // right edges, overhang included.
    const double c = j * yAxisStep - yAxisExtra + plotGap + 1;
    LRect t;
    t.left = NearestPixel(leftMargin - timeAxisOverhang + c);
    t.top = NearestPixel(cy - bottomMargin);
    t.right = NearestPixel(cx - rightMargin + timeAxisOverhang);
    // The time axis is at least 20 pixels tall, or half the bottom margin when that reaches lower.
    t.bottom = NearestPixel(std::max(cy - bottomMargin + 20, cy - bottomMargin / 2));
    if (CYAxis* time = GetAxis(0)) {
        time->SetRect(t);
        time->SetLabelEdge(cx);
    }
    m_plot = {t.left, top, t.right, bottom};
}

int CAkkuGraph::GetLabelsTop() const
{
    // The highest label top over the visible y axes; it never lies below the plot top.
    int labelsTop = m_plot.top;
    for (int k = 1; k < GetAxisCount(); ++k)
        if (const CYAxis* axis = m_axes[k].get(); axis && !axis->IsHidden())
            labelsTop = std::min(labelsTop, axis->GetLabelsTop());
    return labelsTop;
}

int CAkkuGraph::GetLabelsBottom() const
{
    const CYAxis* time = m_axes.empty() ? nullptr : m_axes[0].get();
    // Falls back to the plot bottom when there is no time axis slot, no axis in it, or the axis is
    // hidden.
    return time && !time->IsHidden() ? time->GetLabelsBottom() : m_plot.bottom;
}

// ---------------------------------------------------------------------------
// Feeding

void CAkkuGraph::FeedRow(int recordIndex, const double* row)
{
    // Record 0 looks up each axis's column and starts its values; every later record only adds.
    if (recordIndex == 0) {
        for (int i = 0; i < GetAxisCount(); ++i) {
            CYAxis* axis = m_axes[i].get();
            if (!axis)
                continue;
            LookUpColumn(i);
            const double v = row[m_columns[i]];
            // Multi-value and decimal axes start from their first value unfiltered; others only
            // when the value lies in the cell window.
            if (axis->GetValueCount() > 1 || axis->IsDecimal() || InsideCellWindow(v))
                axis->StartValues(v);
        }
        return;
    }
    // The threshold is read once per record and used for every cell of every multi-value axis.
    const double threshold = GetCellThreshold();
    for (int i = 0; i < GetAxisCount(); ++i) {
        CYAxis* axis = m_axes[i].get();
        if (!axis)
            continue;
        const int c = m_columns[i];
        const int n = axis->GetValueCount();
        if (n <= 1) {
            const double v = row[c];
            if (axis->IsDecimal() || InsideCellWindow(v))
                axis->AddValue(v);
            continue;
        }
        // Stops at the row end even if the axis reports more values.
        for (int j = 0; j < n && c + j < CAkkuDataClw::ColumnCount; ++j) {
            const double v = row[c + j];
            // Cells that are not connected read between 0 and the threshold.
            if (v < 0 || v >= threshold)
                axis->AddValue(v);
        }
    }
}

double CAkkuGraph::GetCellThreshold() const
{
    // A negative member means "take the setting"; GetDrawMode below works the same way.
    return m_ucellMin >= 0 ? m_ucellMin : UcellMinSetting.GetValue();
}

int CAkkuGraph::GetDrawMode() const
{
    return m_drawMode >= 0 ? m_drawMode : GraphDrawModeSetting.GetValue();
}

bool CAkkuGraph::UpdateFitAxes()
{
    // Only fit-mode axes are recalculated. Each one whose scale changed has its rectangle and unit
    // label invalidated.
    bool changed = false;
    for (auto& axis : m_axes) {
        if (!axis || !axis->IsFitMode())
            continue;
        if (axis->Recalc()) {
            changed = true;
            if (m_view) {
                m_view->InvalidateRect(axis->GetRect(), true);
                m_view->InvalidateRect(axis->GetUnitLabelRect(), true);
            }
        }
    }
    // After any change, m_fullRedrawPending makes DrawRecord draw nothing outside a batch until
    // DrawFrame clears it.
    if (changed) {
        m_fullRedrawPending = true;
        if (m_view)
            m_view->InvalidateRect(m_plot, true);
    }
    return changed;
}

int CAkkuGraph::FitAllFitAxes()
{
    for (auto& axis : m_axes)
        if (axis && axis->IsFitMode())
            axis->Fit();
    // Always returns 0.
    return 0;
}

// ---------------------------------------------------------------------------
// Curves

void CAkkuGraph::EmitLine(QPainter& dc, int curve, COLORREF color, int width, bool copy, QPoint a, QPoint b)
{
    if (m_batch) {
        m_batch->Add(curve, color, width, copy, a, b);
        return;
    }
    // Pens are cached per curve key and rebuilt only when the colour or width for that key
    // changes. In a batch, the batch keeps its own pens instead.
    if (size_t(curve) >= m_pens.size())
        m_pens.resize(size_t(curve) + 1);
    CurvePen& pen = m_pens[size_t(curve)];
    if (pen.width != width || pen.color != color) {
        pen.pen = QPen(ColorFromRef(color), width);
        pen.color = color;
        pen.width = width;
    }
    dc.setPen(pen.pen);
    dc.setCompositionMode(copy ? QPainter::CompositionMode_SourceOver : QPainter::RasterOp_SourceAndDestination);
    // A line whose pen stays well inside the plot needs no clipping; the
    // clip is set (once per record) only for one that may reach out.
    const int margin = width + 1;
    if (!m_clipped && !(std::min(a.x(), b.x()) - margin >= m_plot.left && std::max(a.x(), b.x()) + margin < m_plot.right &&
                        std::min(a.y(), b.y()) - margin >= m_plot.top && std::max(a.y(), b.y()) + margin < m_plot.bottom))
        ClipToPlot(dc);
    dc.drawLine(a, b);
}

void CAkkuGraph::ClipToPlot(QPainter& dc)
{
    // The save is matched by the restore in DrawRecord, which restores only when m_clipped is set.
    // m_clipped also stops a second save within the same record.
    dc.save();
    dc.setClipRect(m_plot.ToQRect());
    m_clipped = true;
}

void CAkkuGraph::EmitPixel(QPainter& dc, QPoint p, COLORREF color)
{
    // A set pixel replaces what lies below it, so whatever was collected
    // before it must reach the image first.
    if (m_batch)
        m_batch->Flush(dc);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc.setPen(QPen(ColorFromRef(color), 1));
    // In a batch the painter already carries the plot clip set by DrawAllRecords, so no clip is
    // set here.
    if (!m_batch && !m_clipped && !m_plot.Contains(p))
        ClipToPlot(dc);
    dc.drawPoint(p);
}

void CAkkuGraph::DrawSegment(QPainter& dc, int axisIndex, CYAxis& axis, int j, int column, const double* row,
                             int r, bool allAxes, int x0, int x1)
{
    // k is the row column of value j of this axis; a value past the row end draws nothing.
    const int k = column + j;
    if (k < 0 || k >= CAkkuDataClw::ColumnCount)
        return;
    // Cells from CellCount on share the last cell's key, and with it that slot's pen in a batch.
    const int key = axisIndex * CellCount + (j < CellCount ? j : CellCount - 1);
    int y0, y1;
    // In a batch, the curve's cached start pixel is used; otherwise the axis maps both ends. A
    // value that maps to no pixel drops the segment.
    if (m_batch ? !m_batch->curves[key].Map(axis, m_prevRow[k], row[k], y0, y1)
                : !axis.ValueToPixels(m_prevRow[k], row[k], y0, y1))
        return;
    // Pixel offsets count up from the plot bottom, so y is subtracted.
    const QPoint start(m_plot.left + x0, m_plot.bottom - y0);
    const QPoint end(m_plot.left + x1, m_plot.bottom - y1);
    // A time that goes backwards draws nothing.
    if (end.x() < start.x())
        return;
    // The segment is kept while at least one end lies inside the plot; the clip trims the rest.
    if (!m_plot.Contains(start) && !m_plot.Contains(end))
        return;
    const bool multi = axis.GetValueCount() > 1;
    if (allAxes) {
        COLORREF color = axis.GetColor();
        int width = axis.GetPenWidth();
        bool copy = false;
        // Cells take their width from the cell table (1 past the table), their colour from
        // GetCellColor, and copy drawing only for the highlighted cell.
        if (multi) {
            width = j < CellCount ? m_cellPenSizes[j] : 1;
            color = GetCellColor(j);
            copy = j == m_highlight;
        }
        // r <= 1 is a curve's first record: its start pixel is set on its own, so a lone record
        // still shows.
        if (r <= 1)
            EmitPixel(dc, start, color);
        EmitLine(dc, key, color, width, copy, start, end);
    } else {
        // One curve at a time: the caller chose its pen and raster operation
        // (a cell's own colour and width, the copy operation for the
        // highlighted cell), so the curve's start point takes that colour too.
        if (r <= 1 && m_plot.Contains(start))
            EmitPixel(dc, start, m_curveColor);
        EmitLine(dc, key, m_curveColor, m_curveWidth, m_curveCopy, start, end);
    }
}

void CAkkuGraph::TakeCurvePen(const QPainter& dc)
{
    // The caller's pen becomes the curve pen for every segment of a one-curve drawing.
    m_curveColor = RefFromColor(dc.pen().color());
    // Width is rounded and at least 1: a zero-width pen gives 1, and 2.5 gives 3.
    m_curveWidth = std::max(1, static_cast<int>(std::lround(dc.pen().widthF())));
    // Any composition other than the AND one counts as copy drawing.
    m_curveCopy = dc.compositionMode() != QPainter::RasterOp_SourceAndDestination;
}

// Draws record row against m_prevRow. Returns 1 when handled, including a skip by the draw mode,
// and 0 when nothing could be drawn. With allAxes false, only axis a is drawn; v is the value
// index to start from.
int CAkkuGraph::DrawRecord(QPainter* dc, const double* row, int r, bool allAxes, int a, int v)
{
    CYAxis* time = GetAxis(0);
    if (!time || !dc || !row)
        return 0;
    // Outside a batch, nothing is drawn while a full redraw is pending or RingHighFlag is set.
    if (!m_batch && (m_fullRedrawPending || RingHighFlag))
        return 0;
    // For r below 2 the record is its own previous row, so its first segment has both ends at one
    // point.
    if (r < 2) {
        std::copy(row, row + CAkkuDataClw::ColumnCount, m_prevRow.begin());
        LookUpColumn(0);
    }
    const int tc = m_columns[0];
    int x0, x1;
    if (m_batch ? !m_batch->time.Map(*time, m_prevRow[tc], row[tc], x0, x1)
                : !time->ValueToPixels(m_prevRow[tc], row[tc], x0, x1))
        return 0;
    const int drawMode = GetDrawMode();
    // Records whose time moved fewer than drawMode pixels are skipped, for example x 100 to 102
    // with mode 3. m_prevRow is not updated then, so the next step is measured from the last drawn
    // record.
    if (r > 1 && drawMode > 0 && std::abs(x1 - x0) < drawMode)
        return 1;
    // a must name a y axis even when allAxes is set.
    if (a < 1 || a >= GetAxisCount())
        return 0;
    // What the drawing changes in the caller's painter goes back afterwards;
    // the clip to the plot is set only when a line needs it (see EmitLine).
    QPen callerPen;
    QPainter::CompositionMode callerMode = QPainter::CompositionMode_SourceOver;
    bool callerAntialiasing = false;
    // Only outside a batch: DrawAllRecords saves and restores the painter around the whole batch
    // itself.
    if (!m_batch) {
        if (!allAxes)
            TakeCurvePen(*dc);
        callerPen = dc->pen();
        callerMode = dc->compositionMode();
        callerAntialiasing = dc->testRenderHint(QPainter::Antialiasing);
        if (callerAntialiasing)
            dc->setRenderHint(QPainter::Antialiasing, false);
        m_clipped = false;
    }
    const int first = allAxes ? 1 : a;
    const int last = allAxes ? GetAxisCount() - 1 : a;
    for (int i = first; i <= last; ++i) {
        CYAxis* axis = m_axes[i].get();
        if (!axis)
            continue;
        if (r < 2)
            LookUpColumn(i);
        const int c = m_columns[i];
        const int n = axis->GetValueCount();
        if (n <= 1) {
            DrawSegment(*dc, i, *axis, v, c, row, r, allAxes, x0, x1);
        } else if (allAxes) {
            // Cells from v on; the highlighted cell is held back and drawn last so that it lies on
            // top.
            for (int j = v; j < n; ++j)
                if (j != m_highlight)
                    DrawSegment(*dc, i, *axis, j, c, row, r, allAxes, x0, x1);
            if (m_highlight >= v && m_highlight < n)
                DrawSegment(*dc, i, *axis, m_highlight, c, row, r, allAxes, x0, x1);
        } else {
            DrawSegment(*dc, i, *axis, v, c, row, r, allAxes, x0, x1);
        }
    }
    // The previous row changes only after all axes, so every axis drew from the same previous
    // record.
    std::copy(row, row + CAkkuDataClw::ColumnCount, m_prevRow.begin());
    if (!m_batch) {
        if (m_clipped)
            dc->restore();
        m_clipped = false;
        dc->setPen(callerPen);
        dc->setCompositionMode(callerMode);
        if (callerAntialiasing)
            dc->setRenderHint(QPainter::Antialiasing, true);
    }
    return 1;
}

namespace {

// The rows of a row source, read column by column.
class RowSourceRows : public CPackRows
{
public:
    // Holds a reference to rowAt, which must live as long as this object; DrawAllRecords keeps
    // both for the whole call.
    RowSourceRows(int count, const CAkkuGraph::RowSource& rowAt) : m_count(count), m_rowAt(rowAt) {}
    int GetRowCount() const override { return m_count; }
    void ReadColumn(int column, int first, int count, double* out) const override
    {
        for (int r = 0; r < count; ++r) {
            const double* row = m_rowAt(first + r);
            // A missing row reads as the no-value marker, which Mappable rejects.
            out[r] = row ? row[column] : NoValueMarkerD;
        }
    }

private:
    int m_count;
    const CAkkuGraph::RowSource& m_rowAt;
};

void ReadRow(const CPackRows& rows, int index, double* row)
{
    // One value per ReadColumn call, one call per column.
    for (int c = 0; c < CAkkuDataClw::ColumnCount; ++c)
        rows.ReadColumn(c, index, 1, row + c);
}

// What a value maps to: a value that maps to no pixel (the no-value marker,
// NaN, an infinity) makes no point.
inline bool Mappable(double v)
{
    return v > NoValueMarkerD && v < std::numeric_limits<double>::infinity();
}

// Over values[0 .. n-1]: the lowest and highest as "v < low ? v : low" and
// "v > high ? v : high" find them one after the other (so a NaN never
// replaces a number, and a NaN to start with stays), and how many values
// map to a point. Several running minima at once: a pixel column of
// thousands of records is not one long chain of dependent comparisons.
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
// Where the processor has them, the three-operand instructions spare the
// copies that the two-operand ones need.
__attribute__((target_clones("avx2", "default")))
#endif
int LowHighValid(const double* values, int n, double& low, double& high)
{
    int m = 0;
    int valid = 0;
#if defined(__SSE2__)
    // Below 16 values only the scalar loop runs. Otherwise the vector loop takes whole groups of 8
    // and the scalar loop finishes the rest: n = 21 gives 16 by vector and 5 by loop.
    if (n >= 16) {
        // minpd and maxpd hand back their second operand when either is NaN
        // or both are equal: the same as the comparisons above.
        __m128d lo[4], hi[4];
        for (int k = 0; k < 4; ++k) {
            lo[k] = _mm_set1_pd(low);
            hi[k] = _mm_set1_pd(high);
        }
        __m128d unordered = _mm_setzero_pd();
        for (; m + 8 <= n; m += 8) {
            const __m128d a0 = _mm_loadu_pd(values + m), a1 = _mm_loadu_pd(values + m + 2);
            const __m128d a2 = _mm_loadu_pd(values + m + 4), a3 = _mm_loadu_pd(values + m + 6);
            lo[0] = _mm_min_pd(a0, lo[0]);
            lo[1] = _mm_min_pd(a1, lo[1]);
            lo[2] = _mm_min_pd(a2, lo[2]);
            lo[3] = _mm_min_pd(a3, lo[3]);
            hi[0] = _mm_max_pd(a0, hi[0]);
            hi[1] = _mm_max_pd(a1, hi[1]);
            hi[2] = _mm_max_pd(a2, hi[2]);
            hi[3] = _mm_max_pd(a3, hi[3]);
            // cmpunord marks a NaN in either value of a pair; the two comparisons cover all eight
            // loaded values.
            unordered = _mm_or_pd(unordered, _mm_or_pd(_mm_cmpunord_pd(a0, a1), _mm_cmpunord_pd(a2, a3)));
        }
        // Each lane started from `low` and `high`: a NaN there is NaN in every lane.
        double l[8], h[8];
        for (int k = 0; k < 4; ++k) {
            _mm_storeu_pd(l + 2 * k, lo[k]);
            _mm_storeu_pd(h + 2 * k, hi[k]);
        }
        for (int k = 0; k < 8; ++k) {
            low = l[k] < low ? l[k] : low;
            high = h[k] > high ? h[k] : high;
        }
        // Every value between the marker and infinity, none NaN: all map to
        // a point. Otherwise they are counted one by one.
        if (_mm_movemask_pd(unordered) == 0 && low > NoValueMarkerD && high < std::numeric_limits<double>::infinity()) {
            // Only the vector-handled values are counted here; the tail loop below adds its own.
            valid = m;
        } else {
            for (int k = 0; k < m; ++k)
                valid += Mappable(values[k]) ? 1 : 0;
        }
    }
#endif
    for (; m < n; ++m) {
        const double v = values[m];
        valid += Mappable(v) ? 1 : 0;
        low = v < low ? v : low;
        high = v > high ? v : high;
    }
    return valid;
}

} // namespace

void CAkkuGraph::DrawAllRecords(QPainter& dc, int count, const RowSource& rowAt, int axisIndex, int valueIndex)
{
    // Adapts a per-row callback to the column reader; the temporary lives until the call returns.
    DrawAllRecords(dc, RowSourceRows(count, rowAt), axisIndex, valueIndex);
}

// The full repaint draws what record-by-record drawing under the mask pen
// draws, pixel for pixel, from a few values per pixel column. Between two
// records in one pixel column a segment is a vertical line; while every value
// of a curve in the column maps to a point inside the plot, its segments
// there join into one line from the lowest to the highest value (the mapping
// never reverses the order of values), and only the column's first and last
// value meet the lines into and out of the column. So per pixel column and
// curve the repaint keeps the first, last, lowest and highest value and how
// many had a point; a column where some values have none, or reach outside
// the plot, is drawn record by record as before.
void CAkkuGraph::DrawAllRecords(QPainter& dc, const CPackRows& rows, int axisIndex, int valueIndex)
{
    CYAxis* time = GetAxis(0);
    const int count = rows.GetRowCount();
    if (!time || count <= 0)
        return;
    const bool allAxes = axisIndex <= 0;
    // axisIndex 0 or below means all axes; a positive index must name an existing axis.
    if (!allAxes && (axisIndex >= GetAxisCount() || !m_axes[size_t(axisIndex)]))
        return;
    if (!allAxes)
        TakeCurvePen(dc);
    // Scales are computed before any mapping, because the pixel caches in the batch assume they
    // stay fixed for the whole repaint.
    SegmentBatch batch(m_axes.size());
    for (auto& axis : m_axes)
        if (axis)
            axis->ComputeScale();
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setClipRect(m_plot.ToQRect());
    // While m_batch is set, DrawRecord, DrawSegment and EmitLine send their lines to the batch
    // instead of the painter.
    m_batch = &batch;
    // Records are numbered from 1: the first starts the curves (with their
    // single pixels), the second draws the first segment.
    std::array<double, CAkkuDataClw::ColumnCount> first;
    ReadRow(rows, 0, first.data());
    // With r = 1, DrawRecord copies the first record into m_prevRow and sets the curves' start
    // pixels.
    DrawRecord(&dc, first.data(), 1, allAxes, allAxes ? 1 : axisIndex, allAxes ? 0 : valueIndex);

    // From the second record on only mask-pen lines remain: the same rules as
    // DrawRecord and DrawSegment, per pixel column.
    struct Curve
    {
        const CYAxis* axis;
        int column;
        int key;
        COLORREF color;
        int width;
        bool copy;
        // The last record of the column before: whether it had a point, and its offset.
        bool prevValid = false;
        int prevY = 0;
        // The column being read: its values so far.
        int seen = 0, valid = 0;
        double first = 0, last = 0, low = 0, high = 0;
    };
    std::vector<Curve> curves;
    // One entry per curve to draw: in all-axes mode each value of each y axis, at least one per
    // axis; otherwise only valueIndex of the chosen axis.
    for (int i = allAxes ? 1 : axisIndex; i < (allAxes ? GetAxisCount() : axisIndex + 1); ++i) {
        CYAxis* axis = m_axes[i].get();
        if (!axis)
            continue;
        const int n = axis->GetValueCount();
        // A value past the row end ends that axis's list.
        for (int j = allAxes ? 0 : valueIndex; j < (allAxes ? std::max(1, n) : valueIndex + 1); ++j) {
            const int k = m_columns[i] + j;
            if (k < 0 || k >= CAkkuDataClw::ColumnCount)
                break;
            // The default pen is the axis's own; the branches below match the pen choice in
            // DrawSegment.
            Curve c{axis, k, i * CellCount + std::min(j, CellCount - 1), axis->GetColor(), axis->GetPenWidth(), false};
            if (!allAxes) {
                c.color = m_curveColor;
                c.width = m_curveWidth;
                c.copy = m_curveCopy;
            } else if (n > 1) {
                c.color = GetCellColor(j);
                c.width = j < CellCount ? m_cellPenSizes[j] : 1;
                c.copy = j == m_highlight;
            }
            curves.push_back(c);
        }
    }
    const int tc = m_columns[0];
    int px = 0;
    // m_prevRow holds the first record now; if its time maps to no pixel, nothing after it is
    // drawn.
    const bool timeValid = time->MapToPixel(m_prevRow[size_t(tc)], px);
    const int drawMode = GetDrawMode();
    const int left = m_plot.left, right = m_plot.right, top = m_plot.top, bottom = m_plot.bottom;
    auto inside = [=](int x, int y) { return x >= left && x < right && y >= top && y < bottom; };

    // A pixel column of records drawn one after the other: its offset, the
    // records it spans and how many of them were drawn.
    struct Column
    {
        int x;
        int firstIndex, lastIndex;
        int members;
        bool hasPrevious;   // a column was drawn before it
        int previousX;
        int begin, end;     // its records among the drawn ones of the current block
    };

    // Every segment between records of one column, record by record.
    constexpr int Block = 1024;
    // Separate buffers, so rereading a column inside closeColumn leaves the block being merged
    // intact.
    std::vector<double> slowTimes(Block), slowValues(Block);
    // Rereads the column's records and draws each vertical step between consecutive records that
    // both have a point. A record whose value has no point breaks the chain, while one whose time
    // has no point is passed over.
    auto drawColumnByRecords = [&](Curve& c, const Column& col) {
        const int x = left + col.x;
        bool havePrevious = false, previousValid = false;
        int previousY = 0;
        for (int from = col.firstIndex; from <= col.lastIndex; from += Block) {
            const int n = std::min(Block, col.lastIndex - from + 1);
            rows.ReadColumn(tc, from, n, slowTimes.data());
            rows.ReadColumn(c.column, from, n, slowValues.data());
            for (int r = 0; r < n; ++r) {
                int t;
                if (!time->MapToPixel(slowTimes[size_t(r)], t))
                    continue;   // not drawn; every other record here lies in this column
                int y = 0;
                const bool valid = c.axis->MapToPixel(slowValues[size_t(r)], y);
                if (havePrevious && valid && previousValid) {
                    const int sy = bottom - previousY, ey = bottom - y;
                    if (inside(x, sy) || inside(x, ey))
                        batch.Add(c.key, c.color, c.width, c.copy, QPoint(x, sy), QPoint(x, ey));
                }
                havePrevious = true;
                previousValid = valid;
                previousY = y;
            }
        }
    };

    // The line into a column and the segments inside it, for one curve.
    auto closeColumn = [&](Curve& c, const Column& col) {
        // Runs once per curve when a column is complete. It draws the line from the previous
        // column's last point to this column's first, then the column's own vertical extent, and
        // keeps this column's last point for the next column.
        const int x = left + col.x;
        int y = 0;
        const bool firstValid = c.axis->MapToPixel(c.first, y);
        // col.x >= previousX matches DrawSegment dropping segments that go back in time.
        if (col.hasPrevious && col.x >= col.previousX && firstValid && c.prevValid) {
            const int sx = left + col.previousX, sy = bottom - c.prevY, ey = bottom - y;
            if (inside(sx, sy) || inside(x, ey))
                batch.Add(c.key, c.color, c.width, c.copy, QPoint(sx, sy), QPoint(x, ey));
        }
        // A column outside the plot's x range, or with a single record, has no vertical extent to
        // draw.
        if (col.members > 1 && c.valid > 0 && x >= left && x < right) {
            int lowY = 0, highY = 0;
            bool drawn = false;
            // The single low-to-high line stands for all segments only when every record had a
            // point.
            if (c.valid == col.members) {
                c.axis->MapToPixel(c.low, lowY);
                c.axis->MapToPixel(c.high, highY);
                const int y0 = std::min(bottom - lowY, bottom - highY), y1 = std::max(bottom - lowY, bottom - highY);
                // A line inside the plot is drawn whole, and one wholly above or below it is
                // skipped. One that crosses an edge goes record by record, so only steps touching
                // the plot are drawn.
                if (y0 >= top && y1 < bottom) {
                    batch.Add(c.key, c.color, c.width, c.copy, QPoint(x, y0), QPoint(x, y1));
                    drawn = true;
                } else if (y1 < top || y0 >= bottom) {
                    drawn = true;   // every segment lies outside, on one side
                }
            }
            if (!drawn)
                drawColumnByRecords(c, col);
        }
        // If the last value has no point, prevValid is false and the next column draws no line
        // into this one.
        c.prevValid = c.axis->MapToPixel(c.last, c.prevY);
        c.seen = c.valid = 0;
    };

    // Index of the last record drawn; it stays -1 when no later record was drawn.
    int lastDrawn = -1;
    // Needs the first time to map, at least one y axis slot, and at least two records.
    if (timeValid && GetAxisCount() > 1 && count > 1) {
        // The first record opens the first column.
        Column open{px, 0, 0, 1, false, 0, 0, 0};
        for (Curve& c : curves) {
            const double v = first[size_t(c.column)];
            c.seen = 1;
            c.valid = Mappable(v) ? 1 : 0;
            c.first = c.last = c.low = c.high = v;
        }
        std::vector<double> times(Block), values(Block);
        std::vector<int> drawn(Block), drawnX(Block);
        std::vector<Column> columns;
        for (int start = 1; start < count; start += Block) {
            const int n = std::min(Block, count - start);
            rows.ReadColumn(tc, start, n, times.data());
            // The records drawn (a time that maps to a point, not skipped by
            // the drawing mode) and their pixel columns.
            int k = 0;
            for (int r = 0; r < n; ++r) {
                int x1;
                if (!time->MapToPixel(times[size_t(r)], x1))
                    continue;
                // With a draw mode above 0, a second record in the same pixel column always fails
                // this test, so columns hold several records only when the mode is 0 or less.
                if (drawMode > 0 && std::abs(x1 - px) < drawMode)
                    continue;
                drawn[size_t(k)] = r;
                drawnX[size_t(k)] = x1;
                ++k;
                px = x1;
            }
            if (k == 0)
                continue;
            // The block's last drawn record; after the final block it is the one copied into
            // m_prevRow.
            lastDrawn = start + drawn[size_t(k - 1)];
            // The open column goes on while the records stay in it.
            columns.clear();
            columns.push_back(open);
            columns.back().begin = columns.back().end = 0;
            for (int m = 0; m < k; ++m) {
                Column& cur = columns.back();
                const int index = start + drawn[size_t(m)];
                if (drawnX[size_t(m)] == cur.x) {
                    cur.lastIndex = index;
                    ++cur.members;
                    cur.end = m + 1;
                } else {
                    columns.push_back({drawnX[size_t(m)], index, index, 1, true, cur.x, m, m + 1});
                }
            }
            // When no record in the block was skipped, drawn[m] equals m, so values can be scanned
            // as one contiguous slice.
            const bool contiguous = k == n;
            for (Curve& c : curves) {
                rows.ReadColumn(c.column, start, n, values.data());
                // A column is closed as soon as the next one starts; the last column stays open
                // into the next block.
                for (size_t g = 0; g < columns.size(); ++g) {
                    if (g > 0)
                        closeColumn(c, columns[g - 1]);
                    const Column& col = columns[g];
                    // Only the carried open column can have no records from this block.
                    if (col.begin == col.end)
                        continue;
                    int seen = c.seen, valid = c.valid;
                    double low = c.low, high = c.high, v = 0;
                    // A column new to this curve seeds first, low and high from its first value; a
                    // carried open column keeps what it gathered so far.
                    if (seen == 0)
                        c.first = low = high = values[size_t(contiguous ? col.begin : drawn[size_t(col.begin)])];
                    if (contiguous) {
                        valid += LowHighValid(values.data() + col.begin, col.end - col.begin, low, high);
                        v = values[size_t(col.end - 1)];
                    } else {
                        for (int m = col.begin; m < col.end; ++m) {
                            v = values[size_t(drawn[size_t(m)])];
                            valid += Mappable(v) ? 1 : 0;
                            low = v < low ? v : low;
                            high = v > high ? v : high;
                        }
                    }
                    c.seen = seen + (col.end - col.begin);
                    c.valid = valid;
                    c.low = low;
                    c.high = high;
                    c.last = v;
                }
            }
            // The open column carries over; its begin and end are reset when the next block
            // starts.
            open = columns.back();
        }
        // The last open column is closed only after all blocks are read.
        for (Curve& c : curves)
            closeColumn(c, open);
    }
    // Later DrawRecord calls continue from the last drawn record. Without one, m_prevRow keeps the
    // first record.
    if (lastDrawn >= 0)
        ReadRow(rows, lastDrawn, m_prevRow.data());
    // Flushed before m_batch is cleared and the clip restored, so every batched line still falls
    // under the plot clip.
    batch.Flush(dc);
    m_batch = nullptr;
    dc.restore();
}

// ---------------------------------------------------------------------------
// Frame and cursor

void CAkkuGraph::DrawFrame(QPainter& dc, bool keepCursor)
{
    // Without keepCursor, the old cursor positions are forgotten, so DrawCursorLines below draws
    // only the new lines.
    if (!keepCursor) {
        m_cursorX = 0;
        m_cursorY = 0;
    }
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    // The plot is filled only when the background differs from the system window colour.
    if (m_background != SystemWindowColor())
        dc.fillRect(m_plot.ToQRect(), ColorFromRef(m_background));
    int visible = 0;
    // Each visible y axis places its unit label after the end of the previous one's label.
    int unitLabelsEnd = CYAxis::NoUnitLabel;
    for (auto& axis : m_axes) {
        if (!axis)
            continue;
        const bool inRow = axis->IsYAxis() && !axis->IsHidden();
        if (inRow)
            axis->SetUnitLabelAfter(unitLabelsEnd);
        axis->Draw(dc, 0);
        axis->DrawGrid(dc, m_plot);
        if (inRow && axis->GetUnitLabelEnd() != CYAxis::NoUnitLabel)
            unitLabelsEnd = axis->GetUnitLabelEnd();
        if (!axis->IsHidden())
            ++visible;
    }
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc.setPen(QPen(ColorFromRef(FramePenColor), 1, Qt::SolidLine));
    dc.setBrush(Qt::NoBrush);
    const LRect& p = m_plot;
    // With fewer than two axes shown, the frame is a closed box; otherwise only its right and top
    // sides are drawn.
    if (visible < 2) {
        const QPoint box[] = {{p.left, p.bottom}, {p.right, p.bottom}, {p.right, p.top}, {p.left - 1, p.top},
                              {p.left - 1, p.bottom + 1}};
        dc.drawPolyline(box, 5);
    } else {
        const QPoint sides[] = {{p.right, p.bottom}, {p.right, p.top}, {p.left - 1, p.top}};
        dc.drawPolyline(sides, 3);
    }
    dc.restore();
    if (!keepCursor)
        DrawCursorLines(dc);
    // Clears the flag set by UpdateFitAxes, so DrawRecord draws again.
    m_fullRedrawPending = false;
}

void CAkkuGraph::DrawCursorLines(QPainter& dc)
{
    // Cursor lines are never drawn while printing or on a printer or paged device.
    if (m_printing || IsPrinterDevice(dc))
        return;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(QPen(ColorFromRef(CursorPenColor), 1, Qt::SolidLine));
    dc.setBrush(Qt::NoBrush);
    dc.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // Drawing a line a second time with NOT-XOR removes it. The window
    // library's lines leave out their end point, so these stop one pixel
    // short of the frame's top and right sides.
    auto vertical = [&dc, this](int x) { dc.drawLine(x, m_plot.bottom - 1, x, m_plot.top + 1); };
    auto horizontal = [&dc, this](int y) { dc.drawLine(m_plot.left, y, m_plot.right - 1, y); };
    // The lines drawn last time are drawn again first, which removes them; a position of 0 counts
    // as no line.
    if (m_cursorX)
        vertical(m_cursorX);
    if (m_cursorY)
        horizontal(m_cursorY);
    // New lines show only while the cursor pane is visible and the mouse lies in the plot. Their
    // positions are kept so the next call can remove them.
    if (m_view && m_view->CursorPaneVisible() && m_plot.Contains(m_mouse)) {
        vertical(m_mouse.x());
        if (m_horizontalCursor)
            horizontal(m_mouse.y());
        m_cursorX = m_mouse.x();
        m_cursorY = m_horizontalCursor ? m_mouse.y() : 0;
    } else {
        m_cursorX = 0;
        m_cursorY = 0;
    }
    dc.restore();
}

void CAkkuGraph::TrackCursor(QPainter* dc, QPoint point)
{
    m_mouse = point;
    // With a null painter, only the mouse position is stored; the lines follow on the next call
    // with a painter.
    if (dc)
        DrawCursorLines(*dc);
}

// ---------------------------------------------------------------------------
// Mouse

bool CAkkuGraph::OnRButtonUp(QPoint point)
{
    // A right click in the plot opens the graph menu; on an axis, it selects that axis first, even
    // a hidden one.
    if (m_plot.Contains(point)) {
        ShowContextMenu(point);
        return true;
    }
    for (int i = 0; i < GetAxisCount(); ++i) {
        CYAxis* axis = m_axes[i].get();
        if (axis && axis->GetRect().Contains(point)) {
            // The menu's commands act on the selected axis.
            m_selectedAxis = i;
            axis->OnRButtonUp(point);
            return true;
        }
    }
    return false;
}

int CAkkuGraph::OnLButtonDblClk(QPoint point)
{
    // A double click in the plot toggles the horizontal cursor line and returns 0.
    if (m_plot.Contains(point)) {
        m_horizontalCursor = !m_horizontalCursor;
        return 0;
    }
    for (int i = 0; i < GetAxisCount(); ++i) {
        CYAxis* axis = m_axes[i].get();
        // Unlike OnRButtonUp, only visible axes react here.
        if (axis && !axis->IsHidden() && axis->GetRect().Contains(point)) {
            m_selectedAxis = i;
            axis->OnLButtonDblClk(point);
            return 1;
        }
    }
    return 0;
}

bool CAkkuGraph::OnMouseMove(QPoint point, QPainter* dc)
{
    // Returns true only inside the plot. An axis that handles the move returns false and keeps the
    // cursor shape it set.
    if (m_plot.Contains(point)) {
        if (m_view)
            m_view->SetCursorShape(Qt::CrossCursor);
        return true;
    }
    for (auto& axis : m_axes)
        if (axis && axis->OnMouseMove(point, dc))
            return false;
    if (m_view) {
        m_view->SetCursorShape(Qt::ArrowCursor);
        m_view->SetCursorCaption(nullptr);
    }
    return false;
}

bool CAkkuGraph::OnLButtonDown(QPoint point)
{
    // The first axis that takes the press stops the search.
    for (auto& axis : m_axes)
        if (axis && axis->OnLButtonDown(point))
            return true;
    return false;
}

int CAkkuGraph::OnLButtonUp(QPainter* dc)
{
    for (auto& axis : m_axes) {
        // Only the first axis that ends a zoom drag causes a repaint; the result is always 0.
        if (axis && axis->EndZoomDrag(dc)) {
            InvalidateView();
            break;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Commands

bool CAkkuGraph::RequireSelectedAxis(CYAxis*& axis)
{
    // Shows a message box when the selected index names no axis.
    axis = GetAxis(m_selectedAxis);
    if (axis)
        return true;
    kv::Ui().MessageBox("Axis not active", "Error", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool CAkkuGraph::OnCommand(int id)
{
    CYAxis* axis = nullptr;
    // Every id handled here returns true, even when no axis is selected and nothing happens.
    switch (id) {
    case ID_AXIS_FIT:
        if (RequireSelectedAxis(axis))
            axis->Fit();
        return true;
    case ID_AXIS_MINMAX:
        if (RequireSelectedAxis(axis))
            axis->EditMinMax();
        return true;
    case ID_AXIS_PERCENT:
        if (RequireSelectedAxis(axis))
            axis->SetPercentMode();
        return true;
    case ID_AXIS_COLOR:
        if (RequireSelectedAxis(axis))
            axis->EditColor();
        return true;
    case ID_AXIS_GRID:
        if (RequireSelectedAxis(axis)) {
            axis->ToggleGrid();
            if (m_view)
                m_view->InvalidateRect(m_plot, !axis->IsHidden());
        }
        return true;
    case ID_AXIS_HIDE:
        if (RequireSelectedAxis(axis)) {
            axis->SetVisible(false);
            InvalidateView();
        }
        return true;
    case ID_AXIS_DELETE:
        if (RequireSelectedAxis(axis)) {
            // The slot is freed after hiding. CreateAxes recreates it, with a new colour, while
            // its unit stays visible.
            axis->SetVisible(false);
            DeleteAxis(m_selectedAxis);
            InvalidateView();
        }
        return true;
    case ID_GRAPH_HIDE_ALL_BUT_FIRST:
        HideAllButFirst();
        return true;
    case ID_GRAPH_SHOW_ALL:
        ShowAllAxes();
        return true;
    case ID_GRAPH_PROPERTIES:
        EditProperties();
        return true;
    default:
        break;
    }
    // The first range id gives mode 1, the next mode 2, and so on.
    if (id >= ID_AXIS_RANGE_A && id <= ID_AXIS_RANGE_F) {
        if (RequireSelectedAxis(axis))
            axis->SetRangeMode(id - ID_AXIS_RANGE_A + 1, false);
        return true;
    }
    // Offset 0 fits every axis; offsets from 1 set that range on all of them.
    if (id >= ID_GRAPH_FIT_ALL && id <= ID_GRAPH_RANGE_F_ALL) {
        SetRangeAll(id - ID_GRAPH_FIT_ALL);
        return true;
    }
    // Only the item for the graph's own pack acts; the others are accepted and ignored.
    if (id >= ID_GRAPH_ADD_PACK1 && id < ID_GRAPH_ADD_PACK1 + 3) {
        const int n = id - ID_GRAPH_ADD_PACK1 + 1;
        if (n == m_pack)
            AddPackCurves(n);
        return true;
    }
    return false;
}

void CAkkuGraph::UpdateCommand(int id, bool& enabled, bool& checked) const
{
    // Every id starts enabled and unchecked; only range, all-range and pack items change that.
    enabled = true;
    checked = false;
    if (id >= ID_AXIS_RANGE_A && id <= ID_AXIS_RANGE_F) {
        if (CYAxis* axis = GetAxis(m_selectedAxis))
            axis->UpdateRangeItem(id, enabled, checked);
        else
            enabled = false;
    } else if (id >= ID_GRAPH_FIT_ALL && id <= ID_GRAPH_RANGE_F_ALL) {
        checked = IsRangeAll(id - ID_GRAPH_FIT_ALL);
    } else if (id >= ID_GRAPH_ADD_PACK1 && id < ID_GRAPH_ADD_PACK1 + 3) {
        enabled = id - ID_GRAPH_ADD_PACK1 + 1 == m_pack;
    }
}

void CAkkuGraph::SetRangeAll(int k)
{
    for (auto& axis : m_axes) {
        if (!axis)
            continue;
        if (k == 0)
            axis->Fit();
        else
            axis->SetRangeMode(k, true);
    }
    InvalidateView();
    // The selection keeps the same index for every range slot, so EditProperties starts from it.
    for (int& index : m_selection.rangeIndices)
        index = k;
}

bool CAkkuGraph::IsRangeAll(int k) const
{
    // With no axes at all, every mode counts as shared.
    const int mode = RangeIndexToMode(k);
    for (auto& axis : m_axes)
        if (axis && axis->GetMode() != mode)
            return false;
    return true;
}

void CAkkuGraph::HideAllButFirst()
{
    // Counts existing axes, the time axis included.
    int count = 0;
    for (auto& axis : m_axes)
        if (axis)
            ++count;
    // Hides from the last slot down while more than two axes remain, so the time axis and the
    // first existing y axis stay. For axes 0, 1, 3 and 5, axes 5 and 3 are hidden.
    for (int i = GetAxisCount() - 1; i >= 1 && count > 2; --i) {
        if (m_axes[i]) {
            m_axes[i]->SetVisible(false);
            --count;
        }
    }
    InvalidateView();
}

void CAkkuGraph::ShowAllAxes()
{
    for (auto& axis : m_axes)
        if (axis)
            axis->SetVisible(true);
    InvalidateView();
}

bool CAkkuGraph::AddPackCurves(int pack)
{
    // Only for the graph's own pack; a cancelled dialog leaves the units untouched.
    if (!m_view || !m_units || pack != m_pack)
        return false;
    CCrvSelDlgXfer record;
    record.Clear();
    if (!m_view->EditCurveSelection(record, pack - 1))
        return false;
    // Unit i takes flags[i - 1], capped at CurveFlagCount + 1 units.
    const int count = std::min<int>(static_cast<int>(m_units->size()), CurveFlagCount + 1);
    for (int i = 1; i < count; ++i)
        (*m_units)[i].visible = record.flags[i - 1] != 0;
    // Newly flagged units get axes; axes whose units were unflagged stay, since CreateAxes never
    // removes one.
    CreateAxes();
    return true;
}

void CAkkuGraph::EditProperties()
{
    if (!m_view || m_pack < 1 || m_pack > 3)
        return;
    // The dialog edits a working copy; the selection changes only after it is accepted.
    std::copy(std::begin(m_selection.rangeIndices), std::end(m_selection.rangeIndices), m_workingRanges);
    bool asDefault = false;
    const int result = m_view->EditRanges(m_workingRanges, m_definitions.data(), 12, AxisRangeCount, m_pack - 1,
                                          asDefault);
    // Any dialog result other than 1 or 2 leaves everything unchanged.
    if (result != 1 && result != 2)
        return;
    std::copy(std::begin(m_workingRanges), std::end(m_workingRanges), m_selection.rangeIndices);
    // With asDefault, the selection and range definitions are also written to the shared tables
    // used by later graphs.
    if (asDefault)
        CurrentCurveSelections[m_pack - 1] = m_selection;
    for (int i = 0; i < GetAxisCount() && i < AxisQuantityCount; ++i) {
        CYAxis* axis = m_axes[i].get();
        if (!axis)
            continue;
        std::copy(std::begin(m_definitions[i].ranges), std::end(m_definitions[i].ranges),
                  axis->GetUnit().definition.ranges);
        if (asDefault)
            std::copy(std::begin(m_definitions[i].ranges), std::end(m_definitions[i].ranges),
                      AxisDefinitionTable[i].ranges);
    }
    // Range modes are set for the first CurveRangeSlotCount slots that hold an axis.
    for (int i = 0; i < CurveRangeSlotCount; ++i)
        if (CYAxis* axis = GetAxis(i))
            axis->SetRangeMode(m_selection.rangeIndices[i], true);
    InvalidateView();
}

void CAkkuGraph::ShowSelectedAxisMenu()
{
    CYAxis* axis = nullptr;
    if (RequireSelectedAxis(axis))
        axis->ShowMenu(QPoint(axis->GetRect().left, axis->GetRect().top));
}

MenuModel CAkkuGraph::BuildContextMenu() const
{
    MenuModel menu;
    auto add = [&menu](int id, const QString& text, bool checked = false) { AddMenuItem(menu, id, text, checked); };
    // The pack item is offered only for packs 1 to 3.
    if (m_pack >= 1 && m_pack <= 3)
        add(ID_GRAPH_ADD_PACK1 + m_pack - 1, QStringLiteral("Add Pack&%1...").arg(m_pack));
    add(ID_GRAPH_HIDE_ALL_BUT_FIRST, QStringLiteral("&Hide all-1 Y-Axis"));
    add(ID_GRAPH_SHOW_ALL, QStringLiteral("A&ll Y-Axis visible"));
    add(ID_GRAPH_FIT_ALL, QStringLiteral("Fi&t all"), IsRangeAll(0));
    // The range items are labelled by letter from A. Each is checked when every axis already has
    // that range.
    for (int k = 1; k <= AxisRangeCount; ++k)
        add(ID_GRAPH_FIT_ALL + k, QStringLiteral("Range&%1").arg(QChar('A' + k - 1)), IsRangeAll(k));
    add(ID_GRAPH_PROPERTIES, QStringLiteral("&Properties..."));
    return menu;
}

void CAkkuGraph::ShowContextMenu(QPoint point)
{
    ShowMenuAndRoute(m_view, BuildContextMenu(), point);
}

// ---------------------------------------------------------------------------
// Standardisation and cursor values

bool CAkkuGraph::SetNormalize(double factor, bool on)
{
    // Returns the previous state. The flag changes even when axis 1 is not selected, but only then
    // is its factor applied.
    const bool previous = m_normalize;
    if (on == m_normalize)
        return previous;
    m_normalize = on;
    CYAxis* voltage = GetAxis(1);
    if (m_selectedAxis == 1 && voltage) {
        m_normFactor = on ? factor : 0.0;
        voltage->SetNormalize(on ? factor : 0.0, on);
        voltage->Recalc();
    }
    return previous;
}

std::vector<CursorInfoRow> CAkkuGraph::CursorRows(QPoint point, const CAkkuDataClw* record, int cellRows) const
{
    std::vector<CursorInfoRow> rows;
    // The cursor table has a fixed number of rows; many axes plus 14 cells
    // must stop at its end.
    auto full = [&rows]() { return static_cast<int>(rows.size()) >= CursorInfoRowCount; };
    for (int i = 0; i < GetAxisCount() && !full(); ++i) {
        CYAxis* axis = m_axes[i].get();
        if (!axis)
            continue;
        const QPoint local = point - QPoint(axis->GetRect().left, axis->GetRect().top);
        const double factor = axis->GetNormalizeFactor();
        // A factor of 0 or below leaves the value as it is.
        auto withFactor = [factor](double v) { return factor > 0 ? v * factor : v; };
        // The time axis row always reads its value from the pointer position.
        if (i == 0) {
            CursorInfoRow row;
            row.caption = QString::fromWCharArray(axis->GetCaption());
            row.divisor = axis->GetDivisor();
            row.color = axis->GetColor();
            row.valid = true;
            row.value = axis->PixelToValue(local);
            rows.push_back(row);
            continue;
        }
        const int n = axis->GetValueCount();
        // Axes with more than two values give cellRows rows, those with two give 2, and the rest
        // give 1.
        const int count = n > 2 ? cellRows : (n == 2 ? 2 : 1);
        const int column = m_columns[i];
        for (int j = 0; j < count && !full(); ++j) {
            CursorInfoRow row;
            row.divisor = axis->GetDivisor();
            if (n <= 1) {
                row.caption = QString::fromWCharArray(axis->GetCaption());
                if (row.caption == QStringLiteral("T [°C]") && record && record->flag == 'i')
                    row.caption = QStringLiteral("Tint [°C]");
                row.color = axis->GetColor();
            } else {
                row.caption = QStringLiteral("Uc%1[v]").arg(j + 1);
                row.color = GetCellColor(j);
            }
            // With the horizontal cursor, the value comes from the pointer height; otherwise from
            // the record. A record without a value leaves the row's value invalid.
            if (m_horizontalCursor) {
                row.valid = true;
                row.value = withFactor(axis->PixelToValue(local));
            } else if (record && column + j < CAkkuDataClw::ColumnCount &&
                       HasValue(record->col[column + j])) {
                row.valid = true;
                row.value = withFactor(record->col[column + j]);
            }
            rows.push_back(row);
        }
    }
    return rows;
}
