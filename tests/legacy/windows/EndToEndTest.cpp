// TessarinFull as a user works it: in this process, offscreen, with a
// simulated charger on a pseudo-terminal, driven only through its commands
// and the scripted dialogs. A pack file is opened in three views; the
// charger's lines fill every window and a recording; the recording replays
// into the same records; the views print, preview and export.
#include "LegacyAppWindowsFixture.h"
#include "LegacyInfoView.h"
#include "LegacyInfoWindows.h"
#include "LegacyListView.h"
#include "LegacyMirelWindowView.h"
#include "LegacyOnlineWindows.h"
#include "LegacyPackChart.h"
#include "LegacyPreview.h"
#include "LegacyPrinting.h"
#include "SimCharger.h"
#include "SimDevice.h"
#include "FieldScan.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using namespace legacy;
using namespace legacytest;

namespace {

using Records = std::vector<std::vector<int32_t>>;

// Copies each record's values; the length is divided by 4, the size of an int32_t, to count them.
Records Values(TDrawDocument& doc)
{
    Records out;
    for (int i = 0; i < doc.GetRecordCount(); ++i) {
        const TAkkuDataRef r = doc.GetRecord(i);
        out.emplace_back(r->GetValues(), r->GetValues() + r->GetLength() / 4);
    }
    return out;
}

// Returns the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pixels of a strong colour: the curves, not the frame, grid or texts.
int ColouredPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int hi = std::max({c.red(), c.green(), c.blue()});
            const int lo = std::min({c.red(), c.green(), c.blue()});
            // A pixel counts when its channels spread by more than 90: (200, 40, 40) spreads 160
            // and counts, while a grey (128, 128, 128) spreads 0 and does not.
            n += hi - lo > 90 ? 1 : 0;
        }
    return n;
}

class EndToEnd : public LegacyAppWindowsTest {
protected:
    // The printer provider is unset before the base teardown, since noPrinter is a member of this
    // fixture.
    void TearDown() override
    {
        SetPrinterProvider(nullptr);
        LegacyAppWindowsTest::TearDown();
    }
    // Returns the first graph view of the document, or nullptr if it has none.
    TMirelWindowView* GraphOf(CDocument* doc)
    {
        for (CView* v : doc->GetViews())
            if (auto* g = dynamic_cast<TMirelWindowView*>(v))
                return g;
        return nullptr;
    }
    // Activates the child window whose active view is `view`; if none has it, nothing changes.
    void Activate(CView* view)
    {
        for (CMDIChildWnd* c : Frame().GetChildren())
            if (c->GetActiveView() == view)
                Frame().MDIActivate(c);
    }
    // Must be called before the print command runs: it answers the next modal dialog, taken to be
    // the print dialog, with PDF output, A4 landscape, and Accepted.
    static void PrintTo(const QString& pdf)
    {
        // The old file is removed, so the existence checks after printing prove a new write.
        QFile::remove(pdf);
        kvtest::Ui().QueueModal([pdf](QDialog& d) {
            QPrinter* printer = dynamic_cast<QPrintDialog&>(d).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(QPageLayout::Landscape);
            return int(QDialog::Accepted);
        });
    }

    // Set as the printer provider at the start of the test and unset in TearDown.
    class NoPrinter : public TPrinterProvider {
    public:
        TPrinterInfo DefaultPrinter() override { return {false, std::string(), true}; }
    } noPrinter;
    // The simulated charger; its slave path is given to the program as its port.
    kvsim::SimDevice sim;
};

TEST_F(EndToEnd, OpenWatchRecordReplayPrintAndExport)
{
    ASSERT_TRUE(sim.IsValid());
    SetPrinterProvider(&noPrinter);
    // A pack file of an earlier charge.
    const std::string earlier = Path("earlier.ak1");
    {
        TDrawDocument doc;
        doc.OnNewDocument();
        // 120 records: record 119 has time 3570, voltage 11000 + 1785 = 12785 and current 2500 -
        // 1190 = 1310.
        for (int i = 0; i < 120; ++i) {
            TAkkuData r(16);
            r.GetValues()[Rec::Time] = 30 * i;
            r.GetValues()[Rec::Voltage] = 11000 + 15 * i;
            r.GetValues()[Rec::Current] = 2500 - 10 * i;
            r.GetValues()[Rec::Temperature] = 25;
            doc.AddRecord(r);
        }
        ASSERT_TRUE(doc.OnSaveDocument(earlier));
    }
    Start("[Commport]\nCommPort=" + sim.SlavePath() + "\nComSetup=115200 8 None 1 None\n");
    QWidget* main = Frame().GetWidget();
    main->setGeometry(10, 10, 1100, 760);

    // 1. The pack file in three views.
    kvtest::Ui().QueueFile(earlier);
    // Opens the pack file queued above.
    ASSERT_TRUE(Run(11851));
    CDocument* file = Windows().CurrentDocument();
    ASSERT_NE(file, nullptr);
    TMirelWindowView* fileGraph = GraphOf(file);
    ASSERT_NE(fileGraph, nullptr);
    EXPECT_GT(ColouredPixels(fileGraph->Backing()), 300) << "the diagram shows its curves";
    // Each AddView dialog gets a list row chosen before it is accepted; rows 1 and 2 add the views
    // that are checked below as the list view and the info view, in that order.
    Modal().QueueAccept([](QDialog& d) { d.findChild<QListWidget*>()->setCurrentRow(1); });
    ASSERT_TRUE(Run(24341));
    Modal().QueueAccept([](QDialog& d) { d.findChild<QListWidget*>()->setCurrentRow(2); });
    ASSERT_TRUE(Run(24341));
    ASSERT_EQ(file->GetViews().size(), 3u);
    auto* fileList = dynamic_cast<TMirelLView*>(file->GetViews()[1]);
    auto* fileInfo = dynamic_cast<TInfoView*>(file->GetViews()[2]);
    ASSERT_TRUE(fileList && fileInfo);
    // One list line per record of the file.
    EXPECT_EQ(fileList->List()->GetCount(), 120);
    const auto infoLines = fileInfo->Lines();
    EXPECT_NE(std::find(infoLines.begin(), infoLines.end(), "Pack Data Count = 120"), infoLines.end());
    QApplication::processEvents();
    fileList->List()->grab().save(ArtifactPath(QStringLiteral("end-to-end-list-view.png")));
    fileInfo->Widget()->grab().save(ArtifactPath(QStringLiteral("end-to-end-info-view.png")));

    // 2. The first tick connects; the info and online windows open.
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return app->IsPortOpen(); }, 5000));
    // These commands open the pack info, cell, cursor and online windows checked next; each
    // command must run.
    for (UINT id : {11881u, 11884u, 11885u, 11886u})
        ASSERT_TRUE(Run(id)) << id;
    ASSERT_TRUE(Windows().PackFrame(0) && Windows().CellDialog() && Windows().CursorFrame() && Windows().OnlineFrame());
    EXPECT_TRUE(static_cast<QWidget*>(Windows().OnlineFrame())->isVisible());

    // 3. A recording of what the charger sends.
    const std::string lad = Path("charge.lad");
    kvtest::Ui().QueueFile(lad);
    ASSERT_TRUE(Run(11854));
    ASSERT_TRUE(app->IsRecording());
    // `sent` collects every byte given to the charger, for comparison with the recording's file.
    const int samples = 40;
    std::string sent;
    auto send = [&](const std::string& line) {
        ASSERT_TRUE(sim.Send(line));
        sent += line;
    };
    // Both packs get their status and header lines before any data; the data lines then alternate
    // between pack 1 and pack 2.
    for (int n = 1; n <= 2; ++n) {
        send(kvsim::StatusLine(n, "dran"));
        send(kvsim::HeaderLine(n, "24.12.26", "18:30:00", "sim charger"));
    }
    const auto one = kvsim::ChargeRun(1, samples, 7);
    const auto two = kvsim::ChargeRun(2, samples, 0);
    for (int i = 0; i < samples; ++i) {
        send(kvsim::DataLine(one[std::size_t(i)]));
        send(kvsim::DataLine(two[std::size_t(i)]));
        // A short pause after every tenth pair (i = 9, 19, 29, 39).
        if (i % 10 == 9)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Waits up to 15 s until both packs exist and hold 40 records each.
    ASSERT_TRUE(kv::ProcessMessagesUntil(
        [&] { return PackDocuments[0] && PackDocuments[1] && PackDocuments[0]->GetRecordCount() == samples
                     && PackDocuments[1]->GetRecordCount() == samples; },
        15000));
    TDrawDocument* live = PackDocuments[0];
    TMirelWindowView* liveGraph = GraphOf(live);
    ASSERT_NE(liveGraph, nullptr) << "the live pack's window opened";
    QApplication::processEvents();
    EXPECT_GT(ColouredPixels(liveGraph->Backing()), 300) << "the live diagram has curves";
    const std::string voltage = Windows().PackFrame(0)->InfoWindow()->Value(2)->text().toStdString();
    // The voltage is shown in volts to three places: 12345 millivolts gives "12.345".
    EXPECT_EQ(voltage, FormatString("%.3lf", one.back().millivolts * 0.001)) << "the pack info shows the voltage";
    TOnlineListBox* online = Windows().OnlineList();
    ASSERT_NE(online, nullptr);
    // At least the 80 data lines plus the 4 status and header lines.
    EXPECT_GE(online->GetCount(), 2 * samples + 4);
    // The last line sent is pack 2's last data line.
    EXPECT_TRUE(online->GetLine(online->GetCount() - 1).startsWith(QStringLiteral("2:")));
    // The pointer over the plot fills the cursor rows.
    Activate(liveGraph);
    const LRect plot = liveGraph->GetGraph()->GetPlotRect();
    // Early in the charge: the time axis reaches beyond the last sample.
    const QPointF at(plot.left + (plot.right - plot.left) / 10.0, (plot.top + plot.bottom) / 2.0);
    QMouseEvent move(QEvent::MouseMove, at, liveGraph->Widget()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(liveGraph->Widget(), &move);
    TCursorInfoWindow* cursor = Windows().CursorFrame()->InfoWindow();
    EXPECT_NE(cursor->Value(0)->text(), QStringLiteral("---")) << "the time under the pointer";
    EXPECT_NE(cursor->Value(1)->text(), QStringLiteral("---"));
    // What the user sees now: the windows cascaded, the live diagram in front.
    ASSERT_TRUE(Run(24361));
    Activate(liveGraph);
    QApplication::processEvents();
    const QString shot = ArtifactPath(QStringLiteral("end-to-end-main-window.png"));
    ASSERT_TRUE(main->grab().save(shot));
    Windows().PackFrame(0)->grab().save(ArtifactPath(QStringLiteral("end-to-end-pack1-info.png")));
    static_cast<QWidget*>(Windows().CursorFrame())->grab().save(ArtifactPath(QStringLiteral("end-to-end-cursor-info.png")));
    static_cast<QWidget*>(Windows().OnlineFrame())->grab().save(ArtifactPath(QStringLiteral("end-to-end-online.png")));
    std::printf("main window: %s\n", qPrintable(shot));

    // The charge ends; the recording holds exactly the bytes sent.
    for (int n = 1; n <= 2; ++n)
        send(kvsim::StatusLine(n, "voll"));
    // The "voll" lines end both packs; the wait is over when both PackDocuments slots are cleared.
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !PackDocuments[0] && !PackDocuments[1]; }, 15000));
    // Pack 1's records come from `live`; pack 2's come from the last document in the document
    // manager.
    const Records liveRecords[2] = {Values(*live), Values(*dynamic_cast<TDrawDocument*>(
                                                       app->m_pDocManager->GetAllDocuments().back()))};
    // Stops the recording; the file must then hold the bytes of `sent` exactly.
    ASSERT_TRUE(Run(11855));
    EXPECT_FALSE(app->IsRecording());
    EXPECT_EQ(ReadFile(lad), sent);

    // 4. Disconnected, the recording replays into the same records.
    ASSERT_TRUE(Run(11962));
    kvtest::Ui().QueueFile(lad);
    // Replays the recording queued above; the wait ends when replaying stops.
    ASSERT_TRUE(Run(11853));
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !app->IsReplaying(); }, 15000));
    std::vector<TDrawDocument*> replayed;
    for (CDocument* d : app->m_pDocManager->GetAllDocuments())
        if (auto* doc = dynamic_cast<TDrawDocument*>(d); doc && doc->IsReplay())
            replayed.push_back(doc);
    ASSERT_EQ(replayed.size(), 2u);
    for (TDrawDocument* doc : replayed)
        EXPECT_EQ(Values(*doc), liveRecords[doc->GetPackNumber() - 1]) << doc->GetPackNumber();

    // 5. The diagram and the list print to PDF; the preview opens and closes.
    Activate(fileGraph);
    const QString graphPdf = ArtifactPath(QStringLiteral("end-to-end-graph.pdf"));
    PrintTo(graphPdf);
    ASSERT_TRUE(Run(24337));
    ASSERT_TRUE(QFile::exists(graphPdf));
    const QString base = ArtifactPath(QStringLiteral("end-to-end-graph-page"));
    QFile::remove(base + ".png");
    // pdftoppm turns the PDF into one PNG at 60 dpi named base + ".png"; it must exit with 0.
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                              QStringLiteral("60"), QStringLiteral("-singlefile"),
                                                              graphPdf, base}),
              0);
    const QImage page(base + ".png");
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(ColouredPixels(page), 300) << "the printed page shows curves";
    std::printf("printed page: %s.png\n", qPrintable(base));
    Activate(fileList);
    const QString listPdf = ArtifactPath(QStringLiteral("end-to-end-list.pdf"));
    PrintTo(listPdf);
    ASSERT_TRUE(Run(24337));
    EXPECT_TRUE(QFile::exists(listPdf));
    bool previewed = false;
    // The preview dialog is checked for its title ending and closed through Done; its result is
    // returned as the dialog's answer.
    kvtest::Ui().QueueModal([&](QDialog& d) {
        auto& preview = dynamic_cast<TApxPreviewWin&>(d);
        previewed = preview.windowTitle().endsWith(QStringLiteral(" (Preview)"));
        preview.Done();
        return d.result();
    });
    ASSERT_TRUE(Run(24340));
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(main->isVisible());

    // Export active Window and Save Pack 1 Online Data as give files that load back.
    Activate(fileGraph);
    const std::string csv = Path("exported.csv");
    kvtest::Ui().QueueFile(csv);
    ASSERT_TRUE(Run(11868));
    const std::string exported = ReadFile(csv);
    // The export must start with its header line and hold more than 120 lines, one for each of the
    // 120 records.
    EXPECT_EQ(exported.rfind("***** ozb export *****", 0), 0u);
    EXPECT_GT(std::count(exported.begin(), exported.end(), '\n'), 120);
    const std::string saved = Path("pack1-online.ak1");
    kvtest::Ui().QueueFile(saved);
    // Saves pack 1's online data; opened again, it must hold the records pack 1 had live.
    ASSERT_TRUE(Run(11861));
    TDrawDocument back;
    ASSERT_TRUE(back.OnOpenDocument(saved));
    EXPECT_EQ(Values(back), liveRecords[0]);
}

} // namespace
