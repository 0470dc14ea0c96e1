#pragma once
// The print preview: the pages of a print-out one below the other, on the
// printer's paper at a chosen zoom, with the commands to page, zoom, turn
// the paper, set up the page and print.
//
// Pages are drawn when they come into view, one per turn of the event loop
// (the window answers at once however many pages there are), and only the
// pages in view and a few seen last are kept as pictures. A preview of
// thousands of pages therefore costs the time and memory of a few.
#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QTimer>

#include <functional>
#include <list>
#include <map>
#include <vector>

class PageSource;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;

namespace ViewPrinting {

// The pages in their scrolling area.
class CPreviewPages : public QAbstractScrollArea
{
public:
    enum class Fit { None, Width, Page };
    // The zoom is kept within these, as percent of the paper's real size.
    static constexpr double MinPercent = 10.0;
    static constexpr double MaxPercent = 300.0;
    // Pictures of pages out of view are kept while all pictures take no more.
    static constexpr qint64 CacheBytes = qint64(48) << 20;

    explicit CPreviewPages(QWidget* parent = nullptr);

    // The planned pages: `paper` and `paint` (the printable part of it) in
    // device pixels of a device of `dpi`. Pictures drawn so far are dropped.
    void SetPages(PageSource* source, int count, const QSizeF& paper, const QRectF& paint, int dpi);
    int PageCount() const { return m_count; }

    void SetFit(Fit fit);
    Fit GetFit() const { return m_fit; }
    // Percent of the paper's real size on the screen.
    void SetZoomPercent(double percent);
    double ZoomPercent() const;

    // 1-based: the page at the middle of the view.
    int CurrentPage() const;
    void GoToPage(int page);

    // The pages (0-based) wholly or partly in view.
    std::pair<int, int> PagesInView() const;
    // A page's picture as drawn for the present zoom; null while not drawn.
    QImage PagePicture(int index) const;
    // Pages drawn since the pages were set, in the order they were drawn.
    const std::vector<int>& DrawnPages() const { return m_drawn; }
    // True while pages in view wait to be drawn.
    bool IsDrawing() const { return m_timer.isActive(); }
    // Bytes the kept pictures take.
    qint64 PictureBytes() const;
    // The size of a page's picture in pixels of the screen.
    QSize PagePixels() const;
    // Pixels of the view per device pixel of the plan.
    double Scale() const { return m_factor; }

    // Told when the current page or the zoom changed.
    std::function<void()> onViewChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double FitFactor() const;
    void ApplyFit();
    void SetFactor(double factor);
    void UpdateScrollBars();
    QSize PageSize() const;   // in logical pixels of the view
    int Gap() const { return 10; }
    qint64 Pitch() const { return qint64(PageSize().height()) + Gap(); }
    QRect PageRect(int index) const;   // in viewport coordinates
    void DrawNext();
    void DropPictures();
    void Trim();

    PageSource* m_source = nullptr;
    int m_count = 0;
    QSizeF m_paper;
    QRectF m_paint;
    int m_dpi = 0;
    Fit m_fit = Fit::Page;
    double m_factor = 0.1;   // screen pixels per device pixel
    QTimer m_timer;
    struct Picture
    {
        QImage image;
        std::list<int>::iterator use;
    };
    std::map<int, Picture> m_pictures;
    std::list<int> m_uses;   // most recently used first
    std::vector<int> m_drawn;
};

// The preview window. Print asks for the printer as the Print command does,
// prints through `print` and closes the preview.
class CPrintPreviewDlg : public QDialog
{
public:
    using PrintFunction = std::function<bool(QPrinter&)>;

    CPrintPreviewDlg(QPrinter& printer, PageSource& source, PrintFunction print, QWidget* parent = nullptr);
    ~CPrintPreviewDlg() override;

    CPreviewPages* Pages() const { return m_pages; }
    // The tool bar's commands by name: "fitWidth", "fitPage", "zoomIn",
    // "zoomOut", "portrait", "landscape", "firstPage", "previousPage",
    // "nextPage", "lastPage", "pageSetup", "print".
    QAction* Action(const char* name) const;
    QLineEdit* PageField() const { return m_pageField; }
    QLabel* PageCountLabel() const { return m_pageCount; }
    QComboBox* ZoomField() const { return m_zoomField; }

private:
    void Plan();
    void UpdateControls();
    void OnPrint();
    void OnPageSetup();
    void SetOrientation(int orientation);

    QPrinter& m_printer;
    PageSource& m_source;
    PrintFunction m_print;
    CPreviewPages* m_pages;
    QLineEdit* m_pageField;
    QLabel* m_pageCount;
    QComboBox* m_zoomField;
};

} // namespace ViewPrinting
