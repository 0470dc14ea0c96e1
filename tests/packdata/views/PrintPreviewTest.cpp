// Print-outs of long lists: the preview draws the pages that come into view
// and they look as printed, a print shows its progress and a cancelled one
// leaves nothing behind, and a preview gives its memory back when it closes.
#include "CNumber.h"
#include "DiagramPrint.h"
#include "ListPrint.h"
#include "PrintJob.h"
#include "PrintPreview.h"
#include "TessarinListView.h"
#include "TessarinView.h"
#include "TestSupport.h"
#include "ViewFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>

namespace {

using namespace viewfix;
using ViewPrinting::CPreviewPages;
using ViewPrinting::CPrintPreviewDlg;

long long HeapInUse()
{
    return (long long)kvtest::HeapBytesInUse();
}

bool WaitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(120000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Waits until the pages in view are drawn.
bool Settled(CPreviewPages& pages)
{
    return WaitUntil([&] {
        const auto [first, last] = pages.PagesInView();
        if (pages.IsDrawing() || first > last)
            return false;
        for (int i = first; i <= last; ++i)
            if (pages.PagePicture(i).isNull())
                return false;
        return true;
    });
}

QStringList PdfPageTexts(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The list's lines read one by one, every cell: the planning of a print-out
// before lists were planned from their values.
class EveryCell : public ListPrint::TableSource
{
public:
    explicit EveryCell(const CTessarinListView& view) : m_view(view) {}
    int RowCount() const override { return m_view.GetLineCount(); }
    int ColumnCount() const override { return m_view.GetColumnCount(); }
    QString HeaderText(int c) const override { return QString::fromWCharArray(ColumnNameTable::GetName(c)); }
    QString CellText(int r, int c) const override { return m_view.CellText(r, c); }

private:
    const CTessarinListView& m_view;
};

class PrintPreviewTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        DiagramPrint::SetClock([] { return QDateTime(QDate(2026, 12, 11), QTime(15, 31)); });
    }
    void TearDown() override
    {
        DiagramPrint::SetClock({});
        ViewFixture::TearDown();
    }
    std::unique_ptr<CTessarinListView> OpenList(CTessarinDoc& doc)
    {
        auto view = std::make_unique<CTessarinListView>();
        doc.AddView(view.get());
        view->OnInitialUpdate();
        view->Widget()->resize(700, 300);
        return view;
    }
    // Line r: ticks r, U 10 V + r mV (wrapping), I -1.5 A, two cells.
    static void AddLines(CTessarinDoc& doc, int count)
    {
        for (int r = 0; r < count; ++r)
            doc.AddRecord(Record(r, 10000 + r % 5000, -1500, {3500, 3600 + r % 7}));
    }
    // Shows the preview the command opened at a size and waits for its first pages.
    static CPreviewPages& ShowPreview(QDialog& d)
    {
        auto& dialog = dynamic_cast<CPrintPreviewDlg&>(d);
        dialog.resize(1000, 720);
        dialog.show();
        CPreviewPages& pages = *dialog.Pages();
        EXPECT_TRUE(Settled(pages));
        return pages;
    }
};

// The preview of a list of 20,000 lines opens on its first page: it draws the
// pages in view, not the hundreds of others, holds no more memory than their
// pictures, draws the last page when asked for it, and gives everything back
// when it closes.
TEST_F(PrintPreviewTest, ALongListsPreviewDrawsThePagesInViewAndGivesItsMemoryBack)
{
    auto doc = NewDoc(1, 0.5);
    AddLines(*doc, 20000);
    auto view = OpenList(*doc);

    // The pages as planned for the printer the preview uses.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    const int dpi = printer.resolution();
    const QRect paint = printer.pageLayout().paintRectPixels(dpi);
    const EveryCell everyCell(*view);
    const int planned = ListPrint::Plan(everyCell, QRectF(QPointF(0, 0), QSizeF(paint.size())), dpi).PageCount();
    ASSERT_GT(planned, 200);

    auto preview = [&](const std::function<void(CPrintPreviewDlg&)>& script) {
        kvtest::Ui().QueueModal([&](QDialog& d) {
            ShowPreview(d);
            script(dynamic_cast<CPrintPreviewDlg&>(d));
            return int(QDialog::Rejected);
        });
        view->OnCmdMsg(ID_FILE_PRINT_PREVIEW, nullptr);
    };
    // A first preview meets the fonts and the printer set-up once.
    preview([](CPrintPreviewDlg&) {});

    const long long before = HeapInUse();
    long long shown = 0;
    qint64 pictures = 0;
    preview([&](CPrintPreviewDlg& dialog) {
        CPreviewPages& pages = *dialog.Pages();
        shown = HeapInUse();
        pictures = pages.PictureBytes();
        EXPECT_EQ(pages.PageCount(), planned);
        EXPECT_EQ(dialog.PageCountLabel()->text().trimmed().toStdString(), QStringLiteral("/ %1").arg(planned).toStdString());
        EXPECT_EQ(dialog.PageField()->text().toStdString(), "1");
        const auto [first, last] = pages.PagesInView();
        EXPECT_EQ(first, 0);
        std::vector<int> inView;
        for (int i = first; i <= last; ++i)
            inView.push_back(i);
        EXPECT_EQ(pages.DrawnPages(), inView) << "only the pages in view are drawn";
        SaveGrab(dialog, QStringLiteral("preview-long-list-first-page.png"));

        dialog.Action("lastPage")->trigger();
        EXPECT_TRUE(Settled(pages));
        EXPECT_EQ(dialog.PageField()->text().toInt(), planned);
        EXPECT_FALSE(pages.PagePicture(planned - 1).isNull());
        EXPECT_LE(pages.DrawnPages().size(), inView.size() + 2) << "the last page and its neighbour in view";
        EXPECT_FALSE(dialog.Action("nextPage")->isEnabled());
        SaveGrab(dialog, QStringLiteral("preview-long-list-last-page.png"));
    });
    ASSERT_GT(pictures, 0);
    // Besides the pictures of the pages in view, the preview holds little:
    // no page it does not show, nothing per line.
    EXPECT_LT(shown - before, pictures + (8ll << 20)) << "bytes held while the preview shows its first page";
    // Closed, it holds nothing more.
    EXPECT_LT(HeapInUse() - before, 1ll << 20) << "bytes still held after the preview closed";
}

// Pages the preview draws one at a time, in the order the user visits them,
// look exactly as the same pages painted in a row from one plan made by
// reading every line, as printing does: after paging, turning the paper and
// zooming.
TEST_F(PrintPreviewTest, PreviewPagesLookAsAFullRenderOfEveryPage)
{
    auto doc = NewDoc(2, 0.5);
    AddLines(*doc, 150);
    doc->SetTitle("Short charge.ak2");
    auto view = OpenList(*doc);

    struct Shown
    {
        QPageLayout::Orientation orientation;
        int index;
        double scale;
        QImage picture;
    };
    std::vector<Shown> shown;
    kvtest::Ui().QueueModal([&](QDialog& d) {
        CPreviewPages& pages = ShowPreview(d);
        auto& dialog = dynamic_cast<CPrintPreviewDlg&>(d);
        auto keep = [&](QPageLayout::Orientation orientation) {
            const auto [first, last] = pages.PagesInView();
            for (int i = first; i <= last; ++i)
                shown.push_back({orientation, i, pages.Scale(), pages.PagePicture(i)});
        };
        dialog.Action("lastPage")->trigger();
        EXPECT_TRUE(Settled(pages));
        keep(QPageLayout::Landscape);
        dialog.Action("firstPage")->trigger();
        EXPECT_TRUE(Settled(pages));
        keep(QPageLayout::Landscape);
        // Portrait: fewer columns a page, the lines go on further pages.
        dialog.Action("portrait")->trigger();
        QLineEdit* field = dialog.PageField();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("3"));
        QTest::keyClick(field, Qt::Key_Return);
        dialog.Action("zoomIn")->trigger();
        EXPECT_TRUE(Settled(pages));
        EXPECT_EQ(pages.CurrentPage(), 3);
        keep(QPageLayout::Portrait);
        SaveGrab(dialog, QStringLiteral("preview-portrait-zoomed.png"));
        return int(QDialog::Rejected);
    });
    view->OnCmdMsg(ID_FILE_PRINT_PREVIEW, nullptr);
    ASSERT_GE(shown.size(), 3u);

    const EveryCell everyCell(*view);
    ListPrint::PageTexts texts{QString::fromStdString(doc->GetPackName()),
                               QString::fromStdString(doc->GetDisplayName()),
                               QStringLiteral("Print Time: 11.12.26 Fr 15:31")};
    for (const Shown& s : shown) {
        ASSERT_FALSE(s.picture.isNull());
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(s.orientation);
        const int dpi = printer.resolution();
        const QRect paint = printer.pageLayout().paintRectPixels(dpi);
        ListPrint::TablePages all(everyCell, texts);
        const int count = all.Plan(QSizeF(paint.size()), dpi);
        ASSERT_LT(s.index, count);
        QImage page;
        for (int i = 0; i < count; ++i) {
            QImage image(s.picture.size(), QImage::Format_RGB32);
            image.setDevicePixelRatio(s.picture.devicePixelRatio());
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.scale(s.scale, s.scale);
            p.translate(paint.topLeft());
            all.PaintPage(p, i);
            p.end();
            if (i == s.index)
                page = image;
        }
        const QString name = QStringLiteral("preview-page-%1-%2.png")
                                 .arg(s.orientation == QPageLayout::Landscape ? "landscape" : "portrait")
                                 .arg(s.index + 1);
        SaveImage(s.picture, name);
        EXPECT_TRUE(page == s.picture) << "page " << s.index + 1 << " differs from the full render";
    }
}

// What a list shows in each column, planned from the values' extremes: the
// longest texts are as long as those of every line, and each is a text some
// line shows (negative numbers, missing values, sample times and ticks,
// deleted lines).
TEST_F(PrintPreviewTest, ColumnWidthsArePlannedFromTheLongestTextsOfEveryLine)
{
    struct Case
    {
        const char* name;
        double timebase;
        std::function<void(CTessarinDoc&)> fill;
    } cases[] = {
        {"plain charge", 1.0, [](CTessarinDoc& d) {
             for (int r = 0; r < 300; ++r)
                 d.AddRecord(Record(r, 11000 + 3 * r, 2500 - 20 * r, {3500 + r, 3499 - r}));
         }},
        {"negative and missing values, wide numbers", 0.5, [](CTessarinDoc& d) {
             for (int r = 0; r < 300; ++r) {
                 CAkkuData rec = Record(r * 977, r % 3 ? 123456 - 997 * r : NoValueMarker, -99999 + 640 * r,
                                        {r % 5 ? 4200 : NoValueMarker}, r % 4 ? -15 + r % 60 : NoValueMarker);
                 d.AddRecord(rec);
             }
         }},
        {"sample times, then lines deleted", 0.0, [](CTessarinDoc& d) {
             for (int r = 0; r < 300; ++r) {
                 CAkkuData rec = Record(r, 5000, 1000, {3700});
                 if (r % 2)
                     rec.SetTimeSec(r * 12.345);
                 d.AddRecord(rec);
             }
             for (int r = 290; r > 0; r -= 37)
                 d.DeleteRecord(r);
         }},
    };
    for (const Case& c : cases) {
        auto doc = NewDoc(1, c.timebase);
        c.fill(*doc);
        auto view = OpenList(*doc);
        const std::vector<QStringList> planned = view->LongestTexts();
        ASSERT_EQ(int(planned.size()), view->GetColumnCount()) << c.name;
        for (int col = 0; col < view->GetColumnCount(); ++col) {
            QSet<QString> texts;
            int longest = 0;
            for (int r = 0; r < view->GetLineCount(); ++r) {
                const QString t = view->CellText(r, col);
                texts.insert(t);
                longest = std::max(longest, int(t.size()));
            }
            int plannedLongest = 0;
            for (const QString& t : planned[size_t(col)]) {
                EXPECT_TRUE(texts.contains(t)) << c.name << ", column " << col << ": " << t.toStdString();
                plannedLongest = std::max(plannedLongest, int(t.size()));
            }
            EXPECT_EQ(plannedLongest, longest) << c.name << ", column " << col;
        }
    }
}

// A print in progress shows the document, where it goes and the page, and
// stops when asked by its Cancel button, Escape or its close box: the PDF
// file of that name stays as it was (contents and permission bits), no part
// of the new one is left beside it, nothing is reported as failed, and the
// window goes. The print dialog is gone while the pages are printed. A
// print that runs to its end puts the whole file in place of the old one,
// whose permission bits it keeps.
TEST_F(PrintPreviewTest, ACancelledPrintLeavesTheOldFileAndNothingHalfDone)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("command -v pdfinfo")}), 0)
        << "poppler-utils are needed for this test";
    enum class How { CancelButton, Escape, CloseBox };
    enum class From { ListPrint, DiagramDirect, ListPreview };
    struct Case
    {
        const char* name;
        From from;
        How how;
        int atPage;
    } cases[] = {
        {"the list's Print, Cancel at page 3", From::ListPrint, How::CancelButton, 3},
        {"the diagram's Print Direct, Escape at its page", From::DiagramDirect, How::Escape, 1},
        {"the preview's Print, the close box at page 2", From::ListPreview, How::CloseBox, 2},
    };
    auto doc = NewDoc(1, 0.5);
    AddLines(*doc, 3000);
    doc->SetTitle("Long charge.ak1");
    auto list = OpenList(*doc);
    auto diagram = std::make_unique<CTessarinView>();
    doc->AddView(diagram.get());
    diagram->OnInitialUpdate();
    diagram->Widget()->resize(800, 500);

    const QString folder = kvtest::TempPath(QStringLiteral("cancelled-prints"));
    const QString pdf = folder + QStringLiteral("/Long charge.pdf");
    auto toPdf = [pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::Ui().Clear();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        {
            QFile old(pdf);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the print of yesterday");
        }
        ::chmod(QFile::encodeName(pdf).constData(), 0640);

        // The user's hand on the progress window.
        QString document, destination, pageText;
        bool acted = false, printDialogGone = false;
        QTimer hand;
        hand.setInterval(0);
        QObject::connect(&hand, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* progress = dynamic_cast<ViewPrinting::CPrintProgressWnd*>(w);
                if (acted || !progress || !progress->isVisible() || progress->Bar()->value() < c.atPage)
                    continue;
                acted = true;
                // The print dialog's file field watches the folder being written.
                printDialogGone = true;
                for (QWidget* other : QApplication::topLevelWidgets())
                    printDialogGone = printDialogGone && !dynamic_cast<QPrintDialog*>(other);
                pageText = progress->PageLabel()->text();
                const auto labels = progress->findChildren<QLabel*>();
                document = labels.value(0)->text();
                destination = labels.value(1)->text();
                if (c.how == How::CancelButton)
                    QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
                else if (c.how == How::Escape)
                    QTest::keyClick(progress, Qt::Key_Escape);
                else
                    progress->close();
            }
        });
        auto printDialogToPdf = [&] {
            kvtest::Ui().QueueModal([&](QDialog& d) {
                toPdf(*dynamic_cast<QPrintDialog&>(d).printer());
                return int(QDialog::Accepted);
            });
        };
        hand.start();
        switch (c.from) {
        case From::ListPrint:
            printDialogToPdf();
            list->OnCmdMsg(ID_FILE_PRINT, nullptr);
            break;
        case From::DiagramDirect:
            kvtest::Ui().QueueFile(pdf.toStdString());
            diagram->OnCmdMsg(ID_FILE_PRINT_DIRECT, nullptr);
            break;
        case From::ListPreview:
            kvtest::Ui().QueueModal([&](QDialog& d) {
                ShowPreview(d);
                printDialogToPdf();
                dynamic_cast<CPrintPreviewDlg&>(d).Action("print")->trigger();
                return d.result();
            });
            list->OnCmdMsg(ID_FILE_PRINT_PREVIEW, nullptr);
            break;
        }
        hand.stop();

        ASSERT_TRUE(acted) << "the progress window was shown";
        if (c.from != From::DiagramDirect) {
            EXPECT_TRUE(printDialogGone) << "the print dialog is gone while the pages are printed";
        }
        EXPECT_EQ(document.toStdString(), "Long charge.ak1");
        EXPECT_EQ(destination.toStdString(), ("to " + pdf).toStdString());
        EXPECT_TRUE(pageText.startsWith(QStringLiteral("Page %1 of ").arg(c.atPage))) << pageText.toStdString();
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll().toStdString(), "the print of yesterday");
        EXPECT_EQ(QFile::permissions(pdf), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                               QFile::WriteUser | QFile::ReadGroup);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).join(u',').toStdString(),
                  "Long charge.pdf");
        EXPECT_EQ(kvtest::Ui().CountOf(kv::RecordingUiServices::Kind::MessageBox), 0);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->objectName() == QStringLiteral("PrintProgress") && w->isVisible());
        EXPECT_FALSE(diagram->IsPrinting());
    }

    // Not cancelled: the whole list in place of the old file.
    kvtest::Ui().Clear();
    kvtest::Ui().QueueModal([&](QDialog& d) {
        toPdf(*dynamic_cast<QPrintDialog&>(d).printer());
        return int(QDialog::Accepted);
    });
    list->OnCmdMsg(ID_FILE_PRINT, nullptr);
    const QStringList pages = PdfPageTexts(pdf);
    ASSERT_GT(pages.size(), 30);
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Page %1 of %1").arg(pages.size())));
    EXPECT_TRUE(pages.last().contains(kv::FormatC("%.02lf", 2999 * 0.5).c_str()));
    EXPECT_EQ(QFile::permissions(pdf) & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions(QFile::ReadGroup));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).join(u',').toStdString(),
              "Long charge.pdf");
}

} // namespace
