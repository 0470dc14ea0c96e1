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
    // The rows and their time columns, once for every curve.
    std::vector<const TAkkuDataClw*> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const TAkkuDataClw* row = rowAt(k);
        if (!row)
            break;
        rows.push_back(row);
    }
    if (rows.empty())
        return;
    time->ComputeScale();
    const int n = static_cast<int>(rows.size());
    std::vector<int> xs(static_cast<std::size_t>(n));
    std::vector<char> xValid(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        xValid[static_cast<std::size_t>(k)] = time->MapValue(rows[static_cast<std::size_t>(k)]->v[0], xs[static_cast<std::size_t>(k)]);
    // The rows that draw, as DrawRecord picks them: the first one, then every
    // row far enough from the last drawn one. Each draws from its predecessor.
    std::vector<int> drawn;
    drawn.reserve(static_cast<std::size_t>(n));
    drawn.push_back(0);
    for (int k = 1; k < n; ++k) {
        const int p = drawn.back();
        if (GraphDrawMode > 0 && xValid[static_cast<std::size_t>(p)] && xValid[static_cast<std::size_t>(k)] &&
            std::abs(xs[static_cast<std::size_t>(p)] - xs[static_cast<std::size_t>(k)]) < GraphDrawMode)
            continue;
        drawn.push_back(k);
    }

    struct Curve {
        TYAxis* axis;
        int column;
        COLORREF color;
        int axisIndex;
    };
    std::vector<Curve> curves;
    for (int i = 1; i < m_count; ++i) {
        TYAxis* axis = GetAxis(i);
        if (!axis)
            continue;
        axis->ComputeScale();
        const int c = CurveCount(*axis);
        for (int j = 0; j < c; ++j) {
            const int k = AxisValueIndex[i] + j;
            if (k >= TAkkuDataClw::Count)
                break;
            curves.push_back({axis, k, c > 1 ? GetCellColor(j) : axis->GetColor(), i});
        }
    }

    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setClipRect(m_plot.ToQRect());
    const QPainter::CompositionMode mode = dc.compositionMode();
    const int left = m_plot.left, bottom = m_plot.bottom;

    auto dot = [&](const Curve& curve) {
        int y;
        if (xValid[0] && curve.axis->MapValue(rows[0]->v[curve.column], y)) {
            const QPoint a(left + xs[0], bottom - y);
            if (PlotContains(a))
                SetPixel(dc, a, curve.color);
        }
    };
    auto lines = [&](const Curve& curve, CurveBatch& batch) {
        const int c = curve.axis->GetValueCount();
        const int j = curve.column - AxisValueIndex[curve.axisIndex];
        batch.pen = c > 1 ? GdiPen(curve.color, GetCellPenWidth(j)) : curve.axis->GetPen();
        int previous = drawn[0];
        int py = 0;
        bool pyValid = xValid[static_cast<std::size_t>(previous)] &&
                       curve.axis->MapValue(rows[static_cast<std::size_t>(previous)]->v[curve.column], py);
        bool continues = false;
        for (std::size_t d = 1; d < drawn.size(); ++d) {
            const int k = drawn[d];
            int y = 0;
            const bool yValid =
                xValid[static_cast<std::size_t>(k)] && curve.axis->MapValue(rows[static_cast<std::size_t>(k)]->v[curve.column], y);
            bool added = false;
            if (pyValid && yValid) {
                const QPoint a(left + xs[static_cast<std::size_t>(previous)], bottom - py);
                const QPoint b(left + xs[static_cast<std::size_t>(k)], bottom - y);
                if (PlotContains(a) || PlotContains(b)) {
                    batch.Add(a, b, continues);
                    added = true;
                }
            }
            continues = added;
            previous = k;
            py = y;
            pyValid = yValid;
        }
    };

    CurveBatch batch;
    dc.setCompositionMode(mode);
    if (fast) {
        // Row by row: every first point comes before any line.
        for (const Curve& curve : curves)
            dot(curve);
        for (const Curve& curve : curves) {
            lines(curve, batch);
            batch.Flush(dc);
        }
    } else {
        // Axis by axis: an axis's first points come after the lines of the axes before it.
        std::size_t c = 0;
        while (c < curves.size()) {
            const int axisIndex = curves[c].axisIndex;
            std::size_t end = c;
            while (end < curves.size() && curves[end].axisIndex == axisIndex)
                ++end;
            for (std::size_t i = c; i < end; ++i)
                dot(curves[i]);
            for (std::size_t i = c; i < end; ++i) {
                lines(curves[i], batch);
                batch.Flush(dc);
            }
            c = end;
        }
    }
    dc.restore();
    m_previous = *rows[static_cast<std::size_t>(drawn.back())];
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
    for (auto& axis : m_axes) {
        if (!axis)
            continue;
        axis->Paint(dc, flag);
        axis->DrawGrid(dc, m_plot);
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
