#include "Window.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimerEvent>
#include <QWidget>
#include <atomic>

// ---- CCmdTarget ----------------------------------------------------------------------

CCmdTarget::~CCmdTarget() = default;

void CCmdTarget::OnCommandId(UINT id, std::function<void()> handler)
{
    map_.push_back(Entry{id, id, [h = std::move(handler)](UINT) { h(); }, nullptr});
}

void CCmdTarget::OnCommandRange(UINT first, UINT last, CommandHandler handler)
{
    map_.push_back(Entry{first, last, std::move(handler), nullptr});
}

void CCmdTarget::OnUpdateCommandId(UINT id, UpdateHandler handler)
{
    map_.push_back(Entry{id, id, nullptr, std::move(handler)});
}

void CCmdTarget::OnUpdateCommandRange(UINT first, UINT last, UpdateHandler handler)
{
    map_.push_back(Entry{first, last, nullptr, std::move(handler)});
}

bool CCmdTarget::HasCommandHandler(UINT id) const
{
    for (const Entry& e : map_)
        if (id >= e.first && id <= e.last && e.command)
            return true;
    return false;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, CCmdUI* cmdUI)
{
    if (cmdUI && cmdUI->m_probeOnly) {
        if (HasCommandHandler(id)) {
            cmdUI->m_probeFound = true;
            return TRUE;
        }
        return FALSE;
    }
    // Later registrations (a derived class's) win over earlier ones.
    for (auto it = map_.rbegin(); it != map_.rend(); ++it) {
        if (id < it->first || id > it->last)
            continue;
        if (!cmdUI && it->command) {
            CommandHandler h = it->command; // the handler may change the map
            h(id);
            return TRUE;
        }
        if (cmdUI && it->update) {
            cmdUI->m_bContinueRouting = false;
            UpdateHandler h = it->update;
            h(cmdUI);
            return cmdUI->m_bContinueRouting ? FALSE : TRUE;
        }
    }
    return FALSE;
}

// ---- message delivery -----------------------------------------------------------------

namespace {

QEvent::Type MessageEventType()
{
    static const QEvent::Type t = QEvent::Type(QEvent::registerEventType());
    return t;
}

// Every posted message gets a serial number, so that the ones waiting in the
// queue when a window discards them can be told from later ones.
std::atomic<unsigned long long> nextSerial{1};

class MessageEvent : public QEvent {
public:
    MessageEvent(UINT m, WPARAM w, LPARAM l)
        : QEvent(MessageEventType()), message(m), wParam(w), lParam(l), serial(nextSerial++)
    {
    }
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    unsigned long long serial;
};

std::atomic<CWnd*> mainWnd{nullptr};

} // namespace

class CWnd::Target : public QObject {
public:
    explicit Target(CWnd* w) : wnd(w) {}
    bool event(QEvent* e) override
    {
        if (e->type() == MessageEventType()) {
            auto* m = static_cast<MessageEvent*>(e);
            auto discard = wnd->discardBefore_.find(m->message);
            if (discard != wnd->discardBefore_.end() && m->serial < discard->second)
                return true;
            wnd->WindowProc(m->message, m->wParam, m->lParam);
            return true;
        }
        return QObject::event(e);
    }
    void timerEvent(QTimerEvent* e) override
    {
        for (const auto& [id, qtId] : wnd->timers_) {
            if (qtId == e->timerId()) {
                UINT_PTR copy = id;
                wnd->WindowProc(WM_TIMER, copy, 0);
                return;
            }
        }
    }
    CWnd* wnd;
};

BOOL WndHandle::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!target_)
        return FALSE;
    QCoreApplication::postEvent(target_, new MessageEvent(message, wParam, lParam));
    return TRUE;
}

bool WndHandle::IsAlive() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return target_ != nullptr;
}

// ---- CWnd ---------------------------------------------------------------------------------

CWnd::CWnd() : target_(new Target(this)), handle_(std::make_shared<WndHandle>())
{
    handle_->wnd_ = this;
    handle_->target_ = target_;
}

CWnd::~CWnd()
{
    {
        std::lock_guard<std::mutex> lock(handle_->mutex_);
        handle_->wnd_ = nullptr;
        handle_->target_ = nullptr;
    }
    CWnd* self = this;
    mainWnd.compare_exchange_strong(self, nullptr);
    delete target_; // pending posted messages go with it
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return handle_->Post(message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (QThread::currentThread() == target_->thread() || !QCoreApplication::instance())
        return WindowProc(message, wParam, lParam);
    LRESULT result = 0;
    QMetaObject::invokeMethod(
        target_, [&] { result = WindowProc(message, wParam, lParam); }, Qt::BlockingQueuedConnection);
    return result;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse)
{
    KillTimer(id);
    // 0 would fire on every pass of the event loop.
    int qtId = target_->startTimer(int(elapse == 0 ? 1 : elapse), Qt::PreciseTimer);
    if (qtId == 0)
        return 0;
    timers_[id] = qtId;
    return id == 0 ? 1 : id;
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return FALSE;
    target_->killTimer(it->second);
    timers_.erase(it);
    return TRUE;
}

bool CWnd::HasTimer(UINT_PTR id) const
{
    return timers_.count(id) != 0;
}

void CWnd::OnMessage(UINT message, MessageHandler handler)
{
    messages_[message] = std::move(handler);
}

void CWnd::DiscardQueuedMessages(UINT message)
{
    discardBefore_[message] = nextSerial.load();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = messages_.find(message);
    if (it != messages_.end()) {
        MessageHandler h = it->second;
        return h(wParam, lParam);
    }
    if (message == WM_TIMER) {
        OnTimer(UINT_PTR(wParam));
        return 0;
    }
    if (message == WM_COMMAND)
        return OnCommand(wParam, lParam) ? 0 : 1;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    return OnCmdMsg(LOWORD(DWORD(wParam)), nullptr);
}

void CWnd::SetWindowText(const std::string& text)
{
    text_ = text;
    OnSetWindowText(text);
}

void CWnd::OnSetWindowText(const std::string& text)
{
    if (widget_)
        widget_->setWindowTitle(QString::fromStdString(text));
}

BOOL CWnd::DestroyWindow()
{
    for (const auto& [id, qtId] : timers_)
        target_->killTimer(qtId);
    timers_.clear();
    if (widget_) {
        QWidget* w = widget_;
        widget_ = nullptr;
        delete w;
    }
    return TRUE;
}

CWnd* CWnd::GetMainWnd()
{
    return mainWnd.load();
}

void CWnd::SetMainWnd(CWnd* wnd)
{
    mainWnd.store(wnd);
}

namespace kv {

namespace {
// Handles what is pending and what that handling posts in turn, however
// long each step takes: a busy machine handles as much as an idle one, only
// later. The first pass fires every timer that is due, once; the passes
// after it handle what that and the pending messages posted, until a pass
// finds nothing to do (a source that is always ready ends it after a bounded
// number of passes). A timer that comes due meanwhile, such as a tick that
// takes longer than its interval, waits for the next call.
void ProcessPending()
{
    constexpr int kMostPasses = 100;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
    for (int pass = 0; pass < kMostPasses; ++pass) {
        QCoreApplication::sendPostedEvents();
        if (!dispatcher || !dispatcher->processEvents(flags))
            break;
        flags |= QEventLoop::X11ExcludeTimers;
    }
}
} // namespace

void ProcessMessages(int ms)
{
    if (!QCoreApplication::instance())
        return;
    QElapsedTimer t;
    t.start();
    // The last pass starts once the time is over, so that every timer due
    // by then has fired, however seldom a busy machine let the loop look.
    for (;;) {
        const bool over = t.elapsed() >= ms;
        ProcessPending();
        if (over)
            return;
        QThread::msleep(1);
    }
}

bool ProcessMessagesUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() >= timeoutMs)
            return pred();
        ProcessMessages(0);
        QThread::msleep(1);
    }
    return true;
}

} // namespace kv
