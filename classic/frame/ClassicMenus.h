#pragma once
// The menus of Tessarin's classic main window as plain data: the menu bar in
// our arrangement of the frame's commands, the tool bars' context menu, and
// the drop-down menus of the New and New Window buttons. Each item keeps its
// command id; the Qt menus built from them take their states from the
// frame's update handlers when they open.
#include "WinTypes.h"

#include <QKeySequence>
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QMenuBar;
class CCmdUI;

struct ClassicMenuItem {
    UINT id = 0;                        // 0: a separator, or a popup when it has items
    QString text;
    std::vector<ClassicMenuItem> items; // a popup's items
    UINT image = 0;                     // menu image (bitmap id), 0 for none
    bool IsSeparator() const { return id == 0 && items.empty(); }
};
using ClassicMenu = std::vector<ClassicMenuItem>;

namespace ClassicMenus {

// The menu bar before the creation's pruning.
ClassicMenu MenuBar();
// The creation's changes: the New Window item gets its images; ZoomBox and
// the zoom items go, and "Save Online Data As..." too unless in admin mode.
// A separator left at either end of a popup or doubled goes with them.
void PruneMenuBar(ClassicMenu& menu, bool adminMode);
// "&Toolbars" (menu 160) without ZoomBox.
ClassicMenu ToolbarsMenu();
// The New button's menu (206) without "&Diagram" and the separator before it.
ClassicMenu NewMenu();
// The New Window button's menu (207) with its images.
ClassicMenu NewWindowMenu();

// The windows the Window menu names, as indexes into the open windows in the
// order they were opened: the first nine, the active one (index `active`,
// -1 for none) in the ninth place when it is not among them.
std::vector<int> ListedWindows(int count, int active);
constexpr int MaxListedWindows = 9;

// Whether the menu (at any depth) holds the command.
bool Contains(const ClassicMenu& menu, UINT id);
// The keys the items name after their tab ("&Open...\tCtrl+O"), with their commands.
struct Accelerator {
    QKeySequence key;
    UINT id;
};
std::vector<Accelerator> Accelerators(const ClassicMenu& menu);
// The command ids and separators ("-") of a popup, in order (tests, pictures).
std::vector<UINT> Ids(const ClassicMenu& menu);

// Fills a Qt menu; each action keeps its command id in data().
void Fill(QMenu& menu, const ClassicMenu& items);
// Builds the menu bar; every popup asks `update` for its items' states
// when it opens.
void FillMenuBar(QMenuBar& bar, const ClassicMenu& menu, const std::function<void(CCmdUI&)>& update,
                 const std::function<void(UINT)>& run);
// Applies the update handlers' states to the items of one popup.
void UpdateItems(QMenu& menu, const std::function<void(CCmdUI&)>& update);

} // namespace ClassicMenus
