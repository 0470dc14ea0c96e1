#include "TestSupport.h"
#include <QDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {
QString TestRoot()
{
    return QString::fromLocal8Bit(qgetenv("KV_TEST_ROOT"));
}
QString ArtifactPath(const QString& name)
{
    const QString folder = QStringLiteral(KV_ARTIFACT_DIR);
    QDir().mkpath(folder);
    return folder + "/" + name;
}
QString TempPath(const QString& name)
{
    QString p = TestRoot() + "/" + name;
    QDir().mkpath(p);
    return p;
}
int RunWithFileSizeLimit(rlim_t limit, bool killed, const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        const rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        if (!killed)
            ::signal(SIGXFSZ, SIG_IGN);
        _exit(body());
    }
    int status = 0;
    return waitpid(child, &status, 0) == child ? status : -1;
}
::testing::AssertionResult EndedAtTheLimit(int status, bool killed, int exitCode)
{
    if (killed) {
        if (!WIFSIGNALED(status))
            return ::testing::AssertionFailure() << "not killed, wait status " << status;
        if (WTERMSIG(status) != SIGXFSZ)
            return ::testing::AssertionFailure() << "killed by signal " << WTERMSIG(status) << ", not SIGXFSZ";
        return ::testing::AssertionSuccess();
    }
    if (!WIFEXITED(status))
        return ::testing::AssertionFailure() << "did not exit, wait status " << status;
    if (WEXITSTATUS(status) != exitCode)
        return ::testing::AssertionFailure() << "exited with " << WEXITSTATUS(status) << ", not " << exitCode;
    return ::testing::AssertionSuccess();
}
}
