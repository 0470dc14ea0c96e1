// The keys the system gives every program's windows: F10 takes the keyboard
// to the menu bar and back as Alt alone does, Alt+F6 and Shift+Alt+F6 go
// round the program's windows in the order they were first shown.
#include "SystemKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

bool ActiveIs(QWidget* w)
{
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 2000);
}

void Key(QWidget& window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(window.windowHandle(), key, mods);
    QApplication::processEvents();
}

// A line edit that counts the F10 presses it is given.
class F10Counter : public QLineEdit {
public:
    int f10 = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        f10 += event->key() == Qt::Key_F10;
        QLineEdit::keyPressEvent(event);
    }
};

TEST(SystemKeys, F10TakesTheKeyboardToTheMenuBarAndGivesItBack)
{
    kv::SystemKeysGuard guard;
    QMainWindow main;
    QMenu* file = main.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Open"));
    main.menuBar()->addMenu(QStringLiteral("&View"))->addAction(QStringLiteral("&Zoom"));
    auto* edit = new F10Counter;
    main.setCentralWidget(edit);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(ActiveIs(&main));
    edit->setFocus();

    Key(main, Qt::Key_F10);
    EXPECT_TRUE(main.menuBar()->hasFocus());
    EXPECT_EQ(main.menuBar()->activeAction(), file->menuAction()) << "the first title highlighted";
    EXPECT_FALSE(file->isVisible()) << "as Alt does: no menu open yet";
    EXPECT_EQ(edit->f10, 0);
    // The arrows go on as after Alt: Down opens the highlighted menu.
    Key(*main.menuBar(), Qt::Key_Down);
    EXPECT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }, 2000));
    Key(*file, Qt::Key_Escape);
    Key(main, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 2000)) << "Escape gives the keyboard back";

    // F10 again leaves the menu bar for where the keyboard was.
    Key(main, Qt::Key_F10);
    ASSERT_TRUE(main.menuBar()->hasFocus());
    Key(main, Qt::Key_F10);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(main.menuBar()->activeAction(), nullptr);
    EXPECT_EQ(edit->f10, 0);

    // Shift+F10 is not F10; a window without a menu bar keeps the key.
    Key(main, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(edit->hasFocus());
    main.menuBar()->hide();
    Key(main, Qt::Key_F10);
    EXPECT_EQ(edit->f10, 2);
}

TEST(SystemKeys, AltF6GoesRoundTheWindowsInTheOrderTheyWereShown)
{
    kv::SystemKeysGuard guard;
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("main"));
    main.setCentralWidget(new QLineEdit);
    main.show();
    // Modeless windows of the program: a dialog and a tool window; a tool
    // bar torn off and a hidden window are not among them.
    QWidget dialog(&main, Qt::Dialog);
    dialog.setWindowTitle(QStringLiteral("dialog"));
    QWidget tool(&main, Qt::Tool);
    tool.setWindowTitle(QStringLiteral("tool"));
    QWidget hidden(&main, Qt::Tool);
    for (QWidget* w : {&dialog, &tool}) {
        w->resize(100, 100);
        w->show();
    }
    QToolBar bar;
    bar.setWindowFlags(Qt::Tool);
    bar.show();
    main.activateWindow();
    ASSERT_TRUE(ActiveIs(&main));
    EXPECT_EQ(kv::WindowRing(), (QList<QWidget*>{&main, &dialog, &tool}));

    struct Step {
        Qt::KeyboardModifiers mods;
        QWidget* active;
    };
    const Step steps[] = {
        {Qt::AltModifier, &dialog},
        {Qt::AltModifier, &tool},
        {Qt::AltModifier, &main}, // round to the first
        {Qt::AltModifier | Qt::ShiftModifier, &tool},
        {Qt::AltModifier | Qt::ShiftModifier, &dialog},
    };
    for (const Step& s : steps) {
        Key(*QApplication::activeWindow(), Qt::Key_F6, s.mods);
        EXPECT_TRUE(ActiveIs(s.active)) << s.active->windowTitle().toStdString() << " expected, "
                                        << (QApplication::activeWindow()
                                                ? QApplication::activeWindow()->windowTitle().toStdString()
                                                : std::string("none"));
    }

    // A window shown later comes last; one closed drops out.
    QWidget later(&main, Qt::Tool);
    later.resize(100, 100);
    later.show();
    tool.hide();
    EXPECT_EQ(kv::WindowRing(), (QList<QWidget*>{&main, &dialog, &later}));
}

} // namespace
