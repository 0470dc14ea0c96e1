#pragma once
// The three print commands of a view (print with the dialog, print to the
// default printer, print preview). Every print starts from the application's
// printer (the printer and page Print Setup chose, the printer a print-to
// start named). Dialogs run through the UI seam, so tests script them and
// nothing blocks.
#include <functional>
#include <memory>
#include <string>

class PageSource;
class QPrinter;
class QWidget;

namespace ViewPrinting {

// Prints on a printer that is set up; false when it failed (and was reported).
using PrintFunction = std::function<bool(QPrinter&)>;

// A printer for one print, set up as the application's printer is (landscape
// pages when there is no application). pages: the pages a print dialog
// offers, 0 when the view does not know them.
std::unique_ptr<QPrinter> NewPrinter(int pages);
// The print dialog on a printer of NewPrinter; true on OK. The printer and
// the page chosen there become the application's for the following prints,
// as the framework keeps them; the pages and copies are this print's only.
bool RunPrintDialog(QPrinter& printer, int pages, QWidget* parent);

void WithDialog(QWidget* parent, int pages, const PrintFunction& print);
// Prints on the application's printer without a dialog. A machine without a
// printer prints to a PDF file the user names (documentTitle proposes its
// name), so the command never ends in a printer error for want of a printer.
void Direct(int pages, const PrintFunction& print, const std::string& documentTitle = {});
// The PDF file name Direct proposes for a document's title: the title (the
// file name alone of a title that is a path, without its extension) with
// what a file name cannot hold replaced by '_', and ".pdf".
std::string PdfNameFor(const std::string& documentTitle);
// The preview of the source's pages, drawn as they come into view; its Print
// command prints through `print`.
void Preview(QWidget* parent, PageSource& source, const PrintFunction& print);
// The framework's preview of what `print` prints: every page is painted
// before the first shows. For print-outs of a few pages that have no source.
void Preview(QWidget* parent, int pages, const PrintFunction& print);

} // namespace ViewPrinting
