#include "UiServices.h"
#include "ProgramVariant.h"
#include "Strings.h"
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QUrl>
#include <atomic>

namespace kv {

namespace {
std::atomic<UiServices*> installed{nullptr};

UiServices& DefaultServices()
{
    static QtUiServices* qt = new QtUiServices; // never destroyed: used during shutdown
    return *qt;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

UiServices& Ui()
{
    UiServices* s = installed.load();
    return s ? *s : DefaultServices();
}

UiServices* SetUiServices(UiServices* services)
{
    return installed.exchange(services);
}

// ---- Qt implementation -------------------------------------------------------

int QtUiServices::MessageBox(const std::string& text, const std::string& caption, UINT type)
{
    QMessageBox box;
    box.setText(Q(text));
    box.setWindowTitle(Q(caption.empty() ? CurrentProgram().ProgramName() : caption));
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { QMessageBox::StandardButton button; int id; };
    std::vector<B> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const B& b : buttons)
        all |= b.button;
    box.setStandardButtons(all);
    std::size_t def = (type & MB_DEFMASK) >> 8;
    if (def < buttons.size())
        box.setDefaultButton(buttons[def].button);
    int r = box.exec();
    for (const B& b : buttons)
        if (r == b.button)
            return b.id;
    // Closed without a button: the Cancel answer where there is one.
    for (const B& b : buttons)
        if (b.id == IDCANCEL)
            return IDCANCEL;
    return buttons.size() == 1 ? IDOK : IDNO;
}

void QtUiServices::MessageBeep(UINT)
{
    QApplication::beep();
}

bool QtUiServices::PromptFile(FilePromptRequest& request)
{
    QStringList filters;
    for (const FileFilter& f : request.filters) {
        QString pattern = Q(f.pattern);
        pattern.replace(';', ' ');
        QString name = Q(f.name);
        filters << (name.contains('(') ? name.left(name.indexOf('(')).trimmed() + " (" + pattern + ")"
                                       : name + " (" + pattern + ")");
    }
    QFileDialog dlg(nullptr, Q(request.title));
    // Files come from Windows too: "*.ak1" finds "A.AK1". Qt's own dialog
    // matches without regard to case; a desktop's dialog may not.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
    dlg.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setFileMode(request.open ? (request.flags & OFN_FILEMUSTEXIST ? QFileDialog::ExistingFile
                                                                      : QFileDialog::AnyFile)
                                 : QFileDialog::AnyFile);
    if (!(request.flags & OFN_OVERWRITEPROMPT))
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        if (request.filterIndex >= 0 && request.filterIndex < filters.size())
            dlg.selectNameFilter(filters[request.filterIndex]);
    }
    if (!request.initialFolder.empty())
        dlg.setDirectory(Q(request.initialFolder));
    if (!request.fileName.empty())
        dlg.selectFile(Q(request.fileName));
    if (!request.defaultExtension.empty())
        dlg.setDefaultSuffix(Q(request.defaultExtension).remove(0, request.defaultExtension[0] == '.' ? 1 : 0));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    request.fileName = QFileInfo(dlg.selectedFiles().front()).absoluteFilePath().toStdString();
    request.filterIndex = int(filters.indexOf(dlg.selectedNameFilter()));
    if (request.filterIndex < 0)
        request.filterIndex = 0;
    return true;
}

bool QtUiServices::OpenUrl(const std::string& url)
{
    return QDesktopServices::openUrl(QUrl(Q(url)));
}

bool QtUiServices::PrintSetup(QPrinter& printer)
{
    QPageSetupDialog dlg(&printer);
    return dlg.exec() == QDialog::Accepted;
}

void QtUiServices::BeginWaitCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUiServices::EndWaitCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// ---- recording implementation ---------------------------------------------------

int RecordingUiServices::DefaultAnswer(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
    }
}

int RecordingUiServices::MessageBox(const std::string& text, const std::string& caption, UINT type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Event e{Kind::MessageBox, text, caption, type, 0, {}};
    if (!answers_.empty()) {
        e.answer = answers_.front();
        answers_.pop_front();
    } else {
        e.answer = DefaultAnswer(type);
    }
    events_.push_back(e);
    return e.answer;
}

void RecordingUiServices::MessageBeep(UINT type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(Event{Kind::Beep, std::string(), std::string(), type, 0, {}});
}

bool RecordingUiServices::PromptFile(FilePromptRequest& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Event e{Kind::FilePrompt, request.fileName, request.title, UINT(request.flags), 0, request};
    bool ok = false;
    if (!files_.empty()) {
        auto [path, filter] = files_.front();
        files_.pop_front();
        if (path) {
            ok = true;
            request.fileName = *path;
            if (filter >= 0)
                request.filterIndex = filter;
        }
    }
    e.answer = ok ? 1 : 0;
    events_.push_back(e);
    return ok;
}

bool RecordingUiServices::OpenUrl(const std::string& url)
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(Event{Kind::OpenUrl, url, std::string(), 0, urlResult_ ? 1 : 0, {}});
    return urlResult_;
}

bool RecordingUiServices::PrintSetup(QPrinter&)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Event e{Kind::PrintSetup, std::string(), std::string(), 0, IDCANCEL, {}};
    if (!answers_.empty()) {
        e.answer = answers_.front();
        answers_.pop_front();
    }
    events_.push_back(e);
    return e.answer == IDOK;
}

void RecordingUiServices::QueueAnswer(int id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(id);
}

void RecordingUiServices::QueueFile(std::optional<std::string> path, int filterIndex)
{
    std::lock_guard<std::mutex> lock(mutex_);
    files_.emplace_back(std::move(path), filterIndex);
}

void RecordingUiServices::SetOpenUrlResult(bool ok)
{
    std::lock_guard<std::mutex> lock(mutex_);
    urlResult_ = ok;
}

std::vector<RecordingUiServices::Event> RecordingUiServices::Events() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<RecordingUiServices::Event> RecordingUiServices::EventsOf(Kind kind) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Event> r;
    for (const Event& e : events_)
        if (e.kind == kind)
            r.push_back(e);
    return r;
}

int RecordingUiServices::CountOf(Kind kind) const
{
    return int(EventsOf(kind).size());
}

void RecordingUiServices::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    answers_.clear();
    files_.clear();
    urlResult_ = true;
}

} // namespace kv

int AfxMessageBox(const std::string& text, UINT type)
{
    return kv::Ui().MessageBox(text, kv::CurrentProgram().ProgramName(), type);
}

int AfxMessageBox(UINT stringId, UINT type)
{
    return AfxMessageBox(kv::LoadString(stringId), type);
}

BOOL MessageBeep(UINT type)
{
    kv::Ui().MessageBeep(type);
    return TRUE;
}
