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

void Flush()
{
    if (flushing)
        return;
    flushing = true;
    while (!pending.empty()) {
        Pending p = std::move(pending.front());
        pending.pop_front();
        kv::Ui().MessageBox(p.text, p.caption, p.type);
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
    return kv::Ui().MessageBox(text, caption, type);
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

} // namespace legacy
