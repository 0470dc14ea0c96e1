/*
 * Describes the classic menu bar and the tool-bar, New and New Window menus as trees of
 * ClassicMenuItem values, trims them, and turns them into Qt menus. MenuBar and the resource
 * builders give the full trees. PruneMenuBar, ToolbarsMenu and NewMenu remove items by id and tidy
 * the separators left behind. FillMenuBar and Fill build QActions that carry each command id in
 * their data. UpdateItems, run as each popup opens, asks a CCmdUI callback for that id's enabled,
 * checked and text state. Accelerators collects the keys written after a tab in the item texts.
 */
#include "ClassicMenus.h"
#include "ClassicCommandIds.h"
#include "ClassicIcons.h"
#include "DocView.h"
#include "Window.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace ClassicMenus {

namespace {

// The "\tKey" part of an item's text, kept when an update handler renames it.
constexpr const char* KeyTextProperty = "keyText";

// Items with image 0 get no icon in AddItem; only the New Window items and PruneMenuBar's SetImage
// set one.
ClassicMenuItem Item(UINT id, const char* text, UINT image = 0)
{
    ClassicMenuItem item;
    item.id = id;
    item.text = QString::fromUtf8(text);
    item.image = image;
    return item;
}

// One item per pack: "Pack&1<suffix>" ... from `first`, `step` apart.
ClassicMenu PerPack(UINT first, const char* suffix, UINT step = 1)
{
    // Builds three items. With first 100 and step 8, as Graph Design passes, the ids are 100, 108
    // and 116 and the texts are Pack&1..., Pack&2... and Pack&3....
    ClassicMenu items;
    for (UINT k = 0; k < 3; ++k) {
        ClassicMenuItem item;
        item.id = first + step * k;
        item.text = QStringLiteral("Pack&%1%2").arg(k + 1).arg(QString::fromLatin1(suffix));
        items.push_back(item);
    }
    return items;
}

// A default-constructed item stands for a separator.
ClassicMenuItem Separator()
{
    return ClassicMenuItem();
}

// Popups keep id 0, so RemoveIds, Accelerators and UpdateItems never treat them as commands.
ClassicMenuItem Popup(const char* text, ClassicMenu items)
{
    ClassicMenuItem item;
    item.text = QString::fromUtf8(text);
    item.items = std::move(items);
    return item;
}

// The items of menu 160 as the resource has them, ZoomBox included. Every
// item of a menu has a letter of its own: Status Bar takes B, as Standard
// has S.
ClassicMenu ToolbarsResource()
{
    return {Item(ID_BAR_STANDARD, "&Standard"), Item(ID_BAR_WINDOW, "&Window Bar"),
            Item(ID_BAR_DIAGRAM, "&Diagram area"), Item(ID_BAR_VANTOR, "&vantor Bar"),
            Item(ID_VIEW_ZOOMBOX, "&ZoomBox"), Separator(), Item(ID_VIEW_STATUS_BAR, "Status &Bar")};
}

// The items of menu 206 as the resource has them.
ClassicMenu NewResource()
{
    return {Item(ID_PACK1_ONLINE, "Pack&1 Online..."), Item(ID_PACK2_ONLINE, "Pack&2 Online..."),
            Item(ID_PACK3_ONLINE, "Pack&3 Online..."), Separator(), Item(ID_DIAGRAM_MENU, "&Diagram"),
            Separator(), Item(ID_NEW_VANTOR_PARAMETER, "&vantor parameter")};
}

// Sub-items are searched before the item itself is tested, and items with id 0 are never erased.
// The result is true when anything was removed at any depth, which tells PruneMenuBar whether
// separators need tidying.
bool RemoveIds(ClassicMenu& menu, const std::vector<UINT>& ids)
{
    bool removed = false;
    for (auto it = menu.begin(); it != menu.end();) {
        if (!it->items.empty())
            removed |= RemoveIds(it->items, ids);
        // erase hands back the next item, so the loop advances only when nothing was erased.
        if (it->id != 0 && std::find(ids.begin(), ids.end(), it->id) != ids.end()) {
            it = menu.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

// No separator at either end of a popup, none after another.
void TidySeparators(ClassicMenu& menu)
{
    // Builds a new list: a separator is dropped when nothing has been kept yet or when the last
    // kept item is a separator, then trailing separators are popped. [Sep, A, Sep, Sep, B, Sep]
    // becomes [A, Sep, B].
    ClassicMenu tidy;
    for (ClassicMenuItem& item : menu) {
        // Sub-popups are tidied before their owner is moved into the new list.
        if (!item.items.empty())
            TidySeparators(item.items);
        if (item.IsSeparator() && (tidy.empty() || tidy.back().IsSeparator()))
            continue;
        tidy.push_back(std::move(item));
    }
    while (!tidy.empty() && tidy.back().IsSeparator())
        tidy.pop_back();
    menu = std::move(tidy);
}

// Sets the image on every item with this id at any depth, not just on the first match.
void SetImage(ClassicMenu& menu, UINT id, UINT image)
{
    for (ClassicMenuItem& item : menu) {
        if (item.id == id)
            item.image = image;
        SetImage(item.items, id, image);
    }
}

void AddItems(QMenu& menu, const ClassicMenu& items, const std::function<void(UINT)>& run);

QAction* AddItem(QMenu& menu, const ClassicMenuItem& item, const std::function<void(UINT)>& run)
{
    if (item.IsSeparator())
        return menu.addSeparator();
    if (!item.items.empty()) {
        QMenu* sub = menu.addMenu(item.text);
        AddItems(*sub, item.items, run);
        return sub->menuAction();
    }
    // "Text\tKey": the menu shows the key; the key itself is the main
    // window's accelerator (Accelerators), not the item's, so it works from
    // every window of the program and by the rule of the moment, not by the
    // state the item had when its menu last opened.
    QAction* a = menu.addAction(item.text);
    // The stored part keeps the tab itself, so for "&Open...<tab>Ctrl+O" it is "<tab>Ctrl+O",
    // ready for UpdateItems to append.
    const qsizetype tab = item.text.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        a->setProperty(KeyTextProperty, item.text.mid(tab));
    // The command id rides in the action's data; UpdateItems reads it back and skips actions whose
    // id is 0.
    a->setData(int(item.id));
    if (item.image)
        a->setIcon(kv::classic::MenuImage(item.image));
    // Fill passes no runner, so its actions trigger nothing here; FillMenuBar's runner receives
    // the id captured at build time.
    if (run)
        QObject::connect(a, &QAction::triggered, a, [run, id = item.id] { run(id); });
    return a;
}

void AddItems(QMenu& menu, const ClassicMenu& items, const std::function<void(UINT)>& run)
{
    for (const ClassicMenuItem& item : items)
        AddItem(menu, item, run);
}

} // namespace

// Every item has a letter of its own in its popup: a letter that two items
// share only moves between them, and the key chooses neither.
ClassicMenu MenuBar()
{
    return {
        Popup("&File",
              {Popup("&New", NewMenu()), Item(ID_FILE_OPEN, "&Open...\tCtrl+O"), Item(ID_FILE_CLOSE, "&Close"),
               Item(ID_FILE_SAVE, "&Save\tCtrl+S"), Item(ID_FILE_SAVE_AS, "Save &As..."),
               Item(ID_FILE_SAVE_ALL, "Sa&ve All"), Item(ID_FILE_CLOSE_ALL, "Close A&ll"),
               Item(ID_FILE_CLOSE_ALL_NO_SAVE, "Close All &without Save"), Separator(),
               Item(ID_FILE_EXPORT_PACK, "&Export Pack...\tCtrl+E"), Separator(),
               Item(ID_READ_ONLINE_DATA, "&Read Online Data...\tCtrl+L"),
               Item(ID_START_RECORDING, "S&tart Recording..."), Item(ID_CLOSE_RECORDING, "Close Recordin&g"),
               Item(ID_SAVE_ONLINE_DATA_AS, "Save Onl&ine Data As..."), Separator(),
               Item(ID_FILE_PRINT, "&Print...\tCtrl+P"), Item(ID_FILE_PRINT_SETUP, "Print Set&up..."),
               Item(ID_FILE_SEND_MAIL, "Sen&d..."), Separator(), Item(ID_DONT_SAVE_PACKS, "Don't Save Pack &Files"),
               Separator(), Item(ID_APP_EXIT, "E&xit")}),
        Popup("&View",
              {Popup("&Toolbars", ToolbarsResource()), Item(ID_VIEW_STATUS_BAR, "&Status Bar"), Separator(),
               Item(ID_INFO_PACK1, "Info Pack&1"), Item(ID_INFO_PACK1 + 1, "Info Pack&2"),
               Item(ID_INFO_PACK1 + 2, "Info Pack&3"), Item(ID_INFO_CELL, "Info &Cell"),
               Item(ID_PACK_INFO_TIME_SEC, "T&ime as sec"), Separator(), Item(ID_INFO_CURSOR, "C&ursor Info"),
               Item(ID_INFO_MENU1, "Menu Cu&rsor Info"), Item(ID_CURSOR_TIME_SEC, "Time &as sec"),
               Separator(), Item(ID_INFO_ONLINE, "&Online Info"), Item(ID_INFO_MENU2, "Menu O&nline Info"),
               Item(ID_TERMINAL_MODE2, "Ter&minalMode"), Separator(), Item(ID_OPTIONS, "O&ptions...")}),
        Popup("&Device",
              {Item(ID_CONNECT, "&Connect"), Item(ID_DISCONNECT, "&Disconnect"),
               Item(ID_PORT_PROPERTIES, "Port &Properties..."), Separator(),
               Item(ID_DEVICE_IDENTIFICATION, "&Identification"), Item(ID_SET_DATE_TIME, "Set Date and &Time"),
               Item(ID_SET_DATE, "Set D&ate"), Item(ID_SET_TIME, "Set Ti&me"), Separator(),
               Item(ID_READOUT_ASCII, "Read &out ASCII"), Item(ID_READOUT_SHORT, "Read out S&HORT"),
               Item(ID_VANTOR_PROPERTIES, "P&roperties..."), Item(ID_VANTOR_DEFAULT, "Set to defau&lt"),
               Item(ID_ERASE_LOG, "&Erase Logdata"), Separator(), Item(ID_BALANCER_DEFAULT, "&Balancer default"),
               Item(ID_BALANCER_EXIT, "Balancer e&xit"), Separator(), Item(ID_READ_CONFIG, "Read Confi&guration"),
               Item(ID_WRITE_CONFIG, "&Write Configuration"), Item(ID_RESET_CONFIG, "Re&set Configuration"),
               Item(ID_READ_DATE_TIME, "Read Date a&nd Time"), Item(ID_TRICKLE, "Tric&kle"), Separator(),
               Item(ID_FIRMWARE_UPDATE, "&Firmware-Update..."), Item(ID_CHECK_FOR_UPDATES, "Check for &Updates...")}),
        Popup("D&iagram",
              {Popup("Graph &Selection", PerPack(ID_GRAPH_SELECTION1, "...")),
               Popup("Graph Desig&n", PerPack(ID_GRAPH_DESIGN1, "...", 8)),
               Popup("Automatic &Window", PerPack(ID_AUTO_WINDOW1, "")), Separator(),
               Item(ID_DIAGRAM_FIT_ALL, "Fi&t all"), Item(ID_RANGE_A, "Range &A"), Item(ID_RANGE_A + 1, "Range &B"),
               Item(ID_RANGE_A + 2, "Range &C"), Item(ID_RANGE_A + 3, "Range &D"), Item(ID_RANGE_A + 4, "Range &E"),
               Item(ID_RANGE_A + 5, "Range &F"), Item(ID_DIAGRAM_PROPERTIES, "&Properties..."), Separator(),
               Item(ID_MENU_ZOOM_IN, "Zoom &in"), Item(ID_MENU_ZOOM_OUT, "Zoom &out"), Item(ID_MENU_ZOOM, "&Zoom"),
               Item(ID_VIEW_ZOOMBOX, "&ZoomBox"), Separator(), Item(ID_GRID_TIME, "Grid T&ime"),
               Item(ID_GRID_VOLTAGE, "Grid &Voltage"), Item(ID_GRID_CURRENT, "Grid C&urrent"),
               Item(ID_GRID_CELL, "Grid Ce&ll"), Separator(), Item(ID_COLORS_GRAPH, "&Graph Colors..."),
               Item(ID_COLORS_CELL, "Cell Colo&rs..."), Item(ID_PENSIZE_GRAPH, "Grap&h Pen Size..."),
               Item(ID_PENSIZE_CELL, "Cell Pen Si&ze..."), Item(ID_UCELL_LEVEL, "Thresh&old voltage cell..."),
               Item(ID_GRAPH_DRAW_MODE, "Draw &mode")}),
        Popup("&Window",
              {Item(ID_WINDOW_NEW, "&New Window"), Item(ID_NEW_LIST_WINDOW, "New &List Window"),
               Item(ID_WINDOW_CASCADE, "&Cascade"), Item(ID_WINDOW_TILE_HORZ, "Tile &Horizontally"),
               Item(ID_WINDOW_TILE_VERT, "Tile &Vertically"), Item(ID_WINDOW_MANAGER, "&Windows...")}),
        Popup("&Help", {Item(ID_APP_ABOUT, "&About Tessarin...")}),
    };
}

// Applies the graph window image to New Window, then drops the zoom items everywhere and, when
// adminMode is false, Save Online Data As. In Diagram, removing Zoom in through ZoomBox leaves the
// separators before and after them adjacent, and TidySeparators merges them into one. When nothing
// is removed, nothing is tidied.
void PruneMenuBar(ClassicMenu& menu, bool adminMode)
{
    SetImage(menu, ID_WINDOW_NEW, IDB_MENU_GRAPH_WINDOW);
    std::vector<UINT> gone = {ID_VIEW_ZOOMBOX, ID_MENU_ZOOM_IN, ID_MENU_ZOOM_OUT, ID_MENU_ZOOM};
    if (!adminMode)
        gone.push_back(ID_SAVE_ONLINE_DATA_AS);
    if (RemoveIds(menu, gone))
        TidySeparators(menu);
}

// The Toolbars popup minus ZoomBox; its separator before Status Bar stays because items remain on
// both sides of it.
ClassicMenu ToolbarsMenu()
{
    ClassicMenu menu = ToolbarsResource();
    RemoveIds(menu, {ID_VIEW_ZOOMBOX});
    return menu;
}

// Trace: [Pack1, Pack2, Pack3, Sep, Diagram, Sep, vantor] loses Diagram, which leaves two
// separators in a row. Removing the first separator then leaves [Pack1, Pack2, Pack3, Sep,
// vantor].
ClassicMenu NewMenu()
{
    ClassicMenu menu = NewResource();
    auto it = std::find_if(menu.begin(), menu.end(), [](const ClassicMenuItem& i) { return i.id == ID_DIAGRAM_MENU; });
    if (it != menu.end())
        menu.erase(it);
    it = std::find_if(menu.begin(), menu.end(), [](const ClassicMenuItem& i) { return i.IsSeparator(); });
    if (it != menu.end())
        menu.erase(it);
    return menu;
}

ClassicMenu NewWindowMenu()
{
    return {Item(ID_WINDOW_NEW, "&New Graph Window", IDB_MENU_GRAPH_WINDOW),
            Item(ID_NEW_LIST_WINDOW, "New &List Window", IDB_MENU_LIST_WINDOW)};
}

// Returns the indices of the windows to list, at most MaxListedWindows counting from 0. When the
// active window lies beyond the limit, it replaces the last listed one, so the active window stays
// listed. With count 0 nothing is listed.
std::vector<int> ListedWindows(int count, int active)
{
    std::vector<int> listed;
    for (int i = 0; i < count && i < MaxListedWindows; ++i)
        listed.push_back(i);
    if (active >= MaxListedWindows && active < count)
        listed.back() = active;
    return listed;
}

// Depth-first search of the whole tree; a popup's or separator's id 0 only matches when 0 itself
// is asked for.
bool Contains(const ClassicMenu& menu, UINT id)
{
    for (const ClassicMenuItem& item : menu)
        if (item.id == id || Contains(item.items, id))
            return true;
    return false;
}

// Keys come from the text after the tab, e.g. "Ctrl+O" from "&Open...<tab>Ctrl+O", parsed by
// QKeySequence. Items without a tab or with id 0 yield none, and sub-popups are walked so nested
// items count.
std::vector<Accelerator> Accelerators(const ClassicMenu& menu)
{
    std::vector<Accelerator> keys;
    for (const ClassicMenuItem& item : menu) {
        const qsizetype tab = item.text.indexOf(QLatin1Char('\t'));
        if (item.id != 0 && tab >= 0)
            keys.push_back({QKeySequence(item.text.mid(tab + 1)), item.id});
        for (const Accelerator& k : Accelerators(item.items))
            keys.push_back(k);
    }
    return keys;
}

// Returns the top-level ids only, in order, with separators and popups included as 0; sub-items
// are not visited.
std::vector<UINT> Ids(const ClassicMenu& menu)
{
    std::vector<UINT> ids;
    for (const ClassicMenuItem& item : menu)
        ids.push_back(item.id);
    return ids;
}

void Fill(QMenu& menu, const ClassicMenu& items)
{
    AddItems(menu, items, nullptr);
}

// Only the menu's own actions are updated; a sub-menu's actions wait for that sub-menu's own
// aboutToShow.
void UpdateItems(QMenu& menu, const std::function<void(CCmdUI&)>& update)
{
    for (QAction* a : menu.actions()) {
        const UINT id = UINT(a->data().toInt());
        if (a->isSeparator() || a->menu() || id == 0)
            continue;
        // The callback fills ui. The enabled state is applied every time, while the check and the
        // text change the action only when the callback flagged them.
        CCmdUI ui(id, true);
        update(ui);
        a->setEnabled(ui.m_enabled);
        if (ui.m_checkChanged) {
            // An item becomes checkable only once a handler sets its check, so items never touched
            // stay plain.
            a->setCheckable(true);
            a->setChecked(ui.m_check != 0);
        }
        if (ui.m_textChanged) {
            // A text that names no key keeps the item's.
            QString text = QString::fromStdString(ui.m_text);
            if (!text.contains(QLatin1Char('\t')))
                text += a->property(KeyTextProperty).toString();
            a->setText(text);
        }
    }
}

void FillMenuBar(QMenuBar& bar, const ClassicMenu& menu, const std::function<void(CCmdUI&)>& update,
                 const std::function<void(UINT)>& run)
{
    // Each top-level item becomes one bar menu built from its sub-items; the top-level item's own
    // id is not used.
    for (const ClassicMenuItem& popup : menu) {
        QMenu* m = bar.addMenu(popup.text);
        AddItems(*m, popup.items, run);
        // Every popup below, the sub-menus too, shows its states as it opens.
        std::vector<QMenu*> menus = {m};
        // findChildren searches recursively by default, so popups nested several levels deep also
        // get their own update hook.
        for (QMenu* sub : m->findChildren<QMenu*>())
            menus.push_back(sub);
        for (QMenu* each : menus)
            QObject::connect(each, &QMenu::aboutToShow, each, [each, update] { UpdateItems(*each, update); });
    }
}

} // namespace ClassicMenus
