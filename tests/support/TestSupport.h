#pragma once
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <cstddef>
#include <functional>
#include <csignal>
#include <sys/resource.h>

class QTimer;

namespace kv {
class RecordingUiServices;
}

namespace kvtest {
// The runs of inked lines across a band of a picture: along x the columns,
// along y the rows, in which some pixel of the band differs from the
// background. Runs are split where at least `gap` clear lines lie between
// them; each is {first, last}. Texts drawn apart show as runs no wider than
// one text; texts run together show as one wider run.
std::vector<std::pair<int, int>> InkRuns(const QImage& image, const QRect& band, bool alongX, QRgb background,
                                         int gap);

// Moves time on to the end of the interval of `timer`, which runs: it fires
// now, as the event loop fires it when the interval is over (a single-shot
// timer stops). A test gives the code a delay that no run of the test
// outlives and ends it with this, so that it never depends on how fast the
// machine is. False when the timer does not run.
bool ElapseTimer(QTimer& timer);

// A folder under the test run's private temporary root; created on demand.
QString TempPath(const QString& name);
// The root that the test main created for this process (XDG_CONFIG_HOME lives below it).
QString TestRoot();
// The recording UI services the test main installed (Clear() it at the start of a test).
kv::RecordingUiServices& Ui();
// Where a test keeps what a person should look at (window grabs, printed
// pages): <build folder>/test-artifacts/<name>; the folder is created.
QString ArtifactPath(const QString& name);
// Bytes the program has allocated and not freed yet (also under the
// address sanitizer, whose allocator keeps its own count).
std::size_t HeapBytesInUse();
// True in a build with the address sanitizer, whose allocator keeps freed
// memory for its own checks instead of giving it back to the system.
bool UnderAddressSanitizer();
// Runs `body` in a child process whose files may grow to `limit` bytes, with
// no core file. A write past the limit kills the child with SIGXFSZ (its
// disposition set back to the default), or with `killed` false fails as on a
// full disk. Returns the child's wait status
// (the exit code is `body`'s result), or -1 when no child could be made.
int RunWithFileSizeLimit(rlim_t limit, bool killed, const std::function<int()>& body);
// A PDF that stands for one printed before, to see that a print that failed
// left it whole: written to `path`, its bytes are EarlierPdf().
bool WriteEarlierPdf(const QString& path);
QByteArray EarlierPdf();
// The bytes of a file (empty when it cannot be read).
QByteArray FileBytes(const QString& path);
// The user's text editor on a profile file: the line `entryLine`
// ("MDITabs=dword:00000001") takes the place of that entry's line in
// `section`, or goes in after the section's heading, or with a new section
// at the end; the file is saved in place, as an editor saves it.
void EditProfileByHand(const std::string& path, const std::string& section, const std::string& entryLine);
// While it lives, writes of this process past `limit` bytes of a file fail
// as on a full disk (SIGXFSZ ignored); both come back after. For a print,
// in place of RunWithFileSizeLimit: painting hands work to the GUI thread
// pool, whose threads a forked child does not have, and hangs there.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    struct sigaction signal_{};
};
// A print to the PDF file `pdf` at a full disk: EarlierPdf() is written to
// `pdf`, then `print` runs under FileSizeLimit(limit) and answers whether the
// print said it failed, and said so once. Holds when it did and `pdf` is the
// earlier file still, with nothing left beside it. Clears the recorded UI
// events after.
::testing::AssertionResult PdfPrintAtTheLimitKeepsTheEarlier(const QString& pdf, rlim_t limit,
                                                             const std::function<bool()>& print);
// Runs `body` as a user who is not root, the way everyone outside a device's
// group meets it: when the test runs as root, in a child process that gave
// up root for the user "nobody" (no supplementary groups); else here, as the
// user the test runs as. `body` returns what went wrong, empty when all held;
// the result is that text, or why the child could not run or ended early.
// Root ignores device permissions and a tty's exclusive mark, so only such a
// run meets them.
std::string RunAsPlainUser(const std::function<std::string()>& body);
// True when this process runs as root (RunAsPlainUser then runs a child).
bool RunsAsRoot();
// Sets the permissions of a device node (a pseudo-terminal's slave) for the
// plain user of RunAsPlainUser. Usable: everyone may read and write it.
// Refused: only its owner and group may, as a serial port owned by root and
// the group "dialout" is (when the test is not root, the node stays the
// test's own and its owner loses the rights instead). False when it cannot.
bool LetPlainUserUse(const std::string& path, bool usable);
// How a test program's tests meet a display: offscreen, or under a private X
// server with a window manager (kvx::Current()).
enum class Display { Offscreen, XServer };
// The body of every test program's main: each process gets its own config,
// data and runtime folders, so no test touches the user's profile or
// desktop; message boxes, beeps and file prompts go to a recording
// implementation that answers from a script and never blocks.
int RunTestProgram(int argc, char** argv, Display display);
// How such a child ended: killed by SIGXFSZ when `killed`, else exited with
// `exitCode`.
::testing::AssertionResult EndedAtTheLimit(int status, bool killed, int exitCode);
}

// Geometry as a reader of a failed check wants it, not as bytes.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
inline void PrintTo(const QSize& s, std::ostream* os)
{
    *os << s.width() << "x" << s.height();
}
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << p.x() << "," << p.y();
}
