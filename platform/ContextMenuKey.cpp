#include "ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace kv {

namespace {

bool IsShiftF10(const QKeyEvent& key)
{
    return key.key() == Qt::Key_F10 && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

class ShiftF10Filter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The key reaches the widget with the keyboard (a menu's, when one is
        // open) after the window's shortcuts had their turn. It stops there:
        // a widget that leaves it would hand it on to its parent, which must
        // not ask again.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!object->isWidgetType() || !IsShiftF10(*key))
            return false;
        // The press asks once; its release and repeats ask nothing.
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
            RequestKeyboardContextMenu(*static_cast<QWidget*>(object));
        key->accept();
        return true;
    }
};

ShiftF10Filter* ShiftF10 = nullptr;
int ShiftF10Guards = 0;

} // namespace

bool RequestKeyboardContextMenu(QWidget& widget)
{
    if (!widget.isEnabled())
        return false;
    const QPoint at = widget.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, widget.mapToGlobal(at), Qt::NoModifier);
    QApplication::sendEvent(&widget, &request);
    return request.isAccepted();
}

ContextMenuKeyGuard::ContextMenuKeyGuard()
{
    if (!qApp)
        return;
    if (ShiftF10Guards++ == 0) {
        ShiftF10 = new ShiftF10Filter;
        qApp->installEventFilter(ShiftF10);
    }
    m_installed = true;
}

ContextMenuKeyGuard::~ContextMenuKeyGuard()
{
    if (!m_installed)
        return;
    if (--ShiftF10Guards == 0) {
        if (qApp)
            qApp->removeEventFilter(ShiftF10);
        delete ShiftF10;
        ShiftF10 = nullptr;
    }
}

} // namespace kv
