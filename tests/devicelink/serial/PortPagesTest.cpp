/*
 * Tests the serial port chooser page, the line-settings page and the sheets that hold them,
 * against a fake system tree in which a simulated device appears as ttyUSB0. Each test attaches a
 * page to the port inventory and a CSerComm. It then checks the combo box rows, their state
 * suffixes, which row is selected and what OnOK writes back to the port and the profile. The
 * shared state is the profile's "CommPort" section, which the fixture resets before every test.
 * Some tests also depend on the language index and must set it back to 0 afterwards.
 */
#include "PortPages.h"

#include "ComPortList.h"
#include "FakeSystem.h"
#include "FirmwareChain.h"
#include "SerComm.h"
#include "TestSupport.h"

#include "Profile.h"
#include "Settings.h"
#include "Strings.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

class PortPagesTest : public ::testing::Test
{
protected:
    // Every test starts with the profile's port set to "auto", no stored line settings and port
    // number 0, which the chooser shows as the "Automatic" row.
    void SetUp() override
    {
        ASSERT_TRUE(sim.IsValid());
        WriteProfileString("CommPort", "CommPort", "auto");
        WriteProfileString("CommPort", "ComSetup", "");
        // The port member read the profile before it was reset here.
        port.LoadPortName();
        port.SetPortNumber(0);
        // Only the fake sys and dev roots are scanned, so the inventory sees ttyUSB0 and nothing
        // of the real machine.
        fake.Attach("ttyUSB0", sim);
        inventory.SetRoots(fake.sys.string(), fake.dev.string());
    }
    // Returns the combo box rows in order, so whole lists can be compared at once.
    std::vector<std::string> Texts(const CComPortPage& page)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < page.Combo()->count(); ++i)
            texts.push_back(page.Combo()->itemText(i).toStdString());
        return texts;
    }
    // A row reads "description (device path)", for example "Korvath Cable (<fake dev>/ttyUSB0)".
    std::string UsbRow() const { return "Korvath Cable (" + fake.Dev("ttyUSB0") + ")"; }

    kvsim::SimDevice sim;
    // The tree's name includes the current test's name, so it differs from test to test.
    FakeSystem fake{std::string("pages-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    CComPortList inventory;
    CSerComm port;
};

// With port number 0 the first row, "Automatic", is selected.
TEST_F(PortPagesTest, ChooserListsAutomaticAndThePortsThatExist)
{
    CComPortPage page;
    page.Attach(&inventory, &port, nullptr);
    // ttyACM0 and ttyS1 have no device node here: "not found" and hidden.
    EXPECT_EQ(Texts(page), (std::vector<std::string>{"Automatic", UsbRow()}));
    EXPECT_EQ(page.Combo()->currentIndex(), 0);
    EXPECT_TRUE(page.ConfigureButton()->isEnabled());
    // Rendering into an image checks that the page paints without a visible window; the 200x100
    // minimum keeps the image from being empty.
    QImage image(page.sizeHint().expandedTo(QSize(200, 100)), QImage::Format_ARGB32);
    page.render(&image);   // draws offscreen
}

// A named port (number 1) that has no device node gets its own row, appended after the inventory's
// rows and selected.
TEST_F(PortPagesTest, ConfiguredPortThatIsMissingIsShownNotFoundAndSelected)
{
    port.SetPortName(fake.Dev("ttyUSB7"));
    port.SetPortNumber(1);
    CComPortPage page;
    page.Attach(&inventory, &port, nullptr);
    const auto texts = Texts(page);
    // The three rows are Automatic, ttyUSB0 and the missing ttyUSB7.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2], fake.Dev("ttyUSB7") + " [not found]");
    EXPECT_EQ(page.Combo()->currentIndex(), 2);

    // Index 1 gives the German suffix after a refresh; the index is set back to 0 so that later
    // tests read English.
    kv::SetLanguageIndex(1);
    page.RefreshPorts();
    EXPECT_EQ(Texts(page)[2], fake.Dev("ttyUSB7") + " [nicht gefunden]");
    kv::SetLanguageIndex(0);
}

// A port configured by its /dev/serial/by-id link is the inventory's row of
// that device: selected, and kept under the link when the user confirms.
TEST_F(PortPagesTest, ConfiguredByIdLinkSelectsItsDevice)
{
    // The link lies inside the fake dev tree and points at ttyUSB0, so it adds no row of its own.
    const fs::path byId = fake.dev / "serial" / "by-id" / "usb-Korvath_Cable-if00";
    fs::create_directories(byId.parent_path());
    fs::create_symlink(fake.dev / "ttyUSB0", byId);
    port.SetPortName(byId.string());
    port.SetPortNumber(1);
    CComPortPage page;
    page.Attach(&inventory, &port, nullptr);
    EXPECT_EQ(Texts(page), (std::vector<std::string>{"Automatic", UsbRow()}));
    EXPECT_EQ(page.Combo()->currentIndex(), 1);
    page.OnOK();
    EXPECT_EQ(port.GetPortName(), byId.string());
    EXPECT_EQ(GetProfileString("CommPort", "CommPort"), byId.string());
}

// The suffix depends on who holds the port: "[connected]" when this page's CSerComm has it open,
// "[in use]" when another opener does.
TEST_F(PortPagesTest, OwnOpenPortIsConnectedAndAnotherProgramsPortInUse)
{
    kvsim::SimDevice other;
    fake.AddUsb("ttyUSB1", "usb1/1-5", "0403", "6001", "Second Cable");
    fake.Attach("ttyUSB1", other);
    CSerComm foreign;   // stands for another program holding the port
    ASSERT_EQ(foreign.Open(fake.Dev("ttyUSB1").c_str()), 1);
    ASSERT_EQ(port.Open(fake.Dev("ttyUSB0").c_str()), 1);
    // The chooser stays on Automatic even while the port is open by name.
    port.SetPortNumber(0);

    CComPortPage page;
    page.Attach(&inventory, &port, nullptr);
    EXPECT_EQ(Texts(page), (std::vector<std::string>{"Automatic", UsbRow() + " [connected]",
                                                     "Second Cable (" + fake.Dev("ttyUSB1") + ") [in use]"}));
}

// For a user who is not root: a port nobody holds that this user may not
// open says so, and is not "in use"; the port this program closed is free.
TEST_F(PortPagesTest, APlainUserSeesThePortsItMayNotOpenAndThoseItClosed)
{
    // The refused device may not be opened by the plain user, while the simulated ttyUSB0 device
    // may; the lambda returns its failures as text, and an empty string means it passed.
    kvsim::SimDevice refused;
    ASSERT_TRUE(kvtest::LetPlainUserUse(refused.SlavePath(), false));
    ASSERT_TRUE(kvtest::LetPlainUserUse(sim.SlavePath(), true));
    EXPECT_EQ(kvtest::RunAsPlainUser([&] {
                  std::string failures;
                  // Each call builds a fresh page, so its rows reflect the port's state at that
                  // moment; with number 1 the configured name is the selected row.
                  auto row = [&](const std::string& name) {
                      CComPortPage page;
                      port.SetPortName(name);
                      port.SetPortNumber(1);
                      page.Attach(&inventory, &port, nullptr);
                      return page.Combo()->currentText().toStdString();
                  };
                  // The "no access" suffix is checked in both languages.
                  for (int language : {0, 1}) {
                      kv::SetLanguageIndex(language);
                      const std::string shown = row(refused.SlavePath());
                      const std::string wanted =
                          refused.SlavePath() + (language ? " [kein Zugriff]" : " [no access]");
                      if (shown != wanted)
                          failures += "refused port shown as: " + shown + "\n";
                  }
                  kv::SetLanguageIndex(0);
                  if (port.Open(sim.SlavePath().c_str()) != 1)
                      failures += "the usable port did not open\n";
                  if (const std::string shown = row(sim.SlavePath()); shown != sim.SlavePath() + " [connected]")
                      failures += "the open port shown as: " + shown + "\n";
                  port.Close();
                  // Once closed, the port is shown with no suffix at all.
                  if (const std::string shown = row(sim.SlavePath()); shown != sim.SlavePath())
                      failures += "the closed port shown as: " + shown + "\n";
                  return failures;
              }),
              "");
}

// Row 1 is ttyUSB0; given a chain, OnOK stores its path, takes the port number from the inventory
// and opens the port.
TEST_F(PortPagesTest, OkStoresTheChosenPortAndReconnects)
{
    WriteProfileString("CommPort", "CommPort", "auto");
    CFirmwareChain chain;
    chain.GetPortList().SetRoots(fake.sys.string(), fake.dev.string());
    CComPortPage page;
    page.Attach(&chain.GetPortList(), chain.GetSerComm(), &chain);
    page.Combo()->setCurrentIndex(1);
    page.OnOK();
    EXPECT_EQ(GetProfileString("CommPort", "CommPort"), fake.Dev("ttyUSB0"));
    EXPECT_EQ(chain.GetSerComm()->GetPortNumber(), 3);   // its place in the inventory
    EXPECT_TRUE(chain.IsPortOpen());

    // Text that matches no row changes neither the port nor the profile.
    page.Combo()->setEditable(true);
    // An edited text that matches no row leaves the profile unchanged by OnOK.
    page.Combo()->setEditText("nothing like it");
    page.OnOK();
    EXPECT_EQ(GetProfileString("CommPort", "CommPort"), fake.Dev("ttyUSB0"));
}

// A /dev/serial/by-id name tells adapters of one model apart only by the
// serial number at its end, and the port's state follows it: the chooser
// shows its rows whole, up to the screen's width.
TEST_F(PortPagesTest, TheSheetIsWideEnoughForItsLongestRowUpToTheScreen)
{
    // mkdtemp fills in the X's to make a fresh folder; the link therefore lies outside the
    // inventory's tree.
    char folder[] = "/tmp/kv-by-id-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const fs::path byId = fs::path(folder) / "usb-Korvath_USB_Uart_Cable_AB12CD34EF56-if00-port0";
    kvsim::SimDevice adapter;   // not in the inventory: listed under its link
    fs::create_symlink(adapter.SlavePath(), byId);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* what;
        std::string name;
        bool fits;
    } const cases[] = {
        {"connected by-id link", byId.string(), true},
        {"longer than the screen", "/dev/serial/by-id/usb-" + std::string(300, 'x') + "-if00-port0", false},
    };
    // The first case opens its port so that the "[connected]" suffix falls at the very end of a
    // long row; the second can never fit, so the sheet is capped at the screen's width and the
    // field must still get at least half of it.
    for (const Case& c : cases) {
        port.Close();
        port.SetPortName(c.name);
        port.SetPortNumber(1);
        if (c.fits) {
            ASSERT_EQ(port.Open(c.name.c_str()), 1);
        }
        CComPortSheet sheet(101, nullptr, &inventory, &port, {}, nullptr);
        sheet.show();
        QComboBox* combo = sheet.PortPage()->Combo();
        const QString row = combo->currentText();
        QStyleOptionComboBox option;
        option.initFrom(combo);
        // The width of the combo box's edit field, as the style lays it out, is what the row's
        // text must fit into.
        const int field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
        if (c.fits) {
            EXPECT_TRUE(row.endsWith("port0 [connected]")) << row.toStdString();
            EXPECT_GE(field, combo->fontMetrics().horizontalAdvance(row)) << c.what;
        } else {
            EXPECT_LE(sheet.frameGeometry().width(), screen.width()) << c.what;
            EXPECT_GE(field, screen.width() / 2) << c.what;
        }
    }
    // The link and its folder are removed; the port is closed first.
    port.Close();
    fs::remove_all(folder);
}

TEST_F(PortPagesTest, PlugNotificationRefreshesTheChooser)
{
    CComPortPage page;
    page.Attach(&inventory, &port, nullptr);
    // Automatic plus ttyUSB0.
    ASSERT_EQ(page.Combo()->count(), 2);
    kvsim::SimDevice other;
    fake.AddUsb("ttyUSB1", "usb1/1-5", "0403", "6001", "");
    fake.Attach("ttyUSB1", other);
    // The refresh arrives through the event loop, so the test pumps messages until a third row
    // appears or 2000 runs out.
    inventory.NotifyWindows(0, 0);
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return page.Combo()->count() == 3; }, 2000));
}

TEST_F(PortPagesTest, LineSettingsShowRestoreAndSave)
{
    // The five tokens map onto the page's lists in order: baud, data bits, parity, stop bits,
    // flow.
    port.GetSettings() = "19200 7 Even 2 None";
    CCommSheet sheet(103, &port, nullptr);
    EXPECT_EQ(sheet.windowTitle().toStdString(), "Properties from " + port.GetPortName());
    CCommPage& page = *sheet.Page();
    const char* expected[] = {"19200", "7", "Even", "2", "None"};
    for (int i = 0; i < CCommPage::kLists; ++i) {
        EXPECT_EQ(page.List(i)->currentText().toStdString(), expected[i]);
        EXPECT_FALSE(page.List(i)->isEnabled());
    }
    EXPECT_TRUE(page.RestoreButton()->isEnabled());
    EXPECT_FALSE(page.IsModified());

    // Restore resets the port's settings to the defaults at once, but the profile stays unchanged
    // until OK.
    page.RestoreButton()->click();
    EXPECT_TRUE(page.IsModified());
    EXPECT_EQ(port.GetSettings(), CSerComm::kDefaultSettings);
    EXPECT_EQ(page.List(0)->currentText(), "9600");
    EXPECT_EQ(page.List(2)->currentText(), "None");
    EXPECT_EQ(GetProfileString("CommPort", "ComSetup"), "");   // nothing saved before OK

    // Only the baud list is changed; OnOK writes the whole five-token string built from all the
    // lists.
    page.List(0)->setCurrentIndex(page.List(0)->findText("115200"));
    page.OnOK();
    EXPECT_EQ(GetProfileString("CommPort", "ComSetup"), "115200 8 None 1 None");
    EXPECT_FALSE(page.IsModified());
}

TEST_F(PortPagesTest, SheetCarriesTheBeepPageBoundToTheSetting)
{
    CBoolSetting beep;
    // The setting lives under "CommPort"/"BeepOnConOrDisconnect" with range 0 to 1; it is set to 1
    // so the check box should start checked.
    beep.Init("CommPort", "BeepOnConOrDisconnect", 0, 1, FALSE, TRUE);
    beep.SetValue(1);
    std::vector<CSettingsBase*> settings{&beep};
    CComPortSheet sheet(101, nullptr, &inventory, &port, settings, nullptr);
    EXPECT_EQ(sheet.windowTitle(), "Comport Properties");
    ASSERT_NE(sheet.SettingsPage(), nullptr);
    EXPECT_TRUE(sheet.SettingsPage()->Check()->isChecked());
    // Unchecking alone changes nothing; the sheet's OnOK writes 0 into the setting.
    sheet.SettingsPage()->Check()->setChecked(false);
    sheet.OnOK();
    EXPECT_EQ(beep.GetValue(), 0);

    // An empty settings list gives a sheet with no settings page.
    CComPortSheet without(101, nullptr, &inventory, &port, {}, nullptr);
    EXPECT_EQ(without.SettingsPage(), nullptr);
}

} // namespace
