#include "LegacyMessages.h"

#include "UiServices.h"

#include <QCoreApplication>

#include <deque>

namespace legacy {

namespace {

struct Pending {
    std::string text, caption;
    UINT type;
};

int depth = 0;
bool flushing = false;
std::deque<Pending> pending;
int busy = 0;
bool lifted = false;

// The box, with the busy cursor lifted while it is up (once for boxes that
// come while another is up).
int ShowBox(const std::string& text, const std::string& caption, UINT type)
{
    const bool lift = busy > 0 && !lifted;
    if (lift) {
        lifted = true;
        kv::Ui().EndWaitCursor();
    }
    const int answer = kv::Ui().MessageBox(text, caption, type);
    if (lift) {
        kv::Ui().BeginWaitCursor();
        lifted = false;
    }
    return answer;
}

void Flush()
{
    if (flushing)
        return;
    flushing = true;
    while (!pending.empty()) {
        Pending p = std::move(pending.front());
        pending.pop_front();
        ShowBox(p.text, p.caption, p.type);
    }
    flushing = false;
}

// The boxes kept by a tick or an idle step, shown once the event that ran
// it has returned: both run in a timer's event, and a timer never fires
// inside its own event, so a box shown from there held the ticks, and with
// them reception, recording and drawing, until the user closed it.
bool flushPosted = false;
void FlushAfterTheEvent()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        Flush();
        return;
    }
    if (flushPosted)
        return;
    flushPosted = true;
    QMetaObject::invokeMethod(
        app,
        [] {
            flushPosted = false;
            // A tick that runs now (in the loop of a question) shows them at its end.
            if (depth == 0)
                Flush();
        },
        Qt::QueuedConnection);
}

} // namespace

int MessageBox(const std::string& text, const std::string& caption, UINT type)
{
    const bool plainOk = (type & 0x0F) == MB_OK;
    if ((depth > 0 || flushing) && plainOk) {
        pending.push_back({text, caption, type});
        return IDOK;
    }
    return ShowBox(text, caption, type);
}

void Beep(UINT type)
{
    kv::Ui().MessageBeep(type);
}

DeferMessages::DeferMessages()
{
    ++depth;
}

DeferMessages::~DeferMessages()
{
    if (--depth == 0 && !pending.empty())
        FlushAfterTheEvent();
}

bool MessagesDeferred()
{
    return depth > 0;
}

int PendingMessageCount()
{
    return int(pending.size());
}

BusyCursor::BusyCursor()
{
    if (busy++ == 0)
        kv::Ui().BeginWaitCursor();
}

BusyCursor::~BusyCursor()
{
    if (--busy == 0)
        kv::Ui().EndWaitCursor();
}

} // namespace legacy
