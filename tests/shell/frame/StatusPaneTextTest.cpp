// Texts of the attached device and of the port adapter reach the status bar
// as they are: markup in them is shown, never interpreted (an image tag would
// make the label read a local file).
#include "FrameFixture.h"
#include "PortPages.h"
#include "SerialPortAccess.h"
#include "ShellCommandIds.h"
#include "SimDevice.h"
#include "StatusBarPanes.h"

#include <QComboBox>
#include <QLabel>

#include <cstring>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

const char* const Hostile = "<img src=\"/nonexistent/kv-picture.png\">";

// A sysfs with one USB serial adapter whose product name is `product`.
struct AdapterTree {
    fs::path sys, dev;
    explicit AdapterTree(const std::string& product)
    {
        const fs::path root = kvtest::TempPath("status-pane-adapter").toStdString();
        fs::remove_all(root);
        sys = root / "sys";
        dev = root / "dev";
        const fs::path usb = sys / "devices" / "pci0000:00" / "usb1" / "1-1";
        fs::create_directories(usb / "1-1:1.0" / "ttyUSB0");
        std::ofstream(usb / "idVendor") << "0403\n";
        std::ofstream(usb / "idProduct") << "6001\n";
        std::ofstream(usb / "product") << product << "\n";
        fs::create_directories(sys / "class" / "tty" / "ttyUSB0");
        fs::create_directory_symlink(usb / "1-1:1.0" / "ttyUSB0", sys / "class" / "tty" / "ttyUSB0" / "device");
        fs::create_directories(dev);
        std::ofstream(dev / "ttyUSB0") << "";
    }
};

using StatusPaneText = kvtest::FrameTest;

TEST_F(StatusPaneText, TheDevicesAndTheAdaptersNamesAreShownAsPlainText)
{
    const AdapterTree tree(std::string("Cable ") + Hostile);
    WriteProfileString("CommPort", "CommPort", (tree.dev / "ttyUSB0").string().c_str());
    CMainFrame& f = MakeFrame();
    f.GetPortList().SetRoots(tree.sys.string(), tree.dev.string());
    f.GetPortList().Refresh();
    // The identification line of a charger whose model text carries markup
    // (six to eight characters after its type number are taken as they come).
    const std::string banner = "* zelmarkion 7<img>";
    LiveLineFlag = 1; // as the line came from the port
    f.OnDeviceMessage(banner.c_str(), int(banner.size()));
    LiveLineFlag = 0;
    f.UpdateStatusPanes();
    for (UINT id : {ID_STATUS_DETECTED_DEVICE, ID_STATUS_CONNECTION}) {
        QLabel* pane = f.GetStatusBar()->GetPane(id);
        ASSERT_NE(pane, nullptr) << id;
        EXPECT_EQ(pane->textFormat(), Qt::PlainText) << id;
        EXPECT_TRUE(pane->text().contains(QLatin1String("<img"))) << id << ": " << pane->text().toStdString();
    }
}

// A port that another program holds is neither missing nor unplugged: the
// connection pane says "in use", as the port list in Properties does, until
// the port opens.
TEST_F(StatusPaneText, APortAnotherProgramHoldsIsInUseAsInThePortList)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    const std::string port = device.SlavePath();
    int error = 0;
    const int holder = kvserial::OpenExclusive(port, error);
    ASSERT_GE(holder, 0) << std::strerror(error);
    WriteProfileString("CommPort", "CommPort", port.c_str());
    CMainFrame& f = MakeFrame();
    ASSERT_EQ(f.Connect(), -1);
    const auto pane = [&] {
        f.UpdateStatusPanes();
        return f.GetStatusBar()->GetPaneText(ID_STATUS_CONNECTION);
    };
    EXPECT_EQ(pane(), port + " [in use]");
    {
        CComPortPage page;
        page.Attach(&f.GetPortList(), f.GetSerComm(), nullptr);
        EXPECT_EQ(page.Combo()->currentText().toStdString(), pane()) << "the pane and the list differ";
    }

    ::close(holder);
    ASSERT_GT(f.Connect(), 0);
    EXPECT_EQ(pane(), port + " [connected]");
}

// Home > Disconnect leaves a port that is there (a pseudo-terminal, which
// the inventory does not list) disconnected, not missing; one that went away
// meanwhile is missing.
TEST_F(StatusPaneText, APortTheUserDisconnectedIsThereButDisconnected)
{
    auto device = std::make_unique<kvsim::SimDevice>();
    ASSERT_TRUE(device->IsValid());
    const std::string port = device->SlavePath();
    WriteProfileString("CommPort", "CommPort", port.c_str());
    CMainFrame& f = MakeFrame();
    ASSERT_GT(f.Connect(), 0);
    const auto pane = [&] {
        f.UpdateStatusPanes();
        return f.GetStatusBar()->GetPaneText(ID_STATUS_CONNECTION);
    };
    ASSERT_EQ(pane(), port + " [connected]");
    f.RunFrameCommand(ID_DISCONNECT);
    ASSERT_FALSE(f.IsPortOpen());
    EXPECT_EQ(pane(), port + " [disconnected]");

    // Connect fails once the device is gone: the port is not there.
    device.reset();
    ASSERT_EQ(f.Connect(), -1);
    EXPECT_EQ(pane(), port + " [not present]");
}

} // namespace
