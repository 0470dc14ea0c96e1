#pragma once
// What a view gives the printout: the page count the print dialog offers,
// and each page painted in the view's own screen units (the page's size in
// screen pixels), which the printout scales onto the paper. A view that
// relies on raster operations is printed as an image of its page.
#include <QSize>

class QPainter;

namespace legacy {

class TPrintable {
public:
    virtual ~TPrintable() = default;
    // The pages of the print dialog for a page of this height in printer
    // pixels at this resolution.
    virtual int DialogPageCount(int pageHeightPixels, int printerDpi) const
    {
        (void)pageHeightPixels;
        (void)printerDpi;
        return 1;
    }
    // Paints page `page` (1 on) of a page of `size` screen pixels and
    // returns the page count the painting gives (its last page).
    virtual int PaintPage(QPainter& dc, QSize size, int page) = 0;
    virtual bool PrintsAsImage() const { return false; }
};

} // namespace legacy
