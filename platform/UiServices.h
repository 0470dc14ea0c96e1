#pragma once
// Every modal dialog, message box, beep, file prompt and URL opening goes
// through this seam. The program installs the Qt implementation; tests install
// RecordingUiServices (tests/support does so for every test program), which
// records each request and answers from a script, so no test can block.
#include "WinTypes.h"
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPrinter;
class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

namespace kv {

// Answers of the replace-or-append question (the message-box numbers of Yes and No).
constexpr int IDREPLACE = IDYES;
constexpr int IDAPPEND = IDNO;

struct FileFilter {
    std::string name;    // "Pack1 Files (*.ak1)"
    std::string pattern; // "*.ak1" or "*.ak1;*.ak2"
};

struct FilePromptRequest {
    bool open = true;               // open or save dialog
    std::string title;              // dialog caption
    std::string fileName;           // proposed name (may include a folder); the answer on OK
    std::string initialFolder;      // where the dialog starts (empty: current folder)
    std::vector<FileFilter> filters;
    int filterIndex = 0;            // 0-based; the chosen filter on OK
    std::string defaultExtension;   // ".ak1": appended when the user types a bare name
    DWORD flags = 0;                // OFN_* flags
    // Save prompts: when set and the chosen file exists, the replace-or-append
    // question follows (AskReplaceAppend with the text below); Cancel there
    // returns to the file dialog. `append` is the answer on OK.
    bool askReplaceAppend = false;
    std::string replaceAppendText;  // "%s" stands for the chosen full path
    std::string replaceAppendCaption;
    bool append = false;
};

class UiServices {
public:
    virtual ~UiServices() = default;
    // A message box; returns IDOK, IDCANCEL, IDYES, IDNO ... per MB_* type.
    virtual int MessageBox(const std::string& text, const std::string& caption, UINT type) = 0;
    // A beep of the MB_ICON* kind (MB_ICONHAND, MB_ICONASTERISK ...; MB_OK the default beep).
    virtual void MessageBeep(UINT type) = 0;
    // File open / save prompt; true on OK with request.fileName (full path) and filterIndex set.
    virtual bool PromptFile(FilePromptRequest& request) = 0;
    // Opens a URL in the user's browser; true when it could be handed on.
    virtual bool OpenUrl(const std::string& url) = 0;
    // The printer and page set-up (Print Setup) on `printer`; true on OK.
    virtual bool PrintSetup(QPrinter& printer) { (void)printer; return false; }
    // Runs a modal dialog and returns its result (QDialog::Accepted, Rejected
    // or the code it ended with through done()). Every modal dialog of the
    // programs goes through here. Default: not shown, Rejected.
    virtual int RunModal(QDialog& dialog);
    // Shows a pop-up menu at a global position; the chosen action or null.
    // Menus of the programs keep their command id in each action's data().
    virtual QAction* RunPopupMenu(QMenu& menu, const QPoint& globalPos);
    // The question about an existing file: IDREPLACE, IDAPPEND or IDCANCEL.
    // style: the MB_ICON* and MB_DEFBUTTON* bits (icon, beep, default button).
    virtual int AskReplaceAppend(const std::string& text, const std::string& caption, UINT style);
    // The result of a run that does nothing else (removing the program's
    // registration): a message box where a display shows one. Without a
    // display nobody could see or close the box, so the Qt services write the
    // text to standard output instead and the run can end.
    virtual void ShowResult(const std::string& text, const std::string& caption, UINT type)
    {
        MessageBox(text, caption, type);
    }
    // The busy cursor around long synchronous work (nested calls count). The
    // Qt services show the normal cursor while they ask the user something.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};

// The window a dialog or message box of the program belongs to and opens
// over: the program's active window, else the modal dialog it has open (the
// program is not the active one), else its main window; null when none of
// them is shown.
QWidget* DialogOwner();
// Makes `owner` (null: none) the window that a dialog without a parent
// stays above and opens over, as the system's owner window is, without
// making it the dialog's parent: the dialog stays its maker's object,
// whatever becomes of the owner while it runs.
void SetDialogOwner(QWidget& dialog, QWidget* owner);

// The installed services (the Qt implementation until one is installed).
UiServices& Ui();
// Installs services (not owned); returns the previous ones. Null restores the default.
UiServices* SetUiServices(UiServices* services);

// Production implementation with Qt dialogs.
class QtUiServices : public UiServices {
public:
    int MessageBox(const std::string& text, const std::string& caption, UINT type) override;
    void MessageBeep(UINT type) override;
    bool PromptFile(FilePromptRequest& request) override;
    bool OpenUrl(const std::string& url) override;
    bool PrintSetup(QPrinter& printer) override;
    int RunModal(QDialog& dialog) override;
    QAction* RunPopupMenu(QMenu& menu, const QPoint& globalPos) override;
    int AskReplaceAppend(const std::string& text, const std::string& caption, UINT style) override;
    void ShowResult(const std::string& text, const std::string& caption, UINT type) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
};

// The question box of AskReplaceAppend: Replace, Append and Cancel, the icon
// of the style, focus on the default button. Built unshown (tests grab it).
QDialog* BuildReplaceAppendBox(const std::string& text, const std::string& caption, UINT style,
                               QWidget* parent = nullptr);

// Recording implementation for tests. Unscripted questions get the cautious
// answer: OK for MB_OK, otherwise Cancel, or No for a plain yes/no question,
// Abort for abort/retry/ignore; unscripted file prompts, dialogs, menus and
// replace-or-append questions are cancelled.
class RecordingUiServices : public UiServices {
public:
    enum class Kind { MessageBox, Beep, FilePrompt, OpenUrl, Modal, PopupMenu, ReplaceAppend, PrintSetup };
    // A scripted dialog: may work the dialog's controls, returns its result.
    using ModalScript = std::function<int(QDialog&)>;
    // A scripted menu choice: returns the action to choose (null: none).
    using MenuScript = std::function<QAction*(QMenu&)>;
    // A scripted printer set-up: changes the printer, true for OK.
    using PrintSetupScript = std::function<bool(QPrinter&)>;
    struct Event {
        Kind kind;
        std::string text;     // message text, URL, proposed file name, the menu's
                              // item texts (one a line), or the dialog's object name
        std::string caption;  // caption, prompt title or dialog title
        UINT type = 0;        // MB_* type or beep kind; OFN_* flags for prompts
        int answer = 0;       // the answer given (IDxx; 1/0 for prompts and URLs)
        FilePromptRequest prompt; // the request as asked (prompts only)
    };

    int MessageBox(const std::string& text, const std::string& caption, UINT type) override;
    void MessageBeep(UINT type) override;
    bool PromptFile(FilePromptRequest& request) override;
    bool OpenUrl(const std::string& url) override;
    // A queued set-up script first (it sets the printer up as the user would
    // and answers OK with true); else answers from the script like a message
    // box (IDOK: OK); Cancel by default.
    bool PrintSetup(QPrinter& printer) override;
    int RunModal(QDialog& dialog) override;
    QAction* RunPopupMenu(QMenu& menu, const QPoint& globalPos) override;
    int AskReplaceAppend(const std::string& text, const std::string& caption, UINT style) override;

    // Script: answers used in order; when empty the defaults above apply.
    // Message boxes and replace-or-append questions share this queue.
    void QueueAnswer(int id);
    // Dialogs and menus, each in the order they are shown.
    void QueueModal(ModalScript script);
    void QueueMenu(MenuScript script);
    void QueuePrintSetup(PrintSetupScript script);
    // Chooses the menu item whose data() is the command id (none when absent).
    void QueueMenuCommand(int commandId);
    // A file prompt answer: a path (OK) or nullopt (Cancel); optional filter index.
    void QueueFile(std::optional<std::string> path, int filterIndex = -1);
    void SetOpenUrlResult(bool ok);

    std::vector<Event> Events() const;
    std::vector<Event> EventsOf(Kind kind) const;
    int CountOf(Kind kind) const;
    void Clear(); // events and script
    static int DefaultAnswer(UINT type);

private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
    std::deque<int> answers_;
    std::deque<std::pair<std::optional<std::string>, int>> files_;
    std::deque<ModalScript> modals_;
    std::deque<MenuScript> menus_;
    std::deque<PrintSetupScript> printSetups_;
    bool urlResult_ = true;
};

// Installs a recording implementation for a scope.
class ScopedRecordingUi {
public:
    ScopedRecordingUi() : previous_(SetUiServices(&ui_)) {}
    ~ScopedRecordingUi() { SetUiServices(previous_); }
    RecordingUiServices& ui() { return ui_; }
    RecordingUiServices* operator->() { return &ui_; }
private:
    RecordingUiServices ui_;
    UiServices* previous_;
};

} // namespace kv

// Short forms in the window library's style. The caption is the program name.
int AfxMessageBox(const std::string& text, UINT type = MB_OK);
int AfxMessageBox(UINT stringId, UINT type = MB_OK);
BOOL MessageBeep(UINT type);
