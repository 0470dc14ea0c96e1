// The pack, cursor and cell info windows: their value texts, their frames'
// sizes and placements, and the cursor window's headline.
#include "LegacyInfoWindows.h"
#include "LegacyWindowsTestSupport.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "FieldScan.h"
#include "ScreenFit.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QDeadlineTimer>

using namespace legacy;
using namespace legacytest;

namespace {

// Gives each test its own ini file, named after the test in a temp folder. The file is removed
// before use, so placements stored by earlier runs cannot leak in. SetIniPath then points the code
// under test at it.
class InfoWindowsTest : public LegacyTest {
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        const QString folder = kvtest::TempPath(QStringLiteral("info-windows"));
        iniPath = (folder + "/" + QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name())
                   + ".ini").toStdString();
        // A missing file makes std::remove fail, which is ignored because only its absence
        // matters.
        std::remove(iniPath.c_str());
        SetIniPath(iniPath);
    }
    std::string iniPath;
};

TEST_F(InfoWindowsTest, PackTimesKeepTheirSignInBothForms)
{
    // Seconds form: a right-aligned whole number, with -65.9 cut to -65. Minutes form:
    // minutes:seconds, so -65 becomes "-1:05" and 6000 becomes "100:00". The sign is kept when the
    // minutes are zero, so -5 becomes "-0:05".
    struct Case {
        double seconds;
        bool asSeconds;
        const char* text;
    } cases[] = {
        {-5, true, "  -5"},     {-5, false, "  -0:05"},  {-65, false, "  -1:05"}, {-65.9, true, "  -65"},
        {125, false, "   2:05"}, {0, true, "   0"},     {0, false, "   0:00"},   {6000, false, " 100:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackTimeText(c.seconds, c.asSeconds), c.text) << c.seconds << " " << c.asSeconds;
}

TEST_F(InfoWindowsTest, APackRowShowsEachQuantityInItsUnit)
{
    TAkkuDataClw row;
    row.status = 'C';
    row.v[TAkkuDataClw::Time] = 61;
    // Raw values are divided into display units. Voltage 12345 shows "12.345", energy 3456 shows
    // "3.46", and slope 1234 shows "1.23". Capacity 250.4 shows as a whole "250", and temperature
    // -300 shows "--".
    row.v[TAkkuDataClw::Voltage] = 12345;
    row.v[TAkkuDataClw::Current] = -1500;
    row.v[TAkkuDataClw::Capacity] = 250.4;
    row.v[TAkkuDataClw::Energy] = 3456;
    row.v[TAkkuDataClw::Temperature] = -300;
    row.v[TAkkuDataClw::AverageVoltage] = 12000;
    row.v[TAkkuDataClw::Slope] = 1234;
    row.v[TAkkuDataClw::Cell1] = 3601;
    const auto t = PackInfoTexts(row, false);
    EXPECT_EQ(t[0], "C");
    EXPECT_EQ(t[1], "   1:01");
    EXPECT_EQ(t[2], "12.345");
    EXPECT_EQ(t[3], "-1.500");
    EXPECT_EQ(t[4], "250");
    EXPECT_EQ(t[5], "3.46");
    EXPECT_EQ(t[6], "--");
    EXPECT_EQ(t[7], "12.000");
    EXPECT_EQ(t[8], "1.23");
    EXPECT_EQ(t[9], "---") << "no 12-bit voltage";
    EXPECT_EQ(t[11], "3.601");
    EXPECT_EQ(t[12], "---");
    EXPECT_EQ(PackTimeLabel(true), "t [sec]     ");

    // The window shows the texts, and the time label follows the preset.
    TAkkuInfoWindow window;
    // The global PackInfoTimeSec switches the window to the seconds form, so time 61 shows "   61"
    // and the label reads "t [sec]".
    PackInfoTimeSec = 1;
    window.SetValues(row);
    EXPECT_EQ(window.Value(1)->text(), QStringLiteral("   61"));
    EXPECT_EQ(window.Label(1)->text().trimmed(), QStringLiteral("t [sec]"));
    EXPECT_EQ(window.Value(11)->text(), QStringLiteral("3.601"));
}

// Each value a row does not hold reads "---" in its own row (the
// temperature "--", a missing status nothing), whatever the format of the
// row: never the marker as a number (-2147483.647 V, cut by the field to a
// real-looking 7483.647), and the other rows keep their values.
TEST_F(InfoWindowsTest, EachValueARowDoesNotHoldShowsAsDashes)
{
    TAkkuDataClw full;
    full.status = 'C';
    // Every column holds 1500, so each row has a real value. Below, one column at a time is set to
    // NoValueD and only its row may change.
    for (int c = 0; c < TAkkuDataClw::Count; ++c)
        full.v[c] = 1500;
    const auto held = PackInfoTexts(full, false);
    struct Case {
        int row, column;
        const char* text;
    };
    std::vector<Case> cases{{1, TAkkuDataClw::Time, "---"},           {2, TAkkuDataClw::Voltage, "---"},
                            {3, TAkkuDataClw::Current, "---"},        {4, TAkkuDataClw::Capacity, "---"},
                            {5, TAkkuDataClw::Energy, "---"},         {6, TAkkuDataClw::Temperature, "--"},
                            {7, TAkkuDataClw::AverageVoltage, "---"}, {8, TAkkuDataClw::Slope, "---"},
                            {9, TAkkuDataClw::Voltage12, "---"},      {10, TAkkuDataClw::AverageVoltage12, "---"}};
    // Rows 11 to 24 show Cell1 to Cell14.
    for (int k = 0; k < 14; ++k)
        cases.push_back({11 + k, TAkkuDataClw::Cell1 + k, "---"});
    for (const Case& c : cases) {
        // Both time forms are tried, because the time row is built differently in each.
        for (const bool seconds : {false, true}) {
            TAkkuDataClw row = full;
            row.v[c.column] = NoValueD;
            const auto t = PackInfoTexts(row, seconds);
            const auto whole = PackInfoTexts(full, seconds);
            for (int i = 0; i < PackInfoRows; ++i)
                EXPECT_EQ(t[std::size_t(i)], i == c.row ? std::string(c.text) : whole[std::size_t(i)])
                    << "row " << i << " with no value in row " << c.row << (seconds ? " (seconds)" : "");
        }
    }
    EXPECT_EQ(held[2], "1.500");
    TAkkuDataClw noStatus = full;
    noStatus.status = 0;
    EXPECT_EQ(PackInfoTexts(noStatus, false)[0], "");
}

TEST_F(InfoWindowsTest, CursorValuesByDivisor)
{
    struct Case {
        double divisor, value;
        bool asSeconds;
        const char* text;
    } cases[] = {
        {1000, 12500, false, "  12.50"},   {60, -65, false, "  -1:05"},   {60, -65, true, "  -65"},
        {60, 125, false, "   2:05"},      {1, 1234, false, "     1234"}, {1000, 3456.7, false, "  3.457"},
        {1000, 500000, false, "  500.0"}, {1000, 1234567, false, "  1235"}, {1000, -2500, false, "  -2.500"},
        {1000, NoValueD, false, "---"},   {1000, -3.0e9, false, "---"},
    };
    for (const Case& c : cases) {
        TAkkuInfo::Entry e{};
        e.divisor = c.divisor;
        e.value = c.value;
        EXPECT_EQ(CursorValueText(e, c.asSeconds), c.text) << c.divisor << " " << c.value;
    }
    TAkkuInfo::Entry time{};
    std::snprintf(time.label, sizeof time.label, "t [min]");
    // With seconds asked for, the label "t [min]" is replaced by "t [sec]". Both are padded to
    // twelve characters.
    EXPECT_EQ(CursorLabelText(time, true), "t [sec]     ");
    EXPECT_EQ(CursorLabelText(time, false), "t [min]     ");
}

// Values exactly on a half of the last shown decimal round upwards, after
// the value went to single precision: 12.125 shows 12.13 where the C format
// alone would give 12.12. A decimal half that binary numbers cannot hold
// lands above or below it as single precision has it: 10.075 shows 10.08 and
// 10.025 shows 10.02 (double precision would give 10.07 and 10.03).
TEST_F(InfoWindowsTest, CursorValuesOnAHalfRoundUpInSinglePrecision)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1062.5, "  1.063"},    // three decimals below 10
        {12125, "  12.13"},     // two below 100
        {100250, "  100.3"},    // one below 1000
        {1000500, "  1001"},    // none from 1000 on
        {1002500, "  1003"},
        {-1187.5, "  -1.187"},  // upwards, also for negative values
        {9999.5, "  10.000"},
        {10075, "  10.08"},     // single precision lands above the half
        {10025, "  10.02"},     // and here below it
        {1062.4, "  1.062"},    // below the half
        {99995, "  100.00"},
    };
    // Each value is divided by 1000. The decimals shown drop from three below 10 to none from 1000
    // on, as the case notes say.
    for (const Case& c : cases) {
        TAkkuInfo::Entry e{};
        e.divisor = 1000;
        e.value = c.value;
        EXPECT_EQ(CursorValueText(e, false), c.text) << c.value;
    }
}

TEST_F(InfoWindowsTest, ANewHeadlineClearsTheRowsTheSameOneDoesNot)
{
    TCursorInfoWindow window;
    TAkkuInfo info;
    info.entries[0].shown = 1;
    info.entries[0].divisor = 1000;
    info.entries[0].value = 3600;
    // The colour is COLORREF-style with red in the low byte, so 0x0000FF appears as QColor(255, 0,
    // 0).
    info.entries[0].colour = int32_t(0x0000FF);
    std::snprintf(info.entries[0].label, sizeof info.entries[0].label, "U [V]");
    window.SetCaption("Diagram");
    window.SetValues(info);
    EXPECT_EQ(window.Value(0)->text(), QStringLiteral("3.600"));
    EXPECT_EQ(window.Label(0)->text(), QStringLiteral("U [V]"));
    EXPECT_EQ(window.Label(0)->palette().color(QPalette::WindowText), QColor(255, 0, 0)) << "the row's colour";
    EXPECT_EQ(window.Value(1)->text(), QStringLiteral("---"));

    // Setting the same headline keeps the rows. Any different text, even a prefix like "Diag",
    // clears the values to "---" and resets the shown flags. A null caption gives an empty
    // headline.
    window.SetCaption("Diagram");
    EXPECT_EQ(window.Value(0)->text(), QStringLiteral("3.600")) << "the same headline keeps the rows";
    window.SetCaption("Diag");
    EXPECT_EQ(window.Headline(), QStringLiteral("Diag"));
    EXPECT_EQ(window.Value(0)->text(), QStringLiteral("---")) << "the start of the headline is a new one";
    EXPECT_EQ(window.Table().entries[0].shown, 0);
    window.SetCaption(nullptr);
    EXPECT_TRUE(window.Headline().isEmpty());
}

TEST_F(InfoWindowsTest, CellValuesNeedSevenCells)
{
    legacy::CAkkuDataCellInfoData cells;
    cells.time = -65;
    for (int k = 0; k < 7; ++k) {
        cells.cell[k] = 3600 + k;
        cells.average[k] = 3500 + k;
        cells.energy[k] = 1000 * k;
    }
    // With fewer than seven cells, only the time is shown, and all 21 cell texts read "---".
    cells.count = 6;
    auto t = CellInfoTexts(cells);
    EXPECT_EQ(t[0], "  -1:05");
    for (int i = 1; i < 22; ++i)
        EXPECT_EQ(t[std::size_t(i)], "---") << i;
    cells.count = 7;
    t = CellInfoTexts(cells);
    // With seven cells the texts come in groups of seven: voltages at 1..7, averages at 8..14
    // (average[6] = 3506 gives "3.506"), and energies at 15..21 (6000 gives "6.000").
    EXPECT_EQ(t[1], "3.600");
    EXPECT_EQ(t[14], "3.506");
    EXPECT_EQ(t[21], "6.000");
    cells.time = NoValueD;
    EXPECT_EQ(CellInfoTexts(cells)[0], "---");

    TCellInfoDlg dialog;
    dialog.SetValues(cells);
    EXPECT_EQ(dialog.Static(1)->text(), QStringLiteral("3.600"));
    EXPECT_EQ(dialog.Static(1)->objectName(), QStringLiteral("id742"));
    LanguageGerman = 1;
    dialog.show();
    // The German title appears after LanguageGerman is set and the dialog is shown.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Zellen"));
    dialog.close();
    EXPECT_FALSE(dialog.isVisible()) << "closing hides";
}

TEST_F(InfoWindowsTest, PackFramesAre140WideAndAsTallAsTheirRows)
{
    TAkkuInfoClientWindow one(nullptr, QStringLiteral("Pack 1"), new TAkkuInfoWindow);
    TAkkuInfoClientWindow two(nullptr, QStringLiteral("Pack2"), new TAkkuInfoWindow);
    EXPECT_TRUE(one.IsPackOne());
    EXPECT_FALSE(two.IsPackOne());
    for (TAkkuInfoClientWindow* w : {&one, &two}) {
        // The requested 400 x 2000 is ignored. The frame stays 140 wide and takes the caption
        // height plus 20 per row plus 7. The "Pack 1" frame has 25 rows, and the other has 9.
        w->resize(400, 2000);
        EXPECT_EQ(w->width(), 140);
        EXPECT_EQ(w->height(), CaptionHeight() + 20 * w->Rows() + 7);
    }
    EXPECT_EQ(one.Rows(), 25);
    EXPECT_EQ(two.Rows(), 9);
    two.show();
    two.close();
    EXPECT_FALSE(two.isVisible());
}

TEST_F(InfoWindowsTest, FramesTakeAndKeepTheirPlacement)
{
    // The stored entry holds only a position, so the frame takes it but keeps its default size.
    // "Akku3", with no entry, opens at (10, 10).
    Ini().WriteString("AkkuInfo", "Akku2 Info", "200 300");
    QRect threeAt, cursorAt;
    {
        TAkkuInfoClientWindow two(nullptr, QStringLiteral("Akku2"), new TAkkuInfoWindow);
        EXPECT_EQ(two.geometry().topLeft(), QPoint(200, 300));
        EXPECT_EQ(two.width(), 140);
        EXPECT_EQ(two.height(), CaptionHeight() + 20 * 9 + 7) << "the default size stays";
        TAkkuInfoClientWindow three(nullptr, QStringLiteral("Akku3"), new TAkkuInfoWindow);
        EXPECT_EQ(three.geometry().topLeft(), QPoint(10, 10));
        three.show();
        three.move(50, 60);
        threeAt = three.frameGeometry();
        EXPECT_EQ(threeAt.topLeft(), QPoint(50, 60));
        EXPECT_EQ(three.size(), QSize(140, CaptionHeight() + 187));
    }
    // A frame that was shown writes its frame geometry as "x y w h" when destroyed. The
    // never-shown frame leaves its entry as it was.
    EXPECT_EQ(Ini().GetString("AkkuInfo", "Akku3 Info", ""),
              FormatString("%d %d %d %d", threeAt.x(), threeAt.y(), threeAt.width(), threeAt.height()));
    EXPECT_EQ(Ini().GetString("AkkuInfo", "Akku2 Info", ""), "200 300") << "never shown: left as it was";
    {
        TCursorInfoClientWindow cursor(nullptr, QStringLiteral("CursorInfo"), new TCursorInfoWindow);
        // The cursor frame is 139 wide and the caption height plus 270 tall. It keeps the default
        // top of 10, but it moves clear of the spot where frame three was placed.
        EXPECT_EQ(cursor.geometry().size(), QSize(139, CaptionHeight() + 270));
        // Its default place (10,10) is nobody's: it keeps off the window the
        // user put where it would lie.
        EXPECT_EQ(cursor.geometry().top(), 10);
        EXPECT_FALSE(cursor.frameGeometry().intersects(threeAt)) << ::testing::PrintToString(cursor.frameGeometry());
        cursor.show();
        cursor.setGeometry(30, 40, 150, 400);
        cursorAt = cursor.frameGeometry();
    }
    EXPECT_EQ(Ini().GetString("CursorWindow", "Cursrinf", ""),
              FormatString("%d %d %d %d", cursorAt.x(), cursorAt.y(), cursorAt.width(), cursorAt.height()));
}

// A layout made on a larger screen comes back fitted to this one, but the
// ini keeps it for the larger screen until the user moves or sizes a window.
TEST_F(InfoWindowsTest, APlaceFittedToASmallerScreenIsWrittenBackAsItWasStored)
{
    const QRect area = kv::AvailableAreas().front();
    const int h = CaptionHeight() + 187;
    // Both stored places lie 900 and 1100 pixels beyond the right edge of this screen's available
    // area. The frames are fitted inside the area but stay apart, and destroying them leaves the
    // stored strings as they were.
    const std::string two = FormatString("%d 100 140 %d", area.right() + 900, h);
    const std::string three = FormatString("%d 100 140 %d", area.right() + 1100, h);
    struct Case {
        const char* what;
        bool show;
        QPoint moveBy;
        bool kept;
    } cases[] = {
        {"made and destroyed unseen", false, {}, true},
        {"shown and left where it came", true, {}, true},
        // The program's own moves are not the user's (the user's move is
        // the window manager's, tried in the X stage).
        {"moved by the program", true, {-15, 12}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called at the start of every case, before the ini entries are rewritten.
        ForgetPlacesKeptTogether();
        Ini().WriteString("AkkuInfo", "Akku2 Info", two);
        Ini().WriteString("AkkuInfo", "Akku3 Info", three);
        QRect moved;
        {
            TAkkuInfoClientWindow w2(nullptr, QStringLiteral("Akku2"), new TAkkuInfoWindow);
            TAkkuInfoClientWindow w3(nullptr, QStringLiteral("Akku3"), new TAkkuInfoWindow);
            EXPECT_TRUE(area.contains(w2.frameGeometry())) << "shown on this screen";
            EXPECT_FALSE(w2.frameGeometry().intersects(w3.frameGeometry())) << "side by side as they were";
            if (c.show) {
                w2.show();
                w3.show();
                if (!c.moveBy.isNull()) {
                    w2.move(w2.pos() + c.moveBy);
                    moved = w2.frameGeometry();
                }
            }
        }
        const std::string expected = c.kept ? two
                                             : FormatString("%d %d %d %d", moved.x(), moved.y(), moved.width(),
                                                            moved.height());
        EXPECT_EQ(Ini().GetString("AkkuInfo", "Akku2 Info", ""), expected);
        EXPECT_EQ(Ini().GetString("AkkuInfo", "Akku3 Info", ""), three) << "the other one was not touched";
    }
}

TEST_F(InfoWindowsTest, TheRightButtonMenuSwitchesTheTimeFormat)
{
    TAkkuInfoWindow window;
    // The recorder answers the next popup menu with CM_PACK_TIME_SEC. A right-button release on
    // the window opens one menu, and choosing the command sets the global PackInfoTimeSec to 1.
    kvtest::Ui().QueueMenuCommand(CM_PACK_TIME_SEC);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), QPointF(20, 20), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &release);
    EXPECT_EQ(PackInfoTimeSec, 1);
    const auto menus = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::PopupMenu);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].text, "Time as &sec");
}

} // namespace
