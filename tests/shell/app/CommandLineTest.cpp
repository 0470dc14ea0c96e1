/*
 * Parses argument lists with CAkkuCommandLineInfo and checks the shell command, the file, the
 * registry root and the admin, uninstall and DDE flags that result. It then checks the print-to
 * arguments, the two flags that hide the splash, and the registry root used by the variant from
 * ProgramVariant::Tessarin().
 */
#include "AkkuCommandLineInfo.h"
#include <gtest/gtest.h>

namespace {

using Cmd = CAkkuCommandLineInfo;

// One table row: the arguments, followed by every value expected after parsing them.
struct Case {
    std::vector<std::string> args;
    Cmd::ShellCommand command;
    std::string file;
    std::string root;
    bool admin;
    bool uninstall;
    bool dde;
};

TEST(CommandLine, FlagsAndFiles)
{
    // From the rows: -Session:N appends N to the root, but 0, 256, an empty number and one too
    // large for any integer keep "Korvath". A rejected later session keeps an earlier valid one,
    // so 12 then 300 gives "Korvath12". The program's own flags match case exactly, so
    // "-session:5", "-Admin" and "-uninstall" are all ignored.
    const Case cases[] = {
        {{}, Cmd::FileNothing, "", "Korvath", false, false, false},
        {{"a.ak1"}, Cmd::FileOpen, "a.ak1", "Korvath", false, false, false},
        // Only '-' starts a flag: an absolute path is a file.
        {{"/home/u/a.ak1"}, Cmd::FileOpen, "/home/u/a.ak1", "Korvath", false, false, false},
        // The program's flags do not depend on their order.
        {{"-admin", "a.ak1"}, Cmd::FileOpen, "a.ak1", "Korvath", true, false, false},
        {{"-admin", "-Session:3"}, Cmd::FileNothing, "", "Korvath3", true, false, false},
        {{"-Session:12", "-admin"}, Cmd::FileNothing, "", "Korvath12", true, false, false},
        {{"-Session:0"}, Cmd::FileNothing, "", "Korvath", false, false, false},
        {{"-Session:256"}, Cmd::FileNothing, "", "Korvath", false, false, false},
        {{"-Session:12", "-Session:300"}, Cmd::FileNothing, "", "Korvath12", false, false, false},
        {{"-Session:"}, Cmd::FileNothing, "", "Korvath", false, false, false},
        {{"-Session:99999999999999999999"}, Cmd::FileNothing, "", "Korvath", false, false, false},
        {{"-session:5", "-Admin", "-uninstall"}, Cmd::FileNothing, "", "Korvath", false, false, false},
        {{"-Uninstall", "-admin"}, Cmd::FileNothing, "", "Korvath", true, true, false},
        // The library's flags, without regard to case.
        {{"-Unregister"}, Cmd::AppUnregister, "", "Korvath", false, false, false},
        {{"-UNREGSERVER", "-admin"}, Cmd::AppUnregister, "", "Korvath", true, false, false},
        {{"-Register", "a.ak1"}, Cmd::AppRegister, "a.ak1", "Korvath", false, false, false},
        {{"-p", "a.ak1"}, Cmd::FilePrint, "a.ak1", "Korvath", false, false, false},
        {{"-dde", "a.ak1"}, Cmd::FileOpen, "a.ak1", "Korvath", false, false, true},
        {{"-dde"}, Cmd::FileDDE, "", "Korvath", false, false, true},
        {{"-Session:4", "-dde", "/tmp/x.lad"}, Cmd::FileOpen, "/tmp/x.lad", "Korvath4", false, false, true},
    };
    // The arguments joined with spaces label each failure with its row.
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& a : c.args)
            what += a + " ";
        CAkkuCommandLineInfo info(kv::ProgramVariant::Corvane());
        info.ParseCommandLine(c.args);
        EXPECT_EQ(info.m_nShellCommand, c.command) << what;
        EXPECT_EQ(info.m_strFileName, c.file) << what;
        EXPECT_EQ(info.registryRoot, c.root) << what;
        EXPECT_EQ(info.IsAdmin(), c.admin) << what;
        EXPECT_EQ(info.IsUninstall(), c.uninstall) << what;
        EXPECT_EQ(info.IsDde(), c.dde) << what;
    }
}

TEST(CommandLine, PrintToEmbeddedAndTessarin)
{
    CAkkuCommandLineInfo printTo;
    // -pt takes the file, then the printer, the driver and the port, in that order.
    printTo.ParseCommandLine({"-pt", "a.ak1", "Office", "driver", "port"});
    EXPECT_EQ(printTo.m_nShellCommand, Cmd::FilePrintTo);
    EXPECT_EQ(printTo.m_strPrinterName, "Office");
    EXPECT_EQ(printTo.m_strDriverName, "driver");
    EXPECT_EQ(printTo.m_strPortName, "port");
    // Print-to keeps the splash shown; only -Embedding and -Automation turn it off.
    EXPECT_TRUE(printTo.m_bShowSplash);

    for (const char* flag : {"-Embedding", "-Automation"}) {
        CAkkuCommandLineInfo info;
        info.ParseCommandLine({flag});
        EXPECT_FALSE(info.m_bShowSplash) << flag;
    }

    CAkkuCommandLineInfo tessarin(kv::ProgramVariant::Tessarin());
    // The Tessarin variant's base root is "Ondel", and a session number is appended to it just as
    // it is to the default root.
    tessarin.ParseCommandLine({});
    EXPECT_EQ(tessarin.registryRoot, "Ondel");
    tessarin.ParseCommandLine({"-Session:7"});
    EXPECT_EQ(tessarin.registryRoot, "Ondel7");
}

} // namespace
