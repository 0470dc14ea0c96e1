#pragma once
// The diagram of one legacy pack recording: a time axis and one Y axis per
// shown quantity, laid out in the window's client area, auto-ranged from the
// computed rows, drawn curve by curve with the mask pen, with the plot frame,
// the measuring cursor, area highlighting, its menu, the hit tests of the
// view's mouse messages and the commands on all axes or the current one.
#include "LegacyAkkuData.h"
#include "LegacyAxisTables.h"
#include "LegacyDiagramWindow.h"
#include "LegacyYAxis.h"

#include <QPoint>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace legacy {

class TAkkuGraph : public CAkkuWinPos {
public:
    // units: the pack header's unit pointers (not owned), count of them (14).
    TAkkuGraph(TDiagramWindow* window, TYAxisUnit* const* units, int count, int pack, bool colourByPosition,
               double ucMin);
    virtual ~TAkkuGraph();
    TAkkuGraph(const TAkkuGraph&) = delete;
    TAkkuGraph& operator=(const TAkkuGraph&) = delete;

    virtual void SetWindow(TDiagramWindow* window);
    TDiagramWindow* GetWindow() const { return m_window; }

    // Draws the segments from the previous row to row (number: 1-based in
    // the document; below 2 the first row). fast: every axis from 1 with its
    // own pen; else only axisIndex with the painter's pen (cell curves always
    // with their own). False when the diagram was not ready to draw.
    virtual bool DrawRecord(QPainter& dc, const TAkkuDataClw& row, int number, bool fast, int axisIndex);
    // A full repaint of the curves: the same pixels as DrawRecord for rows
    // 1 .. count in order, per axis (fast 0, each axis in its pen) or per
    // row (fast 1), drawn in batches. rowAt returns null past the end; a row
    // it returns need stay valid only until its next call.
    using RowAt = std::function<const TAkkuDataClw*(int index)>;
    void DrawAllRecords(QPainter& dc, int count, const RowAt& rowAt, bool fast);
    // Plot background, axes, grids, frame and (flag 0) the measuring cursor.
    virtual void DrawFrame(QPainter& dc, int flag);
    virtual void HideAllButOneAxis();
    virtual void ShowAllAxes();

    int GetAxisCount() const { return m_axes.empty() ? 0 : m_count; }
    TYAxis* GetAxis(int i) const;
    void CreateAxes();
    void Layout(int width, int height);
    void ResetAxes();
    void TakeFirstSample(const TAkkuDataClw& row);
    void TakeSample(const TAkkuDataClw& row);
    void CheckRescale(TDiagramWindow* window = nullptr);
    void RefitAutoAxes();

    // Commands.
    void SelectCurves(int pack);
    void SetAllRanges(int rangeIndex);
    void CmProperties();
    // The commands 12701 to 12717 on the current axis; false for other ids.
    bool CurrentAxisCommand(int id);
    void ReportAxisNotActive() const;

    void SetBkColor(COLORREF color) { m_background = color; }
    COLORREF GetBkColor() const { return m_background; }
    bool CanDrawIncrementally() const { return !m_redrawPending; }
    bool IsRedrawPending() const { return m_redrawPending; }

    // Measuring cursor.
    void SetCursorPos(QPoint point);
    QPoint GetCursorPos() const { return m_cursor; }
    void MoveCursor();
    int GetDrawnCursorX() const { return m_drawnX; }
    int GetDrawnCursorY() const { return m_drawnY; }
    bool GetCrosshair() const { return m_crosshair; }
    void SetCrosshair(bool on) { m_crosshair = on; }

    // The view's nine area flags; toggled: the index of the flag the user
    // just changed, or -1. A flag of an axis that does not exist is cleared.
    void SetHighlight(THelp& flags, bool report, int toggled);

    MenuModel BuildMenu() const;
    void ShowMenu(QPoint point);
    void ShowAxisMenu();
    bool AllAxesUseRange(int rangeIndex) const;

    bool HitRightButton(QPoint point);
    void HitLeftButtonDown(QPoint point);
    void HitDoubleClick(QPoint point);
    bool HitMouseMove(QPoint point);
    void HitLeftButtonUp(QPoint point);

    static void DrawBox(QPainter& dc, const LRect& rect, const QPen& pen);
    static void DrawOpenBox(QPainter& dc, const LRect& rect, const QPen& pen);

    const LRect& GetPlotRect() const { return m_plot; }
    // Where the axes' labels end above and below the plot: the top of the Y
    // axes' unit labels, the bottom of the time axis's labels.
    int GetLabelsTop() const;
    int GetLabelsBottom() const;
    bool PlotContains(QPoint p) const;
    int GetCurrentAxis() const { return m_current; }
    void SetCurrentAxis(int index) { m_current = index; }
    int GetPack() const { return m_pack; }
    double GetUcMin() const { return m_ucMin; }
    void SetUcMin(double ucMin) { m_ucMin = ucMin; }
    COLORREF GetCellColor(int i) const { return m_cellColors[static_cast<std::size_t>(i % 14)]; }
    void SetCellColor(int i, COLORREF color) { m_cellColors[static_cast<std::size_t>(i % 14)] = color; }
    int GetCellPenWidth(int i) const { return m_cellPenWidths[static_cast<std::size_t>(i % 14)]; }
    TCrvSelDlgXfer& GetSelection() { return m_selection; }
    TCrvDesDlgXfer& GetDesign() { return m_design; }
    TAxisDefinition* GetDefinitions() { return m_definitions.data(); }
    const TAkkuDataClw& GetPreviousRow() const { return m_previous; }

private:
    int CurrentSlot() const;
    void InvalidateWindow(bool erase) const;
    // One curve's value count (at least 1) and first row value.
    static int CurveCount(const TYAxis& axis) { return axis.GetValueCount() > 1 ? axis.GetValueCount() : 1; }

    TDiagramWindow* m_window = nullptr;
    COLORREF m_background;
    std::array<COLORREF, 14> m_cellColors;
    std::array<int, 14> m_cellPenWidths;
    std::array<TAxisDefinition, AxisRowCount> m_definitions;
    TAkkuDataClw m_previous;
    TCrvSelDlgXfer m_selection;
    TCrvDesDlgXfer m_design;
    bool m_colourByPosition = true;
    TYAxisUnit* const* m_units = nullptr;
    QPoint m_cursor;
    int m_drawnX = 0;
    int m_drawnY = 0;
    LRect m_plot;
    std::vector<std::unique_ptr<TYAxis>> m_axes;
    int m_count = 0;
    int m_current = 1;
    int m_pack = 0;
    int m_colourCounter = 0;
    bool m_crosshair = false;
    double m_ucMin = 0.0;
    bool m_redrawPending = false;
};

} // namespace legacy
