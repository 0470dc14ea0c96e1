/*
 * Tests the text item that labels a diagram: a label bound to a caller-owned char buffer with a
 * capacity, a window, a rectangle, a colour and a font. The fixture gives each test a
 * 125-character buffer holding "Pack 1", a recording window that logs erases, repainted
 * rectangles, menus and routed commands, and a label at 100,20 to 300,40. Tests answer the font,
 * colour and text dialogs through the base fixture's dialog answers and modal queue, then check
 * the item's state, the window's record and the drawn pixels.
 */
#include "LegacyGdi.h"
#include "LegacyGraphCommands.h"
#include "LegacyInputTextDlg.h"
#include "LegacyMyText.h"
#include "LegacyWindowsTestSupport.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QLineEdit>

#include <cstring>

using namespace legacy;
using namespace legacytest;

namespace {

class TextItemsTest : public LegacyTest {
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        // Zeroing the whole array before the copy leaves every byte past the text a terminator, so
        // a text cut at the capacity still ends in a zero.
        std::memset(buffer, 0, sizeof buffer);
        std::strcpy(buffer, "Pack 1");
        // A capacity of 125 leaves the last of the 126 bytes for the terminator.
        text.SetTextBuffer(buffer, 125);
        text.SetWindow(&window);
        text.SetRect(LRect{100, 20, 300, 40});
    }
    // Storage the label edits in place; tests read it back after an edit.
    char buffer[126];
    RecordingWindow window;
    TMyText text;
};

// The font dialog's black answer counts as no colour, so the label keeps its earlier colour, while
// a non-black font colour is taken; weight 700 makes the label bold.
TEST_F(TextItemsTest, FontDialogKeepsTheColourWhenBlackIsChosen)
{
    text.SetColor(0x0000FF);
    FontDescription chosen;
    chosen.faceName = QStringLiteral("Courier");
    chosen.height = -14;
    chosen.weight = 700;
    dialogs.font = chosen;
    dialogs.fontColor = 0;   // black: no colour chosen
    ASSERT_TRUE(text.SelectFont());
    EXPECT_EQ(text.GetColor(), 0x0000FFu);
    EXPECT_TRUE(text.IsBold());
    EXPECT_EQ(text.GetFontDescription().faceName, "Courier");
    dialogs.fontColor = 0x00FF00;
    ASSERT_TRUE(text.SelectFont());
    EXPECT_EQ(text.GetColor(), 0x00FF00u);

    // The colour dialog takes black like any colour.
    dialogs.color = 0;
    // Unlike the font dialog, the colour dialog takes 0 as a real choice.
    ASSERT_TRUE(text.SelectColor());
    EXPECT_EQ(text.GetColor(), 0u);
    // Cancel changes nothing.
    dialogs.color.reset();
    // A fresh colour set before the cancelled call shows that the cancel leaves it as it was.
    text.SetColor(0x123456);
    EXPECT_FALSE(text.SelectColor());
    EXPECT_EQ(text.GetColor(), 0x123456u);
}

// SetBold replaces the font with a default description and drops the colour to 0, so a caller that
// wants both must set the colour after the weight.
TEST_F(TextItemsTest, SetBoldResetsTheColourToBlack)
{
    text.SetColor(0x0000FF);
    text.SetBold(true);
    EXPECT_TRUE(text.IsBold());
    EXPECT_EQ(text.GetColor(), 0u);
    EXPECT_EQ(text.GetFontDescription().faceName, "Arial");
    EXPECT_EQ(text.GetFontDescription().height, -11);
}

// A failing dialog shows one message box only when the item has an owner window; an item without
// one, and a plain cancel, stay silent.
TEST_F(TextItemsTest, AFailedDialogIsReportedOnlyWithAnOwner)
{
    dialogs.failed = true;
    EXPECT_FALSE(text.SelectColor());
    const auto boxes = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Fehler beim Ausf\xC3\xBChren des Dialoges!");
    EXPECT_EQ(boxes[0].caption, "Meldung");

    kvtest::Ui().Clear();
    // Default-constructed, so it has no window to report through.
    TMyFontColor ownerless;
    EXPECT_FALSE(ownerless.SelectFont());
    EXPECT_EQ(kvtest::Ui().CountOf(kv::RecordingUiServices::Kind::MessageBox), 0);
    // A plain cancel is no error.
    dialogs.failed = false;
    EXPECT_FALSE(text.SelectFont());
    EXPECT_EQ(kvtest::Ui().CountOf(kv::RecordingUiServices::Kind::MessageBox), 0);
}

// Although the shared table is filled beforehand, the first call hands the dialog the legacy
// custom colours; a change to the table after that call is what the next call sees.
TEST_F(TextItemsTest, TheColourDialogStartsWithTheLegacyCustomColours)
{
    COLORREF* table = CustomColorTable();
    std::fill(table, table + 16, 0x777777);
    dialogs.color = 0x00FF00;
    text.SelectColor();
    EXPECT_TRUE(std::equal(dialogs.customAtCall, dialogs.customAtCall + 16, LegacyCustomColors));
    // What the user changes there stays for the rest of the run.
    table[3] = 0x112233;
    text.SelectColor();
    EXPECT_EQ(dialogs.customAtCall[3], 0x112233u);
}

// EditText copies at most the buffer capacity: 10 characters of "a text longer than ten" give "a
// text lon", and the edit field itself is limited to 10.
TEST_F(TextItemsTest, EditTextTakesAtMostTheCapacity)
{
    TMyText label;
    char small[11] = "C1";
    label.SetTextBuffer(small, 10);
    label.SetWindow(&window);
    // The queued callback runs when the dialog opens, checks the preset text and limit, then types
    // a longer text before the dialog is accepted.
    Modal().QueueAccept([](QDialog& d) {
        auto& dialog = dynamic_cast<TInputTextDlg&>(d);
        EXPECT_EQ(dialog.Edit()->text(), "C1");
        EXPECT_EQ(dialog.Edit()->maxLength(), 10);
        dialog.Edit()->setText(QStringLiteral("a text longer than ten"));
    });
    EXPECT_TRUE(label.EditText());
    EXPECT_STREQ(small, "a text lon");
    EXPECT_GT(window.erases, 0);

    // SetText cuts as well; a cancelled dialog keeps the text.
    label.SetText("0123456789ABC");
    EXPECT_STREQ(small, "0123456789");
    // Nothing is queued here, so the dialog is cancelled and the buffer keeps its text.
    EXPECT_FALSE(label.EditText());
    EXPECT_STREQ(small, "0123456789");
    // Without a buffer or a window there is nothing to edit.
    TMyText empty(&window);
    EXPECT_FALSE(empty.EditText());
    // Only the two dialogs of the label were shown; the empty item never opened one.
    EXPECT_EQ(Modal().Shown().size(), 2u);
}

// The edit limit is the asked length capped at 125, and 0 stays 0; the 200-character preset text
// is cut to 125 in every case.
TEST_F(TextItemsTest, TheInputDialogLimitsItsEdit)
{
    const std::pair<int, int> limits[] = {{10, 10}, {125, 125}, {500, 125}, {0, 0}};
    for (const auto& [asked, limit] : limits) {
        TInputTextDlg dialog(nullptr, std::string(200, 'x'), asked);
        EXPECT_EQ(dialog.Edit()->maxLength(), limit) << asked;
        EXPECT_EQ(dialog.GetText().size(), 125u) << "the buffer holds 125 characters";
    }
}

// A cell label's menu drops the Font entry and adds a Frame toggle whose mark follows the frame
// state.
TEST_F(TextItemsTest, MenusOfTheTwoItemKinds)
{
    EXPECT_EQ(MenuLines(text.BuildMenu()),
              (std::vector<std::string>{"12101 &Text...", "12102 &Font...", "12103 &Color..."}));
    text.SetCellLabel(true);
    text.SetFrame(true);
    EXPECT_EQ(MenuLines(text.BuildMenu()),
              (std::vector<std::string>{"12101 &Text...", "12103 &Color...", "12104 F&rame [x]"}));

    window.menuAnswer = CM_TEXT_FRAME;
    // The top-left corner lies inside the rectangle, so the command the window answers is routed
    // back to it.
    EXPECT_TRUE(text.HitRightButton(QPoint(100, 20)));
    EXPECT_EQ(window.routed, std::vector<int>{CM_TEXT_FRAME});
    EXPECT_FALSE(text.HitRightButton(QPoint(300, 20))) << "right and bottom lie outside";
    text.SetVisible(false);
    // A hidden item still claims the click but opens no menu, so the menu count stays at one.
    EXPECT_TRUE(text.HitRightButton(QPoint(100, 20)));
    EXPECT_EQ(window.menus.size(), 1u) << "a hidden item shows no menu";
}

// Each toggle repaints the item's rectangle: switching on without erasing, switching off with an
// erase.
TEST_F(TextItemsTest, FrameTogglesAndRepaintsItsRectangle)
{
    text.CmFrame();
    EXPECT_TRUE(text.HasFrame());
    ASSERT_EQ(window.rects.size(), 1u);
    EXPECT_EQ(window.rects[0].first, text.GetRect());
    EXPECT_FALSE(window.rects[0].second);
    text.CmFrame();
    EXPECT_TRUE(window.rects[1].second) << "switching off erases";
}

// At row 30 a plain frame puts its one-pixel edges at 100 and 299 (the right edge is exclusive); a
// bold frame is two pixels wide drawn one pixel inside, at 101-102 and 297-298.
TEST_F(TextItemsTest, ABoldFramedLabelDrawsTwoPixelsOneInside)
{
    struct Case {
        bool bold;
        std::vector<int> frameColumns;   // columns of the frame at the middle row
    } cases[] = {{true, {101, 102, 297, 298}}, {false, {100, 299}}};
    for (const Case& c : cases) {
        TMyText label(&window);
        // Empty text, so only the frame marks row 30.
        char t[8] = "";
        label.SetTextBuffer(t, 7);
        label.SetRect(LRect{100, 20, 300, 40});
        label.SetBold(c.bold);
        label.SetColor(0x0000FF);
        label.SetFrame(true);
        QImage image(400, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter dc(&image);
        label.Paint(dc, 0);
        dc.end();
        std::vector<int> columns;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, 30) != Qt::white)
                columns.push_back(x);
        EXPECT_EQ(columns, c.frameColumns) << (c.bold ? "bold" : "plain");
    }
}

// Hovering inside gives an I-beam cursor and, with info on, a caption in the language set by the
// global LanguageGerman; x 99 lies just left of the rectangle.
TEST_F(TextItemsTest, PointerHitsInsideTheRectangle)
{
    window.infoOn = true;
    EXPECT_TRUE(text.HitMouseMove(QPoint(150, 30)));
    EXPECT_EQ(window.cursor, Qt::IBeamCursor);
    ASSERT_TRUE(window.caption.has_value());
    EXPECT_EQ(*window.caption, "Top-/Bottomtext");
    LanguageGerman = 1;
    text.HitMouseMove(QPoint(150, 30));
    EXPECT_EQ(*window.caption, QString::fromUtf8("Kopf-/Fu\xC3\x9Ftext"));
    EXPECT_FALSE(text.HitMouseMove(QPoint(99, 30)));

    // A hidden item ignores the pointer but can still be edited by a double click.
    text.SetVisible(false);
    EXPECT_FALSE(text.HitMouseMove(QPoint(150, 30)));
    // A double click opens the text dialog even on a hidden item, and the accepted text is written
    // into the fixture buffer.
    Modal().QueueAccept([](QDialog& d) { dynamic_cast<TInputTextDlg&>(d).Edit()->setText("Pack 2"); });
    EXPECT_TRUE(text.HitDoubleClick(QPoint(150, 30)));
    EXPECT_STREQ(buffer, "Pack 2");
}

} // namespace
