/*
 * Tests for the battery graph, which GraphFixture builds with Make from the shown quantities and
 * optionally a pack number, a window, a UcMin and a colouring choice. Samples come in through
 * TakeFirstSample/TakeSample or FeedAll, and axis commands act on the slot chosen with
 * SetCurrentAxis. The recorded window catches invalidated rectangles, menus, the cursor and info
 * calls; Modal() answers dialogs with queued lambdas; message boxes and beeps go to kvtest::Ui().
 * The tests check the pixel layout at 1000×600, colours and titles, how the axes collect their
 * range, axis commands, and mouse hits.
 */
#include "GraphFixture.h"
#include "LegacyCrvDlgs.h"
#include "LegacyGdi.h"
#include "LegacyGraphCommands.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QCheckBox>
#include <QComboBox>

using namespace legacy;
using namespace legacytest;

namespace {

using Kind = kv::RecordingUiServices::Kind;

class AkkuGraphTest : public GraphFixture {
protected:
    // Counts only the English box with an exclamation icon; the German text is checked on its own
    // further down.
    int AxisNotActiveBoxes() const
    {
        int n = 0;
        for (const auto& e : kvtest::Ui().EventsOf(Kind::MessageBox))
            if (e.text == "Axis not active" && e.caption == "Error" && e.type == MB_ICONEXCLAMATION)
                ++n;
        return n;
    }
};

TEST_F(AkkuGraphTest, LayoutAtThousandBySixHundred)
{
    Make({QVoltage, QCurrent});
    // The Y axes stand side by side from x = 20, 54 and 55 pixels wide; the plot then runs to 949
    // and the time axis lies under it, from 534 to 567.
    EXPECT_EQ(graph->GetAxis(1)->GetRect(), (LRect{20, 83, 74, 534}));
    EXPECT_EQ(graph->GetAxis(2)->GetRect(), (LRect{74, 83, 129, 534}));
    EXPECT_EQ(graph->GetPlotRect(), (LRect{129, 83, 949, 534}));
    EXPECT_EQ(graph->GetAxis(0)->GetRect(), (LRect{129, 534, 949, 567}));
    // A Y axis's pixel length is its height less 12: 534 − 83 − 12 = 439.
    EXPECT_EQ(graph->GetAxis(1)->GetPixelLength(), 534 - 83 - 12);

    // A hidden axis keeps an empty rectangle at its slot; the next one moves left.
    graph->GetAxis(1)->SetVisible(false);
    graph->Layout(1000, 600);
    // The hidden axis keeps a zero-width rectangle at x = 20, so axis 2 and the plot move left by
    // one axis width.
    EXPECT_EQ(graph->GetAxis(1)->GetRect(), (LRect{20, 83, 20, 534}));
    EXPECT_EQ(graph->GetAxis(2)->GetRect(), (LRect{20, 83, 74, 534}));
    EXPECT_EQ(graph->GetPlotRect().left, 74);

    // Without Y axes the plot starts at L - O2 + O1 + 1.
    Make({});
    EXPECT_EQ(graph->GetPlotRect(), (LRect{20, 83, 949, 534}));
    // Without shown quantities only the time axis at slot 0 exists; slots 1 to 13 stay empty.
    EXPECT_EQ(graph->GetAxisCount(), 14);
    for (int i = 1; i < 14; ++i)
        EXPECT_EQ(graph->GetAxis(i), nullptr);
}

TEST_F(AkkuGraphTest, AxesAreColouredByPositionOrByQuantity)
{
    Make({QTemperature, QCells});
    // By default colours go by position: the time axis takes colour 0 and the Y axes 1 and 2 in
    // order, whatever their quantities.
    EXPECT_EQ(graph->GetAxis(0)->GetColor(), GraphColors[0]);
    EXPECT_EQ(graph->GetAxis(QTemperature)->GetColor(), GraphColors[1]);
    EXPECT_EQ(graph->GetAxis(QCells)->GetColor(), GraphColors[2]);
    EXPECT_EQ(graph->GetAxis(0)->GetTitle(), "Time Axis");
    EXPECT_EQ(graph->GetAxis(QCells)->GetTitle(), "Axis Y");

    LanguageGerman = 1;
    // With the last argument false, each axis takes the colour at its quantity's index instead,
    // and the titles follow the German flag.
    Make({QTemperature, QCells}, 1, true, 250.0, false);
    EXPECT_EQ(graph->GetAxis(QTemperature)->GetColor(), GraphColors[QTemperature]);
    EXPECT_EQ(graph->GetAxis(QCells)->GetColor(), GraphColors[QCells]);
    EXPECT_EQ(graph->GetAxis(0)->GetTitle(), "Zeit-Achse");
    EXPECT_EQ(graph->GetAxis(QCells)->GetTitle(), "Y-Achse");
}

TEST_F(AkkuGraphTest, CellValuesBelowUcMinDoNotRangeTheCellAxis)
{
    // UcMin is set to 250.0 here.
    Make({QCells}, 1, true, 250.0);
    TYAxis& cells = *graph->GetAxis(QCells);
    // The first row feeds only cell 1.
    graph->TakeFirstSample(Row(0, 12000, 1000, {3000, 100, 5000}));
    EXPECT_EQ(cells.GetCollectedMinimum(), 3000);
    EXPECT_EQ(cells.GetCollectedMaximum(), 3000);
    graph->TakeSample(Row(10, 12000, 1000, {0, 249.9, 3100}));
    // Cell values of 0 and 249.9 do not widen the range, but 3100 raises the maximum.
    EXPECT_EQ(cells.GetCollectedMinimum(), 3000) << "0 and 249.9 lie below UcMin";
    EXPECT_EQ(cells.GetCollectedMaximum(), 3100);
    graph->TakeSample(Row(20, 12000, 1000, {-5, NoValueD, 3050}));
    // -5 is collected, so only values from 0 up to below UcMin are left out; NoValueD adds
    // nothing.
    EXPECT_EQ(cells.GetCollectedMinimum(), -5) << "a negative value is taken";
}

TEST_F(AkkuGraphTest, CheckRescaleMarksARedrawOnlyWithAWindow)
{
    Make({QVoltage});
    graph->TakeFirstSample(Row(0, 3000, 1000));
    graph->TakeSample(Row(1, 4000, 1000));
    // 4000 lies beyond the scale built from 3000, so CheckRescale marks a redraw and invalidates
    // the plot rectangle.
    graph->CheckRescale();
    EXPECT_TRUE(graph->IsRedrawPending());
    ASSERT_FALSE(window.rects.empty());
    EXPECT_EQ(window.rects.back().first, graph->GetPlotRect());
    QImage image(1000, 600, QImage::Format_RGB32);
    QPainter dc(&image);
    graph->DrawFrame(dc, 0);
    dc.end();
    // Drawing a frame clears the pending redraw.
    EXPECT_FALSE(graph->IsRedrawPending());
    graph->TakeSample(Row(2, 3500, 1000));
    graph->CheckRescale();
    EXPECT_FALSE(graph->IsRedrawPending()) << "a value inside the scale";

    Make({QVoltage}, 1, false);
    graph->TakeFirstSample(Row(0, 12000, 1000));
    graph->CheckRescale();
    // Without a window, no redraw is ever marked.
    EXPECT_FALSE(graph->IsRedrawPending());
}

TEST_F(AkkuGraphTest, DeleteThenHideReportsAxisNotActive)
{
    Make({QVoltage, QCurrent});
    graph->SetCurrentAxis(1);
    // Deleting empties the slot, and the next layout moves axis 2 into its place.
    EXPECT_TRUE(graph->CurrentAxisCommand(CM_AXIS_DELETE));
    EXPECT_EQ(graph->GetAxis(1), nullptr);
    graph->Layout(1000, 600);
    EXPECT_EQ(graph->GetAxis(2)->GetRect(), (LRect{20, 83, 74, 534}));
    EXPECT_EQ(AxisNotActiveBoxes(), 0);

    // Hiding an empty slot gives the "Axis not active" box and one exclamation beep.
    graph->CurrentAxisCommand(CM_AXIS_HIDE);
    EXPECT_EQ(AxisNotActiveBoxes(), 1);
    const auto beeps = kvtest::Ui().EventsOf(Kind::Beep);
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].type, MB_ICONEXCLAMATION);
    // The other commands on an empty slot do nothing.
    graph->CurrentAxisCommand(CM_AXIS_FIT);
    EXPECT_EQ(AxisNotActiveBoxes(), 1);
    // The quantity is still shown: the next CreateAxes makes the axis again.
    graph->CreateAxes();
    ASSERT_NE(graph->GetAxis(1), nullptr);

    LanguageGerman = 1;
    graph->SetCurrentAxis(QTemperature);
    kvtest::Ui().Clear();
    graph->CurrentAxisCommand(CM_AXIS_DELETE);
    const auto boxes = kvtest::Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Achse nicht aktiv");
    EXPECT_EQ(boxes[0].caption, "Fehler");

    // Nothing is shown without a window.
    Make({QVoltage}, 1, false);
    graph->SetCurrentAxis(QCurrent);
    kvtest::Ui().Clear();
    // Without a window, not even the box or beep is recorded.
    graph->CurrentAxisCommand(CM_AXIS_HIDE);
    EXPECT_EQ(kvtest::Ui().Events().size(), 0u);
}

TEST_F(AkkuGraphTest, CurrentAxisCommandsActOnTheCurrentSlotModuloCount)
{
    Make({QVoltage, QCurrent});
    // 16 is taken modulo the 14 slots, so the commands act on slot 2.
    graph->SetCurrentAxis(14 + 2);
    graph->CurrentAxisCommand(CM_AXIS_RANGE_A);
    EXPECT_EQ(graph->GetAxis(2)->GetRangeMode(), AxisRangeA);
    graph->CurrentAxisCommand(CM_AXIS_GRID);
    EXPECT_TRUE(graph->GetAxis(2)->HasGrid());
    ASSERT_FALSE(window.rects.empty());
    // Each grid toggle invalidates the plot rectangle; the flag in the pair is false when the grid
    // is added and true when it is taken away.
    EXPECT_EQ(window.rects.back(), std::make_pair(graph->GetPlotRect(), false));
    graph->CurrentAxisCommand(CM_AXIS_GRID);
    EXPECT_EQ(window.rects.back(), std::make_pair(graph->GetPlotRect(), true));
    EXPECT_FALSE(graph->CurrentAxisCommand(CM_AXIS_INFO)) << "Info belongs to the view";
}

TEST_F(AkkuGraphTest, HideAllButOneKeepsTimeAndTheFirstYAxis)
{
    Make({QVoltage});
    // With a single Y axis, that axis stays visible.
    graph->HideAllButOneAxis();
    EXPECT_TRUE(graph->GetAxis(0)->IsVisible());
    EXPECT_TRUE(graph->GetAxis(1)->IsVisible());

    Make({QVoltage, QCurrent, QTemperature});
    graph->HideAllButOneAxis();
    EXPECT_TRUE(graph->GetAxis(0)->IsVisible());
    EXPECT_TRUE(graph->GetAxis(QVoltage)->IsVisible());
    EXPECT_FALSE(graph->GetAxis(QCurrent)->IsVisible());
    EXPECT_FALSE(graph->GetAxis(QTemperature)->IsVisible());
    graph->ShowAllAxes();
    EXPECT_TRUE(graph->GetAxis(QTemperature)->IsVisible());
}

TEST_F(AkkuGraphTest, SelectCurvesShowsMovrakOnlyForPackOne)
{
    for (int pack : {1, 2, 3}) {
        SCOPED_TRACE(pack);
        Make({QVoltage}, pack);
        // The answer ticks box 2 and box 11 before the dialog is accepted.
        Modal().QueueAccept([](QDialog& d) {
            auto& dialog = dynamic_cast<TCrvSelDlg&>(d);
            dialog.CheckBox(2)->setChecked(true);   // current
            // The Movrak box is hidden for packs 2 and 3 but keeps its state.
            dialog.CheckBox(11)->setChecked(true);
        });
        graph->SelectCurves(pack);
        EXPECT_NE(graph->GetAxis(QCurrent), nullptr);
        for (int q : {QMovrakUc12, QMovrakUmin, QMovrakImax})
            EXPECT_EQ(graph->GetAxis(q) != nullptr, pack == 1) << q;
        EXPECT_EQ(graph->GetSelection().checks[1], 1);
    }
    // Unticking keeps an existing axis.
    Make({QVoltage, QCurrent});
    Modal().QueueAccept([](QDialog& d) { dynamic_cast<TCrvSelDlg&>(d).CheckBox(2)->setChecked(false); });
    graph->SelectCurves(1);
    EXPECT_NE(graph->GetAxis(QCurrent), nullptr);
    // Unticking keeps the axis but marks its quantity as not shown.
    EXPECT_EQ(units[QCurrent].shown, 0);
    // Cancel changes nothing; without a window no dialog runs.
    Modal().Queue([](QDialog&) { return int(QDialog::Rejected); });
    graph->SelectCurves(1);
    Make({QVoltage}, 1, false);
    graph->SelectCurves(1);
    // Five dialogs in all: three packs, the untick and the cancel; the windowless graph shows
    // none.
    EXPECT_EQ(Modal().Shown().size(), 5u);
}

TEST_F(AkkuGraphTest, SetAllRangesAppliesOneRangeEverywhere)
{
    Make({QVoltage, QCurrent, QCapacity});
    FeedAll({Row(0, 3000, 500), Row(60, 3500, 600)});
    graph->SetAllRanges(1);
    EXPECT_EQ(graph->GetAxis(QVoltage)->GetRangeMode(), AxisRangeA);
    // Range A on the voltage axis ends at 6000.
    EXPECT_EQ(graph->GetAxis(QVoltage)->GetDisplayMaximum(), 6000);
    // Range A of capacity is undefined: with values collected it stays fitted.
    EXPECT_EQ(graph->GetAxis(QCapacity)->GetRangeMode(), AxisFit);
    for (int32_t r : graph->GetSelection().rangeIndex)
        EXPECT_EQ(r, 1);
    // The capacity axis stays fitted, so not every axis uses range 1.
    EXPECT_FALSE(graph->AllAxesUseRange(1));
    graph->SetAllRanges(0);
    EXPECT_TRUE(graph->AllAxesUseRange(0));
    EXPECT_EQ(MenuLines(graph->BuildMenu()),
              (std::vector<std::string>{"12601 Add Pack&1...", "12604 &Hide all-1 Y-Axis",
                                        "12605 A&ll Y-Axis visible", "12611 Fi&t\tCtrl+A [x]",
                                        "12612 Range&A\tCtrl+Shift+A", "12613 Range&B\tCtrl+Shift+B",
                                        "12614 Range&C\tCtrl+Shift+C", "12615 Range&D\tCtrl+Shift+D",
                                        "12616 Range&E\tCtrl+Shift+E", "12617 Range&F\tCtrl+Shift+F",
                                        "12618 &Properties..."}));
    Make({QVoltage}, 3);
    // The first menu item names the graph's pack.
    EXPECT_EQ(MenuLines(graph->BuildMenu()).front(), "12603 Add Pack&3...");
}

TEST_F(AkkuGraphTest, PropertiesApplyTheRangesAndMayStoreThemAsDefault)
{
    Make({QVoltage, QCurrent, QMovrakUmin, QMovrakImax});
    FeedAll({Row(0, 3000, 500), Row(60, 3500, 600)});
    graph->GetAxis(QMovrakUmin)->SetRangeMode(AxisUser);
    graph->GetAxis(QMovrakImax)->SelectRange(1);
    Modal().QueueAccept([](QDialog& d) {
        auto& dialog = dynamic_cast<TCrvDesDlg&>(d);
        EXPECT_TRUE(dialog.DefaultBox()->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.DefaultBox()->isChecked());
        // List index 2 maps to mode AxisRangeA + 1, which ends the voltage axis at 7000.
        dialog.RangeList(QVoltage)->setCurrentIndex(2);
        dialog.DefaultBox()->setChecked(true);
    });
    graph->CmProperties();
    EXPECT_EQ(graph->GetAxis(QVoltage)->GetRangeMode(), AxisRangeA + 1);
    EXPECT_EQ(graph->GetAxis(QVoltage)->GetDisplayMaximum(), 7000);
    EXPECT_EQ(graph->GetAxis(QCurrent)->GetRangeMode(), AxisFit);
    // The two rows behind the twelve curve rows keep their ranges.
    EXPECT_EQ(graph->GetAxis(QMovrakUmin)->GetRangeMode(), AxisUser);
    EXPECT_EQ(graph->GetAxis(QMovrakImax)->GetRangeMode(), AxisRangeA + 1);
    EXPECT_EQ(graph->GetSelection().rangeIndex[QVoltage], 2);
    // With the default box ticked, the selection is stored in CurrentCurveSelections[0] as well.
    EXPECT_EQ(CurrentCurveSelections[0].rangeIndex[QVoltage], 2);

    // Without the default box the stored selection stays.
    Modal().QueueAccept([](QDialog& d) { dynamic_cast<TCrvDesDlg&>(d).RangeList(QVoltage)->setCurrentIndex(1); });
    graph->CmProperties();
    EXPECT_EQ(graph->GetSelection().rangeIndex[QVoltage], 1);
    // Without it, only the graph's selection changes and the stored 2 stays.
    EXPECT_EQ(CurrentCurveSelections[0].rangeIndex[QVoltage], 2);
}

TEST_F(AkkuGraphTest, HighlightingAnAbsentAxisClearsItsFlag)
{
    Make({QVoltage});
    THelp flags;
    flags.flags[1] = 1;
    flags.flags[3] = 1;   // voltage axis
    graph->SetHighlight(flags, true, 3);
    // The highlight is the menu colour, or the light 3D colour when the menu and window colours
    // are the same.
    COLORREF highlight = MenuColor() == WindowColor() ? Light3DColor() : MenuColor();
    EXPECT_EQ(graph->GetBkColor(), highlight);
    EXPECT_EQ(graph->GetAxis(QVoltage)->GetBkColor(), highlight);
    EXPECT_EQ(graph->GetAxis(0)->GetBkColor(), WindowColor());

    flags.flags[6] = 1;   // energy: there is no energy axis
    graph->SetHighlight(flags, true, 6);
    // The flag of a quantity without an axis is cleared and the "Axis not active" box shown; the
    // voltage highlight stays.
    EXPECT_EQ(flags.flags[6], 0);
    EXPECT_EQ(AxisNotActiveBoxes(), 1);
    EXPECT_EQ(graph->GetAxis(QVoltage)->GetBkColor(), highlight);
}

TEST_F(AkkuGraphTest, RightClicksReachPlotOrAxis)
{
    Make({QVoltage, QCurrent});
    window.menuAnswer = CM_AXIS_FIT;
    // x = 90 lies in the second Y axis (74 to 129), so the current axis becomes QCurrent.
    EXPECT_TRUE(graph->HitRightButton(QPoint(90, 300)));
    EXPECT_EQ(graph->GetCurrentAxis(), QCurrent);
    EXPECT_TRUE(graph->HitRightButton(QPoint(500, 300)));
    EXPECT_EQ(MenuLines(window.menus.back()).back(), "12618 &Properties...");
    EXPECT_TRUE(graph->HitRightButton(QPoint(500, 550)));
    EXPECT_EQ(graph->GetCurrentAxis(), QTimeAxis);
    // A click outside the plot and all axes is not taken and opens no menu, leaving three menus.
    EXPECT_FALSE(graph->HitRightButton(QPoint(980, 20)));
    EXPECT_EQ(window.menus.size(), 3u);
}

TEST_F(AkkuGraphTest, PointerOverPlotAxesAndElsewhere)
{
    Make({QVoltage});
    window.infoOn = true;
    EXPECT_TRUE(graph->HitMouseMove(QPoint(500, 300)));
    EXPECT_EQ(window.cursor, Qt::CrossCursor);
    // Over an axis the hit returns false, yet the cross cursor stays and one info call is made.
    EXPECT_FALSE(graph->HitMouseMove(QPoint(40, 300)));
    EXPECT_EQ(window.cursor, Qt::CrossCursor) << "the axis shows its value";
    EXPECT_EQ(window.infoCalls, 1);
    EXPECT_FALSE(graph->HitMouseMove(QPoint(990, 590)));
    EXPECT_EQ(window.cursor, Qt::ArrowCursor);
    EXPECT_FALSE(window.caption.has_value());

    // A double click in the plot toggles the crosshair while cursor info is on.
    graph->HitDoubleClick(QPoint(500, 300));
    EXPECT_TRUE(graph->GetCrosshair());
    window.infoOn = false;
    graph->HitDoubleClick(QPoint(500, 300));
    // With cursor info off, a double click leaves the crosshair as it was.
    EXPECT_TRUE(graph->GetCrosshair());

    // Dragging along an axis zooms it into a user range.
    FeedAll({Row(0, 3000, 500), Row(60, 4000, 600)});
    graph->HitLeftButtonDown(QPoint(40, 450));
    graph->HitMouseMove(QPoint(40, 150));
    // Dragging along the voltage axis from y = 450 to y = 150 switches it to a user range.
    graph->HitLeftButtonUp(QPoint(40, 150));
    EXPECT_EQ(graph->GetAxis(QVoltage)->GetRangeMode(), AxisUser);
}

} // namespace
