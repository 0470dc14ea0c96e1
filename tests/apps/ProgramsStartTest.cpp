#include "TessarinDoc.h"
#include "TestSupport.h"
#include "Window.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <map>
#include <string>

namespace {

// A folder with the config, data and runtime folders of one program run; its
// profile names a serial port that does not exist, so no real port is tried.
QProcessEnvironment ProgramEnvironment(const QString& root)
{
    QDir(root).removeRecursively();
    QDir().mkpath(root + "/config/Korvath");
    QDir().mkpath(root + "/data");
    QDir().mkpath(root + "/runtime");
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile profile(root + "/config/Korvath/Corvane.profile");
    if (profile.open(QIODevice::WriteOnly))
        profile.write("[CommPort]\nCommPort=sz:/nonexistent/ttyKV\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_RUNTIME_DIR", root + "/runtime");
    return env;
}

QString Program(const char* name)
{
    return QString(KV_BINARY_DIR) + "/apps/" + name;
}

// How long another process may take to bring a condition about.
constexpr int kDeadlineMs = 30000;

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each program starts, shows its main window offscreen and ends cleanly.
TEST(Programs, StartAndEndCleanly)
{
    for (const char* name : {"corvane", "tessarin", "tessarinfull"}) {
        QProcess p;
        QProcessEnvironment env = ProgramEnvironment(kvtest::TempPath(QString("apps-") + name));
        env.insert("KV_QUIT_AFTER_MS", "200");
        p.setProcessEnvironment(env);
        p.start(Program(name), {});
        ASSERT_TRUE(p.waitForFinished(60000)) << name;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(p.exitCode(), 0) << name << "\n" << p.readAllStandardError().toStdString();
    }
}

// The programs' desktop entries offer the same file types, so an "Open With"
// list shows them side by side: each entry has a name of its own.
TEST(Programs, TheirDesktopEntriesAreNamedApart)
{
    const QString root = kvtest::TempPath("apps-entries");
    QProcessEnvironment env = ProgramEnvironment(root);
    env.insert("KV_QUIT_AFTER_MS", "200");
    std::map<std::string, std::string> names;
    for (const char* name : {"corvane", "tessarin", "tessarinfull"}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(Program(name), {});
        ASSERT_TRUE(p.waitForFinished(60000)) << name;
        EXPECT_EQ(p.exitCode(), 0) << name << "\n" << p.readAllStandardError().toStdString();
        const QByteArray entry = ReadFile(root + "/data/applications/" + name + ".desktop");
        EXPECT_TRUE(entry.contains("MimeType=application/x-korvath-pack;")) << name << "\n" << entry.toStdString();
        for (const QByteArray& line : entry.split('\n'))
            if (line.startsWith("Name="))
                names[name] = line.mid(5).toStdString();
    }
    EXPECT_EQ(names, (std::map<std::string, std::string>{
                         {"corvane", "Corvane"}, {"tessarin", "Tessarin"}, {"tessarinfull", "TessarinFull"}}));
}

// Removing a program's registration without a display: no box waits there
// for a user who cannot see it; the result goes to standard output and the
// program ends, having removed its desktop files.
TEST(Programs, RemovingTheRegistrationWithoutADisplayEnds)
{
    struct Case {
        const char* program;
        const char* option;
        const char* told; // on standard output; empty: nothing
    } cases[] = {
        {"corvane", "-Unregister", "System registry entries have been removed and the INI file (if any) was deleted.\n"},
        {"tessarin", "-Unregister", "System registry entries have been removed and the INI file (if any) was deleted.\n"},
        {"tessarinfull", "-Uninstall", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const QString root = kvtest::TempPath(QString("apps-unregister-") + c.program);
        QProcessEnvironment env = ProgramEnvironment(root);
        const QString entry = root + "/data/applications/" + c.program + ".desktop";
        {
            QProcess start;
            QProcessEnvironment once = env;
            once.insert("KV_QUIT_AFTER_MS", "200");
            start.setProcessEnvironment(once);
            start.start(Program(c.program), {});
            ASSERT_TRUE(start.waitForFinished(60000));
            ASSERT_TRUE(QFileInfo::exists(entry)) << "a start registers";
        }
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(Program(c.program), {c.option});
        const bool ended = p.waitForFinished(60000);
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
        }
        EXPECT_TRUE(ended) << "still running";
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(p.readAllStandardOutput().toStdString(), c.told);
        EXPECT_FALSE(QFileInfo::exists(entry));
    }
}

// A file opened from the desktop goes to the Corvane already running; an
// online-data file starts a program of its own.
TEST(Programs, SecondStartHandsItsFileToTheRunningCorvane)
{
    const QString root = kvtest::TempPath("apps-handover");
    QProcessEnvironment env = ProgramEnvironment(root);
    const std::string pack = (root + "/handed over.ak1").toStdString();
    {
        CTessarinDoc doc;
        doc.m_bAutoDelete = false;
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.OnSaveDocument(pack));
    }
    const QString lad = root + "/run.lad";
    {
        QFile f(lad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Test line\r\n");
    }

    QProcess first;
    env.insert("KV_QUIT_AFTER_MS", "120000");
    first.setProcessEnvironment(env);
    first.start(Program("corvane"), {});
    ASSERT_TRUE(first.waitForStarted(30000));
    const QString socket = root + "/runtime/Corvane-Korvath.open";
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return QFileInfo::exists(socket); }, kDeadlineMs))
        << "the first start listens";
    // The desktop registration of the first start names the hand-over in its command.
    EXPECT_TRUE(ReadFile(root + "/data/applications/corvane.desktop").contains(" -dde %f\n"));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(Program("corvane"), {"-dde", QString::fromStdString(pack)});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    const QString profile = root + "/config/Korvath/Corvane.profile";
    EXPECT_TRUE(kv::ProcessMessagesUntil(
        [&] { return ReadFile(profile).contains(QByteArray::fromStdString("File1=sz:" + pack)); }, kDeadlineMs))
        << "the running program opened the file";

    QProcess third;
    third.setProcessEnvironment(env);
    third.start(Program("corvane"), {"-dde", lad});
    ASSERT_TRUE(third.waitForStarted(30000));
    EXPECT_FALSE(third.waitForFinished(3000)) << "an online-data file is not handed over";
    EXPECT_FALSE(ReadFile(profile).contains("run.lad"));

    for (QProcess* p : {&third, &first}) {
        p->terminate();
        if (!p->waitForFinished(10000)) {
            p->kill();
            p->waitForFinished(10000);
        }
    }
}

} // namespace
