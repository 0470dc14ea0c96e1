// The port chooser and the line settings dialog, on a pseudo-terminal.
#include "LegacyPortDlgs.h"
#include "LegacyPresets.h"
#include "LegacySerComm.h"
#include "LegacyWindowsTestSupport.h"
#include "SimDevice.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QComboBox>
#include <QPushButton>

using namespace legacy;
using namespace legacytest;
using kv::RecordingUiServices;

namespace {

// Each test gets its own ini file, named after the test and deleted first, so no stored port or
// line settings carry over. The port inventory is fixed to /dev/ttyUSB0 and /dev/ttyS3.
class PortDialogsTest : public LegacyTest {
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        const std::string folder = kvtest::TempPath(QStringLiteral("port-dialogs")).toStdString();
        iniPath = folder + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
        std::remove(iniPath.c_str());
        SetIniPath(iniPath);
        // The dialogs list these two names in place of the machine's real ports.
        SetPortInventory([] { return std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyS3"}; });
    }
    void TearDown() override
    {
        // An empty function clears the inventory override for later tests.
        SetPortInventory({});
        LegacyTest::TearDown();
    }
    std::string Ini(const std::string& key) { return legacy::Ini().GetString("Commport", key, "<none>"); }
    std::string iniPath;
    // Gives a pseudo-terminal whose slave path serves as a real, openable port.
    kvsim::SimDevice sim;
};

TEST_F(PortDialogsTest, TheChooserListsTheMachinesPortsAndTheConfiguredOne)
{
    // The configured port is not in the inventory, so the chooser appends it after the two listed
    // ports. That puts it at index 2.
    legacy::Ini().WriteString("Commport", "CommPort", sim.SlavePath());
    CSerComm port;
    port.ReadPortName();
    TCommPortDialog dialog(&port, nullptr);
    EXPECT_EQ(dialog.DisplayTexts(), (std::vector<std::string>{"Direct to /dev/ttyUSB0", "Direct to /dev/ttyS3",
                                                                "Direct to " + sim.SlavePath()}));
    EXPECT_EQ(dialog.Ports()->currentIndex(), 2) << "the configured port is selected";
    // Apply stays disabled while the selection is still the configured port. It is enabled once
    // the selection moves to index 1.
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
    dialog.Ports()->setCurrentIndex(1);
    EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(port.GetPortName(), "/dev/ttyS3");
    EXPECT_EQ(Ini("CommPort"), "/dev/ttyS3");
}

// A port this user may not open (a device of a group the user is not in) is
// marked in the list, in the program's language, as the other programs'
// port pages do; a port the user may use is listed as it is.
TEST_F(PortDialogsTest, PortsThePlainUserMayNotOpenAreMarked)
{
    kvsim::SimDevice usable;
    const std::string refused = sim.SlavePath();
    // The refused device is made unusable for the plain user, while the usable one is opened to
    // that user.
    ASSERT_TRUE(kvtest::LetPlainUserUse(refused, false));
    ASSERT_TRUE(kvtest::LetPlainUserUse(usable.SlavePath(), true));
    SetPortInventory([&] { return std::vector<std::string>{usable.SlavePath(), refused}; });
    // The check runs as the plain user and reports through the returned text. An empty string
    // means both language cases listed the expected names.
    EXPECT_EQ(kvtest::RunAsPlainUser([&] {
                  std::string failures;
                  // LanguageGerman 0 expects the English mark and 1 expects the German mark. Only
                  // the refused port carries a mark.
                  const std::pair<int, const char*> cases[] = {{0, " [no access]"}, {1, " [kein Zugriff]"}};
                  for (const auto& [german, mark] : cases) {
                      LanguageGerman = german;
                      CSerComm port;
                      port.SetPortName(usable.SlavePath());
                      TCommPortDialog dialog(&port, nullptr);
                      const std::vector<std::string> wanted{"Direct to " + usable.SlavePath(),
                                                            "Direct to " + refused + mark};
                      if (dialog.DisplayTexts() != wanted) {
                          failures += "listed:";
                          for (const std::string& text : dialog.DisplayTexts())
                              failures += " \"" + text + "\"";
                          failures += "\n";
                      }
                  }
                  // The language is set back to 0 so that following tests start in English.
                  LanguageGerman = 0;
                  return failures;
              }),
              "");
}

TEST_F(PortDialogsTest, ApplyStoresTheChoiceAndATextThatNamesNoPortKeepsTheDialogOpen)
{
    legacy::Ini().WriteString("Commport", "CommPort", "/dev/ttyUSB0");
    CSerComm port;
    port.ReadPortName();
    TCommPortDialog dialog(&port, nullptr);
    EXPECT_EQ(dialog.Ports()->currentIndex(), 0);
    dialog.Ports()->setCurrentIndex(1);
    // Apply writes /dev/ttyS3 at once and then disables itself again, because the selection now
    // matches what is stored.
    dialog.Apply();
    EXPECT_EQ(Ini("CommPort"), "/dev/ttyS3");
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
    // Index -1 leaves no port chosen. Accept then neither closes the dialog nor sets Accepted.
    dialog.Ports()->setCurrentIndex(-1);
    dialog.show();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "nothing chosen: the dialog stays";
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.reject();
    // Cancelling after Apply does not roll back what Apply already set on the port.
    EXPECT_EQ(port.GetPortName(), "/dev/ttyS3") << "what Apply set stays";
}

TEST_F(PortDialogsTest, TheSettingsDialogShowsStoresAndRestoresTheLine)
{
    legacy::Ini().WriteString("Commport", "CommPort", "/dev/ttyS1");
    legacy::Ini().WriteString("Commport", "ComSetup", "19200 7 Even 2 Hardware");
    CSerComm port;
    port.ReadPortName();
    TCommDialog dialog(&port, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("/dev/ttyS1 Properties"));
    EXPECT_EQ(dialog.SettingsLine(), "19200 7 Even 2 Hardware");
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
    // The baud box holds 20 entries, and the last one, BAUD_USER, is at index 19.
    EXPECT_EQ(dialog.Combo(0)->count(), 20);
    EXPECT_EQ(dialog.Combo(0)->itemText(19), QStringLiteral("BAUD_USER"));

    // Restore Defaults and Cancel: the ini stays, the port keeps the defaults.
    dialog.RestoreDefaults();
    EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
    // Cancel after Restore Defaults leaves the ini untouched, yet the port already carries the
    // defaults.
    dialog.reject();
    EXPECT_EQ(Ini("ComSetup"), "19200 7 Even 2 Hardware");
    EXPECT_EQ(port.GetSettings(), "9600 8 None 1 None");

    // The new dialog starts from the ini line, not from the port's defaults. Changing only the
    // baud therefore stores "115200 7 Even 2 Hardware" in both the ini and the port.
    TCommDialog again(&port, nullptr);
    again.Combo(0)->setCurrentText(QStringLiteral("115200"));
    again.accept();
    EXPECT_EQ(Ini("ComSetup"), "115200 7 Even 2 Hardware");
    EXPECT_EQ(port.GetSettings(), "115200 7 Even 2 Hardware");
}

TEST_F(PortDialogsTest, ReadShowsTheOpenLineAndNoneForFlowAndReportsAClosedPort)
{
    ASSERT_TRUE(sim.IsValid());
    legacy::Ini().WriteString("Commport", "ComSetup", "115200 8 None 1 None");
    CSerComm port;
    // The port was never opened, so Read reports GetCommState in one ERROR message box and leaves
    // every box as it was.
    TCommDialog closed(&port, nullptr);
    closed.Combo(0)->setCurrentText(QStringLiteral("300"));
    closed.Read();
    const auto boxes = kvtest::Ui().EventsOf(RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "GetCommState");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(closed.Combo(0)->currentText(), QStringLiteral("300")) << "unchanged";

    // The port is opened on the pseudo-terminal slave, and 1 is expected from Open here.
    ASSERT_EQ(port.Open(false, sim.SlavePath().c_str()), 1);
    TCommDialog dialog(&port, nullptr);
    dialog.Combo(0)->setCurrentText(QStringLiteral("300"));
    // Flow is preset to Hardware to show that Read overwrites it with None from the open line.
    // After Read the dialog does not count as changed.
    dialog.Combo(4)->setCurrentText(QStringLiteral("Hardware"));
    dialog.Read();
    EXPECT_EQ(dialog.Combo(0)->currentText(), QStringLiteral("115200"));
    EXPECT_EQ(dialog.Combo(1)->currentText(), QStringLiteral("8"));
    EXPECT_EQ(dialog.Combo(2)->currentText(), QStringLiteral("None"));
    EXPECT_EQ(dialog.Combo(3)->currentText(), QStringLiteral("1"));
    EXPECT_EQ(dialog.Combo(4)->currentText(), QStringLiteral("None"));
    EXPECT_FALSE(dialog.IsChanged());
    port.Close(false);
}

// Stable device names are long; the chooser takes them as a whole, up to the
// longest path a port may have.
TEST_F(PortDialogsTest, LongDevicePathsAreChosenConfiguredAndStoredWhole)
{
    const std::string byId = "/dev/serial/by-id/usb-Korvath_Charger_Interface_0123456789AB-if00-port0";
    std::string longest = "/dev/serial/by-path/";
    // The prefix is padded with 'p' until the path is exactly CSerComm::MaxPortName characters
    // long.
    longest += std::string(CSerComm::MaxPortName - longest.size(), 'p');
    for (const std::string& path : {std::string("/dev/serial/by-id/usb-FTDI_232R-if00"), byId, longest}) {
        SCOPED_TRACE(path);
        SetPortInventory([path] { return std::vector<std::string>{"/dev/ttyS0", path}; });
        CSerComm port;
        port.SetPortName("/dev/ttyS0");
        TCommPortDialog dialog(&port, nullptr);
        dialog.Ports()->setCurrentIndex(1);

        QString caption;
        // The queued handler answers the next modal dialog. It captures the dialog's title and
        // returns Rejected, so Configure closes its settings dialog without storing anything.
        Modal().Queue([&caption](QDialog& d) {
            caption = d.windowTitle();
            return int(QDialog::Rejected);
        });
        dialog.Configure();
        EXPECT_EQ(caption.toStdString(), path + " Properties") << "Configure... reaches the port's settings";

        dialog.show();
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << "OK closes the dialog";
        EXPECT_EQ(port.GetPortName(), path);
        EXPECT_EQ(Ini("CommPort"), path);
        // A fresh CSerComm reads the name back from the ini, which shows that the stored path was
        // not cut short.
        CSerComm again;
        again.ReadPortName();
        EXPECT_EQ(again.GetPortName(), path) << "the stored name reads back whole";
    }
}

TEST_F(PortDialogsTest, ConfigureRunsTheSettingsOfTheChosenPort)
{
    CSerComm port;
    port.SetPortName("/dev/ttyUSB0");
    TCommPortDialog dialog(&port, nullptr);
    // Index 1 is /dev/ttyS3, so Configure must open the settings of the chosen port, not of the
    // port's current /dev/ttyUSB0.
    dialog.Ports()->setCurrentIndex(1);
    QString caption;
    Modal().Queue([&caption](QDialog& d) {
        caption = d.windowTitle();
        return int(QDialog::Rejected);
    });
    dialog.Configure();
    EXPECT_EQ(caption, QStringLiteral("/dev/ttyS3 Properties"));
}

} // namespace
