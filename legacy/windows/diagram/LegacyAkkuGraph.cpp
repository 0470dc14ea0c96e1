/*
 * Keeps a diagram's axes: slot 0 is the time axis, every other slot belongs to one y-axis unit and
 * gets an axis only while that unit is shown. TakeFirstSample seeds and TakeSample widens each
 * axis from a data row; CheckRescale then invalidates the label and plot areas of auto-ranged axes
 * that need a new scale, and Layout stacks visible y-axes left to right ahead of the plot. The
 * selection and design dialogs change the units' shown flags, the ranges and the pack's stored
 * selection, and the per-axis commands act on the current slot. Units and window are borrowed; the
 * axes are owned.
 */
#include "LegacyAkkuGraph.h"

#include "LegacyCrvDlgs.h"
#include "LegacyGdi.h"
#include "LegacyGraphCommands.h"
#include "LegacyMessages.h"
#include "UiServices.h"
#include "LegacyPresets.h"

#include <algorithm>
#include <cstring>

namespace legacy {

TAkkuGraph::TAkkuGraph(TDiagramWindow* window, TYAxisUnit* const* units, int count, int pack, bool colourByPosition,
                       double ucMin)
    : m_window(window)
    , m_background(WindowColor())
    , m_colourByPosition(colourByPosition)
    , m_units(units)
    , m_count(count)
    , m_pack(pack)
    , m_ucMin(ucMin)
{
    // The 14 cell colours cycle through 10 entries, so cell 10 reuses colour 0; the axis
    // definitions are copied so dialogs work on this graph's copy.
    for (int i = 0; i < 14; ++i) {
        m_cellColors[static_cast<std::size_t>(i)] = CellColors[i % 10];
        m_cellPenWidths[static_cast<std::size_t>(i)] = CellPenSizes[i];
    }
    std::memcpy(m_definitions.data(), AxisDefinitionTable, sizeof AxisDefinitionTable);
    if (m_count > 0)
        m_axes.resize(static_cast<std::size_t>(m_count));
    CreateAxes();
    // Only packs 1 to 3 start from their pack's stored curve selection.
    if (pack >= 1 && pack <= 3)
        m_selection = CurrentCurveSelections[pack - 1];
}

TAkkuGraph::~TAkkuGraph() = default;

void TAkkuGraph::SetWindow(TDiagramWindow* window)
{
    m_window = window;
    for (auto& axis : m_axes)
        if (axis)
            axis->SetWindow(window);
}

TYAxis* TAkkuGraph::GetAxis(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_axes.size()))
        return nullptr;
    return m_axes[static_cast<std::size_t>(i)].get();
}

void TAkkuGraph::InvalidateWindow(bool erase) const
{
    if (m_window)
        m_window->Invalidate(erase);
}

void TAkkuGraph::CreateAxes()
{
    // Slot 0 always gets an axis, even with a null or hidden unit; existing axes are kept, keeping
    // their colour and scale.
    for (int i = 0; i < static_cast<int>(m_axes.size()); ++i) {
        const TYAxisUnit* unit = m_units ? m_units[i] : nullptr;
        if (i != 0 && !(unit && unit->shown))
            continue;
        auto& axis = m_axes[static_cast<std::size_t>(i)];
        if (!axis) {
            axis = std::make_unique<TYAxis>(m_window, unit,
                                            i == 0 ? Tr("Time Axis", "Zeit-Achse") : Tr("Axis Y", "Y-Achse"));
            // By position, the colour index counts the slots handled so far, otherwise it is the
            // slot; e.g. slots 0, 3, 5 shown give colours 0, 1, 2 or 0, 3, 5, taken modulo 16.
            axis->SetColor(GraphColors[(m_colourByPosition ? m_colourCounter : i) & 15]);
        }
        ++m_colourCounter;
    }
    m_colourCounter = 0;
    InvalidateWindow(true);
}

void TAkkuGraph::Layout(int width, int height)
{
    SetLayout(width, height);
    const double L = leftMargin, R = rightMargin, T = topMargin, B = bottomMargin;
    const double A = axisWidth, O1 = offset1, O2 = offset2;
    const double W = width, H = height;
    int n = 0;
    // Visible y-axes fill consecutive A-wide columns from the left margin: with L = 10 and A = 40,
    // two visible axes span 10–50 and 50–90, and x0 becomes 80 + O1 + 1.
    for (int i = 1; i < static_cast<int>(m_axes.size()); ++i) {
        TYAxis* axis = m_axes[static_cast<std::size_t>(i)].get();
        if (!axis)
            continue;
        if (!axis->IsVisible()) {
            // An empty rectangle at the axis's slot.
            const int slot = Nearest((i - 1) * A + L);
            axis->SetRect(LRect{slot, Nearest(T), slot, Nearest(H - B)});
            axis->SetLabelRoom(0);
            continue;
        }
        axis->SetRect(LRect{Nearest(n * A + L), Nearest(T), Nearest(n * A + L + A), Nearest(H - B)});
        // Only the leftmost axis has free room before it, up to the window's edge.
        axis->SetLabelRoom(n == 0 ? Nearest(L) : 0);
        ++n;
    }
    const double x0 = n * A + O1 + 1;
    if (TYAxis* time = GetAxis(0)) {
        // The time axis lies under the plot, at least 20 high and reaching at least half the
        // bottom margin: H = 300, B = 60 gives a bottom of max(260, 270) = 270.
        time->StoreRect(LRect{Nearest(L - O2 + x0), Nearest(H - B), Nearest(W - R + O2),
                              Nearest(std::max(H - B + 20, H - B / 2))});
        time->SetLabelEdge(width);
    }
    m_plot = LRect{Nearest(L - O2 + x0), Nearest(T), Nearest(W - R + O2), Nearest(H - B)};
}

int TAkkuGraph::GetLabelsTop() const
{
    // The topmost label among visible y-axes, but never below the plot's top.
    int labelsTop = m_plot.top;
    for (std::size_t i = 1; i < m_axes.size(); ++i)
        if (const TYAxis* axis = m_axes[i].get(); axis && axis->IsVisible())
            labelsTop = std::min(labelsTop, axis->GetLabelsTop());
    return labelsTop;
}

int TAkkuGraph::GetLabelsBottom() const
{
    const TYAxis* time = m_axes.empty() ? nullptr : m_axes[0].get();
    return time && time->IsVisible() ? time->GetLabelsBottom() : m_plot.bottom;
}

void TAkkuGraph::ResetAxes()
{
    for (auto& axis : m_axes)
        if (axis)
            axis->ResetScale();
}

void TAkkuGraph::TakeFirstSample(const TAkkuDataClw& row)
{
    for (int i = 0; i < static_cast<int>(m_axes.size()); ++i)
        if (TYAxis* axis = m_axes[static_cast<std::size_t>(i)].get())
            axis->TakeFirstValue(row.v[AxisValueIndex[i]]);
}

void TAkkuGraph::TakeSample(const TAkkuDataClw& row)
{
    for (int i = 0; i < static_cast<int>(m_axes.size()); ++i) {
        TYAxis* axis = m_axes[static_cast<std::size_t>(i)].get();
        if (!axis)
            continue;
        // A multi-value (cell) axis takes c consecutive row entries from AxisValueIndex[i],
        // stopping at the row's end. With ucMin 1.0 a cell reading 0.4 is skipped and 1.2 taken;
        // negative values are kept.
        const int c = axis->GetValueCount();
        for (int j = 0; j < (c > 1 ? c : 1); ++j) {
            const int k = AxisValueIndex[i] + j;
            if (k >= TAkkuDataClw::Count)
                break;
            const double v = row.v[k];
            // Cells that are empty or not yet charged do not widen the cell axis.
            if (c > 1 && v >= 0.0 && v < m_ucMin)
                continue;
            axis->TakeValue(v);
        }
    }
}

void TAkkuGraph::CheckRescale(TDiagramWindow* window)
{
    // A graph without its own window invalidates nothing even when a window is passed; otherwise
    // the passed window wins over its own.
    TDiagramWindow* target = m_window ? (window ? window : m_window) : nullptr;
    bool changed = false;
    for (auto& axis : m_axes) {
        if (!axis || !axis->IsAutoRange() || !axis->NeedsRescale())
            continue;
        changed = true;
        if (target) {
            target->InvalidateRect(axis->GetLabelArea(), true);
            target->InvalidateRect(axis->GetLabelRect(), true);
        }
    }
    if (changed && target) {
        m_redrawPending = true;
        target->InvalidateRect(m_plot, true);
    }
}

void TAkkuGraph::RefitAutoAxes()
{
    for (auto& axis : m_axes)
        if (axis && axis->IsAutoRange())
            axis->CmFit();
}

// ---------------------------------------------------------------------------
// Commands

void TAkkuGraph::SelectCurves(int pack)
{
    if (pack < 1 || pack > 3 || !m_window)
        return;
    TCrvSelDlg dialog(m_window->DialogParent(), &m_selection, pack == 1, false);
    if (kv::Ui().RunModal(dialog) != QDialog::Accepted)
        return;
    const TCrvSelDlgXfer& chosen = dialog.GetTransfer();
    for (int i = 1; i < m_count; ++i) {
        TYAxisUnit* unit = m_units ? m_units[i] : nullptr;
        if (!unit)
            continue;
        // Checks 0–9 drive slots 1–10; every slot above 10 follows check 10, and only for pack 1.
        // CreateAxes makes newly shown axes but keeps axes whose units were just hidden.
        const bool shown = i <= 10 ? chosen.checks[i - 1] != 0 : pack == 1 && chosen.checks[10] != 0;
        unit->shown = shown ? 1 : 0;
    }
    CreateAxes();
    m_selection = chosen;
}

void TAkkuGraph::SetAllRanges(int rangeIndex)
{
    if (!m_window || rangeIndex < 0)
        return;
    for (auto& axis : m_axes) {
        if (!axis)
            continue;
        // Index 0 fits every axis to its data; index k above 0 selects range k−1. The index goes
        // into this graph's selection only, not the pack's stored one.
        if (rangeIndex == 0)
            axis->CmFit();
        else
            axis->SelectRange(rangeIndex - 1);
    }
    InvalidateWindow(true);
    for (int32_t& r : m_selection.rangeIndex)
        r = rangeIndex;
}

void TAkkuGraph::CmProperties()
{
    if (m_pack < 1 || m_pack > 3 || !m_window)
        return;
    // The dialog gets the current range indices and a cleared store flag; after acceptance its
    // ranges go into the selection and each axis, and only with store-as-default into the pack's
    // stored selection and the shared definition table.
    std::memcpy(m_design.rangeIndex, m_selection.rangeIndex, sizeof m_design.rangeIndex);
    m_design.storeAsDefault = 0;
    TCrvDesDlg dialog(m_window->DialogParent(), &m_design, m_definitions.data(), AxisRowCount, RangeCount,
                      m_pack == 1, true, 1);
    if (kv::Ui().RunModal(dialog) != QDialog::Accepted)
        return;
    const TCrvDesDlgXfer& result = dialog.GetTransfer();
    m_design.storeAsDefault = result.storeAsDefault;
    std::memcpy(m_design.rangeIndex, result.rangeIndex, sizeof m_design.rangeIndex);
    for (int r = 0; r < CurveRowCount; ++r)
        m_design.lists[r] = result.lists[r];
    std::memcpy(m_selection.rangeIndex, m_design.rangeIndex, sizeof m_selection.rangeIndex);
    const bool asDefault = dialog.StoreAsDefault() != 0;
    if (asDefault)
        CurrentCurveSelections[m_pack - 1] = m_selection;
    for (int i = 0; i < static_cast<int>(m_axes.size()) && i < AxisRowCount; ++i) {
        TYAxis* axis = m_axes[static_cast<std::size_t>(i)].get();
        if (!axis)
            continue;
        axis->SetRanges(m_definitions[static_cast<std::size_t>(i)].ranges);
        if (asDefault)
            std::memcpy(AxisDefinitionTable[i].ranges, m_definitions[static_cast<std::size_t>(i)].ranges,
                        sizeof AxisDefinitionTable[i].ranges);
        // The two rows behind the twelve curve rows have no range index of
        // their own: those axes keep their range.
        if (i < CurveRowCount)
            axis->SetRangeIndex(m_selection.rangeIndex[i]);
    }
    InvalidateWindow(true);
}

void TAkkuGraph::HideAllButOneAxis()
{
    // Hides axes from the last slot backwards until two remain, so slot 0 goes last; with two or
    // fewer axes nothing is hidden, and hidden axes are not deleted.
    int n = 0;
    for (auto& axis : m_axes)
        if (axis)
            ++n;
    for (int i = static_cast<int>(m_axes.size()) - 1; i >= 0 && n > 2; --i) {
        if (TYAxis* axis = m_axes[static_cast<std::size_t>(i)].get()) {
            axis->SetVisible(false);
            --n;
        }
    }
    InvalidateWindow(true);
}

void TAkkuGraph::ShowAllAxes()
{
    for (auto& axis : m_axes)
        if (axis)
            axis->SetVisible(true);
    InvalidateWindow(true);
}

int TAkkuGraph::CurrentSlot() const
{
    if (m_count <= 0)
        return 0;
    // Wraps m_current into 0 to m_count−1: with m_count 5, −1 gives 4 and 7 gives 2.
    const int slot = m_current % m_count;
    return slot < 0 ? slot + m_count : slot;
}

void TAkkuGraph::ReportAxisNotActive() const
{
    if (!m_window)
        return;
    Beep(MB_ICONEXCLAMATION);
    MessageBox(Tr("Axis not active", "Achse nicht aktiv"), Tr("Error", "Fehler"), MB_ICONEXCLAMATION);
}

bool TAkkuGraph::CurrentAxisCommand(int id)
{
    // Takes only ids from fit to delete except info; true means handled, even when no axis or no
    // window could act.
    if (id < CM_AXIS_FIT || id > CM_AXIS_DELETE || id == CM_AXIS_INFO)
        return false;
    const int slot = CurrentSlot();
    TYAxis* axis = GetAxis(slot);
    if (id == CM_AXIS_HIDE) {
        if (!m_window)
            return true;
        if (!axis) {
            ReportAxisNotActive();
            return true;
        }
        axis->CmHide();
        InvalidateWindow(true);
        return true;
    }
    if (id == CM_AXIS_DELETE) {
        // Delete checks the raw m_current, so an out-of-range current index does nothing here,
        // while hide acts on the wrapped slot.
        if (!m_window || m_current < 0 || m_current >= m_count)
            return true;
        if (!axis) {
            ReportAxisNotActive();
        } else {
            // The quantity stays shown: a later CreateAxes makes the axis again.
            axis->CmDelete();
            // Only the axis is destroyed; its slot stays in m_axes for CreateAxes to fill.
            m_axes[static_cast<std::size_t>(slot)].reset();
        }
        InvalidateWindow(true);
        return true;
    }
    if (!axis)
        return true;
    switch (id) {
    case CM_AXIS_FIT: axis->CmFit(); break;
    case CM_AXIS_MINMAX: axis->CmMinMax(); break;
    case CM_AXIS_0TO100: axis->Cm0to100(); break;
    case CM_AXIS_COLOR: axis->CmColor(); break;
    case CM_AXIS_GRID:
        axis->CmGrid();
        if (m_window)
            m_window->InvalidateRect(m_plot, !axis->HasGrid());
        break;
    case CM_AXIS_STANDARDIZE: axis->CmStandardize(); break;
    case CM_AXIS_AVERAGING: axis->CmAveraging(); break;
    case CM_AXIS_CORRECTION: axis->CmCorrectionFactor(); break;
    default:
        // The range index is the id's offset from CM_AXIS_RANGE_A.
        if (id >= CM_AXIS_RANGE_A && id <= CM_AXIS_RANGE_F)
            axis->SelectRange(id - CM_AXIS_RANGE_A);
        break;
    }
    return true;
}

bool TAkkuGraph::AllAxesUseRange(int rangeIndex) const
{
    // True when every existing axis uses the mode this index maps to, and also when there are no
    // axes.
    const int mode = RangeModeOfIndex(rangeIndex);
    for (const auto& axis : m_axes)
        if (axis && axis->GetRangeMode() != mode)
            return false;
    return true;
}

} // namespace legacy
