// Printing and preview: when the commands are available, the page counts,
// the job's title, the graph page as an image, and the preview's pages.
#include "LegacyDocTemplates.h"
#include "LegacyDrawDocument.h"
#include "LegacyInfoView.h"
#include "LegacyListView.h"
#include "LegacyPreview.h"
#include "LegacyPrinting.h"
#include "LegacyWindowsTestSupport.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <vector>

using namespace legacy;
using namespace legacytest;

namespace {

// Test printer provider whose DefaultPrinter returns whatever `info` holds at the moment of the
// call. Tests overwrite `info` between calls to stand for a provider error or a different default
// printer.
class FakePrinters : public TPrinterProvider {
public:
    TPrinterInfo DefaultPrinter() override { return info; }
    // The starting value: the first member is false, the name is empty and the third member is
    // set. With it, the first test expects a printer whose output format is PDF.
    TPrinterInfo info{false, std::string(), true};
};

// Counts a PDF's pages by running the external pdfinfo tool. It returns -1 when the tool has not
// finished within 30 seconds or prints no "Pages:" line, so a missing tool or an unreadable file
// fails the caller's comparison.
int PdfPages(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(30000))
        return -1;
    // For an output line "Pages:          3", capture 1 is "3" and the result is 3.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromLatin1(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class PrintingTest : public LegacyTest {
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        // The fake is registered before the frame and the printing object are built, so any
        // printer query they make reaches it.
        SetPrinterProvider(&printers);
        frame = std::make_unique<CMDIFrameWnd>();
        frame->CreateWidgets("Tessarin");
        frame->GetWidget()->setGeometry(40, 50, 700, 500);
        printing = std::make_unique<TMirelPrinting>(*frame);
        doc = new TDrawDocument;
        // The fixture deletes doc itself in TearDown. Auto-delete is off so that the document's
        // lifetime stays with the fixture and not with its views.
        doc->m_bAutoDelete = false;
        doc->OnNewDocument();
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp. Printing was built from *frame, so it goes
        // before the frame, the document after both, and the provider is cleared last.
        printing.reset();
        frame.reset();
        delete doc;
        SetPrinterProvider(nullptr);
        LegacyTest::TearDown();
    }
    // Puts a new view into a new MDI child, attaches it to doc and the frame, then calls
    // OnInitialUpdate so the view fills from the document's current records.
    template <class View>
    View* Show()
    {
        auto* view = new View;
        auto* child = new TMirelMDIChild;
        child->AddView(view);
        doc->AddView(view);
        frame->AddChild(child);
        view->OnInitialUpdate();
        return view;
    }
    void AddRecords(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Each record has 16 value slots: time is its index within this call, and the voltage
            // is always 12000.
            TAkkuData r(16);
            r.GetValues()[Rec::Time] = i;
            r.GetValues()[Rec::Voltage] = 12000;
            doc->AddRecord(r);
        }
    }
    // The print dialog answers OK, printing to this file.
    static void PrintTo(const QString& pdf, QPageLayout::Orientation orientation = QPageLayout::Portrait)
    {
        // The old file is removed so that a PDF left from an earlier run cannot pass the page
        // count.
        QFile::remove(pdf);
        // The handler answers the next modal dialog, which must be a QPrintDialog. Queue it before
        // calling Print().
        kvtest::Ui().QueueModal([pdf, orientation](QDialog& d) {
            QPrinter* printer = dynamic_cast<QPrintDialog&>(d).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(orientation);
            return int(QDialog::Accepted);
        });
    }

    FakePrinters printers;
    std::unique_ptr<CMDIFrameWnd> frame;
    std::unique_ptr<TMirelPrinting> printing;
    TDrawDocument* doc = nullptr;
};

TEST_F(PrintingTest, WithoutAPrinterItPrintsToAFileAndOnlyAProviderErrorGreysPrinting)
{
    // Right after SetUp no child window exists, so the commands are grey whatever the provider
    // says.
    EXPECT_FALSE(printing->CommandsEnabled()) << "no child window";
    Show<TMirelLView>();
    EXPECT_TRUE(printing->CommandsEnabled());
    ASSERT_NE(printing->GetPrinter(), nullptr);
    EXPECT_EQ(printing->GetPrinter()->Device().outputFormat(), QPrinter::PdfFormat);
    // Setting the first member makes the commands grey even though a printer was already made.
    printers.info = {true, std::string(), false};
    EXPECT_FALSE(printing->CommandsEnabled());
    // The default printer is asked again: a new one replaces the printer.
    printers.info = {false, "Office", false};
    EXPECT_TRUE(printing->CommandsEnabled());
    EXPECT_EQ(printing->GetPrinter()->Info().name, "Office");
    // The same rule reaches command routing: a print-preview update sent while the provider
    // reports an error leaves the CCmdUI disabled.
    CCmdTarget target;
    printing->RegisterCommands(target);
    CCmdUI ui(CM_FILE_PRINT_PREVIEW);
    printers.info = {true, std::string(), false};
    target.OnCmdMsg(CM_FILE_PRINT_PREVIEW, &ui);
    EXPECT_FALSE(ui.m_enabled);
}

TEST_F(PrintingTest, ListPagesOneForNoLinesAndOneMoreAtAWholeMultiple)
{
    auto* list = Show<TMirelLView>();
    // 6600 device units at 600 dpi is an 11-inch page height.
    const int height = 6600, dpi = 600;
    EXPECT_EQ(list->DialogPageCount(height, dpi), 1);
    int lines = 0;
    // Records are added one at a time until the count leaves 1. The 100000 bound ends the loop if
    // it never does.
    while (list->DialogPageCount(height, dpi) == 1 && lines < 100000) {
        AddRecords(1);
        ++lines;
    }
    ASSERT_GT(lines, 1);
    // `lines` fill one page exactly, and the count says two.
    EXPECT_EQ(list->DialogPageCount(height, dpi), 2);
    // Doubling the records gives 3. For example, if 50 lines gave 2 pages, 100 lines give 3: one
    // more page at each whole multiple.
    AddRecords(lines);
    EXPECT_EQ(list->DialogPageCount(height, dpi), 3);

    // An empty list prints one page.
    doc->Clear();
    const QString pdf = ArtifactPath(QStringLiteral("empty-list.pdf"));
    PrintTo(pdf);
    ASSERT_TRUE(printing->Print());
    EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(PrintingTest, AnUntitledDocumentPrintsAsDocumentAndTheListAsText)
{
    Show<TMirelLView>();
    AddRecords(3);
    // The base-class SetTitle is called directly to set an empty title. ActiveTitle then falls
    // back to "Document", and the printer's docName follows it.
    doc->CDocument::SetTitle(std::string());
    EXPECT_EQ(printing->ActiveTitle(), "Document");
    const QString pdf = ArtifactPath(QStringLiteral("untitled-list.pdf"));
    PrintTo(pdf);
    ASSERT_TRUE(printing->Print());
    EXPECT_EQ(printing->GetPrinter()->Device().docName(), QStringLiteral("Document"));
    // PrintCounter is back to 0 once Print returns. During a preview it reads 1.
    EXPECT_EQ(PrintCounter(), 0);
    QProcess text;
    // pdftotext with "-" writes the text to standard output. Finding "12000" there shows the lines
    // reached the PDF as text, not as an image.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(QString::fromLatin1(text.readAllStandardOutput()).contains(QStringLiteral("12000"))) << "text lines";
}

// The print dialog counts pages at the printer's resolution, while each page
// is painted at the page's size in screen units and holds fewer lines: a list
// the dialog counts as one page fills several, and every record's line must
// reach the paper, in order, once.
TEST_F(PrintingTest, AListLongerThanTheDialogCountedPrintsEveryLine)
{
    Show<TMirelLView>();
    const int records = 400;
    for (int i = 0; i < records; ++i) {
        TAkkuData r(16);
        r.GetValues()[Rec::Time] = i;
        // Voltages 10000 to 10399 give each line a distinct five-digit number. The regex below
        // picks out these numbers in print order, and the times 0 to 399 are too short to match.
        r.GetValues()[Rec::Voltage] = 10000 + i;
        doc->AddRecord(r);
    }
    const QString pdf = ArtifactPath(QStringLiteral("long-list.pdf"));
    PrintTo(pdf);
    ASSERT_TRUE(printing->Print());
    const int pages = PdfPages(pdf);
    EXPECT_GE(pages, 2);

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromLatin1(text.readAllStandardOutput());
    std::vector<int> voltages;
    const QRegularExpression volts(QStringLiteral("\\b1\\d{4}\\b"));
    for (auto it = volts.globalMatch(printed); it.hasNext();)
        voltages.push_back(it.next().captured(0).toInt());
    // Equal counts catch lines lost or repeated at page breaks, and the following loop checks
    // their order.
    ASSERT_EQ(int(voltages.size()), records) << "every record printed once";
    for (int i = 0; i < records; ++i)
        ASSERT_EQ(voltages[size_t(i)], 10000 + i) << "line " << i;
    // The pages the painting gave, and no empty one beyond them.
    EXPECT_EQ(pages, printing->GetPrinter()->Setup().maxPage);

    // A range the user chose is printed as chosen.
    const QString first = ArtifactPath(QStringLiteral("long-list-page1.pdf"));
    QFile::remove(first);
    // This answer leaves the page size at its default and restricts printing to page 1 only.
    kvtest::Ui().QueueModal([first](QDialog& d) {
        QPrinter* printer = dynamic_cast<QPrintDialog&>(d).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(first);
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(1, 1);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(printing->Print());
    EXPECT_EQ(PdfPages(first), 1);
}

// A disk that fills while the pages are written (writes fail past a file
// size limit): the print says it failed, and the PDF of that name from
// before stays whole.
TEST_F(PrintingTest, APdfTheDiskCannotHoldIsReportedAndTheOneBeforeStays)
{
    Show<TMirelLView>();
    AddRecords(50);
    // A fresh temporary folder is used, so the limit applies to this file alone.
    const QString pdf = kvtest::TempPath(QStringLiteral("list-disk-full")) + QStringLiteral("/list.pdf");
    PrintTo(pdf);
    // The lambda succeeds only when Print returns false and exactly one message box carries the
    // full text with the path and "(File too large)".
    EXPECT_TRUE(kvtest::PdfPrintAtTheLimitKeepsTheEarlier(pdf, 2000, [&] {
        const bool printed = printing->Print();
        const auto boxes = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::MessageBox);
        return !printed && boxes.size() == 1
            && boxes[0].text == "The document could not be printed.\nAn unexpected error occurred while accessing "
                                    + pdf.toStdString() + ". (File too large)";
    }));
    // The earlier queued answer was used up, so another one is queued before the second Print.
    PrintTo(pdf);
    EXPECT_TRUE(printing->Print()) << "with room on the disk";
    // A written PDF begins with the "%PDF-" header.
    EXPECT_TRUE(kvtest::FileBytes(pdf).startsWith("%PDF-"));
}

TEST_F(PrintingTest, TheInfoViewPrintsItsPropertiesOnOnePage)
{
    auto* info = Show<TInfoView>();
    // The info view counts as one page at the same 11-inch height that the list uses.
    EXPECT_EQ(info->DialogPageCount(6600, 600), 1);
    const QString pdf = ArtifactPath(QStringLiteral("info-view.pdf"));
    PrintTo(pdf);
    ASSERT_TRUE(printing->Print());
    EXPECT_EQ(PdfPages(pdf), 1);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(QString::fromLatin1(text.readAllStandardOutput()).contains(QStringLiteral("DocumentClass = TDrawDocument")));
}

class PreviewTest : public PrintingTest {
protected:
    // Runs the preview; the script works it and ends it.
    void Preview(std::function<void(TApxPreviewWin&)> work)
    {
        // The preview window is itself the modal QDialog. `work` runs while it is open, then Done
        // ends it and its result becomes the modal's answer.
        kvtest::Ui().QueueModal([work](QDialog& d) {
            auto& preview = dynamic_cast<TApxPreviewWin&>(d);
            work(preview);
            preview.Done();
            return d.result();
        });
        printing->PrintPreview();
    }
};

TEST_F(PreviewTest, TheCaptionTheStatusAndTheMainWindowAfterwards)
{
    Show<TInfoView>();
    // The preview's caption is built from this title with " (Preview)" appended.
    frame->GetWidget()->setWindowTitle(QStringLiteral("Tessarin [charge.lad]"));
    frame->GetWidget()->show();
    QString caption;
    int counter = 0;
    bool mainHidden = false;
    // The values are taken inside the handler, because the frame is hidden and PrintCounter reads
    // 1 only while the preview is open.
    Preview([&](TApxPreviewWin& p) {
        caption = p.windowTitle();
        counter = PrintCounter();
        mainHidden = !frame->GetWidget()->isVisible();
        EXPECT_EQ(p.StatusText(), QStringLiteral("Page 1"));
        EXPECT_FALSE(p.IsEnabled(TApxPreviewWin::CM_PREV_PAGE));
        EXPECT_FALSE(p.IsEnabled(TApxPreviewWin::CM_NEXT_PAGE));
        // With a single page, two-page mode leaves the second slot empty (page number 0) and the
        // status still names page 1 only.
        p.TwoPages();
        EXPECT_EQ(p.Page(2)->PageNumber(), 0) << "a single page: the second is empty";
        EXPECT_EQ(p.StatusText(), QStringLiteral("Page 1"));
        // The geometry given to the preview is checked on the main window afterwards.
        p.setGeometry(120, 130, 640, 480);
    });
    EXPECT_EQ(caption, QStringLiteral("Tessarin [charge.lad] (Preview)"));
    EXPECT_EQ(counter, 1);
    EXPECT_TRUE(mainHidden);
    EXPECT_EQ(PrintCounter(), 0);
    EXPECT_TRUE(frame->GetWidget()->isVisible());
    EXPECT_EQ(frame->GetWidget()->geometry(), QRect(120, 130, 640, 480)) << "where the preview was";
}

TEST_F(PreviewTest, TwoPagesOnTheLastPageShowTheLastTwoAndForwardIsGrey)
{
    Show<TMirelLView>();
    AddRecords(400);
    Preview([&](TApxPreviewWin& p) {
        p.resize(900, 700);
        // PaintedPages is read after the resize, and the test needs at least 3 pages for the
        // back-and-forth checks.
        const int last = p.Page(1)->PaintedPages();
        ASSERT_GE(last, 3);
        // Stepping forward until Next is grey lands on the last page.
        while (p.IsEnabled(TApxPreviewWin::CM_NEXT_PAGE))
            p.PageForward();
        EXPECT_EQ(p.FromPage(), last);
        // Two-page mode on the last page shifts back by one, so the pair is last-1 and last
        // instead of last and an empty slot. For example, with last = 5 the pair is 4 and 5;
        // PageBack then starts at 3 and Next is offered again.
        p.TwoPages();
        EXPECT_EQ(p.FromPage(), last - 1);
        EXPECT_EQ(p.ToPage(), last);
        EXPECT_EQ(p.StatusText(), QStringLiteral("Page %1 - %2").arg(last - 1).arg(last));
        EXPECT_FALSE(p.Action(TApxPreviewWin::CM_NEXT_PAGE)->isEnabled());
        p.PageBack();
        EXPECT_EQ(p.FromPage(), last - 2);
        EXPECT_TRUE(p.Action(TApxPreviewWin::CM_NEXT_PAGE)->isEnabled());
        // One-page mode removes the second slot altogether (nullptr), and the status names only
        // FromPage.
        p.OnePage();
        EXPECT_EQ(p.Page(2), nullptr);
        EXPECT_EQ(p.StatusText(), QStringLiteral("Page %1").arg(last - 2));
        const QImage page = p.Page(1)->Render();
        page.save(ArtifactPath(QStringLiteral("preview-list-page.png")));
    });
}

TEST_F(PreviewTest, TwoPagesAreGreyForALandscapePrinter)
{
    Show<TInfoView>();
    // PrinterReady makes sure a printer exists before its device is switched to landscape.
    ASSERT_TRUE(printing->PrinterReady());
    printing->GetPrinter()->Device().setPageOrientation(QPageLayout::Landscape);
    Preview([](TApxPreviewWin& p) {
        // For a landscape printer the two-page command is grey, and calling TwoPages anyway adds
        // no second page.
        EXPECT_FALSE(p.IsEnabled(TApxPreviewWin::CM_TWO_PAGES));
        p.TwoPages();
        EXPECT_EQ(p.Page(2), nullptr);
    });
}

} // namespace
