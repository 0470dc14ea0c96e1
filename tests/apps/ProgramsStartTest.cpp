#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QProcess>

namespace {

// Each program starts, shows its main window offscreen and ends cleanly.
TEST(Programs, StartAndEndCleanly)
{
    for (const char* name : {"corvane", "tessarin", "tessarinfull"}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", kvtest::TempPath(QString("apps-") + name));
        env.insert("KV_QUIT_AFTER_MS", "200");
        p.setProcessEnvironment(env);
        p.start(QString(KV_BINARY_DIR) + "/apps/" + name, {});
        ASSERT_TRUE(p.waitForFinished(60000)) << name;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(p.exitCode(), 0) << name << "\n" << p.readAllStandardError().toStdString();
    }
}

} // namespace
