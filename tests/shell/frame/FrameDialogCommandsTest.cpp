// The frame's dialog commands as a user works them: each command opens its
// dialog through the UI seam, a script works the controls and presses OK or
// Cancel, and what the command edits changes only on OK.
#include "CommandFrameFixture.h"
#include "../../packdata/dialogs/DialogFixture.h"

#include "AxisDefinition.h"
#include "CellColorDlg.h"
#include "ChkUpdSheet.h"
#include "ColorButton.h"
#include "CrvDesSheet.h"
#include "DocView.h"
#include "GraphDrawModeDlg.h"
#include "MinMaxDlg.h"
#include "OptionsPropSheet.h"
#include "PenSizeDlg.h"
#include "ProgramVariant.h"
#include "ResourcesPage.h"
#include "SettingsPage.h"
#include "ShellCommandIds.h"
#include "Strings.h"
#include "UCLevelDlg.h"
#include "UpDownEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <functional>

namespace {

using dialogtest::PressOk;
using dialogtest::Script;
using kvtest::CommandFrameTest;
using kvtest::Kind;
using kvtest::Ui;

// What these commands edit is process-wide: each test starts from the defaults
// and leaves them so.
class FrameDialogCommandsTest : public CommandFrameTest
{
protected:
    // The base fixture is set up first; then the axis table is reset to its defaults and the pen
    // tables, threshold and draw mode are recorded so TearDown can put back exactly what this test
    // found.
    void SetUp() override
    {
        CommandFrameTest::SetUp();
        AxisDefinitionTable = DefaultAxisDefinitions();
        curvePens = DiagramCurvePenSizes;
        cellPens = DiagramCellPenSizes;
        threshold = UcellMinSetting.GetValue();
        drawMode = GraphDrawModeSetting.GetValue();
    }
    void TearDown() override
    {
        // The base fixture is torn down before the globals are restored; the colour tables are
        // reset to their defaults rather than copied back, so SetUp keeps no copy of them.
        CommandFrameTest::TearDown();
        AxisDefinitionTable = DefaultAxisDefinitions();
        ResetDiagramColorTables();
        DiagramCurvePenSizes = curvePens;
        DiagramCellPenSizes = cellPens;
        UcellMinSetting.SetValue(threshold);
        GraphDrawModeSetting.SetValue(drawMode);
    }
    // Assigning DiagramCurvePenSizes and DiagramCellPenSizes into these copies needs the same
    // std::array length, so 20 and 14 must match the two pen tables.
    std::array<int, 20> curvePens{};
    std::array<int, 14> cellPens{};
    double threshold = 0;
    int drawMode = 0;
};

TEST_F(FrameDialogCommandsTest, RangeEditThenCancelKeepsTheNewLimitsAndTheOldChoice)
{
    MakeFrame();
    // Output 0 starts on range index 1 for axis 1, so the cancelled run below can show that this
    // choice survives.
    CurrentCurveSelections[0].rangeIndices[1] = 1;
    const AxisRange old = AxisDefinitionTable[1].ranges[1];
    Script<CCrvDesSheet>([](CCrvDesSheet& d) {
        CCrvDesPage& page = *d.Page();
        EXPECT_FALSE(page.DefaultBox()->isVisibleTo(&d));
        EXPECT_FALSE(page.EditButton(0)->isEnabled()) << "a Fit row has no Edit";
        // The combo is moved before Edit is clicked so that its row's Edit button is the one
        // enabled and opens the min/max dialog.
        page.Combo(1)->setCurrentIndex(2);
        // The min/max script is queued inside the sheet's script because the nested dialog only
        // opens when Edit is clicked below; range view index 2 is what later appears as set 2.
        Script<CMinMaxDlg>([](CMinMaxDlg& m) {
            m.MaximumEdit()->setText(QStringLiteral("30"));
            m.MinimumEdit()->setText(QStringLiteral("10"));
            m.RangeViewCombo()->setCurrentIndex(2);
            return PressOk(m);
        });
        page.EditButton(1)->click();
        EXPECT_TRUE(page.Combo(1)->currentText().startsWith(QStringLiteral("Range B: 10 - 30 ")));
        EXPECT_TRUE(page.Combo(1)->currentText().endsWith(QStringLiteral("(No Change)")));
        // Returning false cancels the sheet, yet the limits edited through Edit must already be in
        // the axis table.
        return false;
    });
    frame->ExecuteCommand(ID_GRAPH_DESIGN1);
    // Two modals were opened: the sheet and the nested min/max dialog.
    EXPECT_EQ(Ui().CountOf(Kind::Modal), 2);
    EXPECT_EQ(CurrentCurveSelections[0].rangeIndices[1], 1);
    const AxisRange& now = AxisDefinitionTable[1].ranges[1];
    EXPECT_DOUBLE_EQ(now.min, 10.0);
    EXPECT_DOUBLE_EQ(now.max, 30.0);
    EXPECT_EQ(now.set, 2);
    // Guards the test itself: the default maximum must differ from 30, or the checks above would
    // pass without any edit.
    EXPECT_NE(old.max, now.max);

    Script<CCrvDesSheet>([](CCrvDesSheet& d) {
        // On OK the chosen combo index is stored as output 0's range index for axis 1.
        d.Page()->Combo(1)->setCurrentIndex(4);
        return PressOk(d);
    });
    frame->ExecuteCommand(ID_GRAPH_DESIGN1);
    EXPECT_EQ(CurrentCurveSelections[0].rangeIndices[1], 4);
    EXPECT_EQ(CurrentCurveSelections[1].rangeIndices[1], 0) << "the other outputs keep theirs";
}

TEST_F(FrameDialogCommandsTest, ColorsWriteTheDiagramTableAndTheColourListOnOkOnly)
{
    MakeFrame();
    // The scripted chooser answers the colour request made when a colour button is clicked, here
    // with the single colour queued in answers.
    dialogtest::ScriptedColors chooser;
    chooser.answers = {RGB(7, 8, 9)};
    Script<CCellColorDlg>([](CCellColorDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Graph Colors"));
        EXPECT_EQ(d.Button(0)->text(), QStringLiteral("Axis &0")) << "the list's names";
        // Button 20 is clicked so that the chooser is asked; its answer lands in slot 20 of both
        // the diagram table and the colour list.
        d.Button(20)->click();
        return PressOk(d);
    });
    frame->ExecuteCommand(ID_COLORS_GRAPH);
    EXPECT_EQ(DiagramCurveColors[20], RGB(7, 8, 9));
    EXPECT_EQ(CurveColorList[20]->GetColor(), RGB(7, 8, 9));

    const COLORREF cell = DiagramCellColors[0];
    Script<CCellColorDlg>([](CCellColorDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Cell Colors"));
        // The colour is set directly on the button and the sheet is cancelled, so neither table
        // may take it.
        d.Button(0)->SetColor(RGB(1, 1, 1));
        return false;
    });
    frame->ExecuteCommand(ID_COLORS_CELL);
    EXPECT_EQ(DiagramCellColors[0], cell);
    EXPECT_EQ(CellColorList[0]->GetColor(), cell);

    Script<CCellColorDlg>([](CCellColorDlg& d) {
        // Button 13 is the last of the 14 cell colours.
        d.Button(13)->SetColor(RGB(1, 2, 3));
        return PressOk(d);
    });
    frame->ExecuteCommand(ID_COLORS_CELL);
    EXPECT_EQ(DiagramCellColors[13], RGB(1, 2, 3));
    EXPECT_EQ(CellColorList[13]->GetColor(), RGB(1, 2, 3));
}

TEST_F(FrameDialogCommandsTest, TessarinBringsTheColourTitlesInEachLanguage)
{
    MakeFrame();
    kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
    // The language index is global, so it is saved here and put back after the loop.
    const int language = kv::LanguageIndex();
    struct Case {
        int language;
        UINT id;
        const char* title;
    };
    const Case cases[] = {
        {0, ID_COLORS_GRAPH, "Graph Colors"},
        {0, ID_COLORS_CELL, "Cell Colors"},
        {1, ID_COLORS_GRAPH, "Diagramm-Farben"},
        {1, ID_COLORS_CELL, "Zellen-Farben"},
    };
    for (const Case& c : cases) {
        kv::SetLanguageIndex(c.language);
        QString title;
        Script<CCellColorDlg>([&title](CCellColorDlg& d) {
            // Only the title is captured; returning false cancels each dialog, so no colours
            // change.
            title = d.windowTitle();
            return false;
        });
        frame->ExecuteCommand(c.id);
        EXPECT_EQ(title, QString::fromUtf8(c.title));
    }
    kv::SetLanguageIndex(language);
}

TEST_F(FrameDialogCommandsTest, LineWidthsAndTheThresholdStoreWhatOkTakes)
{
    MakeFrame();
    Script<CPenSizeDlg>([](CPenSizeDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Pensize"));
        // Labels count from one while the edits count from zero.
        EXPECT_EQ(d.Label(0)->text(), QStringLiteral("Axis &1:"));
        // Edit 19 is the last of the 20 curve pen sizes.
        d.Edit(19)->SetText(QStringLiteral("4"));
        return PressOk(d);
    });
    frame->ExecuteCommand(ID_PENSIZE_GRAPH);
    EXPECT_EQ(DiagramCurvePenSizes[19], 4);

    Script<CPenSizeDlg>([](CPenSizeDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Pensize Cells"));
        d.Edit(13)->SetText(QStringLiteral("3"));
        return PressOk(d);
    });
    frame->ExecuteCommand(ID_PENSIZE_CELL);
    EXPECT_EQ(DiagramCellPenSizes[13], 3);

    // A width outside 1 to 4 is refused with the library's message, and nothing is stored.
    const std::array<int, 14> kept = DiagramCellPenSizes;
    Script<CPenSizeDlg>([](CPenSizeDlg& d) {
        d.Edit(0)->SetText(QStringLiteral("9"));
        // PressOk reports false because validation refuses 9; the script then cancels, so nothing
        // of this run is kept.
        EXPECT_FALSE(PressOk(d));
        return false;
    });
    frame->ExecuteCommand(ID_PENSIZE_CELL);
    EXPECT_EQ(DiagramCellPenSizes, kept);
    // Exactly one message box was raised, by the refused width.
    ASSERT_EQ(Ui().CountOf(Kind::MessageBox), 1);
    EXPECT_EQ(Ui().EventsOf(Kind::MessageBox)[0].text, "Enter an integer between 1 and 4.");

    Script<CUCLevelDlg>([](CUCLevelDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Threshold voltage cell"));
        d.Edit()->SetText(QStringLiteral("1200"));
        return PressOk(d);
    });
    frame->ExecuteCommand(ID_UCELL_LEVEL);
    // The typed 1200 is stored as 999.
    EXPECT_EQ(UcellMinSetting.GetValue(), 999.0);
}

// A view that counts its updates.
struct CountingView : CView {
    // Counts each update notice from the document, so the test can see how many redraws it was
    // sent.
    void OnUpdate(CView*, LPARAM, CObject*) override { ++updates; }
    int updates = 0;
};

TEST_F(FrameDialogCommandsTest, ANewDrawModeRedrawsEveryPackViewOnceAndCancelNone)
{
    MakeFrame();
    CTessarinDoc* first = StartLivePack(1);
    CTessarinDoc* second = StartLivePack(2);
    ASSERT_TRUE(first && second);
    CountingView a, b;
    first->AddView(&a);
    second->AddView(&b);

    const int mode = GraphDrawModeSetting.GetValue();
    // A value other than the current one is chosen, wrapping from the maximum back to the minimum,
    // so the slider always makes a real change; for example, at the maximum it goes to the
    // minimum, otherwise to mode + 1.
    const int other = mode == GraphDrawModeSetting.GetMax() ? GraphDrawModeSetting.GetMin() : mode + 1;
    Script<CGraphDrawModeDlg>([other](CGraphDrawModeDlg& d) {
        d.Slider()->setValue(other);
        return false;
    });
    frame->ExecuteCommand(ID_GRAPH_DRAW_MODE);
    EXPECT_EQ(GraphDrawModeSetting.GetValue(), mode);
    // The cancelled dialog must neither store the mode nor redraw any pack view.
    EXPECT_EQ(a.updates + b.updates, 0);

    Script<CGraphDrawModeDlg>([other](CGraphDrawModeDlg& d) {
        d.Slider()->setValue(other);
        return PressOk(d);
    });
    frame->ExecuteCommand(ID_GRAPH_DRAW_MODE);
    EXPECT_EQ(GraphDrawModeSetting.GetValue(), other);
    // Each pack's view is updated exactly once for one new mode.
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 1);
    // The views live on the stack, so they are taken off their documents before the test returns.
    first->RemoveView(&a);
    second->RemoveView(&b);
}

TEST_F(FrameDialogCommandsTest, OptionsStoreOnOkAndTheResourcesPageRunsTheUpdateCheck)
{
    MakeFrame();
    const int packInfo = PackInfoTimeSecSetting.GetValue();
    Script<COptionsPropSheet>([](COptionsPropSheet& d) {
        // Box 0 toggles the pack-info time setting; cancelling must drop the toggle.
        d.SettingsPage()->Box(0)->click();
        return false;
    });
    frame->ExecuteCommand(ID_OPTIONS);
    EXPECT_EQ(PackInfoTimeSecSetting.GetValue(), packInfo) << "Cancel changes nothing";

    bool wizard = false;
    Script<COptionsPropSheet>([&wizard](COptionsPropSheet& d) {
        d.SettingsPage()->Box(0)->click();
        // Check for Updates on the resources page runs the frame's command,
        // whose wizard opens on top of the sheet.
        Ui().QueueModal([&wizard](QDialog& w) {
            wizard = dynamic_cast<CChkUpdSheet*>(&w) != nullptr;
            return int(QDialog::Rejected);
        });
        d.ResourcesPage()->CheckButton()->click();
        // Once the wizard has closed, the resources page must no longer report itself busy.
        EXPECT_FALSE(d.ResourcesPage()->IsBusy());
        return PressOk(d);
    });
    frame->ExecuteCommand(ID_OPTIONS);
    EXPECT_TRUE(wizard);
    // Box 0 flips the setting between 0 and 1: a nonzero start becomes 0, and 0 becomes 1.
    EXPECT_EQ(PackInfoTimeSecSetting.GetValue(), packInfo ? 0 : 1);
    // TearDown does not restore this setting, so the test puts it back itself.
    PackInfoTimeSecSetting.SetValue(packInfo);
}

} // namespace
