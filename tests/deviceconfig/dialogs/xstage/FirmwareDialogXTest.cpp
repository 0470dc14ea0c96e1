// The firmware update dialog under a real window manager: it opens centred
// over the program's window with its whole frame on the screen, every time,
// so its title bar is in reach and the program's own buttons beside it.
#include "FirmwareDialogOwner.h"
#include "FirmwareUpdateDlg.h"
#include "MainAkku.h"
#include "MainFirmUpd.h"
#include "Window.h"
#include "XSession.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

// The online engine with the firmware update on it, as the frame has them.
class Engine : public CMainAkku, public CMainFirmUpd
{
public:
    Engine() : CMainFirmUpd(static_cast<CMainAkku&>(*this)) {}
};

QRect Available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

bool Framed(const QWidget* w)
{
    return kvx::IsFramed(w);
}

void OpensOnTheScreenFiveTimes(bool maximised, const QRect& normalPlace, const QString& shot)
{
    QMainWindow program;
    program.setWindowTitle("Program");
    if (maximised) {
        program.showMaximized();
    } else {
        program.setGeometry(normalPlace);
        program.show();
    }
    ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(&program) && program.isMaximized() == maximised; }));
    ASSERT_TRUE(kvx::WaitUntilPlaced(&program));
    Engine engine;
    CWnd frame;
    CFirmwareDialogOwner owner(&frame, &program);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        engine.SetFirmwarePath("/tmp/QBAL01.PSD");
        owner.UpdateLifetime(engine);
        CFirmwareUpdateDlg* dialog = owner.GetDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(dialog); }));
        kvx::WaitUntil([&] { return Available().contains(kvx::FrameOf(dialog)); }, 3000);
        EXPECT_TRUE(kvx::WaitUntilPlaced(dialog));
        const QRect f = kvx::FrameOf(dialog);
        EXPECT_TRUE(Available().contains(f)) << ::testing::PrintToString(f);
        // Centred over the program where that lies on the screen.
        const QRect centred = QRect(QPoint(), f.size()).translated(kvx::FrameOf(&program).center() - QRect(QPoint(), f.size()).center());
        if (Available().contains(centred)) {
            EXPECT_LE((f.center() - kvx::FrameOf(&program).center()).manhattanLength(), 8)
                << ::testing::PrintToString(f) << " over " << ::testing::PrintToString(kvx::FrameOf(&program));
        }
        if (i == 0)
            kvx::Current()->Screenshot(shot);
        engine.SetFirmwarePath("");
        owner.UpdateLifetime(engine);
        ASSERT_EQ(owner.GetDialog(), nullptr);
        // Gone from the screen before the next one comes.
        ASSERT_TRUE(kvx::RoundTrip());
    }
}

TEST(FirmwareDialogX_1366x768, OpensCentredOnTheScreenOverTheMaximisedProgram)
{
    OpensOnTheScreenFiveTimes(true, QRect(), "firmware-dialog-1366x768");
}

TEST(FirmwareDialogX, OpensCentredOnTheScreenOverTheMaximisedProgram)
{
    OpensOnTheScreenFiveTimes(true, QRect(), "firmware-dialog-1600x1000");
}

// A program window in the screen's corner: centring would put the dialog's
// title bar above the screen; it is pulled onto it.
TEST(FirmwareDialogX, OpensOnTheScreenBesideAProgramInTheCorner)
{
    OpensOnTheScreenFiveTimes(false, QRect(0, 0, 300, 200), "firmware-dialog-corner");
}

} // namespace
