#include "LegacyMessages.h"

#include "UiServices.h"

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
    if (--depth == 0)
        Flush();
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
