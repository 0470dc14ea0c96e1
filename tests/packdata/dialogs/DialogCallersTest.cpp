// The graph dialogs opened by their callers, as a user works them: each
// dialog runs through the UI seam, a script fills its controls and presses
// OK or Cancel, and the caller's object changes only on OK.
#include "../views/ViewFixture.h"

#include "AkkuGraph.h"
#include "AxisDefinition.h"
#include "CellColorDlg.h"
#include "ColorButton.h"
#include "CrvDesSheet.h"
#include "CrvInfoDlg.h"
#include "DefaultDialogs.h"
#include "DialogFixture.h"
#include "DocView.h"
#include "GraphDrawModeDlg.h"
#include "InputTextDlg.h"
#include "LimitedTextEdit.h"
#include "MinMaxDlg.h"
#include "NormDlg.h"
#include "PenSizeDlg.h"
#include "Profile.h"
#include "TessarinView.h"
#include "UCLevelDlg.h"
#include "UpDownEdit.h"
#include "YAxis.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <cstring>
#include <functional>

using dialogtest::PressOk;
using Kind = kv::RecordingUiServices::Kind;

namespace {

// Queues a script for the next dialog, which must be of type D.
template <class D>
void Script(std::function<bool(D&)> work)
{
    kvtest::Ui().QueueModal([work](QDialog& dialog) {
        auto* typed = dynamic_cast<D*>(&dialog);
        EXPECT_NE(typed, nullptr) << "another dialog came: " << dialog.objectName().toStdString();
        if (!typed)
            return int(QDialog::Rejected);
        if (!work(*typed)) {
            dialog.reject();
            return int(QDialog::Rejected);
        }
        return int(dialog.result());
    });
}

class ViewCallers : public viewfix::ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        doc = NewDoc();
        for (int r = 0; r < 30; ++r)
            doc->AddRecord(viewfix::Record(r, 3000 + 40 * r, 2000, {3500, 3600, 3700, 3800}));
        std::strcpy(doc->GetHeader()->GetTextBuffer(1), "Top text");
        doc->CommitHeader(0);
        view = std::make_unique<CTessarinView>();
        doc->AddView(view.get());
        view->OnInitialUpdate();
        view->Widget()->resize(QSize(900, 600));
        view->Widget()->show();
        QApplication::processEvents();
        view->UpdateNow();
    }
    void TearDown() override
    {
        view.reset();
        doc.reset();
        ViewFixture::TearDown();
    }
    std::unique_ptr<CTessarinDoc> doc;
    std::unique_ptr<CTessarinView> view;
};

TEST_F(ViewCallers, InfoStoresTheCommentsOnOkOnly)
{
    Script<CCrvInfoDlg>([](CCrvInfoDlg& d) {
        d.CommentEdit(1)->setPlainText(QStringLiteral("never"));
        return false;
    });
    EXPECT_TRUE(view->OnCmdMsg(ID_AXIS_INFO, nullptr));
    EXPECT_STREQ(doc->GetHeader()->GetTextBuffer(1), "Top text");

    Script<CCrvInfoDlg>([](CCrvInfoDlg& d) {
        EXPECT_EQ(d.CommentEdit(1)->toPlainText(), QStringLiteral("Top text"));
        d.CommentEdit(1)->setPlainText(QStringLiteral("Charged at 20 °C"));
        return PressOk(d);
    });
    view->OnCmdMsg(ID_AXIS_INFO, nullptr);
    EXPECT_STREQ(doc->GetHeader()->GetTextBuffer(1), "Charged at 20 \xB0" "C");
}

TEST_F(ViewCallers, StandardizeTakesTheCellNumberAndZeroSwitchesOff)
{
    view->GetGraph()->SetSelectedAxis(1);
    Script<CNormDlg>([](CNormDlg& d) {
        EXPECT_EQ(d.Edit()->Text(), QStringLiteral("0"));
        d.Edit()->SetText(QStringLiteral("4"));
        return PressOk(d);
    });
    view->OnCmdMsg(ID_AXIS_STANDARDIZE, nullptr);
    EXPECT_DOUBLE_EQ(view->GetGraph()->GetNormalizeFactor(), 0.25);

    Script<CNormDlg>([](CNormDlg& d) {
        EXPECT_EQ(d.Edit()->Text(), QStringLiteral("4"));
        d.Edit()->SetText(QStringLiteral("41"));
        EXPECT_FALSE(PressOk(d)) << "41 is refused";
        d.Edit()->SetText(QStringLiteral("0"));
        return PressOk(d);
    });
    view->OnCmdMsg(ID_AXIS_STANDARDIZE, nullptr);
    EXPECT_DOUBLE_EQ(view->GetGraph()->GetNormalizeFactor(), 0.0);
}

TEST_F(ViewCallers, CellColorShowsTheCellsOfThePackUnderTheCommandsTexts)
{
    dialogtest::ScriptedColors chooser;
    chooser.answers = {RGB(1, 2, 3)};
    Script<CCellColorDlg>([](CCellColorDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Cell Colors"));
        EXPECT_EQ(d.Button(0)->text(), QStringLiteral("Cell &1"));
        EXPECT_TRUE(d.Button(13)->isVisibleTo(&d));
        EXPECT_FALSE(d.Button(14)->isVisibleTo(&d));
        d.Button(2)->click();
        return PressOk(d);
    });
    view->OnCmdMsg(ID_AXIS_CELLCOLOR, nullptr);
    EXPECT_EQ(view->GetGraph()->GetCellColor(2), RGB(1, 2, 3));
    EXPECT_EQ(view->GetCellLabel(2)->GetColor(), RGB(1, 2, 3));
}

TEST_F(ViewCallers, AxisMinMaxSetsAManualScaleInDisplayedUnits)
{
    view->GetGraph()->SetSelectedAxis(1);
    CYAxis* voltage = view->GetGraph()->GetAxis(1);
    ASSERT_NE(voltage, nullptr);
    Script<CMinMaxDlg>([](CMinMaxDlg& d) {
        EXPECT_FALSE(d.RangeViewCombo()->isVisibleTo(&d));
        d.MaximumEdit()->setText(QStringLiteral("2"));
        d.MinimumEdit()->setText(QStringLiteral("4,5"));
        return PressOk(d);
    });
    view->OnCmdMsg(ID_AXIS_MINMAX, nullptr);
    EXPECT_DOUBLE_EQ(voltage->GetLow(), 2000.0);
    EXPECT_DOUBLE_EQ(voltage->GetHigh(), 4500.0);
}

TEST_F(ViewCallers, PropertiesChooseTheRangesAndMayMakeThemTheDefault)
{
    const int before = CurrentCurveSelections[0].rangeIndices[1];
    Script<CCrvDesSheet>([](CCrvDesSheet& d) {
        EXPECT_TRUE(d.Page()->DefaultBox()->isVisibleTo(&d));
        d.Page()->Combo(1)->setCurrentIndex(2);
        return PressOk(d);
    });
    view->OnCmdMsg(ID_GRAPH_PROPERTIES, nullptr);
    EXPECT_EQ(view->GetGraph()->GetAxis(1)->GetMode(), RangeIndexModes[2]);
    EXPECT_EQ(CurrentCurveSelections[0].rangeIndices[1], before) << "not as default";

    Script<CCrvDesSheet>([](CCrvDesSheet& d) {
        d.Page()->Combo(1)->setCurrentIndex(3);
        d.Page()->DefaultBox()->setChecked(true);
        return PressOk(d);
    });
    view->OnCmdMsg(ID_GRAPH_PROPERTIES, nullptr);
    EXPECT_EQ(CurrentCurveSelections[0].rangeIndices[1], 3);
}

TEST_F(ViewCallers, ATextItemTakesTheEnteredTextAsLatin1)
{
    Script<CInputTextDlg>([](CInputTextDlg& d) {
        EXPECT_EQ(d.Edit()->toPlainText(), QStringLiteral("Top text"));
        d.Edit()->setPlainText(QStringLiteral("Zellen 5 € ä"));
        return PressOk(d);
    });
    const LRect top = view->GetTopText()->GetRect();
    view->OnLButtonDblClk(QPoint((top.left + top.right) / 2, (top.top + top.bottom) / 2));
    EXPECT_STREQ(doc->GetHeader()->GetTextBuffer(1), "Zellen 5 ? \xE4");
}

// The frame's dialogs on the defaults of new diagrams.
class DefaultCallers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kvtest::Ui().Clear();
        kv::Profile::DeleteRoot("KvDefaultDialogs");
        kv::Profile::Current().SetRegistryKey("KvDefaultDialogs", "Corvane");
        kv::BindProcessWideSettings(kv::ProgramVariant::Corvane(), false, DiagramCurveColors.data(),
                                    DiagramCellColors.data());
        AxisDefinitionTable = DefaultAxisDefinitions();
        ResetCurveSelections();
    }
    void TearDown() override
    {
        AxisDefinitionTable = DefaultAxisDefinitions();
        ResetDiagramColorTables();
        ResetCurveSelections();
        kv::Profile::DeleteRoot("KvDefaultDialogs");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
};

TEST_F(DefaultCallers, EditingARangeAndCancellingKeepsTheLimitsButNotTheChoice)
{
    CurrentCurveSelections[0].rangeIndices[1] = 1;
    const AxisRange old = AxisDefinitionTable[1].ranges[1];
    Script<CCrvDesSheet>([](CCrvDesSheet& d) {
        CCrvDesPage& page = *d.Page();
        EXPECT_FALSE(page.DefaultBox()->isVisibleTo(&d));
        EXPECT_FALSE(page.EditButton(0)->isEnabled()) << "a Fit row has no Edit";
        page.Combo(1)->setCurrentIndex(2);
        Script<CMinMaxDlg>([](CMinMaxDlg& m) {
            EXPECT_TRUE(m.RangeViewCombo()->isVisibleTo(&m));
            m.MaximumEdit()->setText(QStringLiteral("30"));
            m.MinimumEdit()->setText(QStringLiteral("10"));
            m.RangeViewCombo()->setCurrentIndex(2);
            return PressOk(m);
        });
        page.EditButton(1)->click();
        EXPECT_EQ(page.Combo(1)->currentIndex(), 2);
        EXPECT_TRUE(page.Combo(1)->currentText().startsWith(QStringLiteral("Range B: 10 - 30 ")));
        EXPECT_TRUE(page.Combo(1)->currentText().endsWith(QStringLiteral("(No Change)")));
        return false; // Cancel
    });
    EXPECT_FALSE(EditDefaultRanges(0, nullptr));
    EXPECT_EQ(CurrentCurveSelections[0].rangeIndices[1], 1);
    const AxisRange& now = AxisDefinitionTable[1].ranges[1];
    EXPECT_DOUBLE_EQ(now.min, 10.0);
    EXPECT_DOUBLE_EQ(now.max, 30.0);
    EXPECT_EQ(now.set, 2);
    EXPECT_NE(old.max, now.max);

    Script<CCrvDesSheet>([](CCrvDesSheet& d) {
        d.Page()->Combo(1)->setCurrentIndex(4);
        return PressOk(d);
    });
    EXPECT_TRUE(EditDefaultRanges(0, nullptr));
    EXPECT_EQ(CurrentCurveSelections[0].rangeIndices[1], 4);
}

TEST_F(DefaultCallers, CurveColorsWriteTheTableAndTheColourList)
{
    dialogtest::ScriptedColors chooser;
    chooser.answers = {RGB(7, 8, 9)};
    Script<CCellColorDlg>([](CCellColorDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Graph Colors"));
        EXPECT_EQ(d.Button(0)->text(), QStringLiteral("Axis &0")) << "the list's names";
        EXPECT_TRUE(d.Button(20)->isVisibleTo(&d));
        d.Button(20)->click();
        return PressOk(d);
    });
    EXPECT_TRUE(EditDefaultCurveColors(nullptr));
    EXPECT_EQ(DiagramCurveColors[20], RGB(7, 8, 9));
    EXPECT_EQ(CurveColorList[20]->GetColor(), RGB(7, 8, 9));

    Script<CCellColorDlg>([](CCellColorDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Cell Colors"));
        EXPECT_FALSE(d.Button(14)->isVisibleTo(&d));
        d.Button(0)->SetColor(RGB(1, 1, 1));
        return false;
    });
    const COLORREF cell = DiagramCellColors[0];
    EXPECT_FALSE(EditDefaultCellColors(nullptr));
    EXPECT_EQ(DiagramCellColors[0], cell);
}

TEST_F(DefaultCallers, PenSizesThresholdAndDrawMode)
{
    Script<CPenSizeDlg>([](CPenSizeDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Pensize"));
        EXPECT_EQ(d.ShownRows(), 20);
        d.Edit(19)->SetText(QStringLiteral("4"));
        return PressOk(d);
    });
    EXPECT_TRUE(EditDefaultCurvePenSizes(nullptr));
    EXPECT_EQ(DiagramCurvePenSizes[19], 4);

    Script<CPenSizeDlg>([](CPenSizeDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Pensize Cells"));
        EXPECT_EQ(d.ShownRows(), 14);
        d.Edit(13)->SetText(QStringLiteral("3"));
        return PressOk(d);
    });
    EXPECT_TRUE(EditDefaultCellPenSizes(nullptr));
    EXPECT_EQ(DiagramCellPenSizes[13], 3);

    const double threshold = UcellMinSetting.GetValue();
    Script<CUCLevelDlg>([](CUCLevelDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Threshold voltage cell"));
        d.Edit()->SetText(QStringLiteral("1200"));
        return PressOk(d);
    });
    EXPECT_TRUE(EditCellThreshold(nullptr));
    EXPECT_EQ(UcellMinSetting.GetValue(), 999.0);
    UcellMinSetting.SetValue(threshold);
}

// A view that counts its updates.
struct CountingView : CView {
    void OnUpdate(CView*, LPARAM, CObject*) override { ++updates; }
    int updates = 0;
};

TEST_F(DefaultCallers, ANewDrawModeRedrawsEveryPackViewOnce)
{
    CWinApp app("Corvane");
    auto* packs = new CMultiDocTemplate(130, nullptr, nullptr, nullptr);
    auto* others = new CMultiDocTemplate(134, nullptr, nullptr, nullptr);
    app.AddDocTemplate(packs);
    app.AddDocTemplate(others);
    CTessarinDoc first, second;
    CDocument online;
    CountingView a, b, c, d;
    for (CDocument* doc : {static_cast<CDocument*>(&first), static_cast<CDocument*>(&second)}) {
        doc->m_bAutoDelete = false;
        packs->AddDocument(doc);
    }
    online.m_bAutoDelete = false;
    others->AddDocument(&online);
    first.AddView(&a);
    first.AddView(&b);
    second.AddView(&c);
    online.AddView(&d);

    const int mode = GraphDrawModeSetting.GetValue();
    const int other = mode == GraphDrawModeSetting.GetMax() ? GraphDrawModeSetting.GetMin() : mode + 1;
    Script<CGraphDrawModeDlg>([other](CGraphDrawModeDlg& dlg) {
        dlg.Slider()->setValue(other);
        return false;
    });
    EXPECT_FALSE(EditGraphDrawMode(nullptr));
    EXPECT_EQ(a.updates + b.updates + c.updates, 0);
    Script<CGraphDrawModeDlg>([other](CGraphDrawModeDlg& dlg) {
        dlg.Slider()->setValue(other);
        return PressOk(dlg);
    });
    EXPECT_TRUE(EditGraphDrawMode(nullptr));
    EXPECT_EQ(GraphDrawModeSetting.GetValue(), other);
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 1);
    EXPECT_EQ(c.updates, 1);
    EXPECT_EQ(d.updates, 0) << "not a pack document";
    GraphDrawModeSetting.SetValue(mode);

    for (CDocument* doc : {static_cast<CDocument*>(&first), static_cast<CDocument*>(&second)}) {
        doc->RemoveView(doc == &first ? static_cast<CView*>(&a) : static_cast<CView*>(&c));
        packs->RemoveDocument(doc);
    }
    first.RemoveView(&b);
    online.RemoveView(&d);
    others->RemoveDocument(&online);
}

} // namespace
