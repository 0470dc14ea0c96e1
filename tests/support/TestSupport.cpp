#include "TestSupport.h"
#include "ProgramResources.h"
#include "ProgramVariant.h"
#include "Profile.h"
#include "UiServices.h"
#include "XSession.h"
#include <QApplication>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimerEvent>
#include <QCoreApplication>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#define KV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ASAN 1
#endif
#endif
#if KV_ASAN
// The sanitizer's allocator count and its leak check (its headers come with
// Clang only).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __lsan_do_leak_check();
#else
#include <malloc.h>
#endif

namespace kvtest {

std::vector<std::pair<int, int>> InkRuns(const QImage& image, const QRect& band, bool alongX, QRgb background,
                                         int gap)
{
    const QRect area = band.intersected(image.rect());
    std::vector<std::pair<int, int>> runs;
    const int first = alongX ? area.left() : area.top();
    const int last = alongX ? area.right() : area.bottom();
    int clear = gap;
    for (int line = first; line <= last; ++line) {
        bool inked = false;
        const int across0 = alongX ? area.top() : area.left();
        const int across1 = alongX ? area.bottom() : area.right();
        for (int a = across0; a <= across1 && !inked; ++a) {
            const QRgb p = alongX ? image.pixel(line, a) : image.pixel(a, line);
            inked = (p & 0xFFFFFF) != (background & 0xFFFFFF);
        }
        if (!inked) {
            ++clear;
            continue;
        }
        if (clear >= gap || runs.empty())
            runs.push_back({line, line});
        else
            runs.back().second = line;
        clear = 0;
    }
    return runs;
}
bool ElapseTimer(QTimer& timer)
{
    if (!timer.isActive())
        return false;
    QTimerEvent due(timer.timerId());
    QCoreApplication::sendEvent(&timer, &due);
    return true;
}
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
std::size_t HeapBytesInUse()
{
#if KV_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}
bool UnderAddressSanitizer()
{
#if KV_ASAN
    return true;
#else
    return false;
#endif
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
        // The programs' application objects ignore the signal; a killed
        // child must meet it as a process that never made one does.
        struct sigaction action{};
        action.sa_handler = killed ? SIG_DFL : SIG_IGN;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGXFSZ, &action, nullptr);
        sigset_t xfsz;
        ::sigemptyset(&xfsz);
        ::sigaddset(&xfsz, SIGXFSZ);
        ::sigprocmask(SIG_UNBLOCK, &xfsz, nullptr);
        _exit(body());
    }
    int status = 0;
    return waitpid(child, &status, 0) == child ? status : -1;
}
QByteArray EarlierPdf()
{
    return QByteArrayLiteral("%PDF-1.4 the print of yesterday\n%%EOF\n");
}
bool WriteEarlierPdf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(EarlierPdf()) == EarlierPdf().size();
}
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
void EditProfileByHand(const std::string& path, const std::string& section, const std::string& entryLine)
{
    const QString heading = "[" + QString::fromStdString(section) + "]";
    const QString line = QString::fromStdString(entryLine);
    const QString name = line.left(line.indexOf('=') + 1);
    QStringList lines = QString::fromLatin1(FileBytes(QString::fromStdString(path))).split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    const qsizetype at = lines.indexOf(heading);
    qsizetype replaced = -1;
    for (qsizetype i = at + 1; at >= 0 && i < lines.size() && !lines[i].startsWith('['); ++i)
        if (lines[i].startsWith(name, Qt::CaseInsensitive))
            replaced = i;
    if (replaced >= 0)
        lines[replaced] = line;
    else if (at >= 0)
        lines.insert(at + 1, line);
    else
        lines << heading << line;
    QFile file(QString::fromStdString(path));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write((lines.join('\n') + '\n').toLatin1());
}

FileSizeLimit::FileSizeLimit(rlim_t limit)
{
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &signal_);
    ::getrlimit(RLIMIT_FSIZE, &before_);
    rlimit small = before_;
    small.rlim_cur = std::min(limit, before_.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &small);
}
FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::sigaction(SIGXFSZ, &signal_, nullptr);
}
::testing::AssertionResult PdfPrintAtTheLimitKeepsTheEarlier(const QString& pdf, rlim_t limit,
                                                             const std::function<bool()>& print)
{
    if (!WriteEarlierPdf(pdf))
        return ::testing::AssertionFailure() << "cannot write " << pdf.toStdString();
    bool told = false;
    {
        FileSizeLimit full(limit);
        told = print();
    }
    Ui().Clear();
    if (!told)
        return ::testing::AssertionFailure() << "the print does not say once that it failed";
    const QByteArray now = FileBytes(pdf);
    if (now != EarlierPdf())
        return ::testing::AssertionFailure() << "the earlier file became " << now.size() << " bytes: "
                                             << now.left(40).toStdString();
    const QFileInfo target(pdf);
    const QStringList names = target.dir().entryList(QDir::Files | QDir::Hidden);
    if (names != QStringList{target.fileName()})
        return ::testing::AssertionFailure() << "beside it: " << names.join(QLatin1Char(' ')).toStdString();
    return ::testing::AssertionSuccess();
}
bool RunsAsRoot()
{
    return ::geteuid() == 0;
}
std::string RunAsPlainUser(const std::function<std::string()>& body)
{
    if (!RunsAsRoot())
        return body();
    // A child forked from this process would inherit every lock another
    // thread held at that moment (the sanitizers' allocator has no fork
    // handlers) and could wait for it for ever. The child starts the test
    // program afresh instead, runs this test up to here, and only then gives
    // up root; what went wrong comes back on its error output.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool failedBefore = ::testing::Test::HasFailure();
    EXPECT_EXIT(
        {
            uid_t uid = 65534;
            gid_t gid = 65534;
            if (const passwd* nobody = ::getpwnam("nobody")) {
                uid = nobody->pw_uid;
                gid = nobody->pw_gid;
            }
            std::string result;
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                result = std::string("could not become nobody: ") + std::strerror(errno);
            else
                result = body();
            std::fputs(result.c_str(), stderr);
            std::fflush(stderr);
            // No destructors, no exit handlers: the run ends here.
            _exit(result.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "the plain user's run reported what its output above shows";
    GTEST_FLAG_SET(death_test_style, style);
    return ::testing::Test::HasFailure() && !failedBefore ? "the plain user's run failed" : "";
}
bool LetPlainUserUse(const std::string& path, bool usable)
{
    if (usable)
        return ::chmod(path.c_str(), 0666) == 0;
    if (!RunsAsRoot())
        return ::chmod(path.c_str(), 0060) == 0;
    const group* dialout = ::getgrnam("dialout");
    return ::chown(path.c_str(), 0, dialout ? dialout->gr_gid : 0) == 0 && ::chmod(path.c_str(), 0660) == 0;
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

namespace kvtest {
namespace {
kv::RecordingUiServices* recordingUi = nullptr;

bool OnlyLists(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

// The suite of the one test a filter names (as CTest runs each test), else
// empty.
QString FilteredSuite(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith("--gtest_filter="))
            return arg.mid(15).section('.', 0, 0);
    }
    return QString();
}
} // namespace

kv::RecordingUiServices& Ui()
{
    return *recordingUi;
}

int RunTestProgram(int argc, char** argv, Display display)
{
    std::unique_ptr<kvx::XServer> x;
    if (display == Display::XServer && !OnlyLists(argc, argv)) {
        const QSize size = kvx::ScreenSizeForSuite(FilteredSuite(argc, argv));
        x = std::make_unique<kvx::XServer>(size.width(), size.height());
        if (!x->Ok()) {
            std::fprintf(stderr, "no X server for the test: %s\n", qPrintable(x->Error()));
            return 1;
        }
        kvx::SetCurrent(x.get());
        qputenv("DISPLAY", x->Display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int rc = 0;
    {
        QTemporaryDir root;
        qputenv("KV_TEST_ROOT", root.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
        // Desktop registrations and local sockets stay inside the test run too.
        qputenv("XDG_DATA_HOME", (root.path() + "/data").toLocal8Bit());
        QDir().mkpath(root.path() + "/runtime");
        QFile::setPermissions(root.path() + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                            | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", (root.path() + "/runtime").toLocal8Bit());
        QApplication app(argc, argv);

        static kv::RecordingUiServices ui;
        recordingUi = &ui;
        kv::SetUiServices(&ui);
        kv::SetCurrentProgram(kv::ProgramVariant::Corvane());
        kv::resources::InstallProgramResources(kv::ProgramVariant::Corvane());
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");

        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
        // Settings that write themselves during static destruction must not
        // recreate this process's temporary config folder after it is gone.
        if (qgetenv("XDG_CONFIG_HOME") == (root.path() + "/config").toLocal8Bit())
            kv::Profile::Current().SetRegistryKey("", "");
        kv::SetUiServices(nullptr);
    }
    kvx::SetCurrent(nullptr);
#if KV_ASAN
    // Leaks are looked for here, once the program is done, and not in the
    // process's exit: there Qt ends the threads of its own global objects
    // (the D-Bus connection manager that the accessibility bridge of the X
    // stage starts, the proxy lookup of the network tests), and such a
    // thread may still be releasing its own data (its last step, after
    // Qt's wait for it has returned) when the check runs: on a busy machine
    // that data then counts as leaked, with what was still queued for the
    // thread. Here those threads run and own their data; whatever the exit
    // would free is still reachable, as it is at exit. (The check at exit
    // does not run again.)
    __lsan_do_leak_check();
#endif
    return rc;
}
} // namespace kvtest
