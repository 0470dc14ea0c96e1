// TessarinFull's port dialogs under a window manager, opened from the
// Connection menu and worked by the keyboard: Alt with a label's marked
// letter moves to the list the label names, also after a click on the main
// window behind, the dialogs ask for a title bar with the close box only and
// show their whole titles.
#include "../../../platform/DialogKeys.h"
#include "../LegacyAppWindowsFixture.h"

#include "LegacyPortDlgs.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

using namespace legacy;
using namespace legacytest;

namespace {

constexpr UINT ConnectionProperties = 11963;

class PortDialogKeysX : public LegacyAppWindowsTest {};

TEST_F(PortDialogKeysX, AltWithALabelsLetterMovesToItsListAndTheTitlesShowWhole)
{
    Start("[Commport]\nCommPort=/nonexistent/ttyKV\n");
    // The user sees the main window before choosing from its menu; mapped
    // after the dialog, it would take the focus from it.
    QWidget* main = Frame().GetWidget();
    main->show();
    ASSERT_TRUE(kvx::WaitUntil([&] { return kvx::IsFramed(main) && main->isActiveWindow(); }));
    bool chooserSeen = false, settingsSeen = false;
    kvtest::Ui().QueueModal([&](QDialog& d) {
        chooserSeen = true;
        auto* chooser = dynamic_cast<TCommPortDialog*>(&d);
        EXPECT_NE(chooser, nullptr) << d.objectName().toStdString();
        const ::testing::AssertionResult shown = dialogkeys::ShowFramed(d);
        EXPECT_TRUE(shown);
        if (!chooser || !shown)
            return int(QDialog::Rejected);
        // The main window made active behind it (a click on it, or the
        // program's own activation of its main window, which a busy machine
        // may bring after the dialog): the dialog, modal, keeps the keyboard.
        kvx::Current()->Tool("xdotool", {"windowactivate", QString::number(main->winId())});
        EXPECT_TRUE(kvx::WaitUntil([&] { return d.isActiveWindow() && kvx::Current()->ActiveWindow() == d.winId(); }))
            << "the dialog has the keyboard again";
        // From OK, as after a look at the buttons.
        auto* ok = chooser->findChild<QPushButton*>(QStringLiteral("id1"));
        EXPECT_TRUE(ok && dialogkeys::AltMovesFocusTo('n', chooser->Ports(), ok));
        EXPECT_EQ(dialogkeys::BoxesAskedFor(d), "");
        kvx::Current()->Screenshot("legacy-port-chooser-keys");
        // Alt+F is the Configure... button's letter: the settings of the port.
        kvx::SendKeys("alt+f");
        kvx::WaitUntil([&] { return settingsSeen; });
        d.reject();
        return int(QDialog::Rejected);
    });
    // The settings dialog, behind Configure... of the chooser.
    kvtest::Ui().QueueModal([&](QDialog& d) {
        settingsSeen = true;
        auto* settings = dynamic_cast<TCommDialog*>(&d);
        EXPECT_NE(settings, nullptr) << d.objectName().toStdString();
        const ::testing::AssertionResult shown = dialogkeys::ShowFramed(d);
        EXPECT_TRUE(shown);
        if (!settings || !shown)
            return int(QDialog::Rejected);
        struct Case {
            char letter;
            int list;
        } cases[] = {{'p', 2}, {'f', 4}, {'d', 1}, {'b', 0}};
        auto* ok = settings->findChild<QPushButton*>(QStringLiteral("id1"));
        for (const Case& c : cases)
            EXPECT_TRUE(ok && dialogkeys::AltMovesFocusTo(c.letter, settings->Combo(c.list), ok))
                << "Alt+" << c.letter << " leaves the focus on "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        EXPECT_EQ(dialogkeys::BoxesAskedFor(d), "");
        EXPECT_TRUE(dialogkeys::TitleHasRoom(d)) << d.width();
        kvx::Current()->Screenshot("legacy-port-settings-keys");
        d.reject();
        return int(QDialog::Rejected);
    });
    Run(ConnectionProperties);
    EXPECT_TRUE(chooserSeen);
    EXPECT_TRUE(settingsSeen);
}

} // namespace
