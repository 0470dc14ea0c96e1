// The simulator programs as a person starts them from a shell: "--help"
// shows the usage and starts nothing, and an argument a program does not
// understand is refused before any pseudo-terminal is opened.
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <string>
#include <vector>

namespace {

// What one run of a program left behind; the defaults stand when the program never started.
struct Outcome
{
    bool finished = false;
    // The exit code of a normal exit, or -1 when the program never started, crashed, or was killed
    // after its timeout.
    int code = -1;
    std::string out;
    std::string err;
};

// Runs one simulator with stdin closed (the interactive ones end on that).
Outcome RunTool(const std::string& name, const QStringList& args)
{
    QProcess p;
    // The program lives at KV_BINARY_DIR/tools/<name>/<name>, e.g.
    // .../tools/simcharger/simcharger.
    p.start(QString(KV_BINARY_DIR) + "/tools/" + QString::fromStdString(name) + "/" + QString::fromStdString(name), args);
    Outcome o;
    if (!p.waitForStarted(30000))
        return o;
    // Closing stdin before waiting is what lets simbootloader end in the last simulator test; a
    // tool that ignores stdin is unaffected.
    p.closeWriteChannel();
    o.finished = p.waitForFinished(15000);
    // A program still running after 15 seconds is killed and reaped so it does not outlive the
    // test; it then counts as not finished, and its crash exit makes the code -1.
    if (!o.finished) {
        p.kill();
        p.waitForFinished(15000);
    }
    o.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Both streams are read only after the end, so they hold everything the program wrote.
    o.out = p.readAllStandardOutput().toStdString();
    o.err = p.readAllStandardError().toStdString();
    return o;
}

// Names the run in failure messages, e.g. "simcharger 10 5"; with no arguments the text ends in a
// space.
std::string Describe(const std::string& name, const QStringList& args)
{
    return name + " " + args.join(' ').toStdString();
}

const std::vector<std::string> Tools = {"simcharger", "simdevice", "simcontroller", "simbootloader"};

} // namespace

TEST(SimulatorCommandLine, HelpShowsTheUsageAndStartsNothing)
{
    for (const std::string& name : Tools) {
        // Both spellings of the help option must behave alike.
        for (const char* help : {"--help", "-h"}) {
            const QStringList args{help};
            const Outcome o = RunTool(name, args);
            ASSERT_TRUE(o.finished) << Describe(name, args) << " kept running";
            EXPECT_EQ(o.code, 0) << Describe(name, args);
            // rfind from position 0 tests a prefix, so stdout must start with e.g. "usage:
            // simcharger " including the trailing space, which keeps the name a whole word.
            EXPECT_EQ(o.out.rfind("usage: " + name + " ", 0), 0u) << Describe(name, args) << " printed:\n" << o.out;
            // A simulator prints a /dev/ path once its pseudo-terminal is open, as the last
            // simulator test expects, so no such path shows that nothing started.
            EXPECT_EQ(o.out.find("/dev/"), std::string::npos) << Describe(name, args) << " opened a port";
            EXPECT_EQ(o.err, "") << Describe(name, args);
        }
    }
}

TEST(SimulatorCommandLine, WhatAToolDoesNotUnderstandIsRefusedWithItsUsage)
{
    // A real script file, so the simdevice cases that name it are refused for their other argument
    // and not for the file; missing.txt is never created.
    const QString script = kvtest::TempPath("simargs") + "/script.txt";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1:1:12000:1500;C25i\r\n");
    }
    struct Case
    {
        std::string tool;
        QStringList args;
    };
    // Each case breaks one thing: an unknown option, a number such as 0, -5 or 10x, a missing
    // file, or too many or too few arguments.
    const std::vector<Case> cases = {
        {"simcharger", {"--fast"}},
        {"simcharger", {"abc"}},
        {"simcharger", {"10x"}},
        {"simcharger", {"-5"}},
        {"simcharger", {"0"}},
        {"simcharger", {"10", "5"}},
        {"simcharger", {"10", "7", "100", "2", "1"}},
        {"simcharger", {"10", "7", "100", "many"}},
        {"simdevice", {"--interval", "5"}},
        {"simdevice", {script, "0"}},
        {"simdevice", {script, "fast"}},
        {"simdevice", {kvtest::TempPath("simargs") + "/missing.txt"}},
        {"simdevice", {script, "10", "more"}},
        {"simcontroller", {"--verbose"}},
        {"simcontroller", {"vantor-m-36.120 V2.00", "extra"}},
        {"simbootloader", {}},
        {"simbootloader", {"16"}},
        {"simbootloader", {"3", "fast"}},
        {"simbootloader", {"3", "0"}},
        {"simbootloader", {"zmx", "9600", kvtest::TempPath("simargs") + "/missing.txt"}},
        {"simbootloader", {"--row", "3"}},
    };
    for (const Case& c : cases) {
        const Outcome o = RunTool(c.tool, c.args);
        ASSERT_TRUE(o.finished) << Describe(c.tool, c.args) << " kept running";
        // Refusal is exit code 2, unlike the 0 of help, and stdout stays empty because no port was
        // opened.
        EXPECT_EQ(o.code, 2) << Describe(c.tool, c.args);
        EXPECT_EQ(o.out, "") << Describe(c.tool, c.args) << " started anyway";
        // The usage may follow a message of the tool's own on stderr, so it is searched anywhere
        // rather than as a prefix.
        EXPECT_NE(o.err.find("usage: " + c.tool + " "), std::string::npos)
            << Describe(c.tool, c.args) << " said:\n" << o.err;
    }
}

TEST(SimulatorCommandLine, WhatAToolUnderstandsStillRuns)
{
    // One record at once: the charger serves its port and ends by itself.
    for (const QStringList& args : {QStringList{"1", "14", "0"}, QStringList{"1", "14", "0", "3"}}) {
        // Both the three- and the four-argument form must exit 0 by themselves and print their
        // port path first.
        const Outcome charger = RunTool("simcharger", args);
        ASSERT_TRUE(charger.finished) << Describe("simcharger", args);
        EXPECT_EQ(charger.code, 0) << Describe("simcharger", args) << charger.err;
        EXPECT_EQ(charger.out.rfind("/dev/", 0), 0u) << Describe("simcharger", args) << charger.out;
    }

    // The boot loader reads its commands from stdin and ends when it closes.
    const Outcome loader = RunTool("simbootloader", {"zmx", "115200"});
    ASSERT_TRUE(loader.finished);
    EXPECT_EQ(loader.code, 0) << loader.err;
    EXPECT_EQ(loader.out.rfind("/dev/", 0), 0u) << loader.out;
}

// The layer check is a tool of the tree too.
TEST(ToolCommandLine, LayerCheckShowsItsUsageAndRefusesWhatItDoesNotKnow)
{
    // The script sits two levels above the test data folder, under tools/.
    const QString script = QString(KV_TEST_DATA_DIR) + "/../../tools/check-layers.py";
    const auto run = [&](const QStringList& args) {
        QProcess p;
        // Runs the script with python3 from the PATH; a python3 that cannot start leaves finished
        // false, which the assertions below catch.
        p.start("python3", QStringList{script} + args);
        Outcome o;
        o.finished = p.waitForFinished(30000);
        o.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        o.out = p.readAllStandardOutput().toStdString();
        o.err = p.readAllStandardError().toStdString();
        return o;
    };
    const Outcome help = run({"--help"});
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: check-layers.py", 0), 0u) << help.out;
    // An unknown option and a folder that does not exist are refused the way the simulators
    // refuse: code 2, empty stdout, the usage on stderr.
    for (const QStringList& args : {QStringList{"--bogus"}, QStringList{"/nonexistent/folder"}}) {
        const Outcome bad = run(args);
        ASSERT_TRUE(bad.finished);
        EXPECT_EQ(bad.code, 2) << args.join(' ').toStdString();
        EXPECT_EQ(bad.out, "") << args.join(' ').toStdString();
        EXPECT_NE(bad.err.find("usage: check-layers.py"), std::string::npos) << bad.err;
    }
}

// The include check must find what a build that compiles each source alone
// refuses: a Qt class used with only a declaration of it in sight (one that
// <QWidget> brings for QWindow, or the project's own), or not even that.
TEST(ToolCommandLine, IncludeCheckFindsAQtClassUsedWithoutTheHeaderThatDefinesIt)
{
    const QString script = QString(KV_TEST_DATA_DIR) + "/../../tools/check-includes.py";
    struct Case
    {
        const char* what;
        std::string source;
        std::string fault; // empty: the check passes
    };
    const std::string withWidget = "#include <QWidget>\n";
    const std::string withPainter = "#include \"Painter.h\"\n";
    const std::string activate = "void F(QWidget& w)\n{\n    w.windowHandle()->requestActivate();\n}\n";
    const std::string draw = "void Draw(QPainter& p)\n{\n    p.drawLine(0, 0, 1, 1);\n}\n";
    const std::vector<Case> cases = {
        {"a pointer a Qt function returns, followed", withWidget + activate,
         "Use.cpp:4: follows the pointer that windowHandle() returns but includes no header that defines its "
         "class (<QWindow>)"},
        {"the same with its class's header", withWidget + "#include <QWindow>\n" + activate, ""},
        {"a class named with nothing that declares it", "#include <QObject>\nvoid F()\n{\n    QTimer::singleShot(0, [] {});\n}\n",
         "Use.cpp:4: uses QTimer but includes no header that defines it (<QTimer>)"},
        {"a declared class passed on by reference", withPainter + "void Pass(QPainter& p)\n{\n    Paint(p);\n}\n", ""},
        {"a declared class whose members are used", withPainter + draw,
         "Use.cpp:4: uses QPainter but includes no header that defines it (<QPainter>)"},
        {"the same with its class's header", withPainter + "#include <QPainter>\n" + draw, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh tree, so no file of an earlier case stays.
        const QString root = kvtest::TempPath("includecheck");
        ASSERT_TRUE(QDir(root).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(root + "/platform"));
        const auto write = [&](const QString& name, const std::string& text) {
            QFile f(root + "/platform/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text.data(), qint64(text.size()));
        };
        // Painter.h only forward-declares QPainter: passing a reference on must pass the check,
        // calling a member must not.
        write("Painter.h", "#pragma once\nclass QPainter;\nvoid Paint(QPainter& p);\n");
        write("Use.cpp", c.source);
        QProcess p;
        // The check is given the root and reports paths below it, e.g. platform/Use.cpp:4 followed
        // by the message.
        p.start("python3", {script, root});
        ASSERT_TRUE(p.waitForFinished(60000));
        const std::string out = p.readAllStandardOutput().toStdString();
        // Exit code 0 means nothing was found and 1 means faults were reported; the expected
        // message is matched in stdout with its platform/ prefix.
        if (c.fault.empty()) {
            EXPECT_EQ(p.exitCode(), 0) << out;
        } else {
            EXPECT_EQ(p.exitCode(), 1) << out;
            EXPECT_NE(out.find("platform/" + c.fault), std::string::npos) << out;
        }
    }
}
