// The port's Properties under a window manager, opened by the keys a user
// types and ended with OK or Cancel: the connection stays, and OK connects
// again with the settings chosen.
#include "ShellProgramX.h"
#include "ShellCommandIds.h"
#include "SimDevice.h"
#include "StatusBarPanes.h"

#include <ostream>

namespace {

using Kind = kv::RecordingUiServices::Kind;
using kvtest::ShellProgramX;
using kvtest::Ui;

bool CommandEnabled(CMainFrame& frame, UINT id)
{
    CCmdUI ui(id);
    frame.UpdateCommandUI(ui);
    return ui.m_enabled;
}

struct PortCase {
    const char* name;
    bool tessarin;
    std::vector<QString> keys; // that open the port's Properties
};

void PrintTo(const PortCase& c, std::ostream* os)
{
    *os << c.name;
}

class PortPropertiesX : public ShellProgramX, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortPropertiesX, OkAndCancelKeepTheConnection)
{
    const PortCase& c = GetParam();
    const kv::ProgramVariant& program = c.tessarin ? kv::ProgramVariant::Tessarin() : kv::ProgramVariant::Corvane();
    kvsim::SimDevice charger;
    ASSERT_TRUE(charger.IsValid());
    FreshProfile(program);
    ChargerKnown();
    WriteProfileString("CommPort", "CommPort", charger.SlavePath());
    CMainFrame& frame = Start(program);
    ASSERT_TRUE(kvx::WaitUntil([&] { return frame.IsPortOpen(); }));
    // Every connection asks the device who it is.
    EXPECT_EQ(charger.WaitForBytes(1, 5000), "S");

    struct Answer {
        const char* key;
        bool reconnects;
    };
    int dialogs = 0;
    for (const Answer a : {Answer{"Escape", false}, Answer{"Return", true}}) {
        charger.ClearReceived();
        Ui().QueueModal(ShowForReal(a.key));
        for (const QString& k : c.keys)
            kvx::SendKeys(k);
        ASSERT_TRUE(kvx::WaitUntil([&] { return Ui().CountOf(Kind::Modal) == dialogs + 1; })) << a.key;
        ++dialogs;
        // What the dialog's answer set off has run.
        ASSERT_TRUE(kvx::RoundTrip());
        EXPECT_TRUE(frame.IsPortOpen()) << a.key;
        EXPECT_FALSE(CommandEnabled(frame, ID_CONNECT)) << a.key;
        EXPECT_TRUE(CommandEnabled(frame, ID_DISCONNECT)) << a.key;
        if (a.reconnects) {
            EXPECT_EQ(charger.WaitForBytes(1, 5000), "S") << "OK connects again with the settings chosen";
        }
        // Corvane's status pane tells the state of the port.
        if (!c.tessarin) {
            const auto paneText = [&] { return frame.GetStatusBar()->GetPaneText(ID_STATUS_CONNECTION); };
            EXPECT_TRUE(kvx::WaitUntil([&] { return paneText().find("[connected]") != std::string::npos; }))
                << a.key << ": " << paneText();
        }
        kvx::Current()->Screenshot(QString("port-properties-%1-%2").arg(c.name, a.key));
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, PortPropertiesX,
                         ::testing::Values(PortCase{"corvane", false, {"alt", "h", "p"}},
                                           PortCase{"tessarin", true, {"alt+d", "p"}}),
                         [](const ::testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

} // namespace
