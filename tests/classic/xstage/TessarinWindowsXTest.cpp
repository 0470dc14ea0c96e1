// Tessarin with many windows, as a user meets it under a window manager: the
// Window menu and its "Windows..." dialog worked by the keyboard, and the
// diagrams' pictures given up while the program is minimised.
#include "ShellCommandIds.h"
#include "TessarinXFixture.h"
#include "WindowsDlg.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

#include <sys/stat.h>

namespace {

using kvtest::Ui;

class TessarinWindowsX : public kvtest::TessarinX {
protected:
    QMenu* WindowMenu()
    {
        for (QAction* popup : Window()->menuBar()->actions())
            if (popup->text().remove('&') == QLatin1String("Window"))
                return popup->menu();
        return nullptr;
    }
};

// The file's identity on the disk: a save writes a new file in its place.
ino_t FileIdentity(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

QPushButton* SaveButton(QDialog& d)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QLatin1String("&Save"))
            return b;
    return nullptr;
}

// Seventeen windows: Alt+W shows nine of them and "Windows...", W opens the
// dialog. There Alt+S saves the chosen window only where File > Save would
// save it, and the Enter that follows a save does not reach another window.
TEST_F(TessarinWindowsX, TheWindowMenuAndItsWindowsDialogByTheKeyboard)
{
    const std::string first = File("first.ak1"), second = File("second.ak1");
    kvtest::WritePackFile(first, 20);
    kvtest::WritePackFile(second, 30);
    CMainFrame& frame = Start();
    ASSERT_TRUE(kvx::WaitUntil([&] { return Window()->isActiveWindow(); }));
    CDocument* firstDoc = app->OpenDocumentFile(first);
    ASSERT_NE(firstDoc, nullptr);
    ASSERT_NE(app->OpenDocumentFile(second), nullptr);
    for (int i = 2; i < 17; ++i)
        frame.ExecuteCommand(ID_WINDOW_NEW);
    ASSERT_EQ(frame.GetChildren().size(), 17u);
    const ino_t firstFile = FileIdentity(first), secondFile = FileIdentity(second);
    ASSERT_TRUE(kvx::WaitUntil([&] { return Window()->isActiveWindow(); }));

    QMenu* windows = WindowMenu();
    ASSERT_NE(windows, nullptr);
    kvx::SendKeys("alt+w");
    ASSERT_TRUE(kvx::WaitUntil([&] { return windows->isVisible(); }));
    QStringList texts;
    for (QAction* a : windows->actions())
        texts << a->text();
    EXPECT_EQ(texts.last(), QStringLiteral("&Windows...")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts[texts.size() - 2].startsWith("&9 ")) << texts.join("|").toStdString();
    EXPECT_TRUE(windows->geometry().height() < Window()->screen()->availableGeometry().height())
        << "the menu fits on the screen";
    kvx::Current()->Screenshot("tessarin-window-menu-17-windows");

    // With saving packs off (as always outside admin mode), Save stays grey.
    bool seen = false;
    Ui().QueueModal([&](QDialog& d) {
        seen = true;
        auto* dialog = dynamic_cast<CWindowsDlg*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        d.show();
        EXPECT_TRUE(kvx::WaitUntil([&] { return d.isActiveWindow(); }));
        EXPECT_EQ(dialog->List()->count(), 17);
        EXPECT_NE(SaveButton(d), nullptr);
        if (!SaveButton(d))
            return int(QDialog::Rejected);
        kvx::SendKeys("Home");
        EXPECT_TRUE(kvx::WaitUntil([&] { return dialog->List()->currentRow() == 0; }));
        EXPECT_FALSE(SaveButton(d)->isEnabled());
        // Handled by the time SendKeys returns; a button's letter clicks it
        // once it has been shown pressed, and the save would be made then.
        kvx::SendKeys("alt+s");
        EXPECT_TRUE(kvx::WaitUntil([&] { return !SaveButton(d)->isDown(); }));
        EXPECT_EQ(FileIdentity(first), firstFile) << "not saved while saving packs is off";
        kvx::Current()->Screenshot("tessarin-windows-dialog-no-save");
        d.reject();
        return int(QDialog::Rejected);
    });
    kvx::SendKeys("w");
    ASSERT_TRUE(kvx::WaitUntil([&] { return seen; })) << "W opens the Windows dialog at once";

    // Saving allowed and the first pack changed: Alt+S saves it, the Enter
    // after it ends the dialog and saves nothing else.
    DoNotSavePackFilesSetting.SetValue(0);
    firstDoc->SetModifiedFlag(TRUE);
    seen = false;
    Ui().QueueModal([&](QDialog& d) {
        seen = true;
        auto* dialog = dynamic_cast<CWindowsDlg*>(&d);
        if (!dialog || !SaveButton(d))
            return int(QDialog::Rejected);
        d.show();
        EXPECT_TRUE(kvx::WaitUntil([&] { return d.isActiveWindow(); }));
        kvx::SendKeys("Home");
        EXPECT_TRUE(kvx::WaitUntil([&] { return SaveButton(d)->isEnabled(); }));
        kvx::SendKeys("alt+s");
        EXPECT_TRUE(kvx::WaitUntil([&] { return FileIdentity(first) != firstFile; })) << "saved";
        EXPECT_EQ(dialog->List()->selectedItems().size(), 1);
        EXPECT_EQ(dialog->List()->currentRow(), 0) << "the saved window stays chosen";
        kvx::Current()->Screenshot("tessarin-windows-dialog-saved");
        kvx::SendKeys("Return");
        EXPECT_TRUE(kvx::WaitUntil([&] { return !d.isVisible(); })) << "Enter ends the dialog";
        return d.result();
    });
    kvx::SendKeys("alt+w");
    ASSERT_TRUE(kvx::WaitUntil([&] { return windows->isVisible(); }));
    kvx::SendKeys("w");
    ASSERT_TRUE(kvx::WaitUntil([&] { return seen; }));
    // The Enter's release and whatever it set off reach the program by then.
    ASSERT_TRUE(kvx::RoundTrip());
    EXPECT_EQ(FileIdentity(second), secondFile) << "the other pack is not saved";
    DoNotSavePackFilesSetting.SetValue(1);
}

// Minimised, the program keeps no pictures of its diagrams; restored, they
// are drawn anew, whatever the screen kept of them.
TEST_F(TessarinWindowsX, AMinimisedProgramKeepsNoPicturesOfItsDiagrams)
{
    const std::string first = File("one.ak1"), second = File("two.ak1");
    kvtest::WritePackFile(first, 20);
    kvtest::WritePackFile(second, 30);
    CMainFrame& frame = Start();
    CTessarinView* views[] = {kvtest::DiagramOf(app->OpenDocumentFile(first)),
                              kvtest::DiagramOf(app->OpenDocumentFile(second))};
    ASSERT_TRUE(views[0] && views[1]);
    frame.ExecuteCommand(ID_WINDOW_TILE_VERT);
    auto pictures = [&] { return !views[0]->BackingImage().isNull() && !views[1]->BackingImage().isNull(); };
    ASSERT_TRUE(kvx::WaitUntil(pictures)) << "both diagrams show";

    Window()->showMinimized();
    EXPECT_TRUE(kvx::WaitUntil([&] { return views[0]->BackingImage().isNull() && views[1]->BackingImage().isNull(); }));
    kvx::Current()->Screenshot("tessarin-minimised");
    Window()->showNormal();
    kvx::Current()->Activate(Window()->winId());
    EXPECT_TRUE(kvx::WaitUntil(pictures)) << "drawn again once shown";

    EXPECT_GT(kvtest::VoltagePixels(*views[1]), 100);
    kvx::Current()->Screenshot("tessarin-restored");
}

} // namespace
