#pragma once
// The main frame's commands in one table: each entry names its ids, the
// frame's handler and the rules that enable it and set its check mark. The
// frame enters every entry in its command map, so the ribbon, the menus and
// the quick access bar all reach the same rule through the command routing.
//
// Rules are pure functions of a FrameCommandState. An entry without an enable
// rule keeps the routing's default (enabled while some target handles the
// command); an entry without a handler leaves the command to the targets
// before the frame (views, documents) or disables it by its rule.
#include "FrameCommandState.h"
#include "Window.h"

#include <vector>

class CMainFrame;

namespace kv::shell {

enum class CheckMark { None, Check, Radio };

struct FrameCommand {
    UINT first;
    UINT last;
    void (*run)(CMainFrame& frame, UINT id);               // null: no handler in the frame
    bool (*enabled)(const FrameCommandState& s, UINT id);  // null: the routing's default
    bool (*checked)(const FrameCommandState& s, UINT id);  // null: no mark
    CheckMark mark = CheckMark::None;
    // The update only gives a menu item menu 128's text of the command and
    // lets the targets behind the frame decide its state.
    bool menuText = false;

    bool Covers(UINT id) const { return id >= first && id <= last; }
};

const std::vector<FrameCommand>& FrameCommandTable();
// The entry that covers the id; null when the frame has none.
const FrameCommand* FindFrameCommand(UINT id);

// What the rules of the entry say for the id in the state: enabled (when the
// entry has an enable rule) and the mark (when it has one).
struct RuleAnswer {
    bool hasEnable = false;
    bool enabled = true;
    bool hasCheck = false;
    int check = 0;
};
RuleAnswer AnswerRule(const FrameCommand& command, const FrameCommandState& state, UINT id);
// The same applied to an update; TRUE when the rule decided (an entry with a
// menu text lets the routing go on).
BOOL ApplyRule(const FrameCommand& command, const FrameCommandState& state, CCmdUI& cmdUI);

// Output (0..2) and range mode (0 Fit, 1..6 Range A..F, 7 Properties) of the
// graph range commands 32878 .. 32901.
int RangeCommandOutput(UINT id);
int RangeCommandMode(UINT id);

} // namespace kv::shell
