#pragma once
// One axis of a pack diagram: the time axis along the bottom or a value axis
// for one quantity. Keeps the running extremes of what it was fed, chooses
// its scale (fit, manual, range A..F, percent), maps values to pixels and
// draws itself with ticks, labels, unit label and grid.

#include "AkkuData.h"
#include "AxisDefinition.h"
#include "DiagramHost.h"
#include "MyFontColor.h"

#include <QPen>
#include <QString>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

class QPainter;

// Scale modes.
enum AxisScaleMode : int {
    AxisModeFit = 0,
    AxisModeManual = 1,
    AxisModeRangeA = 2,   // .. 7 range F
    AxisModeRangeF = 7,
    AxisModePercent = 8
};

// Axis command ids (the axis menu).
enum AxisCommand : int {
    ID_AXIS_FIT = 32809,
    ID_AXIS_MINMAX = 32810,
    ID_AXIS_RANGE_A = 32811,   // .. 32816 range F
    ID_AXIS_RANGE_F = 32816,
    ID_AXIS_COLOR = 32817,
    ID_AXIS_GRID = 32818,
    ID_AXIS_INFO = 32819,
    ID_AXIS_CELLCOLOR = 32822,
    ID_AXIS_HIDE = 32823,
    ID_AXIS_DELETE = 32824,
    ID_AXIS_PERCENT = 32825,
    ID_AXIS_STANDARDIZE = 32781
};

// x rounded to an integer with halves going up, kept inside a range that
// every painter handles (damaged values must not overflow coordinates).
inline int NearestPixel(double x, double half = 0.5)
{
    constexpr double limit = 4.0e6;
    if (!(x > -limit))   // also NaN
        x = x == x ? -limit : 0.0;
    else if (x > limit)
        x = limit;
    const double y = x + half;
    int i = static_cast<int>(y);   // truncates toward zero
    if (y < i)
        --i;
    return i;
}

// "%s%ld:%02u": minutes:seconds of a whole number of seconds ("-0:30" for -30).
std::string FormatMinutesSeconds(long seconds);
// Reads "m:ss" (or "m") with one sign for the whole value; false when the
// text holds no number.
bool ParseMinutesSeconds(const std::string& text, double& seconds);

// Whether a label of `value` with `decimals` decimals shows the value
// itself and not one near it: the digits it leaves out are zeros, up to
// `slack` (a small part of the scale's step that the arithmetic may miss).
bool LabelShowsValue(double value, int decimals, double slack);
// The fewest decimals, from `decimals` up to 6, with which every label of
// the values `shown` shows its value (and so no two neighbours read alike);
// `decimals` when no number of them up to 6 does.
int ExactLabelDecimals(const std::vector<double>& shown, int decimals, double slack);

// The tick step for a span (f = 1 for a Y axis, 3 for the time axis).
double AxisStepFor(double span, double divisor, double f);

// One tick label along its axis: its first pixel and its length in the
// axis's direction (upwards along a Y axis: from its bottom), and whether it
// has room across the axis and before the end of the labels' room.
struct LabelSpan
{
    int start = 0;
    int length = 0;
    bool room = true;
};
// Which of an axis's tick labels, in the order of their ticks, are drawn:
// of those with room, every k-th from the first, k as small as leaves a gap
// between neighbours and, given their texts, shows no two neighbours that
// read alike, so that numbers never run together or repeat and the ones
// shown stand evenly.
std::vector<bool> SpacedLabels(const std::vector<LabelSpan>& labels, int gap,
                               const std::vector<QString>& texts = {});
// How a value axis's tick labels are picked: each with room beside the
// axis, or each reaching a little past the axis's room; both only where a
// label shows its tick's value.
enum class LabelPick { Fitting, Reaching };
// The labels of one try: the spans to space (room set as the pick asks) and
// their texts, for a number of decimals.
struct LabelTry
{
    std::vector<LabelSpan> spans;
    std::vector<QString> texts;
};
// The decimals and the labels drawn of a value axis. The preferred decimals
// first; where fewer than two of their labels have room, fewer decimals,
// which label only the ticks round enough to show their values in them but
// are shorter, as long as that draws more. An axis that has room for no
// label at all reaches a little further: the usual decimals at the ticks
// they show, else the preferred ones, `reachGap` apart (as they cover what
// they reach over). `usual` below 0: the labels have no decimals to choose.
struct LabelChoice
{
    int decimals = -1;
    std::vector<bool> drawn;
};
LabelChoice ChooseValueLabels(int preferred, int usual, int gap, int reachGap,
                              const std::function<LabelTry(int decimals, LabelPick pick)>& place);
// Two tick labels that read alike: the same text, a "-0.00" reading as "0.00".
bool LabelsReadAlike(const std::string& a, const std::string& b);
// A label placed and waiting to be drawn: its box, its alignment, its text.
template <typename Box, typename Align>
struct PlacedLabel
{
    Box box;
    Align align;
    QString text;
};
// Where the time axis's labels end: a blank before its unit label begins
// (unitLeft), and within the window (edge; 0 for none).
inline int TimeLabelsEnd(int unitLeft, int blank, int edge)
{
    return edge > 0 ? std::min(unitLeft - blank, edge) : unitLeft - blank;
}

class CYAxis : public CMyFontColor
{
public:
    CYAxis(CDiagramHost* view = nullptr, const CYAxisUnit* unit = nullptr, const QString* name = nullptr);
    ~CYAxis() override;

    void SetColor(COLORREF color) override;
    void SetView(CDiagramHost* view) { m_view = view; }
    CDiagramHost* GetView() const { return m_view; }
    // Draws into a rectangle; flags are kept for the callers' sake.
    void DrawIn(QPainter& dc, int flags, const LRect& rect);
    void Draw(QPainter& dc, int flags) { DrawIn(dc, flags, m_rect); }
    void DrawGrid(QPainter& dc, const LRect& plot);

    void SetUnit(const CYAxisUnit& unit);
    const CYAxisUnit& GetUnit() const { return m_unit; }
    CYAxisUnit& GetUnit() { return m_unit; }
    void Reset();
    void SetName(const QString& name) { m_name = name; }
    const QString& GetName() const { return m_name; }
    void SetPenWidth(int width);
    int GetPenWidth() const { return m_penWidth; }
    const QPen& GetPen() const { return m_pen; }
    void SetTimebase(const CTimebase& tb);
    const CTimebase& GetTimebase() const { return m_timebase; }

    bool IsYAxis() const { return m_unit.isYAxis != 0; }
    bool IsFitMode() const { return m_mode == AxisModeFit; }
    bool HasGrid() const { return m_unit.grid != 0; }
    bool IsHidden() const { return m_unit.hidden != 0; }
    void SetVisible(bool visible) { m_unit.hidden = visible ? 0 : 1; }
    void ToggleGrid() { m_unit.grid = m_unit.grid ? 0 : 1; }
    bool IsDecimal() const { return m_unit.decimal != 0; }
    int GetValueCount() const { return m_unit.valueCount; }
    int GetMode() const { return m_mode; }
    double GetDivisor() const { return m_divisor; }
    const wchar_t* GetCaption() const { return m_unit.caption; }

    void StartValues(double x);
    void AddValue(double x);
    bool HasMinimum() const { return m_minInit; }
    bool HasMaximum() const { return m_maxInit; }
    double GetMinimumSeen() const { return m_minSeen; }
    double GetMaximumSeen() const { return m_maxSeen; }

    void SetNormalize(double factor, bool on);
    double GetNormalizeFactor() const { return m_normalize && m_normFactor > 0 ? m_normFactor : 0.0; }
    bool IsNormalized() const { return m_normalize; }

    // Re-scales a fit axis from its extremes; true when the scale changed.
    bool Recalc();
    void ComputeScale();
    void SetRange(double a, double b);
    // Pixel offsets of two values from the start of the axis (upwards for a Y
    // axis, rightwards for the time axis). False when either value is missing.
    bool ValueToPixels(double a, double b, int& pa, int& pb);
    // Offset of one value; false when it is missing.
    bool ValueToPixel(double a, int& pa)
    {
        ComputeScale();
        return MapToPixel(a, pa);
    }
    // The same mapping with the scale as it was last computed (callers that
    // convert many values under a steady scale compute it once).
    bool MapToPixel(double a, int& pa) const
    {
        if (!(a > NoValueMarkerD) || !(a < std::numeric_limits<double>::infinity()))
            return false;
        a *= ValueFactor();
        // The product with the rounded pixels-per-unit can miss an exact
        // half by a few units in the last place, and halves go up: the
        // rounding point sits a nudge lower, far below any fraction that
        // whole values over a scale span can give.
        pa = NearestPixel((a - m_scaleLow) * m_pixelsPerUnit, 0.5 + 1e-9) + m_margin;
        return true;
    }
    // Value at a point relative to the axis rectangle's top-left.
    double PixelToValue(QPoint point);

    void SetRect(const LRect& rect);
    const LRect& GetRect() const { return m_rect; }
    const LRect& GetUnitLabelRect() const { return m_unitLabelRect; }
    // The right end of the room the time axis's labels have (the window's
    // edge, set by the layout); 0 for no end.
    void SetLabelEdge(int right) { m_labelEdge = right; }
    // How far the labels reach out of the rectangle: a Y axis's unit label up
    // to here, the time axis's labels down to here (exclusive).
    int GetLabelsTop() const;
    int GetLabelsBottom() const;
    // The Y axes' unit labels stand in one row above them: the diagram tells
    // each where the one to its left ends (NoUnitLabel: none), and one that
    // would run into it is left out. UnitLabelEnd: where this one's text
    // ends, NoUnitLabel when it was left out.
    static constexpr int NoUnitLabel = std::numeric_limits<int>::min();
    void SetUnitLabelAfter(int end) { m_unitLabelAfter = end; }
    int GetUnitLabelEnd() const { return m_unitLabelEnd; }
    int GetAxisLength() const { return m_length; }
    int GetMargin() const { return m_margin; }

    double GetLow() const { return m_low; }
    double GetHigh() const { return m_high; }
    // The scale for the current mode and range (computed when asked).
    double GetScaleLow() { ComputeScale(); return m_scaleLow; }
    double GetScaleHigh() { ComputeScale(); return m_scaleHigh; }
    double GetStep() { ComputeScale(); return m_step; }
    int GetTickCount() { ComputeScale(); return m_ticks; }
    // The label of major tick i as drawn (for the checks of the scale texts).
    QString TickLabel(int i);
    QString UnitLabel();
    bool IsMilli() const;
    int LabelDecimals();

    // Commands.
    void Fit();
    bool EditMinMax();
    // k = 0 fit, 1..6 range A..F; returns 1 when a range was applied.
    int SetRangeMode(int k, bool global);
    void SetPercentMode();
    bool EditColor();
    // Enabled and checked state of the range items 32811-32816.
    void UpdateRangeItem(int command, bool& enabled, bool& checked) const;
    MenuModel BuildMenu() const;

    // Mouse, in logical units of the view.
    bool OnRButtonUp(QPoint point);
    bool OnLButtonDown(QPoint point);
    bool OnLButtonDblClk(QPoint point);
    bool OnMouseMove(QPoint point, QPainter* dc);
    bool EndZoomDrag(QPainter* dc = nullptr);
    void ShowMenu(QPoint point);
    bool IsDragging() const { return m_dragging; }
    // The rubber band is drawn NOT-XOR onto the backing image the caller gives.
    void DrawRubberBand(QPainter& dc);

private:
    void ApplyStartMode();
    // The range of the values seen (in seconds on a time axis with a time base).
    void SetRangeToSeen();
    void ExpandRange();
    void InvalidateView();
    void DrawScale(QPainter& dc, const LRect& rect, bool withLabels);
    QString FormatTickValue(int i, double value, bool milli, int decimals);
    // The decimals of the numeric labels of the scale computed last: as the
    // span gives them, and with the digits that show each tick's value.
    int UsualLabelDecimals(bool milli) const;
    int LabelDecimalsFor(bool milli) const;
    // How far a label's value may lie from its tick's by the arithmetic
    // alone (displayed units).
    double LabelSlack(bool milli) const;
    // The labels are numbers with decimals (not minutes, percent or %g).
    bool HasDecimalLabels() const;
    // The value of tick i, as the drawing reaches it.
    double TickValue(int i) const;
    QString UnitLabelFor(bool milli) const;
    LRect RubberBandRect() const;
    // Value at a pixel offset from the start of the axis, under the scale as
    // last computed.
    double ValueAtOffset(double pos) const;

    CDiagramHost* m_view = nullptr;
    COLORREF m_background;
    QPen m_pen;
    int m_penWidth = 1;
    QString m_name;
    CYAxisUnit m_unit;
    int m_mode = 0;
    double m_divisor = 1.0;
    double m_minSeen = 0, m_maxSeen = 0;
    bool m_minInit = false, m_maxInit = false;
    double m_low = 0, m_high = 0;
    int m_ticks = 0;
    int m_tickLength = 6;
    int m_margin = 6;
    int m_length = 0;
    double m_scaleLow = 1.0, m_scaleHigh = 1.0, m_span = 1.0, m_step = 1.0;
    bool m_normalize = false;
    double m_normFactor = 0.0;
    CTimebase m_timebase;
    double m_pixelsPerUnit = 0;  // length / scale span; 0 for an empty scale
    // The time axis works in seconds once a time base is known; a Y axis
    // scales by its standardisation factor while that is on.
    bool TimeScaled() const { return !IsYAxis() && m_timebase.GetSeconds() > 0; }
    double ValueFactor() const
    {
        if (TimeScaled())
            return m_timebase.GetSeconds();
        return m_normalize && m_normFactor > 0 ? m_normFactor : 1.0;
    }
    void UpdatePixelsPerUnit()
    {
        const double denom = m_scaleHigh - m_scaleLow;
        m_pixelsPerUnit = denom != 0 ? m_length / denom : 0.0;
    }
    LRect m_rect;
    LRect m_unitLabelRect;
    int m_labelEdge = 0;
    int m_unitLabelAfter = NoUnitLabel;
    int m_unitLabelEnd = NoUnitLabel;

    // The last scale computed and the requested ends it was computed from.
    struct ScaleCache
    {
        bool valid = false;
        double inLow = 0, inHigh = 0, outLow = 0, outHigh = 0;
        int mode = -1;
        bool flat = false;
    } m_cache;

    bool m_dragging = false;
    bool m_bandDrawn = false;
    QPoint m_pressPoint, m_currentPoint;
    LRect m_dragRect;
};
