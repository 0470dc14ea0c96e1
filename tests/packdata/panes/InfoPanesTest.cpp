// The pack, cell and cursor panes as windows: rows, redraw, captions, menus.
#include "AkkuInfoWnd.h"
#include "CellInfoWnd.h"
#include "ColorStatic.h"
#include "CrsInfoWnd.h"
#include "InfoPanes.h"
#include "MyFontColor.h"
#include "Settings.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "Window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Saves a picture of the widget under the test artifact path and prints where it went. The ASSERT
// fails the test and leaves this helper early if the picture cannot be saved.
void SaveGrab(QWidget& w, const QString& name)
{
    const QString path = kvtest::ArtifactPath(name);
    ASSERT_TRUE(w.grab().save(path));
    std::printf("window picture: %s\n", qPrintable(path));
}

// A charging row with a time base of 0.5 s. Ticks 1234 × 0.5 = 617 s; past 600 s this shows as "
// 10:17" with no hundredths, and as "617.00" in the seconds form. C = 342.7 shows rounded as
// "343". Only the first three cell columns are filled.
CAkkuDataClw ChargeRow()
{
    CAkkuDataClw row;
    row.status = 'L';
    row.SetTimebase(CTimebase(0.5));
    double* c = row.col;
    c[CAkkuDataClw::ColTicks] = 1234;
    c[CAkkuDataClw::ColU] = 12612;
    c[CAkkuDataClw::ColI] = 2000;
    c[CAkkuDataClw::ColP] = 25224;
    c[CAkkuDataClw::ColC] = 342.7;
    c[CAkkuDataClw::ColE] = 4310;
    c[CAkkuDataClw::ColT] = 27;
    c[CAkkuDataClw::ColUavg] = 12580;
    c[CAkkuDataClw::ColSlope] = 1250;
    for (int k = 0; k < 3; ++k)
        c[CAkkuDataClw::ColCell1 + k] = 4200 + 4 * k;
    return row;
}

// Both seconds settings are set to 0 before each test, so time rows start in the minutes form.
// They are set to 0 again afterwards so a test that switches them does not change the next one.
// Clearing the UI services first drops any menu commands queued by an earlier test.
struct PaneFixture : ::testing::Test
{
    void SetUp() override
    {
        kvtest::Ui().Clear();
        PackInfoTimeSecSetting.SetValue(0);
        CursorInfoTimeSecSetting.SetValue(0);
    }
    void TearDown() override
    {
        PackInfoTimeSecSetting.SetValue(0);
        CursorInfoTimeSecSetting.SetValue(0);
    }
};

using PackPane = PaneFixture;
using CursorPane = PaneFixture;

TEST_F(PackPane, RowsPerPackNumberAndTheRedrawOnTheTimer)
{
    // Pane 0 takes its number from the count of panes built so far, so the new pane gets that
    // count plus one.
    const int before = CAkkuInfoWnd::ConstructedCount();
    CAkkuInfoWnd numbered(0);
    EXPECT_EQ(numbered.GetPackNumber(), before + 1);
    // Pack number 4 gives a shorter pane of 10 rows, where pack 1 below has 24.
    CAkkuInfoWnd outside(4);
    EXPECT_EQ(outside.GetRowCount(), 10);

    CAkkuInfoWnd pane(1);
    ASSERT_EQ(pane.GetRowCount(), 24);
    EXPECT_EQ(pane.Value(2)->GetText(), QStringLiteral("---"));
    // The pane starts its redraw timer when it is built; SetData only stores the row, so the test
    // waits for that timer.
    EXPECT_TRUE(pane.IsRedrawRunning());
    CAkkuDataClw row = ChargeRow();
    row.flag = 'i';
    pane.SetData(row);
    // The texts arrive with the next redraw on the UI thread.
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return pane.Value(2)->GetText() == QStringLiteral("12.612"); }, 5000));
    EXPECT_EQ(pane.Value(1)->GetText(), QStringLiteral(" 10:17"));
    EXPECT_EQ(pane.Caption(7)->GetText(), QStringLiteral("Tint [\u00B0C]   "));
    EXPECT_EQ(pane.Value(5)->GetText(), QStringLiteral("343"));

    // A redraw with nothing new repaints nothing.
    const int repaints = pane.Value(2)->GetRepaintCount();
    // The repaint count must stay the same: the row did not change, so no text is set again.
    pane.Redraw();
    EXPECT_EQ(pane.Value(2)->GetRepaintCount(), repaints);

    // Changing the setting alone changes nothing on screen; the explicit Redraw reformats the time
    // caption and value. 617 s becomes "617.00".
    PackInfoTimeSecSetting.SetValue(1);
    pane.Redraw();
    EXPECT_EQ(pane.Caption(1)->GetText(), QStringLiteral("t [sec]     "));
    EXPECT_EQ(pane.Value(1)->GetText(), QStringLiteral("617.00"));
    pane.resize(150, 520);
    SaveGrab(pane, QStringLiteral("pack-info-pane.png"));
}

TEST_F(PackPane, TheMenuAsksTheMainFrameToToggleSeconds)
{
    CAkkuInfoWnd pane(2);
    // The frame records every WM_COMMAND it gets. This shows which command the pane's context menu
    // sends to the main window.
    CWnd frame;
    std::vector<WPARAM> commands;
    frame.OnMessage(WM_COMMAND, [&](WPARAM w, LPARAM) -> LRESULT {
        commands.push_back(w);
        return 0;
    });
    CWnd::SetMainWnd(&frame);
    // The queued command answers the menu that the context-menu event opens, so no user has to
    // pick it.
    kvtest::Ui().QueueMenuCommand(ID_PACKINFO_TIME_SEC);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    QCoreApplication::sendEvent(&pane, &event);
    kv::ProcessMessagesUntil([&] { return !commands.empty(); }, 2000);
    // The main window is reset before the ASSERTs below. A failing ASSERT returns at once, and it
    // would otherwise leave a pointer to this stack frame.
    CWnd::SetMainWnd(nullptr);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], WPARAM(ID_PACKINFO_TIME_SEC));
    // The pane itself leaves the setting to the frame.
    EXPECT_EQ(PackInfoTimeSecSetting.GetValue(), 0);
}

// A pane lower than its rows keeps them readable by scrolling; it never asks
// the frame for the height of all its rows.
TEST_F(PackPane, APaneLowerThanItsRowsScrollsThem)
{
    CAkkuInfoWnd pack(1);
    CCellInfoWnd cells;
    CCrsInfoWnd cursor;
    // lastRow is the last value row of each pane. The pack and cursor panes end at row 23, the
    // cell pane at row 21.
    struct Case { CWhiteDockablePane* pane; int lastRow; const char* name; };
    const Case cases[] = {{&pack, 23, "pack"}, {&cells, 21, "cells"}, {&cursor, 23, "cursor"}};
    for (const Case& c : cases) {
        CWhiteDockablePane& pane = *c.pane;
        // The minimum height stays at most 120 px whatever the row count, so a pane never asks the
        // frame for room for every row.
        EXPECT_LE(pane.minimumSizeHint().height(), 120) << c.name;
        // At 200 px high all rows cannot fit, so the scroll area must show its vertical bar.
        pane.resize(160, 200);
        pane.show();
        kv::ProcessMessages(20);
        auto* scroller = pane.findChild<QScrollArea*>();
        ASSERT_NE(scroller, nullptr) << c.name;
        ASSERT_TRUE(scroller->verticalScrollBar()->isVisible()) << c.name;
        // Every value stays beside the scroll bar, not under it.
        CColorStatic* last = pane.Value(c.lastRow);
        // The value's rectangle is mapped into the viewport, so its right edge can be checked
        // against the viewport width, which excludes the scroll bar.
        const QRect value(last->mapTo(scroller->viewport(), QPoint()), last->size());
        EXPECT_LE(value.right(), scroller->viewport()->width()) << c.name;
        // Scrolled to its end, the last row shows.
        scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
        kv::ProcessMessages(20);
        const QRect shown(last->mapTo(scroller->viewport(), QPoint()), last->size());
        EXPECT_TRUE(scroller->viewport()->rect().contains(shown)) << c.name;
        SaveGrab(pane, QString("info-pane-scrolled-%1.png").arg(c.name));
    }
}

// The rows take the keyboard (Tab, F6): while they have it a frame in the
// highlight colour shows it, scrolled or not, and goes when they lose it.
TEST_F(PackPane, RowsWithTheKeyboardShowAFocusFrame)
{
    CCrsInfoWnd pane;
    pane.resize(160, 200);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    auto* scroller = pane.findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(scroller->focusPolicy(), Qt::NoFocus) << "the rows are a Tab stop";
    const QColor highlight = scroller->palette().color(QPalette::Active, QPalette::Highlight);
    // The highlight's pixels on the rows' edges.
    const auto framed = [&] {
        const QImage shot = scroller->viewport()->grab().toImage();
        int marked = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x : {1, shot.width() - 2})
                marked += QColor(shot.pixel(x, y)) == highlight;
        return marked > shot.height() / 2;
    };
    // The window is activated first, because the highlight is read from the Active palette group.
    pane.activateWindow();
    scroller->clearFocus();
    kv::ProcessMessages(20);
    EXPECT_FALSE(framed());
    scroller->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroller->hasFocus(); }, 2000));
    EXPECT_TRUE(framed()) << "the rows have the keyboard";
    SaveGrab(pane, QStringLiteral("info-pane-focus.png"));
    // After scrolling to the end the frame must still be on the viewport edges, not moved with the
    // rows.
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    kv::ProcessMessages(20);
    EXPECT_TRUE(framed()) << "scrolled, the frame stays on the edges";
    scroller->clearFocus();
    kv::ProcessMessages(20);
    ASSERT_FALSE(scroller->hasFocus());
    EXPECT_FALSE(framed()) << "the keyboard is elsewhere";
}

TEST(CellPane, ValuesAndTheShortCellBlock)
{
    CCellInfoWnd pane;
    CAkkuDataCellInfoData block;
    // 75 × 0.5 = 37.5 s gives " 0:37.50".
    block.timebase = CTimebase(0.5);
    block.t = 75;
    block.cellSlots = 7;
    for (int k = 0; k < 7; ++k) {
        // Row 1 reads value[0] (3600 → "3.600"), and row 15 reads integral[0] (1200 → "1.200").
        block.value[k] = 3600 + 10 * k;
        block.average[k] = 3590 + 10 * k;
        block.integral[k] = 1200 + k;
    }
    pane.SetData(block);
    EXPECT_EQ(pane.Value(0)->GetText(), QStringLiteral(" 0:37.50"));
    EXPECT_EQ(pane.Value(1)->GetText(), QStringLiteral("3.600"));
    EXPECT_EQ(pane.Value(15)->GetText(), QStringLiteral("1.200"));
    // The averages and the integrals stand apart from the cells.
    EXPECT_EQ(pane.Caption(8)->y() - pane.Caption(7)->y(), 35);
    EXPECT_EQ(pane.Caption(15)->y() - pane.Caption(14)->y(), 35);
    pane.resize(150, 500);
    SaveGrab(pane, QStringLiteral("cell-info-pane.png"));

    // With only four cell slots the block counts as short, so every row after the time reads
    // "---".
    block.cellSlots = 4;
    pane.SetData(block);
    for (int i = 1; i < InfoPaneText::CellRowCount; ++i)
        EXPECT_EQ(pane.Value(i)->GetText(), QStringLiteral("---")) << i;
}

// Entry 0 is a time with divisor 60. 75.2 / 0.5 = 150.4 rounds to 150 samples, 75 s, shown as "
// 1:15.00" or "75.00". Entry 1 shows 12612 / 1000 as "  12.61" in red. Entry 2 is missing and
// reads "---". Entry 3 is never set, so its caption reads "---".
CAkkuInfo CursorTable()
{
    CAkkuInfo info;
    info.timebase = CTimebase(0.5);
    info[0].valid = true;
    info[0].divisor = 60;
    info.SetCaption(0, QStringLiteral("t [min]"));
    info[0].value = 75.2;
    info[0].color = 0x010101;
    info[1].valid = true;
    info[1].divisor = 1000;
    info.SetCaption(1, QStringLiteral("U [V]"));
    info[1].value = 12612;
    info[1].color = 0xFF0000;
    info[2].valid = true;
    info[2].divisor = 1000;
    info.SetCaption(2, QStringLiteral("I [A]"));
    info[2].value = NoValueMarkerD;
    info[2].color = 0x0000FF;
    return info;
}

TEST_F(CursorPane, CaptionsResetTheRowsOnlyWhenTheyChange)
{
    CCrsInfoWnd pane;
    const QString diagram = QStringLiteral("Diagram");
    // The cursor table is kept only once a caption is set. The caption is compared by its text, so
    // the same text later leaves the rows as they are.
    pane.SetCaption(&diagram);
    pane.SetInfo(CursorTable());
    EXPECT_EQ(pane.Caption(0)->GetText(), QStringLiteral("t [min]     "));
    EXPECT_EQ(pane.Value(0)->GetText(), QStringLiteral(" 1:15.00"));
    EXPECT_EQ(pane.Value(1)->GetText(), QStringLiteral("  12.61"));
    EXPECT_EQ(pane.Value(1)->GetShownColor(), 0xFF0000u);
    EXPECT_EQ(pane.Caption(2)->GetText(), QStringLiteral("I [A]       "));
    EXPECT_EQ(pane.Value(2)->GetText(), QStringLiteral("---"));
    EXPECT_EQ(pane.Caption(3)->GetText(), QStringLiteral("---"));

    pane.SetCaption(&diagram);   // the same caption: the rows stay
    EXPECT_EQ(pane.Value(1)->GetText(), QStringLiteral("  12.61"));
    EXPECT_EQ(pane.GetInfo()[1].value, 12612);

    const QString axis = QStringLiteral("Axis Y");
    // A new caption text clears the table. Every row reads "---" and the entries become invalid,
    // so values from another diagram are never shown under this one.
    pane.SetCaption(&axis);
    EXPECT_EQ(pane.CaptionStatic()->GetText(), axis);
    EXPECT_EQ(pane.Value(1)->GetText(), QStringLiteral("---"));
    EXPECT_EQ(pane.Caption(0)->GetText(), QStringLiteral("---"));
    EXPECT_FALSE(pane.GetInfo()[1].valid);
    // A null caption empties the caption static.
    pane.SetCaption(nullptr);
    EXPECT_EQ(pane.CaptionStatic()->GetText(), QString());
}

TEST_F(CursorPane, ItsMenuTogglesSecondsAndReformats)
{
    CCrsInfoWnd pane;
    const QString diagram = QStringLiteral("Diagram");
    pane.SetCaption(&diagram);
    pane.SetInfo(CursorTable());
    kvtest::Ui().QueueMenuCommand(ID_CURSORINFO_TIME_SEC);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
    // sendEvent runs the menu at once. Unlike the pack pane, this pane sets its own setting and
    // reformats, so the test checks it with no message loop.
    QCoreApplication::sendEvent(&pane, &event);
    EXPECT_EQ(CursorInfoTimeSecSetting.GetValue(), 1);
    EXPECT_EQ(pane.Caption(0)->GetText(), QStringLiteral("t [sec]     "));
    EXPECT_EQ(pane.Value(0)->GetText(), QStringLiteral("75.00"));
    pane.resize(160, 540);
    SaveGrab(pane, QStringLiteral("cursor-info-pane.png"));
}

TEST_F(CursorPane, TheDiagramsValuesReachThePaneOnlyWhileItExists)
{
    // No pane: nothing happens.
    ASSERT_EQ(CursorInfoPane, nullptr);
    ShowCursorInfo(CursorTable());
    CCrsInfoWnd pane;
    CursorInfoPane = &pane;
    // Setting the global pointer is not enough: CursorInfoPaneShown holds only while the pane
    // window is shown.
    EXPECT_FALSE(CursorInfoPaneShown());
    pane.show();
    EXPECT_TRUE(CursorInfoPaneShown());
    // Once the pane is shown, ShowCursorInfo passes on the table. The caption becomes "Diagram"
    // and row 1 "  12.61".
    ShowCursorInfo(CursorTable());
    EXPECT_EQ(pane.GetCaption(), QStringLiteral("Diagram"));
    EXPECT_EQ(pane.Value(1)->GetText(), QStringLiteral("  12.61"));
    pane.hide();
}

// What paints each row, in every state of the window: its own colours or
// the ones its pane gives it, the row's shown colour and the system's window
// colour either way.
void ExpectRowsPaintAsTheyShow(CCrsInfoWnd& pane, const char* when)
{
    // Every CColorStatic child is checked, captions and values alike. In every colour group its
    // text colour must equal its shown colour and its background the system window colour.
    const QList<CColorStatic*> rows = pane.findChildren<CColorStatic*>();
    ASSERT_FALSE(rows.isEmpty());
    for (CColorStatic* row : rows)
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            EXPECT_EQ(row->palette().color(group, QPalette::WindowText), ColorFromRef(row->GetShownColor()))
                << when << ": \"" << qPrintable(row->GetText()) << "\" group " << int(group);
            EXPECT_EQ(row->palette().color(group, QPalette::Window), ColorFromRef(SystemWindowColor()))
                << when << ": \"" << qPrintable(row->GetText()) << "\" group " << int(group);
        }
}

// The system's colours turned dark: window and text backgrounds, light text.
QPalette DarkColours(QPalette palette)
{
    // Both background roles go dark and both text roles go light. Static texts with their own
    // colour keep it, while those in the default colour follow.
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
        palette.setColor(role, QColor(30, 30, 40));
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
        palette.setColor(role, QColor(230, 230, 200));
    return palette;
}

// New system colours, which the pane then reads again with its rows.
void ChangeSystemColours(CCrsInfoWnd& pane, const QPalette& palette)
{
    // The application palette changes first, then UpdateColors has the pane read the system
    // colours again with its rows.
    QApplication::setPalette(palette);
    pane.UpdateColors();
}

TEST_F(CursorPane, RowsPaintInTheirShownColoursThroughValuesAndSystemColourChanges)
{
    const QPalette system = QApplication::palette();
    const QPalette dark = DarkColours(system);
    CCrsInfoWnd pane;
    pane.show();
    // The rows are checked after each step: built, dark colours, values shown, light colours,
    // reset. No state may leave a row painting in a stale colour.
    ExpectRowsPaintAsTheyShow(pane, "built");
    ChangeSystemColours(pane, dark);
    ExpectRowsPaintAsTheyShow(pane, "dark system colours, rows untouched");
    const QString diagram = QStringLiteral("Diagram");
    pane.SetCaption(&diagram);
    pane.SetInfo(CursorTable());
    ASSERT_EQ(pane.Value(1)->GetShownColor(), 0xFF0000u);
    ExpectRowsPaintAsTheyShow(pane, "values shown");
    ChangeSystemColours(pane, system);
    ExpectRowsPaintAsTheyShow(pane, "light system colours again");
    pane.SetCaption(nullptr);
    ExpectRowsPaintAsTheyShow(pane, "rows reset");
    pane.hide();
    // The application palette is restored so later tests start from the system colours.
    QApplication::setPalette(system);
}

// What the desktop does when the user picks other colours: only the
// application's palette changes.
TEST_F(CursorPane, APaneAndItsRowsFollowTheSystemsNewColoursOnTheirOwn)
{
    const QPalette system = QApplication::palette();
    const QPalette dark = DarkColours(system);
    CCrsInfoWnd pane;
    pane.show();
    const QString diagram = QStringLiteral("Diagram");
    pane.SetCaption(&diagram);
    pane.SetInfo(CursorTable());
    // Only the palette changes here, with no UpdateColors call. processEvents delivers the palette
    // change, and the pane must follow it by itself.
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    // GetBackground still reports the system window colour, while the client's palette picks up
    // the dark window colour.
    EXPECT_EQ(pane.GetBackground(), SystemWindowColor());
    EXPECT_EQ(pane.Client()->palette().color(QPalette::Window), QColor(30, 30, 40));
    EXPECT_EQ(ColorFromRef(pane.CaptionStatic()->GetShownColor()), QColor(230, 230, 200))
        << "a static in the default colour takes the new one";
    ExpectRowsPaintAsTheyShow(pane, "dark system colours");
    QApplication::setPalette(system);
    QCoreApplication::processEvents();
    // Going back to the light palette must bring the client back to the system window colour too.
    EXPECT_EQ(pane.Client()->palette().color(QPalette::Window), ColorFromRef(SystemWindowColor()));
    ExpectRowsPaintAsTheyShow(pane, "light system colours again");
    pane.hide();
}

TEST(ColorStaticText, TheTextColourShowsOnceTheTextChanged)
{
    CColorStatic s(QStringLiteral("---"), CColorStatic::Right);
    s.SetTextColor(0x0000FF);
    // A text colour set before the text first changes does not show yet. Setting the same "---"
    // again is no change, so the default colour stays.
    s.SetText(QStringLiteral("---"));
    EXPECT_NE(s.GetShownColor(), 0x0000FFu) << "the initial text keeps the default colour";
    s.SetText(QStringLiteral("1.000"));
    EXPECT_EQ(s.GetShownColor(), 0x0000FFu);
    const int repaints = s.GetRepaintCount();
    // Setting the same text with the same colour repaints nothing.
    s.SetText(QStringLiteral("1.000"));
    EXPECT_EQ(s.GetRepaintCount(), repaints);
    s.SetTextColor(0x00FF00);
    // A new colour with an unchanged text repaints once, so the new colour shows.
    s.SetText(QStringLiteral("1.000"));
    EXPECT_EQ(s.GetRepaintCount(), repaints + 1) << "a new colour repaints the same text";
}

} // namespace
