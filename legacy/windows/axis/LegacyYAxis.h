#pragma once
// One axis of a legacy pack diagram: the time axis or the Y axis of one
// quantity. It collects the extremes of the values fed to it, turns a
// display range into a scale of evenly spaced ticks, converts between
// values and pixels, paints itself with ticks, labels and grid, offers its
// menu and zooms when the user drags along it.
#include "LegacyAkkuData.h"
#include "LegacyAxisTables.h"
#include "LegacyDiagramWindow.h"
#include "LegacyMyFontColor.h"

#include <QPen>
#include <QString>

#include <algorithm>
#include <limits>

class QPainter;

namespace legacy {

// Range modes of an axis.
enum AxisRangeMode : int32_t {
    AxisFit = 0,
    AxisUser = 1,       // user minimum and maximum
    AxisRangeA = 2,     // .. 7 range F
    AxisRangeF = 7,
    AxisPercent = 8,    // the 0..100% scale
};

// True for a value that can be drawn: not the no-value marker (nor below
// it), not NaN, not infinite.
inline bool IsDrawable(double v)
{
    return v > NoValueD && v < 1.0e300;
}

// "%s%ld:%02u" of a value in seconds, truncated to whole seconds: a minus
// sign only where the minutes cannot carry it (-5 s reads -0:05).
QString MinutesSecondsText(double seconds);

class TYAxis : public TMyFontColor {
public:
    TYAxis(TDiagramWindow* window = nullptr, const TYAxisUnit* unit = nullptr, const char* title = nullptr);
    ~TYAxis() override;

    // The pen follows the colour.
    void SetColor(COLORREF color) override;
    virtual void SetWindow(TDiagramWindow* window);
    TDiagramWindow* GetWindow() const { return m_window; }
    // Null gives "Axis Y" / "Y-Achse".
    void SetTitle(const char* title);
    const QString& GetTitle() const { return m_title; }
    // Takes the unit's definition, divisor, flags and range mode; a range
    // mode of 2..7 selects its range (also without a unit).
    void SetUnit(const TYAxisUnit* unit);
    const TYAxisUnit& GetUnit() const { return m_unit; }
    const QPen& GetPen() const { return m_pen; }

    // The rectangle, and the pixel length derived from it.
    void SetRect(const LRect& rect);
    // The rectangle alone (the time axis derives its length when painted).
    void StoreRect(const LRect& rect) { m_rect = rect; }
    void SetPixelLength(const LRect& rect);
    const LRect& GetRect() const { return m_rect; }
    const LRect& GetLabelRect() const { return m_labelRect; }
    // Free pixels left of the rectangle that the tick labels may use: the
    // diagram's left margin for its leftmost axis, none beside another axis.
    void SetLabelRoom(int pixels) { m_labelRoom = std::max(pixels, 0); }
    int GetLabelRoom() const { return m_labelRoom; }
    // Where the tick labels may draw: the rectangle and that room.
    LRect GetLabelArea() const { return LRect{m_rect.left - m_labelRoom, m_rect.top, m_rect.right, m_rect.bottom}; }
    // The right end of the room the time axis's labels have (the window's
    // edge, set by the layout); 0 for no end.
    void SetLabelEdge(int right) { m_labelEdge = right; }
    // How far the labels reach out of the rectangle: a Y axis's unit label up
    // to here, the time axis's labels down to here (exclusive).
    int GetLabelsTop() const;
    int GetLabelsBottom() const;
    // The height of a line of the labels' font.
    static int LabelLineHeight();
    // The Y axes' unit labels stand in one row above them: the diagram tells
    // each where the one to its left ends (NoUnitLabel: none), and one that
    // would run into it is left out. UnitLabelEnd: where this one's text
    // ends, NoUnitLabel when it was left out.
    static constexpr int NoUnitLabel = std::numeric_limits<int>::min();
    void SetUnitLabelAfter(int end) { m_unitLabelAfter = end; }
    int GetUnitLabelEnd() const { return m_unitLabelEnd; }
    int GetPixelLength() const { return m_pixelLength; }
    int GetMargin() const { return m_margin; }

    bool IsVisible() const { return !m_hidden; }
    void SetVisible(bool visible) { m_hidden = !visible; }
    void SetHidden(bool hidden) { m_hidden = hidden; }
    bool IsVertical() const { return m_vertical; }
    bool IsAutoRange() const { return m_rangeMode == AxisFit; }
    int GetRangeMode() const { return m_rangeMode; }
    void SetRangeMode(int mode) { m_rangeMode = mode; }
    bool HasGrid() const { return m_grid; }
    void SetBkColor(COLORREF color) { m_background = color; }
    COLORREF GetBkColor() const { return m_background; }
    double GetDivisor() const { return m_divisor; }
    int GetValueCount() const { return m_unit.valueCount; }

    // Auto-ranging (raw values; missing values are ignored).
    void ResetScale();
    void TakeFirstValue(double v);
    void TakeValue(double v);
    bool HasCollectedMinimum() const { return m_minCollected; }
    bool HasCollectedMaximum() const { return m_maxCollected; }
    double GetCollectedMinimum() const { return m_collectedMin; }
    double GetCollectedMaximum() const { return m_collectedMax; }
    // Only for auto-ranged axes: takes the collected range as display range
    // and reports whether the scale changed.
    bool NeedsRescale();
    void SelectRange(int i);
    // The axis's own ranges A to F (its copy of the definition).
    void SetRanges(const TAxisDefinition::Range* ranges)
    {
        for (int i = 0; i < RangeCount; ++i)
            m_unit.row.ranges[i] = ranges[i];
    }
    void SetRangeIndex(int r);

    double GetDisplayMinimum() const { return m_displayMin; }
    double GetDisplayMaximum() const { return m_displayMax; }
    void SetDisplayRange(double low, double high);

    // The scale of the display range; kept while that range is unchanged.
    void ComputeScale();
    double GetScaleStart() { ComputeScale(); return m_start; }
    double GetScaleEnd() { ComputeScale(); return m_end; }
    double GetStep() { ComputeScale(); return m_step; }
    int GetIntervals() { ComputeScale(); return m_intervals; }

    // Pixel offsets from the axis origin (the bottom of a Y axis, the left
    // edge of the time axis). False, with no point, when a value is missing.
    bool ValuesToPixels(double va, double vb, int& pa, int& pb);
    bool ValueToPixel(double v, int& p)
    {
        ComputeScale();
        return MapValue(v, p);
    }
    // The same under the scale as last computed (many values, one scale).
    bool MapValue(double v, int& p) const
    {
        if (!IsDrawable(v))
            return false;
        p = m_scaleEmpty ? m_margin : MapOffset(v);
        return true;
    }
    // Values at two pixel offsets; returns pb - pa.
    int PixelsToValues(int pa, int pb, double& va, double& vb);
    // The value at a point relative to the rectangle's top-left, rounded.
    double PixelToValue(QPoint point);

    void Paint(QPainter& dc, int flag, const LRect& rect);
    void Paint(QPainter& dc, int flag) { Paint(dc, flag, m_rect); }
    void DrawGrid(QPainter& dc, const LRect& plot);
    void DrawScale(QPainter& dc, const LRect& rect, bool labelled);
    // The texts DrawScale writes: the label of tick k and the unit label.
    QString TickLabel(int k);
    QString UnitLabel();
    bool IsCompact() const;

    // Commands.
    virtual void CmFit();
    virtual void CmMinMax();
    virtual void Cm0to100();
    virtual void CmColor();
    virtual void CmGrid();
    virtual void CmInfo() {}
    virtual void CmStandardize() {}
    virtual void CmAveraging();
    virtual void CmCorrectionFactor() {}
    virtual void CmHide();
    virtual void CmDelete();

    MenuModel BuildMenu() const;
    void ShowMenu(QPoint point);
    void ShowCursorValue(QPoint point);

    bool BeginDrag(TDiagramWindow* window, QPoint point, const LRect& rect);
    bool DragTo(QPoint point);
    bool EndDrag();
    bool IsDragging() const { return m_dragging; }

    bool Contains(QPoint point) const;
    bool HitRightButton(QPoint point);
    bool HitDoubleClick(QPoint point);
    bool HitMouseMove(QPoint point);

    // The step for a span (factor 1 for a Y axis, 3 for the time axis).
    double ComputeStep(double span, double factor) const;

protected:
    QWidget* DialogOwner() const override;
    bool HasDialogOwner() const override { return m_window != nullptr; }

private:
    int MapOffset(double v) const
    {
        // Doubles up to the end, then rounded and kept inside what a
        // painter handles.
        return NearestOffset(m_pixelLength * (v - m_start) / m_scaleRange) + m_margin;
    }
    static int NearestOffset(double x);
    void ApplyRangeMode();
    void Invalidate();
    void DrawDragRect();
    LRect DragRect() const;
    QString FormatValue(int k, double value, bool compact, const QString& format) const;
    // The decimals of the numeric labels: with the digits that show each
    // tick's value, or (exact false) as the span gives them; -1 where the
    // labels are no such numbers.
    int LabelDecimals(bool compact, bool exact = true) const;
    // How far a label's value may lie from its tick's by the arithmetic
    // alone (displayed units).
    double LabelSlack(bool compact) const;
    // The printf format of numeric labels with these decimals (empty for -1).
    static QString NumberFormat(int decimals);

    TDiagramWindow* m_window = nullptr;
    COLORREF m_background = 0;
    QPen m_pen;
    bool m_vertical = true;
    bool m_grid = false;
    bool m_hidden = false;
    QString m_title;
    TYAxisUnit m_unit;
    int m_rangeMode = 0;
    double m_divisor = 1.0;
    bool m_minCollected = false;
    bool m_maxCollected = false;
    int m_intervals = 0;
    int m_tickLength = 6;
    int m_pixelLength = 0;
    int m_margin = 6;
    int m_labelRoom = 0;
    int m_labelEdge = 0;
    int m_unitLabelAfter = NoUnitLabel;
    int m_unitLabelEnd = NoUnitLabel;
    double m_displayMin = 0.0, m_displayMax = 0.0;
    double m_collectedMin = 0.0, m_collectedMax = 0.0;
    double m_start = 1.0, m_end = 1.0, m_span = 1.0, m_step = 1.0;
    // end - start, and whether it is 0.
    double m_scaleRange = 0.0;
    bool m_scaleEmpty = true;

    struct ScaleKey {
        bool valid = false;
        double low = 0, high = 0;
        bool flat = false, percent = false, vertical = false;
        double divisor = 0;
        // What the scale made of that range.
        double outLow = 0, outHigh = 0;
    } m_key;

    bool m_dragging = false;
    bool m_dragDrawn = false;
    QPoint m_dragStart, m_dragPoint;
    LRect m_dragFrame;
    LRect m_dragRect;

    LRect m_rect;
    LRect m_labelRect;
};

} // namespace legacy
