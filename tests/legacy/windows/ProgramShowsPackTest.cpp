/*
 * Saves a pack from PackViewFixture to a temporary .ak1 file and starts the built tessarinfull
 * program as a separate process with that path as its argument. The environment selects Qt's
 * offscreen platform, a private config folder and KV_QUIT_AFTER_MS, so the program ends by itself.
 * The test expects a normal exit with code 0.
 */
#include "PackViewFixture.h"
#include "TestSupport.h"

#include <QProcess>

using namespace legacy;
using namespace legacytest;

namespace {

class ProgramShowsPackTest : public PackViewFixture {};

// TessarinFull opens a pack file named on its command line as a diagram and
// ends cleanly.
TEST_F(ProgramShowsPackTest, TessarinFullOpensAPackAsADiagram)
{
    MakePack();
    const QString path = kvtest::TempPath(QStringLiteral("program-pack")) + QStringLiteral("/seven-cells.ak1");
    ASSERT_TRUE(doc->OnSaveDocument(path.toStdString()));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), kvtest::TempPath(QStringLiteral("program-config")));
    env.insert(QStringLiteral("KV_QUIT_AFTER_MS"), QStringLiteral("1500"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KV_BINARY_DIR) + QStringLiteral("/apps/tessarinfull"), {path});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // Standard error is printed only when the exit code is wrong.
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

} // namespace
