// The packed lines of the online text tabs and the view over them: every
// line comes back as it went in, across the store's blocks, edits of the
// user take the right ranges, and the view selects, copies and wraps as the
// text edit it replaced.
#include "LineStore.h"
#include "LineTextView.h"
#include "OutputList.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The store against a plain list of lines, fed the same pieces.
struct Reference
{
    QStringList lines;
    void Append(const QString& text)
    {
        const QStringList parts = text.split(QChar('\n'));
        if (lines.isEmpty()) {
            if (text.isEmpty())
                return;
            lines = parts;
            return;
        }
        lines.last() += parts.first();
        lines.append(parts.mid(1));
    }
};

void ExpectSame(const CLineStore& store, const Reference& ref, const char* when)
{
    ASSERT_EQ(store.Count(), ref.lines.size()) << when;
    for (int i = 0; i < store.Count(); ++i)
        ASSERT_EQ(store.Line(i), ref.lines[i]) << when << ", line " << i;
    EXPECT_EQ(store.CharacterCount(), qsizetype(ref.lines.join(QChar('\n')).size())) << when;
}

TEST(LineStore, KeepsEveryLineAcrossItsBlocksInAboutItsSize)
{
    // Pieces as a device's blocks come: lines cut anywhere, empty lines,
    // 8-bit characters, a character beyond them, and lines longer than a
    // block of the store, several megabytes in all.
    std::mt19937 random(46);
    QString text;
    for (int i = 0; i < 60000; ++i) {
        text += QStringLiteral("1:%1:26054:+1510 C024i3719;3720;3721;\u00E4\u00B0").arg(i);
        if (i % 997 == 0)
            text += QString(300000 + i % 7, QChar('x'));
        if (i % 1013 == 0)
            text += QChar(0x20AC);
        text += i % 501 == 0 ? QStringLiteral("\n\n") : QStringLiteral("\n");
    }
    CLineStore store;
    Reference ref;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype n = std::min<qsizetype>(text.size() - at, qsizetype(random() % 900));
        const QString piece = text.mid(at, n);
        store.AppendText(piece);
        ref.Append(piece);
        at += n;
    }
    ExpectSame(store, ref, "appended in pieces");
    EXPECT_EQ(store.Text(0, 0, store.Count() - 1, INT_MAX), text);
    // The bytes of the text, a place per line and the room left in the block
    // being filled: no more.
    const std::size_t utf8 = std::size_t(text.toUtf8().size());
    EXPECT_LE(store.Bytes(), utf8 + 4 * std::size_t(store.Count()) + 512 * 1024)
        << "for " << utf8 << " bytes of text in " << store.Count() << " lines";

    store.Clear();
    EXPECT_TRUE(store.IsEmpty());
    EXPECT_EQ(store.CharacterCount(), 0);
}

// Received text keeps each line end as it came, a CR LF, a lone CR or a lone
// LF, in whatever pieces it arrives (a CR LF is never split between them);
// an edit keeps the ends and notes of the lines around it.
TEST(LineStore, EachLineEndIsKeptAsItCameAndAnEditKeepsThoseAroundIt)
{
    std::mt19937 random(13);
    static const char* const ends[] = {"\r\n", "\r", "\n"};
    QString received;
    for (int i = 0; i < 3000; ++i) {
        received += QStringLiteral("%1:line").arg(i);
        // Runs of lines that end alike, and lone changes.
        received += QLatin1StringView(ends[(i / 50 + (i % 7 == 0 ? 1 : 0) + (i % 11 == 0 ? 2 : 0)) % 3]);
    }
    received += QStringLiteral("open");
    CLineStore store;
    qsizetype at = 0;
    while (at < received.size()) {
        qsizetype n = std::min<qsizetype>(received.size() - at, qsizetype(random() % 300));
        if (at + n < received.size() && n > 0 && received[at + n - 1] == QChar('\r') && received[at + n] == QChar('\n'))
            ++n;
        store.AppendReceived(QStringView(received).mid(at, n));
        at += n;
    }
    const auto asReceived = [](const CLineStore& s) {
        QString text;
        for (int i = 0; i < s.Count(); ++i)
            text += s.Line(i) + s.EndTextOf(i);
        return text;
    };
    ASSERT_EQ(store.Count(), 3001);
    EXPECT_TRUE(asReceived(store) == received);
    EXPECT_EQ(store.Line(3000), QStringLiteral("open"));

    // Lines 10 and 2000 marked as notes; an edit from line 1000 into 1002.
    store.MarkNote(10);
    store.MarkNote(2000);
    const QString before = asReceived(store);
    const QString line1000 = store.Line(1000) + store.EndTextOf(1000);
    const QString line1001 = store.Line(1001) + store.EndTextOf(1001);
    store.Replace(1000, 2, 1002, 3, u"X\nY");
    const qsizetype from = before.indexOf(line1000) + 2;
    const qsizetype to = before.indexOf(line1001) + line1001.size() + 3;
    EXPECT_TRUE(asReceived(store) == before.left(from) + QStringLiteral("X\r\nY") + before.mid(to));
    EXPECT_TRUE(store.IsNote(10));
    EXPECT_TRUE(store.IsNote(2000 - 1)) << "a line fewer before it";
    EXPECT_FALSE(store.IsNote(2000));
}

TEST(LineStore, EditsTakeTheirRangeAcrossLines)
{
    struct Case
    {
        const char* text;
        int fromLine, fromColumn, toLine, toColumn;
        const char* put;
        const char* expected;
        const char* selected;   // the text the range held
    } const cases[] = {
        {"abc\ndef\nghi", 0, 1, 0, 2, "", "ac\ndef\nghi", "b"},
        {"abc\ndef\nghi", 0, 2, 2, 1, "", "abhi", "c\ndef\ng"},
        {"abc\ndef\nghi", 2, 1, 0, 2, "", "abhi", "c\ndef\ng"},
        {"abc\ndef\nghi", 1, 1, 1, 1, "X\nY", "abc\ndX\nYef\nghi", ""},
        {"abc\ndef", 0, 0, 1, 3, "", "", "abc\ndef"},
        {"abc\ndef", 0, 0, 9, 99, "new", "new", "abc\ndef"},
        {"abc\n", 1, 0, 1, 0, "tail", "abc\ntail", ""},
        {"", 0, 0, 0, 0, "first\nsecond", "first\nsecond", ""},
    };
    for (const Case& c : cases) {
        CLineStore store;
        store.AppendText(QString::fromUtf8(c.text));
        const QString why = QStringLiteral("%1 [%2,%3 - %4,%5]")
                                .arg(QString::fromUtf8(c.text).replace('\n', '|'))
                                .arg(c.fromLine).arg(c.fromColumn).arg(c.toLine).arg(c.toColumn);
        EXPECT_EQ(store.Text(c.fromLine, c.fromColumn, c.toLine, c.toColumn), QString::fromUtf8(c.selected))
            << why.toStdString();
        store.Replace(c.fromLine, c.fromColumn, c.toLine, c.toColumn, QString::fromUtf8(c.put));
        EXPECT_EQ(store.Text(0, 0, store.Count() - 1, INT_MAX), QString::fromUtf8(c.expected)) << why.toStdString();
        EXPECT_EQ(store.IsEmpty(), *c.expected == '\0') << why.toStdString();
    }
}

struct LineTextView : ::testing::Test
{
    LineTextView()
    {
        view.resize(300, 120);
        view.show();
        QApplication::processEvents();
    }
    // The viewport point of a character (line in view, column), as drawn in
    // the view's fixed-pitch font.
    QPoint At(int row, int column) const
    {
        const QFontMetricsF m(view.font());
        return {int(4 + (column + 0.3) * m.horizontalAdvance(QLatin1Char('M'))), int(4 + (row + 0.5) * std::ceil(m.height()))};
    }
    void Drag(QPoint from, QPoint to)
    {
        QWidget* v = view.viewport();
        QMouseEvent press(QEvent::MouseButtonPress, from, v->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(v, &press);
        QMouseEvent move(QEvent::MouseMove, to, v->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, v->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(v, &release);
    }
    CLineTextView view;
};

TEST_F(LineTextView, TheMouseSelectsWhatTheCopyTakesAndAnEditErases)
{
    view.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    view.AppendAtEnd(u"first line\nsecond line\nthird");
    QApplication::processEvents();
    Drag(At(0, 6), At(1, 6));
    EXPECT_EQ(view.SelectedText(), QStringLiteral("line\nsecond"));
    view.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line\nsecond"));
    view.grab().save(kvtest::ArtifactPath(QStringLiteral("line-text-view-selection.png")));

    view.removeSelectedText();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("first line\nsecond line\nthird")) << "read-only";
    view.setReadOnly(false);
    view.removeSelectedText();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("first  line\nthird"));
    QApplication::clipboard()->setText(QStringLiteral("A\r\nB"));
    view.paste();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("first A\nB line\nthird")) << "pasted at the caret";

    // New text moves the caret to the end and takes the selection away.
    view.selectAll();
    EXPECT_EQ(view.SelectedText(), view.toPlainText());
    view.AppendAtEnd(u"\nmore");
    EXPECT_FALSE(view.hasSelection());
}

// The keys move the caret and select as in a read-only text edit whose text
// the keyboard selects: arrows, Home, End and the page keys, with Ctrl by
// words and to either end of the text, with Shift selecting; Ctrl+C copies.
TEST_F(LineTextView, TheKeysMoveTheCaretAndSelectAsATextEdit)
{
    view.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    const QString wide = QString(200, QChar('w'));
    view.AppendAtEnd(QStringLiteral("first line\r\nsecond line\r\nthird\r\n") + wide);
    QApplication::processEvents();
    QScrollBar* h = view.horizontalScrollBar();
    ASSERT_GT(h->value(), 0) << "the caret at the end of the wide line";
    struct Key
    {
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    struct Case
    {
        const char* what;
        std::vector<Key> keys;
        CLineTextView::Place caret;
        const char* selected;
    };
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, none = Qt::NoModifier;
    const Case cases[] = {
        {"Ctrl+Home", {{Qt::Key_Home, ctrl}}, {0, 0}, ""},
        {"Shift+End", {{Qt::Key_Home, ctrl}, {Qt::Key_End, shift}}, {0, 10}, "first line"},
        {"then Shift+Down", {{Qt::Key_Home, ctrl}, {Qt::Key_End, shift}, {Qt::Key_Down, shift}}, {1, 10},
         "first line\nsecond lin"},
        {"Shift+Down twice, Shift+Home",
         {{Qt::Key_Home, ctrl}, {Qt::Key_Down, shift}, {Qt::Key_Down, shift}, {Qt::Key_Home, shift}}, {2, 0},
         "first line\nsecond line\n"},
        {"Ctrl+Shift+End", {{Qt::Key_Home, ctrl}, {Qt::Key_Right, none}, {Qt::Key_End, ctrl | shift}}, {3, 200},
         "irst line\nsecond line\nthird\n<wide>"},
        {"Shift+Up from the first line takes the rest before the caret",
         {{Qt::Key_Home, ctrl}, {Qt::Key_End, none}, {Qt::Key_Up, shift}}, {0, 0}, "first line"},
        {"Ctrl+Right by words", {{Qt::Key_Home, ctrl}, {Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl | shift}}, {0, 10},
         "line"},
        {"Left over the line end", {{Qt::Key_Home, ctrl}, {Qt::Key_Down, none}, {Qt::Key_Left, shift}}, {0, 10},
         "\n"},
        {"the column kept past a short line",
         {{Qt::Key_Home, ctrl}, {Qt::Key_Down, none}, {Qt::Key_End, none}, {Qt::Key_Down, none},
          {Qt::Key_Down, shift}},
         {3, 11}, "\nwwwwwwwwwww"},
        {"Page Down goes as far as the text", {{Qt::Key_Home, ctrl}, {Qt::Key_PageDown, shift}}, {3, 0},
         "first line\nsecond line\nthird\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Key& k : c.keys) {
            QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
            QApplication::sendEvent(&view, &press);
        }
        EXPECT_EQ(view.Caret(), c.caret) << view.Caret().line << "," << view.Caret().column;
        const QString selected = view.SelectedText();
        const QString expected = QString::fromLatin1(c.selected).replace(QStringLiteral("<wide>"), wide);
        EXPECT_EQ(selected.toStdString(), expected.toStdString());
    }
    // Ctrl+Home shows the start of the text, not blank rows to its right.
    QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, ctrl);
    QApplication::sendEvent(&view, &ctrlEnd);
    ASSERT_GT(h->value(), 0);
    QKeyEvent ctrlHome(QEvent::KeyPress, Qt::Key_Home, ctrl);
    QApplication::sendEvent(&view, &ctrlHome);
    EXPECT_EQ(h->value(), 0);
    EXPECT_EQ(view.TopLine(), 0);
    // Ctrl+C copies the selection, Ctrl+A selects everything.
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Down, shift);
    QApplication::sendEvent(&view, &shiftDown);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, ctrl, QStringLiteral("\x03"));
    QApplication::sendEvent(&view, &copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first line\n"));
    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, ctrl, QStringLiteral("\x01"));
    QApplication::sendEvent(&view, &all);
    EXPECT_EQ(view.SelectedText(), view.toPlainText());
    view.setFocus();
    QApplication::processEvents();
    view.grab().save(kvtest::ArtifactPath(QStringLiteral("line-text-view-keys.png")));
}

TEST_F(LineTextView, ALongLineWrapsAndTheViewFollowsTheEnd)
{
    view.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    text += QString(400, QChar('w')) + QStringLiteral("END");
    view.AppendAtEnd(text);
    QApplication::processEvents();
    QScrollBar* v = view.verticalScrollBar();
    QScrollBar* h = view.horizontalScrollBar();
    EXPECT_EQ(v->value(), v->maximum()) << "the end in view";
    EXPECT_GT(h->maximum(), 0) << "the long line scrolls sideways";
    EXPECT_NEAR(h->value(), h->maximum(), 2) << "up to the caret at its end";

    view.SetWrapped(true);
    view.ensureCursorVisible();
    QApplication::processEvents();
    EXPECT_EQ(h->maximum(), 0) << "nothing to scroll sideways";
    // The long line's last part is at the bottom of the view.
    EXPECT_EQ(view.TopLine(), 200) << "the long line's rows fill the view";
    const QImage shot = view.viewport()->grab().toImage();
    view.grab().save(kvtest::ArtifactPath(QStringLiteral("line-text-view-wrapped.png")));
    int inked = 0;
    for (int y = shot.height() / 2; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            inked += QColor(shot.pixel(x, y)).lightness() < 128 ? 1 : 0;
    EXPECT_GT(inked, 0) << "the rows of the wrapped line are drawn";

    // Scrolling up a row at a time walks through the long line's rows.
    const int top = view.TopLine();
    for (int i = 0; i < 3 && view.TopLine() == top; ++i) {
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(&view, &up);
    }
    EXPECT_EQ(view.TopLine(), top) << "still within the long line";
    for (int i = 0; i < 100; ++i) {
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(&view, &up);
    }
    EXPECT_LT(view.TopLine(), top);
}

// A proportional font (one named in the profile, or one that stands in for a
// face the machine lacks): the caret stands at the end of what it selected,
// a click takes the character under it, and a line scrolled sideways is
// drawn where the caret says it is.
TEST_F(LineTextView, WithAProportionalFontTheCaretAndTheMouseMeetTheCharacters)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    ASSERT_FALSE(QFontInfo(font).fixedPitch()) << "a proportional font on this machine";
    view.setFont(font);
    const QString narrow = QString(40, QChar('i'));
    view.AppendAtEnd(QStringLiteral("iiii WWWW\n") + narrow + QStringLiteral("WWWW"));
    QApplication::processEvents();
    const QFontMetricsF m(font);
    const qreal left = 4 - view.horizontalScrollBar()->value();

    view.SetSelection({0, 0}, {0, 4});
    EXPECT_EQ(view.SelectedText(), QStringLiteral("iiii"));
    EXPECT_NEAR(view.CaretRect().left(), left + m.horizontalAdvance(QStringLiteral("iiii")), 1.5)
        << "the caret at the end of the selection";
    view.SetSelection({0, 0}, {0, 9});
    EXPECT_NEAR(view.CaretRect().left(), left + m.horizontalAdvance(QStringLiteral("iiii WWWW")), 1.5);

    // A click on the left part of the second W of the first line: before it.
    const int x = int(left + m.horizontalAdvance(QStringLiteral("iiii W")) + m.horizontalAdvance(QLatin1Char('W')) / 4);
    const QPoint onW(x, int(4 + 0.5 * std::ceil(m.height())));
    Drag(onW, onW);
    EXPECT_EQ(view.Caret(), (CLineTextView::Place{0, 6}));

    // The end of the long line, scrolled into view sideways: the caret is
    // inside the view, just behind the last W.
    view.resize(120, 120);
    QApplication::processEvents();
    view.SetSelection({1, 44}, {1, 44});
    view.ensureCursorVisible();
    QApplication::processEvents();
    const QRect caret = view.CaretRect();
    EXPECT_TRUE(view.viewport()->rect().contains(caret.topLeft())) << caret.left();
    EXPECT_NEAR(caret.left(), 4 - view.horizontalScrollBar()->value() + m.horizontalAdvance(narrow + "WWWW"), 1.5);
    view.setFocus();
    QApplication::processEvents();
    view.grab().save(kvtest::ArtifactPath(QStringLiteral("line-text-view-proportional.png")));
}

} // namespace

namespace {

// The list measures only the lines that may be its widest; it still scrolls
// sideways to the widest, whatever its characters are.
TEST(OutputListWidth, TheListScrollsSidewaysToItsWidestLine)
{
    COutputList list;
    list.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    list.resize(200, 120);
    list.show();
    QApplication::processEvents();
    const QStringList lines = {QString(40, QChar('i')), QStringLiteral("short"), QString(12, QChar('W')),
                               QString(30, QChar('.')), QString(13, QChar('M')), QStringLiteral("1:00001:26054")};
    int widest = 0;
    for (const QString& line : lines) {
        list.AddLine(line);
        widest = std::max(widest, list.fontMetrics().horizontalAdvance(line));
        EXPECT_EQ(list.horizontalScrollBar()->maximum(), std::max(0, widest + 4 - list.viewport()->width()))
            << "after " << line.toStdString();
    }
}

} // namespace
