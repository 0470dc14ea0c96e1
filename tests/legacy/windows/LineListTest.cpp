// The line list on large sources: a line more paints only the lines it
// brings into view, the scroll bar repaints only when it shows something
// else, and whatever way the picture got there, the screen shows what a
// paint of the whole list shows.
#include "LegacyDrawDocument.h"
#include "LegacyLineList.h"
#include "LegacyListView.h"
#include "LegacyWindowsTestSupport.h"
#include "Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace legacy;
using namespace legacytest;

namespace {

class CountingLines : public TLineSource {
public:
    int LineCount() const override { return count; }
    QString LineText(int index) const override
    {
        ++asked;
        return QStringLiteral("line %1 of the list, %2").arg(index).arg(QString(index % 7 * 3, QLatin1Char('x')));
    }
    int count = 0;
    mutable int asked = 0;
};

class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

void Settle()
{
    // Frames end after 16 ms: every frame's end has come by then, and what
    // it asked to be drawn is drawn.
    kv::ProcessMessages(60);
}

// What the window's backing store holds against a paint of the whole list.
void ExpectScreenIsWholePaint(QWidget& list, const char* step)
{
    QApplication::processEvents();
    const QImage whole = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QImage shown =
        screen->grabWindow(list.winId(), 0, 0, list.width(), list.height()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size()) << step;
    EXPECT_TRUE(shown == whole) << step;
}

class LineListTest : public LegacyTest {
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        lines.count = 10000;
        list.SetSource(&lines);
        // A height that ends in part of a line.
        list.resize(320, 7 * list.LineHeight() + list.LineHeight() / 2 + list.horizontalScrollBar()->sizeHint().height());
        list.show();
        Settle();
    }
    void Arrive(bool follow)
    {
        ++lines.count;
        list.LinesInserted(lines.count - 1, 1);
        if (follow)
            list.SetTopIndex(lines.count - 1);
    }

    CountingLines lines;
    TLineListBox list;
};

TEST_F(LineListTest, ALineArrivingPaintsOnlyTheLinesItBringsIntoView)
{
    // Below the view: nothing of the view changes.
    list.SetTopIndex(5000);
    Settle();
    lines.asked = 0;
    Arrive(false);
    Settle();
    EXPECT_EQ(lines.asked, 0);
    EXPECT_EQ(list.GetTopIndex(), 5000);

    // At the end, followed: the lines move up by one, the new one comes in
    // (with the part-line below it).
    list.SetTopIndex(lines.count);
    Settle();
    lines.asked = 0;
    Arrive(true);
    Settle();
    EXPECT_EQ(list.GetTopIndex(), lines.count - list.VisibleLineCount());
    EXPECT_GE(lines.asked, 1);
    EXPECT_LE(lines.asked, 2);

    // Moving by a page or more paints the view anew.
    lines.asked = 0;
    list.SetTopIndex(100);
    Settle();
    EXPECT_GE(lines.asked, list.VisibleLineCount());
}

TEST_F(LineListTest, TheScrollBarRepaintsOnlyWhenItShowsSomethingElse)
{
    PaintCounter counter;
    list.verticalScrollBar()->installEventFilter(&counter);
    list.SetTopIndex(0);
    Settle();
    counter.paints = 0;
    for (int i = 0; i < 20; ++i)
        Arrive(false);
    Settle();
    EXPECT_EQ(counter.paints, 0) << "20 lines more in 10,000 leave the handle where it is";

    list.SetTopIndex(5000);
    Settle();
    EXPECT_GE(counter.paints, 1) << "the handle went down";
    counter.paints = 0;
    list.SetTopIndex(lines.count);
    Settle();
    EXPECT_GE(counter.paints, 1) << "and to the bottom, where its down arrow ends";

    // A short list: one line more changes the handle's size.
    lines.count = 10;
    list.Reload();
    Settle();
    counter.paints = 0;
    Arrive(false);
    Settle();
    EXPECT_GE(counter.paints, 1);
    list.verticalScrollBar()->removeEventFilter(&counter);
}

TEST_F(LineListTest, TheScreenShowsWhatAWholePaintShows)
{
    list.SetTopIndex(lines.count);
    Settle();
    ExpectScreenIsWholePaint(list, "at the end");
    Arrive(true);
    QApplication::processEvents();
    ExpectScreenIsWholePaint(list, "one line followed");
    for (int i = 0; i < 3; ++i)
        Arrive(true);
    QApplication::processEvents();
    ExpectScreenIsWholePaint(list, "three lines followed in one go");
    list.SetCurSel(lines.count - 2);
    Arrive(true);
    QApplication::processEvents();
    ExpectScreenIsWholePaint(list, "with a selected line moving up");
    list.SetTopIndex(list.GetTopIndex() - 2);
    QApplication::processEvents();
    ExpectScreenIsWholePaint(list, "two lines back");
    list.horizontalScrollBar()->setValue(30);
    QApplication::processEvents();
    ExpectScreenIsWholePaint(list, "scrolled sideways");
}

// The list follows new lines by itself; the user's scrolling after them, by
// the bar's arrows, its page area or the wheel, moves the picture from where
// it really is.
TEST_F(LineListTest, TheUsersScrollingAfterFollowedLinesShowsWhatAWholePaintShows)
{
    list.SetTopIndex(lines.count);
    Settle();
    QScrollBar* bar = list.verticalScrollBar();
    struct Step {
        const char* what;
        std::function<void()> scroll;
        int moved;
    };
    const Step steps[] = {
        {"an arrow up", [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepSub); }, -1},
        {"an arrow down", [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 1},
        {"a page up", [&] { bar->triggerAction(QAbstractSlider::SliderPageStepSub); }, -bar->pageStep()},
        {"the wheel", [&] {
             QWheelEvent wheel(QPointF(10, 10), list.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                               QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(list.viewport(), &wheel);
         },
         -3},
    };
    for (const Step& step : steps) {
        for (int i = 0; i < 3; ++i) {
            list.SetTopIndex(lines.count);
            Settle();
            Arrive(true);
            Settle();
        }
        const int top = list.GetTopIndex();
        step.scroll();
        Settle();
        EXPECT_EQ(list.GetTopIndex(), std::min(bar->maximum(), top + step.moved)) << step.what;
        ExpectScreenIsWholePaint(list, step.what);
    }
}

// Sideways the list scrolls as far as the widest line painted so far needs.
TEST_F(LineListTest, TheWidestLinePaintedSetsHowFarTheListScrollsSideways)
{
    list.resize(150, list.height());
    list.SetTopIndex(0);
    Settle();
    int widest = 0;
    for (int i = 0; i <= list.VisibleLineCount(); ++i)
        widest = std::max(widest, list.fontMetrics().horizontalAdvance(lines.LineText(i)));
    ASSERT_GT(widest + 4, list.viewport()->width());
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), widest + 4 - list.viewport()->width());
    list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
    QApplication::processEvents();
    ExpectScreenIsWholePaint(list, "scrolled to the end of the widest line");
}

// Lines taken away at the end pull the top line back with them; lines that
// come after must move the picture from where it really is.
TEST_F(LineListTest, LinesTakenAwayAtTheEndAndNewOnesFollowedShowWhatAWholePaintShows)
{
    list.SetTopIndex(lines.count);
    Settle();
    const int top = list.GetTopIndex();
    lines.count -= 3;
    list.LinesRemoved(lines.count, 3);
    QApplication::processEvents();
    EXPECT_EQ(list.GetTopIndex(), top - 3);
    ExpectScreenIsWholePaint(list, "three lines taken away");
    Settle();
    Arrive(true);
    QApplication::processEvents();
    EXPECT_EQ(list.GetTopIndex(), top - 2);
    ExpectScreenIsWholePaint(list, "one line followed after them");
    Settle();
    Arrive(true);
    QApplication::processEvents();
    ExpectScreenIsWholePaint(list, "and another");
}

// Records arriving one by one in the pack list (a device's line a second):
// the new line and the list following it leave the scroll bar of a long
// list as it was; where the handle moves, the bar shows it. Half way up with
// Scroll off, a new line leaves the list where the user put it. The screen
// shows what a whole paint shows.
TEST_F(LegacyTest, APackListTakesLoneRecordsAtTheEndAndHalfWayUp)
{
    TDrawDocument doc;
    doc.m_bAutoDelete = false;
    doc.OnNewDocument();
    TMirelLView view;
    doc.AddView(&view);
    TListViewBox& list = *view.List();
    list.resize(500, 160);
    list.show();
    view.OnInitialUpdate();
    TAkkuData r(48);
    auto add = [&] {
        r.GetValues()[Rec::Time] = doc.GetRecordCount();
        r.GetValues()[Rec::Voltage] = 12000 + doc.GetRecordCount() % 1000;
        doc.AddRecord(r);
    };
    PaintCounter counter;
    QScrollBar* bar = list.verticalScrollBar();
    bar->installEventFilter(&counter);
    struct Case {
        const char* what;
        int records;
        bool halfWay;
        bool moves;
        const char* picture;
    };
    const Case cases[] = {
        {"a short list", 12, false, true, nullptr},
        {"a long list", 10000, false, false, "pack-list-lone-records-end.png"},
        {"half way up", 10000, true, false, "pack-list-lone-records-middle.png"},
    };
    for (const Case& c : cases) {
        while (doc.GetRecordCount() < c.records)
            add();
        if (c.halfWay) {
            view.HandleKey(Qt::Key_ScrollLock, Qt::NoModifier, false);
            ASSERT_FALSE(view.IsScroll());
            list.SetTopIndex(doc.GetRecordCount() / 2);
        }
        Settle();
        const int top = list.GetTopIndex();
        if (!c.halfWay) {
            ASSERT_EQ(top, bar->maximum()) << c.what;
        }
        for (int i = 0; i < 3; ++i) {
            counter.paints = 0;
            add();
            Settle();
            EXPECT_EQ(list.GetTopIndex(), c.halfWay ? top : doc.GetRecordCount() - list.VisibleLineCount()) << c.what;
            EXPECT_EQ(counter.paints > 0, c.moves) << c.what << ", record " << i;
            ExpectScreenIsWholePaint(list, c.what);
        }
        if (c.picture) {
            ASSERT_TRUE(list.grab().save(ArtifactPath(QString::fromLatin1(c.picture))));
        }
    }
    bar->removeEventFilter(&counter);
    doc.RemoveView(&view);
}

// The pack list follows records that pour in once a frame; its top line
// is the newest page at once, and its picture once the frame has ended.
TEST_F(LegacyTest, APackListFollowsRecordsPouringIn)
{
    TDrawDocument doc;
    doc.m_bAutoDelete = false;
    doc.OnNewDocument();
    TMirelLView view;
    doc.AddView(&view);
    view.List()->resize(500, 160);
    view.List()->show();
    view.OnInitialUpdate();
    TAkkuData r(48);
    for (int i = 0; i < 200; ++i) {
        r.GetValues()[Rec::Time] = i;
        r.GetValues()[Rec::Voltage] = 12000 + i;
        doc.AddRecord(r);
    }
    Settle();
    ExpectScreenIsWholePaint(*view.List(), "settled");
    for (int i = 200; i < 260; ++i) {
        r.GetValues()[Rec::Time] = i;
        doc.AddRecord(r);
        QApplication::processEvents();
        ASSERT_EQ(view.List()->GetTopIndex(), doc.GetRecordCount() - view.List()->VisibleLineCount()) << i;
    }
    Settle();
    ExpectScreenIsWholePaint(*view.List(), "after the frame");

    // A paint of the whole list while the screen waits for its frame: the
    // picture is the newest, and so is the screen once the frame ended.
    for (int i = 260; i < 263; ++i) {
        r.GetValues()[Rec::Time] = i;
        doc.AddRecord(r);
        QApplication::processEvents();
    }
    const QImage grabbed = view.List()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Settle();
    ExpectScreenIsWholePaint(*view.List(), "grabbed before the frame ended");
    EXPECT_TRUE(grabbed == view.List()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    doc.RemoveView(&view);
}

} // namespace
