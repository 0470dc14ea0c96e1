/*
 * Gives the dock panes of a QMainWindow a pin, sliding side tabs and drop guides. AddPane fits
 * each pane with a TitleBar whose pin calls SetAutoHide: Collapse moves the pane out of the
 * window's layout into the shared overlay frame, UpdateSideBars turns the collapsed_ records into
 * SideTabButton tabs on per-side tool bars, and SlideOut and SlideIn animate the overlay. An
 * application-wide event filter tracks left presses, moves and releases. Moving a pressed floating
 * pane calls StartDrag, each move calls Drag to place the guides and a preview band, and the
 * release calls Drop, which docks the pane one event later through DockAt.
 */
#include "PaneDocking.h"
#include "CNumber.h"
#include "ScreenFit.h"
#include "ScreenKeeper.h"
#include "ShellFrameStringIds.h"
#include "Strings.h"
#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QRubberBand>
#include <QStatusBar>
#include <QStyle>
#include <QStringList>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Left and right are the upright sides. There a pane's thickness is its width, a side tab is drawn
// turned, and the window resizes docks horizontally.
bool IsVerticalSide(Qt::DockWidgetArea side)
{
    return side == Qt::LeftDockWidgetArea || side == Qt::RightDockWidgetArea;
}

// The pin: upright while the pane is docked, lying while it is collapsed.
QIcon PinIcon(bool pinned, const QColor& color)
{
    // The pin is drawn in the given colour into a transparent 12 by 12 pixmap, so it follows the
    // title's text colour.
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(color, 1));
    // Lying, the picture is turned a quarter about the origin and moved 12 to the right, which
    // maps (x, y) to (12 - y, x). The needle's end at (5, 11) lands at (1, 5), still inside the
    // pixmap.
    if (!pinned) {
        p.translate(12, 0);
        p.rotate(90);
    }
    p.drawRect(3, 0, 5, 6);   // head
    p.drawLine(4, 1, 4, 5);   // its shine
    p.drawLine(1, 6, 10, 6);  // the plate
    p.drawLine(5, 7, 5, 11);  // the needle
    p.drawLine(6, 7, 6, 11);
    return QIcon(pm);
}

// Two antialiased diagonals, 1.6 wide, run from 2.5 to 9.5 on each axis, centred in the 12 by 12
// pixmap.
QIcon CloseIcon(const QColor& color)
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6));
    p.drawLine(QPointF(2.5, 2.5), QPointF(9.5, 9.5));
    p.drawLine(QPointF(9.5, 2.5), QPointF(2.5, 9.5));
    return QIcon(pm);
}

// A flat button of fixed size that never takes keyboard focus. A click on pin or close therefore
// leaves the focus where it was, which CheckSlideIn reads to keep a slid pane out.
QToolButton* TitleButton(QWidget* parent, const QString& name, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setIconSize(QSize(12, 12));
    b->setFixedSize(18, 16);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The duration of both the slide out and the slide in.
const int SlideMilliseconds = 150;

// The tabs of panes sharing a place: where the side is too narrow for every
// name, the pane in front shows its name (cut only where even that has no
// room) and the others their icons only, with their names in their tips;
// all tabs stay in sight.
class PaneTabStyle : public QProxyStyle {
public:
    // One style is shared by every tab bar it dresses. The QPointer becomes null if the style is
    // destroyed, and a new one is then made. DressTabs compares a bar's style with this pointer so
    // that it sets the style only once.
    static PaneTabStyle* Instance()
    {
        static QPointer<PaneTabStyle> style;
        if (!style) {
            style = new PaneTabStyle;
            style->setParent(qApp); // lives as long as the tab bars may
        }
        return style;
    }

    // An icon-only tab is as wide as its icon plus 10 and keeps the style's height; for a 16 pixel
    // icon that is 26.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const QSize full = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_TabBarTab && IconOnly(option, widget))
            return QSize(static_cast<const QStyleOptionTab*>(option)->iconSize.width() + 10, full.height());
        return full;
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // Narrow sides: little room around a tab's icon and name.
        if (metric == PM_TabBarTabHSpace)
            return 10;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    // A copy of the tab option without its text is drawn, so only the icon shows; the caller's
    // option is left as it was.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_TabBarTabLabel && IconOnly(option, widget)) {
            QStyleOptionTab tab = *static_cast<const QStyleOptionTab*>(option);
            tab.text.clear();
            QProxyStyle::drawControl(element, &tab, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // Whether the bar is too narrow for every tab's icon and name.
    static bool Crowded(const QTabBar* bar)
    {
        // Each tab is counted as its text width plus this pad: the bar's tab spacing (10 under
        // this style), its icon width and 4. Example: names of 60, 40 and 50 pixels with 16 pixel
        // icons need 150 + 3 × 30 = 240, so a bar 200 wide is crowded.
        const int pad = bar->style()->pixelMetric(PM_TabBarTabHSpace, nullptr, bar) + bar->iconSize().width() + 4;
        int needed = 0;
        for (int i = 0; i < bar->count(); ++i)
            needed += bar->fontMetrics().size(Qt::TextShowMnemonic, bar->tabText(i)).width() + pad;
        return needed > bar->width();
    }

private:
    // The selected tab and tabs without an icon always keep their name. The others lose it only
    // while the bar is crowded, and crowding is measured with the full names whatever is actually
    // drawn.
    static bool IconOnly(const QStyleOption* option, const QWidget* widget)
    {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        const auto* bar = qobject_cast<const QTabBar*>(widget);
        return tab && bar && !tab->icon.isNull() && !(tab->state & State_Selected) && Crowded(bar);
    }
};

} // namespace

// ---- the pane's title --------------------------------------------------------------------------

class CPaneDocking::TitleBar : public QWidget {
public:
    // Replaces the pane's own title. The caption follows the pane's window title, the pin toggles
    // auto-hide through OnPin, and the close button goes through ClosePane, so a collapsed pane
    // loses its tab instead of being closed.
    TitleBar(QDockWidget* pane, CPaneDocking* owner) : QWidget(pane), owner_(owner)
    {
        setObjectName("PaneTitle");
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(5, 1, 2, 1);
        row->setSpacing(1);
        caption_ = new QLabel(pane->windowTitle(), this);
        caption_->setTextFormat(Qt::PlainText);
        // An ignored horizontal size policy lets a long caption shrink with the pane instead of
        // holding the pane wide.
        caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(caption_, 1);
        pin_ = TitleButton(this, "PanePin", QString::fromStdString(kv::LoadString(kv::resources::IDS_AUTO_HIDE)));
        close_ = TitleButton(this, "PaneClose", QString::fromStdString(kv::LoadString(kv::resources::IDS_CLOSE_PANE)));
        close_->setIcon(CloseIcon(palette().color(QPalette::WindowText)));
        row->addWidget(pin_);
        row->addWidget(close_);
        // Panes start docked, so the pin starts upright.
        SetPinned(true);
        QObject::connect(pane, &QDockWidget::windowTitleChanged, caption_, &QLabel::setText);
        QObject::connect(pin_, &QToolButton::clicked, owner, [owner, pane] { owner->OnPin(pane); });
        QObject::connect(close_, &QToolButton::clicked, owner, [owner, pane] { owner->ClosePane(pane); });
        // A floating pane has no side to collapse to.
        QObject::connect(pane, &QDockWidget::topLevelChanged, pin_, [this](bool floating) { pin_->setVisible(!floating); });
    }
    // The state is kept so that a palette change can draw the pin again the same way.
    void SetPinned(bool pinned)
    {
        pinned_ = pinned;
        pin_->setIcon(PinIcon(pinned, palette().color(QPalette::WindowText)));
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        // A new look brings new colours: the buttons are drawn in its text colour.
        if (event->type() == QEvent::PaletteChange) {
            close_->setIcon(CloseIcon(palette().color(QPalette::WindowText)));
            SetPinned(pinned_);
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // A double click floats a docked pane where it stands, kept on the
        // screen, and docks a floating one where it was docked last.
        auto* pane = static_cast<QDockWidget*>(parentWidget());
        // Collapsed panes and panes that may not float leave the double click to the base class.
        if (event->button() != Qt::LeftButton || owner_->IsAutoHidden(pane)
            || !(pane->features() & QDockWidget::DockWidgetFloatable)) {
            QWidget::mouseDoubleClickEvent(event);
            return;
        }
        event->accept();
        // The floating state is toggled. Only a pane that has just started floating is moved back
        // onto a screen, since a docked one has its place in the window.
        const bool floating = !pane->isFloating();
        pane->setFloating(floating);
        if (floating)
            owner_->KeepOnScreen(pane);
    }

    // The bar is at least 20 pixels tall, otherwise the caption's height plus 4.
    QSize sizeHint() const override { return QSize(60, std::max(caption_->sizeHint().height() + 4, 20)); }
    QSize minimumSizeHint() const override { return QSize(40, sizeHint().height()); }

protected:
    // Only the band and its darker bottom line are painted here; the caption and buttons are child
    // widgets drawn on top.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor band = palette().color(QPalette::Window).darker(112);
        p.fillRect(rect(), band);
        p.setPen(band.darker(125));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }

private:
    CPaneDocking* owner_;
    bool pinned_ = true;
    QLabel* caption_;
    QToolButton* pin_;
    QToolButton* close_;
};

// ---- a tab on a side bar ---------------------------------------------------------------------

class CPaneDocking::SideTabButton : public QAbstractButton {
public:
    static constexpr int IconSize = 16;

    // UpdateSideBars makes one tab for each shown collapsed pane on a side bar. A click stops the
    // hover timer, slides the pane out and only then sets openedByClick_, because SlideOut clears
    // that flag. A pane opened by a click stays out until a click lands elsewhere.
    SideTabButton(QDockWidget* pane, Qt::DockWidgetArea side, CPaneDocking* owner, QWidget* parent)
        : QAbstractButton(parent), pane_(pane), side_(side), owner_(owner)
    {
        setObjectName("AutoHideTab");
        setText(pane->windowTitle());
        setToolTip(pane->windowTitle());
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        QObject::connect(this, &QAbstractButton::clicked, owner, [this] {
            owner_->hoverTimer_->stop();
            owner_->SlideOut(pane_);
            owner_->openedByClick_ = true;
        });
    }
    QDockWidget* Pane() const { return pane_; }
    // The size is the text width plus 18, plus 20 when the pane has an icon, by the larger of the
    // font height and 16, plus 8. Upright sides swap the two. Example: a 60 pixel name with an
    // icon and a 13 pixel font gives 98 by 24, or 24 by 98 on the left.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        const int icon = pane_->windowIcon().isNull() ? 0 : IconSize + 4;
        const QSize s(fm.horizontalAdvance(text()) + 18 + icon, std::max(fm.height(), IconSize) + 8);
        return IsVerticalSide(side_) ? s.transposed() : s;
    }

protected:
    // Entering starts the 250 ms hover timer for this pane and stops a pending slide in. Moving
    // back from the overlay onto its tab therefore keeps the pane out.
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        owner_->hoverPane_ = pane_;
        owner_->hoverTimer_->start();
        owner_->slideInTimer_->stop();
    }
    // Leaving starts the slide-in delay only when some pane is out; CheckSlideIn then decides.
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        owner_->hoverTimer_->stop();
        if (owner_->slid_)
            owner_->slideInTimer_->start();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The tab is lit while its pane is out, including during its slide in, because slid_ is
        // cleared only when that animation finishes.
        const bool active = owner_->slid_ == pane_ || underMouse();
        const QColor base = palette().color(QPalette::Button);
        QRect r = rect().adjusted(0, 0, -1, -1);
        // The edge toward the window stays open, as the tab hangs from the bar.
        p.fillRect(r, active ? base.lighter(112) : base);
        p.setPen(base.darker(150));
        switch (side_) {
        case Qt::LeftDockWidgetArea: p.drawPolyline(QPolygon({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()})); break;
        case Qt::RightDockWidgetArea: p.drawPolyline(QPolygon({r.topRight(), r.topLeft(), r.bottomLeft(), r.bottomRight()})); break;
        case Qt::TopDockWidgetArea: p.drawPolyline(QPolygon({r.topLeft(), r.bottomLeft(), r.bottomRight(), r.topRight()})); break;
        default: p.drawPolyline(QPolygon({r.bottomLeft(), r.topLeft(), r.topRight(), r.bottomRight()})); break;
        }
        // A 2 pixel highlight runs along the tab's inner edge, the one next to the window.
        if (active) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 2));
            if (IsVerticalSide(side_))
                p.drawLine(side_ == Qt::LeftDockWidgetArea ? QLine(r.right() - 1, 1, r.right() - 1, r.bottom() - 1)
                                                            : QLine(1, 1, 1, r.bottom() - 1));
            else
                p.drawLine(side_ == Qt::TopDockWidgetArea ? QLine(1, r.bottom() - 1, r.right() - 1, r.bottom() - 1)
                                                           : QLine(1, 1, r.right() - 1, 1));
        }
        p.setPen(palette().color(QPalette::ButtonText));
        // The pane's icon upright before its name, which reads from top to
        // bottom on both upright sides.
        const QPixmap icon = pane_->windowIcon().pixmap(IconSize, IconSize);
        const int iconRoom = icon.isNull() ? 0 : IconSize + 4;
        const bool upright = IsVerticalSide(side_);
        const int along = upright ? height() : width(), across = upright ? width() : height();
        const int textWidth = QFontMetrics(font()).horizontalAdvance(text());
        // The icon and name are centred together along the tab. A name longer than the tab starts
        // at 0 and is cut at the end. Example: along 100, icon room 20 and text 50 give a start of
        // 15.
        const int start = std::max(0, (along - iconRoom - textWidth) / 2);
        if (!icon.isNull()) {
            const int off = (across - IconSize) / 2;
            p.drawPixmap(upright ? QPoint(off, start) : QPoint(start, off), icon);
        }
        // The icon is drawn before the turn so that it stays upright. After moving by the width
        // and turning a quarter, x runs down the tab and y across it, which is why the text
        // rectangle is given in along and across.
        if (upright) {
            p.translate(width(), 0);
            p.rotate(90);
        }
        p.drawText(QRect(start + iconRoom, 0, along - start - iconRoom, across), Qt::AlignLeft | Qt::AlignVCenter,
                   text());
    }

private:
    QDockWidget* pane_;
    Qt::DockWidgetArea side_;
    CPaneDocking* owner_;
};

// ---- the guides of smart docking ----------------------------------------------------------

class CPaneDocking::GuideWidget : public QWidget {
public:
    // A side guide is one 32 pixel cell; the cross is three cells and two gaps, 100 pixels square.
    static constexpr int Cell = 32;
    static constexpr int Gap = 2;

    // A side guide (one arrow toward its side) or the cross (four arrows and the middle).
    GuideWidget(Guide single) : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                                     | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
                                single_(single)
    {
        // The guides are tool-tip windows kept on top that take neither focus nor input. The mouse
        // stays with the dragged pane, and PartAt finds the part under a point from the geometry
        // instead.
        setObjectName(single == Guide::Centre ? "DockingCross" : "DockingGuide");
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const int side = single == Guide::Centre ? 3 * Cell + 2 * Gap : Cell;
        setFixedSize(side, side);
        if (IsCross()) {
            // Only the cross itself covers what lies below.
            const int s = Cell + Gap;
            // The mask keeps two bars 36 pixels wide through the middle: columns 32 to 67 over the
            // full height, and rows 32 to 67 over the full width.
            setMask(QRegion(s - Gap, 0, Cell + 2 * Gap, side) + QRegion(0, s - Gap, side, Cell + 2 * Gap));
        }
    }
    bool IsCross() const { return single_ == Guide::Centre; }
    // Whether the cross's middle takes a pane (over the documents it does not).
    void SetMiddleAvailable(bool available)
    {
        if (available != middleAvailable_) {
            middleAvailable_ = available;
            update();
        }
    }
    void SetHighlight(Guide g)
    {
        // Over the documents the middle cannot be lit. A repaint happens only when the lit part
        // changes.
        if (g == Guide::Centre && IsCross() && !middleAvailable_)
            g = Guide::None;
        if (g != highlight_) {
            highlight_ = g;
            update();
        }
    }
    // The part under a global point.
    Guide PartAt(const QPoint& global) const
    {
        if (!isVisible())
            return Guide::None;
        // Guides are top-level windows, so pos() is global and subtracting it makes the point
        // local; a hidden guide has no parts.
        const QPoint p = global - pos();
        if (!IsCross())
            return rect().contains(p) ? single_ : Guide::None;
        for (Guide g : {Guide::Left, Guide::Right, Guide::Top, Guide::Bottom, Guide::Centre})
            if (PartRect(g).contains(p))
                return g;
        return Guide::None;
    }
    // With s = 34, the cross's parts lie at (0, 34), (68, 34), (34, 0), (34, 68) and (34, 34),
    // each 32 pixels square. A side guide returns its whole rectangle whatever part is asked for.
    QRect PartRect(Guide g) const
    {
        if (!IsCross())
            return rect();
        const int s = Cell + Gap;
        switch (g) {
        case Guide::Left: return QRect(0, s, Cell, Cell);
        case Guide::Right: return QRect(2 * s, s, Cell, Cell);
        case Guide::Top: return QRect(s, 0, Cell, Cell);
        case Guide::Bottom: return QRect(s, 2 * s, Cell, Cell);
        default: return QRect(s, s, Cell, Cell);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (IsCross()) {
            // The cross's ground, so that it reads as one guide.
            QPainterPath ground;
            const int s = Cell + Gap;
            ground.addRect(QRectF(s - Gap, 0, Cell + 2 * Gap, width()));
            ground.addRect(QRectF(0, s - Gap, width(), Cell + 2 * Gap));
            // simplified merges the two bars, so their shared middle is filled once as one shape.
            p.fillPath(ground.simplified(), QColor(214, 219, 233));
            for (Guide g : {Guide::Left, Guide::Right, Guide::Top, Guide::Bottom, Guide::Centre})
                DrawPart(p, g);
        } else {
            DrawPart(p, single_);
        }
    }

private:
    void DrawPart(QPainter& p, Guide g)
    {
        // The part is inset by half a pixel so that the 1 pixel outline falls on whole pixels.
        const QRectF r = QRectF(PartRect(g)).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool lit = g == highlight_;
        if (g == Guide::Centre && IsCross() && !middleAvailable_) {
            // Nothing goes there: an empty, greyed place.
            p.setPen(QPen(QColor(170, 176, 190), 1));
            p.setBrush(QColor(226, 229, 236));
            p.drawRoundedRect(r, 3, 3);
            return;
        }
        p.setPen(QPen(QColor(70, 90, 130), 1));
        p.setBrush(lit ? QColor(255, 226, 140) : QColor(246, 247, 251));
        p.drawRoundedRect(r, 3, 3);
        // A small window with the part where the pane goes filled in.
        const QRectF w = r.adjusted(7, 7, -7, -7);
        p.setBrush(Qt::white);
        p.drawRect(w);
        // The window picture fills the half toward the guide's side, or the whole picture for the
        // middle.
        QRectF fill = w;
        switch (g) {
        case Guide::Left: fill.setWidth(w.width() / 2); break;
        case Guide::Right: fill.setLeft(w.center().x()); break;
        case Guide::Top: fill.setHeight(w.height() / 2); break;
        case Guide::Bottom: fill.setTop(w.center().y()); break;
        default: break;
        }
        p.setBrush(QColor(60, 110, 200));
        p.drawRect(fill);
    }

    Guide single_;
    Guide highlight_ = Guide::None;
    bool middleAvailable_ = true;
};

// ---- set-up ----------------------------------------------------------------------------------

CPaneDocking::CPaneDocking(QMainWindow* window) : QObject(window), window_(window)
{
    // The overlay is a raised child frame of the main window, and its geometry is animated for the
    // slides. Collapsed panes are parented to it while hidden; its layout holds only the one pane
    // that is out.
    overlay_ = new QFrame(window);
    overlay_->setObjectName("AutoHideOverlay");
    overlay_->setFrameShape(QFrame::Panel);
    overlay_->setFrameShadow(QFrame::Raised);
    overlay_->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(overlay_);
    layout->setContentsMargins(1, 1, 1, 1);
    overlay_->hide();
    overlay_->installEventFilter(this);
    animation_ = new QPropertyAnimation(overlay_, "geometry", this);
    animation_->setDuration(SlideMilliseconds);
    // When a slide in finishes, the overlay and pane are hidden and slid_ is forgotten. When a
    // slide out finishes, only sliding_ returns to NotSliding.
    connect(animation_, &QPropertyAnimation::finished, this, [this] {
        if (sliding_ == SlidingIn) {
            overlay_->hide();
            QAbstractButton* tab = slid_ ? SideTab(slid_) : nullptr;
            if (slid_)
                slid_->hide();
            slid_ = nullptr;
            if (tab)
                tab->update(); // no longer drawn as the open one
        }
        sliding_ = NotSliding;
    });
    // Resting 250 ms on a tab slides its pane out, provided the mouse is still on that tab and the
    // pane is not already out.
    hoverTimer_ = new QTimer(this);
    hoverTimer_->setSingleShot(true);
    hoverTimer_->setInterval(250);
    connect(hoverTimer_, &QTimer::timeout, this, [this] {
        SideTabButton* tab = hoverPane_ ? static_cast<SideTabButton*>(SideTab(hoverPane_)) : nullptr;
        if (tab && tab->underMouse() && slid_ != hoverPane_)
            SlideOut(hoverPane_);
    });
    // 400 ms after the mouse leaves, after the focus moves, or after a click elsewhere,
    // CheckSlideIn decides whether the slid pane goes back.
    slideInTimer_ = new QTimer(this);
    slideInTimer_->setSingleShot(true);
    slideInTimer_->setInterval(400);
    connect(slideInTimer_, &QTimer::timeout, this, [this] { CheckSlideIn(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) {
        if (slid_)
            slideInTimer_->start();
    });

    // One tool bar per dock side carries the side tabs. It cannot be moved or floated, and it
    // stays hidden until UpdateSideBars gives it a tab.
    for (Qt::DockWidgetArea side : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea,
                                    Qt::BottomDockWidgetArea}) {
        auto* bar = new QToolBar(window);
        bar->setObjectName(QString("AutoHideBar%1").arg(int(side)));
        bar->setMovable(false);
        bar->setFloatable(false);
        // Its toggle action is hidden, so the window's menus offer no entry to show or hide the
        // bar.
        bar->toggleViewAction()->setVisible(false);
        bar->setContextMenuPolicy(Qt::PreventContextMenu);
        bar->layout()->setContentsMargins(0, 0, 0, 0);
        bar->layout()->setSpacing(2);
        bar->setStyleSheet("QToolBar { border: 0px; padding: 0px; spacing: 2px; }");
        // Each dock side maps to the tool bar area on the same edge.
        Qt::ToolBarArea area = side == Qt::LeftDockWidgetArea    ? Qt::LeftToolBarArea
                               : side == Qt::RightDockWidgetArea ? Qt::RightToolBarArea
                               : side == Qt::TopDockWidgetArea   ? Qt::TopToolBarArea
                                                                 : Qt::BottomToolBarArea;
        window->addToolBar(area, bar);
        bar->hide();
        bars_[side] = bar;
    }
    // The filter watches every widget's events. Presses on pane titles, drags of floating panes,
    // paints of the window's tab bars, and enters and leaves of the overlay all arrive here.
    qApp->installEventFilter(this);
}

// The guides and the preview are top-level widgets without a parent, made on the first drag, so
// they are deleted here. Deleting them while they are still null does nothing.
CPaneDocking::~CPaneDocking()
{
    qApp->removeEventFilter(this);
    for (auto& [side, guide] : sideGuides_)
        delete guide;
    delete cross_;
    delete preview_;
}

// Registration order matters: Drag takes the last registered pane under the mouse, and
// RestoreAutoHide finds panes by object name among these.
void CPaneDocking::AddPane(QDockWidget* pane)
{
    panes_.push_back(pane);
    pane->setTitleBarWidget(new TitleBar(pane, this));
    // Floating, the panes are small windows a user arranges side by side.
    kv::KeepTogetherOnScreens(pane);
}

// ---- auto-hide -------------------------------------------------------------------------------

CPaneDocking::Collapsed* CPaneDocking::Find(QDockWidget* pane)
{
    // A linear search by pane; the result is null when the pane is not collapsed.
    for (Collapsed& c : collapsed_)
        if (c.pane == pane)
            return &c;
    return nullptr;
}

const CPaneDocking::Collapsed* CPaneDocking::Find(QDockWidget* pane) const
{
    return const_cast<CPaneDocking*>(this)->Find(pane);
}

bool CPaneDocking::IsAutoHidden(QDockWidget* pane) const
{
    return Find(pane) != nullptr;
}

Qt::DockWidgetArea CPaneDocking::AutoHideSide(QDockWidget* pane) const
{
    const Collapsed* c = Find(pane);
    return c ? c->side : Qt::NoDockWidgetArea;
}

QAbstractButton* CPaneDocking::SideTab(QDockWidget* pane) const
{
    const Collapsed* c = Find(pane);
    return c ? c->tab : nullptr;
}

QToolBar* CPaneDocking::SideBar(Qt::DockWidgetArea side) const
{
    auto it = bars_.find(side);
    return it == bars_.end() ? nullptr : it->second;
}

// A pane sliding in no longer counts as out, though slid_ keeps it until the animation ends.
QDockWidget* CPaneDocking::SlidOutPane() const
{
    return sliding_ == SlidingIn ? nullptr : slid_.data();
}

bool CPaneDocking::IsSliding() const
{
    return sliding_ != NotSliding;
}

bool CPaneDocking::IsSlideInPending() const
{
    return slideInTimer_->isActive();
}

void CPaneDocking::OnPin(QDockWidget* pane)
{
    SetAutoHide(pane, !IsAutoHidden(pane));
}

void CPaneDocking::SetAutoHide(QDockWidget* pane, bool on)
{
    if (on) {
        // Only a shown pane docked in the window collapses. Floating, hidden, unplaced or already
        // collapsed panes are left alone.
        if (IsAutoHidden(pane) || pane->isFloating() || pane->isHidden())
            return;
        const Qt::DockWidgetArea side = window_->dockWidgetArea(pane);
        if (side == Qt::NoDockWidgetArea)
            return;
        // The pane and the panes shown as tabs beside it go together.
        std::vector<QDockWidget*> group = {pane};
        for (QDockWidget* other : window_->tabifiedDockWidgets(pane))
            if (!other->isHidden() && std::find(panes_.begin(), panes_.end(), other) != panes_.end())
                group.push_back(other);
        // Every collapse gets a new group id. Panes collapsed together therefore come back
        // together, and the bar puts a separator between them and other groups.
        const int id = nextGroup_++;
        // The pane's thickness across its side is kept for the slide and for the return. Example:
        // a pane 250 wide on the left gives each member 250.
        const int size = IsVerticalSide(side) ? pane->width() : pane->height();
        for (QDockWidget* p : group)
            Collapse(p, side, size, id, true);
        UpdateSideBars();
        return;
    }
    Collapsed* c = Find(pane);
    if (!c)
        return;
    // The pane goes back into the window, so a pane that is out is taken in at once.
    if (slid_)
        SlideIn(false);
    const int group = c->group;
    std::vector<Collapsed> members;
    for (auto it = collapsed_.begin(); it != collapsed_.end();) {
        if (it->group == group) {
            members.push_back(*it);
            it = collapsed_.erase(it);
        } else {
            ++it;
        }
    }
    // The first member is docked on its side and the rest become tabs on it, each with its
    // features and its shown state restored.
    QDockWidget* first = nullptr;
    for (const Collapsed& m : members) {
        m.pane->setFeatures(m.features);
        if (auto* title = dynamic_cast<TitleBar*>(m.pane->titleBarWidget()))
            title->SetPinned(true);
        if (!first) {
            window_->addDockWidget(m.side, m.pane);
            first = m.pane;
        } else {
            window_->tabifyDockWidget(first, m.pane);
        }
        m.pane->setVisible(m.shown);
    }
    // The group gets back the thickness it had: widths for left and right, heights for top and
    // bottom.
    if (first)
        window_->resizeDocks({first}, {members.front().size},
                             IsVerticalSide(members.front().side) ? Qt::Horizontal : Qt::Vertical);
    // The pane whose pin was pressed comes to the front of its group.
    if (!pane->isHidden())
        pane->raise();
    UpdateSideBars();
}

void CPaneDocking::Collapse(QDockWidget* pane, Qt::DockWidgetArea side, int size, int group, bool shown)
{
    Collapsed c;
    c.pane = pane;
    c.side = side;
    // The stored thickness is never below 80: a pane 50 wide is kept as 80.
    c.size = std::max(size, 80);
    c.group = group;
    c.shown = shown;
    // The features are saved before being cut to closable, so that SetAutoHide can give them back.
    c.features = pane->features();
    window_->removeDockWidget(pane);
    pane->setParent(overlay_);
    pane->hide();
    // A collapsed pane is neither dragged nor floated; its pin docks it again.
    pane->setFeatures(QDockWidget::DockWidgetClosable);
    if (auto* title = dynamic_cast<TitleBar*>(pane->titleBarWidget()))
        title->SetPinned(false);
    collapsed_.push_back(c);
}

// Every tab is remade from collapsed_ each time. The records' order fixes the tabs' order, and a
// separator goes between consecutive tabs of different groups.
void CPaneDocking::UpdateSideBars()
{
    for (auto& [side, bar] : bars_) {
        for (QAction* a : bar->actions()) {
            bar->removeAction(a);
            delete a; // with its tab
        }
        int lastGroup = 0;
        bool any = false;
        for (Collapsed& c : collapsed_) {
            if (c.side != side) {
                continue;
            }
            // The old tabs are gone, so every record on this side drops its pointer; panes not
            // shown keep none and have no tab.
            c.tab = nullptr;
            if (!c.shown)
                continue;
            if (any && c.group != lastGroup)
                bar->addSeparator();
            c.tab = new SideTabButton(c.pane, side, this, bar);
            bar->addWidget(c.tab);
            lastGroup = c.group;
            any = true;
        }
        // A side with no shown collapsed pane hides its bar.
        bar->setVisible(any);
    }
}

// The result is in the window's coordinates: the window less its menu widget, its status bar and
// any visible side bar. Docked panes still lie inside it. Example: a visible left bar ending at x
// 23 moves the left edge to 24.
QRect CPaneDocking::ClientArea() const
{
    QRect r = window_->rect();
    if (QWidget* menu = window_->menuWidget(); menu && menu->isVisible())
        r.setTop(menu->geometry().bottom() + 1);
    if (auto* status = window_->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
        status && status->isVisible())
        r.setBottom(status->geometry().top() - 1);
    for (const auto& [side, bar] : bars_) {
        if (!bar->isVisible())
            continue;
        const QRect g = bar->geometry();
        switch (side) {
        case Qt::LeftDockWidgetArea: r.setLeft(std::max(r.left(), g.right() + 1)); break;
        case Qt::RightDockWidgetArea: r.setRight(std::min(r.right(), g.left() - 1)); break;
        case Qt::TopDockWidgetArea: r.setTop(std::max(r.top(), g.bottom() + 1)); break;
        default: r.setBottom(std::min(r.bottom(), g.top() - 1)); break;
        }
    }
    return r;
}

QRect CPaneDocking::SlideRect(QDockWidget* pane) const
{
    const Collapsed* c = Find(pane);
    if (!c)
        return QRect();
    const QRect area = ClientArea();
    const int extent = IsVerticalSide(c->side) ? area.width() : area.height();
    // The stored size is clamped between 80 and four fifths of the client extent, and never below
    // 80. Example: 600 stored in a client 500 wide gives 400; a client 90 wide gives 80.
    const int size = std::clamp(c->size, 80, std::max(80, extent * 4 / 5));
    switch (c->side) {
    case Qt::LeftDockWidgetArea: return QRect(area.left(), area.top(), size, area.height());
    case Qt::RightDockWidgetArea: return QRect(area.right() - size + 1, area.top(), size, area.height());
    case Qt::TopDockWidgetArea: return QRect(area.left(), area.top(), area.width(), size);
    default: return QRect(area.left(), area.bottom() - size + 1, area.width(), size);
    }
}

// The edge of the slide rectangle where a pane comes out from (no thickness yet).
static QRect Folded(const QRect& full, Qt::DockWidgetArea side)
{
    switch (side) {
    case Qt::LeftDockWidgetArea: return QRect(full.left(), full.top(), 1, full.height());
    case Qt::RightDockWidgetArea: return QRect(full.right(), full.top(), 1, full.height());
    case Qt::TopDockWidgetArea: return QRect(full.left(), full.top(), full.width(), 1);
    default: return QRect(full.left(), full.bottom(), full.width(), 1);
    }
}

void CPaneDocking::SlideOut(QDockWidget* pane, bool animated)
{
    Collapsed* c = Find(pane);
    if (!c || !c->shown)
        return;
    // The pane already out is only raised; a pane that is sliding in is brought out again.
    if (slid_ == pane && sliding_ != SlidingIn) {
        overlay_->raise();
        return;
    }
    if (slid_)
        SlideIn(false);
    // A click on a tab sets the flag again after this call returns.
    openedByClick_ = false;
    auto* layout = static_cast<QVBoxLayout*>(overlay_->layout());
    // Deleting a layout item does not delete its widget. The pane that was out has been hidden by
    // SlideIn and stays a child of the overlay.
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
    layout->addWidget(pane);
    pane->show();
    slid_ = pane;
    const QRect full = SlideRect(pane);
    overlay_->raise();
    animation_->stop();
    // When animated, the overlay grows over 150 ms from a one pixel strip at the side's edge to
    // the full slide rectangle.
    if (animated) {
        sliding_ = SlidingOut;
        overlay_->setGeometry(Folded(full, c->side));
        overlay_->show();
        animation_->setStartValue(Folded(full, c->side));
        animation_->setEndValue(full);
        animation_->start();
    } else {
        sliding_ = NotSliding;
        overlay_->setGeometry(full);
        overlay_->show();
    }
    if (c->tab)
        c->tab->update();
}

void CPaneDocking::SlideIn(bool animated)
{
    if (!slid_)
        return;
    openedByClick_ = false;
    animation_->stop();
    Collapsed* c = Find(slid_);
    // Without animation, without a record or with the overlay hidden, the pane goes back at once.
    // Otherwise the overlay shrinks to its edge, and the animation's finished handler hides it.
    if (!animated || !c || !overlay_->isVisible()) {
        sliding_ = NotSliding;
        overlay_->hide();
        QAbstractButton* tab = SideTab(slid_);
        slid_->hide();
        slid_ = nullptr;
        if (tab)
            tab->update();
        return;
    }
    sliding_ = SlidingIn;
    animation_->setStartValue(overlay_->geometry());
    animation_->setEndValue(Folded(overlay_->geometry(), c->side));
    animation_->start();
}

void CPaneDocking::CheckSlideIn()
{
    if (!slid_ || sliding_ == SlidingIn)
        return;
    // While a mouse button is held, the decision waits another 400 ms, so a pane is not taken in
    // under a running press.
    if (QApplication::mouseButtons() != Qt::NoButton) {
        slideInTimer_->start();
        return;
    }
    QAbstractButton* tab = SideTab(slid_);
    const bool mouseInside = overlay_->underMouse() || (tab && tab->underMouse());
    QWidget* focus = QApplication::focusWidget();
    const bool focusInside = focus && overlay_->isAncestorOf(focus);
    // The pane stays out while the mouse is on it or on its tab, while the focus is inside it, or
    // while it was opened by a click.
    if (mouseInside || focusInside || openedByClick_)
        return;
    SlideIn();
}

// A collapsed pane is hidden except while it is out, so its shown flag answers instead of its
// visibility.
bool CPaneDocking::IsPaneShown(QDockWidget* pane) const
{
    if (const Collapsed* c = Find(pane))
        return c->shown;
    return pane && !pane->isHidden();
}

// A collapsed pane only gains or loses its tab. The slid pane is taken in at once before it loses
// its tab.
void CPaneDocking::ShowPane(QDockWidget* pane, bool show)
{
    if (Collapsed* c = Find(pane)) {
        if (!show && slid_ == pane)
            SlideIn(false);
        c->shown = show;
        UpdateSideBars();
        return;
    }
    pane->setVisible(show);
    if (show)
        pane->raise();
}

// A collapsed pane is not closed but loses its tab, so when shown again it comes back collapsed.
void CPaneDocking::ClosePane(QDockWidget* pane)
{
    if (IsAutoHidden(pane))
        ShowPane(pane, false);
    else
        pane->close();
}

std::string CPaneDocking::SaveAutoHide() const
{
    std::string text;
    for (const Collapsed& c : collapsed_) {
        if (!text.empty())
            text += ";";
        // There is one entry per collapsed pane, separated by semicolons: object name, side as its
        // Qt value, size, shown as 1 or 0, and group. Example: "Output 8 250 1 3" for a bottom
        // pane 250 tall in group 3.
        text += c.pane->objectName().toStdString()
                + kv::FormatC(" %d %d %d %d", int(c.side), c.size, c.shown ? 1 : 0, c.group);
    }
    return text;
}

void CPaneDocking::RestoreAutoHide(const std::string& text)
{
    // Saved group numbers map to fresh ids. Restored groups thus keep together without sharing an
    // id with groups made since.
    std::map<int, int> groups;
    for (const QString& entry : QString::fromStdString(text).split(';', Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(' ', Qt::SkipEmptyParts);
        if (f.size() != 5)
            continue;
        bool ok[4] = {};
        const int side = f[1].toInt(&ok[0]);
        const int size = f[2].toInt(&ok[1]);
        const int shown = f[3].toInt(&ok[2]);
        const int group = f[4].toInt(&ok[3]);
        if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
            continue;
        if (side != Qt::LeftDockWidgetArea && side != Qt::RightDockWidgetArea && side != Qt::TopDockWidgetArea
            && side != Qt::BottomDockWidgetArea)
            continue;
        auto it = std::find_if(panes_.begin(), panes_.end(),
                               [&](QDockWidget* p) { return p->objectName() == f[0]; });
        // Entries with a wrong field count, a non-number, an unknown side, an unregistered name or
        // an already collapsed pane are skipped.
        if (it == panes_.end() || IsAutoHidden(*it))
            continue;
        if (!groups.count(group))
            groups[group] = nextGroup_++;
        // The size is clamped to 80 through 4000 before Collapse.
        Collapse(*it, Qt::DockWidgetArea(side), std::clamp(size, 80, 4000), groups[group], shown != 0);
    }
    UpdateSideBars();
}

// Each call docks the whole group of the first record and removes it from collapsed_, so the loop
// ends.
void CPaneDocking::DockCollapsedPanes()
{
    while (!collapsed_.empty())
        SetAutoHide(collapsed_.front().pane, false);
}

// Only floating panes are handled, and nothing is set when the frame already fits.
void CPaneDocking::KeepOnScreen(QDockWidget* pane)
{
    if (!pane || !pane->isFloating())
        return;
    // A floating pane draws its own title: its frame is its geometry.
    const QRect now = pane->frameGeometry();
    const QRect fitted = kv::FitIntoArea(now, kv::AvailableAreaFor(now));
    if (fitted == now)
        return;
    const QRect client = pane->geometry();
    // The margins between frame and client are carried over, so the client geometry set here gives
    // the fitted frame. Example: a frame at (100, 100) with its client at (104, 124) gives margins
    // of 4 left and 24 top.
    pane->setGeometry(kv::ClientOfFrame(fitted, QMargins(client.left() - now.left(), client.top() - now.top(),
                                                         now.right() - client.right(), now.bottom() - client.bottom())));
}

void CPaneDocking::KeepOnScreen(const std::vector<QDockWidget*>& panes)
{
    std::vector<QDockWidget*> floating;
    std::vector<QRect> frames;
    for (QDockWidget* pane : panes)
        if (pane && pane->isFloating()) {
            floating.push_back(pane);
            frames.push_back(pane->frameGeometry());
        }
    // The step passed on is the first floating pane's title height, or the expected top frame
    // margin when it has no title widget.
    const int step = floating.empty() || !floating.front()->titleBarWidget()
                         ? kv::ExpectedFrameMargins().top()
                         : floating.front()->titleBarWidget()->sizeHint().height();
    // placed[i] is used as the new frame of frames[i].
    const std::vector<QRect> placed = kv::FitTogetherIntoAreas(frames, kv::AvailableAreas(), step);
    for (std::size_t i = 0; i < floating.size(); ++i) {
        if (placed[i] == frames[i])
            continue;
        QDockWidget* pane = floating[i];
        const QRect client = pane->geometry(), now = frames[i];
        pane->setGeometry(kv::ClientOfFrame(placed[i], QMargins(client.left() - now.left(), client.top() - now.top(),
                                                                now.right() - client.right(),
                                                                now.bottom() - client.bottom())));
    }
}

// ---- smart docking -------------------------------------------------------------------------

QWidget* CPaneDocking::SideGuide(Qt::DockWidgetArea side) const
{
    // Null before the first drag has made the guides.
    auto it = sideGuides_.find(side);
    return it == sideGuides_.end() ? nullptr : it->second;
}

QWidget* CPaneDocking::CrossGuide() const
{
    return cross_;
}

void CPaneDocking::StartDrag(QDockWidget* pane)
{
    dragged_ = pane;
    // The guides decide where it goes, not the main window's own drop places.
    draggedAreas_ = pane->allowedAreas();
    // With no allowed area, the window's own docking is off during the drag; Drop gives the areas
    // back.
    pane->setAllowedAreas(Qt::NoDockWidgetArea);
    // The guides and the preview are made on the first drag and then kept.
    if (sideGuides_.empty()) {
        sideGuides_[Qt::LeftDockWidgetArea] = new GuideWidget(Guide::Left);
        sideGuides_[Qt::RightDockWidgetArea] = new GuideWidget(Guide::Right);
        sideGuides_[Qt::TopDockWidgetArea] = new GuideWidget(Guide::Top);
        sideGuides_[Qt::BottomDockWidgetArea] = new GuideWidget(Guide::Bottom);
        cross_ = new GuideWidget(Guide::Centre);
        preview_ = new QRubberBand(QRubberBand::Rectangle);
    }
    const QRect area = ClientArea();
    const QRect g(window_->mapToGlobal(area.topLeft()), area.size());
    const int c = GuideWidget::Cell, m = 8;
    // The side guides stand 8 pixels inside each edge of the client area, centred along it.
    // Example: a client from (0, 0) to (999, 699) puts the left guide at (8, 333) and the right
    // one at (960, 333).
    sideGuides_[Qt::LeftDockWidgetArea]->move(g.left() + m, g.center().y() - c / 2);
    sideGuides_[Qt::RightDockWidgetArea]->move(g.right() - m - c + 1, g.center().y() - c / 2);
    sideGuides_[Qt::TopDockWidgetArea]->move(g.center().x() - c / 2, g.top() + m);
    sideGuides_[Qt::BottomDockWidgetArea]->move(g.center().x() - c / 2, g.bottom() - m - c + 1);
    for (auto& [side, guide] : sideGuides_) {
        guide->SetHighlight(Guide::None);
        guide->show();
        guide->raise();
    }
}

// The side guides are checked first. An arm of the cross reports its side, and the middle reports
// NoDockWidgetArea. side is written whenever a part is found.
CPaneDocking::Guide CPaneDocking::GuideAt(const QPoint& global, Qt::DockWidgetArea* side) const
{
    for (const auto& [s, guide] : sideGuides_) {
        const Guide g = guide->PartAt(global);
        if (g != Guide::None) {
            *side = s;
            return g;
        }
    }
    if (cross_) {
        const Guide g = cross_->PartAt(global);
        switch (g) {
        case Guide::Left: *side = Qt::LeftDockWidgetArea; break;
        case Guide::Right: *side = Qt::RightDockWidgetArea; break;
        case Guide::Top: *side = Qt::TopDockWidgetArea; break;
        case Guide::Bottom: *side = Qt::BottomDockWidgetArea; break;
        default: *side = Qt::NoDockWidgetArea; break;
        }
        return g;
    }
    return Guide::None;
}

// The candidate shifts are 0 plus, for every guide (grown by 4) that the centred cross overlaps,
// the shifts that put the cross just before or just past it on each axis. All combinations are
// tried from the smallest Manhattan length, stably, so 0 comes first. The first that keeps the
// cross's centre over its pane, inside the client area and clear of every guide wins. Example: a
// guide grown to x 4 to 43 and a cross starting at x 20 give a shift of 24 to the right.
bool CPaneDocking::CrossPlace(const QRect& over, QPoint* at) const
{
    // The side guides never move nor hide while a pane is dragged, and the
    // cross never covers one: a guide the mouse is heading for stays where it
    // was seen. Which pane the cross stands over, and where, follows the
    // window's layout, which may still be settling when the mouse arrives.
    const int margin = 4;
    std::vector<QRect> guides;
    for (const auto& [s, guide] : sideGuides_)
        guides.push_back(guide->geometry().adjusted(-margin, -margin, margin, margin));
    const QRect area(window_->mapToGlobal(ClientArea().topLeft()), ClientArea().size());
    const QRect centred(over.center() - QPoint(cross_->width() / 2, cross_->height() / 2), cross_->size());
    // Centred where it can be, else moved aside as little as clears every guide.
    std::vector<int> dxs = {0}, dys = {0};
    for (const QRect& g : guides) {
        if (!g.intersects(centred))
            continue;
        dxs.push_back(g.left() - 1 - centred.right());
        dxs.push_back(g.right() + 1 - centred.left());
        dys.push_back(g.top() - 1 - centred.bottom());
        dys.push_back(g.bottom() + 1 - centred.top());
    }
    std::vector<QPoint> shifts;
    for (int dx : dxs)
        for (int dy : dys)
            shifts.emplace_back(dx, dy);
    std::stable_sort(shifts.begin(), shifts.end(),
                     [](const QPoint& a, const QPoint& b) { return a.manhattanLength() < b.manhattanLength(); });
    for (const QPoint& d : shifts) {
        const QRect r = centred.translated(d);
        // Still over what it stands for, and inside the window.
        if (!over.contains(r.center()) || !area.contains(r))
            continue;
        if (std::none_of(guides.begin(), guides.end(), [&](const QRect& g) { return g.intersects(r); })) {
            *at = r.topLeft();
            return true;
        }
    }
    return false; // a window too small for both: the side guides alone
}

void CPaneDocking::Drag(const QPoint& global)
{
    // The cross stands over the docked pane under the mouse, else over the document area.
    QDockWidget* target = nullptr;
    // Panes are scanned in registration order, and the last one containing the mouse wins.
    for (QDockWidget* p : panes_)
        if (IsDockedAndShown(p) && Global(p).contains(global))
            target = p;
    QWidget* central = window_->centralWidget();
    const QRect centralRect = central ? QRect(central->mapToGlobal(QPoint()), central->size()) : QRect();
    QRect crossOver;
    if (target)
        crossOver = QRect(target->mapToGlobal(QPoint()), target->size());
    else if (centralRect.contains(global))
        crossOver = centralRect;
    // The cross stays while the mouse is on it, wherever that lies.
    const bool onCross = cross_->isVisible() && cross_->PartAt(global) != Guide::None;
    if (!onCross) {
        QPoint at;
        if (!crossOver.isEmpty() && CrossPlace(crossOver, &at)) {
            crossPane_ = target;
            // The middle is offered only over a pane.
            cross_->SetMiddleAvailable(target != nullptr);
            cross_->move(at);
            cross_->show();
            cross_->raise();
        } else {
            crossPane_ = nullptr;
            cross_->hide();
        }
    }
    Qt::DockWidgetArea side = Qt::NoDockWidgetArea;
    const Guide g = GuideAt(global, &side);
    // A side guide is lit only while the mouse is off the cross; the cross lights the part under
    // the mouse.
    for (auto& [s, guide] : sideGuides_)
        guide->SetHighlight(s == side && g != Guide::None && !onCross ? g : Guide::None);
    cross_->SetHighlight(onCross ? g : Guide::None);

    // Where the pane would go.
    QRect preview;
    // crossPane_ counts only while the mouse is on the cross, so a side guide's preview never
    // splits a pane.
    if (g != Guide::None)
        preview = Landing(g, side, onCross ? crossPane_.data() : nullptr, onCross);
    ShowPreview(preview);
}

QRect CPaneDocking::PreviewRect() const
{
    return preview_ && preview_->isVisible() ? preview_->geometry() : QRect();
}

QRect CPaneDocking::Global(QWidget* w) const
{
    return QRect(w->mapToGlobal(QPoint()), w->size());
}

// Excludes the pane being dragged, hidden, floating and collapsed panes, and any pane not parented
// to the window.
bool CPaneDocking::IsDockedAndShown(QDockWidget* p) const
{
    return p != dragged_ && !p->isHidden() && !p->isFloating() && !IsAutoHidden(p) && p->parentWidget() == window_;
}

// The width of the splitter between docked panes, as the window's style gives it.
int CPaneDocking::Separator() const
{
    return window_->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window_);
}

QRect CPaneDocking::AreaRect(Qt::DockWidgetArea side) const
{
    // The docked panes shown along the side, with the tab bars of their groups.
    QRect area;
    for (QDockWidget* p : panes_)
        if (IsDockedAndShown(p) && window_->dockWidgetArea(p) == side)
            area |= Global(p);
    if (area.isEmpty())
        return area;
    // The tab bars of tabbed groups are direct children of the window. A visible one within 2
    // pixels of the panes joins the area.
    for (QTabBar* bar : window_->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible())
            continue;
        const QRect r = Global(bar);
        if (r.adjusted(-2, -2, 2, 2).intersects(area))
            area |= r;
    }
    return area;
}

std::vector<QDockWidget*> CPaneDocking::Stack(Qt::DockWidgetArea side) const
{
    const QRect area = AreaRect(side);
    const bool vertical = IsVerticalSide(side);
    std::vector<QDockWidget*> stack;
    for (QDockWidget* p : panes_) {
        if (!IsDockedAndShown(p) || window_->dockWidgetArea(p) != side)
            continue;
        // Panes side by side across the side are not one stack.
        const QRect r = Global(p);
        // Panes whose thickness differs from the area's by more than 2 pixels stand side by side,
        // and then there is no stack, so an empty list is returned.
        if (vertical ? std::abs(r.width() - area.width()) > 2 : std::abs(r.height() - area.height()) > 2)
            return {};
        stack.push_back(p);
    }
    // The stack is ordered top to bottom on upright sides and left to right on the others.
    std::sort(stack.begin(), stack.end(), [&](QDockWidget* a, QDockWidget* b) {
        return vertical ? a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y()
                        : a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    return stack;
}

// The larger of minimumSizeHint and minimumSize, measured across the side: width for left and
// right.
int CPaneDocking::Least(QWidget* w, Qt::DockWidgetArea side)
{
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    return IsVerticalSide(side) ? least.width() : least.height();
}

int CPaneDocking::ArmPart(QDockWidget* target, Qt::DockWidgetArea side, QSize least) const
{
    // Half of the pane below the cross, as far as both keep what their contents need.
    const QRect over = Global(target);
    const bool vertical = IsVerticalSide(side);
    const int whole = vertical ? over.width() : over.height();
    const int own = vertical ? least.width() : least.height();
    const int sep = Separator();
    // Example: a target 300 wide, a separator of 4, a target needing 100 and a pane needing 80
    // give room 196 and an arm of 150. A target 200 wide gives room 96, so the arm is 96.
    const int room = whole - sep - Least(target, side);
    return std::max(std::min(whole / 2, room), own);
}

// Returns the global rectangle the preview shows. PlanSizes derives its sizes from the same
// result, so the drop matches what was shown; an empty rectangle means the pane floats.
QRect CPaneDocking::Landing(Guide guide, Qt::DockWidgetArea side, QDockWidget* target, bool fromCross) const
{
    const QRect client(window_->mapToGlobal(ClientArea().topLeft()), ClientArea().size());
    QWidget* centralWidget = window_->centralWidget();
    const QRect central = centralWidget ? Global(centralWidget) : client;
    // The pane's sizes as it will have them docked: a floating pane has a frame of its own.
    const int frame = dragged_ && dragged_->isFloating()
                          ? 2 * dragged_->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, dragged_)
                          : 0;
    // size and least are the pane's docked sizes; a docked pane (frame 0) keeps its size as it is.
    const QSize size = dragged_ ? dragged_->size() - QSize(frame, frame) : QSize();
    // The window never makes a pane smaller than its contents allow.
    const QSize least =
        dragged_ ? dragged_->minimumSizeHint().expandedTo(dragged_->minimumSize()) - QSize(frame, frame) : QSize();
    const bool vertical = IsVerticalSide(side);
    // Example: a pane 400 wide over documents 900 wide gets 300, or 320 if it needs 320.
    auto across = [&](const QRect& r) { // the pane's thickness out from a side of r
        return vertical ? std::max(std::min(size.width(), r.width() / 3), least.width())
                        : std::max(std::min(size.height(), r.height() / 3), least.height());
    };

    if (guide == Guide::None || (guide == Guide::Centre && !target))
        return QRect(); // nowhere: the pane floats
    if (target) {
        // The cross over a pane: its middle shares the pane's place, an arm takes half of it.
        const QRect over = Global(target);
        if (guide == Guide::Centre)
            return over;
        const int part = ArmPart(target, side, least);
        const int sep = Separator();
        // This is what the target keeps, never below what it needs; a right or bottom arm starts
        // after it and the separator. Example: a target 300 wide, an arm of 150 and a separator of
        // 4 leave the target 146, and the arm starts 150 from its left.
        const int kept = std::max((vertical ? over.width() : over.height()) - part - sep, Least(target, side));
        switch (side) {
        case Qt::LeftDockWidgetArea: return QRect(over.left(), over.top(), part, over.height());
        case Qt::RightDockWidgetArea: return QRect(over.left() + kept + sep, over.top(), part, over.height());
        case Qt::TopDockWidgetArea: return QRect(over.left(), over.top(), over.width(), part);
        default: return QRect(over.left(), over.top() + kept + sep, over.width(), part);
        }
    }

    const QRect area = AreaRect(side);
    if (area.isEmpty()) {
        // The side's own strip, as long as the window's corners let it reach.
        const int t = across(client);
        const bool left = side == Qt::LeftDockWidgetArea, top = side == Qt::TopDockWidgetArea;
        // The corners at the side's start (top or left) and end.
        const Qt::Corner first = vertical ? (left ? Qt::TopLeftCorner : Qt::TopRightCorner)
                                          : (top ? Qt::TopLeftCorner : Qt::BottomLeftCorner);
        const Qt::Corner last = vertical ? (left ? Qt::BottomLeftCorner : Qt::BottomRightCorner)
                                         : (top ? Qt::TopRightCorner : Qt::BottomRightCorner);
        // The strip reaches a window corner only where the window gives that corner to this side;
        // otherwise it ends at the documents' edge. Example: with the bottom-left corner given to
        // the bottom, a left strip ends at the documents' bottom.
        const bool fromStart = window_->corner(first) == side, toEnd = window_->corner(last) == side;
        if (vertical) {
            const int from = fromStart ? client.top() : central.top(), to = toEnd ? client.bottom() : central.bottom();
            return QRect(left ? client.left() : client.right() - t + 1, from, t, to - from + 1);
        }
        const int from = fromStart ? client.left() : central.left(), to = toEnd ? client.right() : central.right();
        return QRect(from, top ? client.top() : client.bottom() - t + 1, to - from + 1, t);
    }
    if (!fromCross) {
        // A side guide lays the pane along the side, after the panes there:
        // below them on the left and right, beside them at the top and bottom.
        // The panes there keep what their contents need; a pane wider than
        // the side's panes widens the side.
        const int sep = Separator();
        int kept = 0;
        for (QDockWidget* p : Stack(side))
            kept += (vertical ? Least(p, Qt::TopDockWidgetArea) : Least(p, Qt::LeftDockWidgetArea)) + sep;
        const int room = (vertical ? area.height() : area.width()) - kept;
        if (vertical) {
            // Example: an area 600 tall over two panes needing 100 each, with a separator of 4,
            // leaves room 392. A pane 500 tall then gets min(500, 300, 392) = 300, placed at the
            // area's bottom.
            const int h = std::max(std::min({size.height(), area.height() / 2, room}), least.height());
            const int w = std::max(area.width(), least.width());
            const int left = side == Qt::LeftDockWidgetArea ? area.left() : area.right() - w + 1;
            return QRect(left, area.bottom() - h + 1, w, h);
        }
        const int w = std::max(std::min({size.width(), area.width() / 2, room}), least.width());
        const int h = std::max(area.height(), least.height());
        return QRect(area.right() - w + 1, side == Qt::TopDockWidgetArea ? area.top() : area.bottom() - h + 1, w, h);
    }
    // The cross over the documents adds a row or column to the side: next to
    // the documents on the left and at the top, at the window's edge on the
    // right and at the bottom, where the window puts a side's last row.
    const int t = across(central);
    // The row or column spans the whole length of the side's area, as thick as across gives for
    // the documents.
    switch (side) {
    case Qt::LeftDockWidgetArea: return QRect(central.left(), area.top(), t, area.height());
    case Qt::RightDockWidgetArea: return QRect(area.right() - t + 1, area.top(), t, area.height());
    case Qt::TopDockWidgetArea: return QRect(area.left(), central.top(), area.width(), t);
    default: return QRect(area.left(), area.bottom() - t + 1, area.width(), t);
    }
}

void CPaneDocking::ShowPreview(const QRect& global)
{
    // An empty rectangle hides the preview.
    if (global.isEmpty()) {
        preview_->hide();
        return;
    }
    preview_->setGeometry(global);
    preview_->show();
    // The guides stay above the preview.
    for (auto& [s, guide] : sideGuides_)
        guide->raise();
    // The rubber band is a top-level window shown after the guides, so the guides are raised
    // again.
    cross_->raise();
}

void CPaneDocking::Drop(const QPoint& global)
{
    Qt::DockWidgetArea side = Qt::NoDockWidgetArea;
    const Guide g = GuideAt(global, &side);
    const bool onCross = cross_->isVisible() && cross_->PartAt(global) != Guide::None;
    QDockWidget* pane = dragged_;
    QPointer<QDockWidget> target = onCross ? crossPane_.data() : nullptr;
    // The plan is taken while the guides, the cross and dragged_ are still in place, because
    // PartAt answers None once a guide is hidden and Landing reads dragged_.
    const SizePlan plan = PlanSizes(g, side, target, onCross);
    // The pane's allowed areas come back whatever the drop.
    pane->setAllowedAreas(draggedAreas_);
    dragged_ = nullptr;
    for (auto& [s, guide] : sideGuides_)
        guide->hide();
    cross_->hide();
    preview_->hide();
    crossPane_ = nullptr;
    if (g == Guide::None || (g == Guide::Centre && !target))
        return; // the pane floats where it was let go
    // After the window's own end of the drag, which leaves the pane floating.
    QPointer<QDockWidget> dropped = pane;
    // The QPointer drops the docking if the pane is deleted before the next event. The plan goes
    // along by value, made before dragged_ was cleared.
    QTimer::singleShot(0, this, [this, dropped, g, side, target, onCross, plan] {
        if (dropped)
            DockAt(dropped, g, side, target, onCross, plan);
    });
}

CPaneDocking::SizePlan CPaneDocking::PlanSizes(Guide guide, Qt::DockWidgetArea side, QDockWidget* target,
                                               bool fromCross) const
{
    // The window shares a side's room by the sizes its panes ask for; the
    // pane and the panes it joins are given the room the preview showed.
    SizePlan plan;
    const QRect landing = Landing(guide, side, target, fromCross);
    // A pane dropped on a middle shares its target's place as a tab, so no sizes are planned; none
    // are planned either when it floats.
    if (landing.isEmpty() || guide == Guide::Centre)
        return plan;
    const bool vertical = IsVerticalSide(side);
    const int sep = Separator();
    auto length = [](const QRect& r, Qt::Orientation o) { return o == Qt::Vertical ? r.height() : r.width(); };
    // Example: a target 300 wide split by an arm of 150 with a separator of 4 keeps 146, never
    // less than it needs.
    if (target) {
        // An arm of the cross halves the pane below it.
        plan.orientation = vertical ? Qt::Horizontal : Qt::Vertical;
        const int whole = length(Global(target), plan.orientation), part = length(landing, plan.orientation);
        plan.sizes = {{target, std::max(whole - part - sep, Least(target, side))}, {dragged_, part}};
        return plan;
    }
    const QRect area = AreaRect(side);
    if (fromCross || area.isEmpty()) {
        // A row or column of its own: its thickness.
        plan.orientation = vertical ? Qt::Horizontal : Qt::Vertical;
        plan.sizes = {{dragged_, length(landing, plan.orientation)}};
        return plan;
    }
    // After the panes along the side: they keep their shares of what is left.
    plan.orientation = vertical ? Qt::Vertical : Qt::Horizontal;
    const std::vector<QDockWidget*> stack = Stack(side);
    const int own = length(landing, plan.orientation);
    if (!stack.empty()) {
        // Each keeps its share of what the pane leaves (a group of tabs by its shown pane).
        std::vector<int> now;
        int total = 0;
        for (QDockWidget* p : stack) {
            now.push_back(length(Global(p), plan.orientation));
            total += now.back();
        }
        // The stack keeps its proportions in what is left. Example: an area 600 tall, a pane of
        // 200 and two panes now 300 and 100, with a separator of 4, leave room 392. The first gets
        // 392 × 300 / 400 = 294 and the last the remaining 98, so rounding loses nothing.
        const int room = length(area, plan.orientation) - own - sep * int(stack.size());
        int given = 0;
        for (std::size_t i = 0; i < stack.size(); ++i) {
            // The product is taken in 64 bits, so a large room times a large size cannot overflow.
            const int share =
                i + 1 < stack.size() ? int(qint64(room) * now[i] / std::max(total, 1)) : room - given;
            given += share;
            plan.sizes.emplace_back(stack[i], std::max(share, 1));
        }
    }
    plan.sizes.emplace_back(dragged_, own);
    return plan;
}

void CPaneDocking::DockAt(QDockWidget* pane, Guide guide, Qt::DockWidgetArea side, QDockWidget* target,
                          bool fromCross, const SizePlan& plan)
{
    // The orientation chosen below depends on whether the side is upright.
    const bool vertical = IsVerticalSide(side);
    // Out of the window's layout first, wherever the drag left it.
    window_->removeDockWidget(pane);
    if (!target) {
        // A side guide lays the pane along its side; the cross over the
        // document area puts it between the docked panes and the documents.
        const bool along = !fromCross;
        // On an upright side, a side guide stacks the pane below the others (Vertical) and the
        // cross over the documents adds a column (Horizontal); top and bottom work the other way
        // round.
        window_->addDockWidget(side, pane, vertical == along ? Qt::Vertical : Qt::Horizontal);
    } else if (guide == Guide::Centre) {
        // The middle makes the pane a tab beside the target.
        window_->tabifyDockWidget(target, pane);
    } else {
        // An arm splits across the side: left and right arms split widths.
        const Qt::Orientation o = vertical ? Qt::Horizontal : Qt::Vertical;
        const Qt::DockWidgetArea area = window_->dockWidgetArea(target);
        // A pane that shares its place with hidden panes as tabs cannot be
        // split by the window (it loses both): the pane goes beside the group.
        bool shared = !window_->tabifiedDockWidgets(target).isEmpty();
        // A hidden pane docked on the target's side that is not collapsed also counts as sharing.
        for (QDockWidget* p : panes_)
            shared = shared || (p != target && p != pane && p->isHidden() && !IsAutoHidden(p)
                                && window_->dockWidgetArea(p) == area);
        if (shared)
            window_->addDockWidget(area, pane, o);
        else
            window_->splitDockWidget(target, pane, o);
        if (!shared && (side == Qt::LeftDockWidgetArea || side == Qt::TopDockWidgetArea)) {
            // The window only splits to the right or below: the two change places.
            window_->removeDockWidget(target);
            // After the swap the pane stands left of or above the target. The target is shown
            // again after being taken out and put back.
            window_->splitDockWidget(pane, target, o);
            target->show();
        }
    }
    // Now that the layout has a place for it, the pane leaves its own window.
    if (pane->isFloating())
        pane->setFloating(false);
    // The pane is shown and brought to the front even when it joined a group of tabs.
    pane->show();
    pane->raise();
    // Tabs keep the group's size, so a middle drop plans no sizes; floating drops never reach this
    // point.
    if (plan.sizes.empty())
        return;
    // Once the window has laid the pane out in its new place.
    QTimer::singleShot(0, this, [this, plan] {
        QList<QDockWidget*> docks;
        QList<int> sizes;
        for (const auto& [p, size] : plan.sizes) {
            // If any planned pane is gone, floating or no longer in the window, no size is set at
            // all.
            if (!p || p->isFloating() || p->parentWidget() != window_)
                return;
            docks.append(p);
            sizes.append(size);
        }
        window_->resizeDocks(docks, sizes, plan.orientation);
    });
}

// ---- tabs of panes sharing a place ---------------------------------------------------------

void CPaneDocking::DressTabs(QTabBar* bar)
{
    // Only the window's own tab bars are dressed; a null bar also returns here.
    if (!bar || bar->parentWidget() != window_)
        return;
    // The style is set, and the signal connected, only the first time a bar is met.
    if (bar->style() != PaneTabStyle::Instance()) {
        bar->setStyle(PaneTabStyle::Instance());
        // The tab brought to the front takes its name, the one it replaced gives it up.
        QObject::connect(bar, &QTabBar::currentChanged, bar, [bar] { bar->setIconSize(bar->iconSize()); });
    }
    // Each tab shows its pane's icon; the window keeps the tab's pane in its data.
    for (int i = 0; i < bar->count(); ++i) {
        // The window stores each tab's pane as a pointer value in the tab's data, which is matched
        // against the registered panes.
        const quintptr id = bar->tabData(i).value<quintptr>();
        for (QDockWidget* p : panes_) {
            if (reinterpret_cast<quintptr>(p) != id)
                continue;
            const QIcon icon = p->windowIcon();
            // The icon is set only when it differs, so a repeated dressing changes nothing.
            if (bar->tabIcon(i).cacheKey() != icon.cacheKey())
                bar->setTabIcon(i, icon);
        }
    }
}

// ---- events ---------------------------------------------------------------------------------

bool CPaneDocking::eventFilter(QObject* watched, QEvent* event)
{
    // Every branch returns false: the filter only watches and never stops an event.
    switch (event->type()) {
    case QEvent::Paint: {
        // The window makes its tab bars and tabs as its layout changes;
        // they are dressed once it has.
        auto* bar = qobject_cast<QTabBar*>(watched);
        // dressing_ holds the bars with a dressing pending, so a burst of paints schedules just
        // one. The QPointer is null if the bar is deleted meanwhile, and DressTabs then returns.
        if (bar && bar->parentWidget() == window_ && !dressing_.contains(bar)) {
            dressing_.insert(bar);
            QPointer<QTabBar> later = bar;
            QTimer::singleShot(0, this, [this, bar, later] {
                dressing_.remove(bar);
                DressTabs(later);
            });
        }
        return false;
    }
    // Entering the overlay stops a pending slide in; leaving it while a pane is out starts one.
    case QEvent::Enter:
        if (watched == overlay_)
            slideInTimer_->stop();
        return false;
    case QEvent::Leave:
        if (watched == overlay_ && slid_)
            slideInTimer_->start();
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        // Only left presses on widgets matter here.
        if (!w || mouse->button() != Qt::LeftButton)
            return false;
        // A click outside a pane slid out by a click lets it go back.
        if (slid_ && openedByClick_ && !overlay_->isAncestorOf(w) && w != overlay_
            && !(SideTab(slid_) && SideTab(slid_) == w)) {
            // The pane stays out until CheckSlideIn runs, which takes it in unless the mouse or
            // the focus is inside it.
            openedByClick_ = false;
            slideInTimer_->start();
        }
        // A press on a pane's title (not on its buttons) may start a drag; the
        // press travels on from the title to the pane itself.
        QDockWidget* hit = nullptr;
        // Presses on buttons, such as pin and close, never start a drag.
        if (!qobject_cast<QAbstractButton*>(w)) {
            for (QDockWidget* p : panes_) {
                QWidget* title = p->titleBarWidget();
                if (IsAutoHidden(p) || !title)
                    continue;
                if (w == title || title->isAncestorOf(w) || (w == p && (p->isFloating() || pressed_ == p)))
                    hit = p;
            }
        }
        // pressed_ is replaced on every left press, and is null when the press is not on a title.
        pressed_ = hit;
        pressedFloating_ = nullptr;
        // The geometry of a floating pane at the press is kept, to tell at release whether the
        // pane moved.
        for (QDockWidget* p : panes_)
            if (p->isFloating() && (w == p || p->isAncestorOf(w))) {
                pressedFloating_ = p;
                pressedPlace_ = p->geometry();
            }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        // A drag starts on the first move with the left button held, once the pressed pane floats
        // and may move. A docked pane therefore becomes a drag only after the window has floated
        // it.
        if (!dragged_ && pressed_ && pressed_->isFloating() && (pressed_->features() & QDockWidget::DockWidgetMovable))
            StartDrag(pressed_);
        if (dragged_)
            Drag(mouse->globalPosition().toPoint());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The press ends here whether or not a drag ran.
        pressed_ = nullptr;
        // A floating pane draws its own title and edges: the window system
        // does not tell that the user moved it.
        if (QDockWidget* moved = pressedFloating_; moved && moved->geometry() != pressedPlace_)
            kv::PlaceEvents::Of(moved)->PlacedByUser();
        pressedFloating_ = nullptr;
        // Drop runs only for a drag that has started.
        if (dragged_)
            Drop(mouse->globalPosition().toPoint());
        return false;
    }
    default:
        return false;
    }
}
