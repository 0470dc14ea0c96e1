#pragma once
// Printing the view of the active child window, and its preview. The
// application's printer is made on first use from the provider's default
// printer; without any printer it prints to a PDF file chosen in the print
// dialog, so printing is never unavailable for want of a printer (a
// provider that reports an error makes it so). The default printer is asked
// again whenever the print commands are enabled.
//
// A view paints a page in its own screen units: the page's size in screen
// pixels, scaled onto the paper; no window is resized. A view that relies
// on raster operations is composed into an image at the printer's
// resolution (at most 300 dpi) and printed as that image.
#include "DocView.h"
#include "LegacyPrintable.h"

#include <QRect>

#include <memory>
#include <string>

class QPainter;
class QPrinter;

namespace legacy {

enum PrintCommand : UINT {
    CM_FILE_PRINT = 24337,
    CM_FILE_PRINT_SETUP = 24338,
    CM_FILE_PRINT_PREVIEW = 24340,
};

struct TPrinterInfo {
    bool error = false;       // no printer can be used at all
    std::string name;         // the printer's name ("" for the PDF printer)
    bool toFile = false;      // prints to a PDF file
};

// Where the printers come from (tests install their own).
class TPrinterProvider {
public:
    virtual ~TPrinterProvider() = default;
    // The system's default printer, or printing to a file when there is none.
    virtual TPrinterInfo DefaultPrinter();
};
TPrinterProvider& PrinterProvider();
// Installs a provider (not owned); null restores the system's.
void SetPrinterProvider(TPrinterProvider* provider);

// The page range of the print dialog and the printout.
struct TPrintSetup {
    int fromPage = 1, toPage = 1, minPage = 1, maxPage = 1;
};

class TPrinter {
public:
    explicit TPrinter(const TPrinterInfo& info);
    ~TPrinter();
    QPrinter& Device() { return *m_printer; }
    const TPrinterInfo& Info() const { return m_info; }
    bool HasError() const { return m_info.error; }
    TPrintSetup& Setup() { return m_setup; }
    // The printable area in printer pixels and the printer's resolution.
    QRect PageRect() const;
    int Resolution() const;

private:
    TPrinterInfo m_info;
    std::unique_ptr<QPrinter> m_printer;
    TPrintSetup m_setup;
};

// Raised while a print job or a preview runs: the views paint for a printer.
int PrintCounter();

// The screen's logical resolution.
int ScreenDpi();

// Prints one view.
class TApxPrintout {
public:
    TApxPrintout(std::string title, TPrintable* window, TPrinter& printer);
    const std::string& Title() const { return m_title; }
    // Minimum and maximum page of the print dialog.
    void GetDialogInfo(int& minPage, int& maxPage) const;
    bool HasPage(int page) const;
    // Page `page` of a device page of `devicePage` pixels at `dpi` (the
    // printer's), drawn into `target` of the painter (the device page
    // itself, or a smaller picture of it); the page count the painting gives.
    int PrintPage(QPainter& dc, int page, const QRect& target, QSize devicePage, int dpi);

private:
    std::string m_title;
    TPrintable* m_window;
    TPrinter& m_printer;
};

// The print commands of the MDI client: Print, Print Setup, Print Preview,
// with the application's printer.
class TMirelPrinting {
public:
    explicit TMirelPrinting(CMDIFrameWnd& frame);
    ~TMirelPrinting();

    // Registers the commands and their enablers on the target (the frame).
    void RegisterCommands(CCmdTarget& target);
    // Makes the printer when there is none, or anew when the default
    // printer changed; true when printing is possible.
    bool PrinterReady();
    bool CommandsEnabled();
    TPrinter* GetPrinter() const { return m_printer.get(); }
    // The view of the active child window, when it prints.
    TPrintable* ActiveWindow() const;
    std::string ActiveTitle() const;

    bool Print();
    bool PrintSetup();
    void PrintPreview();

private:
    CMDIFrameWnd& m_frame;
    std::unique_ptr<TPrinter> m_printer;
};

} // namespace legacy
