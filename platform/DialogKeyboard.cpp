#include "DialogKeyboard.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QList>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace kv {

namespace {

// True when a tab widget other than `except` holds `w` inside the dialog.
bool InsideOtherTabWidget(const QWidget* w, const QWidget* dialog, const QWidget* except = nullptr)
{
    if (w->isWindow())
        return false;
    for (const QWidget* p = w->parentWidget(); p && p != dialog; p = p->parentWidget())
        if (p != except && qobject_cast<const QTabWidget*>(p))
            return true;
    return false;
}

// The widgets of the window's tab chain in their order, the window left out.
QList<QWidget*> TabChain(QWidget* window)
{
    QList<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        chain.append(w);
    return chain;
}

// 0 for no page key; 1 forward, -1 back.
int PageKeyDirection(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const int k = key.key();
    if (mods == Qt::ControlModifier)
        return k == Qt::Key_Tab || k == Qt::Key_PageDown ? 1 : k == Qt::Key_PageUp ? -1 : 0;
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return k == Qt::Key_Backtab || k == Qt::Key_Tab ? -1 : 0;
    return 0;
}

QDialog* DialogOf(QObject* object)
{
    if (!object->isWidgetType())
        return nullptr;
    return qobject_cast<QDialog*>(static_cast<QWidget*>(object)->window());
}

class DialogKeyboardFilter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            m_byKeys = true;
            return TurnPage(object, static_cast<QKeyEvent*>(event)) || TabIntoPage(object, static_cast<QKeyEvent*>(event));
        case QEvent::ShortcutOverride:
            // The page keys are the sheet's, not a shortcut's of another window.
            if (auto* key = static_cast<QKeyEvent*>(event); PageKeyDirection(*key) != 0) {
                if (QDialog* dialog = DialogOf(object); dialog && DialogPages(dialog)) {
                    key->accept();
                    return true;
                }
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::TouchBegin:
            m_byKeys = false;
            return false;
        case QEvent::Show:
            if (auto* dialog = qobject_cast<QDialog*>(object); dialog && dialog->isWindow()) {
                PutPagesInReadingOrder(dialog);
                // As the original platform starts a dialog's focus cues from
                // the input that opened it.
                if (m_byKeys)
                    dialog->setAttribute(Qt::WA_KeyboardFocusChange);
            }
            return false;
        default:
            return false;
        }
    }

private:
    static bool TurnPage(QObject* object, QKeyEvent* key)
    {
        const int direction = PageKeyDirection(*key);
        if (direction == 0)
            return false;
        QDialog* dialog = DialogOf(object);
        QTabWidget* pages = DialogPages(dialog);
        if (!pages || !dialog->isEnabled())
            return false;
        // A tab widget of its own inside a page turns its own pages.
        if (InsideOtherTabWidget(static_cast<QWidget*>(object), dialog, pages))
            return false;
        TurnDialogPage(dialog, direction > 0);
        key->accept();
        return true;
    }

    // Tab on the page tabs goes into the page. Qt takes the tab bar for the
    // part of its tab widget that has the focus and Tab for leaving the whole
    // tab widget, so the page would be skipped.
    static bool TabIntoPage(QObject* object, QKeyEvent* key)
    {
        if (key->key() != Qt::Key_Tab || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        QDialog* dialog = DialogOf(object);
        QTabWidget* pages = DialogPages(dialog);
        if (!pages || object != pages->tabBar())
            return false;
        for (QWidget* w = pages->tabBar()->nextInFocusChain(); w && w != pages->tabBar(); w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy() || !w->isVisibleTo(dialog)
                || !w->isEnabled())
                continue;
            if (!pages->isAncestorOf(w))
                return false; // a page without controls: Qt's own way on
            w->setFocus(Qt::TabFocusReason);
            dialog->setAttribute(Qt::WA_KeyboardFocusChange);
            key->accept();
            return true;
        }
        return false;
    }

    bool m_byKeys = false;
};

DialogKeyboardFilter* KeyboardFilter = nullptr;
int KeyboardGuards = 0;

} // namespace

QTabWidget* DialogPages(QWidget* dialog)
{
    if (!dialog)
        return nullptr;
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>())
        if (tabs->window() == dialog && tabs->isVisibleTo(dialog) && !InsideOtherTabWidget(tabs, dialog))
            return tabs;
    return nullptr;
}

bool TurnDialogPage(QWidget* dialog, bool forward)
{
    QTabWidget* tabs = DialogPages(dialog);
    if (!tabs)
        return false;
    const int n = tabs->count();
    const int from = tabs->currentIndex();
    for (int step = 1; step < n; ++step) {
        const int page = ((from + (forward ? step : -step)) % n + n) % n;
        if (tabs->isTabEnabled(page)) {
            tabs->setCurrentIndex(page);
            return true;
        }
    }
    return false;
}

void PutPagesInReadingOrder(QWidget* dialog)
{
    QTabWidget* tabs = DialogPages(dialog);
    if (!tabs)
        return;
    const QList<QWidget*> chain = TabChain(dialog);
    auto inside = [tabs](const QWidget* w) { return w == tabs || tabs->isAncestorOf(w); };
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < chain.size(); ++i)
        if (inside(chain[i]) && chain[i]->focusPolicy() != Qt::NoFocus) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return;
    // The controls outside the pages that the chain puts among them move
    // behind the last page control, in their order. A control's own parts
    // (a spin box's line edit) move with it.
    QList<QWidget*> moving;
    for (qsizetype i = first + 1; i < last; ++i) {
        QWidget* w = chain[i];
        if (inside(w) || w->focusPolicy() == Qt::NoFocus)
            continue;
        const bool part = std::any_of(moving.cbegin(), moving.cend(), [w](QWidget* m) { return m->isAncestorOf(w); });
        if (!part)
            moving.append(w);
    }
    QWidget* after = chain[last];
    for (QWidget* w : moving) {
        QWidget::setTabOrder(after, w);
        after = w;
    }
}

DialogKeyboardGuard::DialogKeyboardGuard()
{
    if (!qApp)
        return;
    if (KeyboardGuards++ == 0) {
        KeyboardFilter = new DialogKeyboardFilter;
        qApp->installEventFilter(KeyboardFilter);
    }
    m_installed = true;
}

DialogKeyboardGuard::~DialogKeyboardGuard()
{
    if (!m_installed)
        return;
    if (--KeyboardGuards == 0) {
        if (qApp)
            qApp->removeEventFilter(KeyboardFilter);
        delete KeyboardFilter;
        KeyboardFilter = nullptr;
    }
}

} // namespace kv
