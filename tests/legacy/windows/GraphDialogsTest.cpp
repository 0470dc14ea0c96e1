/*
 * Checks the legacy graph dialogs: axis minimum/maximum, graph selection, graph range, and the
 * small preset dialogs for cell level, pen sizes, colours and draw mode. Each test builds a dialog
 * over local records, drives its widgets, then accepts or rejects it and compares what was written
 * back. Message boxes, beeps, menus and nested modal dialogs go through recorders (kvtest::Ui()
 * and Modal()), so a test can queue an answer and read afterwards what was shown. Some tests set
 * the shared globals LanguageGerman and AxisDefinitionTable, and several save a screenshot as an
 * artifact.
 */
#include "LegacyCrvDlgs.h"
#include "LegacyMinMaxDlg.h"
#include "LegacyPresetDlgs.h"
#include "LegacyWindowsTestSupport.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

using namespace legacy;
using namespace legacytest;

namespace {

class GraphDialogsTest : public LegacyTest {
protected:
    // Collects the combo box texts in list order so that a whole list can be compared in one
    // expectation. An empty list gives an empty QStringList.
    static QStringList Items(QComboBox* list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        return items;
    }
    // Renders the widget off screen and saves the image under ArtifactPath(name). The result of
    // save is not checked, so a failed write does not fail the test.
    static void Grab(QWidget& widget, const QString& name)
    {
        widget.grab().save(ArtifactPath(name));
    }
};

// ---------------------------------------------------------------------------
// Axis MinMax

TEST_F(GraphDialogsTest, MinMaxTextsAndWhatTheyReadBack)
{
    // Each case pairs a raw value and divisor with the text shown. Divisor 1000 gives three
    // decimals (11208 becomes "11.208"). Divisor 60 gives minutes:seconds (95 becomes "1:35"), and
    // the sign stays even when the minutes are zero (-5 becomes "-0:05"). Divisor 1 still shows
    // three decimals ("250.000").
    struct Case {
        double value;
        double divisor;
        const char* shown;
    } shown[] = {{11208, 1000, "11.208"}, {12792, 1000, "12.792"}, {95, 60, "1:35"}, {-5, 60, "-0:05"},
                 {-90, 60, "-1:30"}, {250, 1, "250.000"}};
    for (const Case& c : shown)
        EXPECT_EQ(TMinMaxDlg::FormatValue(c.value, c.divisor), c.shown) << c.value;

    // Each case pairs typed text with the raw value read back. A comma counts as a decimal point,
    // and a leading space is skipped. Unparsable or empty text gives 0. With divisor 60 a bare
    // number means minutes ("3" gives 180), and "2:05" gives 125. "inf" gives 0. So does any value
    // that overflows once multiplied by the divisor: 1e307 times 60 overflows, while 1e307 times 1
    // does not.
    struct Read {
        const char* text;
        double divisor;
        double value;
    } reads[] = {{"12,5", 1000, 12500}, {"12.5", 1000, 12500}, {" 3", 1000, 3000}, {"abc", 1000, 0},
                 {"", 1000, 0},        {"2:05", 60, 125},      {"3", 60, 180},     {"1:35", 60, 95},
                 {"-0:05", 60, -5},    {"-1:30", 60, -90},     {"-2", 60, -120},   {"x", 60, 0},
                 {"inf", 1000, 0},
                 // Finite as typed, but beyond a double once taken into raw units.
                 {"1e308", 1000, 0},   {"-1e308", 1000, 0},    {"1e307", 60, 0},   {"1e307", 1, 1e307}};
    for (const Read& r : reads)
        EXPECT_EQ(TMinMaxDlg::ReadValue(r.text, r.divisor), r.value) << r.text;
    // What is shown reads back as the same value.
    for (double seconds : {-125.0, -61.0, -59.0, -5.0, 0.0, 5.0, 61.0, 3600.0})
        EXPECT_EQ(TMinMaxDlg::ReadValue(TMinMaxDlg::FormatValue(seconds, 60), 60), seconds);
}

TEST_F(GraphDialogsTest, MinMaxSwapsAndRefusesEqualValues)
{
    // Values are in raw units. Divisor 1000 shows them with three decimals, as the next
    // expectations check.
    double low = 11208, high = 12792;
    // The null range pointer means no range selector, so the height stays at BaseHeight and the
    // selector is hidden.
    TMinMaxDlg dialog(nullptr, &low, &high, 1000, nullptr);
    EXPECT_EQ(dialog.MaximumEdit()->text(), "12.792");
    EXPECT_EQ(dialog.MinimumEdit()->text(), "11.208");
    EXPECT_EQ(dialog.height(), TMinMaxDlg::BaseHeight);
    EXPECT_FALSE(dialog.RangeSelector()->isVisibleTo(&dialog));

    dialog.MaximumEdit()->setText("4");
    // Both "4" and "4,0" read as 4000, so the minimum equals the maximum and accept must refuse.
    dialog.MinimumEdit()->setText("4,0");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the dialog stays open";
    EXPECT_EQ(high, 12792);
    // The refusal shows exactly one message box and one beep, and it leaves the caller's values
    // untouched.
    const auto boxes = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Minimum and maximum must be different!");
    EXPECT_EQ(boxes[0].caption, "Attention");
    EXPECT_EQ(kvtest::Ui().CountOf(kv::RecordingUiServices::Kind::Beep), 1);

    // The minimum, now 12500, is above the maximum of 4000. Accept takes the pair anyway and
    // stores it swapped, giving low 4000 and high 12500.
    dialog.MinimumEdit()->setText("12,5");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(low, 4000);
    EXPECT_EQ(high, 12500);
}

TEST_F(GraphDialogsTest, MinMaxWithARangeSelector)
{
    // The selector texts follow the global LanguageGerman, so the three entries come out in
    // German.
    LanguageGerman = 1;
    double low = 60, high = 180;
    int32_t range = 1;
    // Passing a range pointer adds the selector, which grows the dialog by 50 pixels. The selector
    // starts at *range and writes its index back on accept.
    TMinMaxDlg dialog(nullptr, &low, &high, 60, &range);
    EXPECT_EQ(dialog.height(), TMinMaxDlg::BaseHeight + 50);
    EXPECT_TRUE(dialog.RangeSelector()->isVisibleTo(&dialog));
    EXPECT_EQ(Items(dialog.RangeSelector()),
              (QStringList{"Anpassen", "Bereich A-F", QString::fromUtf8("Keine \xC3\x84nderung")}));
    EXPECT_EQ(dialog.RangeSelector()->currentIndex(), 1);
    // Divisor 60 shows the raw 180 as minutes:seconds, "3:00".
    EXPECT_EQ(dialog.MaximumEdit()->text(), "3:00");
    dialog.RangeSelector()->setCurrentIndex(2);
    dialog.accept();
    EXPECT_EQ(range, 2);
    Grab(dialog, "minmax-dialog.png");
}

// ---------------------------------------------------------------------------
// Graph Selection

TEST_F(GraphDialogsTest, SelectionClampsRangeIndices)
{
    TCrvSelDlgXfer record;
    // Out-of-range indices are set on purpose. Each row list holds Fit plus six ranges, so 9
    // clamps to 6 and -3 clamps to 0 (Fit).
    record.rangeIndex[1] = 9;
    record.rangeIndex[2] = -3;
    record.rangeIndex[3] = 4;
    record.checks[0] = 1;
    TCrvSelDlg dialog(nullptr, &record, true, true);
    EXPECT_EQ(dialog.RangeList(1)->currentIndex(), 6);
    EXPECT_EQ(dialog.RangeList(2)->currentIndex(), 0);
    // Edit is enabled only while a row shows a range rather than Fit. Row 1 holds range 6, and row
    // 2 holds Fit after clamping.
    EXPECT_TRUE(dialog.EditButton(1)->isEnabled());
    EXPECT_FALSE(dialog.EditButton(2)->isEnabled());
    dialog.RangeList(2)->setCurrentIndex(3);
    EXPECT_TRUE(dialog.EditButton(2)->isEnabled()) << "a selection change enables Edit";
    dialog.RangeList(2)->setCurrentIndex(0);
    EXPECT_TRUE(dialog.CheckBox(1)->isChecked());
    dialog.accept();
    // The dialog works on its own copy of the record, so results are read through GetTransfer
    // while the caller's record keeps 9.
    const TCrvSelDlgXfer& result = dialog.GetTransfer();
    EXPECT_EQ(result.rangeIndex[1], 6);
    EXPECT_EQ(result.rangeIndex[2], 0);
    EXPECT_EQ(result.rangeIndex[3], 4);
    EXPECT_EQ(result.checks[0], 1);
    EXPECT_EQ(record.rangeIndex[1], 9) << "the caller's record is a copy";
}

TEST_F(GraphDialogsTest, SelectionRowsByPackAndRangeFlag)
{
    struct Case {
        const char* name;
        bool packOne, rangeFlag;
        int listedRows;       // rows with a range list when expanded
        bool movrakBoxes;
    } cases[] = {{"pack 1", true, true, 12, true}, {"pack 2", false, true, 8, false}, {"no ranges", true, false, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCrvSelDlgXfer record;
        record.checks[8] = 1;   // 12-bit voltage
        record.checks[10] = 1;  // Movrak
        // Index 8 is past the last range, so it clamps to 6 as read back below.
        record.rangeIndex[5] = 8;
        TCrvSelDlg dialog(nullptr, &record, c.packOne, c.rangeFlag);
        EXPECT_FALSE(dialog.IsExpanded());
        EXPECT_EQ(dialog.ExpandButton()->isEnabled(), c.rangeFlag);
        for (int r = 8; r < CurveRowCount; ++r)
            EXPECT_EQ(dialog.CheckBox(r)->isVisibleTo(&dialog), c.movrakBoxes) << r;
        dialog.ExpandButton()->click();
        for (int r = 0; r < CurveRowCount; ++r)
            EXPECT_EQ(dialog.RangeList(r)->isVisibleTo(&dialog), r < c.listedRows) << r;
        dialog.accept();
        EXPECT_EQ(dialog.GetTransfer().checks[8], 1) << "hidden boxes keep their state";
        EXPECT_EQ(dialog.GetTransfer().checks[10], 1);
        EXPECT_EQ(dialog.GetTransfer().rangeIndex[5], 6);
    }
}

TEST_F(GraphDialogsTest, SelectionExpandsTwoHundredFiftyPixels)
{
    TCrvSelDlgXfer record;
    TCrvSelDlg dialog(nullptr, &record, true, true);
    const int opened = dialog.width();
    // The dialog opens collapsed, ExtraWidth narrower than ExpandedWidth. Three clicks toggle
    // expanded, collapsed, expanded, so it ends 250 pixels wider with the arrow text reversed.
    EXPECT_EQ(opened, TCrvSelDlg::ExpandedWidth - TCrvSelDlg::ExtraWidth);
    EXPECT_EQ(dialog.ExpandButton()->text(), "Range define >>");
    Grab(dialog, "graph-selection-collapsed.png");
    dialog.ExpandButton()->click();
    dialog.ExpandButton()->click();
    dialog.ExpandButton()->click();
    EXPECT_TRUE(dialog.IsExpanded());
    EXPECT_EQ(dialog.width(), opened + 250);
    EXPECT_EQ(dialog.ExpandButton()->text(), "Range define <<");
    Grab(dialog, "graph-selection-expanded.png");
}

TEST_F(GraphDialogsTest, EditedRangesStayInTheTableAfterCancel)
{
    TCrvSelDlgXfer record;
    record.rangeIndex[1] = 1;
    TCrvSelDlg dialog(nullptr, &record, true, true);
    dialog.ExpandButton()->click();
    // The queued callback runs inside the nested TMinMaxDlg that Edit opens. It checks that range
    // A is prefilled (1.5 to 6 shown at divisor 1000) in fixed mode, then types a new maximum
    // before the dialog is accepted.
    Modal().QueueAccept([](QDialog& d) {
        auto& minmax = dynamic_cast<TMinMaxDlg&>(d);
        EXPECT_EQ(minmax.MaximumEdit()->text(), "6.000");
        EXPECT_EQ(minmax.MinimumEdit()->text(), "1.500");
        EXPECT_EQ(minmax.RangeSelector()->currentIndex(), RangeFixed);
        minmax.MaximumEdit()->setText("8.4");
    });
    dialog.EditButton(1)->click();
    // The edit lands in the global AxisDefinitionTable at once. The row text is rebuilt from it,
    // and the row keeps its selection.
    const double maximum = AxisDefinitionTable[1].ranges[0].maximum;
    EXPECT_EQ(maximum, 8.4);
    EXPECT_EQ(dialog.RangeList(1)->itemText(1), "RangeA: 1.5 - 8.4 V");
    EXPECT_EQ(dialog.RangeList(1)->currentIndex(), 1);
    // Edit on a Fit row does nothing.
    dialog.EditButton(2)->click();
    dialog.reject();
    const double kept = AxisDefinitionTable[1].ranges[0].maximum;
    // Cancelling the selection dialog does not undo the range edit, because the table was already
    // changed.
    EXPECT_EQ(kept, 8.4);
    // Only one nested dialog was recorded, so row 2's Edit, whose row is on Fit, opened nothing.
    EXPECT_EQ(Modal().Shown(), std::vector<std::string>{"dialog8"});
}

TEST_F(GraphDialogsTest, OnlyTheRangeTextsFollowTheLanguage)
{
    // Only the range list texts switch language. The check box text and the window title stay
    // English in both passes.
    for (int german : {0, 1}) {
        LanguageGerman = german;
        TCrvSelDlgXfer record;
        TCrvSelDlg dialog(nullptr, &record, true, true);
        const QStringList items = Items(dialog.RangeList(1));
        ASSERT_EQ(items.size(), 7);
        EXPECT_EQ(items[0], german ? "Anpassen" : "Fit");
        EXPECT_EQ(items[1], german ? "Bereich A: 1.5 - 6 V" : "RangeA: 1.5 - 6 V");
        EXPECT_EQ(items[6], german ? "Bereich F: 0 - 100 V" : "RangeF: 0 - 100 V");
        EXPECT_EQ(dialog.CheckBox(1)->text(), "Voltage");
        EXPECT_EQ(dialog.windowTitle(), "Graph Selection");
    }
}

// ---------------------------------------------------------------------------
// Graph Range

TEST_F(GraphDialogsTest, RangeDialogNamesModesAndStoresTheDefaultState)
{
    TAxisDefinition table[AxisRowCount];
    // The dialog receives a copy of the global table, so an Edit here changes the copy and leaves
    // the global untouched, as checked below.
    std::copy(std::begin(AxisDefinitionTable), std::end(AxisDefinitionTable), table);
    TCrvDesDlgXfer record;
    record.rangeIndex[1] = 2;
    record.rangeIndex[8] = 12;
    record.storeAsDefault = 0;
    TCrvDesDlg dialog(nullptr, &record, table, AxisRowCount, RangeCount, true, true, 1);
    // In this dialog each range text also names its mode in parentheses, for example "(RangeA-F)"
    // or "(NoChange)".
    EXPECT_EQ(Items(dialog.RangeList(1)).mid(0, 4),
              (QStringList{"Fit", "RangeA: 1.5 - 6 V (RangeA-F)", "RangeB: 0 - 7 V (RangeA-F)",
                           "RangeC: 0 - 100 V (NoChange)"}));
    EXPECT_EQ(dialog.RangeList(1)->currentIndex(), 2);
    // Index 12 clamps to 6, the last range.
    EXPECT_EQ(dialog.RangeList(8)->currentIndex(), 6);
    EXPECT_TRUE(dialog.DefaultBox()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.DefaultBox()->isChecked());
    for (int r = 0; r < CurveRowCount; ++r)
        EXPECT_TRUE(dialog.NameStatic(r)->isVisibleTo(&dialog));

    // Its Edit works on the table it was given.
    Modal().QueueAccept([](QDialog& d) { dynamic_cast<TMinMaxDlg&>(d).MinimumEdit()->setText("0.5"); });
    dialog.EditButton(1)->click();
    // Row 1 shows index 2 (range B), so the edit goes to ranges[1], one below the list index, of
    // the given table.
    const double edited = table[1].ranges[1].minimum, global = AxisDefinitionTable[1].ranges[1].minimum;
    EXPECT_EQ(edited, 0.5);
    EXPECT_EQ(global, 0.0);

    dialog.RangeList(3)->setCurrentIndex(5);
    dialog.DefaultBox()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.GetTransfer().rangeIndex[1], 2);
    EXPECT_EQ(dialog.GetTransfer().rangeIndex[3], 5);
    EXPECT_EQ(dialog.GetTransfer().rangeIndex[8], 6);
    // The default box's state comes back both in the transfer record and through StoreAsDefault.
    EXPECT_EQ(dialog.GetTransfer().storeAsDefault, 1);
    EXPECT_EQ(dialog.StoreAsDefault(), 1);
    Grab(dialog, "graph-range.png");
}

// Tab goes along each row, as on the other programs' range pages: a list,
// its Edit button, the next row's list; then the default box, OK, Cancel.
TEST_F(GraphDialogsTest, RangeDialogTabGoesFromEachListToItsEditButton)
{
    TCrvDesDlgXfer record;
    for (int r = 0; r < CurveRowCount; ++r)
        record.rangeIndex[r] = 1 + r % 6; // every Edit button can be used
    TCrvDesDlg dialog(nullptr, &record, AxisDefinitionTable, AxisRowCount, RangeCount, true, true, 1);
    dialog.show();
    dialog.RangeList(0)->setFocus();
    QStringList expected, visited;
    for (int r = 0; r < CurveRowCount; ++r)
        expected << QStringLiteral("id%1").arg(941 + r) << QStringLiteral("id%1").arg(961 + r);
    expected << QStringLiteral("id974") << QStringLiteral("id1") << QStringLiteral("id2") << QStringLiteral("id941");
    for (int i = 0; i < expected.size(); ++i) {
        QWidget* focus = dialog.focusWidget();
        ASSERT_NE(focus, nullptr);
        visited << focus->objectName();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // The Tab key event goes straight to the focused widget, which moves focus before the next
        // loop pass reads focusWidget.
        QApplication::sendEvent(focus, &tab);
    }
    EXPECT_EQ(visited, expected);
    dialog.close();
}

TEST_F(GraphDialogsTest, RangeDialogWithoutTheDefaultBoxOrForPackTwo)
{
    TCrvDesDlgXfer record;
    record.storeAsDefault = 1;
    // With the pack-one flag false only 8 rows are listed, and with a range count of 3 each list
    // holds Fit plus three ranges. The default box is hidden, and accept returns the caller's
    // storeAsDefault unchanged.
    TCrvDesDlg dialog(nullptr, &record, AxisDefinitionTable, AxisRowCount, 3, false, true, 0);
    EXPECT_FALSE(dialog.DefaultBox()->isVisibleTo(&dialog));
    for (int r = 0; r < CurveRowCount; ++r)
        EXPECT_EQ(dialog.RangeList(r)->isVisibleTo(&dialog), r < 8) << r;
    EXPECT_EQ(dialog.RangeList(1)->count(), 4) << "Fit and three ranges";
    dialog.accept();
    EXPECT_EQ(dialog.GetTransfer().storeAsDefault, 1) << "the hidden box returns the caller's state";
}

// ---------------------------------------------------------------------------
// Small preset dialogs

TEST_F(GraphDialogsTest, CellLevelIsClampedToItsRange)
{
    // Typed text is clamped to 0..1000, and unparsable or empty text gives 0. A comma is a decimal
    // point, so ",5" gives 0.5, and the trailing separator in "1,2," is ignored, giving 1.2.
    const std::pair<const char*, double> cases[] = {{"2000", 1000.0}, {"-5", 0.0}, {"x", 0.0}, {"", 0.0},
                                                    {"12.5", 12.5},   {"250", 250.0},  {"12,5", 12.5},
                                                    {",5", 0.5},      {"1,2,", 1.2}};
    for (const auto& [typed, stored] : cases) {
        double value = 250.0;
        // Null title and label select the dialog's own texts. The start value 250 shows as "250"
        // in an edit limited to four characters.
        TUCLevelDlg dialog(nullptr, &value, 0.0, 1000.0, nullptr, nullptr);
        EXPECT_EQ(dialog.Edit()->text(), "250");
        EXPECT_EQ(dialog.Edit()->maxLength(), 4);
        dialog.Edit()->setText(typed);
        dialog.accept();
        EXPECT_EQ(value, stored) << typed;
    }
    double value = 300.0;
    TUCLevelDlg german(nullptr, &value, 0.0, 1000.0, "Schwellenspannung Zelle", "UZMin:");
    EXPECT_EQ(german.windowTitle(), "Schwellenspannung Zelle");
    EXPECT_EQ(german.Label()->text(), "UZMin:");
    german.Edit()->setText("10");
    // Reject leaves the caller's value at 300, although "10" was typed.
    german.reject();
    EXPECT_EQ(value, 300.0);
}

TEST_F(GraphDialogsTest, PenSizesAreClampedAndOnlyTheGivenRowsShow)
{
    int32_t sizes[14] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 2, 2, 2};
    // Fourteen sizes are allowed from 1 to 4. The labels put the & mnemonic on the last digit,
    // "Cell &1:" and "Cell 1&0:".
    TPenSizeDlg dialog(nullptr, sizes, 14, 1, 4, nullptr, nullptr);
    EXPECT_EQ(dialog.Label(0)->text(), "Cell &1:");
    EXPECT_EQ(dialog.Label(9)->text(), "Cell 1&0:");
    EXPECT_EQ(dialog.Edit(8)->text(), "2");
    // Typed values are clamped on accept: 9 becomes 4, 0 becomes 1, and 3 stays.
    dialog.Edit(0)->setText("9");
    dialog.Edit(1)->setText("0");
    dialog.Edit(2)->setText("3");
    // The arrows stop at the ends of the range.
    for (int i = 0; i < 5; ++i)
        dialog.UpDown(3)->UpButton()->click();
    // Five up clicks from 1 stop at 4, and five down clicks from 1 stay at 1.
    for (int i = 0; i < 5; ++i)
        dialog.UpDown(4)->DownButton()->click();
    EXPECT_EQ(dialog.Edit(3)->text(), "4");
    EXPECT_EQ(dialog.Edit(4)->text(), "1");
    dialog.accept();
    EXPECT_EQ(std::vector<int32_t>(sizes, sizes + 5), (std::vector<int32_t>{4, 1, 3, 4, 1}));
    Grab(dialog, "pen-sizes.png");

    int32_t ten[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    LanguageGerman = 1;
    // The given prefix "Zelle" is used without a space, and row 10's German label carries no
    // mnemonic. Only the first ten edits show, and the hidden edit 10 shows ten[0], which is its
    // row number mod 10.
    TPenSizeDlg fewer(nullptr, ten, 10, 1, 4, "Strichst\xC3\xA4rke-Zellen", "Zelle");
    EXPECT_EQ(fewer.Label(0)->text(), "Zelle&1:");
    EXPECT_EQ(fewer.Label(9)->text(), "Zelle10:");
    EXPECT_TRUE(fewer.Edit(9)->isVisibleTo(&fewer));
    EXPECT_FALSE(fewer.Edit(10)->isVisibleTo(&fewer));
    EXPECT_EQ(fewer.Edit(10)->text(), "1") << "row 10 shows value 10 mod 10";
    fewer.Edit(9)->setText("2");
    fewer.accept();
    EXPECT_EQ(ten[9], 2);
}

TEST_F(GraphDialogsTest, ColoursEditTheirListAndKeepAFifteenth)
{
    COLORREF colours[15];
    // The fifteen colours are taken from GraphColors[1] to GraphColors[15], so button i starts
    // with GraphColors[1 + i].
    for (int i = 0; i < 15; ++i)
        colours[i] = GraphColors[1 + i];
    TCellColorDlg dialog(nullptr, colours, 15, "Graph Colors", "Axis ");
    for (int i = 0; i < TCellColorDlg::Buttons; ++i)
        EXPECT_TRUE(dialog.Button(i)->isVisibleTo(&dialog)) << i;
    EXPECT_EQ(dialog.Button(0)->text(), "Axis &1");
    EXPECT_EQ(dialog.Button(9)->text(), "Axis 10");
    // dialogs.color is the answer the recorded colour picker gives. While set, a click picks it.
    // After reset the picker counts as cancelled, and the button keeps its colour.
    dialogs.color = 0x123456;
    dialog.Button(2)->click();
    EXPECT_EQ(dialogs.colorCalls, 1) << "one colour dialog per click";
    EXPECT_EQ(dialog.Button(2)->GetButtonColor(), 0x123456u);
    dialogs.color.reset();
    dialog.Button(3)->click();
    EXPECT_EQ(dialog.Button(3)->GetButtonColor(), GraphColors[4]) << "a cancelled colour dialog keeps it";
    // Entry 14 is changed after construction, and accept leaves it as set, so the dialog does not
    // write that entry back.
    colours[14] = 0xABCDEF;
    dialog.accept();
    EXPECT_EQ(colours[2], 0x123456u);
    EXPECT_EQ(colours[3], GraphColors[4]);
    EXPECT_EQ(colours[14], 0xABCDEFu) << "the 15th entry keeps its value";
    Grab(dialog, "graph-colours.png");

    COLORREF cells[10];
    std::copy(CellColors, CellColors + 10, cells);
    // A null title gives "Cell Colors". With ten entries, buttons from index 10 on are hidden, and
    // button 11 shows CellColors[1].
    TCellColorDlg cellDialog(nullptr, cells, 10, nullptr, nullptr);
    EXPECT_EQ(cellDialog.windowTitle(), "Cell Colors");
    EXPECT_TRUE(cellDialog.Button(9)->isVisibleTo(&cellDialog));
    EXPECT_FALSE(cellDialog.Button(10)->isVisibleTo(&cellDialog));
    EXPECT_EQ(cellDialog.Button(11)->GetButtonColor(), CellColors[1]) << "button 11 shows colour 11 mod 10";
    cellDialog.reject();
    // Reject leaves the copied colours unchanged.
    EXPECT_TRUE(std::equal(cells, cells + 10, CellColors));
}

TEST_F(GraphDialogsTest, DrawModeOffersThreePositions)
{
    int32_t mode = 1;
    // The slider spans the given 0..2 with a tick every step and starts at *mode. Reject writes
    // nothing back, while accept stores the slider value.
    TGraphDrawModeDlg dialog(nullptr, 0, 2, &mode);
    EXPECT_EQ(dialog.Slider()->minimum(), 0);
    EXPECT_EQ(dialog.Slider()->maximum(), 2);
    EXPECT_EQ(dialog.Slider()->tickInterval(), 1);
    EXPECT_EQ(dialog.Slider()->value(), 1);
    dialog.Slider()->setValue(2);
    dialog.reject();
    EXPECT_EQ(mode, 1);
    TGraphDrawModeDlg again(nullptr, 0, 2, &mode);
    again.Slider()->setValue(2);
    again.accept();
    EXPECT_EQ(mode, 2);
    Grab(again, "draw-mode.png");
}

} // namespace
