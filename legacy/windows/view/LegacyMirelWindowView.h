#pragma once
// The graph view of a legacy pack document: one MDI child's client shows the
// pack's diagram with its texts. It paints into a backing image that its
// widget copies to the screen, draws only the new segment when a record is
// appended, routes the mouse and the diagram, axis and text commands, and
// feeds the cursor-info window and the status bar's position pane.
#include "DocView.h"
#include "LegacyAkkuData.h"
#include "LegacyDiagramWindow.h"
#include "LegacyPrintable.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>

class QMenu;
class QPainter;

namespace legacy {

class TAkkuGraph;
class TCrvInfoDlg;
class TDrawDocument;
class TPackChart;
class TMirelWindowView;

// What the view needs of the application: the cell minimum, the status
// bar's position pane and the cursor-info window. The default takes the
// running application's cell minimum and position pane; the windows that
// show cursor info install their own.
class TGraphViewServices {
public:
    virtual ~TGraphViewServices() = default;
    virtual double UcMin() const;
    virtual void SetPositionText(const std::string& text);
    virtual bool CursorInfoOn() const { return false; }
    virtual bool CursorInfoVisible() const { return false; }
    virtual void SetCursorInfoCaption(const QString* caption) {}
    virtual void ShowCursorInfo(const TAkkuInfo& info, const QString& caption) {}
};
TGraphViewServices& GraphViewServices();
// Installs services (not owned); null restores the default.
TGraphViewServices* SetGraphViewServices(TGraphViewServices* services);

// The widget of the view: it shows the backing image and hands its mouse,
// size and palette events to the view.
class TMirelWidget : public QWidget {
    Q_OBJECT
public:
    explicit TMirelWidget(TMirelWindowView* view);
    void Detach() { m_view = nullptr; }
    // The size a new child window and the cascade give the diagram.
    QSize sizeHint() const override { return QSize(720, 460); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TMirelWindowView* m_view;
};

class TMirelWindowView : public CView, public TDiagramWindow, public TPrintable {
public:
    explicit TMirelWindowView(TDrawDocument* document = nullptr);
    ~TMirelWindowView() override;

    TDrawDocument* GetDrawDocument() const;
    TPackChart* GetChart() const;
    TAkkuGraph* GetGraph() const;
    TMirelWidget* Widget() const { return m_widget; }

    // The view takes its place: the document's cell minimum follows the
    // application, and the view becomes the window of the texts and the diagram.
    void Attach();
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

    // Painting. The backing image is drawn again when it was invalidated.
    void Paint(QPainter& dc, int flag, const LRect& rect);
    // printHeaderBottom: on paper, where the print header's centred lines end.
    void DrawGraph(QPainter& dc, int flag, const LRect& rect, bool fast, QSize layout, int printHeaderBottom = 0);
    // The printing branch for a page of the given size: credit line, title,
    // print time, then the diagram laid out for the page.
    void PaintPrintPage(QPainter& dc, QSize page);
    // The printed page: one page, composed as an image (the curves use raster operations).
    int PaintPage(QPainter& dc, QSize size, int page) override;
    bool PrintsAsImage() const override { return true; }
    static constexpr const char* StaticName = "Draw View";
    const QImage& Backing();
    void Render();
    QSize ClientSize() const;

    bool VnRecordAppended(int index);
    void ApplyHighlight(bool report, int toggled);
    void ShowCursorValues(QPoint plotPoint);
    void ShowTextMenu();
    void ShowAxisMenuAt(int n);
    void AddPack(int n);
    // The view's own recording-info dialog (command 12712): made for its
    // document on first use, shown beside the view; null until then.
    void ShowRecordingInfo();
    TCrvInfoDlg* RecordingInfo() const;

    // Mouse messages, in client coordinates.
    void OnLButtonDown(QPoint point);
    void OnMouseMove(QPoint point);
    void OnLButtonUp(QPoint point);
    void OnLButtonDblClk(QPoint point);
    void OnRButtonUp(QPoint point);
    void OnMButtonDblClk();
    void OnSize(QSize size);
    void OnSysColorChange();

    int GetCurrentText() const { return m_currentText; }
    void SetCurrentText(int index) { m_currentText = index; }
    bool GetFastDraw() const { return m_fastDraw; }
    THelp& Highlight() { return m_highlight; }
    bool IsBackingDirty() const { return m_dirty; }
    // Whether the view holds its picture now.
    bool HasPicture() const { return !m_backing.isNull(); }

    // The pictures of all graph views together stay within this many bytes:
    // the views painted longest ago give theirs up and draw it again when they
    // are shown again; the views of a pack that receives records keep theirs,
    // as the records are drawn into it. Each charge of a long day opens
    // windows of its own, and a picture per window took more than all the
    // records they show.
    static constexpr std::size_t DefaultPictureBudget = std::size_t(64) << 20;
    static void SetPictureBudget(std::size_t bytes);

    // The clock of the print time (tests set a fixed one; null: the local time).
    static void SetClock(std::function<QDateTime()> clock);
    static std::string PrintTimeText(const QDateTime& time);
    static const char* const CreditLine;

    // TDiagramWindow
    void Invalidate(bool erase) override;
    void InvalidateRect(const LRect& rect, bool erase) override;
    void SetCursorShape(Qt::CursorShape shape) override;
    QPainter* BeginClientPaint() override;
    void EndClientPaint(QPainter* painter) override;
    int TrackPopupMenu(const MenuModel& menu, QPoint client) override;
    void RouteCommand(int id) override;
    QWidget* DialogParent() override { return m_widget; }
    bool CursorInfoOn() const override { return GraphViewServices().CursorInfoOn(); }
    bool CursorInfoVisible() const override { return GraphViewServices().CursorInfoVisible(); }
    void SetCursorInfoCaption(const QString* caption) override { GraphViewServices().SetCursorInfoCaption(caption); }
    void ShowCursorInfo(const TAkkuInfo& info, const QString& caption) override
    {
        GraphViewServices().ShowCursorInfo(info, caption);
    }

private:
    void RegisterCommands();
    void EditCurrentText();
    void ApplyEnablers(QMenu& menu);
    // The view's picture was painted: it is the last to give it up.
    void PictureShown();
    // Receiving records: its picture is drawn into as they come.
    bool IsReceiving() const;
    static void KeepPicturesInBudget(const TMirelWindowView* keep);

    QPointer<TMirelWidget> m_widget;
    QPointer<TCrvInfoDlg> m_recordingInfo;
    TDrawDocument* m_document = nullptr;
    int m_currentText = 0;
    bool m_fastDraw = false;
    THelp m_highlight;
    QImage m_backing;
    bool m_dirty = true;
    QPainter* m_renderPainter = nullptr;
    bool m_printing = false;
    bool m_attached = false;
};

} // namespace legacy
