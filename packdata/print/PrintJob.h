#pragma once
// Printing the pages of a print-out on a printer that is set up, with a
// progress window (the document, where it goes, the page being printed, a
// bar and Cancel), as the framework's printing has it for every job.
//
// The pages are painted one after the other on the UI thread; between two
// pages the progress window takes its clicks. While it is shown it is modal
// to the whole program, so nothing else can change or close what is being
// printed.
//
// A job that is cancelled, or fails, leaves nothing half-done: a PDF file is
// written beside its target and put in its place only when it is complete
// (a file of that name stays as it was), and a job for a printer is not
// handed to the printing system.
#include <QDialog>
#include <QString>

#include <memory>
#include <string>

class PageSource;
class QLabel;
class QPrinter;
class QProgressBar;
class QPushButton;

namespace kv {
class PendingFile;
}

namespace ViewPrinting {

enum class PrintResult { Printed, Cancelled, Failed };

// Why a print failed when a file of it was to blame: the PDF file it was to
// write and the errno value of the step that failed (0 when the system did
// not say). Empty for a job that went to a printer.
struct PrintFailure
{
    QString file;
    int error = 0;
};

// The message of a print that failed: the program's own text, then, when a
// file was to blame, which file and why, in the words of the file errors the
// program reports elsewhere ("Disk full while accessing ...").
std::string FailureMessage(const std::string& text, const PrintFailure& failure);

class CPrintProgressWnd : public QDialog
{
public:
    explicit CPrintProgressWnd(QWidget* parent = nullptr);

    // The document's name and where the pages go ("on <printer>", "to <file>").
    void SetDocument(const QString& name, const QString& destination);
    // While the pages are planned.
    void ShowPreparing();
    // Page `page` of `count` is printed; the bar runs from `first` to `last`.
    void ShowPage(int page, int count, int first, int last);
    bool IsCancelled() const { return m_cancelled; }

    QLabel* PageLabel() const { return m_page; }
    QProgressBar* Bar() const { return m_bar; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    // Escape and the close box cancel the job; the job closes the window.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_document;
    QLabel* m_destination;
    QLabel* m_page;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    bool m_cancelled = false;
};

// The PDF file of a printer that prints to one: while it lives, the printer
// writes a pending file beside the file it names; Commit() puts that file in
// place when it is a whole PDF (Qt's PDF engine does not tell when its
// writes fail, as on a full disk), else it is dropped and the file of that
// name stays as it was. Does nothing for a printer that prints to a printer.
class PdfTarget
{
public:
    explicit PdfTarget(QPrinter& printer);
    ~PdfTarget();
    PdfTarget(const PdfTarget&) = delete;
    PdfTarget& operator=(const PdfTarget&) = delete;

    bool IsFile() const { return m_file != nullptr; }
    // False when the pending file could not be made: print nothing then.
    bool Ok() const;
    const QString& Target() const { return m_target; }

    // After the painting on the printer has ended.
    bool Commit();
    void Discard();
    // Why the file could not be made or put in place (an errno value), 0
    // while nothing failed or the system did not say.
    int Error() const { return m_error; }
    // What a failed job tells of this file (empty for a printer).
    PrintFailure Failure() const;

private:
    void Restore();

    QPrinter& m_printer;
    QString m_target;
    std::unique_ptr<kv::PendingFile> m_file;
    int m_error = 0;
};

// Plans the source's pages for the printer's page and prints them (all, or
// the printer's page range) with the progress window over `parent`. A job
// that failed fills `failure` when it is given.
PrintResult PrintPages(QPrinter& printer, PageSource& source, const QString& documentName, QWidget* parent,
                       PrintFailure* failure = nullptr);

} // namespace ViewPrinting
