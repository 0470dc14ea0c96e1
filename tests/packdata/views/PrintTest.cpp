// The print-out: header texts, one PDF page rendered back with pdftoppm,
// curves where the mapping puts them and crossings darker than each curve.
#include "DiagramPrint.h"
#include "ProgramVariant.h"
#include "Strings.h"
#include "TessarinView.h"
#include "ViewFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace {

using namespace viewfix;

// Each case sets the language index before formatting the fixed time, so the prefix and the
// weekday abbreviation both follow that language. The two footer constants must be exactly 35
// characters long. A 1200 dpi printer gets 300 dpi images, while a 150 dpi printer keeps 150.
TEST(PrintHeaderText, PrintTimeAndFooter)
{
    // One formatting case: the time to print, the language index to set first, and the exact text
    // expected back.
    struct Case
    {
        QDateTime time;
        int language;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 11), QTime(15, 31)), 0, "Print Time: 11.12.26 Fr 15:31"},
        {QDateTime(QDate(2026, 12, 13), QTime(7, 5)), 0, "Print Time: 13.12.26 So 07:05"},
        {QDateTime(QDate(2009, 1, 5), QTime(0, 0)), 1, "Druckzeitpunkt: 05.01.09 Mo 00:00"},
    };
    for (const Case& c : cases) {
        kv::SetLanguageIndex(c.language);
        EXPECT_EQ(DiagramPrint::PrintTimeText(c.time), c.text);
    }
    // The language index goes back to 0 so that the footer checks below, and later tests, see the
    // first language.
    kv::SetLanguageIndex(0);
    EXPECT_EQ(std::strlen(DiagramPrint::FooterText), 35u);
    EXPECT_EQ(std::strlen(DiagramPrint::TessarinFooterText), 35u);
    {
        // Inside this block the Tessarin variant is active, so ProgramFooterText must return that
        // variant's footer, which carries the year searched for.
        kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
        EXPECT_NE(std::string(DiagramPrint::ProgramFooterText()).find("2012"), std::string::npos);
    }
    EXPECT_NE(std::string(DiagramPrint::FooterText).find("korvath.example"), std::string::npos);
    EXPECT_NE(std::string(DiagramPrint::FooterText).find("2015"), std::string::npos);
    EXPECT_EQ(DiagramPrint::ImageDpi(1200), 300);
    EXPECT_EQ(DiagramPrint::ImageDpi(150), 150);
}

// The print tests use a fixed clock, so the print-time line on every page is the same from run to
// run.
class Printing : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        DiagramPrint::SetClock([] { return QDateTime(QDate(2026, 12, 11), QTime(15, 31)); });
    }
    void TearDown() override
    {
        // SetClock gets an empty function before the base tear-down runs, so the fixed clock is
        // not left in place for other tests.
        DiagramPrint::SetClock({});
        ViewFixture::TearDown();
    }
    // The print dialog answers OK with a PDF printer on A4 without margins.
    static void PrintToPdf(const QString& path)
    {
        // The answer is queued before the print command runs, because that command is what opens
        // the modal dialog. The reference dynamic_cast throws std::bad_cast if the first modal
        // shown is not a QPrintDialog.
        kvtest::Ui().QueueModal([path](QDialog& d) {
            auto& dialog = dynamic_cast<QPrintDialog&>(d);
            QPrinter* printer = dialog.printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(QPageLayout::Landscape);
            // With zero margins the whole A4 landscape sheet is printable area, which the
            // isotropic scale computed later in the test relies on.
            printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
            return int(QDialog::Accepted);
        });
    }
    // Asks the shell's `command -v` whether a tool is on the PATH. A zero exit status means it was
    // found.
    static bool HaveTool(const char* name)
    {
        return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                         QStringLiteral("command -v %1 >/dev/null").arg(name)}) == 0;
    }
};

TEST_F(Printing, OnePageRenderedBackShowsTheCurvesWhereTheMappingPutsThem)
{
    // A missing tool fails the test instead of skipping it.
    ASSERT_TRUE(HaveTool("pdftoppm") && HaveTool("pdfinfo")) << "poppler-utils are needed for this test";
    // Voltage rising and current falling on fixed scales: they cross once.
    CCrvSelDlgXfer& s = CurrentCurveSelections[0];
    s.Clear();
    s.flags[0] = s.flags[1] = 1;
    for (int& r : s.rangeIndices)
        r = 1;
    auto doc = NewDoc();
    // 601 records, t = 0 to 600. Voltage climbs from 2000 to 5000 and current falls from 11500 to
    // 8500, both in steps of 5.
    for (int r = 0; r <= 600; ++r)
        doc->AddRecord(Record(r, 2000 + 5 * r, 11500 - 5 * r));
    // Header text buffer 1 gets a title, so the printed header band has text to show.
    std::strcpy(doc->GetHeader()->GetTextBuffer(1), "Printed pack");
    auto view = std::make_unique<CTessarinView>();
    doc->AddView(view.get());
    view->OnInitialUpdate();
    view->Widget()->resize(900, 600);
    view->Widget()->show();
    // Processing events lets the resize and show take effect before the print starts.
    QApplication::processEvents();

    const QString pdf = kvtest::ArtifactPath(QStringLiteral("diagram-print.pdf"));
    // The old PDF is removed first, so the exists check below can only pass if this print wrote
    // the file.
    QFile::remove(pdf);
    PrintToPdf(pdf);
    view->OnCmdMsg(ID_FILE_PRINT, nullptr);
    ASSERT_TRUE(QFile::exists(pdf));
    std::printf("printed page: %s\n", qPrintable(pdf));
    // Back on screen the layout follows the window again.
    EXPECT_EQ(view->GetScreenLayoutSize(), QSize(900, 600));
    EXPECT_FALSE(view->IsPrinting());

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromLatin1(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));

    const QString base = kvtest::ArtifactPath(QStringLiteral("diagram-print"));
    QFile::remove(base + ".png");
    // With -singlefile, pdftoppm writes base + ".png" with no page-number suffix. At 100 dpi an A4
    // landscape page comes out at about 1169 by 827 pixels.
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                 QStringLiteral("-singlefile"), pdf, base}),
              0);
    QImage page(base + ".png");
    ASSERT_FALSE(page.isNull());
    std::printf("printed page picture: %s.png\n", qPrintable(base));

    // Logical units to the rendered page: the layout fills the page isotropically.
    const double scale = std::min(page.width() / 1058.0, page.height() / 768.0);
    CAkkuGraph& g = *view->GetGraph();
    // The graph is laid out again at the 1058 by 768 logical size that the scale above assumes, so
    // plot rectangle and axis pixels match the page.
    g.Layout(1058, 768);
    // Maps a time and a value on the given axis to a page point. Only the first pixel of each
    // ValueToPixels pair is used. Y is counted up from the plot's bottom edge, so it is
    // subtracted. The 0.5 moves the point to the pixel centre before scaling.
    auto onPage = [&](int axis, double t, double v) {
        int x0, x1, y0, y1;
        g.GetAxis(0)->ValueToPixels(t, t, x0, x1);
        g.GetAxis(axis)->ValueToPixels(v, v, y0, y1);
        return QPointF((g.GetPlotRect().left + x0 + 0.5) * scale, (g.GetPlotRect().bottom - y0 + 0.5) * scale);
    };
    // The colour of a curve somewhere within two pixels of its point.
    auto near = [&](QPointF p, const std::function<bool(QColor)>& test) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint q(int(p.x()) + dx, int(p.y()) + dy);
                if (page.rect().contains(q) && test(page.pixelColor(q)))
                    return true;
            }
        return false;
    };
    // A curve colour needs its own channel above 150 and the other two below 110. Dark needs all
    // three channels below 90.
    auto blue = [](QColor c) { return c.blue() > 150 && c.red() < 110 && c.green() < 110; };
    auto red = [](QColor c) { return c.red() > 150 && c.blue() < 110 && c.green() < 110; };
    auto dark = [](QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; };
    for (int t : {100, 200, 500}) {
        EXPECT_TRUE(near(onPage(1, t, 2000 + 5 * t), blue)) << "voltage at " << t;
        EXPECT_TRUE(near(onPage(2, t, 11500 - 5 * t), red)) << "current at " << t;
        // A point 40 logical units lower on the page must have no blue near it, so the voltage
        // curve is drawn as a thin line and not as a filled band.
        EXPECT_FALSE(near(onPage(1, t, 2000 + 5 * t) + QPointF(0, 40 * scale), blue)) << "nothing beside it";
    }
    // Where the two curves cross, blue AND red leave black.
    int tx = 0;
    // The first record where the voltage and current points lie less than one page pixel apart
    // vertically is taken as the crossing.
    for (int t = 0; t <= 600; ++t) {
        QPointF u = onPage(1, t, 2000 + 5 * t), i = onPage(2, t, 11500 - 5 * t);
        if (std::abs(u.y() - i.y()) < 1.0) {
            tx = t;
            break;
        }
    }
    // tx stays 0 if no crossing is found, so this assertion also fails when the curves never meet
    // within the records.
    ASSERT_GT(tx, 0);
    EXPECT_TRUE(near(onPage(1, tx, 2000 + 5 * tx), dark)) << "crossing at " << tx;
}

// No answer is queued for the dialog. The test expects exactly one modal, recorded as PrintDialog,
// and the view must not be left in its printing state.
TEST_F(Printing, ACancelledPrintDialogPrintsNothing)
{
    auto doc = NewDoc();
    doc->AddRecord(Record(0, 5000, 2000));
    auto view = std::make_unique<CTessarinView>();
    doc->AddView(view.get());
    view->OnInitialUpdate();
    view->OnCmdMsg(ID_FILE_PRINT, nullptr);
    auto modals = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::Modal);
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_EQ(modals[0].text, "PrintDialog");
    EXPECT_FALSE(view->IsPrinting());
}

TEST_F(Printing, ThePageImageHasTheHeaderBandAboveTheDiagram)
{
    auto doc = NewDoc(2);
    doc->AddRecord(Record(0, 5000, 2000));
    doc->AddRecord(Record(10, 5100, 1900));
    auto view = std::make_unique<CTessarinView>();
    doc->AddView(view.get());
    view->OnInitialUpdate();
    // The page is rendered directly at the logical layout size. Now() returns the fixture's fixed
    // clock.
    const QImage page = view->RenderPrintPage(QSize(1058, 768), DiagramPrint::Now());
    SaveImage(page, QStringLiteral("print-page-at-layout-size.png"));
    // The header writes into the band above the plot only; no cursor lines on paper.
    const LRect plot = view->GetGraph()->GetPlotRect();
    // Counts the non-white pixels across the full width in rows top up to, but not including,
    // bottom.
    auto inked = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < page.width(); ++x)
                n += page.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    };
    // The top 70 rows need more than 100 inked pixels, and the plot must start below row 70.
    // Together these keep the header in its own band.
    EXPECT_GT(inked(0, 70), 100);
    EXPECT_EQ(view->GetGraph()->GetCursorX(), 0);
    EXPECT_GT(plot.top, 70);
}

// Print Direct on a machine without a printer: the page goes to the PDF file
// the user names, in the page set-up the other print commands use.
TEST_F(Printing, PrintDirectWithoutAPrinterWritesALandscapePdf)
{
    // This test only runs where Qt reports no default printer.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(HaveTool("pdfinfo")) << "poppler-utils are needed for this test";
    auto doc = NewDoc();
    for (int r = 0; r <= 60; ++r)
        doc->AddRecord(Record(r, 2000 + 5 * r, 11500 - 5 * r));
    doc->SetTitle("Morning charge.ak1");
    auto view = std::make_unique<CTessarinView>();
    doc->AddView(view.get());
    view->OnInitialUpdate();
    view->Widget()->resize(900, 600);

    const QString pdf = kvtest::ArtifactPath(QStringLiteral("diagram-direct.pdf"));
    QFile::remove(pdf);
    // The queued path answers the file prompt that Print Direct raises.
    kvtest::Ui().QueueFile(pdf.toStdString());
    view->OnCmdMsg(ID_FILE_PRINT_DIRECT, nullptr);
    const auto prompts = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 1u);
    // The name offered in the prompt is the document title with its extension replaced by .pdf.
    EXPECT_EQ(prompts[0].prompt.fileName, "Morning charge.pdf");
    EXPECT_EQ(kvtest::Ui().CountOf(kv::RecordingUiServices::Kind::MessageBox), 0);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString out = QString::fromLatin1(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+1\\n"))) << out.toStdString();
    const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)").match(out);
    ASSERT_TRUE(size.hasMatch()) << out.toStdString();
    // The first number pdfinfo reports is the width. Landscape means width is greater than height.
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape";
}

// A disk that fills while the page is written (writes fail past a file size
// limit): the print says it failed, which file and why, and the PDF of that
// name from before stays as it was instead of giving way to a cut-off one.
TEST_F(Printing, APdfTheDiskCannotHoldIsReportedAndTheOneBeforeStays)
{
    auto doc = NewDoc();
    for (int r = 0; r <= 60; ++r)
        doc->AddRecord(Record(r, 2000 + 5 * r, 11500 - 5 * r));
    auto view = std::make_unique<CTessarinView>();
    doc->AddView(view.get());
    view->OnInitialUpdate();
    view->Widget()->resize(900, 600);

    // The target lives in a test temporary folder named for this case.
    const QString pdf = kvtest::TempPath(QStringLiteral("diagram-disk-full")) + QStringLiteral("/diagram.pdf");
    PrintToPdf(pdf);
    std::string said;
    // The callback prints once and returns true only if exactly one message box appeared. It keeps
    // that box's text in `said` for the comparison below.
    EXPECT_TRUE(kvtest::PdfPrintAtTheLimitKeepsTheEarlier(pdf, 2000, [&] {
        view->OnCmdMsg(ID_FILE_PRINT, nullptr);
        const auto boxes = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::MessageBox);
        said = boxes.empty() ? std::string() : boxes[0].text;
        return boxes.size() == 1;
    }));
    EXPECT_EQ(said, "The page could not be printed.\nAn unexpected error occurred while accessing " + pdf.toStdString()
                        + ". (File too large)");

    // With room on the disk the same print goes through.
    PrintToPdf(pdf);
    view->OnCmdMsg(ID_FILE_PRINT, nullptr);
    EXPECT_EQ(kvtest::Ui().CountOf(kv::RecordingUiServices::Kind::MessageBox), 0);
    EXPECT_TRUE(kvtest::FileBytes(pdf).startsWith("%PDF-"));
    // The finished PDF is larger than the 2000 bytes the limited write allowed, which is why that
    // write could not complete.
    EXPECT_GT(QFileInfo(pdf).size(), 2000);
}

// Quick Print on a machine without a printer, to a PDF file that cannot be
// written (a full disk; a folder the user may not write in, which root
// writes anyway, so the plain user tries it): the message keeps its text and
// says which file and why.
TEST_F(Printing, AQuickPrintThatCannotWriteItsFileSaysWhichAndWhy)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer";
    auto doc = NewDoc();
    for (int r = 0; r <= 60; ++r)
        doc->AddRecord(Record(r, 2000 + 5 * r, 11500 - 5 * r));
    auto view = std::make_unique<CTessarinView>();
    doc->AddView(view.get());
    view->OnInitialUpdate();
    view->Widget()->resize(900, 600);
    // What went wrong in a Quick Print to `pdf` that should fail with `said`.
    const auto failsSaying = [&](const QString& pdf, const std::string& said) {
        kvtest::Ui().Clear();
        kvtest::Ui().QueueFile(pdf.toStdString());
        view->OnCmdMsg(ID_FILE_PRINT_DIRECT, nullptr);
        const auto boxes = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::MessageBox);
        if (boxes.size() != 1)
            return "told " + std::to_string(boxes.size()) + " times";
        return boxes[0].text == said ? std::string() : "told: " + boxes[0].text;
    };

    const QString full = kvtest::TempPath(QStringLiteral("quick-print-disk-full")) + QStringLiteral("/page.pdf");
    {
        // The size limit holds only inside this block, so the checks after it run without it.
        kvtest::FileSizeLimit limit(2000);
        EXPECT_EQ(failsSaying(full, "The page could not be printed.\nAn unexpected error occurred while accessing "
                                        + full.toStdString() + ". (File too large)"),
                  "");
    }
    // The failed print must leave no file, not even a cut-off one.
    EXPECT_FALSE(QFile::exists(full));

    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString readOnly = outside.path() + QStringLiteral("/read-only");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // The outer folder is opened to 0755 so a plain user can enter it. The inner folder is set to
    // 0555, which grants no write permission to anyone.
    ASSERT_EQ(::chmod(QFile::encodeName(outside.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    const QString denied = readOnly + QStringLiteral("/page.pdf");
    // RunAsPlainUser hands back the lambda's string, so an empty result means the expected denial
    // message was shown.
    EXPECT_EQ(kvtest::RunAsPlainUser([&] {
                  return failsSaying(denied, "The page could not be printed.\nAccess to " + denied.toStdString()
                                                 + " was denied. (Permission denied)");
              }),
              "");
    // Write permission is given back to the folder afterwards, so it can be removed with the
    // temporary directory.
    EXPECT_FALSE(QFile::exists(denied));
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);
}

} // namespace
