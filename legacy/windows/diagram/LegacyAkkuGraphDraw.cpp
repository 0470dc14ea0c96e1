// Drawing, the measuring cursor, highlighting, the menu and the hit tests of
// the legacy diagram.
#include "LegacyAkkuGraph.h"

#include "LegacyGdi.h"
#include "LegacyGraphCommands.h"
#include "LegacyPresets.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace legacy {

namespace {
constexpr COLORREF FrameColor = 0x010101;
constexpr COLORREF CursorColor = 0xD0CA19;

// A pixel set as SetPixel sets it: whatever the raster operation.
void SetPixel(QPainter& dc, QPoint p, COLORREF color)
{
    const QPainter::CompositionMode mode = dc.compositionMode();
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc.fillRect(QRect(p, QSize(1, 1)), ColorFromRef(color));
    dc.setCompositionMode(mode);
}

// A curve segment; one of no length draws nothing.
void CurveLine(QPainter& dc, QPoint a, QPoint b)
{
    if (a != b)
        dc.drawLine(a, b);
}
} // namespace

bool TAkkuGraph::PlotContains(QPoint p) const
{
    return p.x() >= m_plot.left && p.x() < m_plot.right && p.y() >= m_plot.top && p.y() < m_plot.bottom;
}

// ---------------------------------------------------------------------------
// Curves

bool TAkkuGraph::DrawRecord(QPainter& dc, const TAkkuDataClw& row, int number, bool fast, int axisIndex)
{
    TYAxis* time = GetAxis(0);
    if (!time || m_redrawPending || PresetFlags[FlagFifoHigh] == 1)
        return false;
    if (number < 2)
        m_previous = row;
    int x1 = 0, x2 = 0;
    const bool timeOk = time->ValuesToPixels(m_previous.v[0], row.v[0], x1, x2);
    // Rows too close to the last drawn one wait; the first row always draws.
    if (GraphDrawMode > 0 && number >= 2 && timeOk && std::abs(x1 - x2) < GraphDrawMode)
        return true;
    if (axisIndex <= 0 || axisIndex >= m_count)
        return false;
    const int first = fast ? 1 : axisIndex;
    const int last = fast ? m_count - 1 : axisIndex;
    const QPen callerPen = dc.pen();
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setClipRect(m_plot.ToQRect());
    for (int i = first; i <= last && timeOk; ++i) {
        TYAxis* axis = GetAxis(i);
        if (!axis)
            continue;
        const int c = axis->GetValueCount();
        for (int j = 0; j < CurveCount(*axis); ++j) {
            const int k = AxisValueIndex[i] + j;
            if (k >= TAkkuDataClw::Count)
                break;
            int y1, y2;
            // A missing value gives no point and no segment.
            if (!axis->ValuesToPixels(m_previous.v[k], row.v[k], y1, y2))
                continue;
            const QPoint a(m_plot.left + x1, m_plot.bottom - y1);
            const QPoint b(m_plot.left + x2, m_plot.bottom - y2);
            if (!PlotContains(a) && !PlotContains(b))
                continue;
            if (fast || c > 1) {
                const COLORREF color = c > 1 ? GetCellColor(j) : axis->GetColor();
                dc.setPen(c > 1 ? GdiPen(color, GetCellPenWidth(j)) : axis->GetPen());
                if (number < 2)
                    SetPixel(dc, a, color);
            } else {
                dc.setPen(callerPen);
                if (number < 2 && PlotContains(a))
                    SetPixel(dc, a, axis->GetColor());
            }
            CurveLine(dc, a, b);
        }
    }
    dc.restore();
    m_previous = row;
    return true;
}

namespace {
// The lines of one curve in a full repaint. The mask pen ANDs the pen into
// the image, so the order of lines does not matter and drawing a pixel twice
// changes nothing: a run of segments inside one pixel column is one vertical
// line from the lowest to the highest point of the run (the painter leaves
// out the higher end of a line whichever way it runs, so the run does too).
struct CurveBatch {
    QPen pen;
    std::vector<QLine> lines;
    bool run = false;
    int runX = 0, runTop = 0, runBottom = 0, runEndY = 0;

    void EndRun()
    {
        if (run && runTop != runBottom)
            lines.emplace_back(runX, runTop, runX, runBottom);
        run = false;
    }
    // A segment that continues the last one (it starts where that ended).
    void Add(QPoint a, QPoint b, bool continues)
    {
        if (a.x() == b.x()) {
            if (!(run && continues && runX == a.x() && runEndY == a.y())) {
                EndRun();
                run = true;
                runX = a.x();
                runTop = runBottom = a.y();
            }
            runTop = std::min(runTop, b.y());
            runBottom = std::max(runBottom, b.y());
            runEndY = b.y();
            return;
        }
        EndRun();
        lines.emplace_back(a, b);
    }
    void Flush(QPainter& dc)
    {
        EndRun();
        if (lines.empty())
            return;
        dc.setPen(pen);
        // One call per line: the painter joins the lines of one call where
        // they meet, which single segments are not.
        for (const QLine& line : lines)
            dc.drawLine(line);
        lines.clear();
    }
};
} // namespace

void TAkkuGraph::DrawAllRecords(QPainter& dc, int count, const RowAt& rowAt, bool fast)
{
    TYAxis* time = GetAxis(0);
    if (!time || count <= 0 || m_count < 2)
        return;
    time->ComputeScale();

    struct Curve {
        TYAxis* axis;
        int column;
        COLORREF color;
        int axisIndex;
        CurveBatch batch;
        int y = 0;            // pixel of the last drawn row
        bool valid = false;   // that row had a value
        bool continues = false;
    };
    std::vector<Curve> curves;
    for (int i = 1; i < m_count; ++i) {
        TYAxis* axis = GetAxis(i);
        if (!axis)
            continue;
        axis->ComputeScale();
        const int c = CurveCount(*axis);
        for (int j = 0; j < c; ++j) {
            const int column = AxisValueIndex[i] + j;
            if (column >= TAkkuDataClw::Count)
                break;
            Curve curve{axis, column, c > 1 ? GetCellColor(j) : axis->GetColor(), i, {}};
            curve.batch.pen = c > 1 ? GdiPen(curve.color, GetCellPenWidth(j)) : axis->GetPen();
            curves.push_back(std::move(curve));
        }
    }

    const int left = m_plot.left, bottom = m_plot.bottom;
    // The first row: the first point of every curve.
    // A row handed out stays valid only until the next one is asked for.
    const TAkkuDataClw* firstRow = rowAt(0);
    if (!firstRow)
        return;
    const TAkkuDataClw first = *firstRow;
    int lastX = 0;
    bool lastXValid = time->MapValue(first.v[0], lastX);
    for (Curve& c : curves)
        c.valid = lastXValid && c.axis->MapValue(first.v[c.column], c.y);
    int lastDrawn = 0;

    // One pass over the rows for every curve. A row draws, as DrawRecord
    // picks them, when it lies far enough from the last drawn one; its
    // segments start at that row.
    for (int k = 1; k < count; ++k) {
        const TAkkuDataClw* row = rowAt(k);
        if (!row)
            break;
        int x = 0;
        const bool xValid = time->MapValue(row->v[0], x);
        if (GraphDrawMode > 0 && lastXValid && xValid && std::abs(lastX - x) < GraphDrawMode)
            continue;
        for (Curve& c : curves) {
            int y = 0;
            const bool valid = xValid && c.axis->MapValue(row->v[c.column], y);
            bool added = false;
            if (c.valid && valid) {
                const QPoint a(left + lastX, bottom - c.y);
                const QPoint b(left + x, bottom - y);
                if (PlotContains(a) || PlotContains(b)) {
                    c.batch.Add(a, b, c.continues);
                    added = true;
                }
            }
            c.continues = added;
            c.y = y;
            c.valid = valid;
        }
        lastX = x;
        lastXValid = xValid;
        lastDrawn = k;
    }

    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setClipRect(m_plot.ToQRect());
    auto dot = [&](const Curve& c) {
        int x = 0, y = 0;
        if (time->MapValue(first.v[0], x) && c.axis->MapValue(first.v[c.column], y)) {
            const QPoint a(left + x, bottom - y);
            if (PlotContains(a))
                SetPixel(dc, a, c.color);
        }
    };
    if (fast) {
        // Row by row: every first point comes before any line.
        for (const Curve& c : curves)
            dot(c);
        for (Curve& c : curves)
            c.batch.Flush(dc);
    } else {
        // Axis by axis: an axis's first points come after the lines of the axes before it.
        for (std::size_t c = 0; c < curves.size();) {
            std::size_t end = c;
            while (end < curves.size() && curves[end].axisIndex == curves[c].axisIndex)
                ++end;
            for (std::size_t i = c; i < end; ++i)
                dot(curves[i]);
            for (std::size_t i = c; i < end; ++i)
                curves[i].batch.Flush(dc);
            c = end;
        }
    }
    dc.restore();
    const TAkkuDataClw* last = lastDrawn > 0 ? rowAt(lastDrawn) : nullptr;
    m_previous = last ? *last : first;
}

// ---------------------------------------------------------------------------
// Frame and cursor

void TAkkuGraph::DrawBox(QPainter& dc, const LRect& r, const QPen& pen)
{
    if (r.right < r.left || r.bottom < r.top)
        return;
    dc.setPen(pen);
    GdiLine(dc, QPoint(r.left, r.bottom), QPoint(r.right, r.bottom));
    GdiLine(dc, QPoint(r.right, r.bottom), QPoint(r.right, r.top));
    GdiLine(dc, QPoint(r.right, r.top), QPoint(r.left - 1, r.top));
    GdiLine(dc, QPoint(r.left - 1, r.top), QPoint(r.left - 1, r.bottom + 1));
}

void TAkkuGraph::DrawOpenBox(QPainter& dc, const LRect& r, const QPen& pen)
{
    if (r.right < r.left || r.bottom < r.top)
        return;
    dc.setPen(pen);
    GdiLine(dc, QPoint(r.right, r.bottom), QPoint(r.right, r.top));
    GdiLine(dc, QPoint(r.right, r.top), QPoint(r.left - 1, r.top));
}

void TAkkuGraph::DrawFrame(QPainter& dc, int flag)
{
    if (flag == 0)
        m_drawnX = m_drawnY = 0;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_background != WindowColor())
        GdiFill(dc, m_plot, m_background);
    int visible = 0;
    int unitLabelsEnd = TYAxis::NoUnitLabel;
    for (auto& axis : m_axes) {
        if (!axis)
            continue;
        const bool inRow = axis->IsVertical() && axis->IsVisible();
        if (inRow)
            axis->SetUnitLabelAfter(unitLabelsEnd);
        axis->Paint(dc, flag);
        axis->DrawGrid(dc, m_plot);
        if (inRow && axis->GetUnitLabelEnd() != TYAxis::NoUnitLabel)
            unitLabelsEnd = axis->GetUnitLabelEnd();
        if (axis->IsVisible())
            ++visible;
    }
    const QPen pen = GdiPen(FrameColor);
    if (visible < 2)
        DrawBox(dc, m_plot, pen);
    else
        DrawOpenBox(dc, m_plot, pen);
    dc.restore();
    if (flag == 0 && m_window)
        MoveCursor();
    m_redrawPending = false;
}

void TAkkuGraph::SetCursorPos(QPoint point)
{
    m_cursor = point;
    MoveCursor();
}

void TAkkuGraph::MoveCursor()
{
    if (!m_window)
        return;
    ClientPainter dc(m_window);
    if (dc) {
        dc->save();
        dc->setRenderHint(QPainter::Antialiasing, false);
        dc->setPen(GdiPen(CursorColor));
        dc->setBrush(Qt::NoBrush);
        dc->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    }
    auto vertical = [&](int x) {
        if (dc)
            GdiLine(*dc, QPoint(x, m_plot.bottom - 1), QPoint(x, m_plot.top));
    };
    auto horizontal = [&](int y) {
        if (dc)
            GdiLine(*dc, QPoint(m_plot.left, y), QPoint(m_plot.right, y));
    };
    // Drawing them again takes the old lines away.
    if (m_drawnX != 0)
        vertical(m_drawnX);
    if (m_drawnY != 0)
        horizontal(m_drawnY);
    if (m_window->CursorInfoOn() && m_window->CursorInfoVisible() && PlotContains(m_cursor)) {
        vertical(m_cursor.x());
        if (m_crosshair)
            horizontal(m_cursor.y());
        m_drawnX = m_cursor.x();
        m_drawnY = m_crosshair ? m_cursor.y() : 0;
    } else {
        m_drawnX = m_drawnY = 0;
    }
    if (dc)
        dc->restore();
}

void TAkkuGraph::SetHighlight(THelp& flags, bool report, int toggled)
{
    COLORREF highlight = MenuColor();
    if (highlight == WindowColor())
        highlight = Light3DColor();
    m_background = flags.flags[1] ? highlight : WindowColor();
    for (int i = 0; i < 6 && i < m_count; ++i) {
        const int f = 2 + i;
        if (TYAxis* axis = GetAxis(i)) {
            axis->SetBkColor(flags.flags[f] ? highlight : WindowColor());
        } else if (report && toggled == f) {
            flags.flags[f] = 0;
            ReportAxisNotActive();
            break;
        }
    }
    InvalidateWindow(false);
}

// ---------------------------------------------------------------------------
// Menu and hit tests

MenuModel TAkkuGraph::BuildMenu() const
{
    MenuModel menu;
    if (m_pack >= 1 && m_pack <= 3)
        AddMenuItem(menu, CM_ADD_PACK1 + m_pack - 1, QStringLiteral("Add Pack&%1...").arg(m_pack));
    AddMenuItem(menu, CM_HIDE_ALL_BUT_ONE, QStringLiteral("&Hide all-1 Y-Axis"));
    AddMenuItem(menu, CM_SHOW_ALL_AXES, QStringLiteral("A&ll Y-Axis visible"));
    AddMenuItem(menu, CM_ALL_FIT, QStringLiteral("Fi&t\tCtrl+A"), AllAxesUseRange(0));
    for (int r = 1; r <= 6; ++r)
        AddMenuItem(menu, CM_ALL_FIT + r, QStringLiteral("Range&%1\tCtrl+Shift+%1").arg(QChar('A' + r - 1)),
                    AllAxesUseRange(r));
    AddMenuItem(menu, CM_PROPERTIES, QStringLiteral("&Properties..."));
    return menu;
}

void TAkkuGraph::ShowMenu(QPoint point)
{
    if (!m_window)
        return;
    TrackAndRoute(m_window, BuildMenu(), point);
}

void TAkkuGraph::ShowAxisMenu()
{
    TYAxis* axis = GetAxis(CurrentSlot());
    if (!axis) {
        ReportAxisNotActive();
        return;
    }
    axis->ShowMenu(QPoint(axis->GetRect().left, axis->GetRect().top));
}

bool TAkkuGraph::HitRightButton(QPoint point)
{
    if (PlotContains(point)) {
        ShowMenu(point);
        return true;
    }
    for (int i = 0; i < static_cast<int>(m_axes.size()); ++i) {
        TYAxis* axis = GetAxis(i);
        if (!axis || !axis->Contains(point))
            continue;
        // The axis is current before its menu's command arrives.
        m_current = i;
        axis->HitRightButton(point);
        return true;
    }
    return false;
}

void TAkkuGraph::HitLeftButtonDown(QPoint point)
{
    for (auto& axis : m_axes) {
        if (axis && axis->Contains(point)) {
            axis->BeginDrag(m_window, point, axis->GetRect());
            return;
        }
    }
}

void TAkkuGraph::HitDoubleClick(QPoint point)
{
    if (PlotContains(point)) {
        if (m_window && m_window->CursorInfoOn())
            m_crosshair = !m_crosshair;
        return;
    }
    for (int i = 0; i < static_cast<int>(m_axes.size()); ++i) {
        TYAxis* axis = GetAxis(i);
        if (axis && axis->Contains(point) && axis->IsVisible()) {
            m_current = i;
            axis->HitDoubleClick(point);
            return;
        }
    }
}

bool TAkkuGraph::HitMouseMove(QPoint point)
{
    if (!m_window)
        return false;
    if (PlotContains(point)) {
        m_window->SetCursorShape(Qt::CrossCursor);
        return true;
    }
    for (auto& axis : m_axes)
        if (axis && axis->HitMouseMove(point))
            return false;
    m_window->SetCursorShape(Qt::ArrowCursor);
    if (m_window->CursorInfoOn())
        m_window->SetCursorInfoCaption(nullptr);
    return false;
}

void TAkkuGraph::HitLeftButtonUp(QPoint)
{
    for (auto& axis : m_axes) {
        if (axis && axis->EndDrag()) {
            axis->SetRangeMode(AxisUser);
            return;
        }
    }
}

} // namespace legacy
