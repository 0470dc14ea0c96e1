// The value list: cell texts, columns, following the document, deleting and
// scrolling.
#include "TessarinListView.h"
#include "ViewFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QAbstractItemView>
#include <QGuiApplication>

#include <functional>

namespace {

using namespace viewfix;

CAkkuDataClw RowOf(std::initializer_list<std::pair<int, double>> values)
{
    CAkkuDataClw row;
    for (auto [c, v] : values)
        row.col[c] = v;
    return row;
}

TEST(ListViewText, CellTexts)
{
    const double none = NoValueMarkerD;
    struct Case
    {
        const char* name;
        CAkkuDataClw row;
        double timebase;
        int column;
        const char* text;
    } cases[] = {
        {"voltage in volts", RowOf({{1, 12345}}), 0, 1, "12.345"},
        {"current", RowOf({{2, -1500}}), 0, 2, "-1.500"},
        {"missing temperature", RowOf({{6, none}}), 0, 6, "---"},
        {"capacity rounded", RowOf({{4, 7.6}}), 0, 4, "8"},
        {"temperature whole", RowOf({{6, 24.4}}), 0, 6, "24"},
        {"slope divided as well", RowOf({{8, 2500}}), 0, 8, "2.500"},
        {"cell", RowOf({{11, 3712}}), 0, 11, "3.712"},
        {"sample time wins over the ticks", RowOf({{0, 999}, {29, 12.5}}), 0.5, 0, "12.50"},
        {"ticks times the time base", RowOf({{0, 120}, {29, none}}), 0.5, 0, "60.00"},
        {"ticks without a time base", RowOf({{0, 120}, {29, none}}), 0, 0, "120.00"},
        {"no time at all", RowOf({{0, none}, {29, none}}), 0.5, 0, "---"},
        {"column 28 shows the sample time", RowOf({{28, 1234}, {29, 3.25}}), 0, 28, "3.25"},
        {"column 28 without one", RowOf({{28, 1234}, {29, none}}), 0, 28, "---"},
        {"controller values whole", RowOf({{32, 12345.6}}), 0, 32, "12346"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTessarinListView::FormatCell(c.row, c.column, CTimebase(c.timebase)).toStdString(), c.text)
            << c.name;
}

TEST(ListViewText, ColumnsPerValueCount)
{
    struct Case
    {
        int values, columns;
    } cases[] = {{4, 9}, {12, 18}, {19, 25}, {28, 34}, {30, 36}, {31, 36}, {40, 36}};
    for (const Case& c : cases)
        EXPECT_EQ(CTessarinListView::ColumnCountFor(c.values), c.columns) << c.values;
}

class ListView : public ViewFixture
{
protected:
    std::unique_ptr<CTessarinListView> Open(CTessarinDoc& doc, QSize client = QSize(700, 300))
    {
        auto view = std::make_unique<CTessarinListView>();
        doc.AddView(view.get());
        view->OnInitialUpdate();
        view->Widget()->resize(client);
        view->Widget()->show();
        QApplication::processEvents();
        return view;
    }
    static void Add(CTessarinDoc& doc, int count, int from = 0)
    {
        for (int r = from; r < from + count; ++r)
            doc.AddRecord(Record(r, 10000 + r, 2000, {3500, 3600}));
    }
    static std::vector<int32_t> Ticks(const CTessarinDoc& doc)
    {
        std::vector<int32_t> t;
        for (int i = 0; i < doc.GetRecordCount(); ++i)
            t.push_back(doc.GetRecord(i)->GetValue(PackRecord::Ticks));
        return t;
    }
};

TEST_F(ListView, ColumnsHeadersAndLinesOfTheDocument)
{
    auto doc = NewDoc(1, 0.5);
    Add(*doc, 5);
    auto view = Open(*doc);
    EXPECT_EQ(view->GetLineCount(), 5);
    EXPECT_EQ(view->GetColumnCount(), 25);
    QAbstractItemView* table = view->Table();
    EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("t [sec]"));
    EXPECT_EQ(table->model()->headerData(11, Qt::Horizontal).toString(), QStringLiteral("Uc1 [v]"));
    EXPECT_EQ(table->model()->headerData(24, Qt::Horizontal).toString(), QStringLiteral("Uc14 [v]"));
    EXPECT_EQ(view->CellText(4, 0), QStringLiteral("2.00"));
    EXPECT_EQ(view->CellText(4, 1), QStringLiteral("10.004"));
    EXPECT_EQ(view->CellText(4, 12), QStringLiteral("3.600"));
    // Every cell reads as its record's whole computed row would show it.
    for (int line = 0; line < 5; ++line)
        for (int c = 0; c < view->GetColumnCount(); ++c)
            EXPECT_EQ(view->CellText(line, c),
                      CTessarinListView::FormatCell(doc->GetRecord(line)->GetRow(), c, view->GetTimebase()))
                << "line " << line << ", column " << c;
    const int width = view->Header()->sectionSize(1);
    EXPECT_EQ(width, table->fontMetrics().horizontalAdvance(QStringLiteral("U [V]")) + 22);
    SaveGrab(*view->Widget(), QStringLiteral("value-list.png"));

    // The time base follows the document; clearing empties the list.
    const CTimebase one(1.0);
    doc->SetTimebase(&one);
    EXPECT_EQ(view->CellText(4, 0), QStringLiteral("4.00"));
    doc->ClearRecords();
    EXPECT_EQ(view->GetLineCount(), 0);
    EXPECT_DOUBLE_EQ(view->GetTimebase().GetSeconds(), 0.0);
}

// A column is at least as wide as the values it shows, however narrow its
// header: 103.600 under "P [W]" is shown whole, whether its record was there
// when the list opened or arrived later, and so are the longer values that
// come with later records, the times a longer time base gives and the values
// of lines that come into view when the list is scrolled.
TEST_F(ListView, ColumnsShowTheirValuesWhole)
{
    auto doc = NewDoc(1, 0.5);
    doc->AddRecord(Record(0, 25900, 4000, {3500, 3600}));
    auto view = Open(*doc);
    QAbstractItemView* table = view->Table();
    ASSERT_EQ(view->CellText(0, 3), QStringLiteral("103.600"));
    // The lines cut, with an ellipsis, a text that does not fit its column
    // without the cell's margins on both sides.
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    auto cutInView = [&] {
        QApplication::processEvents();
        const int top = table->verticalScrollBar()->value();
        const QModelIndex bottom = table->indexAt(QPoint(1, table->viewport()->height() - 1));
        const int last = bottom.isValid() ? bottom.row() : view->GetLineCount() - 1;
        std::string texts;
        for (int line = top; line <= last; ++line)
            for (int c = 0; c < view->GetColumnCount(); ++c) {
                const QString text = view->CellText(line, c);
                const int room = view->Header()->sectionSize(c) - margins;
                if (table->fontMetrics().elidedText(text, Qt::ElideRight, room) != text)
                    texts += "line " + std::to_string(line) + ": " + text.toStdString() + "; ";
            }
        return texts;
    };
    EXPECT_EQ(cutInView(), "") << "opened";
    const int headerWidth = table->fontMetrics().horizontalAdvance(QStringLiteral("U [V]")) + 22;
    EXPECT_EQ(view->Header()->sectionSize(1), headerWidth) << "a column whose values fit keeps its header's width";

    doc->AddRecord(Record(1, 99999, -99999, {3500, 3600}));
    ASSERT_EQ(view->CellText(1, 3), QStringLiteral("-9999.800"));
    doc->AddRecord(Record(123456789, 12000, 1000, {3500, 3600}));
    EXPECT_EQ(cutInView(), "") << "records arriving";
    const CTimebase tenSeconds(10.0);
    doc->SetTimebase(&tenSeconds);
    ASSERT_EQ(view->CellText(2, 0), QStringLiteral("1234567890.00"));
    EXPECT_EQ(cutInView(), "") << "another time base";
    SaveGrab(*view->Widget(), QStringLiteral("value-list-wide-values.png"));

    // Clearing keeps the widths: a recording that starts again does not
    // make the columns jump.
    const int power = view->Header()->sectionSize(3);
    doc->ClearRecords();
    doc->AddRecord(Record(0, 12000, 1000, {3500, 3600}));
    EXPECT_EQ(view->Header()->sectionSize(3), power);

    // A long list opens at its end; a wide value far above comes into view
    // by the scroll bar and by the keys.
    auto longDoc = NewDoc(2, 0.5);
    for (int r = 0; r < 300; ++r) {
        const int32_t u = r == 150 ? 99999 : 12000, i = r == 5 ? -99999 : r == 150 ? 2000 : 1000;
        longDoc->AddRecord(Record(r, u, i, {3500}));
    }
    auto longView = Open(*longDoc);
    table = longView->Table();
    view = std::move(longView);
    ASSERT_GT(table->verticalScrollBar()->value(), 150);
    EXPECT_EQ(cutInView(), "") << "the end";
    table->verticalScrollBar()->setValue(140);
    ASSERT_EQ(view->CellText(150, 3), QStringLiteral("199.998"));
    EXPECT_EQ(cutInView(), "") << "scrolled to line 140";
    table->setFocus();
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(table, &home);
    ASSERT_EQ(table->verticalScrollBar()->value(), 0);
    ASSERT_EQ(view->CellText(5, 3), QStringLiteral("-1199.988"));
    EXPECT_EQ(cutInView(), "") << "Home";
}

TEST_F(ListView, DeletingSelectedLinesRemovesExactlyThoseRecords)
{
    auto doc = NewDoc();
    Add(*doc, 7);
    auto view = Open(*doc);
    QAbstractItemView* table = view->Table();
    for (int line : {1, 3, 4})
        table->selectionModel()->select(table->model()->index(line, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->OnCmdMsg(ID_LIST_CLEAR, nullptr);
    EXPECT_EQ(Ticks(*doc), (std::vector<int32_t>{0, 2, 5, 6}));
    EXPECT_EQ(view->GetLineCount(), 4);
    EXPECT_EQ(view->CellText(2, 1), QStringLiteral("10.005"));

    // Without a selection the line at the selection mark goes.
    table->selectionModel()->clearSelection();
    table->selectionModel()->setCurrentIndex(table->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    view->OnCmdMsg(ID_LIST_CLEAR, nullptr);
    EXPECT_EQ(Ticks(*doc), (std::vector<int32_t>{2, 5, 6}));

    // Delete is offered only while there are lines.
    doc->ClearRecords();
    CCmdUI ui(ID_LIST_CLEAR);
    view->OnCmdMsg(ID_LIST_CLEAR, &ui);
    EXPECT_FALSE(ui.m_enabled);
}

TEST_F(ListView, NewLinesScrollIntoViewOnlyWhileAutoScrollIsOn)
{
    auto doc = NewDoc();
    Add(*doc, 200);
    auto view = Open(*doc);
    QAbstractItemView* table = view->Table();
    QScrollBar* bar = table->verticalScrollBar();
    // Opening shows the last line.
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(table->currentIndex().row(), 199);

    // The menu's Scroll turns it off (and shows its check mark while on).
    kvtest::Ui().QueueMenuCommand(ID_LIST_SCROLL);
    view->OnContextMenu(QPoint(0, 0));
    EXPECT_FALSE(view->IsAutoScroll());
    auto menus = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::PopupMenu);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].text, "&Edit Item...\tEnter\nC&lear\tDel\n-\n&Scroll");

    bar->setValue(0);
    Add(*doc, 10, 200);
    EXPECT_EQ(view->GetLineCount(), 210);
    EXPECT_EQ(bar->value(), 0) << "appended without scrolling";
    EXPECT_EQ(table->currentIndex().row(), 199);

    view->OnCmdMsg(ID_LIST_SCROLL, nullptr);
    Add(*doc, 1, 210);
    EXPECT_EQ(table->currentIndex().row(), 210);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// The keys and the mouse select lines as in a table: whole lines, Shift
// extends, Ctrl adds; Delete then removes exactly those records.
TEST_F(ListView, KeysAndMouseSelectWholeLines)
{
    auto doc = NewDoc();
    Add(*doc, 100);
    auto view = Open(*doc);
    QAbstractItemView* table = view->Table();
    table->setFocus();
    auto key = [&](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, m);
        QApplication::sendEvent(table, &press);
    };
    auto click = [&](int line, Qt::KeyboardModifiers m = Qt::NoModifier) {
        const QRect r = table->visualRect(table->model()->index(line, 3));
        ASSERT_FALSE(r.isEmpty()) << "line " << line << " is in view";
        const QPointF at = r.center();
        QMouseEvent press(QEvent::MouseButtonPress, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, m);
        QMouseEvent release(QEvent::MouseButtonRelease, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, m);
        QApplication::sendEvent(table->viewport(), &press);
        QApplication::sendEvent(table->viewport(), &release);
    };
    auto selectedLines = [&] {
        std::vector<int> lines;
        for (const QModelIndex& i : table->selectionModel()->selectedRows())
            lines.push_back(i.row());
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    // Opening put the current line on the last one.
    EXPECT_EQ(table->currentIndex().row(), 99);
    key(Qt::Key_Home);
    EXPECT_EQ(table->currentIndex().row(), 0);
    EXPECT_EQ(table->verticalScrollBar()->value(), 0);
    key(Qt::Key_Down);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selectedLines(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(table->selectionModel()->selectedIndexes().size(), 3u * size_t(view->GetColumnCount())) << "whole lines";
    click(6, Qt::ControlModifier);
    EXPECT_EQ(selectedLines(), (std::vector<int>{1, 2, 3, 6}));
    click(5);
    click(7, Qt::ShiftModifier);
    EXPECT_EQ(selectedLines(), (std::vector<int>{5, 6, 7}));
    // A page down moves by the lines in view and scrolls.
    const int before = table->currentIndex().row();
    key(Qt::Key_PageDown);
    EXPECT_GT(table->currentIndex().row(), before + 5);
    EXPECT_GT(table->verticalScrollBar()->value(), 0);
    key(Qt::Key_End);
    EXPECT_EQ(table->currentIndex().row(), 99);
    EXPECT_EQ(table->verticalScrollBar()->value(), table->verticalScrollBar()->maximum());

    click(97);
    click(95, Qt::ShiftModifier);
    const int lastTop = table->verticalScrollBar()->maximum();
    key(Qt::Key_Delete);
    EXPECT_EQ(doc->GetRecordCount(), 97);
    EXPECT_EQ(view->GetLineCount(), 97);
    EXPECT_EQ(table->verticalScrollBar()->maximum(), lastTop - 3) << "the last line still ends the list";
    const std::vector<int32_t> ticks = Ticks(*doc);
    EXPECT_EQ(ticks[94], 94);
    EXPECT_EQ(ticks[95], 98);
}

// What the screen shows after records arrive, also many in one turn of the
// event loop (the list scrolls once for all of them), is what the list paints
// from scratch at that place.
TEST_F(ListView, TheScreenShowsTheLinesAsAFreshPaintingDoesAfterNewRecords)
{
    auto doc = NewDoc(1, 0.5);
    Add(*doc, 60);
    auto view = Open(*doc);
    QWidget* window = view->Widget();
    auto screen = [&] {
        QApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
    };
    ASSERT_EQ(screen().size(), window->size()) << "the platform hands out the window's picture";
    int next = 60;
    for (int burst : {1, 3, 1, 25, 2, 40}) {
        Add(*doc, burst, next);
        next += burst;
        const QImage shown = screen();
        EXPECT_EQ(view->Table()->verticalScrollBar()->value(), view->Table()->verticalScrollBar()->maximum());
        // A fresh painting of the same lines: every part painted again (an
        // update of the window alone leaves its opaque parts as they stand).
        for (QWidget* part : window->findChildren<QWidget*>())
            part->update();
        window->update();
        EXPECT_EQ(shown, screen()) << "after a burst of " << burst;
    }
    // The last line, at the bottom, reads as the last record.
    EXPECT_EQ(view->CellText(next - 1, 1), QStringLiteral("10.") + QString::number(next - 1).rightJustified(3, '0'));
    SaveImage(screen(), QStringLiteral("value-list-after-new-records.png"));
}

// A record at a time, as a charger sends one a second: each new line is
// painted alone (the picture moves up a line), and what the screen shows is
// still what a fresh painting shows: the current cell's frame leaves the line
// above while the list has the focus, a selected line keeps its colour,
// lines arriving out of view change nothing in it, a line deleted at the end
// pulls the list back.
TEST_F(ListView, LoneRecordsLeaveTheScreenAsAFreshPaintingShowsIt)
{
    auto doc = NewDoc(1, 0.5);
    Add(*doc, 200);
    auto view = Open(*doc);
    QWidget* window = view->Widget();
    QAbstractItemView* table = view->Table();
    window->activateWindow();
    table->setFocus();
    auto screen = [&] {
        QApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
    };
    auto fresh = [&] {
        for (QWidget* part : window->findChildren<QWidget*>())
            part->update();
        window->update();
        return screen();
    };
    int next = 200;
    struct Step {
        const char* what;
        std::function<void()> before;
        int records;
        const char* picture = nullptr;
    };
    const Step steps[] = {
        {"at the end, focused", [&] { ASSERT_TRUE(table->hasFocus()); }, 3, "value-list-lone-records-end.png"},
        {"a selected line moving up", [&] { table->selectionModel()->select(table->currentIndex(),
                                                                           QItemSelectionModel::ClearAndSelect |
                                                                               QItemSelectionModel::Rows); },
         2},
        {"without the focus", [&] { window->setFocus(); table->clearFocus(); }, 2},
        {"the last line deleted", [&] {
             table->setFocus();
             doc->DeleteRecord(doc->GetRecordCount() - 1);
             --next;
         },
         2},
        {"auto-scroll off, half way up", [&] {
             view->SetAutoScroll(false);
             table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 2);
         },
         2, "value-list-lone-records-middle.png"},
    };
    for (const Step& step : steps) {
        step.before();
        const QImage settled = fresh();
        for (int i = 0; i < step.records; ++i) {
            const int top = table->verticalScrollBar()->value();
            Add(*doc, 1, next++);
            const QImage shown = screen();
            if (view->IsAutoScroll()) {
                EXPECT_EQ(table->verticalScrollBar()->value(), table->verticalScrollBar()->maximum()) << step.what;
            } else {
                EXPECT_EQ(table->verticalScrollBar()->value(), top) << step.what;
                // The lines, not the bar (its handle shrinks in a list this short).
                const QRect lines(table->viewport()->mapTo(window, QPoint(0, 0)), table->viewport()->size());
                EXPECT_EQ(shown.copy(lines), settled.copy(lines)) << step.what << ": a line out of view changes nothing";
            }
            EXPECT_EQ(shown, fresh()) << step.what << ", record " << i;
        }
        if (step.picture)
            SaveImage(screen(), QString::fromLatin1(step.picture));
    }
}

// The scroll bar of a long list stays as it was when a lone record adds a
// line and the list follows it (the handle moves by no pixel); in a short
// list, where it moves, the bar shows it.
TEST_F(ListView, TheScrollBarRepaintsOnlyWhenANewRecordMovesItsHandle)
{
    auto doc = NewDoc(1, 0.5);
    auto view = Open(*doc);
    QScrollBar* bar = view->Table()->verticalScrollBar();
    struct PaintCounter : QObject
    {
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
        int paints = 0;
    } counter;
    bar->installEventFilter(&counter);
    struct Case
    {
        const char* what;
        int records;
        bool moves;
    };
    int next = 0;
    for (const Case& c : {Case{"a short list", 20, true}, Case{"a long list", 20000, false}}) {
        Add(*doc, c.records - next, next);
        next = c.records;
        QApplication::processEvents();
        ASSERT_EQ(bar->value(), bar->maximum()) << c.what;
        for (int i = 0; i < 3; ++i) {
            counter.paints = 0;
            Add(*doc, 1, next++);
            QApplication::processEvents();
            EXPECT_EQ(bar->value(), bar->maximum()) << c.what;
            EXPECT_EQ(counter.paints > 0, c.moves) << c.what << ", record " << i;
        }
    }
    bar->removeEventFilter(&counter);
}

} // namespace
