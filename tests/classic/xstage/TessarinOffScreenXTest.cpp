// A Tessarin window that stands on no screen when the program closes has no
// place there to keep: the place stored before stays.
#include "AkkuInfoDlg.h"
#include "TessarinXFixture.h"
#include "WindowPlacement.h"
#include "XMonitors.h"

#include <QGuiApplication>
#include <QScreen>

namespace tessarin_off_screen {

using kv::placement::FormatRectText;
using kv::placement::ParseRectText;

class TessarinOffScreenX_3286x1080 : public kvtest::TessarinX {};

// Pack2, moved by the user on the right-hand monitor and then hidden, is
// still there, on no screen, when the monitor has gone and the program
// closes: the place stored before it was moved stays in the profile.
TEST_F(TessarinOffScreenX_3286x1080, AHiddenDialogOnNoScreenAtTheCloseLeavesItsStoredPlace)
{
    kvx::XServer& x = *kvx::Current();
    const kvx::XMonitor laptop{"LAPTOP", QRect(0, 0, 1366, 768)};
    ASSERT_TRUE(kvx::SetMonitors(x, {laptop, {"RIGHT", QRect(1366, 0, 1920, 1080)}}, laptop.name));
    const QRect stored(1900, 100, 152, 240);
    WriteProfileString("Pack2 Info", "Rect", FormatRectText(stored));
    WriteProfileInt("Pack2 Info", "Visible", 1);
    WriteProfileString("Window size", "Rect", FormatRectText(QRect(60, 40, 900, 600)));
    Start();
    QWidget* pack2 = Layer().GetPackDialog(1);
    ASSERT_TRUE(pack2 && kvx::WaitUntilPlaced(pack2));
    ASSERT_EQ(pack2->geometry(), stored);
    x.Tool("xdotool", {"windowmove", QString::number(pack2->winId()), "2400", "300"});
    ASSERT_TRUE(kvx::WaitUntil([&] { return pack2->geometry().left() > 2300; }))
        << ::testing::PrintToString(pack2->geometry());
    ASSERT_TRUE(kvx::WaitUntilPlaced(pack2));
    const QRect moved = pack2->geometry();
    pack2->hide();

    ASSERT_TRUE(kvx::Unplug(x, "RIGHT", laptop));
    ASSERT_TRUE(kvx::WaitUntilPlaced(Window()));
    ASSERT_FALSE(pack2->isVisible());
    ASSERT_FALSE(pack2->geometry().intersects(laptop.rect))
        << "on no screen at the close: " << ::testing::PrintToString(pack2->geometry());
    ASSERT_NO_FATAL_FAILURE(CloseAndEnd());
    EXPECT_EQ(ParseRectText(GetProfileString("Pack2 Info", "Rect")), stored)
        << "not the place on no screen, " << ::testing::PrintToString(moved);
}

} // namespace tessarin_off_screen
