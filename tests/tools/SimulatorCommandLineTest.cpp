// The simulator programs as a person starts them from a shell: "--help"
// shows the usage and starts nothing, and an argument a program does not
// understand is refused before any pseudo-terminal is opened.
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <string>
#include <vector>

namespace {

struct Outcome
{
    bool finished = false;
    int code = -1;
    std::string out;
    std::string err;
};

// Runs one simulator with stdin closed (the interactive ones end on that).
// It is given minutes to end, for a busy machine: one that keeps running
// runs for ever.
Outcome RunTool(const std::string& name, const QStringList& args)
{
    QProcess p;
    p.start(QString(KV_BINARY_DIR) + "/tools/" + QString::fromStdString(name) + "/" + QString::fromStdString(name), args);
    Outcome o;
    if (!p.waitForStarted(120000))
        return o;
    p.closeWriteChannel();
    o.finished = p.waitForFinished(120000);
    if (!o.finished) {
        p.kill();
        p.waitForFinished(120000);
    }
    o.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.out = p.readAllStandardOutput().toStdString();
    o.err = p.readAllStandardError().toStdString();
    return o;
}

std::string Describe(const std::string& name, const QStringList& args)
{
    return name + " " + args.join(' ').toStdString();
}

const std::vector<std::string> Tools = {"simcharger", "simdevice", "simcontroller", "simbootloader"};

} // namespace

TEST(SimulatorCommandLine, HelpShowsTheUsageAndStartsNothing)
{
    for (const std::string& name : Tools) {
        for (const char* help : {"--help", "-h"}) {
            const QStringList args{help};
            const Outcome o = RunTool(name, args);
            ASSERT_TRUE(o.finished) << Describe(name, args) << " kept running";
            EXPECT_EQ(o.code, 0) << Describe(name, args);
            EXPECT_EQ(o.out.rfind("usage: " + name + " ", 0), 0u) << Describe(name, args) << " printed:\n" << o.out;
            EXPECT_EQ(o.out.find("/dev/"), std::string::npos) << Describe(name, args) << " opened a port";
            EXPECT_EQ(o.err, "") << Describe(name, args);
        }
    }
}

TEST(SimulatorCommandLine, WhatAToolDoesNotUnderstandIsRefusedWithItsUsage)
{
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
        EXPECT_EQ(o.code, 2) << Describe(c.tool, c.args);
        EXPECT_EQ(o.out, "") << Describe(c.tool, c.args) << " started anyway";
        EXPECT_NE(o.err.find("usage: " + c.tool + " "), std::string::npos)
            << Describe(c.tool, c.args) << " said:\n" << o.err;
    }
}

TEST(SimulatorCommandLine, WhatAToolUnderstandsStillRuns)
{
    // One record at once: the charger serves its port and ends by itself.
    for (const QStringList& args : {QStringList{"1", "14", "0"}, QStringList{"1", "14", "0", "3"}}) {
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
    const QString script = QString(KV_TEST_DATA_DIR) + "/../../tools/check-layers.py";
    const auto run = [&](const QStringList& args) {
        QProcess p;
        p.start("python3", QStringList{script} + args);
        Outcome o;
        o.finished = p.waitForFinished(120000);
        o.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        o.out = p.readAllStandardOutput().toStdString();
        o.err = p.readAllStandardError().toStdString();
        return o;
    };
    const Outcome help = run({"--help"});
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: check-layers.py", 0), 0u) << help.out;
    for (const QStringList& args : {QStringList{"--bogus"}, QStringList{"/nonexistent/folder"}}) {
        const Outcome bad = run(args);
        ASSERT_TRUE(bad.finished);
        EXPECT_EQ(bad.code, 2) << args.join(' ').toStdString();
        EXPECT_EQ(bad.out, "") << args.join(' ').toStdString();
        EXPECT_NE(bad.err.find("usage: check-layers.py"), std::string::npos) << bad.err;
    }
}
