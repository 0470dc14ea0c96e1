// The graph dialogs opened by their callers, as a user works them: each
// dialog runs through the UI seam, a script fills its controls and presses
// OK or Cancel, and the caller's object changes only on OK. The frame's
// callers are tested with the frame's commands.
#include "../views/ViewFixture.h"

#include "AkkuGraph.h"
#include "AxisDefinition.h"
#include "CellColorDlg.h"
#include "ColorButton.h"
#include "CrvDesSheet.h"
#include "CrvInfoDlg.h"
#include "DialogFixture.h"
#include "InputTextDlg.h"
#include "LimitedTextEdit.h"
#include "MinMaxDlg.h"
#include "NormDlg.h"
#include "TessarinView.h"
#include "UpDownEdit.h"
#include "YAxis.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <functional>

using dialogtest::PressOk;
using dialogtest::Script;
using Kind = kv::RecordingUiServices::Kind;

namespace {

// Builds a document with 30 records and "Top text" as header text 1, then adds a Tessarin view to
// it. The view is shown at 900 by 600, events are processed and it is updated at once, so the
// commands and clicks below reach laid-out items.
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
        // The view is destroyed before the document it was added to, and both before the base
        // fixture tears down.
        view.reset();
        doc.reset();
        ViewFixture::TearDown();
    }
    std::unique_ptr<CTessarinDoc> doc;
    std::unique_ptr<CTessarinView> view;
};

// A script that returns false cancels the comment dialog. OnCmdMsg still reports the command as
// handled, and header text 1 stays "Top text".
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
    // The "°" typed in the dialog is stored as the Latin-1 byte 0xB0.
    EXPECT_STREQ(doc->GetHeader()->GetTextBuffer(1), "Charged at 20 \xB0" "C");
}

// Works on the selected axis 1. Cell number 4 gives a normalize factor of 1/4 = 0.25, and the next
// dialog opens at the stored 4. Entering 41 is refused, so PressOk answers false and the dialog
// stays open. Entering 0 switches normalizing off, with factor 0.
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

// The scripted chooser answers the single colour request made by clicking button 2 (Cell 3). OK
// stores that colour both as the graph's cell colour 2 and on the view's cell label 2. Buttons 0
// to 13 are visible, and button 14 is hidden.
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

// Entries are read with a decimal comma and stored scaled by 1000, and the two ends are put in
// order. So the maximum entry 2 becomes the low end 2000, and the minimum entry 4,5 becomes the
// high end 4500. The range view combo is hidden for this axis.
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

// Choosing range index 2 for axis 1 sets that axis's mode to RangeIndexModes[2] but leaves output
// 0's stored selection alone. Only with the default box ticked does the chosen index 3 go into
// CurrentCurveSelections[0].rangeIndices[1].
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

// Double-clicking the centre of the top text opens the text dialog at the current text. On OK the
// text is stored as Latin-1, so "ä" becomes 0xE4 and "€", which Latin-1 lacks, becomes "?".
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

// Enter in the text dialog is its OK, as in a dialog's multi-line edit;
// Ctrl+Enter starts a new line, which the pack keeps as CR LF and the dialog
// shows again as the one line break it was.
TEST_F(ViewCallers, EnterInTheTextDialogIsOkAndCtrlEnterStartsALine)
{
    // Sends a key press and then a release straight to the widget; Return and Enter carry "\r" as
    // their event text.
    auto key = [](QWidget* to, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers, k == Qt::Key_Return || k == Qt::Key_Enter ? "\r" : "");
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, k, modifiers);
        QApplication::sendEvent(to, &release);
    };
    const LRect top = view->GetTopText()->GetRect();
    const QPoint onTop((top.left + top.right) / 2, (top.top + top.bottom) / 2);
    // Both the main Return key and keypad Enter are tried; keypad Enter is sent with
    // KeypadModifier when it is meant as OK.
    for (int enter : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        Script<CInputTextDlg>([&](CInputTextDlg& d) {
            d.show();
            QApplication::processEvents();
            CLimitedTextEdit* edit = d.Edit();
            edit->setFocus();
            edit->selectAll();
            edit->insertPlainText(QStringLiteral("Lipo"));
            // Ctrl+Enter inserts a line break instead of accepting, so the dialog must still be
            // visible.
            key(edit, enter, Qt::ControlModifier);
            EXPECT_TRUE(d.isVisible()) << "Ctrl+Enter is a new line, not OK";
            edit->insertPlainText(QStringLiteral("4S"));
            key(edit, enter, enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(d.result(), int(QDialog::Accepted)) << "Enter is OK";
            EXPECT_FALSE(d.isVisible());
            // Returning true makes Script pass on the dialog's own result, which the Enter press
            // has set to Accepted.
            return true;
        });
        view->OnLButtonDblClk(onTop);
        EXPECT_STREQ(doc->GetHeader()->GetTextBuffer(1), "Lipo\r\n4S") << enter;
    }
    // Reopened, the dialog shows the stored CR LF as a single "\n". Returning false cancels, so
    // the stored text stays as it was.
    Script<CInputTextDlg>([](CInputTextDlg& d) {
        EXPECT_EQ(d.Edit()->toPlainText(), QStringLiteral("Lipo\n4S"));
        return false;
    });
    view->OnLButtonDblClk(onTop);
    EXPECT_STREQ(doc->GetHeader()->GetTextBuffer(1), "Lipo\r\n4S") << "Cancel keeps the text";
}

} // namespace
