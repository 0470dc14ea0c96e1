#pragma once
// The print preview: one or two pages of the printout in a window of its
// own, with a bar to page back and forward, to show one or two pages, to
// print and to end the preview. The main window hides meanwhile and takes
// the preview's place and size afterwards (a maximised one comes back
// maximised).
#include "LegacyPrinting.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QToolBar;
class QAction;

namespace legacy {

class TPreviewPage : public QWidget {
    Q_OBJECT
public:
    TPreviewPage(QWidget* parent, TApxPrintout& printout, TPrinter& printer);
    // 0 shows an empty page.
    void SetPageNumber(int page);
    int PageNumber() const { return m_page; }
    // The page as it is painted now.
    QImage Render() const;
    // The page count the last painting gave.
    int PaintedPages() const { return m_pages; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TApxPrintout& m_printout;
    TPrinter& m_printer;
    int m_page = 1;
    mutable int m_pages = 1;
};

class TApxPreviewWin : public QDialog {
    Q_OBJECT
public:
    enum Command : int {
        CM_PREV_PAGE = 24500,
        CM_NEXT_PAGE = 24501,
        CM_ONE_PAGE = 24502,
        CM_TWO_PAGES = 24503,
        CM_PAGE_TEXT = 24504,
        CM_DONE = 24505,
    };

    // mainCaption: the main window's caption; printing: the commands that print.
    TApxPreviewWin(const QString& mainCaption, TPrinter& printer, TPrintable* window, TMirelPrinting* printing);
    ~TApxPreviewWin() override;

    void PageBack();
    void PageForward();
    void OnePage();
    void TwoPages();
    void Done();
    bool IsEnabled(int command) const;
    QString StatusText() const;
    int FromPage() const { return m_from; }
    int ToPage() const { return m_to; }
    TPreviewPage* Page(int n) const { return n == 1 ? m_page1 : m_page2; }
    QAction* Action(int command) const;
    // Enables the bar's buttons by their rules.
    void UpdateBar();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void LayoutPages();
    void ShowPages();
    int MaxPage() const;

    TPrinter& m_printer;
    TPrintable* m_window;
    TMirelPrinting* m_printing;
    TApxPrintout m_printout;
    QToolBar* m_bar = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_client = nullptr;
    TPreviewPage* m_page1 = nullptr;
    TPreviewPage* m_page2 = nullptr;
    int m_from = 1;
    int m_to = 1;
};

} // namespace legacy
