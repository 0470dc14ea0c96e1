#pragma once
// What the main frame's panes can do beyond the main window's own docking.
//
// Auto-hide: the pin on a docked pane's title collapses the pane, together
// with the panes shown as tabs beside it, into tabs on a bar at its side of
// the frame. Resting the mouse on a tab, or clicking it, slides the pane out
// over the window; it slides back once the mouse has left it and the focus is
// elsewhere. The pin of a pane that is slid out docks its group again on its
// side.
//
// Smart docking: while a pane is dragged, guides show where it may go: one at
// the middle of each side of the frame, and a cross over the docked pane or
// the document area under the mouse, moved aside where it would cover a side
// guide. Letting go on a guide docks the pane there (the cross's middle makes
// it a tab of the pane below); elsewhere the pane floats where it was let go.
#include <QDockWidget>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QMainWindow;
class QPropertyAnimation;
class QRubberBand;
class QTabBar;
class QTimer;
class QToolBar;
class QFrame;

class CPaneDocking : public QObject {
public:
    explicit CPaneDocking(QMainWindow* window);
    ~CPaneDocking() override;

    // Gives the pane its title with the pin and the close button.
    void AddPane(QDockWidget* pane);

    // --- auto-hide ---
    void SetAutoHide(QDockWidget* pane, bool on);
    bool IsAutoHidden(QDockWidget* pane) const;
    Qt::DockWidgetArea AutoHideSide(QDockWidget* pane) const;
    // The tab of a collapsed pane, and the bar of a side (null when none).
    QAbstractButton* SideTab(QDockWidget* pane) const;
    QToolBar* SideBar(Qt::DockWidgetArea side) const;
    void SlideOut(QDockWidget* pane, bool animated = true);
    void SlideIn(bool animated = true);
    // The collapsed pane shown over the window now (null when none).
    QDockWidget* SlidOutPane() const;
    bool IsSliding() const;
    // A pane slid out waits a moment after the mouse left it before it looks
    // whether to slide back in.
    bool IsSlideInPending() const;
    // Where a pane slides out to (window coordinates).
    QRect SlideRect(QDockWidget* pane) const;
    // The pane as its view command sees it: a collapsed pane counts as shown
    // while its tab is.
    bool IsPaneShown(QDockWidget* pane) const;
    void ShowPane(QDockWidget* pane, bool show);
    // The collapsed panes as text for the profile, and back.
    std::string SaveAutoHide() const;
    void RestoreAutoHide(const std::string& text);
    // Every collapsed pane docked again on its side.
    void DockCollapsedPanes();
    // A floating pane moved (and cut) into the available area of its screen.
    void KeepOnScreen(QDockWidget* pane);
    // Floating panes that come back together (at the start): those off the
    // screen move onto it as one, keeping their arrangement, and none comes
    // to lie wholly under another.
    void KeepOnScreen(const std::vector<QDockWidget*>& panes);

    // --- tabs of panes that share a place ---
    // Icons on the tabs, and their names as far as the side has room (the window's own tab bars).
    void DressTabs(QTabBar* bar);

    // --- smart docking ---
    enum class Guide { None, Left, Right, Top, Bottom, Centre };
    bool IsDragging() const { return dragged_ != nullptr; }
    // The four guides at the frame's sides and the cross (tests look at them).
    QWidget* SideGuide(Qt::DockWidgetArea side) const;
    QWidget* CrossGuide() const;
    // The pane or the document area the cross stands over (null: the document area).
    QDockWidget* CrossTarget() const { return crossPane_; }
    // Where the pane would land if let go now (global; empty when nowhere).
    QRect PreviewRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TitleBar;
    class SideTabButton;
    class GuideWidget;
    struct Collapsed {
        QDockWidget* pane = nullptr;
        Qt::DockWidgetArea side = Qt::LeftDockWidgetArea;
        int size = 0;
        int group = 0;
        bool shown = true;
        QDockWidget::DockWidgetFeatures features;
        SideTabButton* tab = nullptr;
    };

    QRect ClientArea() const; // window coordinates, inside the ribbon, status bar and side bars
    Collapsed* Find(QDockWidget* pane);
    const Collapsed* Find(QDockWidget* pane) const;
    void Collapse(QDockWidget* pane, Qt::DockWidgetArea side, int size, int group, bool shown);
    void UpdateSideBars();
    void PlaceOverlay(const QRect& rect);
    void CheckSlideIn();
    void ClosePane(QDockWidget* pane);
    void OnPin(QDockWidget* pane);

    void StartDrag(QDockWidget* pane);
    void Drag(const QPoint& global);
    void Drop(const QPoint& global);
    void ShowPreview(const QRect& global);
    // Where the cross goes over `over` (global), clear of the side guides; false where it cannot.
    bool CrossPlace(const QRect& over, QPoint* at) const;
    Guide GuideAt(const QPoint& global, Qt::DockWidgetArea* side) const;
    // Where the dragged pane lands when let go on the guide (global); the preview shows it.
    QRect Landing(Guide guide, Qt::DockWidgetArea side, QDockWidget* target, bool fromCross) const;
    // The docked panes shown along a side, with their tab bars (global; empty when none).
    QRect AreaRect(Qt::DockWidgetArea side) const;
    QRect Global(QWidget* w) const;
    // A pane in the window's layout and shown there (the dragged pane is not).
    bool IsDockedAndShown(QDockWidget* pane) const;
    // The room between two docked panes.
    int Separator() const;
    // The panes shown along a side, in their order, when they lie in one row or column (else none).
    std::vector<QDockWidget*> Stack(Qt::DockWidgetArea side) const;
    // The least a widget's contents need across a side (width along the left and right).
    static int Least(QWidget* w, Qt::DockWidgetArea side);
    // How much of the pane below the cross an arm gives the dragged pane.
    int ArmPart(QDockWidget* target, Qt::DockWidgetArea side, QSize least) const;
    // The sizes that give a dropped pane, and the panes it joins, the room its preview showed.
    struct SizePlan {
        Qt::Orientation orientation = Qt::Vertical;
        std::vector<std::pair<QPointer<QDockWidget>, int>> sizes;
    };
    SizePlan PlanSizes(Guide guide, Qt::DockWidgetArea side, QDockWidget* target, bool fromCross) const;
    void DockAt(QDockWidget* pane, Guide guide, Qt::DockWidgetArea side, QDockWidget* target, bool fromCross,
                const SizePlan& plan);

    QMainWindow* window_;
    std::vector<QDockWidget*> panes_;
    std::vector<Collapsed> collapsed_;
    std::map<Qt::DockWidgetArea, QToolBar*> bars_;
    int nextGroup_ = 1;

    QFrame* overlay_ = nullptr;
    QPointer<QDockWidget> slid_;
    enum Sliding { NotSliding, SlidingOut, SlidingIn } sliding_ = NotSliding;
    bool openedByClick_ = false; // stays out until a click elsewhere
    QPropertyAnimation* animation_ = nullptr;
    QTimer* hoverTimer_ = nullptr;
    QTimer* slideInTimer_ = nullptr;
    QPointer<QDockWidget> hoverPane_;

    QPointer<QDockWidget> pressed_; // title pressed: a drag may start
    // A floating pane pressed on (its title or its edge) and where it stood:
    // moved or sized by the time the button is let go, by the user.
    QPointer<QDockWidget> pressedFloating_;
    QRect pressedPlace_;
    QPointer<QDockWidget> dragged_;
    Qt::DockWidgetAreas draggedAreas_ = Qt::AllDockWidgetAreas;
    std::map<Qt::DockWidgetArea, GuideWidget*> sideGuides_;
    GuideWidget* cross_ = nullptr;
    QPointer<QDockWidget> crossPane_;
    QRubberBand* preview_ = nullptr;
    // Tab bars to dress once the window has laid them out.
    QSet<QTabBar*> dressing_;
};
