#pragma once
// The three print commands of a view (print with the dialog, print to the
// default printer, print preview), on a landscape page. Dialogs run through
// the UI seam, so tests script them and nothing blocks.
#include <functional>
#include <string>

class PageSource;
class QPrinter;
class QWidget;

namespace ViewPrinting {

// Prints on a printer that is set up; false when it failed (and was reported).
using PrintFunction = std::function<bool(QPrinter&)>;

// pages: the pages the print dialog offers, 0 when the view does not know them.
void WithDialog(QWidget* parent, int pages, const PrintFunction& print);
// Prints on the default printer without a dialog. A machine without a printer
// prints to a PDF file the user names (documentTitle proposes its name), so the
// command never ends in a printer error for want of a printer.
void Direct(int pages, const PrintFunction& print, const std::string& documentTitle = {});
// The preview of the source's pages, drawn as they come into view; its Print
// command prints through `print`.
void Preview(QWidget* parent, PageSource& source, const PrintFunction& print);
// The framework's preview of what `print` prints: every page is painted
// before the first shows. For print-outs of a few pages that have no source.
void Preview(QWidget* parent, int pages, const PrintFunction& print);

} // namespace ViewPrinting
