#include "PrintJob.h"

#include "Archive.h"
#include "PageSource.h"
#include "PendingFile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ViewPrinting {

// ---------------------------------------------------------------------------
// The progress window

CPrintProgressWnd::CPrintProgressWnd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintProgress"));
    setWindowTitle(QStringLiteral("Printing"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    m_document = new QLabel(this);
    QFont bold = m_document->font();
    bold.setBold(true);
    m_document->setFont(bold);
    m_destination = new QLabel(this);
    m_page = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(320);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    for (QLabel* label : {m_document, m_destination, m_page})
        label->setTextFormat(Qt::PlainText);
    m_document->setWordWrap(true);
    m_destination->setWordWrap(true);
    layout->addWidget(m_document);
    layout->addWidget(m_destination);
    layout->addWidget(m_page);
    layout->addWidget(m_bar);
    layout->addWidget(buttons);
}

void CPrintProgressWnd::SetDocument(const QString& name, const QString& destination)
{
    m_document->setText(name);
    m_document->setVisible(!name.isEmpty());
    m_destination->setText(destination);
    m_destination->setVisible(!destination.isEmpty());
}

void CPrintProgressWnd::ShowPreparing()
{
    m_page->setText(QStringLiteral("Preparing the pages..."));
    // A bar without a range moves on its own while nothing can be counted.
    m_bar->setRange(0, 0);
}

void CPrintProgressWnd::ShowPage(int page, int count, int first, int last)
{
    m_page->setText(QStringLiteral("Page %1 of %2").arg(page).arg(count));
    if (m_bar->minimum() != first - 1 || m_bar->maximum() != last)
        m_bar->setRange(first - 1, last);
    m_bar->setValue(page);
}

void CPrintProgressWnd::reject()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_cancel->setEnabled(false);
    m_page->setText(QStringLiteral("Cancelling..."));
}

void CPrintProgressWnd::closeEvent(QCloseEvent* event)
{
    // The job ends the window; the close box only asks it to stop.
    event->ignore();
    reject();
}

// ---------------------------------------------------------------------------
// Where the pages go

namespace {

// The permission bits a new file gets from this process.
mode_t NewFileMode()
{
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value);
                break;
            }
        }
        std::fclose(f);
    }
    return 0666 & ~mask;
}

// Qt's PDF engine does not tell when its writes fail (a full disk, a file
// size limit): the job seems to end well with the file cut off or with a
// stretch missing. A PDF it finished ends with the offset of its cross
// reference table and the end-of-file mark, and that table stands at that
// offset only when every byte before it reached the file.
bool IsWholePdf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0)
        return false;
    char tail[64];
    const off_t at = st.st_size > off_t(sizeof tail) ? st.st_size - off_t(sizeof tail) : 0;
    const ssize_t n = ::pread(fd, tail, sizeof tail, at);
    if (n <= 0)
        return false;
    const std::string_view end(tail, std::size_t(n));
    const std::size_t mark = end.rfind("startxref");
    if (mark == std::string_view::npos || end.find("%%EOF", mark) == std::string_view::npos)
        return false;
    char* stop = nullptr;
    const std::string number(end.substr(mark + 9));
    const long long xref = std::strtoll(number.c_str(), &stop, 10);
    if (stop == number.c_str() || xref <= 0 || xref >= st.st_size)
        return false;
    char table[4];
    return ::pread(fd, table, sizeof table, off_t(xref)) == ssize_t(sizeof table) &&
           std::string_view(table, sizeof table) == "xref";
}

// The file the printing system spools a job for a printer into: the print
// engine makes it in the temporary folder when the painting begins and hands
// it to the printing system when the painting ends. A cancelled job's file
// is removed first, so nothing is handed on. It is known by where and how
// the printing system names it: in the temporary folder, the process id in
// five hex digits, then eight more.
class SpoolFile
{
public:
    void Before() { m_before = OpenFiles(); }
    void After()
    {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%05x", unsigned(::getpid()));
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = tmp && *tmp ? tmp : "/tmp";
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        for (int fd : OpenFiles()) {
            if (m_before.count(fd))
                continue;
            const std::string path = LinkOf(fd);
            const std::size_t slash = path.find_last_of('/');
            if (slash == std::string::npos || path.substr(0, slash) != folder)
                continue;
            const std::string name = path.substr(slash + 1);
            struct stat st {};
            if (name.size() != 5 + 8 || name.compare(0, 5, prefix) != 0 ||
                name.find_first_not_of("0123456789abcdef") != std::string::npos || ::fstat(fd, &st) != 0 ||
                !S_ISREG(st.st_mode))
                continue;
            m_paths.push_back(path);
        }
    }
    void Remove()
    {
        for (const std::string& path : m_paths)
            ::unlink(path.c_str());
    }

private:
    static std::set<int> OpenFiles()
    {
        std::set<int> fds;
        if (DIR* dir = ::opendir("/proc/self/fd")) {
            while (const dirent* e = ::readdir(dir))
                if (e->d_name[0] != '.')
                    fds.insert(std::atoi(e->d_name));
            ::closedir(dir);
        }
        return fds;
    }
    static std::string LinkOf(int fd)
    {
        char proc[64], path[4096];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(proc, path, sizeof path - 1);
        return n > 0 ? std::string(path, size_t(n)) : std::string();
    }

    std::set<int> m_before;
    std::vector<std::string> m_paths;
};

// Qt's PDF engine keeps to itself why its writes failed. The refusal that
// cut the file short (a full disk, a file size limit) meets one more write at
// its end as well: the errno value of that write, 0 when it went through.
// The file is dropped afterwards, so what is written does not matter.
int WhyCutShort(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    static const char zeros[65536] = {};
    off_t at = st.st_size;
    std::size_t left = sizeof zeros;
    while (left > 0) {
        const ssize_t written = ::pwrite(fd, zeros, left, at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return 0;
        at += written;
        left -= std::size_t(written);
    }
    return 0;
}

QString DestinationText(const QPrinter& printer, const PdfTarget& pdf)
{
    if (pdf.IsFile())
        return QStringLiteral("to %1").arg(QFileInfo(pdf.Target()).absoluteFilePath());
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
        return QStringLiteral("on %1").arg(printer.printerName());
    return QString();
}

} // namespace

// ---------------------------------------------------------------------------
// The PDF file a job writes

PdfTarget::PdfTarget(QPrinter& printer) : m_printer(printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    m_target = printer.outputFileName();
    const std::string target = QFile::encodeName(m_target).toStdString();
    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? mode_t(st.st_mode & 07777) : NewFileMode();
    m_file = std::make_unique<kv::PendingFile>(target, ".print-", mode);
    if (m_file->Fd() < 0) {
        m_error = m_file->Error();
        return;
    }
    printer.setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(m_file->Fd()));
}

PdfTarget::~PdfTarget()
{
    Restore();
}

bool PdfTarget::Ok() const
{
    return !m_file || m_file->Fd() >= 0;
}

bool PdfTarget::Commit()
{
    Restore();
    if (m_file && !IsWholePdf(m_file->Fd())) {
        m_error = WhyCutShort(m_file->Fd());
        m_file->Discard();
        return false;
    }
    if (!m_file)
        return true;
    m_error = m_file->Commit();
    return m_error == 0;
}

PrintFailure PdfTarget::Failure() const
{
    return m_file ? PrintFailure{QFileInfo(m_target).absoluteFilePath(), m_error} : PrintFailure{};
}

void PdfTarget::Discard()
{
    Restore();
    if (m_file)
        m_file->Discard();
}

void PdfTarget::Restore()
{
    if (m_file && m_printer.outputFileName() != m_target && !m_printer.paintingActive())
        m_printer.setOutputFileName(m_target);
}

std::string FailureMessage(const std::string& text, const PrintFailure& failure)
{
    if (failure.file.isEmpty())
        return text;
    const std::string file = QFile::encodeName(failure.file).toStdString();
    std::string why;
    if (failure.error == ENOENT) {
        // The file is made anew: what is not there is its folder.
        why = "The folder " + QFile::encodeName(QFileInfo(failure.file).absolutePath()).toStdString() +
              " was not found. (" + std::strerror(ENOENT) + ")";
    } else {
        const int cause =
            failure.error > 0 ? CFileException::OsErrorToException(failure.error) : int(CFileException::genericException);
        why = CFileException(cause, failure.error > 0 ? failure.error : -1, file).GetErrorMessage();
    }
    return text + "\n" + why;
}

// ---------------------------------------------------------------------------
// The job

PrintResult PrintPages(QPrinter& printer, PageSource& source, const QString& documentName, QWidget* parent,
                       PrintFailure* failure)
{
    PdfTarget pdf(printer);
    // Whatever ends the job below, a failure tells what the file says of it.
    struct Tell
    {
        PdfTarget& pdf;
        PrintFailure* failure;
        ~Tell()
        {
            if (failure)
                *failure = pdf.Failure();
        }
    } tell{pdf, failure};
    if (!pdf.Ok())
        return PrintResult::Failed;

    CPrintProgressWnd progress(parent);
    progress.SetDocument(documentName, DestinationText(printer, pdf));
    progress.ShowPreparing();
    progress.show();
    // The window is on the screen before the first page, which may take a
    // while, holds the program: a moment for the window system to show it.
    QElapsedTimer shown;
    shown.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    while (!(progress.windowHandle() && progress.windowHandle()->isExposed()) && shown.elapsed() < 500);
    progress.repaint();

    const int dpi = printer.resolution();
    const int count = std::max(1, source.Plan(QSizeF(printer.pageLayout().paintRectPixels(dpi).size()), dpi));
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage(), 1, count);
        to = std::clamp(std::max(printer.fromPage(), printer.toPage()), from, count);
    }

    const bool native = printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty();
    SpoolFile spool;
    if (native)
        spool.Before();
    QPainter painter;
    if (!painter.begin(&printer)) {
        pdf.Discard();
        return PrintResult::Failed;
    }
    if (native)
        spool.After();

    bool ok = true, cancelled = false;
    source.BeginPainting();
    for (int n = from; n <= to && ok; ++n) {
        progress.ShowPage(n, count, from, to);
        QCoreApplication::processEvents();
        if (progress.IsCancelled() || !source.IsAvailable()) {
            cancelled = true;
            break;
        }
        if (n > from)
            ok = printer.newPage();
        if (ok)
            source.PaintPage(painter, n - 1);
    }
    source.EndPainting();

    if (cancelled || !ok) {
        // Nothing of a job that did not end well goes on to the printer.
        spool.Remove();
        painter.end();
        pdf.Discard();
        return cancelled ? PrintResult::Cancelled : PrintResult::Failed;
    }
    ok = painter.end();
    if (!ok) {
        pdf.Discard();
        return PrintResult::Failed;
    }
    return pdf.Commit() ? PrintResult::Printed : PrintResult::Failed;
}

} // namespace ViewPrinting
