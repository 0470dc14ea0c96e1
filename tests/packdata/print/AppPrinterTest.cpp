// Prints of a running Corvane or Tessarin start from the application's
// printer: the paper and orientation Print Setup chose and the printer a
// print-to start named reach the printed page, through the print dialog,
// Print Direct and the preview's Print, for the diagram and the list. The
// machine has no printer: PDF files stand in, read back with pdfinfo.
#include "ClassicFrameLayer.h"
#include "DocView.h"
#include "FrameLayer.h"
#include "MainFrame.h"
#include "PackWindowProbes.h"
#include "PrintPreview.h"
#include "ProgramVariant.h"
#include "ProgramWindows.h"
#include "Profile.h"
#include "ShellCommandIds.h"
#include "TessarinApp.h"
#include "TessarinListView.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "ViewPrinting.h"

#include <QAction>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = kv::RecordingUiServices::Kind;
using kvtest::Ui;

// The page size of every page of a PDF file in points, as pdfinfo reads it;
// empty when the file is not there.
struct PdfPages
{
    int count = 0;
    QSizeF size;
};

PdfPages ReadPdf(const QString& path)
{
    PdfPages pages;
    if (!QFile::exists(path))
        return pages;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(30000))
        return pages;
    const QString out = QString::fromLatin1(info.readAllStandardOutput());
    const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(out);
    if (count.hasMatch())
        pages.count = count.captured(1).toInt();
    if (size.hasMatch())
        pages.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return pages;
}

// Points of a page size in that orientation, as the PDF file has them.
QSizeF Points(QPageSize::PageSizeId id, QPageLayout::Orientation orientation)
{
    const QSizeF portrait = QPageSize(id).size(QPageSize::Point);
    return orientation == QPageLayout::Portrait ? portrait : portrait.transposed();
}

// Sizes in points agree to within rounding.
::testing::AssertionResult SamePage(QSizeF printed, QSizeF expected)
{
    if (std::abs(printed.width() - expected.width()) < 1.5 && std::abs(printed.height() - expected.height()) < 1.5)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << printed.width() << " x " << printed.height() << " pt printed, not "
                                         << expected.width() << " x " << expected.height();
}

// The print dialog as the user answers it: output to a PDF file, the
// printer's paper and orientation as the dialog shows them. `shown` gets
// what the dialog showed.
kv::RecordingUiServices::ModalScript PrintDialogToFile(const QString& pdf, QPageLayout* shown = nullptr,
                                                       int fromPage = 0, int toPage = 0)
{
    return [pdf, shown, fromPage, toPage](QDialog& d) {
        QPrinter* printer = dynamic_cast<QPrintDialog&>(d).printer();
        if (shown)
            *shown = printer->pageLayout();
        const QPageLayout page = printer->pageLayout();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageLayout(page);
        printer->setOutputFileName(pdf);
        if (fromPage > 0) {
            printer->setPrintRange(QPrinter::PageRange);
            printer->setFromTo(fromPage, toPage);
        }
        return int(QDialog::Accepted);
    };
}

class AppPrinter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("command -v pdfinfo >/dev/null")}),
                  0)
            << "poppler-utils are needed for this test";
        Ui().Clear();
        folder = kvtest::FreshFolder(QStringLiteral("app-printer"));
        desktop = std::make_unique<kvtest::TestDesktop>(folder + "/data");
        CTessarinApp::SetDesktopDatabase(desktop.get());
        CTessarinApp::SetDeviceSelectionStart([](CTessarinApp&, CMainFrame&, CSettingsArray&, bool) {});
        CTessarinApp::SetSplashFactory(nullptr);
        kv::shell::InstallProgramWindows();
        pack = folder + "/charge.ak1";
        kvtest::WritePackFile(pack, 300);
    }
    void TearDown() override
    {
        Stop();
        CWinApp::SetPrinterLookup(nullptr);
        SetFrameLayerFactory(nullptr);
        CTessarinApp::SetDesktopDatabase(nullptr);
        CTessarinApp::SetDeviceSelectionStart(nullptr);
        for (const char* root : {"Korvath", "Ondel"})
            kv::Profile::DeleteRoot(root);
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }

    // Starts the program as its entry does, with a clean profile and no
    // serial port; the result of the start.
    BOOL Start(const kv::ProgramVariant& program, std::vector<std::string> args = {})
    {
        Stop();
        variant = std::make_unique<kv::ScopedProgramVariant>(program);
        kv::Profile::DeleteRoot(program.RegistryRoot());
        kv::Profile::Current().SetRegistryKey(program.RegistryRoot(), program.ProgramName());
        WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
        SetFrameLayerFactory(nullptr);
        if (program.IsTessarin())
            kv::classic::InstallClassicFrameLayer();
        app = std::make_unique<CTessarinApp>(program);
        app->SetCommandLine(std::move(args));
        return app->InitInstance();
    }
    void Stop()
    {
        if (app)
            app->ExitInstance();
        app.reset();
        CWnd::SetMainWnd(nullptr);
        variant.reset();
    }
    CMainFrame& Frame() { return *app->GetMainFrame(); }
    // Opens the pack file; with `list`, its list window too, which is then active.
    void OpenPack(bool list)
    {
        Ui().QueueFile(pack);
        Frame().ExecuteCommand(ID_FILE_OPEN);
        ASSERT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);
        if (list) {
            Frame().ExecuteCommand(ID_NEW_LIST_WINDOW);
            CMDIChildWnd* active = Frame().MDIGetActive();
            ASSERT_NE(active, nullptr);
            ASSERT_NE(dynamic_cast<CTessarinListView*>(active->GetActiveView()), nullptr);
        }
    }
    // Print Setup, answered with that paper and orientation.
    void PrintSetup(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation)
    {
        Ui().QueuePrintSetup([paper, orientation](QPrinter& printer) {
            printer.setPageSize(QPageSize(paper));
            printer.setPageOrientation(orientation);
            return true;
        });
        Frame().ExecuteCommand(ID_FILE_PRINT_SETUP);
        ASSERT_EQ(Ui().CountOf(Kind::PrintSetup), 1);
    }
    QString Pdf(const std::string& name) const { return QString::fromStdString(folder + "/" + name); }

    std::string folder, pack;
    std::unique_ptr<kvtest::TestDesktop> desktop;
    std::unique_ptr<kv::ScopedProgramVariant> variant;
    std::unique_ptr<CTessarinApp> app;
};

enum class Command { Print, Direct, PreviewPrint };

TEST_F(AppPrinter, PrintSetupsPaperAndOrientationReachThePrintedPages)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer: Print Direct would print on it";
    struct Case
    {
        const kv::ProgramVariant& program;
        bool list;
        Command command;
    };
    // Tessarin has no Quick Print and no preview among its commands.
    const Case cases[] = {
        {kv::ProgramVariant::Corvane(), false, Command::Print},
        {kv::ProgramVariant::Corvane(), false, Command::Direct},
        {kv::ProgramVariant::Corvane(), false, Command::PreviewPrint},
        {kv::ProgramVariant::Corvane(), true, Command::Print},
        {kv::ProgramVariant::Corvane(), true, Command::Direct},
        {kv::ProgramVariant::Corvane(), true, Command::PreviewPrint},
        {kv::ProgramVariant::Tessarin(), false, Command::Print},
        {kv::ProgramVariant::Tessarin(), true, Command::Print},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = std::string(c.program.ProgramName()) + (c.list ? "-list-" : "-diagram-") +
                                 std::to_string(int(c.command));
        SCOPED_TRACE(name);
        Ui().Clear();
        ASSERT_TRUE(Start(c.program));
        OpenPack(c.list);
        // A5 upright: neither the landscape A4 a print starts with here nor
        // anything a printer would choose by itself.
        PrintSetup(QPageSize::A5, QPageLayout::Portrait);

        const QString pdf = Pdf("setup-" + std::to_string(++n) + ".pdf");
        QPageLayout shown;
        switch (c.command) {
        case Command::Print:
            Ui().QueueModal(PrintDialogToFile(pdf, &shown));
            Frame().ExecuteCommand(ID_FILE_PRINT);
            EXPECT_EQ(shown.pageSize().id(), QPageSize::A5) << "the print dialog shows the paper";
            EXPECT_EQ(shown.orientation(), QPageLayout::Portrait);
            break;
        case Command::Direct:
            Ui().QueueFile(pdf.toStdString());
            Frame().ExecuteCommand(ID_FILE_PRINT_DIRECT);
            EXPECT_EQ(Ui().CountOf(Kind::FilePrompt), 2) << "the pack's and the PDF file's";
            break;
        case Command::PreviewPrint: {
            bool upright = false;
            Ui().QueueModal([&upright](QDialog& d) {
                auto& preview = dynamic_cast<ViewPrinting::CPrintPreviewDlg&>(d);
                upright = preview.Action("portrait")->isChecked();
                preview.Action("print")->trigger();
                return preview.result();
            });
            Ui().QueueModal(PrintDialogToFile(pdf));
            Frame().ExecuteCommand(ID_FILE_PRINT_PREVIEW);
            EXPECT_TRUE(upright) << "the preview shows the upright page";
            break;
        }
        }
        const PdfPages printed = ReadPdf(pdf);
        ASSERT_GT(printed.count, 0) << "nothing printed";
        EXPECT_TRUE(SamePage(printed.size, Points(QPageSize::A5, QPageLayout::Portrait)));
        EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 0);
        Stop();
    }
}

// What the print dialog chose stays as the framework keeps it: its printer
// and page for the following prints; its page range and its output file
// for that print only, so Print Direct asks for a file again instead of
// writing over the one printed before.
TEST_F(AppPrinter, APrintDialogsPageStaysItsPagesAndFileDoNot)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer: Print Direct would print on it";
    ASSERT_TRUE(Start(kv::ProgramVariant::Corvane()));
    OpenPack(true);
    const QString first = Pdf("dialog.pdf"), second = Pdf("direct.pdf");
    Ui().QueueModal([&](QDialog& d) {
        QPrinter* printer = dynamic_cast<QPrintDialog&>(d).printer();
        printer->setPageSize(QPageSize(QPageSize::A3));
        printer->setPageOrientation(QPageLayout::Portrait);
        return PrintDialogToFile(first, nullptr, 2, 2)(d);
    });
    Frame().ExecuteCommand(ID_FILE_PRINT);
    const PdfPages dialogPrint = ReadPdf(first);
    ASSERT_EQ(dialogPrint.count, 1) << "page 2 only";
    const QByteArray firstBytes = [&] {
        QFile f(first);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    Ui().QueueFile(second.toStdString());
    Frame().ExecuteCommand(ID_FILE_PRINT_DIRECT);
    const auto prompts = Ui().EventsOf(Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 2u) << "the pack's and the PDF file's";
    const PdfPages directPrint = ReadPdf(second);
    EXPECT_GT(directPrint.count, 1) << "every page";
    EXPECT_TRUE(SamePage(directPrint.size, Points(QPageSize::A3, QPageLayout::Portrait)));
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), firstBytes) << "the dialog's file is left alone";
}

// The desktop's "print to": the pack is printed on the printer named, with
// that printer's paper, or on none at all.
TEST_F(AppPrinter, PrintToPrintsOnTheNamedPrinterOrNowhere)
{
    const QString office = Pdf("office-laser.pdf");
    // A printer with US paper; its output lands in a PDF file.
    CWinApp::SetPrinterLookup([office](const std::string& name, QPrinter& printer) {
        if (name != "Office Laser")
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(office);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        return true;
    });
    for (const kv::ProgramVariant* program : {&kv::ProgramVariant::Corvane(), &kv::ProgramVariant::Tessarin()}) {
        SCOPED_TRACE(program->ProgramName());
        QFile::remove(office);
        Ui().Clear();
        EXPECT_FALSE(Start(*program, {"-pt", pack, "Office Laser", "laser driver", "usb:1"}));
        const PdfPages printed = ReadPdf(office);
        EXPECT_EQ(printed.count, 1);
        EXPECT_TRUE(SamePage(printed.size, Points(QPageSize::Letter, QPageLayout::Landscape)));
        EXPECT_EQ(Ui().CountOf(Kind::FilePrompt), 0) << "no other printer asked for";
        EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 0);

        QFile::remove(office);
        Ui().Clear();
        EXPECT_FALSE(Start(*program, {"-pt", pack, "Nowhere", "driver", "port"}));
        EXPECT_FALSE(QFile::exists(office));
        EXPECT_EQ(Ui().CountOf(Kind::FilePrompt), 0) << "no other printer in its place";
        const auto boxes = Ui().EventsOf(Kind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Could not start print job.");
        Stop();
    }
}

} // namespace

// Quick Print without a printer proposes a PDF named after the document's
// title: a file's extension gives way to ".pdf", the rest of the title stays
// whole (the bracket of a replayed pack's "[rec2.lad]" was cut open at its
// dot), and what a file name cannot hold becomes '_'.
TEST(QuickPrintName, TheTitleMakesASoundFileName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Morning charge.ak1", "Morning charge.pdf"},
        {"Graph Pack3 (10) [rec2.lad]", "Graph Pack3 (10) [rec2.lad].pdf"},
        {"Graph Pack1 (2) [Offline] [Pack 12.ak1]", "Graph Pack1 (2) [Offline] [Pack 12.ak1].pdf"},
        {"Graph Pack2 (7) [Online]", "Graph Pack2 (7) [Online].pdf"},
        {"/home/user/packs/Morning charge.ak1", "Morning charge.pdf"},
        {"C:\\packs\\Evening.lad", "Evening.pdf"},
        {"Graph Pack1 NiMH 1.2V/4 (3) [Online]", "Graph Pack1 NiMH 1.2V_4 (3) [Online].pdf"},
        {"Pack: \"A\" <1>? *|", "Pack_ _A_ _1__ __.pdf"},
        {"Cell 1.5V", "Cell 1.5V.pdf"},
        {"", "Print.pdf"},
        {"...", "Print.pdf"},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(ViewPrinting::PdfNameFor(title), name) << '"' << title << '"';
}
