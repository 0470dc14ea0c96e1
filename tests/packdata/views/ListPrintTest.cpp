// The value list on paper: printed through the print dialog into a PDF, read
// back with pdftotext (page count, the header row on every page, every line
// once, in order) and one page turned into a picture with pdftoppm.
#include "CNumber.h"
#include "DiagramPrint.h"
#include "ListPrint.h"
#include "PrintPreview.h"
#include "Strings.h"
#include "TessarinListView.h"
#include "ViewFixture.h"

#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

namespace {

using namespace viewfix;

// Starts the program and waits up to 60 seconds. A timeout or a nonzero exit code gives an empty
// string instead of an error. Only standard output is read, as UTF-8.
QString Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page of a PDF.
QStringList PageTexts(const QString& pdf)
{
    // With "-layout" and "-" as the output, pdftotext writes the text to standard output with a
    // form feed after each page, so the split gives one entry per page plus a trailing empty one.
    QStringList pages = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    // Dropping the blank entries at the end makes the list size equal the page count; a failed run
    // gives an empty list.
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

bool HaveTool(const char* name)
{
    // The shell's "command -v" exits with 0 only when the name resolves to a command, and execute
    // returns that exit code.
    return QProcess::execute(QStringLiteral("sh"),
                             {QStringLiteral("-c"), QStringLiteral("command -v %1 >/dev/null").arg(name)}) == 0;
}

// Points the printer at a PDF file with the given page size and orientation, A4 landscape unless
// told otherwise, and 10 mm margins on each side.
void ToPdf(QPrinter& printer, const QString& path, QPageSize::PageSizeId size = QPageSize::A4,
           QPageLayout::Orientation orientation = QPageLayout::Landscape)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(size));
    printer.setPageOrientation(orientation);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

class ListPrinting : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // An assertion failing in SetUp stops the test before any printing, so a missing tool
        // reads as one clear failure rather than empty page texts.
        ASSERT_TRUE(HaveTool("pdftotext") && HaveTool("pdftoppm")) << "poppler-utils are needed for this test";
        // The fixed clock makes the print time in each page header a known text, which the first
        // test compares word for word.
        DiagramPrint::SetClock([] { return QDateTime(QDate(2026, 12, 11), QTime(15, 31)); });
        kvtest::Ui().Clear();
    }
    void TearDown() override
    {
        // Undoes the fixed clock from SetUp so it does not leak into other tests.
        DiagramPrint::SetClock({});
        ViewFixture::TearDown();
    }
    // Attaches a list view to the document and initialises it at a 700x300 size; the caller owns
    // the returned view.
    std::unique_ptr<CTessarinListView> Open(CTessarinDoc& doc)
    {
        auto view = std::make_unique<CTessarinListView>();
        doc.AddView(view.get());
        view->OnInitialUpdate();
        view->Widget()->resize(700, 300);
        return view;
    }
    // Line r: ticks r, U 10 V + r mV, I -1.5 A, cells 3.5 and 3.6 V.
    static void Add(CTessarinDoc& doc, int count)
    {
        // With count 150, the ticks run from 0 to 149 and U from 10.000 V to 10.149 V.
        for (int r = 0; r < count; ++r)
            doc.AddRecord(Record(r, 10000 + r, -1500, {3500, 3600}));
    }
    // The print dialog answers OK with a PDF printer; from/to set a page range.
    static void QueuePrintDialog(const QString& path, int from = 0, int to = 0)
    {
        // The next modal dialog the code opens receives this answer. The cast throws if that
        // dialog is not a print dialog.
        kvtest::Ui().QueueModal([=](QDialog& d) {
            auto& dialog = dynamic_cast<QPrintDialog&>(d);
            ToPdf(*dialog.printer(), path);
            // A from value of 0 leaves the printer's default range.
            if (from > 0) {
                dialog.printer()->setPrintRange(QPrinter::PageRange);
                dialog.printer()->setFromTo(from, to);
            }
            // Accepting lets the print go ahead into the PDF set up above.
            return int(QDialog::Accepted);
        });
    }
};

TEST_F(ListPrinting, EveryLineOnceWithTheHeaderRowOnEveryPage)
{
    auto doc = NewDoc(1, 0.5);
    Add(*doc, 150);
    auto view = Open(*doc);
    // The header checks below expect all 25 columns across one landscape page.
    ASSERT_EQ(view->GetColumnCount(), 25);

    const QString pdf = kvtest::ArtifactPath(QStringLiteral("value-list-print.pdf"));
    // Removing any old file first means the existence check proves that this print wrote it.
    QFile::remove(pdf);
    QueuePrintDialog(pdf);
    view->OnCmdMsg(ID_FILE_PRINT, nullptr);
    ASSERT_TRUE(QFile::exists(pdf));
    std::printf("printed list: %s\n", qPrintable(pdf));
    // No message box means the print reported no failure.
    EXPECT_EQ(kvtest::Ui().CountOf(kv::RecordingUiServices::Kind::MessageBox), 0);

    const QStringList pages = PageTexts(pdf);
    ASSERT_GE(pages.size(), 3) << "150 lines do not fit one page";
    // Holds the tick of the next line expected across all pages, so the matches must come in
    // order, none missing or repeated.
    int expectedTime = 0;
    for (int n = 0; n < pages.size(); ++n) {
        const QString& page = pages[n];
        // All 25 columns across one landscape page: the header row in full.
        for (const char* header : {"t [sec]", "U [V]", "I [A]", "Uc1 [v]", "Uc14 [v]"})
            EXPECT_TRUE(page.contains(QLatin1String(header))) << "page " << n + 1 << " lacks " << header;
        // N is the page count pdftotext found, so the header has to know the final total on every
        // page.
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of %2").arg(n + 1).arg(pages.size()))) << n + 1;
        EXPECT_TRUE(page.contains(QString::fromStdString(doc->GetPackName())));
        EXPECT_TRUE(page.contains(QLatin1String("Print Time: 11.12.26 Fr 15:31")));
        // Each line starts with its time: 0.5 s per tick, in the C format.
        static const QRegularExpression line(QStringLiteral("^\\s*(\\d+\\.\\d\\d)\\s+(\\d+\\.\\d{3})\\s+(-\\d+\\.\\d{3})"),
                                             QRegularExpression::MultilineOption);
        auto it = line.globalMatch(page);
        while (it.hasNext()) {
            const auto m = it.next();
            EXPECT_EQ(m.captured(1), kv::FormatC("%.02lf", expectedTime * 0.5).c_str()) << "page " << n + 1;
            EXPECT_EQ(m.captured(2), kv::FormatC("%.03lf", (10000 + expectedTime) / 1000.0).c_str());
            EXPECT_EQ(m.captured(3), QStringLiteral("-1.500"));
            ++expectedTime;
        }
    }
    // 150 matches over all pages, each in sequence, means every line was printed exactly once.
    EXPECT_EQ(expectedTime, 150) << "every line printed once, in order";

    const QString base = kvtest::ArtifactPath(QStringLiteral("value-list-print"));
    QFile::remove(base + ".png");
    // Renders only page 2 (-f 2 -l 2) at 80 dpi. The -singlefile option writes it to base plus
    // ".png" with no page suffix.
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                            QStringLiteral("80"), QStringLiteral("-f"),
                                                            QStringLiteral("2"), QStringLiteral("-l"),
                                                            QStringLiteral("2"), QStringLiteral("-singlefile"), pdf,
                                                            base}),
              0);
    std::printf("printed list page 2 picture: %s.png\n", qPrintable(base));
}

TEST_F(ListPrinting, PageRangeEmptyListCancelAndFailure)
{
    auto doc = NewDoc();
    Add(*doc, 150);
    auto view = Open(*doc);

    // Pages 2 to 3 of the print dialog: two pages, numbered as in the whole.
    const QString range = kvtest::ArtifactPath(QStringLiteral("value-list-range.pdf"));
    QFile::remove(range);
    // Asks for pages 2 to 3 out of the whole list.
    QueuePrintDialog(range, 2, 3);
    view->OnCmdMsg(ID_FILE_PRINT, nullptr);
    const QStringList pages = PageTexts(range);
    // The PDF holds only the pages in the range.
    ASSERT_EQ(pages.size(), 2);
    // The page numbers keep their place in the whole print rather than restarting at 1.
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("Page 2 of \\d+"))));
    EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("Page 3 of \\d+"))));

    // Cancel prints nothing.
    const QString cancelled = kvtest::ArtifactPath(QStringLiteral("value-list-cancelled.pdf"));
    QFile::remove(cancelled);
    // The printer is set to a PDF as before, but the dialog is rejected, so a missing file shows
    // that cancelling writes nothing.
    kvtest::Ui().QueueModal([&](QDialog& d) {
        ToPdf(*dynamic_cast<QPrintDialog&>(d).printer(), cancelled);
        return int(QDialog::Rejected);
    });
    view->OnCmdMsg(ID_FILE_PRINT, nullptr);
    EXPECT_FALSE(QFile::exists(cancelled));

    // A file that cannot be written is reported, not taken as printed.
    kvtest::Ui().Clear();
    // The folder does not exist, so the PDF file cannot be opened for writing.
    QueuePrintDialog(QStringLiteral("/nonexistent-folder/list.pdf"));
    view->OnCmdMsg(ID_FILE_PRINT, nullptr);
    auto boxes = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The list could not be printed.\n"
                             "The folder /nonexistent-folder was not found. (No such file or directory)");

    // An empty list prints its header row on one page.
    doc->ClearRecords();
    const QString empty = kvtest::ArtifactPath(QStringLiteral("value-list-empty.pdf"));
    QFile::remove(empty);
    QueuePrintDialog(empty);
    view->OnCmdMsg(ID_FILE_PRINT, nullptr);
    const QStringList one = PageTexts(empty);
    // With no records there is still one page, holding the header row.
    ASSERT_EQ(one.size(), 1);
    EXPECT_TRUE(one[0].contains(QLatin1String("t [sec]")));
    EXPECT_TRUE(one[0].contains(QLatin1String("Page 1 of 1")));
}

// A plain table: column 0 "t", then "col 1" ..., texts "r.c".
class Table : public ListPrint::TableSource
{
public:
    // A fixed table for ListPrint alone. Each cell text is unique because the column is padded to
    // four digits: row 12, column 3 gives "12.0003".
    Table(int rows, int columns) : m_rows(rows), m_columns(columns) {}
    int RowCount() const override { return m_rows; }
    int ColumnCount() const override { return m_columns; }
    // Only column 0 is headed "t", so the "col N" headers number one fewer than the columns.
    QString HeaderText(int c) const override { return c ? QStringLiteral("col %1").arg(c) : QStringLiteral("t"); }
    QString CellText(int r, int c) const override { return QStringLiteral("%1.%2").arg(r).arg(c, 4, 10, QLatin1Char('0')); }

private:
    int m_rows, m_columns;
};

TEST_F(ListPrinting, WideTablesGoOnFurtherPagesThatStartWithTheFirstColumn)
{
    // oneBand is true where all columns should fit across one page, and false where the table must
    // spread over further pages.
    struct Case
    {
        const char* name;
        QPageSize::PageSizeId size;
        QPageLayout::Orientation orientation;
        int columns;
        bool oneBand;
    } cases[] = {
        {"36 columns across A4 landscape", QPageSize::A4, QPageLayout::Landscape, 36, false},
        {"9 columns across A4 landscape", QPageSize::A4, QPageLayout::Landscape, 9, true},
        {"25 columns across A6 portrait", QPageSize::A6, QPageLayout::Portrait, 25, false},
    };
    for (const Case& c : cases) {
        const Table table(30, c.columns);
        // Every case reuses one file name, so the file is removed first.
        const QString pdf = kvtest::ArtifactPath(QStringLiteral("value-list-bands.pdf"));
        QFile::remove(pdf);
        QPrinter printer(QPrinter::HighResolution);
        ToPdf(printer, pdf, c.size, c.orientation);
        // Prints straight to the printer with no dialog, and fails the case if Print reports
        // failure.
        ASSERT_TRUE(ListPrint::Print(printer, table, {}));
        const QStringList pages = PageTexts(pdf);
        ASSERT_FALSE(pages.isEmpty()) << c.name;
        QSet<int> columnsSeen;
        QSet<QString> cellsSeen;
        for (const QString& page : pages) {
            // Every band, even one that holds later columns, repeats the t column first.
            EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("^\\s*t\\s"), QRegularExpression::MultilineOption)))
                << c.name << ": every page starts with the time column";
            auto headers = QRegularExpression(QStringLiteral("col (\\d+)")).globalMatch(page);
            while (headers.hasNext())
                columnsSeen.insert(headers.next().captured(1).toInt());
            // Matches cell texts such as "5.0012"; the word boundaries keep the match from
            // starting inside a longer number.
            auto cells = QRegularExpression(QStringLiteral("\\b\\d+\\.\\d{4}\\b")).globalMatch(page);
            while (cells.hasNext())
                cellsSeen.insert(cells.next().captured(0));
        }
        // For example, 36 columns must show 35 distinct "col N" headers somewhere in the PDF.
        EXPECT_EQ(columnsSeen.size(), c.columns - 1) << c.name << ": every column on some page";
        // For example, 30 rows by 36 columns is 1080 distinct cells, each printed on some page.
        EXPECT_EQ(cellsSeen.size(), 30 * c.columns) << c.name << ": every cell on some page";
        if (c.oneBand)
            EXPECT_EQ(pages.size(), 1) << c.name;
        else
            EXPECT_GT(pages.size(), 1) << c.name;
    }
}

TEST_F(ListPrinting, ThePreviewShowsThePages)
{
    auto doc = NewDoc();
    Add(*doc, 150);
    auto view = Open(*doc);
    int previewPages = 0;
    // Reads the page count from the preview's page widget if the dialog has one, then rejects the
    // dialog to close it.
    kvtest::Ui().QueueModal([&](QDialog& d) {
        if (auto* preview = d.findChild<ViewPrinting::CPreviewPages*>())
            previewPages = preview->PageCount();
        return int(QDialog::Rejected);
    });
    view->OnCmdMsg(ID_FILE_PRINT_PREVIEW, nullptr);
    auto modals = kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::Modal);
    ASSERT_EQ(modals.size(), 1u);
    // The one recorded modal is the preview dialog, identified by its name.
    EXPECT_EQ(modals[0].text, "PrintPreviewDialog");
    // 150 lines need at least three pages, as the printed list showed.
    EXPECT_GE(previewPages, 3);
}

} // namespace
