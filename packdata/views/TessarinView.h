#pragma once
// The diagram window of a pack document: the header's two texts, one label
// per cell and the diagram with its axes. It draws into a backing image of
// its client size (new rows and the NOT-XOR cursor lines go straight into it,
// a paint copies it), routes mouse input to texts, diagram and axes, builds
// the cursor values for the cursor pane, carries the diagram, axis and text
// commands and prints one page with a header. The image lives only while
// some of the window shows: a hidden window, or one that other windows cover
// whole, gives it up and draws it anew from the records when it shows again,
// so a long session's hundreds of windows keep no pictures nobody sees.
#include "AkkuGraph.h"
#include "DiagramHost.h"
#include "DocView.h"
#include "MyText.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QSize>

#include <memory>
#include <vector>

class CTessarinDoc;
class QPrinter;
class QWidget;

// Commands of the diagram view (besides the diagram's, axes' and texts').
enum TessarinViewCommand : UINT {
    ID_VIEW_REDRAW = 32807,
    ID_ZOOM_IN = 32841,
    ID_ZOOM_OUT = 32842,
    ID_ZOOM_DIALOG = 32843,
    ID_MENU_TOP_TEXT = 32848,
    ID_MENU_BOTTOM_TEXT = 32849,
    ID_MENU_DIAGRAM = 32850,
    ID_MENU_TIME_AXIS = 32851,
    ID_MENU_Y1_AXIS = 32855,   // .. 32862 for Y8
    ID_MENU_Y8_AXIS = 32862
};

class CTessarinView : public CView, public CDiagramHost
{
public:
    static constexpr int CellLabelCount = 14;
    static constexpr QSize PrintLayoutSize{1058, 768};

    CTessarinView();
    ~CTessarinView() override;

    CTessarinDoc* GetDocument() const;
    void OnInitialUpdate() override;

    // The window (the frame docks or tabs it).
    QWidget* Widget() const;
    // Lays out and draws everything onto a device in logical units of `layout`.
    void OnDraw(QPainter& dc, QSize layout, bool screen = true);
    void RecalcLayout();
    // printHeaderBottom: on paper, where the print header's centred lines end.
    void LayoutItems(int cx, int cy, int printHeaderBottom = 0);
    // Feeds every row of the document into the diagram again.
    void RefeedAll();
    void OnRowAdded(int index);

    // Paints pending work into the backing image now (what a paint event does).
    void UpdateNow();
    const QImage& BackingImage() const { return m_backing; }
    // Gives up the backing image; the next paint draws everything anew.
    void ReleaseBacking();
    // Whether some of the window shows on the screen.
    bool IsExposed() const;
    // Whether the next paint draws everything anew.
    bool NeedsRepaint() const { return m_backingDirty; }
    QSize GetScreenLayoutSize() const { return m_screenLayout; }
    bool IsPrinting() const { return m_printing; }

    CAkkuGraph* GetGraph() const { return m_graph.get(); }
    CMyText* GetTopText() const { return m_topText.get(); }
    CMyText* GetBottomText() const { return m_bottomText.get(); }
    CMyText* GetCellLabel(int j) const;
    // 0 top text, 1 bottom text, 2.. cell label + 2.
    int GetSelectedText() const { return m_selectedText; }
    CMyText* GetSelectedTextItem() const;
    // 0 axis by axis, 1 record by record.
    int GetCurveDrawingMode() const { return m_drawingMode; }
    void SetCurveDrawingMode(int mode) { m_drawingMode = mode ? 1 : 0; }
    std::vector<CYAxisUnit>& GetUnits() { return m_units; }

    // Mouse input in logical units (the window converts its points).
    void OnMouseMove(QPoint point, bool leftDown);
    void OnLButtonDown(QPoint point);
    void OnLButtonUp(QPoint point);
    void OnLButtonDblClk(QPoint point);
    void OnRButtonUp(QPoint point);
    void OnMButtonDblClk(QPoint point);
    void OnContextMenu(QPoint point);
    QPoint DeviceToLogical(QPoint device) const;
    QPoint LogicalToDevice(QPoint logical) const;

    // The cursor values at a logical point for the cursor pane.
    void ShowCursorValues(QPoint point);

    // Printing: the print dialog (57607), the default printer (57608) and the
    // preview (57609); PrintTo prints one page to a printer that is set up,
    // with the progress window; false when cancelled or failed (a failure
    // is reported).
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    bool PrintTo(QPrinter& printer);
    // The page as an image of the given size (the printer's page at most 300 dpi).
    QImage RenderPrintPage(QSize pixels, const QDateTime& printTime);

    // CDiagramHost
    void Invalidate(bool erase = true) override;
    void InvalidateRect(const LRect& logical, bool erase) override;
    void SetCursorShape(Qt::CursorShape shape) override;
    bool CursorPaneVisible() const override;
    void SetCursorCaption(const QString* caption) override;
    void SetCursorInfo(const std::vector<CursorInfoRow>& rows, double timebaseSeconds) override;
    int PopupMenu(const MenuModel& menu, QPoint logical) override;
    void RouteCommand(int id) override;
    bool EditMinMax(double& low, double& high, double divisor) override;
    bool ChooseColor(COLORREF& color) override;
    bool EditCurveSelection(CCrvSelDlgXfer& record, int output) override;
    int EditRanges(int* rangeIndices, AxisDefinition* definitions, int quantities, int ranges, int output,
                   bool& asDefault) override;
    bool EditText(QString& text, int maxLength) override;

private:
    class Canvas;
    friend class Canvas;
    class CoverWatch;
    class PrintPage;

    void RegisterCommands();
    void RegisterNotifications();
    void OnSize(int cx, int cy);
    void PaintBacking();
    void DrawCurves(QPainter& dc);
    // Draws onto the backing image with the screen mapping; null without one.
    std::unique_ptr<QPainter> BackingPainter();
    int HitTextItem(QPoint point) const;
    std::vector<CMyText*> TextItems() const;
    void SendRedrawToViews();
    void OnBeginPrinting();
    void OnEndPrinting();
    // Routes a command through the view's map and the document's.
    void OnCommandSelectedText(UINT id);
    void OpenAxisMenu(int index);

    QPointer<QWidget> m_widget;
    Canvas* m_canvas = nullptr;
    QImage m_backing;
    bool m_backingDirty = true;
    // Looks after the image while the window stands among others.
    QPointer<CoverWatch> m_coverWatch;

    QSize m_screenLayout{1058, 768};
    bool m_printing = false;
    bool m_repaintPending = false;
    int m_drawingMode = 0;
    int m_zoom = 100;
    int m_selectedText = 0;

    std::unique_ptr<CMyText> m_topText;
    std::unique_ptr<CMyText> m_bottomText;
    std::vector<std::unique_ptr<CMyText>> m_cellLabels;
    std::vector<CYAxisUnit> m_units;
    std::unique_ptr<CAkkuGraph> m_graph;
};
