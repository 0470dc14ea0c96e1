// Shift+F10 asks the widget with the keyboard for its context menu, as the
// Menu key does: a keyboard request, handed on to the parents while a widget
// leaves it, once per press.
#include "ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A widget that counts the context-menu requests it takes.
class MenuOwner : public QWidget {
public:
    using QWidget::QWidget;
    int requests = 0;
    QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        ++requests;
        reason = event->reason();
        event->accept();
    }
};

// A window whose inner widget has the keyboard and no menu of its own.
struct Window {
    Window()
    {
        auto* layout = new QVBoxLayout(&top);
        inner = new MenuOwner(&top);
        inner->setFocusPolicy(Qt::StrongFocus);
        edit = new QLineEdit(inner);
        layout->addWidget(inner);
        top.resize(300, 200);
        top.show();
        top.activateWindow();
        edit->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&top));
    }
    // The key as the keyboard sends it, through the window.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods)
    {
        QTest::keyClick(top.windowHandle(), key, mods);
        QApplication::processEvents();
    }
    MenuOwner top;
    MenuOwner* inner = nullptr;
    QLineEdit* edit = nullptr;
};

TEST(ContextMenuKey, ShiftF10AsksTheWidgetWithTheKeyboardForItsMenu)
{
    kv::ContextMenuKeyGuard guard;
    Window w;
    // The line edit's own menu would open modal; it leaves the request to
    // its parent here, as a widget without a menu of its own does.
    w.edit->setContextMenuPolicy(Qt::NoContextMenu);

    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int requests; // taken by the inner widget, the edit's parent
    };
    const Case cases[] = {
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, 1},
        {"F10 alone", Qt::Key_F10, Qt::NoModifier, 0},
        {"Ctrl+Shift+F10", Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {"Shift+F9", Qt::Key_F9, Qt::ShiftModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.inner->requests = 0;
        w.top.requests = 0;
        w.Key(c.key, c.mods);
        EXPECT_EQ(w.inner->requests, c.requests);
        EXPECT_EQ(w.top.requests, 0) << "the request stops where it is taken";
        if (c.requests) {
            EXPECT_EQ(w.inner->reason, QContextMenuEvent::Keyboard);
        }
    }

    // A widget that refuses context menus lets none through.
    w.inner->requests = 0;
    w.edit->setContextMenuPolicy(Qt::PreventContextMenu);
    w.Key(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(w.inner->requests, 0);
    EXPECT_EQ(w.top.requests, 0);
}

TEST(ContextMenuKey, ThePressAsksTheReleaseNotAndWithoutTheGuardNothingDoes)
{
    Window w;
    w.edit->setContextMenuPolicy(Qt::NoContextMenu);
    {
        kv::ContextMenuKeyGuard guard;
        QTest::keyPress(w.top.windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        QTest::keyRelease(w.top.windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        QApplication::processEvents();
        EXPECT_EQ(w.inner->requests, 1);
    }
    w.Key(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(w.inner->requests, 1) << "a plain key once the guard is gone";
}

} // namespace
