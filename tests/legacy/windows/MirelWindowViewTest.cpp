#include "LegacyGdi.h"
#include "LegacyGraphCommands.h"
#include "LegacyInputTextDlg.h"
#include "LegacyRecordDlgs.h"
#include "PackViewFixture.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QPainter>

using namespace legacy;
using namespace legacytest;

namespace {

class MirelWindowViewTest : public PackViewFixture {};

TEST_F(MirelWindowViewTest, AFixturePackShowsAsADiagram)
{
    MakePack();
    Show();
    TAkkuGraph& graph = *view->GetGraph();
    ASSERT_NE(graph.GetAxis(1), nullptr);
    EXPECT_EQ(graph.GetPlotRect(), (LRect{129 + 54, 83, 949, 534})) << "three Y axes";
    // Seven cell labels stand right of the plot, the others are hidden.
    TPackChart& chart = *view->GetChart();
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(chart.Text(2 + k).IsVisible(), k < 7) << k;
    EXPECT_GE(chart.Text(2).GetRect().left, graph.GetPlotRect().right);
    EXPECT_GT(chart.Text(2).GetRect().top, chart.Text(8).GetRect().top) << "cell 1 at the bottom";
    EXPECT_EQ(chart.Text(0).GetRect().top, 600 / 96);
    EXPECT_EQ(chart.Text(1).GetRect().bottom, 600 - 600 / 96);
    // The label colours are the cell curves' colours.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(graph.GetCellColor(k), chart.Text(2 + k).GetColor());
    const QImage image = view->Backing();
    EXPECT_EQ(image.size(), QSize(1000, 600));
    ASSERT_TRUE(image.save(ArtifactPath("pack-view.png")));
    std::printf("pack view picture: %s\n", qPrintable(ArtifactPath("pack-view.png")));
}

TEST_F(MirelWindowViewTest, AppendedRecordsDrawTheirSegmentAtOnce)
{
    MakePack(0);
    Show();
    const QImage empty = view->Backing();
    doc->AddRecord(Record(60, 25200, 5000));
    // The first record changes every scale: the whole view is drawn again.
    EXPECT_TRUE(view->IsBackingDirty());
    view->Render();
    const QImage one = view->Backing();
    EXPECT_GT(DifferingPixels(empty, one), 0) << "the first record shows";
    doc->AddRecord(Record(120, 25210, 4990));
    view->Render();
    // Records inside the scales draw only their segment.
    const QImage two = view->Backing();
    doc->AddRecord(Record(150, 25205, 4995));
    EXPECT_FALSE(view->IsBackingDirty());
    const QImage appended = view->Backing();
    EXPECT_GT(DifferingPixels(two, appended), 0);
    view->Invalidate(true);
    EXPECT_EQ(DifferingPixels(appended, view->Backing()), 0) << "the segment equals the full repaint";

    // A value beyond the scale leaves the image for the full repaint.
    doc->AddRecord(Record(180, 40000, 4995));
    EXPECT_TRUE(view->IsBackingDirty());
    EXPECT_FALSE(view->GetGraph()->CanDrawIncrementally());
}

// A long day opens pack windows for every charge. Their pictures together
// stay within the budget: the windows painted longest ago give theirs up and
// draw the same picture again when they are shown; the window of a pack that
// receives records keeps its picture, as the records are drawn into it.
TEST_F(MirelWindowViewTest, PackWindowsKeepTheirPicturesWithinTheirBudget)
{
    struct Window {
        std::unique_ptr<TDrawDocument> doc;
        std::unique_ptr<RecordingView> view;
        QImage first;
    };
    std::vector<Window> windows(6);
    const QSize size(400, 300);
    const std::size_t picture = std::size_t(size.width()) * std::size_t(size.height()) * 4;
    TMirelWindowView::SetPictureBudget(3 * picture);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        Window& w = windows[i];
        w.doc = std::make_unique<TDrawDocument>();
        w.doc->m_bAutoDelete = false;
        ASSERT_TRUE(w.doc->Open(std::string()));
        for (int k = 0; k < 20; ++k)
            w.doc->AddRecord(Record(60 + 60 * k, 25200 + int(i) * 300 + 60 * k, 5000 - 40 * k));
        w.view = std::make_unique<RecordingView>();
        w.doc->AddView(w.view.get());
        w.view->Widget()->resize(size);
        w.view->OnInitialUpdate();
        w.first = w.view->Backing();
    }
    std::vector<bool> held;
    for (const Window& w : windows)
        held.push_back(w.view->HasPicture());
    EXPECT_EQ(held, (std::vector<bool>{false, false, false, true, true, true})) << "the last three painted";

    // The first window shows again: the same picture, and the oldest now gives its up.
    EXPECT_EQ(DifferingPixels(windows[0].first, windows[0].view->Backing()), 0);
    EXPECT_FALSE(windows[3].view->HasPicture());

    // The pack of the second window receives records: its picture stays, the
    // records drawn into it, while three others are painted after it.
    PackDocuments[0] = windows[1].doc.get();
    (void)windows[1].view->Backing();
    for (std::size_t i : {3u, 4u, 5u})
        (void)windows[i].view->Backing();
    EXPECT_TRUE(windows[1].view->HasPicture());
    EXPECT_FALSE(windows[0].view->HasPicture());
    const QImage before = windows[1].view->Backing();
    windows[1].doc->AddRecord(Record(630, 26070, 4620));
    EXPECT_FALSE(windows[1].view->IsBackingDirty());
    EXPECT_GT(DifferingPixels(before, windows[1].view->Backing()), 0) << "the segment drawn into the kept picture";
    PackDocuments[0] = nullptr;
    TMirelWindowView::SetPictureBudget(TMirelWindowView::DefaultPictureBudget);
}

// Every charge of a long day opens pack documents of their own, each with its
// header and diagram: those keep what they must, not a dozen kilobytes of
// empty dialog lists and copies of the same fonts.
TEST_F(MirelWindowViewTest, APackDocumentWithItsDiagramKeepsLittleBeforeItsRecords)
{
    PackBeingStarted = 1;
    std::vector<std::unique_ptr<TDrawDocument>> docs;
    constexpr int count = 40;
    docs.reserve(count);
    auto open = [&docs] {
        docs.push_back(std::make_unique<TDrawDocument>());
        docs.back()->m_bAutoDelete = false;
        return docs.back()->Open(std::string()) && docs.back()->GetHeader()->GetChart();
    };
    ASSERT_TRUE(open()) << "the first one makes what all share";
    const std::size_t before = kvtest::HeapBytesInUse();
    for (int i = 1; i < count; ++i)
        ASSERT_TRUE(open());
    const double perDocument = double(kvtest::HeapBytesInUse() - before) / (count - 1);
    EXPECT_LT(perDocument, 21500.0) << "bytes per document";
    PackBeingStarted = 0;
}

TEST_F(MirelWindowViewTest, RightClicksReachTextPlotOrAxis)
{
    MakePack();
    Show();
    TAkkuGraph& graph = *view->GetGraph();
    TPackChart& chart = *view->GetChart();
    const LRect top = chart.Text(0).GetRect();
    view->OnRButtonUp(QPoint(top.left + 5, top.top + 2));
    ASSERT_EQ(view->menus.size(), 1u);
    EXPECT_EQ(MenuLines(view->menus.back()).front(), "12101 &Text...");
    EXPECT_EQ(view->GetCurrentText(), 0);
    const LRect label = chart.Text(2 + 3).GetRect();
    view->OnRButtonUp(QPoint(label.left + 1, label.top + 1));
    EXPECT_EQ(view->GetCurrentText(), 5);
    EXPECT_EQ(MenuLines(view->menus.back()).back(), "12104 F&rame [x]");
    view->OnRButtonUp(QPoint(500, 300));
    EXPECT_EQ(MenuLines(view->menus.back()).back(), "12618 &Properties...");
    view->OnRButtonUp(QPoint(40, 300));
    EXPECT_EQ(MenuLines(view->menus.back()).back(), "12717 &Delete");
    EXPECT_EQ(graph.GetCurrentAxis(), 1);
    view->OnRButtonUp(QPoint(5, 590));
    EXPECT_EQ(view->menus.size(), 4u) << "outside everything nothing opens";

    // A command chosen there goes through the view to the current axis.
    view->menuAnswer = CM_AXIS_HIDE;
    view->OnRButtonUp(QPoint(80, 300));
    EXPECT_FALSE(graph.GetAxis(2)->IsVisible());
}

TEST_F(MirelWindowViewTest, ThePointerPositionShowsEverywhere)
{
    MakePack();
    Show();
    view->OnMouseMove(QPoint(500, 300));
    view->OnMouseMove(QPoint(3, 590));
    EXPECT_EQ(services.positions, (std::vector<std::string>{"500,300", "3,590"}));
    // Without a document the position still shows.
    RecordingView lonely;
    lonely.OnMouseMove(QPoint(7, 8));
    EXPECT_EQ(services.positions.back(), "7,8");
}

TEST_F(MirelWindowViewTest, CursorValuesFollowTheRecordsUnderThePointer)
{
    MakePack();
    Show();
    services.infoOn = true;
    TAkkuGraph& graph = *view->GetGraph();
    const LRect plot = graph.GetPlotRect();
    auto xOf = [&](double t) {
        int p = 0;
        graph.GetAxis(0)->ValueToPixel(t, p);
        return plot.left + p;
    };
    // Over the record of 600 s: its values, 3 rows for time, voltage and
    // current, then seven cell rows.
    view->OnMouseMove(QPoint(xOf(600), 300));
    ASSERT_EQ(services.infoCalls, 1);
    EXPECT_EQ(services.infoCaption, "Diagram");
    const TAkkuInfo& info = services.info;
    EXPECT_STREQ(info.entries[0].label, "t [min]");
    EXPECT_STREQ(info.entries[1].label, "U [V]");
    EXPECT_STREQ(info.entries[2].label, "I [A]");
    EXPECT_STREQ(info.entries[3].label, "Uc1[v]");
    EXPECT_STREQ(info.entries[9].label, "Uc7[v]");
    EXPECT_EQ(info.entries[10].shown, 0);
    const double t = std::trunc(info.entries[0].value);
    const int minute = static_cast<int>(std::ceil(t / 60.0)) * 60;
    EXPECT_EQ(info.entries[1].value, 25200 + (minute - 60));
    EXPECT_EQ(info.entries[3].value, 3600 + minute / 6);
    EXPECT_EQ(info.entries[9].value, 3600 + minute / 6 + 120);
    EXPECT_EQ(info.entries[3].colour, static_cast<int32_t>(graph.GetCellColor(0)));

    // Left of the first record every Y row has no value.
    view->OnMouseMove(QPoint(plot.left + 1, 300));
    EXPECT_LT(services.info.entries[0].value, 60);
    for (int row = 1; row < 10; ++row)
        EXPECT_EQ(services.info.entries[row].value, NoValueD) << row;

    // With the crosshair the Y rows show the values under the pointer.
    graph.SetCrosshair(true);
    view->OnMouseMove(QPoint(xOf(600), plot.top + 6));
    EXPECT_EQ(services.info.entries[1].value, graph.GetAxis(1)->GetScaleEnd());

    // German rows name the cells Uz.
    LanguageGerman = 1;
    view->OnMouseMove(QPoint(xOf(600), 300));
    EXPECT_STREQ(services.info.entries[3].label, "Uz1[v]");
    EXPECT_EQ(services.infoCaption, "Diagramm");
}

TEST_F(MirelWindowViewTest, PrintingAddsCreditTitleAndPrintTime)
{
    const QDateTime newYearsEve(QDate(2009, 12, 31), QTime(23, 59, 30));
    EXPECT_EQ(TMirelWindowView::PrintTimeText(newYearsEve), "Print Time: 31.12.09 Do 23:59");
    const std::pair<QDate, const char*> days[] = {{QDate(2024, 6, 2), "So"}, {QDate(2024, 6, 3), "Mo"},
                                                  {QDate(2024, 6, 8), "Sa"}};
    for (const auto& [date, day] : days)
        EXPECT_NE(TMirelWindowView::PrintTimeText(QDateTime(date, QTime(8, 5))).find(day), std::string::npos);

    MakePack();
    Show();
    TMirelWindowView::SetClock([newYearsEve] { return newYearsEve; });
    QImage page(1400, 1000, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter dc(&page);
        view->PaintPrintPage(dc, page.size());
    }
    TMirelWindowView::SetClock(nullptr);
    EXPECT_EQ(view->GetGraph()->GetPlotRect().right, Nearest(1400 - 1400 / 15.0 + 1400 / 64.0))
        << "laid out for the page";
    EXPECT_TRUE(view->IsBackingDirty()) << "the screen is drawn again for the window";
    // Something was written in the top lines: credit at the right, title and time in the middle.
    auto inked = [&page](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (page.pixelColor(x, y) != Qt::white)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(1000, 0, 1400, 14));
    EXPECT_TRUE(inked(500, 30, 900, 44));
    EXPECT_TRUE(inked(500, 50, 900, 64));
    page.save(ArtifactPath("pack-print-page.png"));
}

// A header text of several lines (a pack from Corvane keeps CR LF in it)
// shows a line for each, not the lines joined with blanks: the top and
// bottom texts are as high as their lines, as far as their room between the
// window's edge and the axes' labels goes, and on paper the title and the
// print time make room below the top text instead of being written over its
// second line.
TEST_F(MirelWindowViewTest, HeaderTextsOfSeveralLinesShowALineEach)
{
    MakePack();
    doc->GetHeader()->SetTopText("Pack 1: LiPo\r\n7 cells 5000 mAh");
    doc->GetHeader()->SetBottomText("Balancer on\r\ncells C1 to C7");
    const QRgb background = ColorFromRef(WindowColor()).rgb();
    struct Case {
        int width, height, top, bottom;
    };
    for (const Case& c : {Case{1000, 600, 2, 2}, Case{630, 170, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Show(c.width, c.height);
        TPackChart& chart = *view->GetChart();
        const LRect top = chart.Text(0).GetRect();
        const LRect bottom = chart.Text(1).GetRect();
        const int line = chart.Text(0).GetLineHeight();
        EXPECT_EQ(top.bottom - top.top, c.top * line);
        EXPECT_EQ(bottom.bottom - bottom.top, c.bottom * line);
        EXPECT_LE(top.bottom, chart.Graph().GetLabelsTop()) << "the top text keeps off the unit labels";
        EXPECT_TRUE(bottom.bottom == bottom.top || bottom.top >= chart.Graph().GetLabelsBottom())
            << "and the bottom text off the time labels";
        const QImage& image = view->Backing();
        EXPECT_EQ(int(kvtest::InkRuns(image, top.ToQRect(), false, background, 2).size()), c.top);
        EXPECT_EQ(int(kvtest::InkRuns(image, bottom.ToQRect(), false, background, 2).size()), c.bottom);
        if (c.width == 1000)
            image.save(ArtifactPath("pack-header-lines.png"));
        view.reset();
    }

    Show();
    QImage page(1400, 1000, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter dc(&page);
        view->PaintPrintPage(dc, page.size());
    }
    page.save(ArtifactPath("pack-print-header-lines.png"));
    // Centred above the plot (the credit line stands at the right): the two
    // lines, the title and the print time, each a line of its own.
    TPackChart& chart = *view->GetChart();
    const auto lines = kvtest::InkRuns(page, QRect(400, 0, 600, chart.Graph().GetLabelsTop()), false, qRgb(255, 255, 255), 2);
    EXPECT_EQ(lines.size(), 4u);
    for (const auto& [first, last] : lines)
        EXPECT_LE(last - first + 1, chart.Text(0).GetLineHeight()) << "lines written over each other at y " << first;
}

TEST_F(MirelWindowViewTest, EditingAHeaderTextByDoubleClickMarksTheDocument)
{
    MakePack();
    Show();
    doc->SetModifiedFlag(FALSE);
    const LRect top = view->GetChart()->Text(0).GetRect();
    Modal().QueueAccept([](QDialog& d) { dynamic_cast<TInputTextDlg&>(d).Edit()->setText("New top text"); });
    view->OnLButtonDblClk(QPoint(top.left + 3, top.top + 3));
    EXPECT_EQ(doc->GetHeader()->GetTopText(), "New top text");
    EXPECT_TRUE(doc->IsModified());
    // The text command does the same for the current text.
    doc->SetModifiedFlag(FALSE);
    view->SetCurrentText(1);
    Modal().QueueAccept([](QDialog& d) { dynamic_cast<TInputTextDlg&>(d).Edit()->setText("New bottom"); });
    view->OnCmdMsg(CM_TEXT_TEXT, nullptr);
    EXPECT_EQ(doc->GetHeader()->GetBottomText(), "New bottom");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(MirelWindowViewTest, CommandsAndTheirEnablers)
{
    MakePack();
    Show();
    auto update = [this](UINT id) {
        CCmdUI ui(id, true);
        view->OnCmdMsg(id, &ui);
        return ui;
    };
    EXPECT_TRUE(update(CM_MENU_Y1_AXIS + 1).m_enabled) << "current: axis 2";
    EXPECT_FALSE(update(CM_MENU_Y1_AXIS + 2).m_enabled) << "capacity has no axis";
    EXPECT_EQ(update(CM_ALL_FIT).m_check, 1);
    EXPECT_EQ(update(CM_ALL_RANGE_A).m_check, 0);

    view->OnCmdMsg(CM_SHOW_TEXTS, nullptr);
    EXPECT_EQ(update(CM_SHOW_TEXTS).m_check, 1);
    COLORREF highlight = MenuColor() == WindowColor() ? Light3DColor() : MenuColor();
    EXPECT_EQ(view->GetChart()->Text(0).GetBkColor(), highlight);
    EXPECT_EQ(view->GetChart()->Text(2).GetBkColor(), WindowColor());
    view->OnCmdMsg(CM_SHOW_NORMAL, nullptr);
    EXPECT_EQ(update(CM_SHOW_TEXTS).m_check, 0);
    EXPECT_EQ(view->GetChart()->Text(0).GetBkColor(), WindowColor());

    view->OnCmdMsg(CM_ALL_RANGE_A, nullptr);
    EXPECT_EQ(view->GetGraph()->GetAxis(1)->GetRangeMode(), AxisRangeA);
    view->OnCmdMsg(CM_MENU_TIME_AXIS, nullptr);
    EXPECT_EQ(view->GetGraph()->GetCurrentAxis(), 0);
    EXPECT_EQ(MenuLines(view->menus.back()).back(), "12711 &Grid");
    EXPECT_TRUE(update(CM_AXIS_INFO).m_enabled);
    view->OnCmdMsg(CM_AXIS_INFO, nullptr);
    auto* info = view->Widget()->findChild<TCrvInfoDlg*>();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isVisible());
    EXPECT_FALSE(update(CM_AXIS_INFO).m_enabled) << "already showing";
    info->close();
    EXPECT_TRUE(update(CM_AXIS_INFO).m_enabled);

    // A middle double click switches the drawing pass; both draw the same.
    const QImage perAxis = view->Backing();
    view->OnMButtonDblClk();
    EXPECT_TRUE(view->GetFastDraw());
    view->Invalidate(true);
    EXPECT_EQ(DifferingPixels(perAxis, view->Backing()), 0);
}

} // namespace

namespace {

TEST_F(MirelWindowViewTest, TheLastAttachedViewKeepsTheTextsAndTheDiagram)
{
    MakePack();
    Show();
    auto second = std::make_unique<RecordingView>();
    doc->AddView(second.get());
    second->OnInitialUpdate();
    TPackChart* chart = second->GetChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Graph().GetWindow(), static_cast<TDiagramWindow*>(second.get()));
    view.reset();
    EXPECT_EQ(chart->Graph().GetWindow(), static_cast<TDiagramWindow*>(second.get()));
    EXPECT_EQ(chart->Text(0).GetWindow(), static_cast<TDiagramWindow*>(second.get()));
    second.reset();
    EXPECT_EQ(chart->Graph().GetWindow(), nullptr);
    EXPECT_EQ(chart->Text(0).GetWindow(), nullptr);
    EXPECT_EQ(chart->Graph().GetAxis(1)->GetWindow(), nullptr);
}

} // namespace
