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

class PageSource;
class QLabel;
class QPrinter;
class QProgressBar;
class QPushButton;

namespace ViewPrinting {

enum class PrintResult { Printed, Cancelled, Failed };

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

// Plans the source's pages for the printer's page and prints them (all, or
// the printer's page range) with the progress window over `parent`.
PrintResult PrintPages(QPrinter& printer, PageSource& source, const QString& documentName, QWidget* parent);

} // namespace ViewPrinting
