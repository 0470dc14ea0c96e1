/*
 * Tests the range dialogs. CMinMaxDlg shows a stored minimum and maximum divided by a divisor,
 * using minutes and seconds when the divisor is 60, and writes edited fields back through the
 * pointers it was given. CNormDlg takes a value from 0 to 40. CCrvDesSheet lists axis rows, each
 * with a Fit/Range combo, and writes the chosen range indices back. dialogtest::PressOk reports
 * whether a dialog accepted. kvtest::Ui() records the message boxes and beeps that go with a
 * refusal, so refused input is checked through it. The sheet tests work on a fixture copy of the
 * default axis definitions, so changed ranges stay within one test.
 */
#include "AxisDefinition.h"
#include "CrvDesSheet.h"
#include "DialogFixture.h"
#include "MinMaxDlg.h"
#include "NormDlg.h"
#include "ProgramVariant.h"
#include "Strings.h"
#include "UpDownEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <array>

using dialogtest::PressOk;
using Kind = kv::RecordingUiServices::Kind;

namespace {

// FormatValue divides raw by divisor and shows three decimals. With a divisor of 60 it shows
// minutes and seconds instead: 90.5 becomes 1:30 because the half second is dropped, and 3600
// becomes 60:00 because minutes are not carried into hours. A negative value puts its sign before
// the minutes, so -30 shows as -0:30.
TEST(MinMaxDlgTest, ShowsValuesDividedAndTimesAsMinutesAndSeconds)
{
    struct Case {
        double raw;
        double divisor;
        const char* shown;
    };
    const Case cases[] = {
        {12500.0, 1000.0, "12.500"}, {-250.0, 1000.0, "-0.250"}, {7.0, 1.0, "7.000"},
        {-30.0, 60.0, "-0:30"},      {90.0, 60.0, "1:30"},       {90.5, 60.0, "1:30"},
        {-90.0, 60.0, "-1:30"},      {0.0, 60.0, "0:00"},        {3600.0, 60.0, "60:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMinMaxDlg::FormatValue(c.raw, c.divisor).toStdString(), c.shown) << c.raw << " / " << c.divisor;
}

// ReadValue multiplies what it parses by the divisor. A comma and a dot both work as the decimal
// sign, and trailing text is ignored, so "3.5V" reads as 3.5. At divisor 60, "m:ss" is read as
// minutes and seconds, and a bare number counts as minutes, so "2" gives 120. Text that cannot be
// read, and NaN, give 0.
TEST(MinMaxDlgTest, ReadsCommaDecimalsMinutesAndSecondsAndUnreadableAsZero)
{
    struct Case {
        const char* text;
        double divisor;
        double raw;
    };
    const Case cases[] = {
        {"12,5", 1000.0, 12500.0}, {"12.5", 1000.0, 12500.0}, {"1:30", 60.0, 90.0}, {"-0:30", 60.0, -30.0},
        {"2", 60.0, 120.0},        {"abc", 1000.0, 0.0},      {"abc", 60.0, 0.0},   {"nan", 1.0, 0.0},
        {"3.5V", 1.0, 3.5},
        // Finite as typed, but beyond a double once taken into millivolts.
        {"1e308", 1000.0, 0.0},    {"-1e308", 1000.0, 0.0},   {"1e308", 1.0, 1e308},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CMinMaxDlg::ReadValue(QString::fromLatin1(c.text), c.divisor), c.raw) << c.text;
}

// Passing the flag pointer shows the Active box and hides the range view combo. The fields are
// typed in reverse order, max 2 and min 12,5. On OK the larger value still goes to high, giving
// 12500, and the smaller to low, giving 2000. The checked box writes 1 to the flag.
TEST(MinMaxDlgTest, ExchangedFieldsAreStoredInOrder)
{
    double low = 1000.0, high = 5000.0;
    int flag = 0;
    CMinMaxDlg dialog(nullptr, &low, &high, 1000.0, &flag, nullptr);
    EXPECT_EQ(dialog.MaximumEdit()->text(), QStringLiteral("5.000"));
    EXPECT_EQ(dialog.MinimumEdit()->text(), QStringLiteral("1.000"));
    EXPECT_TRUE(dialog.ActiveBox()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.RangeViewCombo()->isVisibleTo(&dialog));
    dialogtest::SaveGrab(dialog, "MinMaxDlg-active");
    dialog.MaximumEdit()->setText(QStringLiteral("2"));
    dialog.MinimumEdit()->setText(QStringLiteral("12,5"));
    dialog.ActiveBox()->setChecked(true);
    ASSERT_TRUE(PressOk(dialog));
    EXPECT_DOUBLE_EQ(high, 12500.0);
    EXPECT_DOUBLE_EQ(low, 2000.0);
    EXPECT_EQ(flag, 1);
}

// Only an edited field is read back. A field left alone keeps its exact stored value, so rounding
// in the display loses nothing: -30.25 shows as -0:30 but is still -30.25 after OK.
TEST(MinMaxDlgTest, AFieldLeftAloneKeepsItsValue)
{
    // 90.5 s shows as 1:30; read back it would be 90 s.
    double low = -30.25, high = 90.5;
    CMinMaxDlg dialog(nullptr, &low, &high, 60.0);
    EXPECT_EQ(dialog.MinimumEdit()->text(), QStringLiteral("-0:30"));
    ASSERT_TRUE(PressOk(dialog));
    EXPECT_DOUBLE_EQ(high, 90.5);
    EXPECT_DOUBLE_EQ(low, -30.25);

    // Only the maximum is edited here. The minimum 1234.5678, which shows as 1.235, comes back
    // unchanged, while the maximum becomes 3 x 1000.
    double a = 1234.5678, b = 2000.0;
    CMinMaxDlg edited(nullptr, &a, &b, 1000.0);
    edited.MaximumEdit()->setText(QStringLiteral("3"));
    ASSERT_TRUE(PressOk(edited));
    EXPECT_DOUBLE_EQ(a, 1234.5678) << "the untouched minimum";
    EXPECT_DOUBLE_EQ(b, 3000.0);
}

// A minimum equal to the maximum is refused. The first press enters 1:00 against the stored 60 s;
// the second leaves two unreadable texts, which both read as 0. Each refusal shows an exclamation
// box and beeps, PressOk returns false, and nothing is written to low or high.
TEST(MinMaxDlgTest, EqualValuesAreRefusedAndTheDialogStaysOpen)
{
    // Clears the recorded UI events, so exactly the two refusals below are counted.
    kvtest::Ui().Clear();
    double low = 0.0, high = 60.0;
    CMinMaxDlg dialog(nullptr, &low, &high, 60.0);
    dialog.MinimumEdit()->setText(QStringLiteral("1:00"));
    EXPECT_FALSE(PressOk(dialog));
    // Two unreadable texts are 0 and 0.
    dialog.MinimumEdit()->setText(QStringLiteral("x"));
    dialog.MaximumEdit()->setText(QStringLiteral("y"));
    EXPECT_FALSE(PressOk(dialog));
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 60.0);
    const auto boxes = kvtest::Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Minimum and maximum must be different!");
    EXPECT_EQ(boxes[0].caption, "Attention");
    // Masking with MB_ICONMASK compares only the icon bits of the box type.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::Beep), 2);
}

// Passing the range view pointer shows the combo and hides the Active box. The stored value
// selects an item clamped to the three entries: -1 selects 0, and 3 or 7 select 2. Cancel writes
// nothing back, even a value the combo could not show.
TEST(MinMaxDlgTest, RangeViewIsSelectedByValueAndWrittenOnOk)
{
    struct Case {
        int value;
        int selected;
    };
    for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{2, 2}, Case{3, 2}, Case{7, 2}}) {
        double low = 1.0, high = 2.0;
        int view = c.value;
        CMinMaxDlg dialog(nullptr, &low, &high, 1.0, nullptr, &view);
        EXPECT_EQ(dialog.RangeViewCombo()->currentIndex(), c.selected) << c.value;
        EXPECT_FALSE(dialog.ActiveBox()->isVisibleTo(&dialog));
        dialog.reject();
        EXPECT_EQ(view, c.value) << "Cancel writes nothing";
    }
    double low = 1.0, high = 2.0;
    int view = 0;
    CMinMaxDlg dialog(nullptr, &low, &high, 1.0, nullptr, &view);
    // Only three entries exist, so index 2 is the highest a range view can store.
    ASSERT_EQ(dialog.RangeViewCombo()->count(), 3);
    EXPECT_EQ(dialog.RangeViewCombo()->itemText(1), QStringLiteral("Range A-F"));
    dialog.RangeViewCombo()->setCurrentIndex(2);
    dialogtest::SaveGrab(dialog, "MinMaxDlg-rangeview");
    ASSERT_TRUE(PressOk(dialog));
    EXPECT_EQ(view, 2);
}

// Values from 0 to 40 are accepted and stored. A higher value raises the "Value: N out of limits"
// box, PressOk returns false, and the initial 7 is kept.
TEST(NormDlgTest, AcceptsZeroToFortyAndRefusesMore)
{
    struct Case {
        const char* text;
        bool accepted;
        double stored;
    };
    const Case cases[] = {{"0", true, 0.0}, {"40", true, 40.0}, {"12", true, 12.0}, {"41", false, 7.0},
                          {"99", false, 7.0}};
    for (const Case& c : cases) {
        // Cleared for each case, so each refused case finds exactly one box.
        kvtest::Ui().Clear();
        double value = 7.0;
        CNormDlg dialog(nullptr, &value);
        EXPECT_EQ(dialog.Edit()->Text(), QStringLiteral("7"));
        dialog.Edit()->SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(PressOk(dialog), c.accepted) << c.text;
        EXPECT_EQ(value, c.stored) << c.text;
        if (!c.accepted) {
            const auto boxes = kvtest::Ui().EventsOf(Kind::MessageBox);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, std::string("Value: ") + c.text + " out of limits");
            EXPECT_EQ(boxes[0].caption, "Attention");
        }
    }
}

// The edit holds at most two characters, so inserting 123 leaves 12. stepBy clamps to the 0 to 40
// range: 39 + 5 gives 40 and 1 - 3 gives 0.
TEST(NormDlgTest, TheEditTakesTwoDigitsAndTheArrowsStayInRange)
{
    double value = 39.0;
    CNormDlg dialog(nullptr, &value);
    // Edit()->Edit() is the inner line edit. It is emptied first so the insert does not add to the
    // shown 39.
    dialog.Edit()->Edit()->setText(QString());
    dialog.Edit()->Edit()->insert(QStringLiteral("123"));
    EXPECT_EQ(dialog.Edit()->Text(), QStringLiteral("12"));
    dialog.Edit()->SetText(QStringLiteral("39"));
    dialog.Edit()->stepBy(5);
    EXPECT_EQ(dialog.Edit()->Text(), QStringLiteral("40"));
    dialog.Edit()->SetText(QStringLiteral("1"));
    dialog.Edit()->stepBy(-3);
    EXPECT_EQ(dialog.Edit()->Text(), QStringLiteral("0"));
    dialogtest::SaveGrab(dialog, "NormDlg");
}

// The range sheet on a copy of the definitions.
class RangeSheetTest : public ::testing::Test
{
protected:
    // Copies each default definition, so a test can change its ranges without affecting the
    // defaults. All indices start at 0, which the combos show as Fit.
    void SetUp() override
    {
        for (size_t i = 0; i < definitions.size(); ++i)
            definitions[i] = DefaultAxisDefinitions()[i];
        indices.fill(0);
    }
    std::array<AxisDefinition, AxisQuantityCount> definitions{};
    // Ten range index slots. The Tessarin row layout maps its rows onto these same slots: row 3
    // there reads and writes slot 4.
    std::array<int, 10> indices{};
};

// SetData takes a row count, a range count and show/default flags. With 12 asked, only 10 rows
// exist in this variant. Combo item k + 1 is ranges[k], labelled from letter A upward, and the
// combo index equals the stored index. The third field of a range picks the remark: 1 gives
// "(Range A-F)", 0 gives "(Fit)", and -1 gives no remark.
TEST_F(RangeSheetTest, RowsLabelsAndRangeTexts)
{
    indices = {0, 2, 1, 0, 0, 0, 0, 0, 0, 9};
    definitions[1].ranges[1] = {0.0, 25.5, 1};
    definitions[1].ranges[2] = {-1.0, 1.0, 0};
    definitions[1].ranges[3] = {0.0, 2.0, -1};
    CCrvDesSheet sheet(104, nullptr);
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Graph Range Properties"));
    sheet.SetData(indices.data(), definitions.data(), 12, 6, 0, true, false);
    CCrvDesPage* page = sheet.Page();
    ASSERT_EQ(page->RowCount(), 10);
    EXPECT_EQ(page->Label(0)->text(), QStringLiteral("0 Time"));
    EXPECT_EQ(page->Label(3)->text(), QStringLiteral("3 Power"));
    EXPECT_EQ(page->Label(9)->text(), QStringLiteral("9 Cells Voltage"));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(page->Combo(i)->isVisibleTo(page)) << i;
    QComboBox* voltage = page->Combo(1);
    ASSERT_EQ(voltage->count(), 7);
    EXPECT_EQ(voltage->itemText(0), QStringLiteral("Fit"));
    const QString unit = QString::fromWCharArray(definitions[1].unit);
    EXPECT_EQ(voltage->itemText(2), QStringLiteral("Range B: 0 - 25.5 %1 (Range A-F)").arg(unit));
    EXPECT_EQ(voltage->itemText(3), QStringLiteral("Range C: -1 - 1 %1 (Fit)").arg(unit));
    EXPECT_EQ(voltage->itemText(4), QStringLiteral("Range D: 0 - 2 %1").arg(unit)) << "no remark for an unset range";
    EXPECT_EQ(voltage->currentIndex(), 2);
    EXPECT_FALSE(page->DefaultBox()->isVisibleTo(page));
    dialogtest::SaveGrab(sheet, "CrvDesSheet-frame");

    // Fit rows have no Edit; a range index of 9 shows as Range F.
    EXPECT_FALSE(page->EditButton(0)->isEnabled());
    EXPECT_TRUE(page->EditButton(1)->isEnabled());
    EXPECT_EQ(page->Combo(9)->currentIndex(), 6);
    page->Combo(1)->setCurrentIndex(0);
    EXPECT_FALSE(page->EditButton(1)->isEnabled());
    page->Combo(0)->setCurrentIndex(3);
    EXPECT_TRUE(page->EditButton(0)->isEnabled());

    // Stored index 9 is shown as item 6, Range F, the last. On OK that 6 is what gets written.
    // Rows 0 and 1 take their new choices, 3 and 0, and the untouched rows keep theirs.
    EXPECT_EQ(indices[9], 9) << "nothing changes before OK";
    ASSERT_TRUE(PressOk(sheet));
    EXPECT_EQ(indices, (std::array<int, 10>{3, 0, 1, 0, 0, 0, 0, 0, 0, 6}));
}

// Cancel leaves indices[2] at 4 even though its combo was changed.
TEST_F(RangeSheetTest, CancelKeepsTheRangeIndices)
{
    indices[2] = 4;
    CCrvDesSheet sheet(104, nullptr);
    sheet.SetData(indices.data(), definitions.data(), 12, 6, 0);
    sheet.Page()->Combo(2)->setCurrentIndex(1);
    sheet.reject();
    EXPECT_EQ(indices[2], 4);
}

// A row count of 4 shows only rows 0 to 3. A range count of 2 gives three entries: Fit plus two
// ranges. The last flag shows the default box, whose state SetToDefault reports after OK.
TEST_F(RangeSheetTest, RowsFollowTheOutputAndTheRowCountAndTheDefaultOption)
{
    CCrvDesSheet few(104, nullptr);
    few.SetData(indices.data(), definitions.data(), 4, 2, 1, true, true);
    CCrvDesPage* page = few.Page();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(page->Combo(i)->isVisibleTo(page), i < 4) << i;
    EXPECT_EQ(page->Combo(0)->count(), 3) << "Fit and two ranges";
    EXPECT_TRUE(page->DefaultBox()->isVisibleTo(page));
    page->DefaultBox()->setChecked(true);
    ASSERT_TRUE(PressOk(few));
    EXPECT_TRUE(page->SetToDefault());

    CCrvDesSheet hidden(104, nullptr);
    // A false show flag hides every combo. A negative range count, here -3, leaves Fit as the only
    // entry.
    hidden.SetData(indices.data(), definitions.data(), 12, -3, 0, false, false);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(hidden.Page()->Combo(i)->isVisibleTo(hidden.Page()));
    EXPECT_EQ(hidden.Page()->Combo(0)->count(), 1) << "a negative range count offers Fit only";
}

// ScopedProgramVariant switches to the Tessarin layout for this test only. It has 12 rows and no
// Power row. Its Capacity row shows and writes slot 4, which is set to 5 here, while Power's slot
// 3 keeps its 4.
TEST_F(RangeSheetTest, TessarinHasTwelveRowsWithoutPower)
{
    kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
    indices = {1, 2, 3, 4, 5, 6, 0, 0, 0, 1};
    CCrvDesSheet sheet(104, nullptr);
    sheet.SetData(indices.data(), definitions.data(), 12, 6, 0);
    CCrvDesPage* page = sheet.Page();
    ASSERT_EQ(page->RowCount(), 12);
    EXPECT_EQ(page->Label(3)->text(), QStringLiteral("3 Capacity"));
    EXPECT_EQ(page->Label(11)->text(), QStringLiteral("11 Movrak Uc12"));
    EXPECT_EQ(page->Combo(2)->currentIndex(), 3) << "Current";
    EXPECT_EQ(page->Combo(3)->currentIndex(), 5) << "Capacity takes its own index, not Power's";
    EXPECT_EQ(page->Combo(0)->itemText(0), QStringLiteral("Fit"));
    dialogtest::SaveGrab(sheet, "CrvDesSheet-tessarin");
    page->Combo(3)->setCurrentIndex(2);
    ASSERT_TRUE(PressOk(sheet));
    EXPECT_EQ(indices[4], 2);
    EXPECT_EQ(indices[3], 4) << "Power is not Tessarin's";
}

} // namespace
