/*
 * Checks the colour button and the cell colour dialog. Each colour button picks a black or white
 * caption from its own colour, opens the colour chooser on that colour when clicked, and keeps its
 * colour if the chooser is cancelled. The dialog builds one button per colour, either from a plain
 * array or from a colour list starting at an offset. It writes the chosen colours back only when
 * OK is pressed. Scripted chooser answers and a temporary profile root let each test run without a
 * user and without touching stored settings.
 */
#include "CellColorDlg.h"
#include "ColorButton.h"
#include "DialogFixture.h"
#include "Profile.h"
#include "Settings.h"
#include "Strings.h"

#include <gtest/gtest.h>

#include <array>

using dialogtest::PressOk;

namespace {

TEST(ColorButtonTest, TextIsBlackOnLightAndWhiteOnDarkColours)
{
    // Each case pairs a fill colour with the caption colour expected on it.
    struct Case {
        COLORREF color;
        COLORREF text;
    };
    // The rule behind the cases is black above an average of 85 and white at or below it. RGB(86,
    // 85, 85) sums to 256 and averages about 85.3, so its caption is black. Pure red sums to 255
    // and averages exactly 85, so its caption is white.
    const Case cases[] = {
        {RGB(0x80, 0x80, 0x80), RGB(0, 0, 0)},       // average 128
        {RGB(85, 85, 85), RGB(255, 255, 255)},       // exactly 85 is not above it
        {RGB(86, 85, 85), RGB(0, 0, 0)},             // just above
        {RGB(255, 0, 0), RGB(255, 255, 255)},        // pure red averages 85
        {RGB(255, 1, 0), RGB(0, 0, 0)},
        {RGB(0, 0, 0), RGB(255, 255, 255)},
        {RGB(255, 255, 255), RGB(0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CColorButton::TextColorFor(c.color), c.text) << std::hex << c.color;
}

TEST(ColorButtonTest, AClickOpensTheChooserOnItsColourAndTakesTheAnswer)
{
    dialogtest::ScriptedColors chooser;
    CColorButton button(RGB(1, 2, 3));
    // The answers are used in order, and std::nullopt makes the second click behave as a cancelled
    // chooser.
    chooser.answers = {RGB(200, 100, 50), std::nullopt};
    button.click();
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0], RGB(1, 2, 3));
    EXPECT_EQ(button.GetColor(), RGB(200, 100, 50));
    button.click(); // cancelled
    EXPECT_EQ(button.GetColor(), RGB(200, 100, 50));
}

TEST(ColorButtonTest, PaintsItsColourWithReadableCaption)
{
    for (COLORREF color : {RGB(250, 240, 120), RGB(20, 40, 120)}) {
        CColorButton button(color);
        button.setText(QStringLiteral("Cell &1"));
        button.resize(84, 26);
        const QImage image = button.grab().toImage();
        // The point (42, 4) sits centred above the caption, so it shows the fill and not the text.
        EXPECT_EQ(image.pixelColor(42, 4), ColorFromRef(color)) << "filled with its colour";
        // Some pixel of the caption carries the text colour.
        const QColor text = ColorFromRef(CColorButton::TextColorFor(color));
        bool found = false;
        // The scan covers the caption's area inside the 84 by 26 button. Matching any one pixel is
        // enough, because antialiasing blends the rest.
        for (int y = 6; y < 20 && !found; ++y)
            for (int x = 10; x < 74 && !found; ++x)
                found = image.pixelColor(x, y) == text;
        EXPECT_TRUE(found);
    }
}

TEST(CellColorDlgTest, DiagramCaptionsNumberTheFirstNineWithMnemonics)
{
    std::array<COLORREF, 10> colors{};
    // Every button gets a different colour, so a button wired to the wrong index shows up.
    for (int i = 0; i < 10; ++i)
        colors[size_t(i)] = RGB(i * 20, 255 - i * 20, 128);
    CCellColorDlg dialog(nullptr, colors.data(), 10, "Graph Colors", "Axis ");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Graph Colors"));
    ASSERT_EQ(dialog.ButtonCount(), 21);
    EXPECT_EQ(dialog.Button(0)->text(), QStringLiteral("Axis &1"));
    EXPECT_EQ(dialog.Button(8)->text(), QStringLiteral("Axis &9"));
    EXPECT_EQ(dialog.Button(9)->text(), QStringLiteral("Axis 10"));
    // Index 12 repeats colours[2], since 12 wraps round 10 colours to 2.
    EXPECT_EQ(dialog.Button(12)->GetColor(), colors[2]) << "hidden buttons repeat the colours";
    dialogtest::SaveGrab(dialog, "CellColorDlg-diagram-10");
}

class ColorListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Deleting the root both here and in TearDown means each test starts from the defaults and
        // leaves nothing stored behind.
        kv::Profile::DeleteRoot("KvColorDlgTest");
        kv::Profile::Current().SetRegistryKey("KvColorDlgTest", "Corvane");
        list.InitColors("ColorsUcell", "Color", kv::DefaultCellColors, 14, 1232, 1233, 1, 0, FALSE, 1);
    }
    void TearDown() override
    {
        list.DeleteAll();
        kv::Profile::DeleteRoot("KvColorDlgTest");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
    CColorList list;
};

TEST_F(ColorListTest, FourteenCellsHideTheRestAndOkWritesArrayAndList)
{
    dialogtest::ScriptedColors chooser;
    std::array<COLORREF, 21> colors{};
    for (int i = 0; i < 14; ++i)
        colors[size_t(i)] = kv::DefaultCellColors[i];
    // The dialog covers only the first 14 entries, so the 15th acts as a guard against writing
    // past the count.
    colors[14] = RGB(1, 1, 1); // not the dialog's: must stay
    CCellColorDlg dialog(nullptr, &list, 0, colors.data(), 14);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Cell Colors")) << "the list's label";
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(dialog.Button(i)->isVisibleTo(&dialog), i < 14) << i;
    EXPECT_EQ(dialog.Button(0)->text(), QStringLiteral("Cell &1")) << "the list entry's name";
    EXPECT_EQ(dialog.Button(13)->text(), QStringLiteral("Cell 14"));
    dialogtest::SaveGrab(dialog, "CellColorDlg-cells-14");

    chooser.answers = {RGB(10, 20, 30)};
    dialog.Button(13)->click();
    for (int i = 0; i < 13; ++i)
        dialog.Button(i)->SetColor(RGB(i, i, i));
    // The list must keep its old colour until the dialog is accepted.
    EXPECT_EQ(list[13]->GetColor(), kv::DefaultCellColors[13]) << "nothing before OK";
    ASSERT_TRUE(PressOk(dialog));
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(colors[size_t(i)], RGB(i, i, i));
        EXPECT_EQ(list[i]->GetColor(), RGB(i, i, i));
    }
    EXPECT_EQ(colors[13], RGB(10, 20, 30));
    EXPECT_EQ(list[13]->GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(colors[14], RGB(1, 1, 1));
}

TEST_F(ColorListTest, AListIndexPastTheEndIsReportedAndEndsTheWriting)
{
    kvtest::Ui().Clear();
    std::array<COLORREF, 14> colors{};
    // The list has 14 entries, so only offsets 10 to 13 exist. List entry 13 therefore takes
    // button 3, which is RGB(0, 0, 103). The array still takes all 14 colours, ending with 113,
    // and one message box reports the overrun.
    CCellColorDlg dialog(nullptr, &list, 10, colors.data(), 14); // entries 10..23 of 14
    for (int i = 0; i < 14; ++i)
        dialog.Button(i)->SetColor(RGB(0, 0, 100 + i));
    EXPECT_TRUE(PressOk(dialog));
    EXPECT_EQ(list[13]->GetColor(), RGB(0, 0, 103));
    EXPECT_EQ(colors[13], RGB(0, 0, 113)) << "the array is complete";
    EXPECT_EQ(kvtest::Ui().CountOf(kv::RecordingUiServices::Kind::MessageBox), 1);
}

TEST(CellColorDlgTest, NoColoursOrNoCountShowsNoButtonAndOkWritesNothing)
{
    std::array<COLORREF, 3> colors = {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3)};
    // A zero count and a negative count behave alike.
    for (int count : {0, -4}) {
        CCellColorDlg dialog(nullptr, colors.data(), count, "T", "Axis ");
        EXPECT_EQ(dialog.ButtonCount(), 0);
        EXPECT_EQ(dialog.Button(0), nullptr);
        EXPECT_TRUE(PressOk(dialog));
    }
    CCellColorDlg noArray(nullptr, nullptr, 7, "T", "Axis ");
    EXPECT_EQ(noArray.ButtonCount(), 0);
    EXPECT_TRUE(PressOk(noArray));
    EXPECT_EQ(colors[0], RGB(1, 1, 1));
}

TEST(CellColorDlgTest, CancelChangesNothing)
{
    dialogtest::ScriptedColors chooser;
    std::array<COLORREF, 7> colors{};
    CCellColorDlg dialog(nullptr, colors.data(), 7, "Cell Colors", "Cell ");
    chooser.answers = {RGB(9, 9, 9)};
    dialog.Button(2)->click();
    // Rejecting after a colour was chosen must leave the array unwritten.
    dialog.reject();
    EXPECT_EQ(colors[2], 0u);
}

} // namespace
