#include "ViewPrinting.h"

#include "DocView.h"
#include "PrintPreview.h"
#include "UiServices.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <algorithm>

namespace ViewPrinting {

namespace {

// What the printer set-up keeps from one print to the next: the printer and
// its page. Page range and copies belong to one print.
void CopySetup(const QPrinter& from, QPrinter& to)
{
    if (from.outputFormat() == QPrinter::NativeFormat && !from.printerName().isEmpty())
        to.setPrinterName(from.printerName());
    to.setPageLayout(from.pageLayout());
    to.setColorMode(from.colorMode());
    to.setDuplex(from.duplex());
}

// A printer the pages can go to without asking where.
bool HasDestination(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty() && !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

} // namespace

std::unique_ptr<QPrinter> NewPrinter(int pages)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (CWinApp* app = AfxGetApp()) {
        const QPrinter& setup = app->GetPrinter();
        if (setup.outputFormat() == QPrinter::PdfFormat) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(setup.outputFileName());
        }
        CopySetup(setup, *printer);
    } else {
        // Diagrams and lists are wider than high.
        printer->setPageOrientation(QPageLayout::Landscape);
    }
    if (pages > 0)
        printer->setFromTo(1, pages);
    return printer;
}

bool RunPrintDialog(QPrinter& printer, int pages, QWidget* parent)
{
    {
        // Gone before the pages are printed: its file field watches the
        // folder of the file being written and would look at it anew after
        // every page.
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        if (pages > 0)
            dialog.setMinMax(1, pages);
        if (kv::Ui().RunModal(dialog) != QDialog::Accepted)
            return false;
    }
    if (CWinApp* app = AfxGetApp())
        CopySetup(printer, app->GetPrinter());
    return true;
}

void WithDialog(QWidget* parent, int pages, const PrintFunction& print)
{
    const std::unique_ptr<QPrinter> printer = NewPrinter(pages);
    if (RunPrintDialog(*printer, pages, parent))
        print(*printer);
}

std::string PdfNameFor(const std::string& documentTitle)
{
    QString name = QString::fromStdString(documentTitle).trimmed();
    // A title that is a path (the full path shown as the title) proposes
    // its file's name.
    static const QRegularExpression path(QStringLiteral("^([A-Za-z]:)?[\\\\/]"));
    if (path.match(name).hasMatch())
        name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    // Only a file's own extension goes: the title of a pack replayed from a
    // file ends in "[rec2.lad]", whose bracket stays.
    static const QRegularExpression extension(QStringLiteral("\\.[A-Za-z][A-Za-z0-9]{0,3}$"));
    const QRegularExpressionMatch found = extension.match(name);
    if (found.hasMatch() && found.capturedStart() > 0)
        name.truncate(found.capturedStart());
    for (QChar& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u'_';
    name = name.trimmed();
    while (name.endsWith(u'.'))
        name.chop(1);
    return (name.trimmed().isEmpty() ? QStringLiteral("Print") : name.trimmed()).toStdString() + ".pdf";
}

void Direct(int pages, const PrintFunction& print, const std::string& documentTitle)
{
    const std::unique_ptr<QPrinter> printer = NewPrinter(pages);
    if (!HasDestination(*printer)) {
        kv::FilePromptRequest request;
        request.open = false;
        request.title = "Print to PDF";
        request.fileName = PdfNameFor(documentTitle);
        request.filters = {{"PDF Files (*.pdf)", "*.pdf"}};
        request.defaultExtension = ".pdf";
        request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
        if (!kv::Ui().PromptFile(request))
            return;
        const QPageLayout page = printer->pageLayout();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageLayout(page);
        printer->setOutputFileName(QString::fromStdString(request.fileName));
    }
    print(*printer);
}

void Preview(QWidget* parent, PageSource& source, const PrintFunction& print)
{
    const std::unique_ptr<QPrinter> printer = NewPrinter(0);
    CPrintPreviewDlg dialog(*printer, source, print, parent);
    kv::Ui().RunModal(dialog);
}

void Preview(QWidget* parent, int pages, const PrintFunction& print)
{
    const std::unique_ptr<QPrinter> printer = NewPrinter(pages);
    QPrintPreviewDialog dialog(printer.get(), parent);
    dialog.setObjectName(QStringLiteral("PrintPreviewDialog"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&print](QPrinter* target) { print(*target); });
    kv::Ui().RunModal(dialog);
}

} // namespace ViewPrinting
