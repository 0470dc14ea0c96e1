#include "SystemKeys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>

namespace kv {

namespace {

// The order in which the program's windows were first shown.
std::map<QWidget*, quint64>& ShownOrder()
{
    static std::map<QWidget*, quint64> order;
    return order;
}
quint64 NextShown = 0;

void NoteShown(QWidget* window)
{
    if (!window || !window->isWindow() || !ShownOrder().emplace(window, NextShown++).second)
        return;
    QObject::connect(window, &QObject::destroyed, [window] { ShownOrder().erase(window); });
}

bool InRing(QWidget* w)
{
    if (!w->isWindow() || !w->isVisible() || w->isMinimized() || !w->isEnabled()
        || w->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
        return false;
    const Qt::WindowFlags flags = w->windowFlags();
    if (flags & (Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput))
        return false;
    // A floating tool bar has no keys of its own; a menu torn off is a menu.
    return !qobject_cast<QToolBar*>(w) && !qobject_cast<QMenu*>(w);
}

// A key typed while a menu was open that reaches the program after an
// earlier key closed the menu: a busy program reads the keys typed ahead
// after the menu's hold on the keyboard sent them all to the menu. It goes
// where the keyboard is now (the menu open at this moment, else the focus),
// as keys typed ahead do on the platform the programs come from: Escape
// Escape leaves the menu and then the menu bar.
bool HandOnFromClosedMenu(QMenu* menu, QKeyEvent* key)
{
    QWidget* to = QApplication::activePopupWidget();
    if (to && to->focusWidget())
        to = to->focusWidget();
    if (!to)
        to = QApplication::focusWidget();
    if (!to || to == menu)
        return false;
    const std::unique_ptr<QEvent> handedOn(key->clone());
    QCoreApplication::sendEvent(to, handedOn.get());
    key->setAccepted(handedOn->isAccepted());
    return true;
}

class SystemKeysFilter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            NoteShown(static_cast<QWidget*>(object));
            return false;
        }
        if (event->type() != QEvent::KeyPress || !object->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (auto* menu = qobject_cast<QMenu*>(object); menu && !menu->isVisible())
            return HandOnFromClosedMenu(menu, key);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        auto* widget = static_cast<QWidget*>(object);
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
            return false;
        if (key->key() == Qt::Key_F10 && mods == Qt::NoModifier) {
            const bool taken = key->isAutoRepeat() ? MenuBarOf(widget->window()) != nullptr
                                                   : ToggleMenuBarKeys(widget->window());
            if (taken)
                key->accept();
            return taken;
        }
        if (key->key() == Qt::Key_F6 && (mods == Qt::AltModifier || mods == (Qt::AltModifier | Qt::ShiftModifier))) {
            if (!key->isAutoRepeat())
                NextInWindowRing(!(mods & Qt::ShiftModifier));
            key->accept();
            return true;
        }
        return false;
    }
};

SystemKeysFilter* Filter = nullptr;
int Guards = 0;

} // namespace

bool IsSystemCharacter(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers();
    return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !key.text().isEmpty();
}

QMenuBar* MenuBarOf(QWidget* window)
{
    auto* main = qobject_cast<QMainWindow*>(window);
    auto* bar = main ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
    if (!bar || !bar->isVisible() || bar->isNativeMenuBar() || bar->actions().isEmpty())
        return nullptr;
    return bar;
}

bool ToggleMenuBarKeys(QWidget* window)
{
    QMenuBar* bar = MenuBarOf(window);
    if (!bar || !bar->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, bar))
        return false;
    // The menu bar's own Alt handling, as if Alt had been pressed and let go
    // on its own: it highlights the first title and takes the keyboard, or
    // gives the keyboard back to where it was. (The event of a modifier key
    // is given the state before it; its modifiers then include the key.)
    QObject* filter = bar;
    QKeyEvent altDown(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    filter->eventFilter(window, &altDown);
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    filter->eventFilter(window, &altUp);
    return true;
}

QList<QWidget*> WindowRing()
{
    QList<QWidget*> ring;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (InRing(w)) {
            NoteShown(w);
            ring.append(w);
        }
    const auto& order = ShownOrder();
    std::stable_sort(ring.begin(), ring.end(),
                     [&order](QWidget* a, QWidget* b) { return order.at(a) < order.at(b); });
    return ring;
}

QWidget* NextInWindowRing(bool forward)
{
    const QList<QWidget*> ring = WindowRing();
    if (ring.size() < 2)
        return nullptr;
    QWidget* active = QApplication::activeWindow();
    const qsizetype at = ring.indexOf(active);
    const qsizetype n = ring.size();
    // From no window of the ring (a window that just went), the first or the last.
    const qsizetype next = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
    QWidget* target = ring[next];
    target->raise();
    target->activateWindow();
    return target;
}

SystemKeysGuard::SystemKeysGuard()
{
    if (!qApp)
        return;
    if (Guards++ == 0) {
        Filter = new SystemKeysFilter;
        qApp->installEventFilter(Filter);
    }
    m_installed = true;
}

SystemKeysGuard::~SystemKeysGuard()
{
    if (!m_installed)
        return;
    if (--Guards == 0) {
        if (qApp)
            qApp->removeEventFilter(Filter);
        delete Filter;
        Filter = nullptr;
        ShownOrder().clear();
    }
}

} // namespace kv
