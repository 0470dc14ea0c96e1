#pragma once
// Message targets in the window library's style, on Qt's event loop.
// - CCmdTarget: command handlers by id with update handlers (see README.md for routing).
// - CWnd: a window object that receives numbered messages (WM_TIMER, WM_USER+n,
//   WM_APP+n ...) through WindowProc, posted (from any thread) or sent, and
//   timers by id. A CWnd may carry a QWidget, but needs none: engines and tests
//   use it headless.
#include "Object.h"
#include "WinTypes.h"
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QObject;
class QWidget;
class CWnd;

// The state a command's update handler sets (menu item, ribbon or tool button).
class CCmdUI {
public:
    explicit CCmdUI(UINT id = 0, bool menuItem = false) : m_nID(id), m_isMenuItem(menuItem) {}
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE) { m_enabled = on != FALSE; m_enableChanged = true; }
    virtual void SetCheck(int check = 1) { m_check = check; m_checkChanged = true; }
    virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const std::string& text) { m_text = text; m_textChanged = true; }
    // A handler that wants the following targets to decide too calls this.
    void ContinueRouting() { m_bContinueRouting = true; }
    bool IsMenuItem() const { return m_isMenuItem; }

    UINT m_nID;
    bool m_isMenuItem;
    bool m_enabled = true;
    bool m_enableChanged = false;
    int m_check = 0;
    bool m_checkChanged = false;
    std::string m_text;        // for a menu item: the current text before the update
    bool m_textChanged = false;
    bool m_bContinueRouting = false;
    // Set by the routing when it only asks whether some target has a command handler.
    bool m_probeOnly = false;
    bool m_probeFound = false;
};

class CCmdTarget : public CObject {
public:
    using CommandHandler = std::function<void(UINT id)>;
    using UpdateHandler = std::function<void(CCmdUI*)>;

    ~CCmdTarget() override;

    // The message map: handlers by command id or id range.
    void OnCommandId(UINT id, std::function<void()> handler);
    void OnCommandRange(UINT first, UINT last, CommandHandler handler);
    void OnUpdateCommandId(UINT id, UpdateHandler handler);
    void OnUpdateCommandRange(UINT first, UINT last, UpdateHandler handler);

    // Own handlers only. For a command: runs it, TRUE when handled. For an
    // update (cmdUI not null): runs the update handler, TRUE when one exists and
    // it did not ask to continue routing.
    virtual BOOL OnCmdMsg(UINT id, CCmdUI* cmdUI);
    // Whether this target (own map only) has a handler for the command.
    bool HasCommandHandler(UINT id) const;

private:
    struct Entry { UINT first, last; CommandHandler command; UpdateHandler update; };
    std::vector<Entry> map_;
};

// Shared between a window and the threads that post to it: posting through a
// handle of a destroyed window does nothing and returns FALSE.
class WndHandle {
public:
    BOOL Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool IsAlive() const;
private:
    friend class CWnd;
    mutable std::mutex mutex_;
    CWnd* wnd_ = nullptr;
    QObject* target_ = nullptr;
};

class CWnd : public CCmdTarget {
public:
    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;

    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Queued delivery on the UI thread's event loop; safe from any thread.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Synchronous delivery: direct call on the UI thread; from another thread it
    // blocks until the UI thread has handled it.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    std::shared_ptr<WndHandle> GetHandle() const { return handle_; }

    // Timer `id` fires WM_TIMER (wParam = id) every `elapse` ms; setting an
    // existing id restarts it with the new interval. Returns the id (0 on failure).
    // Timers are set and killed on the UI thread.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
    BOOL KillTimer(UINT_PTR id);
    bool HasTimer(UINT_PTR id) const;

    // Message map for numbered messages (ON_MESSAGE).
    void OnMessage(UINT message, MessageHandler handler);

    // Drops the messages of this number that were posted to the window and
    // wait in the queue (PeekMessage with PM_REMOVE); later posts arrive.
    // Timers never queue. Call on the UI thread.
    void DiscardQueuedMessages(UINT message);

    // Dispatch: registered handler, else WM_TIMER -> OnTimer, WM_COMMAND ->
    // OnCommand, else DefWindowProc. Override to handle messages directly.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(UINT_PTR /*id*/) {}
    // WM_COMMAND: routes the command id (LOWORD(wParam)) through OnCmdMsg.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    // Window tree and optional widget.
    CWnd* GetParent() const { return parent_; }
    void SetParent(CWnd* parent) { parent_ = parent; }
    QWidget* GetWidget() const { return widget_; }
    void SetWidget(QWidget* widget) { widget_ = widget; }
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const { return text_; }
    // Destroys the widget (when any) and stops timers; the object stays.
    virtual BOOL DestroyWindow();

    // The main window of the program (the frame); null when none.
    static CWnd* GetMainWnd();
    static void SetMainWnd(CWnd* wnd);

protected:
    virtual void OnSetWindowText(const std::string& text);

private:
    friend class WndHandle;
    class Target;
    Target* target_;
    std::shared_ptr<WndHandle> handle_;
    std::map<UINT, MessageHandler> messages_;
    std::map<UINT_PTR, int> timers_; // id -> Qt timer id
    std::map<UINT, unsigned long long> discardBefore_; // message -> first serial still delivered
    CWnd* parent_ = nullptr;
    QWidget* widget_ = nullptr;
    std::string text_;
};

namespace kv {
// Runs the event loop until `ms` milliseconds passed (0: only what is
// pending): every message pending and what handling it posts is handled,
// however long that takes, and every timer due by the end has fired (a
// repeating one at least once). A busy machine has done as much as an idle
// one when it returns; what comes later, from timers, other threads and
// other processes, is waited for by ProcessMessagesUntil.
void ProcessMessages(int ms = 0);
// Runs the event loop until pred() is true or the timeout passed; returns pred().
bool ProcessMessagesUntil(const std::function<bool()>& pred, int timeoutMs);
} // namespace kv
