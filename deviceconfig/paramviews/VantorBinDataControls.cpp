// The parameter image's work on the controls of its owner page: binding the
// definitions to the controls, taking typed values over into the image,
// keeping the throttle positions consistent, default texts, unit ranges and
// tips.
#include "VantorBinData.h"

#include "Archive.h"
#include "CNumber.h"
#include "Strings.h"
#include "UiServices.h"
#include "VantorPage.h"
#include "VantorStringIds.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <variant>

namespace {

using namespace vantor;

// A tip format of the string table filled with the range: each conversion
// takes the following argument when its kind fits (a number for f, e, g, a
// string for s); anything else stays as it is written. C number format.
std::string FormatTip(const std::string& format, const std::vector<std::variant<double, std::string>>& args)
{
    // With the format "From %.1f to %.1f" and the arguments {0.2, 2.4}, the result is "From 0.2 to
    // 2.4".
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // %% becomes a single %.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Skips flags, width and precision, but not length modifiers, so "%lf" is copied
        // unchanged.
        std::size_t j = i + 1;
        while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos)
            ++j;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            ++j;
        if (j < format.size() && format[j] == '.') {
            ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
                ++j;
        }
        // A % with no conversion letter before the end is copied as it stands.
        if (j >= format.size()) {
            out += format.substr(i);
            break;
        }
        const char conversion = format[j];
        const std::string spec = format.substr(i, j - i + 1);
        const bool number = std::string_view("fFeEgG").find(conversion) != std::string_view::npos;
        // An argument is used only when its kind fits the conversion; on a mismatch the spec is
        // copied and the argument stays for the next conversion.
        if (next < args.size() && number && std::holds_alternative<double>(args[next])) {
            out += kv::FormatC(spec.c_str(), std::get<double>(args[next++]));
        } else if (next < args.size() && conversion == 's' && std::holds_alternative<std::string>(args[next])) {
            out += kv::FormatC(spec.c_str(), std::get<std::string>(args[next++]).c_str());
        } else {
            out += spec;
        }
        i = j;
    }
    return out;
}

void SetCaption(QWidget* w, const QString& text)
{
    // Widgets of any other kind keep their text.
    if (auto* label = dynamic_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* box = dynamic_cast<QGroupBox*>(w))
        box->setTitle(text);
    else if (auto* button = dynamic_cast<QAbstractButton*>(w))
        button->setText(text);
}

QString TextOf(int id)
{
    return QString::fromStdString(kv::LoadString(static_cast<UINT>(id)));
}

} // namespace

void CVantorBinData::BindControls(CVantorPage& page, bool disable)
{
    const CVantorPage::ShownNotEdited shown(&page);
    // Binding resets the accepted starting power, so the question is asked again.
    m_startPowerAccepted = 0;
    // The check boxes of the TeachMode word: named by their place, captioned
    // from the string table, enabled later by the page's rules.
    auto bindButton = [disable](CVantorButton* button, const char* name, int id) {
        // Disabled here; the page's rules enable it later.
        button->setEnabled(false);
        button->SetName(name);
        button->setText(TextOf(id));
        if (disable)
            button->setChecked(false);
    };
    for (CEditDefinition& d : m_definitions) {
        QWidget* first = d.firstControl ? page.Control(d.firstControl) : nullptr;
        if (auto* edit = dynamic_cast<CVantorEdit*>(first)) {
            edit->SetType(d.type);
            edit->SetName(d.name);
            edit->SetRange(d.limitLow, d.limitHigh);
            SetEditDefaultText(*edit, &d);
            // At most seven characters.
            edit->SetTextLimit(7);
            BuildTip(*edit, &d, &m_unitData);
            // With disable set, the edit shows the image's value but cannot be changed.
            if (disable) {
                edit->setText(QString::fromStdString(FormatValue(&d)));
                edit->setEnabled(false);
            }
        } else if (auto* combo = dynamic_cast<CVantorComboBox*>(first)) {
            combo->SetName(d.name);
            if (disable)
                combo->setEnabled(false);
        } else if (auto* button = dynamic_cast<CVantorButton*>(first)) {
            // A button as the first control is named "Brake" and one as the second "Backward";
            // each is captioned with the string of its own control id.
            bindButton(button, "Brake", d.firstControl);
        } else if (first) {
            // Any other kind of first control is only disabled.
            first->setEnabled(false);
        }

        QWidget* second = d.secondControl ? page.Control(d.secondControl) : nullptr;
        if (auto* spin = dynamic_cast<CVantorSpin*>(second)) {
            spin->SetRange32(d.spinFrom, d.spinTo);
            // NoRaw leaves the spin's position as it is.
            if (d.defaultRaw != NoRaw)
                spin->SetPos32(d.defaultRaw);
        } else if (auto* button = dynamic_cast<CVantorButton*>(second)) {
            bindButton(button, "Backward", d.secondControl);
        }

        if (QWidget* label = d.labelControl ? page.Control(d.labelControl) : nullptr) {
            SetCaption(label, TextOf(d.labelControl));
            label->setEnabled(!disable);
        }
        if (QWidget* unit = d.unitControl ? page.Control(d.unitControl) : nullptr)
            unit->setEnabled(!disable);
    }
    int count = 0;
    const int* further = CVantorPage::FurtherLabelIds(count);
    for (int i = 0; i < count; ++i)
        if (QWidget* w = page.Control(further[i]))
            SetCaption(w, TextOf(further[i]));
}

void CVantorBinData::TakeOverEditValue(CVantorEdit& edit)
{
    const double parsed = CVantorEdit::ParseValue(edit.text());
    const int t = edit.GetType();
    // The type is the 1-based definition number; it must lie within both the loaded definitions
    // and DefinitionCount.
    if (t < 1 || t > std::min(static_cast<int>(m_definitions.size()), DefinitionCount)) {
        CInvalidArgException("no parameter for this field").ReportError();
        return;
    }
    const CEditDefinition* d = &m_definitions[static_cast<std::size_t>(t - 1)];
    // Limits may run from high to low, as for Futaba, so they are ordered first: lower 175 and
    // upper -49.999999999999986 give low -49.999999999999986 and high 175.
    const double low = std::min(d->limitLow, d->limitHigh);
    const double high = std::max(d->limitLow, d->limitHigh);
    double value = parsed;
    // NoValue is not clamped.
    if (value != NoValue)
        value = std::clamp(value, low, high);
    uint16_t raw = FromPhysical(d, value, false);
    // Converting to a raw step can land just outside the limits, and ShownWithinLimits moves it
    // back inside.
    if (value != NoValue)
        raw = ShownWithinLimits(d, raw, low, high);
    SetRawValueByDef(d, raw);
    // The edit then shows the stored value, not the typed text.
    edit.setText(QString::fromStdString(FormatValue(d)));
}

uint16_t CVantorBinData::ShownWithinLimits(const CEditDefinition* d, uint16_t raw, double low, double high) const
{
    // The text the edit will show, read back as the user would read it; a
    // limit such as 49.999999999999986 is met by the 50.00 shown for it.
    auto shown = [this, d](uint16_t r) { return CVantorEdit::ParseValue(QString::fromStdString(FormatValue(d, r))); };
    auto inside = [low, high](double v) {
        // A relative tolerance: with limits -175 and 50 it is 1.75e-7.
        const double slack = 1e-9 * std::max({1.0, std::fabs(low), std::fabs(high)});
        return v != NoValue && v >= low - slack && v <= high + slack;
    };
    if (raw == NoRaw || inside(shown(raw)))
        return raw;
    // A value held at a limit lands on the controller's nearest step, which
    // may lie just outside it: the next steps inward are tried.
    const double v = shown(raw);
    // Only the direction in which the physical value moves inward is kept: below low that is a
    // larger value, above high a smaller one.
    for (const int direction : {1, -1}) {
        const int next = raw + direction;
        if (next < 0 || next >= NoRaw)
            continue;
        const double w = ToPhysical(d, static_cast<uint16_t>(next));
        const double here = ToPhysical(d, raw);
        if (w == NoValue || here == NoValue || (v < low) != (w > here))
            continue;
        // At most 64 steps in that direction; if no shown value falls inside, the raw value stays
        // as it was.
        for (int r = next, steps = 0; r >= 0 && r < NoRaw && steps < 64; r += direction, ++steps)
            if (inside(shown(static_cast<uint16_t>(r))))
                return static_cast<uint16_t>(r);
    }
    return raw;
}

void CVantorBinData::SetEditValue(CVantorEdit& edit, double value)
{
    // Three decimals, then taken over like typed text, so clamping and step rounding apply.
    edit.setText(QString::fromStdString(kv::FormatC("%.3f", value)));
    TakeOverEditValue(edit);
}

void CVantorBinData::CheckPositions(CVantorEdit& edit, CVantorPage& page)
{
    TakeOverEditValue(edit);
    const int id = ControlIdOf(&edit);

    // The starting power above 10 % only after a question.
    if (id == IdStartPower) {
        const double v = ToPhysical(GetDefinition(DefStartPower));
        if (v <= 10.0 || v == NoValue) {
            // A cleared value asks again the next time it goes above 10 %.
            m_startPowerAccepted = v == NoValue ? 0 : v;
        } else if (kv::HasString(IDS_START_POWER_QUESTION) && m_startPowerAccepted <= 10.0 && !page.m_questionOpen) {
            page.m_questionOpen = true;
            const int answer = AfxMessageBox(kv::LoadString(IDS_START_POWER_QUESTION),
                                             MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
            page.m_questionOpen = false;
            if (answer == IDYES) {
                m_startPowerAccepted = v;
            } else {
                // No stores 9.96, which is not above 10, and writes it into the edit, so the next
                // raise above 10 asks again.
                m_startPowerAccepted = 9.96;
                SetEditValue(edit, 9.96);
            }
        }
    }

    // physical1 of a way definition holds the min of its unit range, and it serves as the smallest
    // gap between positions.
    const double gapF = GetDefinition(DefWayFW)->physical1;
    const double gapB = GetDefinition(DefWayBW)->physical1;
    const bool reversed = edit.IsRangeReversed();
    double F = ToPhysical(GetDefinition(DefFullPosFW));
    double S = ToPhysical(GetDefinition(DefStopPosFW));
    double B = ToPhysical(GetDefinition(DefStopPosBW));
    double R = ToPhysical(GetDefinition(DefFullPosBW));
    auto has = [](double x) { return x != NoValue; };
    // For a reversed range, "beyond" means below the limit rather than above it.
    auto beyond = [reversed](double value, double limit) { return reversed ? value < limit : value > limit; };
    auto show = [&](int editId, double value) {
        if (CVantorEdit* target = page.Edit(editId))
            SetEditValue(*target, value);
    };

    // A position beyond its limit is held there and shown.
    auto hold = [&](double& value, double limit, int editId) {
        if (!beyond(value, limit))
            return false;
        value = limit;
        show(editId, value);
        return true;
    };
    bool correctedA = false, correctedB = false, correctedC = false;
    // Editing a position field chains the holds: stop FW at most gapF below full FW, stop BW at
    // most gapF*30/200 below stop FW, and full BW at most gapB below stop BW. In ms with a gap of
    // 0.2, F 1.7 and S 1.6 hold S at 1.5.
    if (id >= IdFullPosFW && id <= IdFullPosBW) {
        if (has(F) && has(S))
            correctedA = hold(S, F - gapF, IdStopPosFW);
        if (has(S) && has(B))
            correctedB = hold(B, S - gapF / 200 * 30, IdStopPosBW);
        if (has(B) && has(R))
            correctedC = hold(R, B - gapB, IdFullPosBW);
    }
    // A missing side gives NoValue.
    auto difference = [&](double a, double b) { return has(a) && has(b) ? a - b : NoValue; };
    auto sum = [&](double a, double b) { return has(a) && has(b) ? a + b : NoValue; };
    // Each way field follows its positions (way FW = full FW minus stop FW, way BW = stop BW minus
    // full BW), and editing a way moves the full position instead.
    if (id == IdFullPosFW || id == IdStopPosFW || correctedA)
        show(IdWayFW, difference(F, S));
    if (id == IdWayFW)
        show(IdFullPosFW, sum(S, ToPhysical(GetDefinition(DefWayFW))));
    if (id == IdStopPosBW || id == IdFullPosBW || correctedB || correctedC)
        show(IdWayBW, difference(B, R));
    if (id == IdWayBW)
        show(IdFullPosBW, difference(B, ToPhysical(GetDefinition(DefWayBW))));
}

void CVantorBinData::SetEditDefaultText(CVantorEdit& edit, const CEditDefinition* d)
{
    if (!d)
        return;
    QString text;
    if (d->defaultRaw == NoRaw)
        text = d->type == DefRPMLimit ? QStringLiteral("240000")
                                      : (d->type == DefUMin ? QStringLiteral("59%") : QStringLiteral("Auto"));
    else
        text = QString::fromStdString(FormatValue(d, d->defaultRaw));
    // Only the placeholder changes; any typed text stays.
    edit.SetCueBanner(text);
}

void CVantorBinData::RefreshEdit(const CEditDefinition* d)
{
    CVantorPage* page = m_owner ? m_owner->GetParameterPage() : nullptr;
    // Does nothing without an owner page, a definition or a first control.
    if (!page || !d || !d->firstControl)
        return;
    if (CVantorEdit* edit = page->Edit(d->firstControl))
        SetEditDefaultText(*edit, d);
}

void CVantorBinData::SetSpinRange(int index, CVantorPage& page)
{
    if (index < 0 || index >= static_cast<int>(m_definitions.size()))
        return;
    const CEditDefinition& d = m_definitions[static_cast<std::size_t>(index)];
    if (auto* spin = page.ControlAs<CVantorSpin>(d.secondControl))
        spin->SetRange32(d.spinFrom, d.spinTo);
}

void CVantorBinData::ApplyUnitRange(int index, CVantorPage& page, const CUnitData& unit)
{
    // Only the definitions from StopPosFW to WayBW have unit ranges; the index is 0-based, so
    // DefStopPosFW - 1 maps to ranges[0].
    if (index < DefStopPosFW - 1 || index > DefWayBW - 1 || index >= static_cast<int>(m_definitions.size()))
        return;
    const std::size_t rangeIndex = static_cast<std::size_t>(index - (DefStopPosFW - 1));
    if (rangeIndex >= unit.ranges.size())
        return;
    const CVantorUnitRange& range = unit.ranges[rangeIndex];
    CEditDefinition& d = m_definitions[static_cast<std::size_t>(index)];
    d.decimals = unit.decimals;
    // min and max go to physical1 and physical2 and to the edit's range; lower and upper become
    // the limits used for clamping and in the tip.
    d.physical1 = range.min;
    d.limitLow = range.lower;
    d.physical2 = range.max;
    d.limitHigh = range.upper;
    if (CVantorEdit* edit = page.Edit(d.firstControl)) {
        // The same value in another unit.
        const CVantorPage::ShownNotEdited shown(&page);
        // The raw value is unchanged; only its shown form follows the new unit.
        edit->setText(QString::fromStdString(FormatValue(&d)));
        edit->SetRange(range.min, range.max);
        BuildTip(*edit, &d, &unit);
    }
}

void CVantorBinData::BuildTip(CVantorEdit& edit, const CEditDefinition* d, const CUnitData* unit)
{
    if (!d)
        return;
    std::string format;
    // The format is the string table's entry under the edit's control id, or the edit's current
    // tip when that string is absent.
    if (!kv::LoadString(static_cast<UINT>(ControlIdOf(&edit)), format))
        format = edit.GetTipText();
    std::string text = format;
    // Searched from position 2: a format with "%s" from there on gets one range string with the
    // unit, such as "0.8 ms ... 1.7 ms"; otherwise the two limits fill its number conversions.
    // Without a unit, the text stays as the bare format.
    if (format.find("%s", 2) == std::string::npos) {
        text = FormatTip(format, {d->limitLow, d->limitHigh});
    } else if (unit) {
        const std::string range =
            kv::FormatC("%.1f %s ... %.1f %s", d->limitLow, unit->unitText.c_str(), d->limitHigh, unit->unitText.c_str());
        text = FormatTip(format, {range});
    }
    edit.GetTipText(&text);
}

void CVantorBinData::RefreshEditsForModel()
{
    CVantorPage* page = m_owner ? m_owner->GetParameterPage() : nullptr;
    if (!page)
        return;
    const CVantorPage::ShownNotEdited shown(page);
    for (CEditDefinition& d : m_definitions) {
        if (CVantorEdit* edit = page->Edit(d.firstControl)) {
            // Here the edit's range is the clamping limits, whereas ApplyUnitRange gives it the
            // unit's min and max.
            edit->SetRange(d.limitLow, d.limitHigh);
            // A read for a document: its fields show the document until the
            // read is there and taken.
            if (!m_kept)
                edit->setText(QString::fromStdString(FormatValue(&d)));
            BuildTip(*edit, &d, &m_unitData);
        }
    }
}
