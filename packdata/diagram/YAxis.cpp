/*
 * Scales and draws a value axis: a vertical Y axis, or a horizontal time axis when IsYAxis is
 * false. Free helpers choose tick steps, label decimals, label spacing and minutes:seconds text.
 * StartValues and AddValue keep the smallest and largest values seen. Recalc, Fit and the range,
 * percent, min/max and drag-zoom commands set m_low and m_high, and ComputeScale widens them and
 * derives the step, the tick count and the scale ends. ComputeScale caches its result, and setters
 * for the unit, timebase or normalization clear that cache. DrawIn and DrawGrid both go through
 * DrawScale, which decides milli before computing the scale and draws only the labels that
 * SpacedLabels or ChooseValueLabels leave room for.
 */
#include "YAxis.h"

#include "CNumber.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Values not above the no-value marker, NaN (which fails the comparison) and infinities all count
// as absent.
bool Missing(double x)
{
    return !(x > NoValueMarkerD) || !std::isfinite(x);
}

QString Wide(const wchar_t* text)
{
    return QString::fromWCharArray(text);
}

QFont AxisLabelFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

// SpacedLabels counts two neighbouring chosen labels that read alike, such as "-0.0" and "0.0", as
// not apart.
bool LabelsReadAlike(const std::string& a, const std::string& b)
{
    auto reading = [](const std::string& text) {
        // A zero reads as one whatever its sign.
        if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
            return text.substr(1);
        return text;
    };
    return reading(a) == reading(b);
}

// Picks the smallest stride s such that, among the labels with room, each s-th one starts at least
// gap past the end of the one s before it and reads differently from it. Every s-th roomy label,
// from the first, is drawn, and no other label is. Example: starts 0, 10, 20, 30, length 15, gap
// 0: stride 1 fails (10 < 15) and stride 2 passes (20 >= 15), so the first and third are drawn. If
// no stride passes, the stride ends equal to the number of roomy labels and only the first is
// drawn.
std::vector<bool> SpacedLabels(const std::vector<LabelSpan>& labels, int gap, const std::vector<QString>& texts)
{
    std::vector<LabelSpan> roomy;
    std::vector<std::string> roomyTexts;
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i].room) {
            roomy.push_back(labels[i]);
            roomyTexts.push_back(i < texts.size() ? texts[i].toStdString() : std::string());
        }
    const size_t n = roomy.size();
    size_t stride = 1;
    for (; stride < n; ++stride) {
        bool apart = true;
        for (size_t i = stride; i < n && apart; i += stride)
            apart = roomy[i].start >= roomy[i - stride].start + roomy[i - stride].length + gap &&
                    (texts.empty() || !LabelsReadAlike(roomyTexts[i], roomyTexts[i - stride]));
        if (apart)
            break;
    }
    std::vector<bool> drawn(labels.size(), false);
    size_t k = 0;
    for (size_t i = 0; i < labels.size(); ++i)
        if (labels[i].room)
            drawn[i] = k++ % stride == 0;
    return drawn;
}

// The preferred decimals are tried with the fitting pick and gap. While fewer than two labels are
// drawn, fewer decimals down to zero are tried, and one drawing more labels replaces the best. If
// nothing is drawn, the usual count (or the preferred one when usual is negative) is tried with
// the reaching pick and reachGap, then the preferred count reaching. The result may still draw
// nothing.
LabelChoice ChooseValueLabels(int preferred, int usual, int gap, int reachGap,
                              const std::function<LabelTry(int decimals, LabelPick pick)>& place)
{
    auto attempt = [&](int decimals, LabelPick pick) {
        const LabelTry t = place(decimals, pick);
        return LabelChoice{decimals, SpacedLabels(t.spans, pick == LabelPick::Fitting ? gap : reachGap, t.texts)};
    };
    auto count = [](const LabelChoice& c) { return std::count(c.drawn.begin(), c.drawn.end(), true); };
    LabelChoice best = attempt(preferred, LabelPick::Fitting);
    if (preferred >= 0)
        for (int d = preferred - 1; d >= 0 && count(best) < 2; --d) {
            LabelChoice shorter = attempt(d, LabelPick::Fitting);
            if (count(shorter) > count(best))
                best = std::move(shorter);
        }
    if (count(best) > 0)
        return best;
    const int fallback = usual >= 0 ? usual : preferred;
    best = attempt(fallback, LabelPick::Reaching);
    if (count(best) == 0 && preferred != fallback)
        best = attempt(preferred, LabelPick::Reaching);
    return best;
}

// Formats the value with the given decimals and accepts it when the text reads back within slack.
// Example: -1.0002 at 3 decimals reads back as -1.0, off by 0.0002, which fails a slack of
// 0.000001 but passes at 4 decimals.
bool LabelShowsValue(double value, int decimals, double slack)
{
    double read = 0;
    return kv::ParseDoubleC(kv::FixedC(value, decimals), read) && std::fabs(read - value) <= slack;
}

// Returns the fewest decimals, from the given count (at least 0) up to 6, at which every value
// reads back within slack; if none does, the given count is returned unchanged, even a negative
// one.
int ExactLabelDecimals(const std::vector<double>& shown, int decimals, double slack)
{
    for (int d = std::max(decimals, 0); d <= 6; ++d) {
        bool exact = true;
        for (std::size_t i = 0; i < shown.size() && exact; ++i)
            exact = LabelShowsValue(shown[i], d, slack);
        if (exact)
            return d;
    }
    return decimals;
}

std::string FormatMinutesSeconds(long seconds)
{
    // Integer division truncates toward zero, so -30 gives 0 minutes and the minus would be lost;
    // it is written out for -59..-1. Examples: -30 → "-0:30", -90 → "-1:30", 5 → "0:05".
    std::string text = (seconds >= -59 && seconds <= -1) ? "-" : "";
    text += std::to_string(seconds / 60);
    text += ':';
    const long part = std::labs(seconds % 60);
    if (part < 10)
        text += '0';
    text += std::to_string(part);
    return text;
}

// Reads an optional sign, minutes and optional ":seconds", with leading blanks and a decimal comma
// allowed; for example "-1:30" gives -90 and "1,5" gives 90. It fails only when no minute number
// is read or the result is not finite; seconds that cannot be read count as zero.
bool ParseMinutesSeconds(const std::string& input, double& seconds)
{
    std::string text = input;
    const auto comma = text.find(',');
    if (comma != std::string::npos)
        text[comma] = '.';
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    // One sign for the whole value: "-0:30" is half a minute below zero.
    double sign = 1.0;
    // The sign is read here because std::from_chars does not accept a leading plus.
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        sign = text[pos] == '-' ? -1.0 : 1.0;
        ++pos;
    }
    double minutes = 0.0;
    const char* begin = text.c_str() + pos;
    const char* end = text.c_str() + text.size();
    auto r = std::from_chars(begin, end, minutes, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr == begin)
        return false;
    long secs = 0;
    if (r.ptr < end && *r.ptr == ':') {
        const char* s = r.ptr + 1;
        long value = 0;
        auto rs = std::from_chars(s, end, value);
        if (rs.ec == std::errc())
            secs = value;
    }
    // from_chars reads "inf" and "nan" in any format, and a huge minute
    // count overflows when turned into seconds: neither is an axis limit.
    const double value = sign * (minutes * 60.0 + static_cast<double>(secs));
    if (!std::isfinite(value))
        return false;
    seconds = value;
    return true;
}

double AxisStepFor(double span, double divisor, double f)
{
    if (((divisor == 1.0 && span > 2.0) || divisor == 60.0) && span < 10.5)
        return 0.5;
    double s = std::fabs(span);
    if (s == 0.0)
        s = 1.0;
    const double n = s / 1.05 / f;
    const double lg = std::log10(n);
    const double e = std::floor(lg);
    const double m = lg - e;
    const double g = m < std::log10(2.0) ? 2.0 : (m < std::log10(4.0) ? 4.0 : 10.0);
    return std::pow(10.0, e) * g / 20.0 * f;
}

// ---------------------------------------------------------------------------

CYAxis::CYAxis(CDiagramHost* view, const CYAxisUnit* unit, const QString* name)
    : CMyFontColor(nullptr, QStringLiteral("Terminal"), -9, 0, 0, 0, 400)
    , m_view(view)
    , m_background(SystemWindowColor())
{
    if (unit)
        SetUnit(*unit);
    else
        SetUnit(CYAxisUnit());
    // Reset comes after SetUnit because it reads the divisor and initial maximum factor that
    // SetUnit stores.
    Reset();
    m_name = name ? *name : QStringLiteral("Axis Y");
    m_pen = QPen(ColorFromRef(m_color), 1);
}

CYAxis::~CYAxis() = default;

void CYAxis::SetColor(COLORREF color)
{
    m_penWidth = 1;
    m_pen = QPen(ColorFromRef(color), 1);
    m_color = color;
}

void CYAxis::SetPenWidth(int width)
{
    m_penWidth = width;
    m_pen = QPen(ColorFromRef(m_color), width);
}

void CYAxis::SetTimebase(const CTimebase& tb)
{
    m_timebase = tb;
    m_cache.valid = false;
}

void CYAxis::SetUnit(const CYAxisUnit& unit)
{
    m_unit = unit;
    // A divisor that is not positive is replaced by 1, so every division by m_divisor has a
    // positive denominator.
    m_divisor = unit.definition.divisor > 0 ? unit.definition.divisor : 1.0;
    // The margin lies between the rectangle's ends and the outer ticks: 6 pixels on a Y axis, 8 on
    // a time axis.
    m_margin = IsYAxis() ? 6 : 8;
    m_cache.valid = false;
    ApplyStartMode();
}

void CYAxis::ApplyStartMode()
{
    m_mode = m_unit.startMode;
    // A start mode naming a preset range is applied at once through SetRangeMode, not globally;
    // other modes are only stored.
    if (m_mode >= AxisModeRangeA && m_mode <= AxisModeRangeF)
        SetRangeMode(m_mode - 1, false);
}

void CYAxis::Reset()
{
    m_low = 0;
    m_minSeen = 0;
    m_normalize = false;
    m_normFactor = 0;
    m_minInit = m_maxInit = false;
    // Bounds and seen maximum start at divisor times the unit's initial maximum factor, so that
    // span is shown before any value arrives.
    m_high = m_maxSeen = m_divisor * m_unit.initialMaxFactor;
    m_timebase.Reset();
    m_cache.valid = false;
    ApplyStartMode();
}

void CYAxis::SetNormalize(double factor, bool on)
{
    // Normalization is on only with a positive factor; otherwise it goes off and the factor is
    // cleared.
    if (on && factor > 0) {
        m_normalize = true;
        m_normFactor = factor;
    } else {
        m_normalize = false;
        m_normFactor = 0;
    }
    m_cache.valid = false;
}

// ---------------------------------------------------------------------------
// Feeding

void CYAxis::StartValues(double x)
{
    // The minimum starts at x, and the maximum too once x reaches the initial maximum. A time axis
    // always counts its maximum as set. A Y axis still lacking one hands x to AddValue, which sets
    // it only with an initial factor of 100 and a nonzero x.
    if (Missing(x))
        return;
    m_minSeen = x;
    m_minInit = true;
    if (x >= m_divisor * m_unit.initialMaxFactor) {
        m_maxSeen = x;
        m_maxInit = true;
    }
    if (!IsYAxis())
        m_maxInit = true;
    if (!m_maxInit)
        AddValue(x);
}

void CYAxis::AddValue(double x)
{
    if (Missing(x))
        return;
    if (!m_minInit) {
        m_minSeen = x;
        m_minInit = true;
    }
    const double f0 = m_unit.initialMaxFactor;
    // The maximum is set once a value above the minimum arrives, or a nonzero equal one with a
    // factor of 100. A factor below 100 becomes the maximum itself; otherwise the value does.
    if (!m_maxInit && (x > m_minSeen || (x == m_minSeen && f0 == 100.0 && x != 0.0))) {
        m_maxSeen = f0 < 100.0 ? f0 : x;
        m_maxInit = true;
    }
    if (x < m_minSeen)
        m_minSeen = x;
    if (x > m_maxSeen)
        m_maxSeen = x;
}

// ---------------------------------------------------------------------------
// Scale

void CYAxis::SetRange(double a, double b)
{
    // Decimal axes keep the bounds as given. Others round each bound to the nearest integer (2.5 →
    // 3, -2.5 → -2) and widen a span under 3 evenly, keeping the order: 5..6 becomes 4..7, and
    // 5..5 becomes 3..7.
    if (IsDecimal()) {
        m_low = a;
        m_high = b;
        return;
    }
    m_low = std::floor(a + 0.5);
    m_high = std::floor(b + 0.5);
    const double d = std::fabs(m_high - m_low);
    if (d < 3) {
        const double move = std::ceil((3 - d) / 2);
        if (m_low <= m_high) {
            m_low -= move;
            m_high += move;
        } else {
            m_low += move;
            m_high -= move;
        }
    }
}

void CYAxis::ExpandRange()
{
    // Repeated until nothing moves, so the scale does not depend on how many
    // times it was asked for (an integer axis may need a second pass).
    for (int pass = 0; pass < 4; ++pass) {
        const double low = m_low, high = m_high;
        const bool flat = m_minSeen == m_maxSeen;
        // The widening is the midpoint divided by 15.15... when all seen values were equal, or by
        // a million otherwise, rounded up on integer axes. Example: 100..100 with equal values
        // gives w ≈ 6.6 and so 93.4..106.6, or w = 7 and 93..107 on an integer axis.
        double w = (m_low + m_high) / 2 / (flat ? 15.151515151515152 : 1000000.0);
        if (!IsDecimal())
            w = std::ceil(w);
        const double d = std::fabs(m_high - m_low);
        // This widening applies only when the low bound lies above w, and so above zero; other
        // ranges fall to the next checks.
        if (w > d && m_low > w) {
            m_low -= w;
            m_high += w;
        } else if (d < 3 && !IsDecimal()) {
            SetRange(m_low, m_high);
        } else if (m_high - m_low == 1 && m_high == std::floor(m_high)) {
            m_high += 1;
        }
        if (m_low == low && m_high == high)
            break;
    }
    if (!std::isfinite(m_low) || !std::isfinite(m_high)) {
        m_low = 0;
        m_high = m_divisor * (m_unit.initialMaxFactor > 0 ? m_unit.initialMaxFactor : 1.0);
    }
    if (m_high < m_low)
        std::swap(m_low, m_high);
    if (m_high == m_low) {
        // A constant at or below zero (or an empty percent span) would leave
        // no span at all: widen like a constant above zero, or by one
        // displayed unit around zero.
        double w = std::fabs(m_low) / 15.151515151515152;
        if (!IsDecimal())
            w = std::ceil(w);
        // Example: 0..0 gives w 0 and becomes -divisor..divisor; -30..-30 on an integer axis gives
        // w = ceil(1.98) = 2 and becomes -32..-28.
        if (!(w > 0))
            w = m_divisor;
        m_low -= w;
        m_high += w;
    }
}

void CYAxis::ComputeScale()
{
    const bool flat = m_minSeen == m_maxSeen;
    // The cache is hit when the mode and flatness are unchanged and the bounds equal the last
    // input or the last widened output. The output is then restored, so calling this again on
    // already widened bounds does not widen them further.
    if (m_cache.valid && m_cache.mode == m_mode && m_cache.flat == flat &&
        ((m_low == m_cache.inLow && m_high == m_cache.inHigh) ||
         (m_low == m_cache.outLow && m_high == m_cache.outHigh))) {
        m_low = m_cache.outLow;
        m_high = m_cache.outHigh;
        return;
    }
    const double inLow = m_low, inHigh = m_high;
    ExpandRange();
    m_span = m_high - m_low;
    // A percent axis always has ten steps; other axes use AxisStepFor with f 1 on a Y axis and 3
    // on a time axis.
    if (m_mode == AxisModePercent)
        m_step = m_span / 10;
    else
        m_step = AxisStepFor(m_span, m_divisor, IsYAxis() ? 1.0 : 3.0);
    if (m_step == 0 || !std::isfinite(m_step)) {
        m_ticks = 2;
        m_step = 0;
        m_scaleLow = m_low;
        m_scaleHigh = m_high;
    } else {
        // The tick count is even and at least 2, and the scale starts at the step multiple at or
        // below low. If high rounded up to a step passes the scale's top, two ticks are added
        // (except on a percent axis). Example with step 5: 9..96 gives 18 ticks from 5 to 95, and
        // since 100 > 95 it becomes 20 ticks up to 105.
        m_ticks = 2 * static_cast<int>(std::ceil(m_span / m_step / 2));
        if (m_ticks < 2)
            m_ticks = 2;
        m_scaleLow = std::floor(m_low / m_step) * m_step;
        m_scaleHigh = m_scaleLow + m_ticks * m_step;
        if (m_mode != AxisModePercent && std::ceil(m_high / m_step) * m_step > m_scaleHigh) {
            m_ticks += 2;
            m_scaleHigh = m_scaleLow + m_ticks * m_step;
        }
    }
    UpdatePixelsPerUnit();
    m_cache.valid = true;
    m_cache.inLow = inLow;
    m_cache.inHigh = inHigh;
    m_cache.outLow = m_low;
    m_cache.outHigh = m_high;
    m_cache.mode = m_mode;
    m_cache.flat = flat;
}

bool CYAxis::Recalc()
{
    // Replaces any manual bounds with the seen extremes times ValueFactor. It returns true when
    // the scale changed: data outside the scale, a new step or tick count, or a scale not inside
    // the previous one.
    const double factor = ValueFactor();
    m_low = m_minSeen * factor;
    m_high = m_maxSeen * factor;
    const int prevTicks = m_ticks;
    const double prevStep = m_step, prevLow = m_scaleLow, prevHigh = m_scaleHigh;
    ComputeScale();
    const bool same = m_scaleLow <= m_low && m_high <= m_scaleHigh && m_ticks == prevTicks && m_step == prevStep &&
                      prevLow <= m_scaleLow && m_scaleHigh <= prevHigh;
    return !same;
}

bool CYAxis::ValueToPixels(double a, double b, int& pa, int& pb)
{
    if (Missing(a) || Missing(b))
        return false;
    return ValueToPixel(a, pa) && ValueToPixel(b, pb);
}

double CYAxis::PixelToValue(QPoint point)
{
    // A Y axis measures up from its bottom: while the height exceeds both margins, 2·margin +
    // length equals the height. Example: height 100, margin 6, y 94 gives offset 6, the bottom
    // tick, which ValueAtOffset maps to the scale's low end.
    const double pos = IsYAxis() ? 2.0 * m_margin + m_length - point.y() : point.x();
    ComputeScale();
    return ValueAtOffset(pos);
}

double CYAxis::ValueAtOffset(double pos) const
{
    // With no length left, the low end is returned instead of dividing by zero.
    if (m_length <= 0)
        return m_scaleLow;
    return m_scaleLow + (m_scaleHigh - m_scaleLow) * (pos - m_margin) / m_length;
}

void CYAxis::SetRect(const LRect& rect)
{
    m_rect = rect;
    const int extent = IsYAxis() ? rect.Height() : rect.Width();
    m_length = std::max(0, extent - 2 * m_margin);
    UpdatePixelsPerUnit();
}

// The top tick lies a margin inside the rectangle; the unit label stands a
// text line and 4 pixels above it. The time axis's labels begin 6 below its
// line.
int CYAxis::GetLabelsTop() const
{
    return m_rect.top + m_margin - QFontMetrics(AxisLabelFont()).height() - 4;
}

int CYAxis::GetLabelsBottom() const
{
    return m_rect.top + 1 + 6 + QFontMetrics(AxisLabelFont()).height();
}

// ---------------------------------------------------------------------------
// Modes and commands

void CYAxis::InvalidateView()
{
    if (m_view)
        m_view->Invalidate(true);
}

void CYAxis::Fit()
{
    m_mode = AxisModeFit;
    SetNormalize(0, false);
    SetRangeToSeen();
}

void CYAxis::SetRangeToSeen()
{
    const double seconds = TimeScaled() ? m_timebase.GetSeconds() : 1.0;
    SetRange(m_minSeen * seconds, m_maxSeen * seconds);
    InvalidateView();
}

bool CYAxis::EditMinMax()
{
    if (!m_view)
        return false;
    // The dialog starts from the current bounds and gets the divisor; integer axes round its
    // result to whole numbers.
    double low = m_low, high = m_high;
    if (!m_view->EditMinMax(low, high, m_divisor))
        return false;
    if (!IsDecimal()) {
        low = std::floor(low + 0.5);
        high = std::floor(high + 0.5);
    }
    m_low = low;
    m_high = high;
    m_mode = AxisModeManual;
    InvalidateView();
    return true;
}

// Returns 1 when a mode is set, even if that mode is Fit rather than the range, and 0 when the
// request is refused. Range 0, or a range whose set flag is 0 in a global request, means Fit.
// Flags 0 and 2 need both extremes seen, or else they fit; with both seen, a global request for
// flag 2 is refused. The range times the divisor becomes the bounds only when the unit has ranges,
// but the mode changes either way.
int CYAxis::SetRangeMode(int k, bool global)
{
    if (k == 0) {
        Fit();
        return 1;
    }
    if (k < 1 || k > AxisRangeCount)
        return 0;
    const AxisRange& range = m_unit.definition.ranges[k - 1];
    const int s = range.set;
    if (s == 0 && global) {
        Fit();
        return 1;
    }
    if (s != 0 && s != 1 && s != 2)
        return 0;
    if (s == 2 || s == 0) {
        if (!m_minInit || !m_maxInit) {
            Fit();
            return 1;
        }
        if (global)
            return 0;
    }
    SetNormalize(0, false);
    m_mode = RangeIndexModes[k];
    if (m_unit.rangeCount > 0) {
        m_low = range.min * m_divisor;
        m_high = range.max * m_divisor;
    }
    InvalidateView();
    return 1;
}

void CYAxis::SetPercentMode()
{
    m_mode = AxisModePercent;
    SetRangeToSeen();
}

bool CYAxis::EditColor()
{
    if (!ChooseColor())
        return false;
    InvalidateView();
    return true;
}

void CYAxis::UpdateRangeItem(int command, bool& enabled, bool& checked) const
{
    // Items are enabled for set flags 0, 1 and 2 and checked for the current range mode; ids
    // outside the ranges stay disabled and unchecked.
    const int k = command - ID_AXIS_RANGE_A;
    enabled = false;
    checked = false;
    if (k < 0 || k >= AxisRangeCount)
        return;
    const int s = m_unit.definition.ranges[k].set;
    enabled = s == 0 || s == 1 || s == 2;
    checked = m_mode == AxisModeRangeA + k;
}

MenuModel CYAxis::BuildMenu() const
{
    const QString caption = Wide(m_unit.caption);
    // A voltage caption adds Standardize, checked while normalizing; a cell-voltage caption adds
    // Cell Color instead.
    const bool voltage = caption.contains(QStringLiteral("U [V]"));
    const bool cells = caption.contains(QStringLiteral("Ucell[v]")) || caption.contains(QStringLiteral("Uc12[V]"));

    MenuModel menu;
    auto add = [&menu](int id, const char* text, bool checked = false) {
        AddMenuItem(menu, id, QString::fromUtf8(text), checked);
    };
    auto separator = [&menu]() { AddMenuSeparator(menu); };

    add(ID_AXIS_FIT, "&Fit");
    add(ID_AXIS_MINMAX, "&Min/Max...");
    MenuItem ranges;
    ranges.text = QStringLiteral("&Range");
    for (int k = 0; k < AxisRangeCount; ++k) {
        const AxisRange& r = m_unit.definition.ranges[k];
        MenuItem item;
        item.id = ID_AXIS_RANGE_A + k;
        // Each item reads like "&A: 0 - 4.2 " with %g bounds, followed by the definition's unit.
        item.text = QString::fromUtf8((std::string("&") + char('A' + k) + ": " + kv::FormatC("%g", r.min) + " - " +
                                       kv::FormatC("%g", r.max) + " ")
                                          .c_str()) +
                    Wide(m_unit.definition.unit);
        UpdateRangeItem(item.id, item.enabled, item.checked);
        ranges.submenu.push_back(item);
    }
    menu.push_back(ranges);
    // Percent mode is offered only on a time axis, and the items after Grid only on a Y axis.
    if (!IsYAxis())
        add(ID_AXIS_PERCENT, "&0..100%");
    separator();
    add(ID_AXIS_COLOR, "&Color...");
    add(ID_AXIS_GRID, "&Grid", HasGrid());
    if (!IsYAxis())
        return menu;
    add(ID_AXIS_INFO, "&Info...");
    if (voltage)
        add(ID_AXIS_STANDARDIZE, "&Standardize...", m_normalize);
    else if (cells)
        add(ID_AXIS_CELLCOLOR, "C&ell Color...");
    separator();
    add(ID_AXIS_HIDE, "&Hide Axis");
    add(ID_AXIS_DELETE, "&Delete");
    return menu;
}

void CYAxis::ShowMenu(QPoint point)
{
    ShowMenuAndRoute(m_view, BuildMenu(), point);
}

// ---------------------------------------------------------------------------
// Mouse

bool CYAxis::OnRButtonUp(QPoint point)
{
    if (!m_rect.Contains(point))
        return false;
    ShowMenu(point);
    return true;
}

bool CYAxis::OnLButtonDown(QPoint point)
{
    // A press inside starts a zoom drag from that point, but the press is always reported as not
    // handled.
    if (m_rect.Contains(point) && !m_dragging) {
        m_dragging = true;
        m_bandDrawn = false;
        m_dragRect = m_rect;
        m_pressPoint = m_currentPoint = point;
    }
    return false;
}

bool CYAxis::OnLButtonDblClk(QPoint point)
{
    if (IsHidden() || !m_rect.Contains(point))
        return false;
    EditMinMax();
    return true;
}

bool CYAxis::OnMouseMove(QPoint point, QPainter* dc)
{
    if (IsHidden() || !m_rect.Contains(point))
        return false;
    if (m_view) {
        m_view->SetCursorShape(Qt::CrossCursor);
        // The cursor pane gets the axis name and one row with the value under the pointer,
        // measured from the axis rectangle's corner.
        if (m_view->CursorPaneVisible()) {
            m_view->SetCursorCaption(&m_name);
            CursorInfoRow row;
            row.caption = Wide(m_unit.caption);
            row.divisor = m_divisor;
            row.color = m_color;
            row.valid = true;
            row.value = PixelToValue(point - QPoint(m_rect.left, m_rect.top));
            m_view->SetCursorInfo({row}, m_timebase.GetSeconds());
        }
    }
    if (m_dragging) {
        // The band inverts pixels, so drawing the old band again removes it before the new one is
        // drawn.
        if (dc && m_bandDrawn)
            DrawRubberBand(*dc);
        m_currentPoint = point;
        if (dc) {
            DrawRubberBand(*dc);
            m_bandDrawn = true;
        }
    }
    return true;
}

LRect CYAxis::RubberBandRect() const
{
    LRect r;
    // A Y band spans the axis width less 2 pixels on each side and the dragged height; a time band
    // spans the dragged width and the height less 2.
    if (IsYAxis()) {
        r.left = m_dragRect.left + 2;
        r.right = m_dragRect.right - 2;
        r.top = std::min(m_pressPoint.y(), m_currentPoint.y());
        r.bottom = std::max(m_pressPoint.y(), m_currentPoint.y());
    } else {
        r.left = std::min(m_pressPoint.x(), m_currentPoint.x());
        r.right = std::max(m_pressPoint.x(), m_currentPoint.x());
        r.top = m_dragRect.top + 2;
        r.bottom = m_dragRect.bottom - 2;
    }
    return r;
}

void CYAxis::DrawRubberBand(QPainter& dc)
{
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(QPen(ColorFromRef(0xFF7878), 1, Qt::DotLine));
    dc.setBrush(Qt::NoBrush);
    // With NotSourceXorDestination, drawing the same rectangle twice restores the pixels, which is
    // how the band is erased.
    dc.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    dc.drawRect(RubberBandRect().ToQRect());
    dc.restore();
}

bool CYAxis::EndZoomDrag(QPainter* dc)
{
    if (!m_dragging)
        return false;
    if (dc && m_bandDrawn)
        DrawRubberBand(*dc);
    m_dragging = false;
    m_bandDrawn = false;
    int p1, p2;
    // Offsets run up from the bottom on a Y axis and right from the left on a time axis, as
    // ValueAtOffset expects.
    if (IsYAxis()) {
        p1 = m_dragRect.bottom - m_pressPoint.y();
        p2 = m_dragRect.bottom - m_currentPoint.y();
    } else {
        p1 = m_pressPoint.x() - m_dragRect.left;
        p2 = m_currentPoint.x() - m_dragRect.left;
    }
    ComputeScale();
    bool applied = false;
    // A drag of more than 4 pixels either way zooms to the dragged values, lower first; a shorter
    // drag keeps the range but still repaints. Example: from offset 20 to 10 sets the range from
    // the value at 10 to the value at 20.
    if (p2 - p1 > 4) {
        SetRange(ValueAtOffset(p1), ValueAtOffset(p2));
        applied = true;
    } else if (p2 - p1 < -4) {
        SetRange(ValueAtOffset(p2), ValueAtOffset(p1));
        applied = true;
    }
    InvalidateView();
    if (applied)
        m_mode = AxisModeManual;
    return applied;
}

// ---------------------------------------------------------------------------
// Drawing

bool CYAxis::IsMilli() const
{
    const wchar_t first = m_unit.unitTag[0];
    // Milli holds for unit tags starting with A, V or W while both bounds lie strictly within
    // -1000..1000.
    return m_high < 1000 && m_low > -1000 && (first == L'A' || first == L'V' || first == L'W');
}

int CYAxis::LabelDecimals()
{
    const bool milli = IsMilli();
    ComputeScale();
    return LabelDecimalsFor(milli);
}

int CYAxis::UsualLabelDecimals(bool milli) const
{
    // The count starts from 1, or from 4 with divisor 1000 when not milli, less the order of span
    // / 1.05, and is clamped to 0..3. Example: span 10 with divisor 1 has order floor(log10 9.52)
    // = 0, giving 1 decimal, or 0 on an integer axis with a whole top.
    const int l = (m_divisor == 1000 && !milli) ? 4 : 1;
    double span = std::fabs(m_span);
    if (span == 0)
        span = 1;
    const int o = static_cast<int>(std::floor(std::log10(span / 1.05)));
    const int d = l - o;
    if (d == 1 && m_high == std::floor(m_high) && !IsDecimal())
        return 0;
    return std::clamp(d, 0, 3);
}

int CYAxis::LabelDecimalsFor(bool milli) const
{
    // A narrow scale (a discharge current that hardly moves) would label its
    // ticks with values near theirs, such as -1.000 at -1.0002 A, and
    // neighbours alike: they get the digits that show each tick's value.
    std::vector<double> shown;
    // Only the even, labelled ticks count, in displayed units, with the tick count held to 2..1000
    // as DrawScale does.
    const int ticks = std::clamp(m_ticks, 2, 1000);
    double value = m_scaleLow;
    for (int i = 0; i <= ticks; ++i, value += m_step)
        if (i % 2 == 0)
            shown.push_back(milli ? value : value / m_divisor);
    return ExactLabelDecimals(shown, UsualLabelDecimals(milli), LabelSlack(milli));
}

double CYAxis::LabelSlack(bool milli) const
{
    // The slack is a thousandth of one step in displayed units: a step of 0.5 with divisor 1 gives
    // 0.0005.
    return std::fabs(m_step) / (milli ? 1.0 : m_divisor) * 1e-3;
}

bool CYAxis::HasDecimalLabels() const
{
    return IsYAxis() && m_mode != AxisModePercent && (m_divisor == 1 || m_divisor == 1000);
}

double CYAxis::TickValue(int i) const
{
    double value = m_scaleLow;
    // The step is added once per tick, as the drawing loop does, so a label's value matches the
    // drawn tick's value to the last bit.
    for (int k = 0; k < i; ++k)
        value += m_step;
    return value;
}

QString CYAxis::FormatTickValue(int i, double value, bool milli, int decimals)
{
    // Percent labels use integer division: with 10 ticks, tick 4 reads 40.
    if (m_mode == AxisModePercent)
        return QString::number(m_ticks ? i * 100 / m_ticks : 0);
    // A time axis, or a Y axis with divisor 60, shows minutes:seconds of the value rounded to
    // whole seconds.
    if (!IsYAxis() || m_divisor == 60)
        return QString::fromStdString(FormatMinutesSeconds(static_cast<long>(std::llround(value))));
    const double shown = milli ? value : value / m_divisor;
    if (m_divisor == 1 || m_divisor == 1000)
        return QString::fromStdString(kv::FixedC(shown, decimals));
    return QString::fromStdString(kv::FormatC("%g", shown));
}

// The helpers decide milli before the scale computation widens the range,
// as the drawing does, so that they report what is drawn.
QString CYAxis::TickLabel(int i)
{
    const bool milli = IsMilli();
    ComputeScale();
    return FormatTickValue(i, TickValue(i), milli, LabelDecimalsFor(milli));
}

QString CYAxis::UnitLabel()
{
    const bool milli = IsMilli();
    ComputeScale();
    return UnitLabelFor(milli);
}

QString CYAxis::UnitLabelFor(bool milli) const
{
    const QString unit = m_mode == AxisModePercent ? QStringLiteral("%") : Wide(m_unit.unitTag);
    const QString m = milli ? QStringLiteral("m") : QString();
    // A Y unit label starts with two blanks, such as "  [mV]", which DrawScale allows for when it
    // checks room.
    return (IsYAxis() ? QStringLiteral("  [") : QStringLiteral("[")) + m + unit + QStringLiteral("]");
}

void CYAxis::DrawScale(QPainter& dc, const LRect& rect, bool withLabels)
{
    const bool milli = IsMilli();
    ComputeScale();
    // Lengths come from the given rectangle, not the axis's own, so the grid spreads the same
    // ticks over the plot.
    const int extent = IsYAxis() ? rect.Height() : rect.Width();
    const double length = std::max(0, extent - 2 * m_margin);
    const int ticks = std::clamp(m_ticks, 2, 1000);
    const double perTick = length / ticks;
    const QPen linePen = dc.pen();
    const QFontMetrics metrics(dc.font());
    const QFontMetricsF metricsF(dc.font());
    const int textHeight = metrics.height();
    const QColor textColor = ColorFromRef(m_color);
    int decimals = LabelDecimalsFor(milli);
    if (withLabels && IsYAxis()) {
        // Digits added to show each tick's value that would not fit beside
        // the axis would leave it without a label: it keeps the usual ones
        // then, and only the ticks whose values those show are labelled
        // (fewer, see SpacedLabels).
        const int usual = UsualLabelDecimals(milli);
        auto widest = [&](int d) {
            int w = 0;
            double value = m_scaleLow;
            for (int i = 0; i <= ticks; ++i, value += m_step)
                if (i % 2 == 0)
                    w = std::max(w, int(std::ceil(metricsF.horizontalAdvance(FormatTickValue(i, value, milli, d)))));
            return w;
        };
        const int room = rect.right - m_tickLength - 1 - rect.left;
        if (decimals > usual && widest(decimals) > room && widest(usual) <= room)
            decimals = usual;
    }

    auto drawLabel = [&](const QRect& box, int flags, const QString& text) {
        dc.setPen(textColor);
        dc.drawText(box, flags | Qt::TextDontClip, text);
        dc.setPen(linePen);
    };

    // Each label is placed first, and drawn once it is known which of them
    // have room beside their neighbours.
    std::vector<PlacedLabel<QRect, int>> labels;
    std::vector<LabelSpan> spans;
    std::vector<QString> texts;
    // The major ticks of a Y axis: their labels are chosen once all are known.
    struct MajorTick
    {
        int index;
        double value;
        int right;
        int top;
    };
    std::vector<MajorTick> majors;
    auto labelLeft = [&](const MajorTick& m, const QString& text) {
        return m.right + 1 - int(std::ceil(metricsF.horizontalAdvance(text)));
    };
    // A blank is at least 2 pixels wide; it spaces time labels and separates a Y unit label from
    // the one before it.
    const int blank = std::max(2, metrics.horizontalAdvance(QLatin1Char(' ')));
    const int labelsEnd = TimeLabelsEnd(rect.right + 6, blank, m_labelEdge);

    double value = m_scaleLow;
    int yTop = rect.bottom - m_margin;
    for (int i = 0; i <= ticks; ++i, value += m_step) {
        int x, y;
        if (IsYAxis()) {
            x = rect.right - 1;
            // Y ticks run up from the bottom margin and time ticks right from the left margin, at
            // even spacing placed by NearestPixel.
            y = NearestPixel(rect.bottom - m_margin - i * perTick);
            yTop = y;
        } else {
            x = NearestPixel(rect.left + m_margin + i * perTick);
            y = rect.top + 1;
        }
        const bool major = (i % 2) == 0;
        // Odd ticks are minor: they are shorter, have no label, and are left out of the grid.
        if (!major) {
            if (!withLabels)
                continue;
            if (IsYAxis())
                dc.drawLine(x, y, NearestPixel(x - m_tickLength / 1.4), y);
            else
                dc.drawLine(x, y, x, NearestPixel(y + m_tickLength / 1.4));
            continue;
        }
        // In the grid pass, a major tick becomes a line across the whole rectangle.
        if (!withLabels) {
            if (IsYAxis())
                dc.drawLine(rect.right - 1, y, rect.left, y);
            else
                dc.drawLine(x, rect.top + 1, x, rect.bottom);
            continue;
        }
        if (IsYAxis())
            dc.drawLine(x, y, x - m_tickLength, y);
        else
            dc.drawLine(x, y, x, y + m_tickLength);
        if (IsYAxis()) {
            // Y labels are only recorded here, ending one pixel left of the tick and centred on
            // it, until their decimals are chosen.
            majors.push_back({i, value, x - m_tickLength - 1, y - textHeight / 2});
        } else {
            const QString text = FormatTickValue(i, value, milli, decimals);
            texts.push_back(text);
            const int width = metrics.horizontalAdvance(text);
            QRect box;
            int flags = Qt::AlignTop;
            // The first time label starts 8 pixels left of its tick (except on a percent axis),
            // the others are centred, and a label reaching the axis's right edge moves 5 pixels
            // left.
            if (i == 0 && m_mode != AxisModePercent) {
                box = QRect(x - 8, y + 6, width + 1, 14);
                flags |= Qt::AlignLeft;
            } else {
                box = QRect(x - width / 2, y + 6, width + 1, 14);
                flags |= Qt::AlignHCenter;
            }
            if (box.right() >= m_rect.right)
                box.translate(-5, 0);
            labels.push_back({box, flags, text});
            spans.push_back({box.left(), width, box.left() + width <= labelsEnd});
        }
    }
    if (!withLabels)
        return;
    std::vector<bool> drawn;
    if (IsYAxis()) {
        // A label ends beside its tick and may reach as far left as its
        // axis's room: beyond lie the axis to the left, which draws over it,
        // or the window's edge. One that needs more is left out, so a number
        // is never read without its first digits. A tick whose value its
        // label would only round to (-1.000 at -1.0002) goes without one: a
        // line drawn beside a label must stand at the label's value. An axis
        // with room for no label at all may reach over the ticks of the axis
        // to its left, short of that axis's labels; the first axis starts at
        // the window's edge.
        const int reachEdge = rect.left > 0 ? rect.left - m_tickLength + 1 : rect.left;
        // For a given decimal count, a label has room only if its value reads back exactly (on
        // decimal axes) and its left end stays within what the pick allows.
        auto place = [&](int d, LabelPick pick) {
            LabelTry t;
            for (const MajorTick& m : majors) {
                const QString text = FormatTickValue(m.index, m.value, milli, d);
                const int left = labelLeft(m, text);
                const bool exact = !HasDecimalLabels() ||
                                   LabelShowsValue(milli ? m.value : m.value / m_divisor, d, LabelSlack(milli));
                const bool room = exact && left >= (pick == LabelPick::Fitting ? rect.left : reachEdge);
                // Spans use the negated bottom so that starts rise in tick order: tops 90 and 80
                // with text height 12 give starts -102 and -92, and -92 < -102 + 12 means overlap.
                t.spans.push_back({-(m.top + textHeight), textHeight, room});
                t.texts.push_back(text);
            }
            return t;
        };
        const LabelChoice choice =
            ChooseValueLabels(decimals, HasDecimalLabels() ? UsualLabelDecimals(milli) : -1, 0, 3 * textHeight, place);
        drawn = choice.drawn;
        for (std::size_t k = 0; k < majors.size(); ++k) {
            const MajorTick& m = majors[k];
            const QString text = FormatTickValue(m.index, m.value, milli, choice.decimals);
            // One reaching over the axis to the left covers that axis's line
            // and ticks where it stands: a digit on a line (the 1 of 10530)
            // would not be seen.
            const int left = labelLeft(m, text);
            if (drawn[k] && left < rect.left)
                dc.fillRect(QRect(QPoint(left - 1, m.top), QPoint(rect.left - 1, m.top + textHeight - 1)),
                            ColorFromRef(m_background));
            // The wide box is right-aligned so the text ends beside the tick whatever its width.
            labels.push_back({QRect(QPoint(m.right - 200, m.top), QPoint(m.right, m.top + textHeight - 1)),
                              Qt::AlignRight | Qt::AlignTop, text});
        }
    } else {
        // Side by side, numbers keep two blanks apart.
        drawn = SpacedLabels(spans, 2 * blank, texts);
    }
    // Labels and drawn flags line up one to one, both following the major ticks in order.
    for (size_t k = 0; k < labels.size(); ++k)
        if (drawn[k])
            drawLabel(labels[k].box, labels[k].align, labels[k].text);
    // One milli decision for the tick labels and the unit label alike.
    const QString unit = UnitLabelFor(milli);
    const int width = metrics.horizontalAdvance(unit);
    if (IsYAxis()) {
        // The Y unit label sits 4 pixels above the top tick and reaches 3 pixels past the axis on
        // the right.
        m_unitLabelRect = {rect.right - 3 - width, yTop - textHeight - 4, rect.right + 3, yTop - 4};
        // Its text begins after the two blanks, 3 pixels into the box.
        const int inkLeft = m_unitLabelRect.left + 3 + metrics.horizontalAdvance(QStringLiteral("  "));
        m_unitLabelEnd = NoUnitLabel;
        // It is drawn only when nothing lies before it or its text starts a blank past
        // m_unitLabelAfter; m_unitLabelEnd records where its text ends, or NoUnitLabel when it is
        // skipped.
        if (m_unitLabelAfter == NoUnitLabel || inkLeft >= m_unitLabelAfter + blank) {
            drawLabel(m_unitLabelRect.ToQRect(), Qt::AlignHCenter | Qt::AlignTop, unit);
            m_unitLabelEnd = m_unitLabelRect.left + 3 + width;
        }
    } else {
        // The time unit label stands 6 pixels right of the axis end, level with the tick labels.
        m_unitLabelRect = {rect.right + 6, rect.top + 6, rect.right + 6 + width + 1, rect.top + 20};
        // Past the window's edge it would be cut.
        if (m_labelEdge <= 0 || m_unitLabelRect.left + width <= m_labelEdge)
            drawLabel(m_unitLabelRect.ToQRect(), Qt::AlignLeft | Qt::AlignTop, unit);
    }
}

void CYAxis::DrawIn(QPainter& dc, int, const LRect& rect)
{
    if (IsHidden())
        return;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc.setFont(AxisLabelFont());
    dc.setPen(m_pen);
    dc.setBrush(Qt::NoBrush);
    // The system window colour means no fill, leaving what lies beneath.
    if (m_background != SystemWindowColor())
        dc.fillRect(rect.ToQRect(), ColorFromRef(m_background));
    // The axis line runs along the right edge of a Y axis or the top of a time axis; an empty
    // rectangle gets neither a line nor a scale.
    if (rect.right >= rect.left && rect.bottom >= rect.top) {
        if (IsYAxis())
            dc.drawLine(rect.right - 1, rect.bottom, rect.right - 1, rect.top);
        else
            dc.drawLine(rect.left, rect.top, rect.right, rect.top);
        DrawScale(dc, rect, true);
    }
    dc.restore();
}

void CYAxis::DrawGrid(QPainter& dc, const LRect& plot)
{
    if (!HasGrid())
        return;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Grid lines are dotted and one pixel wide, drawn at major ticks only, by DrawScale without
    // labels over the plot rectangle.
    dc.setPen(QPen(ColorFromRef(m_color | 0x808080), 1, Qt::DotLine));
    dc.setBrush(Qt::NoBrush);
    DrawScale(dc, plot, false);
    dc.restore();
}
