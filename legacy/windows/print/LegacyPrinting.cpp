/*
 * Connects the MDI frame's printable views to Qt printing: it chooses the printer, fills and runs
 * the print dialog, prints the chosen pages and runs the preview. The printer comes from a
 * replaceable provider, and TMirelPrinting keeps one TPrinter that it rebuilds only when the
 * provider's default printer changes. TApxPrintout paints one page by converting the device page
 * into the view's screen units and scaling a painter or an image back onto the target, and it
 * returns the page count the painting found. Print and the preview both store that count in the
 * setup's maxPage, which HasPage and the preview's paging read.
 */
#include "LegacyPrinting.h"

#include "LegacyMessages.h"
#include "LegacyPreview.h"
#include "LegacyWindowPlace.h"
#include "PrintJob.h"
#include "UiServices.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace legacy {

namespace {

// The system provider is used unless SetPrinterProvider has installed another one.
TPrinterProvider SystemProvider;
TPrinterProvider* InstalledProvider = nullptr;
// Raised by a CounterScope for as long as Print or PrintPreview runs, so PrintCounter is above
// zero while either is in progress.
int Counter = 0;

struct CounterScope {
    CounterScope() { ++Counter; }
    ~CounterScope() { --Counter; }
};

// Rounds to the nearest value and gives 0 for a zero divisor, e.g. MulDiv(4800, 96, 600) = 768.
int MulDiv(int a, int b, int c)
{
    return c == 0 ? 0 : int(std::lround(double(a) * b / c));
}

} // namespace

TPrinterInfo TPrinterProvider::DefaultPrinter()
{
    TPrinterInfo info;
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // With no default printer, output goes to a file.
    if (printer.isNull()) {
        info.toFile = true;
    } else {
        info.name = printer.printerName().toStdString();
    }
    return info;
}

TPrinterProvider& PrinterProvider()
{
    return InstalledProvider ? *InstalledProvider : SystemProvider;
}

void SetPrinterProvider(TPrinterProvider* provider)
{
    // Passing null goes back to the system provider.
    InstalledProvider = provider;
}

int PrintCounter()
{
    return Counter;
}

int ScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? int(std::lround(screen->logicalDotsPerInchY())) : 0;
    // Falls back to 96 when there is no screen or its DPI rounds to 0.
    return dpi > 0 ? dpi : 96;
}

// ---- printer --------------------------------------------------------------------------

TPrinter::TPrinter(const TPrinterInfo& info) : m_info(info), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // Output to a file, or to a printer with no name, becomes a PDF named Tessarin.pdf in the home
    // folder.
    if (info.toFile || info.name.empty()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(QDir::home().filePath(QStringLiteral("Tessarin.pdf")));
    } else {
        m_printer->setPrinterName(QString::fromStdString(info.name));
    }
}

TPrinter::~TPrinter() = default;

QRect TPrinter::PageRect() const
{
    // The printable area in device pixels, within the page layout's margins.
    return m_printer->pageLayout().paintRectPixels(m_printer->resolution());
}

int TPrinter::Resolution() const
{
    return m_printer->resolution();
}

// ---- printout -------------------------------------------------------------------------

TApxPrintout::TApxPrintout(std::string title, TPrintable* window, TPrinter& printer)
    : m_title(std::move(title)), m_window(window), m_printer(printer)
{
}

void TApxPrintout::GetDialogInfo(int& minPage, int& maxPage) const
{
    minPage = 1;
    // The view counts pages from the printable height and resolution; the result is at least 1,
    // and 1 when there is no view.
    maxPage = m_window ? std::max(1, m_window->DialogPageCount(m_printer.PageRect().height(), m_printer.Resolution()))
                       : 1;
}

bool TApxPrintout::HasPage(int page) const
{
    // Reads the setup's bounds, which Print and the preview keep updated with the painted count.
    return page >= m_printer.Setup().minPage && page <= m_printer.Setup().maxPage;
}

int TApxPrintout::PrintPage(QPainter& dc, int page, const QRect& target, QSize devicePage, int dpi)
{
    // With nothing to paint the result is 1, so callers never set maxPage below one.
    if (!m_window || target.isEmpty() || devicePage.isEmpty() || dpi <= 0)
        return 1;
    TPrintSetup& setup = m_printer.Setup();
    const int from = setup.fromPage, to = setup.toPage;
    // For the painting's duration the setup's range is narrowed to this one page; it is restored
    // before returning.
    setup.fromPage = setup.toPage = page;
    // The page in the screen pixels of the view's own painting.
    const int screen = ScreenDpi();
    // The device page in screen pixels, e.g. 4800x6600 at 600 dpi on a 96 dpi screen gives
    // 768x1056.
    const QSize logical(std::max(1, MulDiv(devicePage.width(), screen, dpi)),
                        std::max(1, MulDiv(devicePage.height(), screen, dpi)));
    int pages = 1;
    if (m_window->PrintsAsImage()) {
        // An image is drawn at no more than 300 dpi and no larger than the target: at 600 dpi that
        // is 2400x3300, and a preview widget makes it smaller still.
        const int imageDpi = std::min(dpi, 300);
        const QSize full(std::max(1, MulDiv(devicePage.width(), imageDpi, dpi)),
                         std::max(1, MulDiv(devicePage.height(), imageDpi, dpi)));
        QImage image(full.boundedTo(target.size()), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.scale(double(image.width()) / logical.width(), double(image.height()) / logical.height());
            pages = m_window->PaintPage(p, logical, page);
        }
        dc.drawImage(target, image);
    } else {
        dc.save();
        dc.translate(target.topLeft());
        // The painter is moved to the target's corner and scaled from screen units to the target;
        // save and restore leave its transform as it was for the next page.
        dc.scale(double(target.width()) / logical.width(), double(target.height()) / logical.height());
        pages = m_window->PaintPage(dc, logical, page);
        dc.restore();
    }
    setup.fromPage = from;
    setup.toPage = to;
    return pages;
}

// ---- commands -------------------------------------------------------------------------

TMirelPrinting::TMirelPrinting(CMDIFrameWnd& frame) : m_frame(frame) {}

TMirelPrinting::~TMirelPrinting() = default;

void TMirelPrinting::RegisterCommands(CCmdTarget& target)
{
    target.OnCommandId(CM_FILE_PRINT, [this] { Print(); });
    target.OnCommandId(CM_FILE_PRINT_SETUP, [this] { PrintSetup(); });
    target.OnCommandId(CM_FILE_PRINT_PREVIEW, [this] { PrintPreview(); });
    // All three commands are enabled by the same rule.
    for (UINT id : {CM_FILE_PRINT, CM_FILE_PRINT_SETUP, CM_FILE_PRINT_PREVIEW})
        target.OnUpdateCommandId(id, [this](CCmdUI* ui) { ui->Enable(CommandsEnabled()); });
}

bool TMirelPrinting::PrinterReady()
{
    const TPrinterInfo info = PrinterProvider().DefaultPrinter();
    // The printer is rebuilt only when the default printer's name, file output or error state
    // changed, so settings made in print setup stay on the existing device.
    if (!m_printer || m_printer->Info().name != info.name || m_printer->Info().toFile != info.toFile
        || m_printer->Info().error != info.error)
        m_printer = std::make_unique<TPrinter>(info);
    return !m_printer->HasError();
}

bool TMirelPrinting::CommandsEnabled()
{
    const bool ready = PrinterReady();
    // PrinterReady runs first, so the printer is refreshed even when no child window is active.
    return ready && m_frame.MDIGetActive() != nullptr;
}

TPrintable* TMirelPrinting::ActiveWindow() const
{
    CMDIChildWnd* child = m_frame.MDIGetActive();
    // A view that does not derive from TPrintable gives null, and Print and PrintPreview then do
    // nothing.
    return child ? dynamic_cast<TPrintable*>(child->GetActiveView()) : nullptr;
}

std::string TMirelPrinting::ActiveTitle() const
{
    CMDIChildWnd* child = m_frame.MDIGetActive();
    CDocument* doc = child ? child->GetActiveDocument() : nullptr;
    const std::string title = doc ? doc->GetTitle() : std::string();
    return title.empty() ? std::string("Document") : title;
}

bool TMirelPrinting::Print()
{
    if (!PrinterReady())
        return false;
    TPrintable* window = ActiveWindow();
    if (!window)
        return false;
    TApxPrintout printout(ActiveTitle(), window, *m_printer);
    CounterScope counter;
    QPrinter& device = m_printer->Device();
    device.setDocName(QString::fromLocal8Bit(printout.Title().c_str()));
    int minPage = 1, maxPage = 1;
    // The dialog's range is stored in the setup before printing, because HasPage checks pages
    // against it.
    printout.GetDialogInfo(minPage, maxPage);
    TPrintSetup& setup = m_printer->Setup();
    setup.minPage = minPage;
    setup.maxPage = maxPage;
    QPrintDialog dialog(&device, m_frame.GetWidget());
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setMinMax(minPage, maxPage);
    dialog.setFromTo(minPage, maxPage);
    if (kv::Ui().RunModal(dialog) != QDialog::Accepted)
        return false;
    int first = minPage, last = maxPage;
    // Counts as a chosen range only when a page range with a positive first page was picked; a
    // toPage of 0 means to the end. A range of 3..20 for 10 pages becomes 3..10.
    const bool chosenRange = device.printRange() == QPrinter::PageRange && device.fromPage() > 0;
    if (chosenRange) {
        first = std::max(minPage, device.fromPage());
        last = std::min(maxPage, device.toPage() > 0 ? device.toPage() : maxPage);
    }
    // A PDF file of that name is replaced only by a whole print-out.
    ViewPrinting::PdfTarget pdf(device);
    QPainter painter;
    // The painter is started only if the PDF target is ready.
    bool ok = pdf.Ok() && painter.begin(&device);
    if (ok) {
        // The target starts at the origin and has the device page's size, so the only scaling is
        // the conversion to and from screen units.
        const QRect page(QPoint(0, 0), m_printer->PageRect().size());
        for (int n = first; n <= last && printout.HasPage(n); ++n) {
            // A new page is started before each page after the first; if that fails, the run stops
            // and counts as failed.
            if (n > first && !device.newPage()) {
                ok = false;
                break;
            }
            // The dialog counts a list's pages at the printer's resolution,
            // but a page is painted at its size in screen units and holds
            // fewer lines: the painting tells how many pages the window
            // really fills, and a job of all pages prints all of them.
            setup.maxPage = std::max(1, printout.PrintPage(painter, n, page, page.size(), device.resolution()));
            // If the dialog counted 10 pages and the painting reports 7, a print of all pages ends
            // at 7. A chosen range keeps its last page, but HasPage stops the loop beyond maxPage.
            if (!chosenRange)
                last = setup.maxPage;
        }
        // end() is called first, so the painter is always ended even after a failure.
        ok = painter.end() && ok;
    }
    // Only a successful run commits the PDF; any failure discards it.
    if (ok)
        ok = pdf.Commit();
    else
        pdf.Discard();
    if (!ok)
        legacy::MessageBox(ViewPrinting::FailureMessage("The document could not be printed.", pdf.Failure()), "Tessarin",
                           MB_OK | MB_ICONEXCLAMATION);
    return ok;
}

bool TMirelPrinting::PrintSetup()
{
    if (!PrinterReady())
        return false;
    // The setup dialog works on the same device that Print uses later.
    return kv::Ui().PrintSetup(m_printer->Device());
}

void TMirelPrinting::PrintPreview()
{
    if (!PrinterReady())
        return;
    TPrintable* window = ActiveWindow();
    if (!window)
        return;
    CounterScope counter;
    QWidget* main = m_frame.GetWidget();
    TApxPreviewWin preview(main ? main->windowTitle() : QString(), *m_printer, window, this);
    // The maximised state is read before the main window is hidden.
    const bool maximised = main && main->isMaximized();
    if (main) {
        // The preview's frame takes the main window's, on the screen (in
        // place of a maximised window a frame around its client area would
        // reach past the screen).
        const QRect frame = main->frameGeometry();
        PlaceWindowByFrame(&preview, StoredFrameOnScreen(frame.x(), frame.y(), frame.width(), frame.height()));
        preview.show();
        main->hide();
    }
    // Blocks until the preview ends through Done.
    kv::Ui().RunModal(preview);
    if (main) {
        if (maximised) {
            // Shown normally at the preview's size, a maximised window stays
            // maximised for the window manager while the program takes it for
            // a normal one, and stores it so; it comes back maximised.
            main->showMaximized();
        } else {
            // A main window that was not maximised takes the preview's geometry, so moving or
            // resizing the preview carries over to it.
            main->setGeometry(preview.geometry());
            main->showNormal();
        }
    }
    // The preview is hidden before it goes out of scope.
    preview.hide();
}

} // namespace legacy
