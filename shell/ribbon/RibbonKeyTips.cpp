/*
 * Drives keyboard use of the ribbon through steps: an application-wide event filter watches Alt,
 * F10, Esc, Enter and letters, and moves a level between off, the top row, a category and a stack
 * of menus. Each step builds a list of Tip records from the ribbon's targets or a menu's actions,
 * makes their keys unique, marks those that begin a longer one as waiting for Enter, and gives
 * each a badge label. Typed letters gather in typed_; Place hides badges that no longer match and
 * re-positions the rest, and repeats this on a timer while tips show. When one tip alone matches
 * exactly, Act runs its command or opens its category or menu, which starts the next step; the
 * Hide events of menus return a step or end the keyboard use.
 */
#include "RibbonKeyTips.h"
#include "RibbonProperties.h"
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>

namespace {


// The character a key stands for in a tip: letters and digits by their key,
// whatever the modifiers, other characters by their text.
QChar TipChar(const QKeyEvent* k)
{
    const int key = k->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar('a' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QChar('0' + (key - Qt::Key_0));
    // Other keys fall back on their text only when it is a single letter or number, lowered;
    // anything else gives a null QChar, which eventFilter treats as no tip key.
    const QString text = k->text();
    if (text.size() == 1 && text[0].isLetterOrNumber())
        return text[0].toLower();
    return QChar();
}

bool IsModifierKey(int key)
{
    // Lock keys count as modifiers too, so pressing one between Alt down and Alt up does not stop
    // Alt from counting as pressed on its own.
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

QLabel* MakeBadge(const QString& text, QWidget* parent)
{
    // The badge lets mouse events through to the element below and starts hidden; Place moves and
    // shows it.
    auto* badge = new QLabel(text, parent);
    badge->setObjectName("RibbonKeyTip");
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet("QLabel#RibbonKeyTip { background: #fbfbf2; color: #101010; border: 1px solid #5a5a5a;"
                         " border-radius: 2px; padding: 0px 1px; }");
    QFont f = badge->font();
    f.setBold(true);
    // The font is 80% of the inherited point size; a pixel-sized font reports no positive point
    // size, so 7 points is used then.
    f.setPointSizeF(f.pointSizeF() > 0 ? f.pointSizeF() * 0.8 : 7);
    badge->setFont(f);
    badge->adjustSize();
    // The width never falls below the height, so a one-letter tip is at least square.
    badge->setMinimumWidth(badge->height());
    badge->resize(std::max(badge->width(), badge->height()), badge->height());
    badge->hide();
    return badge;
}

} // namespace

// Keys are kept lower-case and shown upper-case, e.g. "p1" shows as "P1" and a waiting "p" as "P"
// with the Enter mark.
QString CRibbonKeyTips::TipText(const QString& keys, bool waits)
{
    // The Enter key's mark, as keyboards print it.
    return waits ? keys.toUpper() + QChar(u'\u21B5') : keys.toUpper();
}

QSize CRibbonKeyTips::TipSize(const QString& keys, bool waits)
{
    // A parentless badge is built only to be measured; the unique_ptr deletes it on return.
    const std::unique_ptr<QLabel> badge(MakeBadge(TipText(keys, waits), nullptr));
    return badge->size();
}

// The filter sits on the whole application, so each widget's key and mouse events pass through
// eventFilter before they reach it.
CRibbonKeyTips::CRibbonKeyTips(CRibbonBarWidget* ribbon) : QObject(ribbon), ribbon_(ribbon)
{
    placeTimer_ = new QTimer(this);
    // Every 60 ms while tips are shown, Place follows elements that move, appear or hide.
    placeTimer_->setInterval(60);
    connect(placeTimer_, &QTimer::timeout, this, [this] { Place(); });
    qApp->installEventFilter(this);
}

CRibbonKeyTips::~CRibbonKeyTips()
{
    qApp->removeEventFilter(this);
    // closing_ makes OnMenuHidden ignore any menu Hide that arrives during teardown.
    closing_ = true;
    for (const QPointer<QMenu>& m : menus_)
        if (m)
            m->removeEventFilter(this);
    ClearTips();
}

QWidget* CRibbonKeyTips::Window() const
{
    return ribbon_->window();
}

QMenu* CRibbonKeyTips::GetMenu() const
{
    // The back entry is the innermost menu; its QPointer gives null if that menu was deleted.
    return menus_.empty() ? nullptr : menus_.back().data();
}

// ---- the steps --------------------------------------------------------------------------------

void CRibbonKeyTips::ShowTargetTips(const std::vector<CRibbonKeyTipTarget>& targets)
{
    std::vector<Tip> tips;
    for (const CRibbonKeyTipTarget& t : targets) {
        Tip tip;
        tip.keys = QString::fromStdString(t.keys);
        tip.target = t;
        // A target without a widget counts as reachable and can be typed, but Place never shows a
        // badge for it.
        tip.widget = t.widget;
        tips.push_back(tip);
    }
    ShowTips(std::move(tips), Window());
}

void CRibbonKeyTips::EnterTop()
{
    // Any open panel popup is closed; Esc from a category comes back here too.
    ribbon_->ClosePanelPopup();
    level_ = Level::Top;
    ShowTargetTips(ribbon_->TopKeyTipTargets());
}

void CRibbonKeyTips::EnterCategory()
{
    level_ = Level::Category;
    ShowTargetTips(ribbon_->CategoryKeyTipTargets());
}

void CRibbonKeyTips::EnterMenu(QMenu* menu)
{
    if (!menu)
        return;
    // menuBack_ is recorded only for the outermost menu, so Esc out of a whole chain returns to
    // the step that opened the first one.
    if (menus_.empty())
        menuBack_ = level_;
    menus_.push_back(menu);
    // Watching the menu catches its Hide for OnMenuHidden and its Show, which re-places the badges
    // once the menu has geometry.
    menu->installEventFilter(this);
    level_ = Level::Menu;
    ShowMenuTips(menu);
}

void CRibbonKeyTips::ShowMenuTips(QMenu* menu)
{
    std::vector<Tip> tips;
    // Each visible item that is not a separator can give two tips: one for the item, and one for
    // its arrow part when it has a sub-menu and a MenuKeyTipProperty.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        Tip tip;
        tip.action = a;
        tip.widget = menu;
        tip.target.id = a->property(CommandProperty).toUInt();
        tip.runsOwn = a->property(RunsOwnProperty).toBool();
        QString keys = a->property(KeyTipProperty).toString();
        // Without an explicit tip, the '&' mnemonic of the item's text is used, e.g. "&Open" gives
        // "o"; an item with neither gets no item tip.
        if (keys.isEmpty())
            keys = QString::fromStdString(RibbonKeyTip(std::string(), a->text().toStdString()));
        if (!keys.isEmpty()) {
            tip.keys = keys;
            // An item with a sub-menu opens it, unless the item runs its own command.
            tip.openSubMenu = a->menu() && !tip.runsOwn;
            tip.inText = a->property(KeyTipInTextProperty).toBool();
            tips.push_back(tip);
            // inText is reset so that the arrow-part tip copied from this one always gets a badge.
            tip.inText = false;
        }
        const QString menuKeys = a->property(MenuKeyTipProperty).toString();
        if (a->menu() && !menuKeys.isEmpty()) {
            tip.keys = menuKeys;
            tip.openSubMenu = true;
            tip.runsOwn = false;
            tip.menuPart = true;
            tips.push_back(tip);
        }
    }
    ShowTips(std::move(tips), menu);
}

void CRibbonKeyTips::ShowTips(std::vector<Tip> tips, QWidget* badgeParent)
{
    ClearTips();
    // Each step starts with nothing typed.
    typed_.clear();
    // Equal tips of one step are told apart by a digit each.
    std::map<QString, int> count, seen;
    // Duplicates are counted case-insensitively and numbered in their order, e.g. three "c" tips
    // become "c1", "c2" and "c3", while a single "c" stays as it is.
    for (const Tip& t : tips)
        ++count[t.keys.toLower()];
    for (Tip& t : tips) {
        t.keys = t.keys.toLower();
        if (count[t.keys] > 1)
            t.keys += QString::number(++seen[t.keys]);
    }
    // A tip that begins a longer one of the step waits for Enter, and says so.
    auto reachable = [](const Tip& t) { return t.action || !t.widget || t.widget->isVisible(); };
    // Only reachable tips count on both sides: with "p" and "p1" both visible "p" waits, but if
    // p1's element is hidden "p" does not.
    for (Tip& t : tips)
        t.waits = reachable(t) && std::any_of(tips.begin(), tips.end(), [&t, &reachable](const Tip& u) {
                      return reachable(u) && u.keys.size() > t.keys.size() && u.keys.startsWith(t.keys);
                  });
    tips_ = std::move(tips);
    badgeParent_ = badgeParent;
    for (Tip& t : tips_)
        if (!t.inText)
            t.badge = MakeBadge(TipText(t.keys, t.waits), badgeParent);
    Place();
    placeTimer_->start();
}

void CRibbonKeyTips::ClearTips()
{
    for (Tip& t : tips_)
        if (t.badge && badgeParent_) {
            t.badge->hide();
            t.badge->deleteLater();
        }
    tips_.clear();
    placeTimer_->stop();
}

bool CRibbonKeyTips::InTopRow(const QWidget* widget) const
{
    const QTabBar* tabs = ribbon_->GetTabBar();
    // An element is in the top row when it shares the tab bar's parent.
    return widget && tabs && widget->parentWidget() == tabs->parentWidget();
}

QRect CRibbonKeyTips::TargetRect(const Tip& tip) const
{
    // Menu items are measured by the action's geometry in their menu; other targets use their
    // area, or the whole widget when that area is empty, mapped to global coordinates.
    if (tip.action) {
        auto* menu = qobject_cast<QMenu*>(tip.widget.data());
        if (!menu)
            return QRect();
        const QRect r = menu->actionGeometry(tip.action);
        return QRect(menu->mapToGlobal(r.topLeft()), r.size());
    }
    if (!tip.widget)
        return QRect();
    const QRect r = tip.target.area.isEmpty() ? tip.widget->rect() : tip.target.area;
    return QRect(tip.widget->mapToGlobal(r.topLeft()), r.size());
}

void CRibbonKeyTips::Place()
{
    if (!badgeParent_)
        return;
    for (const Tip& t : tips_) {
        if (!t.badge)
            continue;
        // Badges that do not continue what has been typed are hidden, e.g. after "c" only "c1" and
        // "c2" stay.
        const bool matches = t.keys.startsWith(typed_);
        const bool targetShown = t.widget && t.widget->isVisible();
        if (!matches || !targetShown) {
            t.badge->hide();
            continue;
        }
        const QRect target = TargetRect(t);
        const QSize size = t.badge->size();
        QPoint at;
        auto* tool = qobject_cast<QToolButton*>(t.widget.data());
        if (t.action && t.menuPart) {
            // The menu part of an item: on its arrow at the right end.
            at = QPoint(target.right() - size.width() - 2, target.center().y() - size.height() / 2);
        } else if (t.action) {
            // Menu items: over the icon column, on the item's middle.
            at = QPoint(target.left() + 3, target.center().y() - size.height() / 2);
        } else if (t.target.action == CRibbonKeyTipTarget::Action::OpenCategory) {
            // Tabs: centred on their lower edge.
            at = QPoint(target.center().x() - size.width() / 2, target.bottom() - size.height() / 2);
        } else if (t.target.action == CRibbonKeyTipTarget::Action::OpenFileMenu) {
            // The File button is low: its tip hangs below, clear of its text.
            at = QPoint(target.center().x() - size.width() / 2, target.bottom() - 3);
        } else if (InTopRow(t.widget)) {
            // So are the other buttons of its row, whose texts reach lower:
            // their tips hang below them, clear of their texts and of each other.
            at = QPoint(target.center().x() - size.width() / 2, target.bottom() - 1);
        } else if (t.target.large) {
            // Large buttons: on the middle of their picture.
            at = QPoint(target.center().x() - size.width() / 2, target.top() + 19 - size.height() / 2);
        } else if (tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly) {
            // Text without a picture: hanging past the right end, clear of the
            // text and the arrow, into the room its column keeps for it.
            at = QPoint(target.right() - 2, target.center().y() - size.height() / 2);
        } else {
            // Small pictures and check boxes: on the picture or the box, on the element's middle.
            at = QPoint(target.left() - 2, target.center().y() - size.height() / 2);
        }
        // Positions are worked out globally and mapped into the badge parent; raise keeps the
        // badge above its siblings.
        t.badge->move(badgeParent_->mapFromGlobal(at));
        t.badge->raise();
        t.badge->show();
    }
}

std::vector<CRibbonKeyTips::Shown> CRibbonKeyTips::ShownTips() const
{
    std::vector<Shown> shown;
    // Only badges that are visible now are reported, with global rectangles.
    for (const Tip& t : tips_)
        if (t.badge && t.badge->isVisible())
            shown.push_back({t.badge->text(), t.badge, QRect(t.badge->mapToGlobal(QPoint()), t.badge->size()),
                             TargetRect(t)});
    return shown;
}

bool CRibbonKeyTips::HasTopTip(QChar c) const
{
    // The ribbon's top targets are asked afresh, since no tips exist yet when Alt with a letter is
    // decided.
    for (const CRibbonKeyTipTarget& t : ribbon_->TopKeyTipTargets())
        if (!t.keys.empty() && QString::fromStdString(t.keys).startsWith(c))
            return true;
    return false;
}

void CRibbonKeyTips::Type(QChar c)
{
    const QString typed = typed_ + c;
    // matches holds reachable tips that continue the typed keys; exact holds those equal to them.
    std::vector<const Tip*> matches, exact;
    for (const Tip& t : tips_) {
        if (!t.keys.startsWith(typed))
            continue;
        if (t.widget && !t.widget->isVisible())
            continue;
        matches.push_back(&t);
        if (t.keys == typed)
            exact.push_back(&t);
    }
    if (matches.empty())
        return; // no tip goes on so: the letter is ignored
    // A tip acts only when it is the single match and also exact: with "p" and "p1", typing "p"
    // leaves two matches and waits, then "1" acts on "p1".
    if (exact.size() == 1 && matches.size() == 1) {
        // The tip is copied because Act may clear or rebuild tips_, which would leave the pointer
        // dangling.
        const Tip tip = *exact.front();
        Act(tip);
        return;
    }
    typed_ = typed;
    Place();
}

void CRibbonKeyTips::TakeExact()
{
    // Enter's path: acts on the tip equal to typed_; with nothing typed nothing happens. The copy
    // guards against Act rebuilding tips_.
    for (const Tip& t : tips_)
        if (!typed_.isEmpty() && t.keys == typed_) {
            const Tip tip = t;
            Act(tip);
            return;
        }
}

void CRibbonKeyTips::Back()
{
    // Esc first clears partly typed keys, and only when none are typed does it go back a step.
    if (!typed_.isEmpty()) {
        typed_.clear();
        Place();
        return;
    }
    switch (level_) {
    case Level::Top:
        Leave();
        break;
    case Level::Category:
        EnterTop();
        break;
    case Level::Menu:
        if (QMenu* menu = GetMenu()) {
            // hide() sends the menu's Hide at once, and backing_ tells OnMenuHidden to return to
            // menuBack_ instead of ending the keyboard use.
            backing_ = true;
            menu->hide();
            backing_ = false;
        }
        break;
    case Level::Off:
        break;
    }
}

void CRibbonKeyTips::Act(const Tip& tip)
{
    using Action = CRibbonKeyTipTarget::Action;
    if (tip.action) {
        QAction* a = tip.action;
        const UINT id = tip.target.id;
        // An item that leads a sub-menu, but whose own command cannot run,
        // leads to its sub-menu instead.
        if (tip.openSubMenu || (tip.runsOwn && !ribbon_->IsCommandEnabled(id))) {
            auto* menu = qobject_cast<QMenu*>(tip.widget.data());
            QMenu* sub = a->menu();
            // A disabled item, an item without a sub-menu, or a menu that is gone makes the tip do
            // nothing.
            if (!menu || !sub || !a->isEnabled())
                return;
            menu->setActiveAction(a);
            // A sub-menu already shown is only entered, not popped up again; a new one opens at
            // the item's top-right corner.
            if (!sub->isVisible()) {
                const QRect r = menu->actionGeometry(a);
                sub->popup(menu->mapToGlobal(QPoint(r.right(), r.top())));
            }
            EnterMenu(sub);
            return;
        }
        // An enabled own command closes tips and menus first, then runs through the ribbon.
        if (tip.runsOwn) {
            Leave();
            ribbon_->RunIfEnabled(id);
            return;
        }
        if (!a->isEnabled())
            return;
        // The menus are closed before the action is triggered.
        Leave();
        a->trigger();
        return;
    }
    switch (tip.target.action) {
    case Action::RunCommand:
        if (!tip.widget || !tip.widget->isEnabled())
            return;
        if (!ribbon_->IsCommandEnabled(tip.target.id)) {
            // A split button whose own command cannot run still offers its
            // menu, as its arrow does to the mouse.
            if (auto* tool = qobject_cast<QToolButton*>(tip.widget.data()); tool && tool->menu())
                EnterMenu(ribbon_->PopupMenuOf(tool));
            return;
        }
        Leave();
        ribbon_->RunIfEnabled(tip.target.id);
        break;
    case Action::OpenCategory:
        // The category is made active before its tips are built from the ribbon's category
        // targets.
        ribbon_->OpenCategory(tip.target.category);
        EnterCategory();
        break;
    case Action::OpenFileMenu:
        EnterMenu(ribbon_->PopupFileMenu());
        break;
    case Action::OpenMenu:
        if (!tip.widget || !tip.widget->isEnabled())
            return;
        EnterMenu(ribbon_->PopupMenuOf(tip.widget));
        break;
    }
}

void CRibbonKeyTips::CloseMenus()
{
    // Menus close innermost first; closing_ stops OnMenuHidden, which still sees each Hide through
    // the application filter, from reacting to them.
    closing_ = true;
    for (auto it = menus_.rbegin(); it != menus_.rend(); ++it)
        if (*it) {
            (*it)->removeEventFilter(this);
            (*it)->hide();
        }
    menus_.clear();
    closing_ = false;
}

void CRibbonKeyTips::Leave()
{
    const bool wasOn = level_ != Level::Off;
    level_ = Level::Off;
    typed_.clear();
    ClearTips();
    CloseMenus();
    // A panel popup is closed only when the tips were on; Leave while off leaves popups alone.
    if (wasOn)
        ribbon_->ClosePanelPopup();
}

void CRibbonKeyTips::OnMenuHidden(QMenu* menu)
{
    // Only a hide of the innermost tracked menu counts; other menus and the hides made by
    // CloseMenus are ignored.
    if (closing_ || menus_.empty() || menus_.back() != menu)
        return;
    menu->removeEventFilter(this);
    menus_.pop_back();
    // When the menu that opened it still shows, its tips come back.
    if (!menus_.empty() && menus_.back() && menus_.back()->isVisible()) {
        // Back in the menu that opened it.
        ShowMenuTips(menus_.back());
        return;
    }
    if (!backing_) {
        // Closed by a choice or a click elsewhere: the keyboard use ends.
        Leave();
        return;
    }
    // Esc from the outermost menu returns to the step that opened it.
    menus_.clear();
    if (menuBack_ == Level::Category)
        EnterCategory();
    else
        EnterTop();
}

// ---- the keys ---------------------------------------------------------------------------------

bool CRibbonKeyTips::eventFilter(QObject* watched, QEvent* event)
{
    // Hide, Show, mouse and deactivation events are only watched, never taken.
    switch (event->type()) {
    case QEvent::Hide:
        if (auto* menu = qobject_cast<QMenu*>(watched))
            OnMenuHidden(menu);
        return false;
    case QEvent::Show:
        if (level_ == Level::Menu && watched == GetMenu())
            Place();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        // A click means that Alt was not pressed on its own.
        altAlone_ = false;
        // A click ends the tips of the ribbon; a click in a menu ends them as the menu closes.
        if (level_ == Level::Top || level_ == Level::Category)
            Leave();
        return false;
    case QEvent::WindowDeactivate:
        // Deactivating the ribbon's window ends tips of the ribbon; at the menu level the closing
        // menus end them.
        if (watched == Window() && (level_ == Level::Top || level_ == Level::Category))
            Leave();
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        break;
    default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QWidget* top = widget->window();
    const bool inMenu = level_ == Level::Menu && top == GetMenu();
    // Keys count only in the ribbon's window or the innermost tips menu, and not while a modal
    // widget is active.
    if (top != Window() && !inMenu)
        return false;
    if (QApplication::activeModalWidget())
        return false;

    if (event->type() == QEvent::KeyRelease) {
        // Alt let go toggles the tips only when nothing but modifiers came after Alt went down and
        // no popup is open.
        if (key->key() != Qt::Key_Alt || key->isAutoRepeat())
            return false;
        const bool alone = altDown_ && altAlone_;
        altDown_ = false;
        altAlone_ = false;
        if (!alone || QApplication::activePopupWidget())
            return false;
        // Alt on its own shows the tips, or takes them away.
        if (level_ == Level::Off)
            EnterTop();
        else
            Leave();
        return true;
    }
    const bool press = event->type() == QEvent::KeyPress;
    // Alt's own press is never taken, so it still reaches other widgets.
    if (key->key() == Qt::Key_Alt) {
        if (press && !key->isAutoRepeat()) {
            altDown_ = true;
            altAlone_ = true;
        }
        return false;
    }
    if (!IsModifierKey(key->key()))
        altAlone_ = false;

    // The keypad modifier is dropped, so keypad digits act as plain digits.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const QChar c = TipChar(key);
    auto take = [&]() {
        // ShortcutOverride and KeyRelease are accepted and swallowed so no shortcut fires; for
        // KeyPress take returns false and the caller goes on to act.
        if (!press) {
            event->accept(); // the key is the tips', no shortcut gets it
            return true;
        }
        return false;
    };

    if (key->key() == Qt::Key_F10 && mods == Qt::NoModifier) {
        // F10 does what Alt on its own does: the top row's tips, or away with them.
        if (level_ == Level::Off && QApplication::activePopupWidget())
            return false;
        // With tips off, F10 yields to an open popup; auto-repeat is swallowed without toggling.
        if (take())
            return true;
        if (key->isAutoRepeat())
            return true;
        if (level_ == Level::Off)
            EnterTop();
        else
            Leave();
        return true;
    }
    if (level_ == Level::Off) {
        // Alt with a letter: the top row's element with that tip.
        if (mods != Qt::AltModifier || c.isNull() || !HasTopTip(c) || QApplication::activePopupWidget())
            return false;
        if (take())
            return true;
        // Alt+F with "f" as the only top tip starting so acts at once and opens the File menu.
        EnterTop();
        Type(c);
        return true;
    }
    if (mods & (Qt::ControlModifier | Qt::MetaModifier)) {
        // Ctrl or Meta combinations go on to shortcuts; at the ribbon's steps the press ends the
        // tips.
        if (press && level_ != Level::Menu)
            Leave();
        return false;
    }
    if (key->key() == Qt::Key_Escape) {
        if (take())
            return true;
        Back();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        bool exact = false;
        // Enter is taken only when the typed keys equal a tip; otherwise the menu handles it.
        for (const Tip& t : tips_)
            exact = exact || (!typed_.isEmpty() && t.keys == typed_);
        if (!exact)
            return false; // a menu's own Enter
        if (take())
            return true;
        TakeExact();
        return true;
    }
    // Letters and digits are always taken, even when Type ignores them for matching no tip.
    if (!c.isNull()) {
        if (take())
            return true;
        Type(c);
        return true;
    }
    if (IsModifierKey(key->key()))
        return false;
    // Any other key ends the ribbon's tips; in a menu it moves as usual.
    if (press && level_ != Level::Menu)
        Leave();
    return false;
}
