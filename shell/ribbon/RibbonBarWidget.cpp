/*
 * Builds a ribbon from a CRibbonBarModel: a top row with the File button, quick access buttons,
 * category tabs, the tab row's elements and a minimise button, and below it a panel area holding
 * the active category's panels. Rebuild replaces both parts and clears the size caches, while
 * resizeEvent replaces only the panel area, and only when the number of folded panels changes.
 * Built buttons are recorded in buttons_ by command id. UpdateStates walks buttons_ every 250 ms
 * and asks the host's updateCommand for each command's state, and menus are refreshed the same way
 * just before they show. Clicks reach the host's runCommand through Run, and each build also
 * records key-tip targets, except in builds made only to measure sizes.
 */
#include "RibbonBarWidget.h"
#include "RibbonProperties.h"
#include "CommandMenu.h"
#include "RibbonKeyTips.h"
#include "ShellFrameStringIds.h"
#include "Strings.h"
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QCursor>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

namespace {


// Converts model text with QString::fromStdString, which reads the bytes as UTF-8.
QString RibbonText(const std::string& s) { return QString::fromStdString(s); }

// The ribbon draws its own small pictures: a rounded tile in a colour taken
// from the command id with the first letter of the text.
QIcon CommandIcon(UINT id, const std::string& text, int size)
{
    // Takes the first character that is neither '&' nor a blank, upper-cased; an empty text leaves
    // the letter empty and the tile is drawn without one.
    QString letter;
    for (char c : text)
        if (c != '&' && c != ' ') {
            letter = QString(QChar(c)).toUpper();
            break;
        }
    // The cache is static, so every ribbon shares it and it only grows; the same id with texts of
    // different first letters gets separate entries.
    static std::map<std::tuple<UINT, int, QString>, QIcon> cache;
    auto key = std::make_tuple(id, size, letter);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Spreads ids around the hue circle in steps of 47 degrees: id 3 gives hue 141, id 8 gives 376
    // % 360 = 16.
    const QColor fill = QColor::fromHsv(int((id * 47u) % 360u), 120, 190);
    QPainterPath path;
    // Inset by one pixel so the outline pen stays inside the pixmap; the corner radius is a fifth
    // of the size, 6.4 for 32.
    path.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    p.fillPath(path, fill);
    p.setPen(fill.darker(140));
    p.drawPath(path);
    QFont f = p.font();
    f.setBold(true);
    // The letter is three fifths of the tile in integer pixels: 16 gives 9, 32 gives 19.
    f.setPixelSize(size * 3 / 5);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letter);
    p.end();
    return cache[key] = QIcon(pm);
}

// '&' marks a mnemonic for Qt as well; a text without one keeps its form.
QString ButtonText(const std::string& text)
{
    return RibbonText(text);
}

// A large button's text in two lines, broken at the blank nearest its middle.
QString LargeButtonText(const std::string& text)
{
    QString t = RibbonText(text);
    // Texts of up to 8 characters stay on one line.
    if (t.size() <= 8)
        return t;
    // Keeps the blank nearest index size/2, and on a tie the earlier one wins: "Paste Special" (13
    // characters, middle 6) has its blank at 5 and becomes "Paste\nSpecial".
    int best = -1;
    for (int i = 0; i < t.size(); ++i)
        if (t[i] == ' ' && (best < 0 || std::abs(i - t.size() / 2) < std::abs(best - t.size() / 2)))
            best = i;
    // A text with no blank stays unchanged, and neither does a blank at index 0 get replaced.
    if (best > 0)
        t[best] = '\n';
    return t;
}

// Looks only at the top level of items, not inside their menus.
bool HasCommand(const std::vector<CRibbonElement>& items, UINT id)
{
    for (const CRibbonElement& e : items)
        if (e.id == id)
            return true;
    return false;
}

// The concrete CCmdUI handed to the host's updateCommand; it takes CCmdUI's constructors as they
// are.
class CRibbonCmdUI : public CCmdUI {
public:
    using CCmdUI::CCmdUI;
};

// A button with a command of its own and a menu behind its arrow: the two
// parts follow their own states. While the command cannot run, its part is
// drawn disabled and a click on it does nothing; the arrow opens the menu.
class SplitToolButton : public QToolButton {
public:
    using QToolButton::QToolButton;

    // own_ is the command part's state, kept apart from QWidget's enabled flag, which UpdateStates
    // leaves on for any button with a menu.
    bool IsOwnEnabled() const { return own_; }
    // Repaints only on a real change, so the 250 ms state timer does not cause a repaint on every
    // tick.
    void SetOwnEnabled(bool on)
    {
        if (own_ == on)
            return;
        own_ = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // With the command usable, or the whole button disabled, the style's normal painting
        // already shows the right state.
        if (own_ || !isEnabled()) {
            QToolButton::paintEvent(event);
            return;
        }
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        const QRect arrow = ArrowRect(opt);
        // The hover highlight is kept only while the cursor is over the arrow part.
        const bool overArrow = underMouse() && arrow.contains(mapFromGlobal(QCursor::pos()));
        if (!overArrow)
            opt.state &= ~QStyle::State_MouseOver;
        // The command part is drawn from a copy with enabled, hover, pressed and checked cleared
        // and the disabled palette.
        QStyleOptionToolButton own = opt;
        own.state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On);
        own.palette.setCurrentColorGroup(QPalette::Disabled);
        p.save();
        // Clipped to everything but the arrow, so the disabled look covers only the command part.
        p.setClipRegion(QRegion(rect()).subtracted(QRegion(arrow)));
        p.drawComplexControl(QStyle::CC_ToolButton, own);
        p.restore();
        // The arrow is then drawn with the live options, clipped to its own rectangle.
        p.setClipRect(arrow);
        p.drawComplexControl(QStyle::CC_ToolButton, opt);
    }
    // A left press outside the arrow is ignored, so the base class never presses the button or
    // emits clicked; a press on the arrow goes to QToolButton, which opens the menu.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!own_ && event->button() == Qt::LeftButton) {
            QStyleOptionToolButton opt;
            initStyleOption(&opt);
            if (!ArrowRect(opt).contains(event->position().toPoint())) {
                event->ignore();
                return;
            }
        }
        QToolButton::mousePressEvent(event);
    }
    // While the command part is unusable, the activation keys open the menu instead of clicking
    // the button.
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        if (!own_ && (key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter)) {
            showMenu();
            return;
        }
        QToolButton::keyPressEvent(event);
    }

private:
    // The style's rectangle for the menu sub-control, which is the arrow area in MenuButtonPopup
    // mode.
    QRect ArrowRect(const QStyleOptionToolButton& opt) const
    {
        return style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, this);
    }

    bool own_ = true;
};

} // namespace

CRibbonBarWidget::CRibbonBarWidget(CRibbonBarModel& model, Host host, QWidget* parent)
    : QWidget(parent), model_(model), host_(std::move(host)), lookColor_(219, 231, 245)
{
    setObjectName("RibbonBar");
    // The top bar comes first in this layout; BuildPanels appends the panel area below it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    topBar_ = new QWidget(this);
    topRow_ = new QHBoxLayout(topBar_);
    topRow_->setContentsMargins(2, 2, 2, 0);
    topRow_->setSpacing(2);
    layout->addWidget(topBar_);
    // Any model change rebuilds the whole ribbon; the destructor clears this hook again.
    model_.onChanged = [this] { Rebuild(); };
    // The host's states are polled every 250 ms.
    stateTimer_ = new QTimer(this);
    connect(stateTimer_, &QTimer::timeout, this, [this] { UpdateStates(); });
    stateTimer_->start(250);
    Rebuild();
    // The key tips are created after the first build, so the ribbon's widgets already exist when
    // they start.
    keyTips_ = new CRibbonKeyTips(this);
}

CRibbonBarWidget::~CRibbonBarWidget()
{
    // The tips watch every key of the program; they go before the ribbon does.
    delete keyTips_;
    keyTips_ = nullptr;
    // A later model change must not call Rebuild on a widget that is gone.
    model_.onChanged = nullptr;
}

void CRibbonBarWidget::SetLookColor(const QColor& color)
{
    lookColor_ = color;
    update();
}

// The background uses the look colour, the top bar band a slightly darker shade, and the bottom
// edge a line darker still.
void CRibbonBarWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), lookColor_);
    p.fillRect(QRect(0, 0, width(), topBar_->height()), lookColor_.darker(108));
    p.setPen(lookColor_.darker(130));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

void CRibbonBarWidget::Rebuild()
{
    // buttons_ is emptied first because every widget it points to is about to be replaced.
    buttons_.clear();
    BuildTopRow();
    // Clearing the caches makes PanelsToCollapse and TallestPanel measure the new widgets again.
    fullWidths_.clear();
    tallestPanel_ = 0;
    // collapsed_ must be known before BuildPanels, which folds the last collapsed_ panels; a width
    // of 0, as before the first show, gives 0.
    collapsed_ = PanelsToCollapse(width());
    BuildPanels();
    UpdateVisibility();
    UpdateStates();
}

void CRibbonBarWidget::BuildTopRow()
{
    // Takes out every item of the row: widgets are hidden and deleted later, so a widget whose own
    // signal led here is not destroyed while that signal still runs; spacer and stretch items are
    // deleted at once.
    while (QLayoutItem* item = topRow_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }

    // The File button opens the application menu, built anew each time.
    fileButton_ = new QToolButton(topBar_);
    fileButton_->setText(RibbonText(model_.mainCategory.name));
    fileButton_->setToolTip(RibbonText(model_.applicationButton.toolTip));
    fileButton_->setMinimumWidth(model_.applicationButton.width);
    fileButton_->setPopupMode(QToolButton::InstantPopup);
    auto* fileMenu = new QMenu(fileButton_);
    // On each opening, the sub-menus of the last filling (direct children) and all actions are
    // dropped, and the menu is filled again, so recent files and states are current.
    connect(fileMenu, &QMenu::aboutToShow, this, [this, fileMenu] {
        for (QMenu* sub : fileMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            sub->deleteLater();
        fileMenu->clear();
        FillFileMenu(fileMenu);
        UpdateMenu(fileMenu);
    });
    fileButton_->setMenu(fileMenu);
    QFont bold = fileButton_->font();
    bold.setBold(true);
    fileButton_->setFont(bold);
    topRow_->addWidget(fileButton_);

    // The quick access bar; its buttons' tips are their places, 1 to 9.
    topTargets_.clear();
    for (UINT id : model_.quickAccess) {
        const CRibbonElement* e = model_.FindElement(id);
        auto* b = new QToolButton(topBar_);
        // An id the model does not know gives an empty text, and so a tile without a letter.
        const std::string text = e ? e->text : std::string();
        b->setIcon(CommandIcon(id, text, 16));
        b->setToolTip(RibbonText(RibbonCompareName(text)));
        b->setAutoRaise(true);
        b->setProperty(CommandProperty, id);
        connect(b, &QToolButton::clicked, this, [this, id] { Run(id); });
        buttons_.emplace(id, b);
        topRow_->addWidget(b);
        if (topTargets_.size() < 9) {
            CRibbonKeyTipTarget t;
            t.keys = std::to_string(topTargets_.size() + 1);
            t.widget = b;
            t.id = id;
            topTargets_.push_back(t);
        }
    }
    auto* gap = new QFrame(topBar_);
    gap->setFrameShape(QFrame::VLine);
    topRow_->addWidget(gap);

    // The category tabs.
    tabs_ = new QTabBar(topBar_);
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    for (const CRibbonCategory& c : model_.categories)
        tabs_->addTab(RibbonText(c.name));
    tabs_->setCurrentIndex(model_.GetActiveCategory());
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
        // A click outside every tab reports index -1 and is ignored.
        if (index < 0)
            return;
        if (model_.IsMinimized()) {
            // A minimised ribbon shows the panels for one choice.
            popupShown_ = !(popupShown_ && index == model_.GetActiveCategory());
            model_.SetActiveCategory(index);
            UpdateVisibility();
            return;
        }
        model_.SetActiveCategory(index);
    });
    // A double click toggles minimised and drops any popup showing.
    connect(tabs_, &QTabBar::tabBarDoubleClicked, this, [this](int) {
        popupShown_ = false;
        model_.SetMinimized(!model_.IsMinimized());
    });
    topRow_->addWidget(tabs_);
    topRow_->addStretch(1);

    // The tab row's own elements, right-aligned.
    for (const CRibbonElement& e : model_.tabElements)
        topRow_->addWidget(BuildElement(e, topBar_));
    minimizeButton_ = new QToolButton(topBar_);
    minimizeButton_->setAutoRaise(true);
    // The arrow and tooltip reflect the minimised state at the time of this build.
    minimizeButton_->setArrowType(model_.IsMinimized() ? Qt::DownArrow : Qt::UpArrow);
    minimizeButton_->setToolTip(RibbonText(kv::LoadString(model_.IsMinimized() ? kv::resources::IDS_EXPAND_RIBBON
                                                                       : kv::resources::IDS_MINIMIZE_RIBBON)));
    connect(minimizeButton_, &QToolButton::clicked, this, [this] {
        popupShown_ = false;
        model_.SetMinimized(!model_.IsMinimized());
    });
    topRow_->addWidget(minimizeButton_);
}

void CRibbonBarWidget::BuildPanels()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // The old area leaves the layout and is hidden at once, and is deleted later.
    if (panelArea_) {
        layout->removeWidget(panelArea_);
        panelArea_->hide();
        panelArea_->deleteLater();
    }
    panelArea_ = new QWidget(this);
    panelTargets_.clear();
    auto* row = new QHBoxLayout(panelArea_);
    row->setContentsMargins(2, 3, 2, 3);
    // Every category as high as the tallest: the panes and the documents
    // below stay where they are when the user switches between them.
    panelArea_->setMinimumHeight(TallestPanel() + 6);
    row->setSpacing(2);
    const int active = model_.GetActiveCategory();
    // An active index out of range leaves the area with just its stretch.
    if (active >= 0 && active < int(model_.categories.size())) {
        const CRibbonCategory& category = model_.categories[std::size_t(active)];
        const int count = int(category.panels.size());
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                auto* line = new QFrame(panelArea_);
                line->setFrameShape(QFrame::VLine);
                line->setFrameShadow(QFrame::Sunken);
                row->addWidget(line);
            }
            const CRibbonPanel& panel = category.panels[std::size_t(i)];
            // The last collapsed_ panels are folded: with 5 panels and collapsed_ 2, panels 3 and
            // 4 become buttons.
            row->addWidget(i >= count - collapsed_ ? BuildCollapsedPanel(panel, panelArea_)
                                                   : BuildPanel(panel, panelArea_));
        }
    }
    row->addStretch(1);
    layout->addWidget(panelArea_);
}

QWidget* CRibbonBarWidget::BuildCollapsedPanel(const CRibbonPanel& panel, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setText(LargeButtonText(panel.name));
    b->setToolTip(RibbonText(panel.name));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The tile's id is the panel's image plus 1000, with a negative image counted as 0, and its
    // letter comes from the panel name.
    b->setIcon(CommandIcon(UINT(1000 + std::max(panel.image, 0)), panel.name, 32));
    b->setIconSize(QSize(32, 32));
    b->setPopupMode(QToolButton::InstantPopup);
    // The panel's elements as menu items; an element's menu becomes a sub-menu.
    b->setMenu(BuildMenu(panel.elements, b));
    // Builds for measuring add no targets; a panel without a key tip of its own gets none either.
    if (!probing_) {
        CRibbonKeyTipTarget t;
        t.keys = RibbonKeyTip(panel.keyTip, std::string());
        t.widget = b;
        t.action = CRibbonKeyTipTarget::Action::OpenMenu;
        t.large = true;
        if (!t.keys.empty())
            panelTargets_.push_back(t);
    }
    return b;
}

int CRibbonBarWidget::PanelsToCollapse(int width)
{
    const int active = model_.GetActiveCategory();
    // With no valid active category or no width, nothing is folded.
    if (active < 0 || active >= int(model_.categories.size()) || width <= 0)
        return 0;
    const CRibbonCategory& category = model_.categories[std::size_t(active)];
    const int count = int(category.panels.size());
    // The widths are reused while their count matches the panel count; Rebuild clears them to
    // force a new measurement, and resizes reuse them.
    if (int(fullWidths_.size()) != count) {
        // Measured once per build on widgets that are thrown away.
        fullWidths_.clear();
        foldedWidths_.clear();
        // Probe builds register their buttons through BuildElement; restoring the copy drops them
        // again, and the stack widget probe deletes every probe widget when it goes out of scope.
        const auto kept = buttons_;
        probing_ = true;
        QWidget probe;
        for (const CRibbonPanel& p : category.panels) {
            fullWidths_.push_back(BuildPanel(p, &probe)->sizeHint().width());
            foldedWidths_.push_back(BuildCollapsedPanel(p, &probe)->sizeHint().width());
        }
        probing_ = false;
        buttons_ = kept;
    }
    const int separator = 4;
    // Tries folding k = 0, 1, … panels from the right and returns the first k that fits; the total
    // is 4 plus every panel's width plus 4 each. With full widths 100, 120, 80, folded widths 40
    // and a width of 300, k = 0 gives 316 and k = 1 gives 276, so 1 is returned.
    for (int k = 0; k < count; ++k) {
        int total = 4;
        for (int i = 0; i < count; ++i)
            total += (i >= count - k ? foldedWidths_[std::size_t(i)] : fullWidths_[std::size_t(i)]) + separator;
        if (total <= width)
            return k;
    }
    // When nothing fits, every panel is folded even if that is still too wide.
    return count;
}

int CRibbonBarWidget::TallestPanel()
{
    // Cached until Rebuild sets it back to 0; a result of 0 is measured again on the next call.
    if (tallestPanel_ > 0)
        return tallestPanel_;
    // Measured once per build on widgets that are thrown away.
    const auto kept = buttons_;
    probing_ = true;
    QWidget probe;
    int tallest = 0;
    // Both forms of every panel of every category count, so switching tabs or folding never
    // changes the height.
    for (const CRibbonCategory& category : model_.categories)
        for (const CRibbonPanel& p : category.panels)
            tallest = std::max({tallest, BuildPanel(p, &probe)->sizeHint().height(),
                                BuildCollapsedPanel(p, &probe)->sizeHint().height()});
    probing_ = false;
    buttons_ = kept;
    tallestPanel_ = tallest;
    return tallest;
}

void CRibbonBarWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int wanted = PanelsToCollapse(width());
    // Nothing is rebuilt unless the number of folded panels changes.
    if (wanted == collapsed_)
        return;
    collapsed_ = wanted;
    // Only the panels change; the top row stays as it is.
    for (auto it = buttons_.begin(); it != buttons_.end();)
        it = panelArea_ && panelArea_->isAncestorOf(it->second) ? buttons_.erase(it) : std::next(it);
    BuildPanels();
    UpdateVisibility();
    UpdateStates();
}

QWidget* CRibbonBarWidget::BuildPanel(const CRibbonPanel& panel, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(2, 0, 2, 0);
    v->setSpacing(1);
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    grid->setContentsMargins(0, 0, 0, 0);
    // Large elements take a column of their own; small ones stack three high.
    int column = 0, row = 0;
    // The key tip of an element with text only hangs past its right end
    // (Place in RibbonKeyTips); its column keeps room for it.
    int tipRoom = 0;
    // Acts only if a small column has been started (row > 0); it then adds a fixed spacer column
    // as wide as the widest key tip in that column.
    auto closeSmallColumn = [&] {
        if (row > 0) {
            ++column;
            row = 0;
            if (tipRoom > 0)
                grid->addItem(new QSpacerItem(tipRoom, 1, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, column++);
            tipRoom = 0;
        }
    };
    for (const CRibbonElement& e : panel.elements) {
        if (e.kind == RibbonElementKind::Separator) {
            closeSmallColumn();
            auto* line = new QFrame(box);
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            grid->addWidget(line, 0, column++, 3, 1);
            continue;
        }
        QAbstractButton* b = BuildElement(e, box);
        if (e.kind == RibbonElementKind::LargeButton) {
            closeSmallColumn();
            grid->addWidget(b, 0, column++, 3, 1, Qt::AlignTop);
        } else {
            grid->addWidget(b, row, column, Qt::AlignLeft);
            auto* tool = qobject_cast<QToolButton*>(b);
            // Only text-only tool buttons count here; a check box is no QToolButton, so
            // qobject_cast gives null.
            if (tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly) {
                const std::string keys = RibbonKeyTip(e.keyTip, e.text);
                tipRoom = std::max(tipRoom,
                                   CRibbonKeyTips::TipSize(RibbonText(keys), TipBeginsAnother(panel, keys)).width());
            }
            if (++row == 3)
                closeSmallColumn();
        }
    }
    // Closes a last column that holds fewer than three small elements.
    closeSmallColumn();
    v->addLayout(grid);
    // The stretch keeps the caption at the bottom of the panel.
    v->addStretch(1);
    auto* caption = new QLabel(RibbonText(panel.name), box);
    caption->setAlignment(Qt::AlignCenter);
    QPalette pal = caption->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::WindowText).lighter(160));
    caption->setPalette(pal);
    v->addWidget(caption);
    return box;
}

bool CRibbonBarWidget::TipBeginsAnother(const CRibbonPanel& panel, const std::string& keys) const
{
    // An empty tip begins nothing.
    if (keys.empty())
        return false;
    for (const CRibbonCategory& category : model_.categories) {
        // The owning category is found by address, so panel must refer to a panel inside
        // model_.categories; a copy matches none and gives false.
        const bool owns = std::any_of(category.panels.begin(), category.panels.end(),
                                      [&panel](const CRibbonPanel& p) { return &p == &panel; });
        if (!owns)
            continue;
        for (const CRibbonPanel& p : category.panels)
            for (const CRibbonElement& e : p.elements) {
                // Checks each top-level element's own tip and menu tip; only a strictly longer tip
                // counts, so "p" begins "pa" but not another "p".
                const std::string tips[] = {RibbonKeyTip(e.keyTip, e.text), RibbonKeyTip(e.menuKeyTip, std::string())};
                for (const std::string& other : tips)
                    if (other.size() > keys.size() && other.compare(0, keys.size(), keys) == 0)
                        return true;
            }
    }
    return false;
}

QAbstractButton* CRibbonBarWidget::BuildElement(const CRibbonElement& e, QWidget* parent)
{
    if (e.kind == RibbonElementKind::CheckBox) {
        auto* c = new QCheckBox(ButtonText(e.text), parent);
        c->setToolTip(RibbonText(e.description.empty() ? e.toolTip : e.description));
        const UINT id = e.id;
        // The command toggles the state; the update routing shows it.
        connect(c, &QCheckBox::clicked, this, [this, c, id] {
            c->setChecked(!c->isChecked());
            Run(id);
        });
        // A check box is registered even when its id is 0.
        buttons_.emplace(id, c);
        AddKeyTipTargets(e, c);
        return c;
    }
    // A split button needs a menu, a default command and a nonzero id.
    const bool split = e.HasMenu() && e.defaultCommand && e.id != 0;
    QToolButton* b = split ? new SplitToolButton(parent) : new QToolButton(parent);
    b->setAutoRaise(true);
    b->setText(ButtonText(e.text));
    b->setToolTip(RibbonText(!e.toolTip.empty() ? e.toolTip : RibbonCompareName(e.text)));
    b->setProperty(CommandProperty, e.id);
    switch (e.kind) {
    case RibbonElementKind::LargeButton:
        b->setText(LargeButtonText(e.text));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(CommandIcon(e.id, e.text, 32));
        b->setIconSize(QSize(32, 32));
        b->setMinimumWidth(56);
        break;
    case RibbonElementKind::Button:
        // A button without text shows only its icon, and its tile letter comes from the tooltip.
        b->setToolButtonStyle(e.text.empty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        b->setIcon(CommandIcon(e.id, e.text.empty() ? e.toolTip : e.text, 16));
        b->setIconSize(QSize(16, 16));
        break;
    default:
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        break;
    }
    // Elements keep their full text; a narrow window scrolls nothing away.
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (e.HasMenu()) {
        QMenu* menu = BuildMenu(e.menu, b);
        b->setMenu(menu);
        b->setPopupMode(split ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
        // Room for the text beside the menu arrow, so the style never shortens it.
        if (e.kind == RibbonElementKind::LargeButton) {
            // Measures the text with mnemonic handling and adds 22 pixels for the arrow.
            const int text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width();
            b->setMinimumWidth(std::max(b->sizeHint().width(), text + 22));
        }
    }
    // The same condition as runsOwn in AddKeyTipTargets: only elements that run their own command
    // are connected.
    if (e.id != 0 && (!e.HasMenu() || e.defaultCommand)) {
        const UINT id = e.id;
        connect(b, &QToolButton::clicked, this, [this, id, b] {
            // Covers clicks that the press and key handlers do not stop, such as a call to
            // click().
            if (auto* s = dynamic_cast<SplitToolButton*>(b); s && !s->IsOwnEnabled())
                return;
            Run(id);
        });
    }
    // Elements with id 0 stay out of buttons_, so UpdateStates never touches them.
    if (e.id != 0)
        buttons_.emplace(e.id, b);
    AddKeyTipTargets(e, b);
    return b;
}

QMenu* CRibbonBarWidget::BuildMenu(const std::vector<CRibbonElement>& items, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    FillMenu(menu, items);
    // The menu's states are refreshed each time it is about to show; the parent widget owns it.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    return menu;
}

void CRibbonBarWidget::FillMenu(QMenu* menu, const std::vector<CRibbonElement>& items)
{
    for (const CRibbonElement& item : items) {
        if (item.kind == RibbonElementKind::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(ButtonText(item.text));
        a->setProperty(CommandProperty, item.id);
        a->setProperty(KeyTipProperty, RibbonText(RibbonKeyTip(item.keyTip, item.text)));
        a->setProperty(MenuKeyTipProperty, RibbonText(RibbonKeyTip(item.menuKeyTip, std::string())));
        // True for an item that leads a sub-menu and also has a command of its own.
        a->setProperty(RunsOwnProperty, item.HasMenu() && item.defaultCommand && item.id != 0);
        if (!item.description.empty())
            a->setToolTip(RibbonText(item.description));
        if (item.HasMenu()) {
            // A menu entry that opens a sub-menu runs nothing itself: an
            // element with a command of its own leads its sub-menu.
            std::vector<CRibbonElement> sub = item.menu;
            // Example: "Paste" (id 10) with the menu [Paste Special] becomes the sub-menu [Paste,
            // separator, Paste Special]; this is skipped when the menu already holds id 10.
            if (item.defaultCommand && item.id != 0 && !HasCommand(item.menu, item.id)) {
                CRibbonElement own = item;
                own.menu.clear();
                own.menuKeyTip.clear();
                sub.insert(sub.begin(), {own, MakeRibbonSeparator()});
            }
            // Nested menus go through BuildMenu, so each updates itself when it is about to show.
            a->setMenu(BuildMenu(sub, menu));
            continue;
        }
        const UINT id = item.id;
        // An item with id 0 is not connected to anything.
        if (id != 0)
            connect(a, &QAction::triggered, this, [this, id] { Run(id); });
    }
}

QMenu* CRibbonBarWidget::BuildFileMenu()
{
    // A new menu on each call, parented to the ribbon and so deleted with it.
    auto* menu = new QMenu(this);
    FillFileMenu(menu);
    UpdateMenu(menu);
    return menu;
}

void CRibbonBarWidget::FillFileMenu(QMenu* menu)
{
    const CRibbonMainCategory& main = model_.mainCategory;
    FillMenu(menu, main.elements);
    // Icons go only on this menu's top-level actions whose id the model finds.
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) {
            const UINT id = a->property(CommandProperty).toUInt();
            if (const CRibbonElement* e = model_.FindElement(id))
                a->setIcon(CommandIcon(id, e->text, 16));
        }
    // Recent files appear only under a non-empty label, and a host without recentFiles gives none.
    if (!main.recentLabel.empty()) {
        menu->addSection(RibbonText(main.recentLabel));
        std::vector<std::string> files = host_.recentFiles ? host_.recentFiles() : std::vector<std::string>();
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Shortened, so that a long path does not widen the menu.
            QAction* a = menu->addAction(kv::NumberedMenuText(int(i) + 1, kv::AbbreviatedPath(RibbonText(files[i]))));
            a->setStatusTip(RibbonText(files[i]));
            // The third file gets ID_FILE_MRU_FILE1 + 2 while its text shows the number 3.
            const UINT id = ID_FILE_MRU_FILE1 + UINT(i);
            a->setProperty(CommandProperty, id);
            // The number before the path is the item's key tip already; a
            // badge over it would show the number twice.
            a->setProperty(KeyTipInTextProperty, true);
            connect(a, &QAction::triggered, this, [this, id] { Run(id); });
        }
    }
    menu->addSeparator();
    for (const CRibbonElement& e : main.bottomButtons) {
        QAction* a = menu->addAction(CommandIcon(e.id, e.text, 16), ButtonText(e.text));
        a->setProperty(CommandProperty, e.id);
        a->setProperty(KeyTipProperty, RibbonText(RibbonKeyTip(e.keyTip, e.text)));
        const UINT id = e.id;
        connect(a, &QAction::triggered, this, [this, id] { Run(id); });
    }
}

void CRibbonBarWidget::UpdateMenu(QMenu* menu)
{
    // Without an update routing, actions keep their states.
    if (!host_.updateCommand)
        return;
    // Only this menu's own actions are updated; each sub-menu does its own when it shows.
    for (QAction* a : menu->actions()) {
        const UINT id = a->property(CommandProperty).toUInt();
        if (a->isSeparator() || id == 0)
            continue;
        CRibbonCmdUI ui(id, true);
        host_.updateCommand(ui);
        // An item that leads a menu stays usable for its menu.
        a->setEnabled(ui.m_enabled || a->menu());
        // A menu item shows its mark while it is checked and nothing else:
        // a command whose rule clears the mark is no check box.
        if (ui.m_checkChanged) {
            // An action is checkable only while it is checked.
            a->setCheckable(ui.m_check != 0);
            a->setChecked(ui.m_check != 0);
        }
    }
}

void CRibbonBarWidget::UpdateStates()
{
    if (!host_.updateCommand)
        return;
    // buttons_ may hold several buttons for one id, such as a quick access copy and a panel
    // button; states asks the host once per id on each pass.
    std::map<UINT, CRibbonCmdUI> states;
    for (auto& [id, button] : buttons_) {
        auto it = states.find(id);
        if (it == states.end()) {
            CRibbonCmdUI ui(id);
            host_.updateCommand(ui);
            it = states.emplace(id, ui).first;
        }
        const CCmdUI& ui = it->second;
        // A button with a menu stays usable for its menu.
        auto* tool = qobject_cast<QToolButton*>(button);
        if (auto* split = dynamic_cast<SplitToolButton*>(button))
            split->SetOwnEnabled(ui.m_enabled);
        // A button with a menu stays enabled; a split button shows its own state through
        // SetOwnEnabled instead.
        button->setEnabled(ui.m_enabled || (tool && tool->menu()));
        if (ui.m_checkChanged) {
            // Once made checkable, a button stays checkable.
            button->setCheckable(true);
            button->setChecked(ui.m_check != 0);
        }
    }
}

void CRibbonBarWidget::Run(UINT id)
{
    // After any choice, the panels a minimised ribbon showed for one choice hide before the
    // command runs.
    if (popupShown_) {
        popupShown_ = false;
        UpdateVisibility();
    }
    if (host_.runCommand)
        host_.runCommand(id);
}

void CRibbonBarWidget::UpdateVisibility()
{
    // A hidden model hides the whole ribbon; the panel area shows when the ribbon is not minimised
    // or the popup is on.
    setVisible(!model_.IsHidden());
    if (panelArea_)
        panelArea_->setVisible(!model_.IsMinimized() || popupShown_);
}

std::vector<QAbstractButton*> CRibbonBarWidget::FindButtons(UINT id) const
{
    std::vector<QAbstractButton*> r;
    // Every button registered for id, in the multimap's order.
    auto range = buttons_.equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
        r.push_back(it->second);
    return r;
}

void CRibbonBarWidget::AddKeyTipTargets(const CRibbonElement& e, QAbstractButton* button)
{
    // Probe builds register no targets.
    if (probing_)
        return;
    CRibbonKeyTipTarget t;
    t.widget = button;
    t.id = e.id;
    t.large = e.kind == RibbonElementKind::LargeButton;
    const bool runsOwn = e.id != 0 && (!e.HasMenu() || e.defaultCommand);
    t.keys = RibbonKeyTip(e.keyTip, e.text);
    t.action = runsOwn ? CRibbonKeyTipTarget::Action::RunCommand : CRibbonKeyTipTarget::Action::OpenMenu;
    // Buttons made directly on topBar_ (the tab row's elements) go to topTargets_; panel elements,
    // whose parent is their panel box, go to panelTargets_.
    std::vector<CRibbonKeyTipTarget>& list = button->parentWidget() == topBar_ ? topTargets_ : panelTargets_;
    if (!t.keys.empty())
        list.push_back(t);
    // A menu tip adds a second target on the same widget: a split button with both tips can be run
    // by one and opened by the other.
    if (e.HasMenu() && !e.menuKeyTip.empty()) {
        t.keys = RibbonKeyTip(e.menuKeyTip, std::string());
        t.action = CRibbonKeyTipTarget::Action::OpenMenu;
        list.push_back(t);
    }
}

std::vector<CRibbonKeyTipTarget> CRibbonBarWidget::TopKeyTipTargets() const
{
    // The order is the File button, then the tabs, then topTargets_ (quick access buttons, then
    // the tab row's elements).
    std::vector<CRibbonKeyTipTarget> targets;
    if (fileButton_) {
        CRibbonKeyTipTarget t;
        t.keys = RibbonKeyTip(model_.applicationButton.keyTip, std::string());
        t.widget = fileButton_;
        t.action = CRibbonKeyTipTarget::Action::OpenFileMenu;
        if (!t.keys.empty())
            targets.push_back(t);
    }
    if (tabs_) {
        // Bounded by both the tab count and the category count; each tab's target uses its
        // rectangle inside the tab bar.
        for (int i = 0; i < tabs_->count() && i < int(model_.categories.size()); ++i) {
            const CRibbonCategory& c = model_.categories[std::size_t(i)];
            CRibbonKeyTipTarget t;
            t.keys = RibbonKeyTip(c.keyTip, c.name);
            t.widget = tabs_;
            t.area = tabs_->tabRect(i);
            t.action = CRibbonKeyTipTarget::Action::OpenCategory;
            t.category = i;
            t.large = true;
            if (!t.keys.empty())
                targets.push_back(t);
        }
    }
    targets.insert(targets.end(), topTargets_.begin(), topTargets_.end());
    return targets;
}

bool CRibbonBarWidget::IsCommandEnabled(UINT id) const
{
    // No routing or id 0 gives false; otherwise the host is asked again on each call.
    if (!host_.updateCommand || id == 0)
        return false;
    CRibbonCmdUI ui(id);
    host_.updateCommand(ui);
    return ui.m_enabled;
}

bool CRibbonBarWidget::RunIfEnabled(UINT id)
{
    if (!IsCommandEnabled(id))
        return false;
    Run(id);
    return true;
}

void CRibbonBarWidget::OpenCategory(int index)
{
    if (index < 0 || index >= int(model_.categories.size()))
        return;
    // A minimised ribbon shows the chosen category's panels until the next choice.
    if (model_.IsMinimized())
        popupShown_ = true;
    // The model is changed only when the index differs; the tab bar is set directly as well.
    if (index != model_.GetActiveCategory())
        model_.SetActiveCategory(index);
    UpdateVisibility();
    if (tabs_)
        tabs_->setCurrentIndex(index);
}

void CRibbonBarWidget::ClosePanelPopup()
{
    // Nothing happens unless panels are shown for one choice.
    if (!popupShown_)
        return;
    popupShown_ = false;
    UpdateVisibility();
}

QMenu* CRibbonBarWidget::PopupMenuOf(QWidget* button)
{
    auto* tool = qobject_cast<QToolButton*>(button);
    QMenu* menu = tool ? tool->menu() : nullptr;
    // Anything that is not a QToolButton, or has no menu, gives null.
    if (!menu)
        return nullptr;
    // Below the button as the button itself would open it.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    return menu;
}

QMenu* CRibbonBarWidget::PopupFileMenu()
{
    // The File menu refills itself through its aboutToShow handler as it opens.
    return PopupMenuOf(fileButton_);
}
