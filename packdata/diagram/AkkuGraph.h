#pragma once
// The diagram model of one pack: one axis per shown quantity plus the time
// axis, their layout, feeding of computed rows, incremental and full curve
// drawing, the frame, the cursor lines, hit tests and the diagram commands.
// Draws through QPainter onto any paint device (the view's backing image,
// a printer, a PDF, a QImage in tests).

#include "AkkuData.h"
#include "AxisDefinition.h"
#include "PackRecordStore.h"
#include "CurveSelection.h"
#include "DiagramHost.h"
#include "YAxis.h"

#include <QPen>
#include <QPoint>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

// Diagram-wide command ids.
enum DiagramCommand : int {
    ID_GRAPH_ADD_PACK1 = 32826,   // .. 32828
    ID_GRAPH_HIDE_ALL_BUT_FIRST = 32829,
    ID_GRAPH_SHOW_ALL = 32830,
    ID_GRAPH_FIT_ALL = 32831,
    ID_GRAPH_RANGE_A_ALL = 32832,   // .. 32837
    ID_GRAPH_RANGE_F_ALL = 32837,
    ID_GRAPH_PROPERTIES = 32869
};

// The 21 axis units of a pack diagram for a curve selection, as the diagram
// view builds them: speedController and receiverBattery are the selected
// device kind's flags, grid the eleven grid flags per axis kind (time,
// voltage, 12-bit voltage, cells, current, gas, controller temperature,
// motor rpm, Hall rpm, motor temperature, battery temperature).
std::vector<CYAxisUnit> BuildDiagramUnits(const CCrvSelDlgXfer& selection, bool speedController,
                                          bool receiverBattery, const uint8_t* grid = nullptr);

class CAkkuGraph : public CAkkuWinPos
{
public:
    // units: one per quantity (index = quantity number), owned by the caller.
    CAkkuGraph(CDiagramHost* view = nullptr, std::vector<CYAxisUnit>* units = nullptr, int pack = 0,
               int colorMode = 1);
    virtual ~CAkkuGraph();
    CAkkuGraph(const CAkkuGraph&) = delete;
    CAkkuGraph& operator=(const CAkkuGraph&) = delete;

    virtual void SetView(CDiagramHost* view);
    virtual double GetNormalizeFactor() const { return m_normalize ? m_normFactor : 0.0; }
    virtual bool SetNormalize(double factor, bool on);
    virtual void SetCellColors(const COLORREF* colors);
    virtual void SetCellColor(COLORREF color, int index);
    virtual void GetCellColors(COLORREF* out) const;
    virtual COLORREF GetCellColor(int index) const;
    // row: the 36 columns of a computed row. Returns 1 when drawn.
    virtual int DrawRecord(QPainter* dc, const double* row, int recordIndex, bool allAxes, int axisIndex,
                           int firstValueIndex);
    virtual void DrawFrame(QPainter& dc, bool keepCursor);

    int DrawRecord(QPainter* dc, const CAkkuDataClw& row, int recordIndex, bool allAxes, int axisIndex,
                   int firstValueIndex)
    {
        return DrawRecord(dc, row.col, recordIndex, allAxes, axisIndex, firstValueIndex);
    }

    // Full repaint of the curves: every row in document order, numbered from
    // 1, as repeated DrawRecord calls would draw them, batched per curve.
    // axisIndex 0 draws every axis; an axis index draws that axis's value
    // valueIndex only, with the pen and raster operation the caller selected.
    using RowSource = std::function<const double*(int index)>;
    void DrawAllRecords(QPainter& dc, int count, const RowSource& rowAt, int axisIndex = 0, int valueIndex = 0);
    void DrawAllRecords(QPainter& dc, const CPackRows& rows, int axisIndex = 0, int valueIndex = 0);

    void CreateAxes();
    void Layout(int cx, int cy);
    void SetTimebase(const CTimebase& tb);
    CTimebase GetTimebase() const;
    void ResetAxes();

    void FeedRow(int recordIndex, const double* row);
    void FeedRow(int recordIndex, const CAkkuDataClw& row) { FeedRow(recordIndex, row.col); }
    // Re-scales every fit axis; true when any changed (a full repaint is then due).
    bool UpdateFitAxes();
    int FitAllFitAxes();

    // While set, no cursor line is drawn (a page composed for the printer
    // is an image, not a printer device).
    void SetPrinting(bool on) { m_printing = on; }
    void TrackCursor(QPainter* dc, QPoint point);
    void DrawCursorLines(QPainter& dc);
    void SetHighlight(int cell);
    bool HasHighlight() const { return m_highlight >= 0; }
    int GetHighlight() const { return m_highlight; }

    int GetAxisCount() const { return static_cast<int>(m_axes.size()); }
    CYAxis* GetAxis(int index) const;
    void DeleteAxis(int index);

    // Mouse, in logical units of the view.
    bool OnRButtonUp(QPoint point);
    int OnLButtonDblClk(QPoint point);
    bool OnMouseMove(QPoint point, QPainter* dc);
    bool OnLButtonDown(QPoint point);
    int OnLButtonUp(QPainter* dc = nullptr);

    // Commands routed here by the view; false when the id is not a diagram command.
    bool OnCommand(int id);
    void UpdateCommand(int id, bool& enabled, bool& checked) const;
    void SetRangeAll(int k);
    bool IsRangeAll(int k) const;
    void HideAllButFirst();
    void ShowAllAxes();
    // True when the curve selection ended with OK and the axes were made.
    bool AddPackCurves(int pack);
    void EditProperties();
    void ShowSelectedAxisMenu();
    void ShowContextMenu(QPoint point);
    MenuModel BuildContextMenu() const;

    // The cursor information rows for a record (or none) at a logical point,
    // at most CursorInfoRowCount of them.
    std::vector<CursorInfoRow> CursorRows(QPoint point, const CAkkuDataClw* record, int cellRows) const;

    // Read access for the view and the checks.
    const LRect& GetPlotRect() const { return m_plot; }
    // Where the axes' labels end above and below the plot: the top of the Y
    // axes' unit labels, the bottom of the time axis's labels.
    int GetLabelsTop() const;
    int GetLabelsBottom() const;
    int GetSelectedAxis() const { return m_selectedAxis; }
    void SetSelectedAxis(int index) { m_selectedAxis = index; }
    bool IsFullRedrawPending() const { return m_fullRedrawPending; }
    bool GetHorizontalCursor() const { return m_horizontalCursor; }
    int GetCursorX() const { return m_cursorX; }
    int GetCursorY() const { return m_cursorY; }
    int GetPack() const { return m_pack; }
    CCrvSelDlgXfer& GetCurveSelection() { return m_selection; }
    const int* GetWorkingRangeIndices() const { return m_workingRanges; }
    std::array<AxisDefinition, AxisQuantityCount>& GetDefinitions() { return m_definitions; }
    int GetAxisColumn(int index) const;
    COLORREF GetBackground() const { return m_background; }
    int GetCellPenSize(int index) const { return index >= 0 && index < 14 ? m_cellPenSizes[size_t(index)] : 1; }
    void SetBackground(COLORREF color) { m_background = color; }

    // The cell threshold (mV) and the drawing mode follow the process-wide
    // settings unless a value is set here (negative: back to the setting).
    void SetCellThreshold(double mv) { m_ucellMin = mv; }
    double GetCellThreshold() const;
    void SetDrawMode(int mode) { m_drawMode = mode; }
    int GetDrawMode() const;

private:
    struct SegmentBatch;
    void LookUpColumn(int index);
    void DrawSegment(QPainter& dc, int axisIndex, CYAxis& axis, int j, int column, const double* row, int r,
                     bool allAxes, int x0, int x1);
    void EmitLine(QPainter& dc, int curve, COLORREF color, int width, bool copy, QPoint a, QPoint b);
    void EmitPixel(QPainter& dc, QPoint p, COLORREF color);
    // Saves the painter and clips it to the plot for the rest of the record.
    void ClipToPlot(QPainter& dc);
    // The pen of a one-curve drawing, as the caller selected it.
    void TakeCurvePen(const QPainter& dc);
    void InvalidateView();
    bool RequireSelectedAxis(CYAxis*& axis);

    CDiagramHost* m_view = nullptr;
    COLORREF m_background;
    int m_highlight = -1;
    std::array<COLORREF, 14> m_cellColors;
    std::array<int, 21> m_curvePenSizes;
    std::array<int, 14> m_cellPenSizes;
    std::array<AxisDefinition, AxisQuantityCount> m_definitions;
    std::array<double, CAkkuDataClw::ColumnCount> m_prevRow;
    CCrvSelDlgXfer m_selection;
    int m_workingRanges[CurveRangeSlotCount] = {};
    int m_colorMode = 1;
    std::vector<CYAxisUnit>* m_units = nullptr;
    std::vector<std::unique_ptr<CYAxis>> m_axes;
    std::vector<int> m_columns;
    int m_selectedAxis = 1;
    int m_pack = 0;
    int m_creationCounter = 0;
    LRect m_plot;
    QPoint m_mouse;
    int m_cursorX = 0;
    int m_cursorY = 0;
    bool m_horizontalCursor = false;
    bool m_fullRedrawPending = false;
    bool m_normalize = false;
    double m_normFactor = 0.0;
    double m_ucellMin = -1.0;
    int m_drawMode = -1;
    SegmentBatch* m_batch = nullptr;
    COLORREF m_curveColor = 0;
    int m_curveWidth = 1;
    bool m_curveCopy = false;
    bool m_printing = false;
    // The pen of each curve as record-by-record drawing last made it.
    struct CurvePen
    {
        COLORREF color = 0;
        int width = -1;
        QPen pen;
    };
    std::vector<CurvePen> m_pens;
    // While a record is drawn: the painter was saved and clipped to the plot.
    bool m_clipped = false;
};
