// Kept placement of the modeless dialogs and the main window: the "Rect"
// text, the restore table, off-screen rectangles, and what a dialog and the
// main window restore and store.
#include "ClassicFixture.h"
#include "PersistentDialog.h"
#include "PersistentFrame.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QToolBar>

#include <memory>

namespace {

using namespace kv::placement;
using kvtest::ClassicTest;

// Turns edge coordinates into a QRect with width right - left and height bottom - top, so
// Edges(10, 10, 150, 622) is QRect(10, 10, 140, 612), the form the "Rect" text and the expected
// geometries are written in.
QRect Edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// Each row pairs a "Rect" text with the rectangle ParseRectText must give, or nullopt when it must
// refuse. A single five-character field moves the following fields along, and a last field shorter
// than four digits still counts.
TEST(RectText, ReadsFourFieldsAtFixedOffsets)
{
    // why is streamed with each failing expectation, so a broken row names itself in the report.
    struct Case { const char* text; std::optional<QRect> rect; const char* why; };
    const Case cases[] = {
        {"0010 0010 0150 0622", Edges(10, 10, 150, 622), "as written"},
        {"-008 -008 0150 0622", Edges(-8, -8, 150, 622), "negative in four characters"},
        {"10000 0010 0150 0622", Edges(10000, 10, 150, 622), "one five-character field shifts the rest"},
        {"-1000 0010 0150 0622", Edges(-1000, 10, 150, 622), "a five-character negative one too"},
        {"10000 10000 0150 0622", Edges(10000, 10000, 0, 0), "two long fields: read, not exactly"},
        {"", std::nullopt, "empty"},
        {"0010", std::nullopt, "one field"},
        {"0010 0010 0150", std::nullopt, "three fields"},
        {"0010 0010 0150     ", std::nullopt, "blanks where the last field should be"},
        {"abcd efgh ijkl mnop", std::nullopt, "no numbers"},
        {"0010 0010 0150 7", Edges(10, 10, 150, 7), "a last field of one digit lies inside"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseRectText(c.text), c.rect) << c.why;
}

// FormatRectText pads each edge to four characters, with the minus sign inside that width (-8
// becomes "-008"); -1000 needs five. Each text written must read back as the same rectangle.
TEST(RectText, WritesFourDigitsWithTheSignAndComesBackUnchanged)
{
    struct Case { QRect rect; const char* text; };
    const Case cases[] = {{Edges(10, 10, 150, 622), "0010 0010 0150 0622"},
                          {Edges(-8, -8, 1032, 776), "-008 -008 1032 0776"},
                          {Edges(-1000, 0, 400, 175), "-1000 0000 0400 0175"}};
    // Formatting and parsing are checked on the same row, so a format that the parser misreads
    // fails here.
    for (const Case& c : cases) {
        EXPECT_EQ(FormatRectText(c.rect), c.text);
        EXPECT_EQ(ParseRectText(c.text), c.rect) << c.text;
    }
}

// The dialog plan reads icon, max and Visible, while the frame plan reads only icon and max. For
// example, icon 0, max 1 and Visible 0 hides the dialog but keeps its maximised flag, whereas the
// frame comes up maximised.
TEST(RestoreTable, DialogsAndTheMainWindow)
{
    struct Case { bool icon, max, visible; RestorePlan dialog; RestorePlan frame; };
    const Case cases[] = {
        {false, false, false, {ShowCommand::Hide, false}, {ShowCommand::ShowNormal, false}},
        {false, false, true, {ShowCommand::ShowNormal, false}, {ShowCommand::ShowNormal, false}},
        {false, true, false, {ShowCommand::Hide, true}, {ShowCommand::ShowMaximized, true}},
        {false, true, true, {ShowCommand::ShowMaximized, true}, {ShowCommand::ShowMaximized, true}},
        // Minimised whatever "Visible" says, and not activated.
        {true, false, false, {ShowCommand::ShowMinimizedNoActivate, false}, {ShowCommand::ShowMinimizedNoActivate, false}},
        {true, false, true, {ShowCommand::ShowMinimizedNoActivate, false}, {ShowCommand::ShowMinimizedNoActivate, false}},
        {true, true, false, {ShowCommand::ShowMinimizedNoActivate, true}, {ShowCommand::ShowMinimizedNoActivate, true}},
        {true, true, true, {ShowCommand::ShowMinimizedNoActivate, true}, {ShowCommand::ShowMinimizedNoActivate, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DialogRestorePlan(c.icon, c.max, c.visible), c.dialog) << c.icon << c.max << c.visible;
        // FrameRestorePlan takes no visible flag, so the frame column of the Visible 0 and Visible
        // 1 rows must agree.
        EXPECT_EQ(FrameRestorePlan(c.icon, c.max), c.frame) << c.icon << c.max;
    }
    // StateOf maps Qt window states back to the stored {icon, max} pair, so minimised and
    // maximised together stores {1, 1}.
    struct State { Qt::WindowStates states; StoredState stored; };
    const State states[] = {{Qt::WindowNoState, {0, 0}},
                            {Qt::WindowMaximized, {0, 1}},
                            {Qt::WindowMinimized, {1, 0}},
                            {Qt::WindowMinimized | Qt::WindowMaximized, {1, 1}}};
    for (const State& s : states)
        EXPECT_EQ(StateOf(s.states), s.stored) << int(s.states);
}

// A stored rectangle lies inside a screen's area, or its frame is moved into
// the area it overlaps most (else the nearest), cut to its size where larger.
TEST(OffScreen, AStoredRectangleComesBackInsideAScreen)
{
    // Two screens side by side: the first is 1920 by 1080 at the origin, and the second is 1280 by
    // 1024 starting at x 1920, so together they end at x 3200.
    const std::vector<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    // The frame adds 1 on the left, right and bottom and 20 on top, so a moved client keeps that
    // margin inside the screen. Below left gives y 904 = 1080 - 1 - 175, and far right gives x
    // 2799 = 3200 - 1 - 400.
    const QMargins frame(1, 20, 1, 1);
    // cut is the screen area the client was cut to; it stays an empty QRect when the rectangle
    // fits.
    struct Case { QRect in; QRect out; QRect cut; const char* why; };
    const Case cases[] = {
        {QRect(10, 10, 400, 175), QRect(10, 10, 400, 175), QRect(), "inside the first: as it is"},
        {QRect(2000, 500, 400, 175), QRect(2000, 500, 400, 175), QRect(), "inside the second: as it is"},
        {QRect(-300, 10, 400, 175), QRect(1, 20, 400, 175), QRect(), "partly off: its frame moved in"},
        {QRect(1800, 100, 400, 175), QRect(1921, 100, 400, 175), QRect(), "across both: onto the one it covers most"},
        {QRect(5000, 100, 400, 175), QRect(2799, 100, 400, 175), QRect(), "right of everything: onto the second"},
        {QRect(100, -900, 400, 175), QRect(100, 20, 400, 175), QRect(), "above the first"},
        {QRect(-5000, 2000, 400, 175), QRect(1, 904, 400, 175), QRect(), "below left: into the first's corner"},
        {QRect(40, 30, 2560, 1400), QRect(1, 20, 1918, 1059), QRect(0, 0, 1920, 1080),
         "larger than the screen: cut to its area"},
        {QRect(9000, 9000, 3000, 2000), QRect(1921, 20, 1278, 1003), QRect(1920, 0, 1280, 1024),
         "larger and far off: the nearest screen's area"},
    };
    for (const Case& c : cases) {
        const ScreenPlace place = FitOntoScreens(c.in, frame, screens);
        EXPECT_EQ(place.client, c.out) << c.why;
        EXPECT_EQ(place.frame, c.cut) << c.why;
    }
    // With no screens at all, FitOntoScreens leaves the rectangle where it was.
    EXPECT_EQ(FitOntoScreens(QRect(5000, 5000, 10, 10), frame, {}).client, QRect(5000, 5000, 10, 10)) << "no screens";
}

// A dialog of the classic windows with a section of its own.
class Dialog : public CWhiteDialog {
public:
    // SetPersistence takes the left, top, width and height of the default rectangle: 10, 10, 140,
    // 612 gives Edges(10, 10, 150, 622). Without a section, the dialog keeps its own default
    // section and rectangle.
    explicit Dialog(const char* section) : CWhiteDialog(100)
    {
        if (section)
            SetPersistence(section, 10, 10, 140, 612);
    }
};

// Writes a dialog's stored state as an earlier run would. A null rect leaves whatever "Rect"
// already holds.
void Store(const char* section, const char* rect, int icon, int max, int visible)
{
    if (rect)
        WriteProfileString(section, "Rect", rect);
    WriteProfileInt(section, "icon", icon);
    WriteProfileInt(section, "max", max);
    WriteProfileInt(section, "Visible", visible);
}

TEST_F(ClassicTest, ADialogComesUpAsStoredAndStoresWhenItGoes)
{
    {
        // Nothing stored: hidden at its default rectangle.
        Dialog d("Pack1 Info");
        // Create reads the section before anything is shown. With nothing stored, the dialog stays
        // hidden at its default rectangle.
        d.Create();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.geometry(), Edges(10, 10, 150, 622));
        // A second Create returns false, because the window already exists.
        EXPECT_FALSE(d.Create()) << "the window is made once";
    }
    // The destructor stores the normal rectangle as four-digit text.
    EXPECT_EQ(GetProfileString("Pack1 Info", "Rect"), "0010 0010 0150 0622") << "stored when the window goes";
    EXPECT_FALSE(kv::Profile::Current().HasEntry("Pack1 Info", "Visible")) << "the frame writes that";

    struct Case { const char* rect; int icon, max, visible; bool shown; Qt::WindowStates state; const char* why; };
    const Case cases[] = {
        {"0030 0040 0330 0240", 0, 0, 1, true, Qt::WindowNoState, "visible"},
        {"0030 0040 0330 0240", 0, 0, 0, false, Qt::WindowNoState, "hidden"},
        {"0030 0040 0330 0240", 1, 0, 0, true, Qt::WindowMinimized, "minimised although not visible"},
        {"0030 0040 0330 0240", 0, 1, 0, false, Qt::WindowMaximized, "hidden, maximised once shown"},
        {"0030 0040 0330", 0, 0, 1, true, Qt::WindowNoState, "a short Rect counts as absent"},
    };
    for (const Case& c : cases) {
        // Written before the dialog is made, so that Create reads these values.
        Store("Cells Info", c.rect, c.icon, c.max, c.visible);
        {
            Dialog d("Cells Info");
            d.Create();
            EXPECT_EQ(d.isVisible(), c.shown) << c.why;
            EXPECT_EQ(d.windowState(), c.state) << c.why;
            // A "Rect" that does not parse falls back to the default rectangle, so a three-field
            // text restores Edges(10, 10, 150, 622).
            EXPECT_EQ(NormalRect(d), ParseRectText(c.rect).value_or(Edges(10, 10, 150, 622))) << c.why;
            // Showing a dialog that came up hidden must still apply the stored state, so max 1
            // with Visible 0 comes up maximised.
            if (!c.shown) {
                d.show();
                EXPECT_EQ(d.windowState(), c.state) << c.why;
            }
        }
        // The stored rectangle comes back unchanged, and so do icon and max.
        EXPECT_EQ(GetProfileString("Cells Info", "Rect"), c.rect && std::string(c.rect).size() == 19
                                                               ? c.rect : "0010 0010 0150 0622") << c.why;
        // The fallback of -1 tells an entry that was never written apart from a stored 0.
        EXPECT_EQ(int(GetProfileInt("Cells Info", "icon", -1)), c.icon) << c.why;
        EXPECT_EQ(int(GetProfileInt("Cells Info", "max", -1)), c.max) << c.why;
    }
}

// The white dialog paints its window with the application palette's Base colour and follows a
// change of it without being told.
TEST_F(ClassicTest, AWhiteDialogTakesTheSystemsNewBaseColourOnItsOwn)
{
    Dialog d(nullptr);
    d.Create();
    d.show();
    const QPalette system = QApplication::palette();
    QPalette other = system;
    other.setColor(QPalette::Base, QColor(40, 50, 60));
    QApplication::setPalette(other);
    // Lets the palette change reach the dialog before its colour is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(d.palette().color(QPalette::Window), QColor(40, 50, 60));
    // Puts the system palette back, so later tests start from it.
    QApplication::setPalette(system);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.palette().color(QPalette::Window), system.color(QPalette::Base));
    d.hide();
}

TEST_F(ClassicTest, ADialogWithoutASectionStoresUnderItsDefaultSection)
{
    {
        Dialog d(nullptr);
        d.Create();
        // Without a section, the dialog uses "Window sizeD" and the rectangle Edges(10, 10, 640,
        // 480).
        EXPECT_EQ(d.GetSection(), "Window sizeD");
        EXPECT_EQ(d.geometry(), Edges(10, 10, 640, 480));
    }
    EXPECT_EQ(GetProfileString("Window sizeD", "Rect"), "0010 0010 0640 0480");
    // Zeros keep the rectangle as it was.
    Dialog d("X");
    // Zero edges keep the default set in the constructor instead of replacing it.
    d.SetPersistence("X", 0, 0, 0, 0);
    EXPECT_EQ(d.GetDefaultRect(), Edges(10, 10, 150, 622));
}

TEST_F(ClassicTest, TheCloseBoxHidesAndEnterOrEscapeDoNothing)
{
    Store("Cursor Info", "0010 0010 0150 0300", 0, 0, 1);
    Dialog d("Cursor Info");
    d.Create();
    ASSERT_TRUE(d.isVisible());
    // None of these keys may close or hide the dialog.
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&d, &press);
        EXPECT_TRUE(d.isVisible()) << key;
    }
    // The close box only hides the dialog, so show brings back the same object.
    d.close();
    EXPECT_FALSE(d.isVisible());
    d.show();
    EXPECT_TRUE(d.isVisible()) << "hidden, never destroyed";
    // The background colour comes from the palette's Base colour and is also set as the Window
    // colour.
    EXPECT_EQ(d.GetBackgroundColor(), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(d.palette().color(QPalette::Window), d.GetBackgroundColor());
}

// The main window with two bars, as the classic frame has them, inside the
// offscreen screen of 800 by 600.
struct FrameWindow {
    // The geometry and bars are set before any placement is read, so a test can tell what was
    // restored from what was created.
    FrameWindow()
    {
        window.setGeometry(50, 60, 600, 400);
        standard = window.addToolBar(QStringLiteral("Standard"));
        // QMainWindow's saved state names toolbars by their object names, so these must stay the
        // same across runs for a bar's place to come back.
        standard->setObjectName(QStringLiteral("Bar59392"));
        diagram = new QToolBar(QStringLiteral("Diagram area"), &window);
        diagram->setObjectName(QStringLiteral("Bar59426"));
        // The created layout puts the diagram bar on the right, which is what a run of another
        // revision must show.
        window.addToolBar(Qt::RightToolBarArea, diagram);
    }
    QMainWindow window;
    QToolBar* standard;
    QToolBar* diagram;
};

TEST_F(ClassicTest, TheMainWindowKeepsItsPlacementAndBarsOfTheSameRevision)
{
    {
        // Nothing stored: the window keeps what it has, shown normal.
        FrameWindow f;
        CPersistentFramePlacement placement(f.window);
        // The second argument is the layout revision compared with the stored "Revision".
        placement.ActivateFrame(ShowCommand::Show, 1);
        EXPECT_TRUE(f.window.isVisible());
        EXPECT_EQ(f.window.geometry(), QRect(50, 60, 600, 400));
        EXPECT_EQ(f.window.toolBarArea(f.diagram), Qt::RightToolBarArea);
        // The user moves a bar and the window; the close stores both.
        f.window.addToolBar(Qt::BottomToolBarArea, f.diagram);
        f.window.setGeometry(70, 80, 500, 300);
        // Stores the rectangle under "Window size" and the revision and bar state under
        // "Tessarin-Summary".
        placement.SavePlacement(1);
    }
    // 70 + 500 = 570 and 80 + 300 = 380: the stored text holds edges, not the size.
    EXPECT_EQ(GetProfileString("Window size", "Rect"), "0070 0080 0570 0380");
    EXPECT_EQ(int(GetProfileInt("Tessarin-Summary", "Revision", 0)), 1);
    EXPECT_FALSE(GetProfileString("Tessarin-Summary", "BarState").empty());

    struct Case { int revision; Qt::ToolBarArea area; const char* why; };
    // The geometry comes back for both revisions, but the bars come back only when the stored
    // revision matches.
    for (const Case& c : {Case{1, Qt::BottomToolBarArea, "same revision: the bars where they were left"},
                          Case{2, Qt::RightToolBarArea, "another revision: the created layout"}}) {
        FrameWindow f;
        CPersistentFramePlacement placement(f.window);
        placement.ActivateFrame(ShowCommand::Show, c.revision);
        EXPECT_EQ(f.window.geometry(), QRect(70, 80, 500, 300)) << c.why;
        EXPECT_EQ(f.window.toolBarArea(f.diagram), c.area) << c.why;
    }

    // A maximised window comes back maximised over its normal rectangle.
    WriteProfileInt("Window size", "max", 1);
    FrameWindow f;
    CPersistentFramePlacement placement(f.window);
    // With max 1 stored, the window shows maximised, while its normal rectangle stays the stored
    // one.
    placement.ActivateFrame(ShowCommand::Show, 1);
    EXPECT_TRUE(f.window.isMaximized());
    EXPECT_EQ(NormalRect(f.window), QRect(70, 80, 500, 300));
    placement.SavePlacement(1);
    // Saving a maximised window stores the normal rectangle, not the maximised one, and keeps max
    // at 1.
    EXPECT_EQ(GetProfileString("Window size", "Rect"), "0070 0080 0570 0380");
    EXPECT_EQ(int(GetProfileInt("Window size", "max", 0)), 1);
}

} // namespace
