// The diagram window: layout, cell labels, incremental and full painting in
// both curve modes, the redraw message to the document's other views, the
// cursor values and the commands it carries.
#include "TessarinView.h"
#include "ViewFixture.h"

#include <QApplication>
#include <QDateTime>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <functional>
#include <cstring>

namespace {

using namespace viewfix;

class DiagramView : public ViewFixture
{
protected:
    // A view on the document, initialised and shown at a client size.
    std::unique_ptr<CTessarinView> Open(CTessarinDoc& doc, QSize client = QSize())
    {
        auto view = std::make_unique<CTessarinView>();
        doc.AddView(view.get());
        view->OnInitialUpdate();
        if (client.isValid()) {
            view->Widget()->resize(client);
            view->Widget()->show();
            QApplication::processEvents();
        }
        return view;
    }

    // A charge of `count` records, one a second, voltage rising, current
    // falling, 14 cells spread apart.
    static void Fill(CTessarinDoc& doc, int count, int cells = 14, bool commit = true)
    {
        for (int r = 0; r < count; ++r) {
            const double t = r / double(count);
            std::vector<int32_t> c;
            for (int k = 0; k < cells; ++k)
                c.push_back(int32_t(2900 + 70 * k + 300 * t + 20 * std::sin(r / 7.0 + k)));
            doc.AddRecord(Record(r, int32_t(2500 + 3000 * t), int32_t(11500 - 3000 * t * t), c));
        }
        // The header takes the record length (and so the cell count) as a pack file has it.
        if (commit)
            doc.CommitHeader(0);
    }

    // Voltage, current and cells on their ranges A, the time axis on 0..12 min:
    // no axis rescales while a charge of up to 720 s arrives.
    static void SelectFixedScales()
    {
        CCrvSelDlgXfer& s = CurrentCurveSelections[0];
        s.Clear();
        s.flags[0] = s.flags[1] = s.flags[8] = 1;
        for (int& r : s.rangeIndices)
            r = 1;
    }

    static QImage PlotOf(const CTessarinView& view)
    {
        return view.BackingImage().copy(view.GetGraph()->GetPlotRect().ToQRect());
    }
};

TEST_F(DiagramView, LayoutBeforeAndAfterAResize)
{
    auto doc = NewDoc();
    auto view = Open(*doc);
    // Before any resize the screen layout is the print layout.
    EXPECT_EQ(view->GetScreenLayoutSize(), QSize(1058, 768));
    CAkkuGraph* graph = view->GetGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetPlotRect(), (LRect{101, 103, 1004, 686}));
    EXPECT_EQ(view->GetTopText()->GetRect().left, 12);
    EXPECT_EQ(view->GetTopText()->GetRect().top, 8);

    view->Widget()->resize(800, 600);
    view->Widget()->show();
    QApplication::processEvents();
    // Afterwards the layout follows the client size, one to one.
    EXPECT_EQ(view->GetScreenLayoutSize(), QSize(800, 600));
    EXPECT_EQ(graph->GetPlotRect(), (LRect{96, 83, 759, 534}));
    EXPECT_EQ(view->GetTopText()->GetRect().left, 9);
    EXPECT_EQ(view->GetTopText()->GetRect().right, 800 - 9);
    EXPECT_EQ(view->GetBottomText()->GetRect().bottom, 600 - 6);
    EXPECT_EQ(view->DeviceToLogical(QPoint(333, 222)), QPoint(333, 222));
}

TEST_F(DiagramView, CellLabelsAreSpreadOverThePlotByTheCellsPresent)
{
    struct Case
    {
        int cells;
        int spacing;
    } cases[] = {{4, 4}, {0, 14}, {1, 14}, {14, 14}};
    for (const Case& c : cases) {
        auto doc = NewDoc();
        Fill(*doc, 3, c.cells);
        auto view = Open(*doc);
        view->LayoutItems(1058, 768);
        const CAkkuGraph& g = *view->GetGraph();
        const double d = (768 - g.bottomMargin - g.topMargin) / c.spacing;
        for (int j = 0; j < 14; ++j) {
            CMyText* label = view->GetCellLabel(j);
            EXPECT_EQ(label->IsVisible(), j < c.cells) << c.cells << " cells, label " << j;
            const LRect& r = label->GetRect();
            const int y = int((768 - g.topMargin) - j * d);
            EXPECT_NEAR((r.top + r.bottom) / 2.0, y, 1.0) << c.cells << " cells, label " << j;
            EXPECT_EQ(r.left, 1058 - 45 - (label->IsBold() ? 1 : 0));
        }
    }
}

TEST_F(DiagramView, IncrementalDrawingEqualsAFullRepaintInBothCurveModes)
{
    SelectFixedScales();
    auto doc = NewDoc();
    auto view = Open(*doc, QSize(1000, 700));
    view->UpdateNow();
    ASSERT_FALSE(view->NeedsRepaint());
    // Records arrive one by one and are drawn into the window as they come.
    Fill(*doc, 600, 14, false);
    EXPECT_FALSE(view->NeedsRepaint()) << "no axis rescaled, so nothing waits for a full repaint";
    const QImage incremental = PlotOf(*view);

    view->SetCurveDrawingMode(1);
    view->Invalidate(true);
    view->UpdateNow();
    const QImage recordByRecord = PlotOf(*view);
    view->SetCurveDrawingMode(0);
    view->Invalidate(true);
    view->UpdateNow();
    const QImage axisByAxis = PlotOf(*view);
    SaveImage(view->BackingImage(), QStringLiteral("diagram-view-curves.png"));

    EXPECT_EQ(incremental, recordByRecord);
    EXPECT_EQ(axisByAxis, recordByRecord);
    // The curves are there: the cell colours, not the cell axis's colour.
    int cellColoured = 0;
    for (int y = 0; y < axisByAxis.height(); ++y)
        for (int x = 0; x < axisByAxis.width(); ++x)
            cellColoured += axisByAxis.pixel(x, y) == QColor(ColorFromRef(DiagramCellColors[4])).rgb();
    EXPECT_GT(cellColoured, 300);
}

TEST_F(DiagramView, TheFirstSegmentOfEveryCurveIsDrawn)
{
    SelectFixedScales();
    auto doc = NewDoc();
    doc->AddRecord(Record(0, 2000, 9000));
    doc->AddRecord(Record(600, 5000, 11000));
    auto view = Open(*doc, QSize(1000, 700));
    for (int mode : {0, 1}) {
        view->SetCurveDrawingMode(mode);
        view->Invalidate(true);
        view->UpdateNow();
        // Halfway between the two records both curves have their pixel.
        CAkkuGraph& g = *view->GetGraph();
        int x0, x1, u0, u1, i0, i1;
        g.GetAxis(0)->ValueToPixels(0, 600, x0, x1);
        g.GetAxis(1)->ValueToPixels(2000, 5000, u0, u1);
        g.GetAxis(2)->ValueToPixels(9000, 11000, i0, i1);
        const int x = g.GetPlotRect().left + (x0 + x1) / 2;
        auto coloured = [&](int yOffset, COLORREF c) {
            const int y = g.GetPlotRect().bottom - yOffset;
            for (int dy = -2; dy <= 2; ++dy)
                if (view->BackingImage().pixel(x, y + dy) == QColor(ColorFromRef(c)).rgb())
                    return true;
            return false;
        };
        EXPECT_TRUE(coloured((u0 + u1) / 2, 0xFF0000)) << "voltage, mode " << mode;
        EXPECT_TRUE(coloured((i0 + i1) / 2, 0x0000FF)) << "current, mode " << mode;
    }
}

TEST_F(DiagramView, TheFirstSegmentDrawnAsRecordsArriveEqualsAFullRepaint)
{
    SelectFixedScales();
    auto doc = NewDoc();
    auto view = Open(*doc, QSize(1000, 700));
    view->UpdateNow();
    ASSERT_FALSE(view->NeedsRepaint());
    // Records far apart arrive one by one: the second one draws the segment
    // from the first, as a full repaint draws it.
    doc->AddRecord(Record(0, 2000, 9000));
    doc->AddRecord(Record(600, 5000, 11000));
    doc->AddRecord(Record(660, 5200, 10500));
    ASSERT_FALSE(view->NeedsRepaint()) << "no axis rescaled";
    const QImage live = PlotOf(*view);
    SaveImage(view->BackingImage(), QStringLiteral("diagram-view-live-first-segment.png"));
    view->Invalidate(true);
    view->UpdateNow();
    EXPECT_EQ(live, PlotOf(*view));

    // Halfway between the first two records the voltage has its pixel.
    CAkkuGraph& g = *view->GetGraph();
    int x0, x1, u0, u1;
    g.GetAxis(0)->ValueToPixels(0, 600, x0, x1);
    g.GetAxis(1)->ValueToPixels(2000, 5000, u0, u1);
    const QPoint middle((x0 + x1) / 2, g.GetPlotRect().bottom - g.GetPlotRect().top - (u0 + u1) / 2);
    bool coloured = false;
    for (int dy = -2; dy <= 2; ++dy)
        coloured = coloured || live.pixel(middle + QPoint(0, dy)) == QColor(ColorFromRef(0xFF0000)).rgb();
    EXPECT_TRUE(coloured);
}

// A window that shows nothing (covered whole by other windows, or minimised)
// keeps no picture of itself; shown again, it draws itself anew, with the
// records that arrived meanwhile. (The program minimised as a whole needs a
// window manager: the X stage tries it.)
TEST_F(DiagramView, AWindowThatShowsNothingKeepsNoPicture)
{
    SelectFixedScales();
    using Step = std::function<void(QMdiArea&, QMdiSubWindow* back, QMdiSubWindow* front)>;
    struct Case {
        const char* name;
        Step cover, uncover;
    };
    const Case cases[] = {
        {"a window opened over it",
         [](QMdiArea& area, QMdiSubWindow* back, QMdiSubWindow* front) {
             front->setGeometry(back->geometry().adjusted(-5, -5, 5, 5));
             area.setActiveSubWindow(front);
         },
         [](QMdiArea& area, QMdiSubWindow* back, QMdiSubWindow*) { area.setActiveSubWindow(back); }},
        {"a window moved over it",
         [](QMdiArea&, QMdiSubWindow* back, QMdiSubWindow* front) { front->move(back->pos()); },
         [](QMdiArea&, QMdiSubWindow*, QMdiSubWindow* front) { front->move(400, 300); }},
        {"a window maximised over it",
         [](QMdiArea&, QMdiSubWindow*, QMdiSubWindow* front) { front->showMaximized(); },
         [](QMdiArea&, QMdiSubWindow*, QMdiSubWindow* front) { front->showNormal(); }},
        {"minimised", [](QMdiArea&, QMdiSubWindow* back, QMdiSubWindow*) { back->showMinimized(); },
         [](QMdiArea&, QMdiSubWindow* back, QMdiSubWindow*) { back->showNormal(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMdiArea area;
        area.resize(800, 600);
        auto backDoc = NewDoc(), frontDoc = NewDoc();
        Fill(*backDoc, 60);
        Fill(*frontDoc, 60);
        auto back = Open(*backDoc), front = Open(*frontDoc);
        QMdiSubWindow* backWindow = area.addSubWindow(back->Widget());
        QMdiSubWindow* frontWindow = area.addSubWindow(front->Widget());
        backWindow->setGeometry(0, 0, 380, 280);
        frontWindow->setGeometry(400, 300, 380, 280);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !back->BackingImage().isNull(); }, 2000));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !front->BackingImage().isNull(); }, 2000));

        c.cover(area, backWindow, frontWindow);
        kv::ProcessMessages(50);
        EXPECT_FALSE(back->IsExposed());
        EXPECT_TRUE(back->BackingImage().isNull()) << "a window that shows nothing keeps no picture";
        EXPECT_FALSE(front->BackingImage().isNull()) << "the window in front keeps its picture";
        // A record arriving meanwhile draws nothing, and keeps nothing drawn.
        backDoc->AddRecord(Record(60, 5600, 8000));
        kv::ProcessMessages(20);
        EXPECT_TRUE(back->BackingImage().isNull());

        c.uncover(area, backWindow, frontWindow);
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !back->BackingImage().isNull() && !back->NeedsRepaint(); }, 2000));
        const QImage shown = PlotOf(*back);
        back->Invalidate(true);
        back->UpdateNow();
        EXPECT_EQ(shown, PlotOf(*back)) << "drawn anew as a full repaint draws it";
    }
}

TEST_F(DiagramView, TheRedrawReachesTheSecondWindowAfterFitStandardizeAndCellColorOnly)
{
    auto doc = NewDoc();
    Fill(*doc, 20);
    auto first = Open(*doc, QSize(900, 600));
    auto second = Open(*doc, QSize(900, 600));
    OkDialogs dialogs;
    SetViewDialogService(&dialogs);
    // The curve selection of Add Pack answers OK with Voltage alone.
    auto settle = [&] {
        first->UpdateNow();
        second->UpdateNow();
        ASSERT_FALSE(second->NeedsRepaint());
    };
    struct Case
    {
        const char* name;
        UINT command;
        bool secondRepaints;
    } cases[] = {
        {"Fit", ID_AXIS_FIT, true},
        {"Standardize", ID_AXIS_STANDARDIZE, true},
        {"Cell Color", ID_AXIS_CELLCOLOR, true},
        {"Grid", ID_AXIS_GRID, false},
        {"Add Pack", ID_GRAPH_ADD_PACK1, false},
    };
    for (const Case& c : cases) {
        settle();
        if (c.command == ID_GRAPH_ADD_PACK1)
            kvtest::Ui().QueueModal([](QDialog&) { return int(QDialog::Accepted); });
        first->GetGraph()->SetSelectedAxis(1);
        EXPECT_TRUE(first->OnCmdMsg(c.command, nullptr)) << c.name;
        EXPECT_TRUE(first->NeedsRepaint()) << c.name;
        EXPECT_EQ(second->NeedsRepaint(), c.secondRepaints) << c.name;
    }
    EXPECT_EQ(dialogs.cellCount, 14);
    EXPECT_EQ(dialogs.cellTitle, "Cell Colors");
    EXPECT_EQ(dialogs.cellLabel, "Cell ");
    EXPECT_EQ(first->GetGraph()->GetCellColor(0), 0x123456u);
    EXPECT_EQ(first->GetCellLabel(0)->GetColor(), 0x123456u);
    EXPECT_DOUBLE_EQ(first->GetGraph()->GetNormalizeFactor(), 0.5);

    // A Fit on an empty axis slot only says so.
    settle();
    first->GetGraph()->SetSelectedAxis(5);
    first->OnCmdMsg(ID_AXIS_FIT, nullptr);
    EXPECT_FALSE(second->NeedsRepaint());
    auto boxes = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Axis not active");
}

TEST_F(DiagramView, TheCursorPaneGetsTheRecordUnderTheCursorWithTheDiagramsTimeBase)
{
    CurrentCurveSelections[0].flags[8] = 1;   // the cells as well
    auto doc = NewDoc(1, 0.5);
    for (int r = 0; r < 100; ++r)
        doc->AddRecord(Record(r, 10000 + 10 * r, 2000, {3500, 3600, 3700, 3800}));
    doc->CommitHeader(0);
    auto view = Open(*doc, QSize(1000, 700));
    CCrsInfoWnd pane;
    pane.show();
    CursorInfoPane = &pane;
    view->UpdateNow();

    // The point of record 40 (20 s) on the time axis, inside the plot.
    CAkkuGraph& g = *view->GetGraph();
    int x = 0, dummy = 0;
    ASSERT_TRUE(g.GetAxis(0)->ValueToPixels(20.0, 20.0, x, dummy));
    const QPoint point(g.GetPlotRect().left + x, g.GetPlotRect().top + 50);
    view->OnMouseMove(point, false);
    EXPECT_EQ(pane.GetCaption(), QStringLiteral("Diagram"));
    const CAkkuInfo& info = pane.GetInfo();
    EXPECT_DOUBLE_EQ(info.timebase.GetSeconds(), 0.5);
    EXPECT_EQ(pane.Caption(0)->GetText(), QStringLiteral("t [min]     "));
    // Minutes with hundredths need the time base below a second.
    EXPECT_TRUE(pane.Value(0)->GetText().startsWith(QStringLiteral(" 0:")));
    EXPECT_TRUE(pane.Value(0)->GetText().contains(QLatin1Char('.')));
    const double cursorSeconds = info[0].value;
    const int expectedRecord = int(std::floor(cursorSeconds / 0.5 + 0.5));
    EXPECT_EQ(pane.Caption(1)->GetText(), QStringLiteral("U [V]       "));
    EXPECT_DOUBLE_EQ(info[1].value, 10000 + 10 * expectedRecord);
    // One row per cell of the pack (14 for 76-byte records); missing cells read "---".
    EXPECT_EQ(pane.Caption(3)->GetText(), QStringLiteral("Uc1[v]      "));
    EXPECT_EQ(pane.Value(3)->GetText(), QStringLiteral("  3.500"));
    EXPECT_EQ(pane.Caption(16)->GetText(), QStringLiteral("Uc14[v]     "));
    EXPECT_EQ(pane.Value(7)->GetText(), QStringLiteral("---"));
    EXPECT_EQ(pane.Caption(17)->GetText(), QStringLiteral("---"));
    // The cursor line stands in the window.
    EXPECT_EQ(g.GetCursorX(), point.x());
    SaveGrab(pane, QStringLiteral("cursor-pane-from-diagram.png"));
}

TEST_F(DiagramView, TextItemsAndTheirCommands)
{
    auto doc = NewDoc();
    Fill(*doc, 10, 4);
    std::strcpy(doc->GetHeader()->GetTextBuffer(1), "Top of the pack");
    std::strcpy(doc->GetHeader()->GetTextBuffer(2), "Bottom line");
    std::strcpy(doc->GetHeader()->GetCellLabelBuffer(0), "Cell one");
    auto view = Open(*doc, QSize(1000, 700));
    view->UpdateNow();
    OkDialogs dialogs;
    SetViewDialogService(&dialogs);

    // A double click on a cell label edits nothing; on the top text it does.
    const LRect cell = view->GetCellLabel(0)->GetRect();
    view->OnLButtonDblClk(QPoint(cell.left + 2, (cell.top + cell.bottom) / 2));
    EXPECT_EQ(dialogs.calls, 0);
    const LRect top = view->GetTopText()->GetRect();
    view->OnLButtonDblClk(QPoint((top.left + top.right) / 2, (top.top + top.bottom) / 2));
    EXPECT_EQ(dialogs.calls, 1);
    EXPECT_STREQ(doc->GetHeader()->GetTextBuffer(1), "edited");

    // The right button opens the bottom text's menu; its Text... edits that text.
    kvtest::Ui().QueueMenuCommand(ID_TEXT_EDIT);
    dialogs.newText = QStringLiteral("new bottom");
    const LRect bottom = view->GetBottomText()->GetRect();
    view->OnRButtonUp(QPoint((bottom.left + bottom.right) / 2, (bottom.top + bottom.bottom) / 2));
    EXPECT_EQ(view->GetSelectedText(), 1);
    EXPECT_STREQ(doc->GetHeader()->GetTextBuffer(2), "new bottom");
    // The cell label's Text... command edits the label.
    view->OnLButtonDown(QPoint(cell.left + 2, (cell.top + cell.bottom) / 2));
    EXPECT_EQ(view->GetGraph()->GetHighlight(), 0) << "pressing a label highlights its cell";
    view->OnLButtonUp(QPoint(cell.left + 2, (cell.top + cell.bottom) / 2));
    EXPECT_EQ(view->GetGraph()->GetHighlight(), -1);
    dialogs.newText = QStringLiteral("first");
    view->OnCmdMsg(ID_TEXT_EDIT, nullptr);
    EXPECT_STREQ(doc->GetHeader()->GetCellLabel(0), "first");
    view->UpdateNow();
    SaveGrab(*view->Widget(), QStringLiteral("diagram-view.png"));
}

// A header text of several lines shows a line for each ("Lipo test Zweite
// Zeile" before), on screen and on paper: the top and bottom texts are as
// high as their lines, as far as their room between the window's edge and
// the axes' labels goes, and on paper the path and the print time make room
// below the top text instead of being written over its second line.
TEST_F(DiagramView, HeaderTextsOfSeveralLinesShowALineEach)
{
    auto doc = NewDoc();
    Fill(*doc, 10, 4);
    doc->SetPathName("/packs/lipo test.ak1", FALSE);
    std::strcpy(doc->GetHeader()->GetTextBuffer(1), "Lipo test\r\nZweite Zeile");
    std::strcpy(doc->GetHeader()->GetTextBuffer(2), "Bottom line\r\nsecond");
    const QRgb white = qRgb(255, 255, 255);
    // Lines each text shows in a window of the size: a low window leaves
    // out what has no room.
    struct Case
    {
        QSize client;
        int top, bottom;
    };
    for (const Case& c : {Case{QSize(1000, 700), 2, 2}, Case{QSize(455, 300), 2, 1}, Case{QSize(630, 150), 1, 0}}) {
        const QSize client = c.client;
        SCOPED_TRACE(testing::Message() << client.width() << " x " << client.height());
        auto view = Open(*doc, client);
        view->UpdateNow();
        const CAkkuGraph& graph = *view->GetGraph();
        const LRect top = view->GetTopText()->GetRect();
        const LRect bottom = view->GetBottomText()->GetRect();
        const int line = view->GetTopText()->GetTextHeight();
        EXPECT_LE(top.bottom, graph.GetLabelsTop()) << "the top text keeps off the unit labels";
        EXPECT_TRUE(bottom.Height() == 0 || bottom.top >= graph.GetLabelsBottom()) << "and the bottom text off the time labels";
        EXPECT_EQ(top.Height(), c.top * line);
        EXPECT_EQ(bottom.Height(), c.bottom * line);
        const QImage& image = view->BackingImage();
        EXPECT_EQ(int(kvtest::InkRuns(image, top.ToQRect(), false, white, 2).size()), c.top);
        EXPECT_EQ(int(kvtest::InkRuns(image, bottom.ToQRect(), false, white, 2).size()), c.bottom);
        if (client.width() == 1000)
            SaveImage(view->BackingImage(), QStringLiteral("diagram-header-lines.png"));
        doc->RemoveView(view.get());
    }

    auto view = Open(*doc);
    const QImage page = view->RenderPrintPage(QSize(1058, 768), QDateTime(QDate(2026, 12, 11), QTime(15, 31)));
    SaveImage(page, QStringLiteral("print-header-lines.png"));
    // Centred above the plot (the pack name stands at the left, the footer at
    // the right): the two lines, the path and the print time, each a line
    // of its own.
    const LRect plot = view->GetGraph()->GetPlotRect();
    const auto lines = kvtest::InkRuns(page, QRect(300, 0, 458, view->GetGraph()->GetLabelsTop()), false, white, 2);
    EXPECT_EQ(lines.size(), 4u);
    for (const auto& [first, last] : lines)
        EXPECT_LE(last - first + 1, view->GetTopText()->GetTextHeight()) << "lines written over each other at y " << first;
    EXPECT_LT(view->GetGraph()->GetLabelsTop(), plot.top);
}

TEST_F(DiagramView, ZoomIsNeverOfferedAndItsAcceleratorBeeps)
{
    auto doc = NewDoc();
    auto view = Open(*doc);
    for (UINT id : {UINT(ID_ZOOM_IN), UINT(ID_ZOOM_OUT), UINT(ID_ZOOM_DIALOG)}) {
        CCmdUI ui(id);
        EXPECT_TRUE(view->OnCmdMsg(id, &ui));
        EXPECT_FALSE(ui.m_enabled) << id;
    }
    view->OnCmdMsg(ID_ZOOM_DIALOG, nullptr);
    auto beeps = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::Beep);
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].type, MB_ICONASTERISK);
    // The area menus exist only for axes that exist.
    CCmdUI y1(ID_MENU_Y1_AXIS), y8(ID_MENU_Y8_AXIS);
    view->OnCmdMsg(ID_MENU_Y1_AXIS, &y1);
    view->OnCmdMsg(ID_MENU_Y8_AXIS, &y8);
    EXPECT_TRUE(y1.m_enabled);
    EXPECT_FALSE(y8.m_enabled);
}

TEST_F(DiagramView, AddPackOffersOnlyTheOwnPackAndShowsTheChosenCurves)
{
    auto doc = NewDoc(2);
    Fill(*doc, 10);
    auto view = Open(*doc, QSize(900, 600));
    CCmdUI own(ID_GRAPH_ADD_PACK1 + 1), other(ID_GRAPH_ADD_PACK1);
    view->OnCmdMsg(own.m_nID, &own);
    view->OnCmdMsg(other.m_nID, &other);
    EXPECT_TRUE(own.m_enabled);
    EXPECT_FALSE(other.m_enabled);
    ASSERT_EQ(view->GetGraph()->GetAxis(4), nullptr);
    // The curve selection shows Capacity as well.
    kvtest::Ui().QueueModal([](QDialog& d) {
        d.findChildren<QCheckBox*>()[4]->setChecked(true);
        return int(QDialog::Accepted);
    });
    view->OnCmdMsg(ID_GRAPH_ADD_PACK1 + 1, nullptr);
    EXPECT_NE(view->GetGraph()->GetAxis(4), nullptr);
    auto modals = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::Modal);
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_EQ(modals[0].text, "CrvSelDlg");
}

} // namespace
