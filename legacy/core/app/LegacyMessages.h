#pragma once
// Message boxes and beeps of the legacy program, through the UI seam. A
// message box raised while a timer tick or an idle step runs is not shown
// there: its modal loop would run further ticks inside the first one. It waits
// until the outermost tick has ended and the timer event that ran it has
// returned, and is shown from the event loop then, so that the ticks go on
// while it is open.
#include "WinTypes.h"

#include <string>

namespace legacy {

// Shows the message, or keeps it for after the tick (then the answer is IDOK).
// Questions (anything but a plain OK box) are always asked at once.
int MessageBox(const std::string& text, const std::string& caption, UINT type);
void Beep(UINT type);

// While one exists, plain message boxes wait; when the outermost one ends
// they are shown from the event loop (at once when there is none).
class DeferMessages {
public:
    DeferMessages();
    ~DeferMessages();
    DeferMessages(const DeferMessages&) = delete;
    DeferMessages& operator=(const DeferMessages&) = delete;
};
bool MessagesDeferred();
int PendingMessageCount();

// The busy cursor for the scope of long work the user waits for (nested
// scopes count once). A message box shown meanwhile has the ordinary cursor.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace legacy
