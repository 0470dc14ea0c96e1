#pragma once
// The legacy program's menus as data: the main menu in English (100) and
// German (1100), the list view's edit menu (32582, German 32586) and context
// menu (13004), the info view's empty menu (32585), and the main accelerator
// table (100). A text ending in "\t<key>" shows the key right-aligned.
#include "WinTypes.h"

#include <QKeySequence>

#include <string>
#include <vector>

namespace legacy {

struct TMenuEntry {
    enum Kind { Item, Separator, Popup };
    Kind kind = Item;
    std::string text; // UTF-8
    UINT id = 0;
    std::vector<TMenuEntry> entries; // of a popup
};
using TMenuResource = std::vector<TMenuEntry>;

enum MenuResourceId : int {
    MENU_MAIN = 100,
    MENU_MAIN_GERMAN = 1100,
    MENU_LIST_VIEW = 32582,
    MENU_LIST_VIEW_GERMAN = 32586,
    MENU_INFO_VIEW = 32585,
    MENU_LIST_CONTEXT = 13004,
};

// Null for an id without a menu.
const TMenuResource* FindMenuResource(int id);

struct TAccelerator {
    QKeySequence key;
    UINT id;
};
// Accelerator table 100 (the keys of the main menu, and the edit keys).
const std::vector<TAccelerator>& MainAccelerators();

// Every command id of a menu, popups included, in order.
std::vector<UINT> MenuCommandIds(const TMenuResource& menu);

} // namespace legacy
