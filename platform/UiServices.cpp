#include "UiServices.h"
#include "ProgramVariant.h"
#include "ScreenFit.h"
#include "Strings.h"
#include "Window.h"
#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QWindow>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QThread>
#include <cstdio>

namespace kv {

namespace {
std::atomic<UiServices*> installed{nullptr};

UiServices& DefaultServices()
{
    static QtUiServices* qt = new QtUiServices; // never destroyed: used during shutdown
    return *qt;
}

QString UiText(const std::string& s) { return QString::fromStdString(s); }
} // namespace

QWidget* DialogOwner()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // A window that is not on the screen would take its dialogs with it
    // (the window manager hides them with a minimised window); pop-ups and
    // the start-up picture go by themselves.
    const auto shown = [](QWidget* w) {
        return w && w->isVisible() && !w->isMinimized() && w->windowType() != Qt::Popup
               && w->windowType() != Qt::ToolTip && w->windowType() != Qt::SplashScreen;
    };
    if (QWidget* active = QApplication::activeWindow(); shown(active))
        return active;
    if (QWidget* modal = QApplication::activeModalWidget(); shown(modal))
        return modal;
    if (CWnd* main = CWnd::GetMainWnd(); main && shown(main->GetWidget()))
        return main->GetWidget()->window();
    return nullptr;
}

void SetDialogOwner(QWidget& dialog, QWidget* owner)
{
    if (!owner || owner == &dialog || dialog.isAncestorOf(owner))
        return;
    QWindow* ownerWindow = owner->window()->windowHandle();
    if (!ownerWindow)
        return;
    dialog.winId(); // the dialog's window from here on, to be owned
    if (QWindow* window = dialog.windowHandle())
        window->setTransientParent(ownerWindow);
    CentreOverOwner(&dialog, owner->window());
}

UiServices& Ui()
{
    UiServices* s = installed.load();
    return s ? *s : DefaultServices();
}

UiServices* SetUiServices(UiServices* services)
{
    return installed.exchange(services);
}

// ---- defaults of the seam ----------------------------------------------------

int UiServices::RunModal(QDialog&)
{
    return QDialog::Rejected;
}

QAction* UiServices::RunPopupMenu(QMenu&, const QPoint&)
{
    return nullptr;
}

int UiServices::AskReplaceAppend(const std::string&, const std::string&, UINT)
{
    return IDCANCEL;
}

namespace {
// The replace-or-append text with the chosen path in place of "%s".
std::string ReplaceAppendText(const FilePromptRequest& request)
{
    std::string text = request.replaceAppendText;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, request.fileName);
    return text;
}

// A file name that is empty or made of blanks before its extension, such as
// "   .ak1" that a name of blanks and the default extension give: no name.
bool IsBlankFileName(const std::string& path)
{
    QString name = QFileInfo(UiText(path)).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name.trimmed().isEmpty();
}

// The step after a file was chosen: a name to save under must be one, and
// for an existing file the replace-or-append question follows when asked
// for. False when the name was refused or the question cancelled (back to
// the file dialog); otherwise request.append holds the choice.
bool ConfirmChosenFile(UiServices& ui, FilePromptRequest& request)
{
    request.append = false;
    if (!request.open && IsBlankFileName(request.fileName)) {
        std::string text;
        if (!LoadString(AFX_IDP_INVALID_FILENAME, text) || text.empty())
            text = "The file name is empty or made of blanks only.\nPlease enter a name.";
        ui.MessageBox(text, request.title, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!request.askReplaceAppend || !QFileInfo::exists(UiText(request.fileName)))
        return true;
    const std::string& caption =
        request.replaceAppendCaption.empty() ? request.title : request.replaceAppendCaption;
    const int answer =
        ui.AskReplaceAppend(ReplaceAppendText(request), caption, MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3);
    if (answer != IDREPLACE && answer != IDAPPEND)
        return false;
    request.append = answer == IDAPPEND;
    return true;
}

// Qt's file dialog gives its detail columns fixed widths, which cut the
// sizes and the dates of most locales ("362...tes"). Whenever a folder is
// shown (read for the first time, or entered again after it was read), the
// columns take the width of their contents, and the dialog grows by what
// they still lack, within the screen. The name column takes the room that
// is left: a name longer than that is shortened in its middle rather than
// pushing the sizes and dates out of sight.
void GiveFileColumnsRoom(QFileDialog& dialog)
{
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!tree || !model)
        return;
    auto fit = std::make_shared<std::function<void()>>();
    *fit = [&dialog, tree, weak = std::weak_ptr<std::function<void()>>(fit)] {
        if (!dialog.isVisible()) {
            // Read before the dialog showed: measured once it has.
            if (auto again = weak.lock())
                QTimer::singleShot(50, tree, [again] { (*again)(); });
            return;
        }
        // A folder entered after it was read has its rows laid out only on
        // the view's next paint: measured as they will show.
        tree->doItemsLayout();
        QHeaderView* header = tree->header();
        const QAbstractItemView* view = tree;
        int others = 0;
        for (int c = 1; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const int wanted = std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c));
            if (wanted > header->sectionSize(c))
                header->resizeSection(c, wanted);
            others += header->sectionSize(c);
        }
        const int name = std::max(view->sizeHintForColumn(0), header->sectionSizeHint(0));
        int viewport = tree->viewport()->width();
        // A folder with more files than rows gets its scroll bar only once
        // the view is laid out again: its room is not the columns'.
        QScrollBar* rows = tree->verticalScrollBar();
        const int count = tree->model()->rowCount(tree->rootIndex());
        if (!rows->isVisible() && tree->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && count > 0
            && count * std::max(1, view->sizeHintForRow(0)) > tree->viewport()->height())
            viewport -= tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, rows);
        const int lack = others + name - viewport;
        const QRect area = AvailableAreaFor(dialog.frameGeometry());
        const int room = area.width() - (dialog.frameGeometry().width() - dialog.width()) - dialog.width();
        const int growth = std::min(lack, room);
        if (growth > 0) {
            // Wider on both sides, and moved back onto the screen where one
            // side would leave it.
            QRect frame = dialog.frameGeometry().adjusted(-growth / 2, 0, growth - growth / 2, 0);
            if (frame.right() > area.right())
                frame.moveRight(area.right());
            if (frame.left() < area.left())
                frame.moveLeft(area.left());
            const QRect inner = dialog.geometry();
            const QRect outer = dialog.frameGeometry();
            dialog.setGeometry(frame.adjusted(inner.left() - outer.left(), inner.top() - outer.top(),
                                              inner.right() - outer.right(), inner.bottom() - outer.bottom()));
            viewport += growth;
            KeepFrameOnScreen(&dialog);
        }
        header->resizeSection(0, std::max(header->sectionSizeHint(0), viewport - others));
    };
    // Once for what arrives in one go: the view has its rows once the
    // model's signal has been handled.
    auto pending = std::make_shared<bool>(false);
    auto schedule = [tree, fit, pending] {
        if (*pending)
            return;
        *pending = true;
        QTimer::singleShot(0, tree, [fit, pending] {
            *pending = false;
            (*fit)();
        });
    };
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [schedule](const QString&) { schedule(); });
    // A folder read before (while its name was typed, or shown earlier) is
    // entered without being read again.
    QObject::connect(model, &QFileSystemModel::rootPathChanged, &dialog, [schedule](const QString&) { schedule(); });
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The program's boxes speak the program's language (the language index),
// whatever the machine's locale: Qt's translations follow the user's language
// for Qt's own dialogs, and would put "Ja" and "Nein" under an English
// question. The texts, and with them the keys, are those Qt gives each
// button in that language.
QString ProgramButtonText(QMessageBox::StandardButton button)
{
    struct Pair {
        QMessageBox::StandardButton button;
        const char* english;
        const char* german;
    };
    static constexpr Pair pairs[] = {
        {QMessageBox::Ok, "OK", "OK"},
        {QMessageBox::Cancel, "Cancel", "Abbrechen"},
        {QMessageBox::Yes, "&Yes", "&Ja"},
        {QMessageBox::No, "&No", "&Nein"},
        {QMessageBox::Abort, "Abort", "Abbrechen"},
        {QMessageBox::Retry, "Retry", "Wiederholen"},
        {QMessageBox::Ignore, "Ignore", "Ignorieren"},
    };
    for (const Pair& pair : pairs)
        if (pair.button == button)
            return QString::fromUtf8(LanguageIndex() == 1 ? pair.german : pair.english);
    return {};
}

// A box of the program's: its standard buttons (their roles and keys are
// Qt's) carry the program's texts, also after Qt's texts change language. A
// translation installed just before the box, at the program's start, reaches
// it in its own event loop and would put Qt's texts back.
class ProgramBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    QPushButton* AddProgramButton(StandardButton button)
    {
        QPushButton* added = addButton(button);
        if (added)
            added->setText(ProgramButtonText(button));
        return added;
    }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event); // the buttons take Qt's texts here
        if (event->type() == QEvent::LanguageChange)
            for (QAbstractButton* button : buttons())
                if (const QString text = ProgramButtonText(standardButton(button)); !text.isEmpty())
                    button->setText(text);
        return handled;
    }
};
} // namespace

QDialog* BuildReplaceAppendBox(const std::string& text, const std::string& caption, UINT style, QWidget* parent)
{
    auto* box = new ProgramBox(parent);
    box->setObjectName(QStringLiteral("ReplaceAppendBox"));
    box->setTextFormat(Qt::PlainText); // a file's path is never markup
    box->setText(UiText(text));
    if (!caption.empty())
        box->setWindowTitle(UiText(caption));
    // Without icon bits the question keeps its warning sign.
    const QMessageBox::Icon icon = IconOf(style);
    box->setIcon(icon == QMessageBox::NoIcon ? QMessageBox::Warning : icon);
    QPushButton* replace = box->addButton(QObject::tr("&Replace"), QMessageBox::YesRole);
    QPushButton* append = box->addButton(QObject::tr("&Append"), QMessageBox::NoRole);
    QPushButton* cancel = box->AddProgramButton(QMessageBox::Cancel);
    replace->setProperty("kvAnswer", IDREPLACE);
    append->setProperty("kvAnswer", IDAPPEND);
    cancel->setProperty("kvAnswer", IDCANCEL);
    box->setEscapeButton(cancel);
    // The focus follows the default-button bits; Replace keeps it otherwise.
    QPushButton* def = replace;
    if ((style & MB_DEFMASK) == MB_DEFBUTTON2)
        def = append;
    else if ((style & MB_DEFMASK) == MB_DEFBUTTON3)
        def = cancel;
    box->setDefaultButton(def);
    return box;
}

// ---- Qt implementation -------------------------------------------------------

namespace {
// A question to the user shows the normal cursor, also when it comes in the
// middle of work under the busy cursor (a file that fails to open reports
// it while the open is still going on); the busy cursor is back afterwards.
class NormalCursorWhileAsking {
public:
    NormalCursorWhileAsking()
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        while (const QCursor* cursor = QApplication::overrideCursor()) {
            suspended_.push_back(*cursor);
            QApplication::restoreOverrideCursor();
        }
    }
    ~NormalCursorWhileAsking()
    {
        for (auto cursor = suspended_.rbegin(); cursor != suspended_.rend(); ++cursor)
            QApplication::setOverrideCursor(*cursor);
    }
    NormalCursorWhileAsking(const NormalCursorWhileAsking&) = delete;
    NormalCursorWhileAsking& operator=(const NormalCursorWhileAsking&) = delete;

private:
    std::vector<QCursor> suspended_;
};

// The window the user worked in when a question came has the keyboard again
// once it is answered, as the system gives it back to the owner of a
// dialog. A window manager chooses for itself where the keyboard goes when a
// window closes, and passes over tool windows (TessarinFull's online and
// info windows): the keyboard then went to the main window.
class KeyboardBackAfterAsking {
public:
    explicit KeyboardBackAfterAsking(const QWidget* dialog = nullptr)
        : window_(qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow() : nullptr)
    {
        if (window_ && dialog && window_ == dialog->window())
            window_ = nullptr;
    }
    ~KeyboardBackAfterAsking()
    {
        QWidget* window = window_.data();
        // Not over a question still open, nor to a window that went away
        // meanwhile (the print preview hides the main window).
        if (!window || !window->isVisible() || window->isMinimized() || window->isActiveWindow())
            return;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
            return;
        window->activateWindow();
    }
    KeyboardBackAfterAsking(const KeyboardBackAfterAsking&) = delete;
    KeyboardBackAfterAsking& operator=(const KeyboardBackAfterAsking&) = delete;

private:
    QPointer<QWidget> window_;
};
} // namespace

void QtUiServices::ShowResult(const std::string& text, const std::string& caption, UINT type)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        std::fprintf(stdout, "%s\n", text.c_str());
        std::fflush(stdout);
        return;
    }
    MessageBox(text, caption, type);
}

int QtUiServices::MessageBox(const std::string& text, const std::string& caption, UINT type)
{
    // Without a running application (a setting written during shutdown) or
    // away from its thread no box can be shown: the text goes to the error
    // output and the cautious answer is taken.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return RecordingUiServices::DefaultAnswer(type);
    }
    const KeyboardBackAfterAsking keyboardBack;
    const NormalCursorWhileAsking normalCursor;
    ProgramBox box;
    box.setTextFormat(Qt::PlainText); // device, file and network texts are never markup
    box.setText(UiText(text));
    box.setWindowTitle(UiText(caption.empty() ? CurrentProgram().ProgramName() : caption));
    box.setIcon(IconOf(type));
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
    for (const B& b : buttons)
        box.AddProgramButton(b.button);
    std::size_t def = (type & MB_DEFMASK) >> 8;
    if (def < buttons.size())
        box.setDefaultButton(buttons[def].button);
    SetDialogOwner(box, DialogOwner());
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
        QString pattern = UiText(f.pattern);
        pattern.replace(';', ' ');
        QString name = UiText(f.name);
        filters << (name.contains('(') ? name.left(name.indexOf('(')).trimmed() + " (" + pattern + ")"
                                       : name + " (" + pattern + ")");
    }
    const KeyboardBackAfterAsking keyboardBack;
    const NormalCursorWhileAsking normalCursor;
    QFileDialog dlg(nullptr, UiText(request.title));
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
        dlg.setDirectory(UiText(request.initialFolder));
    if (!request.fileName.empty())
        dlg.selectFile(UiText(request.fileName));
    if (!request.defaultExtension.empty())
        dlg.setDefaultSuffix(UiText(request.defaultExtension).remove(0, request.defaultExtension[0] == '.' ? 1 : 0));
    // The question of our own replaces the dialog's overwrite prompt.
    if (request.askReplaceAppend)
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    GiveFileColumnsRoom(dlg);
    SetDialogOwner(dlg, DialogOwner());
    for (;;) {
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return false;
        request.fileName = QFileInfo(dlg.selectedFiles().front()).absoluteFilePath().toStdString();
        request.filterIndex = int(filters.indexOf(dlg.selectedNameFilter()));
        if (request.filterIndex < 0)
            request.filterIndex = 0;
        if (ConfirmChosenFile(*this, request))
            return true;
        // Cancel: back to the file dialog with the name still chosen.
        dlg.selectFile(UiText(request.fileName));
    }
}

bool QtUiServices::OpenUrl(const std::string& url)
{
    return QDesktopServices::openUrl(QUrl(UiText(url)));
}

bool QtUiServices::PrintSetup(QPrinter& printer)
{
    const KeyboardBackAfterAsking keyboardBack;
    const NormalCursorWhileAsking normalCursor;
    QPageSetupDialog dlg(&printer);
    SetDialogOwner(dlg, DialogOwner());
    return dlg.exec() == QDialog::Accepted;
}

int QtUiServices::RunModal(QDialog& dialog)
{
    const KeyboardBackAfterAsking keyboardBack(&dialog);
    const NormalCursorWhileAsking normalCursor;
    // A dialog made without a parent opens over the program's window that
    // asked for it, not in the middle of the screen (or over another
    // program).
    if (!dialog.parentWidget() && !dialog.isVisible())
        SetDialogOwner(dialog, DialogOwner());
    return dialog.exec();
}

QAction* QtUiServices::RunPopupMenu(QMenu& menu, const QPoint& globalPos)
{
    return menu.exec(globalPos);
}

int QtUiServices::AskReplaceAppend(const std::string& text, const std::string& caption, UINT style)
{
    const KeyboardBackAfterAsking keyboardBack;
    const NormalCursorWhileAsking normalCursor;
    std::unique_ptr<QDialog> box(BuildReplaceAppendBox(text, caption, style));
    SetDialogOwner(*box, DialogOwner());
    if (style & MB_ICONMASK)
        MessageBeep(style & MB_ICONMASK);
    auto* message = static_cast<QMessageBox*>(box.get());
    message->exec();
    QAbstractButton* clicked = message->clickedButton();
    if (!clicked)
        return IDCANCEL;
    const QVariant answer = clicked->property("kvAnswer");
    return answer.isValid() ? answer.toInt() : IDCANCEL;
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
    for (;;) {
        bool ok = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Event e{Kind::FilePrompt, request.fileName, request.title, UINT(request.flags), 0, request};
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
        }
        if (!ok)
            return false;
        if (ConfirmChosenFile(*this, request))
            return true;
        // Cancel returns to the file dialog: the next scripted file answers it.
    }
}

bool RecordingUiServices::OpenUrl(const std::string& url)
{
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(Event{Kind::OpenUrl, url, std::string(), 0, urlResult_ ? 1 : 0, {}});
    return urlResult_;
}

bool RecordingUiServices::PrintSetup(QPrinter& printer)
{
    PrintSetupScript script;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!printSetups_.empty()) {
            script = std::move(printSetups_.front());
            printSetups_.pop_front();
        }
    }
    const bool scriptedOk = script && script(printer);
    std::lock_guard<std::mutex> lock(mutex_);
    Event e{Kind::PrintSetup, std::string(), std::string(), 0, IDCANCEL, {}};
    if (script)
        e.answer = scriptedOk ? IDOK : IDCANCEL;
    else if (!answers_.empty()) {
        e.answer = answers_.front();
        answers_.pop_front();
    }
    events_.push_back(e);
    return e.answer == IDOK;
}

int RecordingUiServices::RunModal(QDialog& dialog)
{
    ModalScript script;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!modals_.empty()) {
            script = std::move(modals_.front());
            modals_.pop_front();
        }
    }
    // The script runs unlocked: it may open further dialogs itself.
    const int answer = script ? script(dialog) : int(QDialog::Rejected);
    std::lock_guard<std::mutex> lock(mutex_);
    Event e{Kind::Modal, dialog.objectName().toStdString(), dialog.windowTitle().toStdString(), 0, answer, {}};
    events_.push_back(e);
    return answer;
}

QAction* RecordingUiServices::RunPopupMenu(QMenu& menu, const QPoint&)
{
    std::string items;
    for (QAction* a : menu.actions()) {
        if (!items.empty())
            items += '\n';
        items += a->isSeparator() ? std::string("-") : a->text().toStdString();
    }
    MenuScript script;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!menus_.empty()) {
            script = std::move(menus_.front());
            menus_.pop_front();
        }
    }
    QAction* chosen = script ? script(menu) : nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    Event e{Kind::PopupMenu, items, menu.title().toStdString(), 0, chosen ? chosen->data().toInt() : 0, {}};
    events_.push_back(e);
    return chosen;
}

int RecordingUiServices::AskReplaceAppend(const std::string& text, const std::string& caption, UINT style)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Event e{Kind::ReplaceAppend, text, caption, style, IDCANCEL, {}};
    if (!answers_.empty()) {
        e.answer = answers_.front();
        answers_.pop_front();
    }
    events_.push_back(e);
    return e.answer;
}

void RecordingUiServices::QueuePrintSetup(PrintSetupScript script)
{
    std::lock_guard<std::mutex> lock(mutex_);
    printSetups_.push_back(std::move(script));
}

void RecordingUiServices::QueueModal(ModalScript script)
{
    std::lock_guard<std::mutex> lock(mutex_);
    modals_.push_back(std::move(script));
}

void RecordingUiServices::QueueMenu(MenuScript script)
{
    std::lock_guard<std::mutex> lock(mutex_);
    menus_.push_back(std::move(script));
}

void RecordingUiServices::QueueMenuCommand(int commandId)
{
    QueueMenu([commandId](QMenu& menu) -> QAction* {
        // Sub-menus are searched too.
        std::function<QAction*(QMenu&)> find = [&](QMenu& m) -> QAction* {
            for (QAction* a : m.actions()) {
                if (a->menu())
                    if (QAction* inner = find(*a->menu()))
                        return inner;
                if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == commandId)
                    return a;
            }
            return nullptr;
        };
        return find(menu);
    });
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
    modals_.clear();
    menus_.clear();
    printSetups_.clear();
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
