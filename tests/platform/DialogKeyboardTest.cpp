// A dialog from the keyboard: the page keys turn a tabbed dialog's pages
// wherever the focus is, Tab goes through it in reading order, and a dialog
// the keyboard opened shows its focus from the start.
#include "DialogKeyboard.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A property sheet as the programs build theirs: the buttons made before
// the pages are added; its third page is disabled.
class Sheet : public QDialog {
public:
    // Sets up the sheet: the button box is created before the pages, so Qt's creation-order focus
    // chain would reach its buttons before the page controls, and the Tab test below expects
    // reading order instead.
    Sheet()
    {
        setWindowTitle(QStringLiteral("Sheet"));
        auto* layout = new QVBoxLayout(this);
        tabs = new QTabWidget(this);
        layout->addWidget(tabs);
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
        // Four pages, each holding one check box and one line edit; checks[i] and edits[i] sit on
        // page i, so their index is also the tab index.
        for (int i = 0; i < 4; ++i) {
            auto* page = new QWidget(tabs);
            auto* v = new QVBoxLayout(page);
            checks.push_back(new QCheckBox(QStringLiteral("Check %1").arg(i), page));
            edits.push_back(new QLineEdit(page));
            v->addWidget(checks.back());
            v->addWidget(edits.back());
            tabs->addTab(page, QStringLiteral("Page %1").arg(i));
        }
        // With page 2 disabled, the cases that step over it expect a move from page 1 straight to
        // page 3 and back.
        tabs->setTabEnabled(2, false);
        // The button box goes into the layout after the tabs, so it shows below them even though
        // it was created first.
        layout->addWidget(buttons);
        resize(480, 240);
    }
    QPushButton* Button(QDialogButtonBox::StandardButton which) const { return buttons->button(which); }

    QTabWidget* tabs = nullptr;
    QDialogButtonBox* buttons = nullptr;
    std::vector<QCheckBox*> checks;
    std::vector<QLineEdit*> edits;
};

// Gives the window up to 5000 ms to become Qt's active window; false on timeout, so callers can
// assert or give up.
bool ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }, 5000);
}

// Sends the key to the window's QWindow rather than to a widget, so it goes through Qt's usual
// delivery to the focus widget; processEvents then lets any focus change or page switch settle
// before the caller checks.
void Key(QWidget& window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(window.windowHandle(), key, mods);
    QApplication::processEvents();
}

TEST(DialogKeyboard, PageKeysTurnThePagesWhereverTheFocusIs)
{
    // The guard lives for the whole test, so every key below is sent while it is in force.
    kv::DialogKeyboardGuard guard;
    Sheet sheet;
    ASSERT_TRUE(ShowActive(sheet));
    // Where the focus sits before the key: the Cancel button, the tab bar, or the line edit on the
    // current page.
    enum class At { Cancel, Tabs, Page };
    struct Case {
        const char* what;
        At at;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int from;
        int to;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Each case gives the page before and the page expected after, e.g. Ctrl+Tab from page 3 wraps
    // to 0 and from page 1 skips to 3; Ctrl+Shift+Tab is tried both as Backtab, as X sends it, and
    // as Tab with Shift.
    const Case cases[] = {
        {"Ctrl+Tab on Cancel", At::Cancel, Qt::Key_Tab, ctrl, 0, 1},
        {"Ctrl+PgDn on Cancel", At::Cancel, Qt::Key_PageDown, ctrl, 0, 1},
        {"Ctrl+Shift+Tab on Cancel (as X sends it)", At::Cancel, Qt::Key_Backtab, ctrlShift, 1, 0},
        {"Ctrl+Shift+Tab on Cancel", At::Cancel, Qt::Key_Tab, ctrlShift, 1, 0},
        {"Ctrl+PgUp on Cancel", At::Cancel, Qt::Key_PageUp, ctrl, 1, 0},
        {"Ctrl+Tab on the tabs", At::Tabs, Qt::Key_Tab, ctrl, 0, 1},
        {"Ctrl+PgUp on the tabs", At::Tabs, Qt::Key_PageUp, ctrl, 1, 0},
        {"Ctrl+Tab in the page", At::Page, Qt::Key_Tab, ctrl, 0, 1},
        {"Ctrl+PgDn in the page", At::Page, Qt::Key_PageDown, ctrl, 0, 1},
        {"Ctrl+Shift+Tab in the page", At::Page, Qt::Key_Backtab, ctrlShift, 1, 0},
        {"over the disabled page", At::Cancel, Qt::Key_Tab, ctrl, 1, 3},
        {"back over the disabled page", At::Tabs, Qt::Key_PageUp, ctrl, 3, 1},
        {"round past the last", At::Cancel, Qt::Key_Tab, ctrl, 3, 0},
        {"round past the first", At::Tabs, Qt::Key_Backtab, ctrlShift, 0, 3},
    };
    for (const Case& c : cases) {
        // The page is set before focusing, so for At::Page edits[from] is the edit on the page
        // that is showing.
        sheet.tabs->setCurrentIndex(c.from);
        QWidget* focus = c.at == At::Cancel ? static_cast<QWidget*>(sheet.Button(QDialogButtonBox::Cancel))
                         : c.at == At::Tabs ? static_cast<QWidget*>(sheet.tabs->tabBar())
                                            : static_cast<QWidget*>(sheet.edits[std::size_t(c.from)]);
        focus->setFocus();
        // The focus may not land at once; waits up to 5 s so the key is not sent to the wrong
        // control.
        ASSERT_TRUE(QTest::qWaitFor([focus] { return focus->hasFocus(); }, 5000)) << c.what;
        Key(sheet, c.key, c.mods);
        EXPECT_EQ(sheet.tabs->currentIndex(), c.to) << c.what;
        // Inside a page the focus must move into the newly shown page; from Cancel or the tab bar
        // it must stay put.
        if (c.at == At::Page) {
            EXPECT_TRUE(sheet.tabs->currentWidget()->isAncestorOf(QApplication::focusWidget()))
                << c.what << ": the focus goes on with the page";
        } else {
            EXPECT_TRUE(focus->hasFocus()) << c.what << ": the focus stays where it was";
        }
    }
    // Other keys stay with the control that has the focus.
    sheet.tabs->setCurrentIndex(0);
    sheet.edits[0]->setFocus();
    Key(sheet, Qt::Key_PageDown);
    Key(sheet, Qt::Key_Tab, Qt::AltModifier);
    EXPECT_EQ(sheet.tabs->currentIndex(), 0);
}

TEST(DialogKeyboard, TabGoesThroughTheTabsThePageAndThenTheButtons)
{
    kv::DialogKeyboardGuard guard;
    Sheet sheet;
    ASSERT_TRUE(ShowActive(sheet));
    // The expected chain: tab bar, page 0's check box and edit, then OK, Cancel and Apply; the
    // controls of the hidden pages are not part of it.
    const std::vector<QWidget*> order = {sheet.tabs->tabBar(),
                                         sheet.checks[0],
                                         sheet.edits[0],
                                         sheet.Button(QDialogButtonBox::Ok),
                                         sheet.Button(QDialogButtonBox::Cancel),
                                         sheet.Button(QDialogButtonBox::Apply)};
    // Names a focus widget for the failure message by its place in the order, or by its class
    // name, or "nothing" when no widget has focus.
    auto name = [&](QWidget* w) {
        const auto at = std::find(order.begin(), order.end(), w);
        return at == order.end() ? std::string(w ? w->metaObject()->className() : "nothing")
                                 : std::to_string(at - order.begin());
    };
    sheet.tabs->tabBar()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.tabs->tabBar()->hasFocus(); }, 5000));
    // i runs from 1 to size and wraps with i % size, so with six controls the sixth Tab is
    // expected back on the tab bar (order[0]).
    for (std::size_t i = 1; i <= order.size(); ++i) {
        Key(sheet, Qt::Key_Tab);
        QWidget* expected = order[i % order.size()];
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << "Tab " << i << ": control " << name(QApplication::focusWidget()) << " instead of " << name(expected);
    }
    for (std::size_t i = 1; i <= order.size(); ++i) {
        Key(sheet, Qt::Key_Backtab, Qt::ShiftModifier);
        // Backwards: Shift+Tab 1 expects order[5] (Apply) and Shift+Tab 6 expects order[0] again.
        QWidget* expected = order[(order.size() - i) % order.size()];
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << "Shift+Tab " << i << ": control " << name(QApplication::focusWidget()) << " instead of "
            << name(expected);
    }
}

// A window with a button that opens a dialog, by a click or by Space.
class Opener : public QWidget {
public:
    Opener()
    {
        setWindowTitle(QStringLiteral("Opener"));
        auto* layout = new QVBoxLayout(this);
        button = new QPushButton(QStringLiteral("Open"), this);
        layout->addWidget(button);
    }
    QPushButton* button = nullptr;
};

// The dialog as it shows on opening, opened by the keyboard or the mouse.
QImage OpenedBy(bool keys)
{
    // Returns a null image when either the opener or the dialog never becomes active with a check
    // box focused; the test asserts against that.
    Opener opener;
    if (!ShowActive(opener))
        return QImage();
    QDialog dialog(&opener);
    auto* layout = new QVBoxLayout(&dialog);
    // The focus goes to the first control, where the style draws its
    // focus frame only after keyboard navigation.
    layout->addWidget(new QCheckBox(QStringLiteral("Voltage"), &dialog));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(box);
    // Connected to show, not exec, so the click returns at once and this function goes on to wait
    // for the dialog.
    QObject::connect(opener.button, &QPushButton::clicked, &dialog, &QDialog::show);
    opener.button->setFocus();
    // Space on the focused button clicks it, just as the mouse click in the other branch does.
    if (keys)
        QTest::keyClick(opener.windowHandle(), Qt::Key_Space);
    else
        QTest::mouseClick(opener.windowHandle(), Qt::LeftButton, {}, opener.button->geometry().center());
    // Waits until the dialog is active and a QCheckBox holds the focus, so both pictures are taken
    // in the same focus state.
    if (!QTest::qWaitFor([&] { return dialog.isActiveWindow() && qobject_cast<QCheckBox*>(QApplication::focusWidget()); }, 5000))
        return QImage();
    QApplication::processEvents();
    const QImage shot = dialog.grab().toImage();
    shot.save(kvtest::ArtifactPath(keys ? QStringLiteral("dialog-opened-by-keys.png")
                                        : QStringLiteral("dialog-opened-by-mouse.png")));
    return shot;
}

TEST(DialogKeyboard, ADialogTheKeyboardOpenedShowsItsFocusFromTheStart)
{
    kv::DialogKeyboardGuard guard;
    // Both pictures must exist and share one size; only then does comparing the pixels test the
    // focus frame alone.
    const QImage byMouse = OpenedBy(false);
    const QImage byKeys = OpenedBy(true);
    ASSERT_FALSE(byMouse.isNull());
    ASSERT_FALSE(byKeys.isNull());
    ASSERT_EQ(byMouse.size(), byKeys.size());
    // The style draws the focus frame only for the keyboard: the same dialog
    // looks otherwise exactly alike.
    EXPECT_NE(byKeys, byMouse) << "the focused control shows no focus frame";
}

} // namespace
