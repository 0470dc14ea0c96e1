// Corvane's dialogs opened from the ribbon by real keys under a window
// manager, before any click: each comes up active with its focus shown, Tab
// goes from the page tabs into the page, and the sheets' pages turn with
// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp wherever the focus is.
#include "../../../platform/DialogKeys.h"
#include "CorvaneXFixture.h"
#include "OptionsPropSheet.h"
#include "PortPages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <string>

namespace {

using kvtest::Ui;

class DialogFocusKeysX : public kvtest::CorvaneX {};

// The dialog is active and shows where its focus is, as a user sees it.
void ExpectFocusShown(QDialog& d, const char* shot)
{
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && d.isAncestorOf(focus)) << d.windowTitle().toStdString() << ": no control has the focus";
    EXPECT_TRUE(d.testAttribute(Qt::WA_KeyboardFocusChange))
        << d.windowTitle().toStdString() << ": the focus frame waits for the first Tab";
    kvx::Current()->Screenshot(shot);
}

bool FocusOn(QWidget* w)
{
    w->setFocus();
    return kvx::WaitUntil([w] { return w->hasFocus(); }, 5000);
}

// The page keys from `from`: each turns the pages, and the focus stays.
void ExpectPageKeysTurn(QTabWidget* tabs, QWidget* from, const std::string& where)
{
    ASSERT_GE(tabs->count(), 2) << where;
    ASSERT_TRUE(FocusOn(from)) << where;
    const int n = tabs->count();
    struct Step {
        const char* keys;
        int by;
    };
    for (const Step& s : {Step{"ctrl+Tab", 1}, Step{"ctrl+shift+Tab", -1}, Step{"ctrl+Next", 1}, Step{"ctrl+Prior", -1}}) {
        const int expected = (tabs->currentIndex() + s.by + n) % n;
        kvx::SendKeys(s.keys);
        EXPECT_TRUE(kvx::WaitUntil([&] { return tabs->currentIndex() == expected; }, 5000))
            << s.keys << " on " << where << ": page " << tabs->currentIndex() << " instead of " << expected;
        EXPECT_TRUE(from->hasFocus()) << s.keys << " on " << where << ": the focus moved";
    }
}

TEST_F(DialogFocusKeysX, DialogsOpenedByKeysShowTheirFocusAndTheirPagesTurnFromAnywhere)
{
    Start();

    bool selectionSeen = false;
    Ui().QueueModal([&](QDialog& d) {
        selectionSeen = true;
        EXPECT_TRUE(dialogkeys::ShowFramed(d));
        ExpectFocusShown(d, "corvane-graph-selection-opened-by-keys");
        d.reject();
        return int(QDialog::Rejected);
    });
    kvx::SendKeys("F10 e p 1");
    EXPECT_TRUE(kvx::WaitUntil([&] { return selectionSeen; })) << "F10 E P 1 opens Graph Selection Pack1";

    bool optionsSeen = false;
    Ui().QueueModal([&](QDialog& d) {
        optionsSeen = true;
        auto* sheet = dynamic_cast<COptionsPropSheet*>(&d);
        EXPECT_NE(sheet, nullptr) << d.windowTitle().toStdString();
        EXPECT_TRUE(dialogkeys::ShowFramed(d));
        if (!sheet)
            return int(QDialog::Rejected);
        ExpectFocusShown(d, "corvane-options-opened-by-keys");
        QTabWidget* tabs = sheet->Tabs();
        // Tab from the page tabs goes into the page, not to OK.
        if (FocusOn(tabs->tabBar())) {
            kvx::SendKeys("Tab");
            EXPECT_TRUE(kvx::WaitUntil([&] { return !tabs->tabBar()->hasFocus(); }, 5000));
            EXPECT_TRUE(tabs->currentWidget()->isAncestorOf(QApplication::focusWidget()))
                << "Tab from the tabs reached "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        }
        QDialogButtonBox* box = d.findChild<QDialogButtonBox*>();
        ExpectPageKeysTurn(tabs, box->button(QDialogButtonBox::Cancel), "Cancel");
        ExpectPageKeysTurn(tabs, tabs->tabBar(), "the tabs");
        d.reject();
        return int(QDialog::Rejected);
    });
    kvx::SendKeys("F10 f i");
    EXPECT_TRUE(kvx::WaitUntil([&] { return optionsSeen; })) << "F10 F I opens the Options";

    bool portSeen = false;
    Ui().QueueModal([&](QDialog& d) {
        portSeen = true;
        auto* sheet = dynamic_cast<CComPortSheet*>(&d);
        EXPECT_NE(sheet, nullptr) << d.windowTitle().toStdString();
        EXPECT_TRUE(dialogkeys::ShowFramed(d));
        if (!sheet)
            return int(QDialog::Rejected);
        ExpectFocusShown(d, "corvane-port-sheet-opened-by-keys");
        auto* tabs = d.findChild<QTabWidget*>();
        QDialogButtonBox* box = d.findChild<QDialogButtonBox*>();
        if (tabs && box)
            ExpectPageKeysTurn(tabs, box->button(QDialogButtonBox::Cancel), "Cancel of the port sheet");
        d.reject();
        return int(QDialog::Rejected);
    });
    kvx::SendKeys("F10 h p");
    EXPECT_TRUE(kvx::WaitUntil([&] { return portSeen; })) << "F10 H P opens the Comport Properties";
}

} // namespace
