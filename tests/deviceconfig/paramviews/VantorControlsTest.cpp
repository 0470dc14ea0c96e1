// The page's controls on their own: the edit's key filter, validity and
// colours, its tip, the bold label's font and the up/down control.
#include "ParamViewFixture.h"

#include "VantorControls.h"
#include "VantorVocabulary.h"

#include <QToolButton>

using kvtest::ParamViewTest;

namespace {

// Puts a CVantorEdit and a plain QLineEdit in one active window, so tests can move the focus away
// from the edit and back.
struct EditTest : ParamViewTest
{
    void SetUp() override
    {
        ParamViewTest::SetUp();
        window.resize(300, 80);
        edit = new CVantorEdit(1110, &window);
        other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        window.activateWindow();
        // Keys and focus only reach widgets of the active window, so set-up stops here if
        // activation fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        kv::ProcessMessages();
    }
    int Beeps() { return ui->CountOf(kv::RecordingUiServices::Kind::Beep); }
    // Out of range shows as red text on a yellow base, and both colours must match.
    bool Red() const
    {
        return edit->palette().color(QPalette::Text) == QColor(255, 0, 0) &&
               edit->palette().color(QPalette::Base) == QColor(255, 255, 0);
    }

    QWidget window;
    CVantorEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

TEST_F(EditTest, KeyFilterTakesDigitsOneSeparatorAndAMinusOnlyBelowZero)
{
    // A lower end of 0 means no minus is taken.
    edit->SetRange(0, 30);
    QTest::keyClicks(edit, "1,5");
    EXPECT_EQ(edit->text(), "1,5");
    EXPECT_DOUBLE_EQ(edit->GetValue(), 1.5);
    EXPECT_EQ(Beeps(), 0);
    // Seven refused keys, one beep each: both separators because one is already typed, the minus
    // because the range has no negatives, and the rest as non-digits.
    for (const char* keys : {".", ",", "-", "a", "e", " ", "+"})
        QTest::keyClicks(edit, keys);
    EXPECT_EQ(edit->text(), "1,5");
    EXPECT_EQ(Beeps(), 7);
    // Clipboard shortcuts are refused too; moving and deleting work as usual.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Beeps(), 8);
    // Home then Delete removes the '1'; End then Backspace removes the '5', leaving the separator.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), ",");
    EXPECT_EQ(Beeps(), 8);

    edit->clear();
    // With a lower end below zero, the minus gets through.
    edit->SetRange(-325, 224.99999999999997);
    QTest::keyClicks(edit, "-12");
    EXPECT_EQ(edit->text(), "-12");
}

TEST_F(EditTest, RangeColoursAndWhatCountsAsNoValue)
{
    edit->SetRange(-325, 224.99999999999997);
    struct Row {
        const char* text;
        bool valid;
        double value;
    };
    // Text that is not a plain number, including exponents and nan, counts as no value (1e9) and
    // is valid, never red; a comma works as the decimal point.
    const Row rows[] = {
        {"225", false, 225},  {"224.9", true, 224.9}, {"-326", false, -326}, {"-325", true, -325},
        {"", true, 1e9},      {"Auto", true, 1e9},    {"auto", true, 1e9},   {"AUTO", true, 1e9},
        {"abc", true, 1e9},   {"1e9", true, 1e9},     {"nan", true, 1e9},    {"2,5", true, 2.5},
    };
    for (const Row& r : rows) {
        edit->setText(r.text);
        EXPECT_EQ(edit->IsValueValid(), r.valid) << r.text;
        EXPECT_EQ(Red(), !r.valid) << r.text;
        EXPECT_DOUBLE_EQ(edit->GetValue(), r.value) << r.text;
    }
    // Either order of the ends.
    edit->SetRange(224.99999999999997, -325);
    edit->setText("225");
    EXPECT_TRUE(Red());
    edit->setText("0");
    EXPECT_FALSE(Red());
    // Ends given high-first mark the range reversed, while validity still uses both ends.
    EXPECT_TRUE(edit->IsRangeReversed());
}

TEST_F(EditTest, TipShowsAfterItsDelayGoesAfterTheOtherAndWaitsForTheNextFocus)
{
    EXPECT_EQ(edit->tipShowDelay, 1000);
    EXPECT_EQ(edit->tipHideDelay, 5000);
    // Delays no run of the test outlives: the test ends them itself.
    edit->tipShowDelay = 3600000;
    edit->tipHideDelay = 3600001;
    // As the page does when an edit loses the focus.
    edit->onFocusLost = [](CVantorEdit& e) { e.HideTip(); };
    // Leaving the edit and coming back is what arms the tip's show timer.
    other->setFocus();
    kv::ProcessMessages();
    edit->setFocus();
    kv::ProcessMessages();
    CPopupText* tip = edit->GetTip();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->IsShowPending());
    EXPECT_EQ(tip->ShowTimer().interval(), edit->tipShowDelay);
    EXPECT_FALSE(tip->isVisible());
    // ElapseTimer fires the timer at once, so the test never waits for the hour-long delays.
    ASSERT_TRUE(kvtest::ElapseTimer(tip->ShowTimer()));
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->Text().toStdString(), edit->GetTipText());
    // The tip sits 2 px right of the edit's right edge, in global coordinates.
    EXPECT_EQ(tip->geometry().left(), edit->mapToGlobal(QPoint(edit->width() + 2, 0)).x());
    ASSERT_TRUE(tip->IsHidePending());
    EXPECT_EQ(tip->HideTimer().interval(), edit->tipHideDelay);
    ASSERT_TRUE(kvtest::ElapseTimer(tip->HideTimer()));
    EXPECT_FALSE(tip->isVisible());
    // Not again while the edit keeps the focus: nothing waits to show it.
    kv::ProcessMessages();
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(tip->IsShowPending());
    other->setFocus();
    kv::ProcessMessages();
    edit->setFocus();
    kv::ProcessMessages();
    EXPECT_TRUE(tip->IsShowPending());
    DLLVERSIONINFO version;
    // The version query fails here and leaves the major version at 0, and the tip goes without a
    // balloon.
    EXPECT_FALSE(GetDllVersion("comctl32.dll", &version));
    EXPECT_EQ(version.dwMajorVersion, 0u);
    EXPECT_FALSE(tip->useBalloon);
}

TEST(VantorStatic, FontIsMadeAtTheFirstPaintAndKept)
{
    CVantorStatic label(1104);
    label.setText("vantor-m-36.120 V2.00");
    label.SetFontSize(12);
    label.SetTextColor(RGB(0, 127, 0));
    // No font exists before the first paint.
    EXPECT_FALSE(label.HasFont());
    label.resize(label.sizeHint());
    label.grab();
    ASSERT_TRUE(label.HasFont());
    const QFont first = label.GetMadeFont();
    EXPECT_EQ(first.weight(), QFont::Bold);
    // A later size change leaves the font already made untouched.
    label.SetFontSize(30);
    label.grab();
    EXPECT_EQ(label.GetMadeFont(), first);
}

TEST(VantorSpin, StepsStayInTheRangeWhicheverWayItRuns)
{
    CVantorSpin spin(1134);
    spin.SetRange32(27307, 2185);   // the timing: raw falls as the angle grows
    spin.SetPos32(2186);
    // Up steps toward the range's second end, 2185, here the smaller number, and stops there.
    spin.UpButton()->click();
    EXPECT_EQ(spin.GetPos32(), 2185);
    spin.UpButton()->click();
    EXPECT_EQ(spin.GetPos32(), 2185);
    spin.DownButton()->click();
    EXPECT_EQ(spin.GetPos32(), 2186);
    spin.SetRange32(0, 10);
    spin.SetPos32(10);
    spin.UpButton()->click();
    EXPECT_EQ(spin.GetPos32(), 10);
    // StepTarget clamps: 10 − 20 would be −10, held to the lower end 0.
    EXPECT_EQ(spin.StepTarget(-20), 0);
}

TEST(VantorUnitRange, MissingLimitsAreTheEnds)
{
    // Given only the ends, the limits are the ends themselves.
    const CVantorUnitRange alone(0.2, 2.4);
    EXPECT_DOUBLE_EQ(alone.lower, 0.2);
    EXPECT_DOUBLE_EQ(alone.upper, 2.4);
    const CVantorUnitRange all(0.2, 2.4, 0.8, 1.7);
    EXPECT_DOUBLE_EQ(all.lower, 0.8);
    EXPECT_DOUBLE_EQ(all.upper, 1.7);
}
