#pragma once
// The pages of a print-out, planned once for a page and then painted one at
// a time, in any order and as often as asked: printing paints them in order
// onto the printer, the preview only those it shows, when it shows them.
// Nothing is kept per page, so a print-out of thousands of pages costs no
// more memory than one page.
#include <QSizeF>

class QPainter;

class PageSource
{
public:
    virtual ~PageSource() = default;

    // Plans the pages for a paint area of `area` device pixels on a device
    // of `dpi` dots per inch and returns how many there are (at least 1).
    virtual int Plan(const QSizeF& area, int dpi) = 0;
    // Paints page `index` (0-based) of the last plan. The painter's origin
    // is the paint area's top-left corner and one unit is one device pixel
    // of the plan; the painter may scale that further (the preview does).
    virtual void PaintPage(QPainter& painter, int index) = 0;
    // Around a run of painted pages: a view that lays itself out for the
    // page takes its screen layout back at the end.
    virtual void BeginPainting() {}
    virtual void EndPainting() {}
    // False once what the pages show is gone (its window was closed); a
    // print in progress then stops as if cancelled.
    virtual bool IsAvailable() const { return true; }
};
