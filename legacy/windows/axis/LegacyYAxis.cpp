/*
 * Draws and ranges one axis of a diagram window: a vertical value axis or a horizontal time axis,
 * as the unit passed in says. Values arrive through TakeFirstValue and TakeValue, which collect a
 * running minimum and maximum; the range commands, fixed ranges and zoom drags copy that or
 * another range into the display range. ComputeScale turns the display range into a step, an even
 * number of intervals and a start and end, which painting, the pixel conversions and the labels
 * all read, and it caches its last input and output. DrawScale walks the ticks once for the
 * labelled axis and once, without labels, for the grid. Mouse handlers route right clicks to a
 * menu, double clicks to a min/max dialog and drags to a zoom.
 */
#include "LegacyYAxis.h"

#include "LegacyGdi.h"
#include "LegacyGraphCommands.h"
#include "LegacyMessages.h"
#include "LegacyMinMaxDlg.h"
#include "UiServices.h"
#include "LegacyPresets.h"
#include "ProgramVariant.h"
#include "YAxis.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace legacy {

namespace {
// Divides a range's midpoint into the half band added around a flat signal; WideBand does the same
// for a range that is not flat, so only one narrower than a millionth of its midpoint is widened.
constexpr double FlatBand = 15.151515;
constexpr double WideBand = 1000000.0;
// Single-precision 1/1.05, as the scale has always used it.
constexpr double StepShrink = 0.9523809956314903;
// Minor ticks (odd k) are drawn this fraction of m_tickLength long.
constexpr double ShortTick = 0.7142857;
} // namespace

// Whole seconds for a time label: the cast drops the fraction, so 59.9 s and -59.9 s become 59 and
// -59.
QString MinutesSecondsText(double seconds)
{
    return QString::fromStdString(FormatMinutesSeconds(static_cast<long>(seconds)));   // toward zero
}

// SetUnit runs first because ResetScale reads the unit's scale and divisor and the margin depends
// on m_vertical; a null unit leaves the members' defaults in place.
TYAxis::TYAxis(TDiagramWindow* window, const TYAxisUnit* unit, const char* title)
    : TMyFontColor(nullptr, QStringLiteral("Terminal"), -9, 0, 0, 0, 400)
    , m_window(window)
{
    SetUnit(unit);
    ResetScale();
    SetTitle(title);
    m_margin = m_vertical ? 6 : 8;
    // Paint fills no background while it equals the window colour.
    m_background = WindowColor();
    m_pen = GdiPen(m_color);
}

TYAxis::~TYAxis() = default;

QWidget* TYAxis::DialogOwner() const
{
    return m_window ? m_window->DialogParent() : nullptr;
}

void TYAxis::SetColor(COLORREF color)
{
    // Painting draws lines with m_pen and text in m_color, so both are kept in step.
    m_pen = GdiPen(color);
    m_color = color;
}

void TYAxis::SetWindow(TDiagramWindow* window)
{
    m_window = window;
}

void TYAxis::SetTitle(const char* title)
{
    // A null title takes the translated default.
    const char* text = title ? title : Tr("Axis Y", "Y-Achse");
    // The title field holds 23 characters.
    m_title = QString::fromUtf8(text).left(23);
}

void TYAxis::SetUnit(const TYAxisUnit* unit)
{
    // A null unit keeps the current unit and flags but still reapplies the range mode.
    if (unit) {
        m_unit = *unit;
        m_divisor = m_unit.row.divisor;
        m_grid = m_unit.grid != 0;
        m_vertical = m_unit.vertical != 0;
        m_hidden = m_unit.hidden != 0;
        m_rangeMode = m_unit.rangeMode;
    }
    ApplyRangeMode();
}

void TYAxis::ApplyRangeMode()
{
    // Only the modes AxisRangeA to AxisRangeF name a stored range, indexed by the distance from
    // AxisRangeA (AxisRangeA + 2 selects the third); fit, user and percent modes are left as they
    // are.
    if (m_rangeMode >= AxisRangeA && m_rangeMode <= AxisRangeF)
        SelectRange(m_rangeMode - AxisRangeA);
}

void TYAxis::SetRect(const LRect& rect)
{
    m_rect = rect;
    // The pixel length follows at once so conversions made before the next paint use the new size.
    SetPixelLength(rect);
}

void TYAxis::SetPixelLength(const LRect& rect)
{
    // The margin is taken off both ends: a 200-pixel-high vertical axis with margin 6 has 188
    // pixels of scale.
    const int length = (m_vertical ? rect.Height() : rect.Width()) - 2 * m_margin;
    // A window smaller than the margins has no room for a scale, not a
    // negative one.
    m_pixelLength = std::max(0, length);
}

// The top tick lies a margin inside the rectangle and the unit label a
// text line and the margin above it; the time axis's labels begin 6 below
// its line.
int TYAxis::GetLabelsTop() const
{
    return m_rect.top - LabelLineHeight();
}

int TYAxis::GetLabelsBottom() const
{
    return m_rect.top + 1 + 6 + LabelLineHeight();
}

// Height of one digit in the Arial font that Paint sets for the labels.
int TYAxis::LabelLineHeight()
{
    return GdiTextExtent(GdiFont(QStringLiteral("Arial"), -9, 400), QStringLiteral("0")).height();
}

void TYAxis::Invalidate()
{
    if (m_window)
        m_window->Invalidate(true);
}

// ---------------------------------------------------------------------------
// Auto-ranging

void TYAxis::ResetScale()
{
    // Clears both collected flags so the next values start a new range; both ranges start at 0 to
    // one full unit (scale × divisor), and a stored fixed range mode then overrides the display
    // range.
    m_minCollected = false;
    m_maxCollected = false;
    m_displayMin = m_collectedMin = 0.0;
    m_displayMax = m_collectedMax = m_unit.scale * m_divisor;
    ApplyRangeMode();
}

void TYAxis::TakeFirstValue(double v)
{
    // Values IsDrawable rejects are ignored, here and in TakeValue.
    if (!IsDrawable(v))
        return;
    // Unlike TakeValue this overwrites the minimum even when one was collected.
    m_collectedMin = v;
    m_minCollected = true;
    // A first value at or above the unit's full scale fixes the maximum at once; a horizontal axis
    // counts its maximum as collected, so only a vertical axis below full scale passes the value
    // on to TakeValue.
    if (v >= m_unit.scale * m_divisor) {
        m_collectedMax = v;
        m_maxCollected = true;
    }
    if (!m_vertical)
        m_maxCollected = true;
    if (!m_maxCollected)
        TakeValue(v);
}

void TYAxis::TakeValue(double v)
{
    if (!IsDrawable(v))
        return;
    if (!m_minCollected) {
        m_collectedMin = v;
        m_minCollected = true;
    }
    // The maximum counts as collected once a value rises above the minimum, or equals a non-zero
    // minimum on a 100 scale; a unit scale below 100 then becomes the maximum: scale 5 with values
    // 1 then 3 gives 1 to 5, not 1 to 3.
    if (!m_maxCollected && (v > m_collectedMin || (v == m_collectedMin && m_unit.scale == 100.0 && v != 0.0))) {
        m_collectedMax = m_unit.scale < 100.0 ? m_unit.scale : v;
        m_maxCollected = true;
    }
    m_collectedMin = std::min(m_collectedMin, v);
    m_collectedMax = std::max(m_collectedMax, v);
}

bool TYAxis::NeedsRescale()
{
    // The collected range replaces whatever fit, fixed or dragged range was displayed before the
    // scale is computed.
    m_displayMin = m_collectedMin;
    m_displayMax = m_collectedMax;
    const int oldIntervals = m_intervals;
    const double oldStep = m_step, oldStart = m_start, oldEnd = m_end;
    ComputeScale();
    // False only when the display range lies inside the new scale, step and interval count are
    // unchanged, the start did not move down and the end did not move up.
    return m_displayMin < m_start || m_displayMax > m_end || oldIntervals != m_intervals || oldStep != m_step ||
           oldStart > m_start || m_end > oldEnd;
}

void TYAxis::SelectRange(int i)
{
    // An index outside the stored ranges does nothing.
    if (i < 0 || i >= RangeCount)
        return;
    const TAxisDefinition::Range& range = m_unit.row.ranges[i];
    switch (range.mode) {
    case RangeFixed:
        m_rangeMode = AxisRangeA + i;
        // Without a stored range count the mode still switches but the display range stays.
        if (m_unit.rangeCount >= 1) {
            m_displayMin = range.minimum * m_divisor;
            m_displayMax = range.maximum * m_divisor;
        }
        Invalidate();
        break;
    case RangeFit:
        CmFit();
        break;
    // An undefined range fits only while the minimum or maximum is still uncollected.
    case RangeUndefined:
        if (!(m_minCollected && m_maxCollected))
            CmFit();
        break;
    default:
        break;
    }
}

void TYAxis::SetRangeIndex(int r)
{
    // 0 fits and 1 to 6 select ranges A to F; other values do nothing.
    if (r == 0)
        CmFit();
    else if (r >= 1 && r <= 6)
        SelectRange(r - 1);
}

void TYAxis::SetDisplayRange(double low, double high)
{
    // Sets the range as given: the mode stays, nothing is repainted, and ComputeScale adjusts it
    // when next called.
    m_displayMin = low;
    m_displayMax = high;
}

// ---------------------------------------------------------------------------
// Scale

double TYAxis::ComputeStep(double span, double factor) const
{
    // Half-unit steps for spans under 10.5 on a divisor-1 axis wider than 2, and for any span
    // under 10.5 with divisor 60.
    if (((m_divisor == 1.0 && span > 2.0) || m_divisor == 60.0) && span < 10.5)
        return 0.5;
    // A zero span is treated as 1 so the logarithm stays finite.
    const double s = span == 0.0 ? 1.0 : std::fabs(span);
    const double x = StepShrink * s / factor;
    const double lg = std::log10(x);
    const double e = std::floor(lg);
    const double f = lg - e;
    // The fraction of the logarithm picks the mantissa 2, 4 or 10 at log10(2) and log10(4).
    // Example: span 30, factor 1: x = 28.57, exponent 1, fraction 0.456, so 4 is chosen and the
    // step is 0.05 × 10 × 4 = 2.
    const double m = f < std::log10(20.0) - 1.0 ? 2.0 : f < std::log10(40.0) - 1.0 ? 4.0 : 10.0;
    return 0.05 * std::pow(10.0, e) * m * factor;
}

void TYAxis::ComputeScale()
{
    // Flat means the collected minimum and maximum are equal, whatever the display range is.
    const bool flat = m_collectedMin == m_collectedMax;
    const bool percent = m_rangeMode == AxisPercent;
    // The cache: the same input range, flags and divisor restore the adjusted range and keep the
    // step, intervals, start and end that the previous call set.
    if (m_key.valid && m_key.low == m_displayMin && m_key.high == m_displayMax && m_key.flat == flat &&
        m_key.percent == percent && m_key.vertical == m_vertical && m_key.divisor == m_divisor) {
        m_displayMin = m_key.outLow;
        m_displayMax = m_key.outHigh;
        return;
    }
    const double inLow = m_displayMin, inHigh = m_displayMax;
    double low = inLow, high = inHigh;

    // A flat positive signal gets a band of about 6.6 % of its value.
    const double a = std::fabs(high - low);
    // Example: flat at 10 gives d = 0.66 and a range of 9.34 to 10.66.
    const double d = (low + high) * 0.5 / (flat ? FlatBand : WideBand);
    if (a < d && low > d) {
        low -= d;
        high += d;
    } else if (high - low == 1.0 && high == std::floor(high)) {
        high += 1.0;
    }
    // An empty, reversed or broken range would give no intervals or no
    // start: show one displayed unit around the value instead.
    if (!std::isfinite(low) || !std::isfinite(high)) {
        low = 0.0;
        high = m_unit.scale * m_divisor;
    }
    if (high < low)
        std::swap(low, high);
    if (!(high - low > 0.0)) {
        // A zero span is widened by half a divisor each side: with divisor 1, 7 to 7 becomes 6.5
        // to 7.5; a divisor of zero or below uses 0.5.
        const double half = 0.5 * (m_divisor > 0.0 ? m_divisor : 1.0);
        low -= half;
        high += half;
    }
    m_displayMin = low;
    m_displayMax = high;

    m_span = high - low;
    // Percent scales take ten equal steps; horizontal axes pass factor 3, so span 30 gives them a
    // step of 1.5 where a vertical axis gets 2.
    m_step = percent ? m_span * 0.1 : ComputeStep(m_span, m_vertical ? 1.0 : 3.0);
    // A step that is not positive, such as a NaN, falls back to two intervals of half the span.
    if (!(m_step > 0.0)) {
        m_intervals = 2;
        m_step = m_span / 2.0;
    } else {
        // The count is even so that a major tick falls at both ends: span 20 with step 2 gives 10
        // intervals.
        m_intervals = 2 * static_cast<int>(std::ceil(m_span / m_step * 0.5));
    }
    m_intervals = std::max(2, m_intervals);
    // Snapping the start down to a step multiple can push the top past the end; two more intervals
    // then follow. Example: 1 to 21 with step 2 starts at 0 and ends at 20, and 22 > 20 gives 12
    // intervals ending at 24.
    m_start = std::floor(low / m_step) * m_step;
    m_end = m_start + m_intervals * m_step;
    if (!percent && std::ceil(high / m_step) * m_step > m_end) {
        m_intervals += 2;
        m_end = m_start + m_intervals * m_step;
    }
    m_scaleRange = m_end - m_start;
    m_scaleEmpty = !(m_scaleRange != 0.0);

    // The key stores the range as given and as adjusted, so the next call with the same input
    // returns the same output.
    m_key.valid = true;
    m_key.low = inLow;
    m_key.high = inHigh;
    m_key.flat = flat;
    m_key.percent = percent;
    m_key.vertical = m_vertical;
    m_key.divisor = m_divisor;
    m_key.outLow = low;
    m_key.outHigh = high;
}

int TYAxis::NearestOffset(double x)
{
    return Nearest(x);
}

bool TYAxis::ValuesToPixels(double va, double vb, int& pa, int& pb)
{
    ComputeScale();
    // True only when MapValue succeeds for both; if the first fails, the second is not mapped.
    return MapValue(va, pa) && MapValue(vb, pb);
}

int TYAxis::PixelsToValues(int pa, int pb, double& va, double& vb)
{
    ComputeScale();
    // Offsets count from the rectangle's edge, so the margin comes off first. Example: margin 6,
    // 188 pixels, scale 0 to 20: offset 100 gives 94 × 20 / 188 = 10. A zero length maps every
    // offset to the start.
    auto value = [this](int p) {
        if (m_pixelLength == 0)
            return m_start;
        return m_start + (p - m_margin) * (m_end - m_start) / m_pixelLength;
    };
    va = value(pa);
    vb = value(pb);
    // The signed pixel distance, which EndDrag reads as the drag's length and direction.
    return pb - pa;
}

double TYAxis::PixelToValue(QPoint point)
{
    // Screen y grows downward, so a vertical offset is measured up from the bottom of a rectangle
    // 2 × margin + length high; the point is relative to the axis rectangle.
    const int offset = m_vertical ? 2 * m_margin + m_pixelLength - point.y() : point.x();
    double v, unused;
    PixelsToValues(offset, offset, v, unused);
    // Rounded to the nearest whole value, halves upward.
    return std::floor(v + 0.5);
}

// ---------------------------------------------------------------------------
// Painting

bool TYAxis::IsCompact() const
{
    const char c = m_unit.unitTag[0];
    // Compact labels print raw values undivided and prefix the unit with m; they need a unit tag
    // starting V, A or W and a display range inside ±1000.
    return m_displayMax < 1000.0 && m_displayMin > -1000.0 && (c == 'V' || c == 'A' || c == 'W');
}

int TYAxis::LabelDecimals(bool compact, bool exact) const
{
    // Only divisors 1 and 1000 get numeric labels; -1 yields an empty format and so no number,
    // while divisor 60 shows minutes and seconds instead.
    if (m_divisor != 1.0 && m_divisor != 1000.0)
        return -1;
    const double span = m_span == 0.0 ? 1.0 : std::fabs(m_span);
    const double lead = m_divisor == 1000.0 && !compact ? 4.0 : 1.0;
    // Decimals grow as the span shrinks, clamped to 0..3: divisor 1, span 30 gives 1 - floor(log10
    // 28.57) = 0, span 0.5 gives 1 - (-1) = 2. Divisor 1000 without compact labels starts from 4,
    // as its labels are divided by 1000.
    const double n = std::trunc(lead - std::floor(std::log10(StepShrink * span)));
    int decimals = static_cast<int>(std::clamp(n, 0.0, 3.0));
    if (exact) {
        // A narrow scale (a discharge current that hardly moves) would label
        // its ticks with values near theirs, such as -1.000 at -1.0002 A, and
        // neighbours alike: they get the digits that show each tick's value.
        // The values as the drawing reaches them.
        std::vector<double> shown;
        for (int k = 0; k <= m_intervals; k += 2)
            shown.push_back((m_start + k * m_step) / (compact ? 1.0 : m_divisor));
        decimals = ExactLabelDecimals(shown, decimals, LabelSlack(compact));
    }
    return decimals;
}

double TYAxis::LabelSlack(bool compact) const
{
    // The tolerance within which a label counts as showing its value: a thousandth of a step in
    // label units, 0.002 for step 2 on divisor 1.
    return std::fabs(m_step) / (compact ? 1.0 : m_divisor) * 1e-3;
}

QString TYAxis::NumberFormat(int decimals)
{
    // A printf format such as %.2lf; negative decimals give an empty one.
    return decimals < 0 ? QString() : QStringLiteral("%.%1lf").arg(decimals);
}

QString TYAxis::FormatValue(int k, double value, bool compact, const QString& format) const
{
    // Percent labels count ticks: tick 4 of 10 reads 40, by integer division.
    if (m_rangeMode == AxisPercent)
        return QString::number(m_intervals ? k * 100 / m_intervals : 0);
    // Horizontal and divisor-60 axes show minutes and seconds and ignore the format.
    if (!m_vertical || m_divisor == 60.0)
        return MinutesSecondsText(value);
    if (format.isEmpty())
        return QString();
    // Compact values print raw, others divided: 2500 with divisor 1000 and %.1lf reads 2.5.
    return QString::asprintf(format.toLatin1().constData(), value / (compact ? 1.0 : m_divisor));
}

QString TYAxis::TickLabel(int k)
{
    ComputeScale();
    const bool compact = IsCompact();
    return FormatValue(k, m_start + k * m_step, compact, NumberFormat(LabelDecimals(compact)));
}

QString TYAxis::UnitLabel()
{
    ComputeScale();
    const QString milli = IsCompact() ? QStringLiteral("m") : QString();
    // The m marks compact labels; a vertical label opens with two blanks, which DrawScale's
    // unit-label placement counts in.
    const QString tag = m_rangeMode == AxisPercent ? QStringLiteral("%")
                                                    : FromTableText(m_unit.unitTag, sizeof m_unit.unitTag);
    return (m_vertical ? QStringLiteral("  [") : QStringLiteral("[")) + milli + tag + QStringLiteral("]");
}

void TYAxis::Paint(QPainter& dc, int flag, const LRect& rect)
{
    if (m_hidden)
        return;
    // Saving and restoring keeps the window's painter settings intact.
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc.setFont(GdiFont(QStringLiteral("Arial"), -9, 400));
    dc.setPen(m_pen);
    dc.setBrush(Qt::NoBrush);
    if (m_background != WindowColor())
        GdiFill(dc, rect, m_background);
    // An inverted rectangle gets neither line nor scale; a vertical line stands one pixel inside
    // the right edge, where DrawScale puts its ticks.
    if (rect.right >= rect.left && rect.bottom >= rect.top) {
        if (m_vertical)
            GdiLine(dc, QPoint(rect.right - 1, rect.bottom), QPoint(rect.right - 1, rect.top));
        else
            GdiLine(dc, QPoint(rect.left, rect.top), QPoint(rect.right, rect.top));
        DrawScale(dc, rect, true);
    }
    dc.restore();
}

void TYAxis::DrawGrid(QPainter& dc, const LRect& plot)
{
    if (!m_grid)
        return;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // OR-ing 0x808080 raises each colour channel to at least half intensity, so the dotted grid is
    // paler than the axis.
    dc.setPen(GdiPen(m_color | 0x808080, 1, Qt::DotLine));
    dc.setBrush(Qt::NoBrush);
    // The unlabelled pass draws a full-width line at each major tick and nothing else.
    DrawScale(dc, plot, false);
    dc.restore();
}

void TYAxis::DrawScale(QPainter& dc, const LRect& rect, bool labelled)
{
    ComputeScale();
    const bool compact = IsCompact();
    // The pixel length comes from the rectangle drawn, which for the grid is the plot rather than
    // the axis.
    SetPixelLength(rect);
    // Pixels per interval, fractional; each tick is rounded from the origin on its own, so 188
    // pixels over 10 intervals put tick 3 at 56.4, rounded to 56.
    const double pixelStep = m_intervals ? static_cast<double>(m_pixelLength) / m_intervals : 0.0;
    const double x0 = m_vertical ? rect.right - 1 : rect.left + m_margin;
    const double y0 = m_vertical ? rect.bottom - m_margin : rect.top + 1;
    const QFont font = dc.font();
    const QPen linePen = dc.pen();
    const QColor textColor = ColorFromRef(m_color);
    int decimals = LabelDecimals(compact);
    if (labelled && m_vertical) {
        // Digits added to show each tick's value that would not fit beside
        // the axis would leave it without a label: it keeps the usual ones
        // then, and only the ticks whose values those show are labelled
        // (fewer, see SpacedLabels).
        const int usual = LabelDecimals(compact, false);
        auto widest = [&](int d) {
            int w = 0;
            for (int k = 0; k <= m_intervals; k += 2)
                w = std::max(
                    w, GdiTextExtent(font, FormatValue(k, m_start + k * m_step, compact, NumberFormat(d))).width());
            return w;
        };
        // The labels' room: from the strip's left to 6 pixels before the tick at right - 1, plus
        // m_labelRoom of free space before the strip.
        const int room = rect.right - 1 - 6 - rect.left + m_labelRoom;
        if (decimals != usual && widest(decimals) > room && widest(usual) <= room)
            decimals = usual;
    }
    const QString format = NumberFormat(decimals);
    const bool decimalLabels = m_vertical && m_rangeMode != AxisPercent && decimals >= 0;
    // The major ticks of a Y axis: their labels are chosen once all are known.
    struct MajorTick
    {
        int k;
        double value;
        QPoint at;
    };
    std::vector<MajorTick> majors;

    // The labels with their places, drawn after the scale once the spacing
    // is known.
    std::vector<PlacedLabel<LRect, UINT>> labels;
    std::vector<LabelSpan> spans;
    std::vector<QString> texts;
    const int blank = std::max(2, GdiTextExtent(font, QStringLiteral(" ")).width());
    // A time label counts as fitting only when its text ends at or before this point.
    const int labelsEnd = TimeLabelsEnd(rect.right + m_margin - 2, blank, m_labelEdge);

    int x = Nearest(x0), y = Nearest(y0);
    for (int k = 0; k <= m_intervals; ++k) {
        if (m_vertical)
            y = Nearest(y0 - k * pixelStep);
        else
            x = Nearest(x0 + k * pixelStep);
        const double value = m_start + k * m_step;
        const QPoint at(x, y);
        // Odd k are minor ticks, even k major ones carrying labels or grid lines.
        if (k % 2) {
            if (labelled)
                GdiLine(dc, at, m_vertical ? QPoint(static_cast<int>(x - m_tickLength * ShortTick), y)
                                           : QPoint(x, static_cast<int>(y + m_tickLength * ShortTick)));
            continue;
        }
        if (!labelled) {
            if (m_vertical)
                GdiLine(dc, QPoint(rect.right - 1, y), QPoint(rect.left, y));
            else
                GdiLine(dc, QPoint(x, rect.top + 1), QPoint(x, rect.bottom));
            continue;
        }
        GdiLine(dc, at, m_vertical ? QPoint(x - m_tickLength, y) : QPoint(x, y + m_tickLength));
        if (m_vertical) {
            // Vertical labels wait until every major tick is known, so ChooseValueLabels can judge
            // them together.
            majors.push_back({k, value, at});
        } else {
            const QString text = FormatValue(k, value, compact, format);
            texts.push_back(text);
            const QSize extent = GdiTextExtent(font, text);
            const int cx = extent.width();
            LRect r{x - cx - 6, y + 6, x + cx + 7, y + 20};
            UINT align = DT_CENTER;
            // The first time label starts a margin before its tick and aligns left instead of
            // centred.
            if (k == 0 && m_rangeMode != AxisPercent) {
                r.left = x - m_margin;
                align = DT_LEFT;
            }
            // A box past the rectangle's right is moved 3 pixels left.
            if (r.right > rect.right) {
                r.left -= 3;
                r.right -= 3;
            }
            // The text's actual left edge, used for the spacing test.
            const int left = align == DT_LEFT ? r.left : r.left + (r.right - r.left - cx) / 2;
            labels.push_back({r, align, text});
            spans.push_back({left, cx, left + cx <= labelsEnd});
        }
    }

    if (!labelled)
        return;
    std::vector<bool> drawn;
    if (m_vertical) {
        // A label ends beside its tick and may reach as far left as its
        // axis's strip and the free room before it: beyond lie the axis to
        // the left, which draws over it, or the window's edge. One that
        // needs more is left out, so that a number is never read without its
        // first digits. A tick whose value its label would only round to
        // (-1.000 at -1.0002) goes without one: a line drawn beside a label
        // must stand at the label's value. An axis with room for no label at
        // all may reach over the ticks of the axis to its left, short of
        // that axis's labels; the first axis ends its room at the window's
        // edge.
        const int roomEdge = rect.left - m_labelRoom;
        // An axis with free room, or at the window's left, reaches no further than roomEdge; one
        // without may reach to a tick length less one pixel left of its strip.
        const int reachEdge = m_labelRoom > 0 || rect.left <= 0 ? roomEdge : rect.left - m_tickLength + 1;
        auto box = [&](const MajorTick& m, const QString& text) {
            const QSize extent = GdiTextExtent(font, text);
            const int cx = extent.width(), cy = extent.height();
            return LRect{m.at.x() - 6 - cx, m.at.y() - cy + cy / 2, m.at.x() - 6, m.at.y() + cy + cy / 2};
        };
        // Builds one trial for a number of decimals: each label's vertical place as a negated y,
        // so it grows upward, and whether it may be shown: it must show its tick's value and reach
        // no further left than roomEdge for a fitting pick, reachEdge otherwise.
        auto place = [&](int d, LabelPick pick) {
            LabelTry t;
            const QString f = NumberFormat(d);
            for (const MajorTick& m : majors) {
                const QString text = FormatValue(m.k, m.value, compact, f);
                const LRect r = box(m, text);
                const bool exact = !decimalLabels ||
                                   LabelShowsValue(m.value / (compact ? 1.0 : m_divisor), d, LabelSlack(compact));
                const int cy = GdiTextExtent(font, text).height();
                t.spans.push_back({-(r.top + cy), cy, exact && r.left >= (pick == LabelPick::Fitting ? roomEdge : reachEdge)});
                t.texts.push_back(text);
            }
            return t;
        };
        const LabelChoice choice =
            ChooseValueLabels(decimals, decimalLabels ? LabelDecimals(compact, false) : -1, 0,
                              3 * GdiTextExtent(font, QStringLiteral("0")).height(), place);
        // The choice gives the decimals used and a drawn flag per major tick.
        drawn = choice.drawn;
        const QString chosen = NumberFormat(choice.decimals);
        for (std::size_t k = 0; k < majors.size(); ++k) {
            const MajorTick& m = majors[k];
            const QString text = FormatValue(majors[k].k, m.value, compact, chosen);
            const LRect r = box(m, text);
            // One reaching over the axis to the left covers that axis's line
            // and ticks where it stands: a digit on a line (the 1 of 10530)
            // would not be seen.
            if (drawn[k] && r.left < roomEdge)
                GdiFill(dc, LRect{r.left - 1, m.at.y() - GdiTextExtent(font, text).height() / 2, roomEdge,
                                  m.at.y() + GdiTextExtent(font, text).height() / 2 + 1},
                        m_background);
            // Every label is stored; drawn[k] decides which appear, and the two line up by index.
            labels.push_back({r, DT_RIGHT | DT_VCENTER, text});
        }
    } else {
        // Side by side, numbers keep two blanks apart.
        drawn = SpacedLabels(spans, 2 * blank, texts);
    }
    dc.setPen(textColor);
    for (std::size_t k = 0; k < labels.size(); ++k)
        if (drawn[k])
            GdiText(dc, labels[k].box, labels[k].text, labels[k].align);
    dc.setPen(linePen);
    const QString unit = UnitLabel();
    const QSize extent = GdiTextExtent(font, unit);
    const int cx = extent.width(), cy = extent.height();
    dc.setPen(textColor);
    if (m_vertical) {
        const int left = rect.right - cx - 3;
        // The unit label sits a margin above the top tick (y holds that tick after the walk),
        // ending 3 pixels past the axis line.
        m_labelRect = LRect{left, y - cy - m_margin, left + cx + 6, y + cy - m_margin};
        // Its text begins after the two blanks, 3 pixels into the box.
        const int inkLeft = left + 3 + GdiTextExtent(font, QStringLiteral("  ")).width();
        m_unitLabelEnd = NoUnitLabel;
        // Drawn only when no earlier unit label is recorded or its text starts at least a blank
        // after that label's end; m_unitLabelEnd records where this text ends, or NoUnitLabel when
        // skipped.
        if (m_unitLabelAfter == NoUnitLabel || inkLeft >= m_unitLabelAfter + blank) {
            GdiText(dc, m_labelRect, unit, DT_CENTER);
            m_unitLabelEnd = left + 3 + cx;
        }
    } else {
        // A time axis's unit label starts just right of the scale at the labels' height; an edge
        // of 0 or less lets it be drawn unconditionally.
        m_labelRect = LRect{rect.right + m_margin - 2, y + 6, rect.right + m_margin + 34, y + 20};
        // Past the window's edge it would be cut.
        if (m_labelEdge <= 0 || m_labelRect.left + cx <= m_labelEdge)
            GdiText(dc, m_labelRect, unit, DT_LEFT);
    }
    dc.setPen(linePen);
}

// ---------------------------------------------------------------------------
// Commands

void TYAxis::CmFit()
{
    // The scale is recomputed from this range at the next paint.
    m_rangeMode = AxisFit;
    m_displayMin = m_collectedMin;
    m_displayMax = m_collectedMax;
    Invalidate();
}

void TYAxis::CmMinMax()
{
    if (!m_window)
        return;
    // The dialog edits copies, so cancelling leaves range and mode untouched.
    double low = m_displayMin, high = m_displayMax;
    TMinMaxDlg dialog(m_window->DialogParent(), &low, &high, m_divisor, nullptr);
    if (kv::Ui().RunModal(dialog) != QDialog::Accepted)
        return;
    m_displayMin = low;
    m_displayMax = high;
    m_rangeMode = AxisUser;
    Invalidate();
}

void TYAxis::Cm0to100()
{
    m_rangeMode = AxisPercent;
    // Percent mode keeps the collected range; only the labels change to tick percentages.
    m_displayMin = m_collectedMin;
    m_displayMax = m_collectedMax;
    Invalidate();
}

void TYAxis::CmColor()
{
    if (SelectColor())
        Invalidate();
}

void TYAxis::CmGrid()
{
    // Only the flag flips; the grid follows at the next repaint.
    m_grid = !m_grid;
}

void TYAxis::CmAveraging()
{
    if (m_window)
        MessageBox("Averaging", kv::CurrentProgram().ProgramName(), MB_OK);
}

void TYAxis::CmHide()
{
    m_hidden = true;
    Invalidate();
}

void TYAxis::CmDelete()
{
    // Deleting only hides the axis.
    CmHide();
}

MenuModel TYAxis::BuildMenu() const
{
    MenuModel menu;
    auto item = [&menu](int id, const char* text) { AddMenuItem(menu, id, QString::fromUtf8(text)); };
    item(CM_AXIS_FIT, "&Fit");
    item(CM_AXIS_MINMAX, "&Min/Max...");
    MenuItem range;
    range.text = QStringLiteral("&Range");
    const QString unit = FromTableText(m_unit.row.unit, sizeof m_unit.row.unit);
    // One entry per stored range with its letter, limits and unit, such as "B: 0 - 20 V";
    // undefined ranges are disabled and the active range is checked.
    for (int i = 0; i < RangeCount; ++i) {
        const TAxisDefinition::Range& r = m_unit.row.ranges[i];
        MenuItem entry;
        entry.id = CM_AXIS_RANGE_A + i;
        entry.text = QString::asprintf("%c: %g - %g ", 'A' + i, r.minimum, r.maximum) + unit;
        entry.enabled = r.mode != RangeUndefined;
        entry.checked = m_rangeMode == AxisRangeA + i;
        range.submenu.push_back(entry);
    }
    menu.push_back(range);
    // The 0..100% entry and its separator belong to the horizontal axis only; Info, Hide and
    // Delete to the vertical axis only.
    if (!m_vertical)
        item(CM_AXIS_0TO100, "&0..100%");
    if (!m_vertical)
        AddMenuSeparator(menu);
    item(CM_AXIS_COLOR, "&Color...");
    item(CM_AXIS_GRID, "&Grid");
    if (m_vertical) {
        AddMenuSeparator(menu);
        item(CM_AXIS_INFO, "&Info...");
        AddMenuSeparator(menu);
        item(CM_AXIS_HIDE, "&Hide Axis");
        item(CM_AXIS_DELETE, "&Delete");
    }
    // Check marks go on top-level entries after building: the active mode's command and the grid
    // state.
    for (MenuItem& m : menu) {
        if (m.id == CM_AXIS_FIT)
            m.checked = m_rangeMode == AxisFit;
        else if (m.id == CM_AXIS_MINMAX)
            m.checked = m_rangeMode == AxisUser;
        else if (m.id == CM_AXIS_0TO100)
            m.checked = m_rangeMode == AxisPercent;
        else if (m.id == CM_AXIS_GRID)
            m.checked = m_grid;
    }
    return menu;
}

void TYAxis::ShowMenu(QPoint point)
{
    if (!m_window)
        return;
    TrackAndRoute(m_window, BuildMenu(), point);
}

void TYAxis::ShowCursorValue(QPoint point)
{
    if (!m_window || !m_window->CursorInfoOn())
        return;
    TAkkuInfo info;
    TAkkuInfo::Entry& e = info.entries[0];
    e.divisor = m_divisor;
    e.shown = 1;
    // The caption is copied up to the shorter field and terminated in the label's last byte.
    std::memcpy(e.label, m_unit.caption, std::min(sizeof e.label, sizeof m_unit.caption));
    e.label[sizeof e.label - 1] = 0;
    e.colour = static_cast<int32_t>(m_color);
    e.value = PixelToValue(point);
    m_window->ShowCursorInfo(info, m_title);
}

// ---------------------------------------------------------------------------
// Zoom drag

LRect TYAxis::DragRect() const
{
    // The band runs from the start to the current point along the axis and fills the frame across
    // it, 2 pixels in from each side.
    if (m_vertical)
        return LRect{m_dragFrame.left + 2, m_dragPoint.y(), m_dragFrame.right - 2, m_dragStart.y()};
    return LRect{m_dragStart.x(), m_dragFrame.top + 2, m_dragPoint.x(), m_dragFrame.bottom - 2};
}

void TYAxis::DrawDragRect()
{
    ClientPainter dc(m_window);
    if (!dc)
        return;
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setPen(GdiPen(0xFF7878, 1, Qt::DotLine));
    dc->setBrush(Qt::NoBrush);
    // The raster op inverts where it draws, so drawing the same frame twice restores the pixels;
    // DragTo relies on this to erase the old frame.
    dc->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    GdiFrame(*dc, m_dragRect);
    dc->restore();
}

bool TYAxis::BeginDrag(TDiagramWindow* window, QPoint point, const LRect& rect)
{
    // A second drag while one runs, or one without a window, is refused.
    if (m_dragging || !window)
        return false;
    m_window = window;
    m_dragFrame = rect;
    m_dragDrawn = false;
    // The window holds the mouse capture until EndDrag releases it.
    m_window->CaptureMouse(true);
    m_dragStart = m_dragPoint = point;
    m_dragging = true;
    return true;
}

bool TYAxis::DragTo(QPoint point)
{
    if (!m_dragging)
        return false;
    // The previous frame is erased by drawing it again before the new one.
    if (m_dragDrawn)
        DrawDragRect();
    m_dragPoint = point;
    m_dragRect = DragRect();
    DrawDragRect();
    m_dragDrawn = true;
    return true;
}

bool TYAxis::EndDrag()
{
    if (!m_window || !m_dragging)
        return false;
    m_window->CaptureMouse(false);
    int p1, p2;
    if (m_vertical) {
        // Start and end become offsets from the frame's bottom (vertical, counted upward) or its
        // left, the orientation PixelsToValues expects.
        p1 = m_dragFrame.bottom - m_dragStart.y();
        p2 = m_dragFrame.bottom - m_dragPoint.y();
    } else {
        p1 = m_dragStart.x() - m_dragFrame.left;
        p2 = m_dragPoint.x() - m_dragFrame.left;
    }
    double v1, v2;
    const int d = PixelsToValues(p1, p2, v1, v2);
    // Drags of more than 4 pixels zoom; a backward drag swaps the values so both directions set
    // the same range, and the range mode is left unchanged.
    if (d > 4) {
        m_displayMin = v1;
        m_displayMax = v2;
    } else if (d < -4) {
        m_displayMin = v2;
        m_displayMax = v1;
    }
    // The last frame is not drawn again to erase it; the invalidation repaints over it.
    m_dragging = false;
    m_dragDrawn = false;
    m_dragStart = m_dragPoint = QPoint();
    Invalidate();
    // True only when the drag zoomed.
    return std::abs(d) > 4;
}

// ---------------------------------------------------------------------------
// Hit tests

bool TYAxis::Contains(QPoint p) const
{
    // Half-open: the right and bottom edges lie outside.
    return p.x() >= m_rect.left && p.x() < m_rect.right && p.y() >= m_rect.top && p.y() < m_rect.bottom;
}

bool TYAxis::HitRightButton(QPoint point)
{
    // A hidden axis still opens its menu here, unlike double clicks and moves.
    if (!Contains(point))
        return false;
    ShowMenu(point);
    return true;
}

bool TYAxis::HitDoubleClick(QPoint point)
{
    if (!Contains(point) || m_hidden)
        return false;
    CmMinMax();
    return true;
}

bool TYAxis::HitMouseMove(QPoint point)
{
    if (!Contains(point) || m_hidden)
        return false;
    if (m_window)
        m_window->SetCursorShape(Qt::CrossCursor);
    // The cursor value takes coordinates relative to the axis rectangle, while the drag keeps the
    // window coordinates its frame was given in.
    ShowCursorValue(point - QPoint(m_rect.left, m_rect.top));
    // DragTo does nothing unless a drag is running.
    DragTo(point);
    return true;
}

} // namespace legacy
