// The pack, cell and cursor dialogs: their texts, the pack dialog's
// 50-millisecond throttle on an injected clock, titles, sections, size
// limits, menus, and the cursor road from the diagram.
#include "AkkuInfoDlg.h"
#include "CellInfoDlg.h"
#include "ClassicFixture.h"
#include "ClassicMetrics.h"
#include "ColorStatic.h"
#include "CrsInfoDlg.h"
#include "InfoDlgTexts.h"
#include "InfoPanes.h"
#include "Settings.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>

#include <memory>

namespace {

using kvtest::ClassicTest;
using kv::classic::ScaleByDpi;

// Builds a row that holds only a time in seconds and a time base; tests set the other columns as
// they need them.
CAkkuDataClw Row(double timeSec, double timebase)
{
    CAkkuDataClw row;
    row.col[CAkkuDataClw::ColTimeSec] = timeSec;
    row.SetTimebase(CTimebase(timebase));
    return row;
}

TEST(PackDialogText, EveryRowAndItsNoValue)
{
    // Status 'C' is row 0, and 75.5 s at a 0.5 time base shows as " 1:15.50", minutes:seconds with
    // hundredths.
    CAkkuDataClw row = Row(75.5, 0.5);
    row.status = 'C';
    double* c = row.col;
    // Worked values: U 12345 shows "12.345" and I -1500 "-1.500" (thousandths with three
    // decimals), C 1234.4 rounds to "1234", E 5678 shows "5.68", slope -250 "-0.25".
    c[CAkkuDataClw::ColU] = 12345;
    c[CAkkuDataClw::ColI] = -1500;
    c[CAkkuDataClw::ColP] = 99999;
    c[CAkkuDataClw::ColC] = 1234.4;
    c[CAkkuDataClw::ColE] = 5678;
    c[CAkkuDataClw::ColT] = 25;
    c[CAkkuDataClw::ColUavg] = 12001;
    c[CAkkuDataClw::ColSlope] = -250;
    c[CAkkuDataClw::ColU12] = 12000;
    c[CAkkuDataClw::ColU12avg] = 11950;
    c[CAkkuDataClw::ColCell1] = 4100;
    // ColCell1 + 13 is the fourteenth cell, row 24; cells 2 to 13 stay unset and show "---".
    c[CAkkuDataClw::ColCell1 + 13] = 3999;
    // Twenty-five rows: 0 status, 1 time, 2 U, 3 I, 4 C, 5 E, 6 T, 7 Uavg, 8 slope, 9 U12, 10
    // U12avg, then 11 to 24 the fourteen cells; the power column has no row here.
    const char* shown[InfoDlgText::PackRowCount] = {
        "C", " 1:15.50", "12.345", "-1.500", "1234", "5.68", "25", "12.001", "-0.25", "12.000", "11.950",
        "4.100", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "---", "3.999"};
    for (int i = 0; i < InfoDlgText::PackRowCount; ++i)
        EXPECT_EQ(InfoDlgText::PackValue(i, row, false), shown[i]) << "row " << i;

    // Every value with a no-value test shows "---"; capacity, energy, the
    // average and the slope too, rather than the marker's digits.
    for (int col : {int(CAkkuDataClw::ColU), int(CAkkuDataClw::ColI), int(CAkkuDataClw::ColC),
                    int(CAkkuDataClw::ColE), int(CAkkuDataClw::ColUavg), int(CAkkuDataClw::ColSlope),
                    int(CAkkuDataClw::ColU12), int(CAkkuDataClw::ColU12avg)})
        c[col] = NoValueMarkerD;
    // Rows 2, 3, 4, 5, 7, 8, 9 and 10 are the eight columns set to the marker above, in the same
    // order.
    for (int i : {2, 3, 4, 5, 7, 8, 9, 10})
        EXPECT_EQ(InfoDlgText::PackValue(i, row, false), "---") << "row " << i;
}

TEST(PackDialogText, TimeTemperatureAndTheirLabels)
{
    struct Time { double timeSec, timebase, ticks; bool seconds; const char* text; };
    // With a time base of 1.0 the hundredths go (" 1:15"); in seconds mode 75.5 shows "75.50";
    // without a time the ticks count, -5 as "  -5" in seconds and 125 as "   2:05" in minutes.
    const Time times[] = {
        {75.5, 0.5, 0, false, " 1:15.50"}, {75.5, 1.0, 0, false, " 1:15"}, {75.5, 0.5, 0, true, "75.50"},
        // Without a valid time base the time value counts.
        {NoValueMarkerD, 0, -5, true, "  -5"}, {NoValueMarkerD, 0, 125, false, "   2:05"}};
    for (const Time& t : times) {
        CAkkuDataClw row = Row(t.timeSec, t.timebase);
        row.col[CAkkuDataClw::ColTicks] = t.ticks;
        EXPECT_EQ(InfoDlgText::PackValue(1, row, t.seconds), t.text) << t.text;
    }
    struct Temperature { double value; const char* text; };
    // -273 is the lowest temperature shown; -274 and the marker both show "--".
    for (const Temperature& t : {Temperature{-274, "--"}, Temperature{-273, "-273"}, Temperature{NoValueMarkerD, "--"}}) {
        CAkkuDataClw row;
        row.col[CAkkuDataClw::ColT] = t.value;
        EXPECT_EQ(InfoDlgText::PackValue(6, row, false), t.text) << t.value;
    }
    CAkkuDataClw row;
    // Labels are padded with spaces to one width; the time label follows the seconds flag.
    EXPECT_EQ(InfoDlgText::PackShownLabel(1, row, true), QStringLiteral("t [sec]     "));
    EXPECT_EQ(InfoDlgText::PackShownLabel(1, row, false), QStringLiteral("t [min]     "));
    EXPECT_EQ(InfoDlgText::PackShownLabel(6, row, false), QString::fromUtf8("T [\u00B0C]      "));
    // The flag 'i' turns the temperature label into "Tint".
    row.flag = 'i';
    EXPECT_EQ(InfoDlgText::PackShownLabel(6, row, false), QString::fromUtf8("Tint [\u00B0C]   "));
    // Row 24 is the fourteenth cell's label.
    EXPECT_EQ(InfoDlgText::PackLabel(24), QStringLiteral("Uc14[v]"));
}

// A parent window that records the commands the dialogs send it.
struct CommandParent : CWnd {
    // Command ids in the order the dialogs sent them.
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // Only the low 16 bits of wParam carry the command id; TRUE marks the command as handled.
        commands.push_back(UINT(wParam & 0xFFFF));
        return TRUE;
    }
};

class InfoDialogTest : public ClassicTest {
protected:
    void SetUp() override
    {
        ClassicTest::SetUp();
        // The pack dialog reads its time from this clock, so a test moves time by changing now;
        // TearDown removes the clock again.
        CAkkuInfoDlg::SetClock([this] { return now; });
        // Both seconds settings start and end off, so every test begins with times in minutes.
        PackInfoTimeSecSetting.SetValue(0);
        CursorInfoTimeSecSetting.SetValue(0);
    }
    void TearDown() override
    {
        CAkkuInfoDlg::SetClock(nullptr);
        PackInfoTimeSecSetting.SetValue(0);
        CursorInfoTimeSecSetting.SetValue(0);
        ClassicTest::TearDown();
    }
    // Milliseconds on the injected clock; a 32-bit count, so the tests can wrap it.
    uint32_t now = 1000;
};

TEST_F(InfoDialogTest, PackDialogsAreNamedPlacedAndLimitedByOutput)
{
    // Pack n is titled "Pack" n, keeps its settings in "Pack n Info", stays hidden with nothing
    // stored and stands at (10n, 10n).
    for (int n = 1; n <= 3; ++n) {
        CAkkuInfoDlg d(nullptr, nullptr, n);
        d.Create();
        const std::string title = "Pack" + std::to_string(n);
        EXPECT_EQ(d.GetTitle(), title);
        EXPECT_EQ(d.windowTitle().toStdString(), title);
        EXPECT_EQ(d.GetSection(), title + " Info");
        EXPECT_FALSE(d.isVisible()) << "nothing stored";
        EXPECT_EQ(d.pos(), QPoint(10 * n, 10 * n));
        // The width is fixed at the sizing frame plus 136 logical pixels, scaled for the screen's
        // DPI, so resizing to 1000 wide comes back to it.
        const int width = ScaleByDpi(d.logicalDpiX(), kv::classic::SizingFrameWidth + 136);
        // Rows each dialog can show at most, for Pack1, Pack2 and Pack3 in turn.
        const int rows[] = {25, 18, 9};
        // Rows start 4 pixels down, 20 apart: the limit ends where the next
        // row would start, so none of it shows.
        const int highest = ScaleByDpi(d.logicalDpiY(), 20 * rows[n - 1] + 4);
        d.resize(1000, 1000);
        EXPECT_EQ(d.width(), width) << n;
        EXPECT_EQ(d.height(), highest) << "no taller than " << rows[n - 1] << " rows";
    }
    // A name given replaces "Pack" in the section only: "Akku" with number 2 keeps "Akku2 Info".
    CAkkuInfoDlg named(nullptr, "Akku", 2);
    named.Create();
    EXPECT_EQ(named.GetSection(), "Akku2 Info");
}

TEST_F(InfoDialogTest, PackDialogShowsOneRowIn50MillisecondsAndTheLatestOnItsTimer)
{
    CAkkuInfoDlg d(nullptr, nullptr, 1);
    d.Create();
    CAkkuDataClw row = Row(60, 1.0);
    row.col[CAkkuDataClw::ColU] = 1000;
    // At 1000 ms the first row shows at once.
    d.SetData(row);
    EXPECT_EQ(d.Value(2)->GetText(), QStringLiteral("1.000"));
    // The repaint count shows that a held row does not even repaint the value.
    const int repaints = d.Value(2)->GetRepaintCount();

    // At 1030 ms, 30 ms after the last refresh, the row is kept but not shown.
    now += 30;
    row.col[CAkkuDataClw::ColU] = 2000;
    d.SetData(row);
    EXPECT_EQ(d.Value(2)->GetText(), QStringLiteral("1.000")) << "within 50 ms nothing changes";
    EXPECT_EQ(d.Value(2)->GetRepaintCount(), repaints);
    d.OnTimer(1);
    EXPECT_EQ(d.Value(2)->GetText(), QStringLiteral("1.000")) << "the timer too waits for its time";

    // At 1050 ms the 50 ms are over and the timer shows the row kept at 1030.
    now += 20;
    d.OnTimer(1);
    EXPECT_EQ(d.Value(2)->GetText(), QStringLiteral("2.000")) << "50 ms later the timer shows the latest";

    // A tick count that went back (wrapped) puts the refresh time far ahead:
    // the next row shows at once.
    now = 10;
    row.col[CAkkuDataClw::ColU] = 3000;
    d.SetData(row);
    EXPECT_EQ(d.Value(2)->GetText(), QStringLiteral("3.000"));
    // Across the wrap of the 32-bit tick count the throttle holds.
    now = 0xFFFFFFF0u;
    d.SetData(row);
    now = 0x10;
    row.col[CAkkuDataClw::ColU] = 4000;
    d.SetData(row);
    EXPECT_EQ(d.Value(2)->GetText(), QStringLiteral("3.000"));

    // The seconds setting changes the time row and its label at the next refresh.
    PackInfoTimeSecSetting.SetValue(1);
    // 100 ms later the refresh is due; the kept row's 60 s shows as "60.00" in seconds mode.
    now += 100;
    d.Refresh();
    EXPECT_EQ(d.Value(1)->GetText(), QStringLiteral("60.00"));
    EXPECT_EQ(d.Label(1)->GetText(), QStringLiteral("t [sec]     "));
}

TEST_F(InfoDialogTest, MenusOfTheDialogsSendTheirCommandToTheFrame)
{
    CommandParent frame;
    CAkkuInfoDlg pack(nullptr, nullptr, 1);
    pack.SetParent(&frame);
    pack.Create();
    CCrsInfoDlg cursor(nullptr, nullptr);
    cursor.SetParent(&frame);
    cursor.Create();

    // Each dialog with the setting that checks its first menu item.
    struct Case { QWidget* dialog; UINT command; CBoolSetting* setting; };
    for (const Case& c : {Case{&pack, ID_PACK_INFO_TIME_SEC, &PackInfoTimeSecSetting},
                          Case{&cursor, ID_CURSOR_TIME_SEC, &CursorInfoTimeSecSetting}}) {
        for (int on : {0, 1}) {
            c.setting->SetValue(on);
            frame.commands.clear();
            bool checked = false;
            // The queued answer notes whether the first item is checked and chooses it, as a user
            // would.
            kvtest::Ui().QueueMenu([&](QMenu& menu) -> QAction* {
                QAction* a = menu.actions().value(0);
                checked = a && a->isChecked();
                return a;
            });
            // A keyboard context menu request, at (-1, -1) as the keyboard gives it, opens the
            // dialog's menu.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(-1, -1), QCursor::pos());
            QApplication::sendEvent(c.dialog, &event);
            EXPECT_EQ(checked, on != 0) << c.command;
            // The dialog only forwards the command: exactly one, to its parent, whatever the
            // setting.
            EXPECT_EQ(frame.commands, std::vector<UINT>{c.command});
        }
    }
}

TEST_F(InfoDialogTest, CellDialogShowsTheBlockOnlyWithSevenCells)
{
    CCellInfoDlg d(nullptr, nullptr);
    d.Create();
    EXPECT_EQ(d.GetSection(), "Cells Info");
    // Value 0 is the time; values 1 to 21 are seven cells with value, average and integral each.
    EXPECT_EQ(d.Value(0)->GetText(), QStringLiteral("---")) << "an empty block at first";
    CAkkuDataCellInfoData block;
    block.timebase = CTimebase(0.5);
    block.timeSec = 75.5;
    for (int k = 0; k < 7; ++k) {
        // Cell k holds 4000 + k, average 3900 + k and integral 1500 + k, so value 1 is "4.000" and
        // value 21, the seventh integral, "1.506".
        block.value[k] = 4000 + k;
        block.average[k] = 3900 + k;
        block.integral[k] = 1500 + k;
    }
    struct Case { int cells; const char* first; const char* last; };
    // Fewer than seven cell slots empties all 21 values; 7 and 14 slots both show them, the time
    // in every case.
    for (const Case& c : {Case{6, "---", "---"}, Case{7, "4.000", "1.506"}, Case{14, "4.000", "1.506"}}) {
        block.cellSlots = c.cells;
        d.SetData(block);
        EXPECT_EQ(d.Value(0)->GetText(), QStringLiteral(" 1:15.50")) << c.cells;
        EXPECT_EQ(d.Value(1)->GetText().toStdString(), c.first) << c.cells;
        EXPECT_EQ(d.Value(21)->GetText().toStdString(), c.last) << c.cells;
        int noValue = 0;
        for (int i = 1; i <= 21; ++i)
            noValue += d.Value(i)->GetText() == QStringLiteral("---");
        EXPECT_EQ(noValue, c.cells < 7 ? 21 : 0) << c.cells;
    }
    // Beyond ten minutes at fine time bases the hundredths go.
    block.timeSec = 6000;
    // 6000 s is 100 minutes, shown as "  100:00" even at the 0.5 time base.
    d.SetData(block);
    EXPECT_EQ(d.Value(0)->GetText(), QStringLiteral("  100:00"));
}

CAkkuInfo CursorRows()
{
    CAkkuInfo info;
    struct Entry { double divisor; double value; const char* caption; };
    // Each row's value is divided by its divisor: 75.5 / 60 is the time in minutes, 12500 / 1000
    // gives 12.5 V.
    const Entry entries[] = {{60, 75.5, "t [min]"}, {1000, 12500, "U [V]"}, {1000, 500, "I [A]"}, {1, 42, "n"}};
    for (int i = 0; i < 4; ++i) {
        info[i].divisor = entries[i].divisor;
        info[i].value = entries[i].value;
        info[i].valid = true;
        // The colour differs in its blue part by 20 a row, so row 1 is RGB(200, 0, 20).
        info[i].color = RGB(200, 0, i * 20);
        info.SetCaption(i, QString::fromLatin1(entries[i].caption));
    }
    info.timebase = CTimebase(0.5);
    return info;
}

TEST_F(InfoDialogTest, CursorDialogKeepsItsHeadlineAndFormatsItsRows)
{
    CCrsInfoDlg d(nullptr, nullptr);
    d.Create();
    EXPECT_EQ(d.GetSection(), "Cursor Info");
    // The cursor dialog stands at (10, 10), 270 pixels above the minimum window height.
    EXPECT_EQ(d.geometry().topLeft(), QPoint(10, 10));
    EXPECT_EQ(d.height(), kv::classic::MinimumWindowHeight + 270);
    // Its smallest width is left unscaled while its largest, 50 pixels more, is scaled for the
    // DPI.
    EXPECT_EQ(d.minimumWidth(), kv::classic::SizingFrameWidth + 136) << "not scaled";
    EXPECT_EQ(d.maximumWidth(), ScaleByDpi(d.logicalDpiX(), kv::classic::SizingFrameWidth + 186));

    const QString diagram = QStringLiteral("Diagram");
    // SetCaption returns nonzero when the headline changed.
    EXPECT_NE(d.SetCaption(&diagram), 0);
    d.SetInfo(CursorRows());
    struct Case { int row; const char* label; const char* value; };
    // Labels are padded like the pack dialog's; values are right-aligned, with the digits each row
    // needs: "  12.50", "  0.500", "       42"; row 4 was never filled.
    const Case cases[] = {{0, "t [min]     ", " 1:15.50"},
                          {1, "U [V]       ", "  12.50"},
                          {2, "I [A]       ", "  0.500"},
                          {3, "n           ", "       42"},
                          {4, "---", "---"}};
    for (const Case& c : cases) {
        EXPECT_EQ(d.Label(c.row)->GetText().toStdString(), c.label) << c.row;
        EXPECT_EQ(d.Value(c.row)->GetText().toStdString(), c.value) << c.row;
    }
    EXPECT_EQ(d.Value(1)->GetShownColor(), RGB(200, 0, 20));

    // The same headline again changes nothing; a shorter one is new.
    EXPECT_EQ(d.SetCaption(&diagram), 0);
    EXPECT_EQ(d.Value(1)->GetText(), QStringLiteral("  12.50"));
    const QString shorter = QStringLiteral("Diag");
    EXPECT_NE(d.SetCaption(&shorter), 0);
    // A new headline empties the values until the next SetInfo.
    EXPECT_EQ(d.Value(1)->GetText(), QStringLiteral("---"));
    EXPECT_EQ(d.GetHeadline(), shorter);
    // A null caption changes the headline to empty.
    EXPECT_NE(d.SetCaption(nullptr), 0);
    EXPECT_TRUE(d.GetHeadline().isEmpty());
    const QString longer(100, QChar('x'));
    d.SetCaption(&longer);
    // A 100-character caption is cut to HeadlineLength.
    EXPECT_EQ(d.GetHeadline().size(), CCrsInfoDlg::HeadlineLength);

    // Seconds mode names the time row anew.
    CursorInfoTimeSecSetting.SetValue(1);
    d.SetInfo(CursorRows());
    // SetInfo reads the seconds setting, so the label and 75.50 follow at once.
    EXPECT_EQ(d.Label(0)->GetText(), QStringLiteral("t [sec]     "));
    EXPECT_EQ(d.Value(0)->GetText(), QStringLiteral("75.50"));
}

TEST_F(InfoDialogTest, PicturesOfTheDialogsWithValues)
{
    // Fills the three dialogs with plausible values for a picture: pack and cells with seven
    // cells, the cursor dialog with the four rows.
    CAkkuInfoDlg pack(nullptr, nullptr, 1);
    pack.Create();
    CAkkuDataClw row = Row(75.5, 0.5);
    row.status = 'C';
    row.flag = 'i';
    const double values[][2] = {{CAkkuDataClw::ColU, 12345}, {CAkkuDataClw::ColI, 2500}, {CAkkuDataClw::ColC, 1234},
                                {CAkkuDataClw::ColE, 15230}, {CAkkuDataClw::ColT, 31}, {CAkkuDataClw::ColUavg, 12100},
                                {CAkkuDataClw::ColSlope, 120}, {CAkkuDataClw::ColU12, 12000},
                                {CAkkuDataClw::ColU12avg, 11990}};
    for (const auto& v : values)
        row.col[int(v[0])] = v[1];
    for (int k = 0; k < 7; ++k)
        row.col[CAkkuDataClw::ColCell1 + k] = 4100 + k;
    pack.SetData(row);
    pack.show();
    CCellInfoDlg cells(nullptr, nullptr);
    cells.Create();
    CAkkuDataCellInfoData block;
    block.timebase = CTimebase(0.5);
    block.timeSec = 75.5;
    block.cellSlots = 7;
    for (int k = 0; k < 7; ++k) {
        block.value[k] = 4100 + k;
        block.average[k] = 4090 + k;
        block.integral[k] = 1520 + k;
    }
    cells.SetData(block);
    // The dialogs stand side by side at x 10, 160 and 310 so the shot shows all three.
    cells.move(160, 10);
    cells.show();
    CCrsInfoDlg cursor(nullptr, nullptr);
    cursor.Create();
    const QString diagram = QStringLiteral("Diagram");
    cursor.SetCaption(&diagram);
    cursor.SetInfo(CursorRows());
    cursor.move(310, 10);
    cursor.show();
    kv::ProcessMessages(20);
    // The shot is taken on a 480 by 560 desk holding the three dialogs, under the name
    // "info-dialogs".
    QWidget desk;
    desk.setGeometry(0, 0, 480, 560);
    kvtest::SaveDesktopShot(&desk, {&pack, &cells, &cursor}, "info-dialogs");
}

TEST_F(InfoDialogTest, CursorValuesReachTheDialogThatStandsInForThePane)
{
    CCrsInfoDlg d(nullptr, nullptr);
    d.Create();
    // The global target must be empty at the start; it is set back to null at the end so the next
    // test finds it so.
    ASSERT_EQ(CursorInfoTarget, nullptr);
    CursorInfoTarget = &d;
    // The pane counts as shown only while the dialog standing in for it is visible.
    EXPECT_FALSE(CursorInfoPaneShown()) << "hidden dialog";
    d.show();
    EXPECT_TRUE(CursorInfoPaneShown());
    // The rows sent to the pane land in the dialog, its headline "Diagram" with them.
    ShowCursorInfoInPane(CursorRows());
    EXPECT_EQ(d.GetHeadline(), QStringLiteral("Diagram"));
    EXPECT_EQ(d.Value(1)->GetText(), QStringLiteral("  12.50"));
    // Clearing the pane's caption changes the headline, which empties the values.
    SetCursorPaneCaption(nullptr);
    EXPECT_EQ(d.Value(1)->GetText(), QStringLiteral("---"));
    CursorInfoTarget = nullptr;
}

} // namespace
