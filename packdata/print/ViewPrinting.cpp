#include "ViewPrinting.h"

#include "PrintPreview.h"
#include "UiServices.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace ViewPrinting {

namespace {
void Prepare(QPrinter& printer, int pages)
{
    // Diagrams and lists are wider than high.
    printer.setPageOrientation(QPageLayout::Landscape);
    if (pages > 0)
        printer.setFromTo(1, pages);
}
} // namespace

void WithDialog(QWidget* parent, int pages, const PrintFunction& print)
{
    QPrinter printer(QPrinter::HighResolution);
    Prepare(printer, pages);
    {
        // Gone before the pages are printed: its file field watches the
        // folder of the file being written and would look at it anew after
        // every page.
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        if (pages > 0)
            dialog.setMinMax(1, pages);
        if (kv::Ui().RunModal(dialog) != QDialog::Accepted)
            return;
    }
    print(printer);
}

void Direct(int pages, const PrintFunction& print, const std::string& documentTitle)
{
    QPrinter printer(QPrinter::HighResolution);
    Prepare(printer, pages);
    if (QPrinterInfo::defaultPrinter().isNull()) {
        kv::FilePromptRequest request;
        request.open = false;
        request.title = "Print to PDF";
        const QString base = QFileInfo(QString::fromStdString(documentTitle)).completeBaseName();
        request.fileName = (base.isEmpty() ? QStringLiteral("Print") : base).toStdString() + ".pdf";
        request.filters = {{"PDF Files (*.pdf)", "*.pdf"}};
        request.defaultExtension = ".pdf";
        request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
        if (!kv::Ui().PromptFile(request))
            return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(request.fileName));
    }
    print(printer);
}

void Preview(QWidget* parent, PageSource& source, const PrintFunction& print)
{
    QPrinter printer(QPrinter::HighResolution);
    Prepare(printer, 0);
    CPrintPreviewDlg dialog(printer, source, print, parent);
    kv::Ui().RunModal(dialog);
}

void Preview(QWidget* parent, int pages, const PrintFunction& print)
{
    QPrinter printer(QPrinter::HighResolution);
    Prepare(printer, pages);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintPreviewDialog"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&print](QPrinter* target) { print(*target); });
    kv::Ui().RunModal(dialog);
}

} // namespace ViewPrinting
