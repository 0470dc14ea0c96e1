// The main frame's ribbon: the File menu, the categories Home, Presets and
// View, the tab row and the quick access bar, and the rebuild of the Home
// category when the device kind changes.
#include "AkkuGraph.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "RibbonBarWidget.h"
#include "Settings.h"
#include "ShellCommandIds.h"
#include "ShellFrameStringIds.h"
#include "Strings.h"

using namespace kv::resources;

namespace {

// Each ribbon element takes its caption from a string resource; the id, the kind and the image
// index, which defaults to -1, are passed on unchanged.
CRibbonElement Element(UINT id, UINT textId, RibbonElementKind kind, int image = -1)
{
    return MakeRibbonElement(id, kv::LoadString(textId), kind, image);
}

// Menu entries and small buttons are plain Buttons with the default image, so every drop-down item
// below is built the same way.
CRibbonElement RibbonItem(UINT id, UINT textId)
{
    return Element(id, textId, RibbonElementKind::Button);
}

// True only while the DoNotSavePackFiles setting is 0. Any other value drops the Send Mail entry,
// the Save and Save All quick-access commands and the Close All menu.
bool SavingOffered()
{
    return DoNotSavePackFilesSetting.GetValue() == 0;
}

} // namespace

// Everything the ribbon holds is cleared first, so the build can run again without doubling
// categories, tab elements or quick-access commands. The categories are then added in the order
// Home, Presets, View, and the whole ribbon is laid out once at the end.
void CMainFrame::BuildRibbon()
{
    ribbon_.categories.clear();
    ribbon_.tabElements.clear();
    ribbon_.quickAccess.clear();
    ribbon_.mainCategory = CRibbonMainCategory();

    // The application button and its File menu.
    CRibbonApplicationButton& button = ribbon_.applicationButton;
    // The application button's image index follows the current application look.
    button.image = GetApplicationLook() == ID_APP_LOOK_WINDOWS_7 ? 116 : 112;
    button.keyTip = "f";
    button.toolTip = Text(IDS_FILE);
    button.width = button.height = 45;

    CRibbonMainCategory& main = ribbon_.mainCategory;
    main.name = Text(IDS_FILE);
    main.smallImages = 115;
    main.largeImages = 114;
    // items refers into ribbon_.mainCategory, so each push_back lands in the File menu directly.
    // push_back stores a copy, which is why every element below has its menu, key tips and
    // description set before it is pushed.
    std::vector<CRibbonElement>& items = main.elements;

    // New opens a menu of the three pack online commands and, after a separator, the new Vantor
    // parameter command.
    CRibbonElement newDoc = Element(ID_FILE_NEW, IDS_NEW, RibbonElementKind::LargeButton, 0);
    newDoc.description = Text(IDS_NEW_LABEL);
    newDoc.menu = {RibbonItem(ID_PACK1_ONLINE, IDS_PACK1_ONLINE), RibbonItem(ID_PACK2_ONLINE, IDS_PACK2_ONLINE),
                   RibbonItem(ID_PACK3_ONLINE, IDS_PACK3_ONLINE), MakeRibbonSeparator(),
                   RibbonItem(ID_NEW_VANTOR_PARAMETER, IDS_NEW_VANTOR_PARAMETER)};
    items.push_back(newDoc);
    items.push_back(Element(ID_FILE_OPEN, IDS_OPEN, RibbonElementKind::LargeButton, 1));
    items.push_back(Element(ID_FILE_SAVE, IDS_SAVE, RibbonElementKind::LargeButton, 2));

    // Save As, Save Online Data As and Print each pair a default command with a drop-down. keyTip
    // and menuKeyTip get different letters so that both parts can be reached from the keyboard.
    CRibbonElement saveAs = Element(ID_FILE_SAVE_AS, IDS_SAVE_AS, RibbonElementKind::LargeButton, 3);
    saveAs.keyTip = "a";
    saveAs.menuKeyTip = "h";
    saveAs.description = Text(IDS_SAVE_AS_LABEL);
    saveAs.defaultCommand = true;
    saveAs.menu = {RibbonItem(ID_FILE_EXPORT_PACK, IDS_EXPORT)};
    items.push_back(saveAs);

    CRibbonElement saveOnline = Element(ID_SAVE_ONLINE_DATA_AS, IDS_SAVE_ONLINE_AS, RibbonElementKind::LargeButton, 4);
    saveOnline.keyTip = "l";
    saveOnline.menuKeyTip = "d";
    saveOnline.description = Text(IDS_ONLINE_LABEL);
    saveOnline.defaultCommand = true;
    saveOnline.menu = {RibbonItem(ID_START_RECORDING, IDS_START_SAVE_ONLINE),
                       RibbonItem(ID_CLOSE_RECORDING, IDS_CLOSE_ONLINE)};
    items.push_back(saveOnline);
    items.push_back(MakeRibbonSeparator());

    CRibbonElement print = Element(ID_FILE_PRINT, IDS_PRINT, RibbonElementKind::LargeButton, 5);
    print.keyTip = "p";
    print.menuKeyTip = "w";
    print.description = Text(IDS_PRINT_LABEL);
    print.defaultCommand = true;
    print.menu = {RibbonItem(ID_FILE_PRINT_DIRECT, IDS_QUICK_PRINT), RibbonItem(ID_FILE_PRINT_PREVIEW, IDS_PRINT_PREVIEW),
                  RibbonItem(ID_FILE_PRINT_SETUP, IDS_PRINT_SETUP)};
    items.push_back(print);
    // Send Mail needs both the admin mode and the saving setting at 0.
    if (AdminMode && SavingOffered())
        items.push_back(Element(ID_FILE_SEND_MAIL, IDS_SEND_MAIL, RibbonElementKind::LargeButton, 6));
    items.push_back(Element(ID_APP_ABOUT, IDS_ABOUT, RibbonElementKind::LargeButton, 7));
    items.push_back(MakeRibbonSeparator());
    items.push_back(Element(ID_FILE_CLOSE, IDS_CLOSE, RibbonElementKind::LargeButton, 8));
    // The recent-files list gets its label and a width of 300 beside the File menu's items.
    main.recentLabel = Text(IDS_RECENT);
    main.recentWidth = 300;
    main.bottomButtons = {Element(ID_OPTIONS, IDS_OPTIONS, RibbonElementKind::Button, 9),
                          Element(ID_APP_EXIT, IDS_EXIT, RibbonElementKind::Button, 10)};

    // Home is built with creation 1, which BuildHomeCategory treats as the first build: no Vantor
    // or balancer panel is added and no layout pass runs there. The device-kind panel appears only
    // once RebuildHomeCategory passes 0.
    BuildHomeCategory(1);
    BuildPresetsCategory();
    BuildViewCategory();

    // The tab row: the style menu and the help button, both on the right.
    CRibbonElement style = MakeRibbonElement(0, Text(IDS_STYLE), RibbonElementKind::TextButton);
    style.toolTip = Text(IDS_STYLE_TOOLTIP);
    style.description = Text(IDS_STYLE_DESCRIPTION);
    style.rightAligned = true;
    style.menu = {RibbonItem(ID_APP_LOOK_OFFICE_BLUE, IDS_LOOK_BLUE), RibbonItem(ID_APP_LOOK_OFFICE_BLACK, IDS_LOOK_BLACK),
                  RibbonItem(ID_APP_LOOK_OFFICE_SILVER, IDS_LOOK_SILVER),
                  RibbonItem(ID_APP_LOOK_OFFICE_AQUA, IDS_LOOK_AQUA), RibbonItem(ID_APP_LOOK_WINDOWS_7, IDS_LOOK_WIN7)};
    ribbon_.tabElements.push_back(style);

    CRibbonElement help = MakeRibbonElement(ID_HELP_FINDER, "\na", RibbonElementKind::Button, 0);
    help.toolTip = Text(IDS_HELP);
    help.rightAligned = true;
    help.defaultCommand = true;
    help.menu = {RibbonItem(ID_HELP_FINDER, IDS_HELP_TOPICS), RibbonItem(ID_CHECK_FOR_UPDATES, IDS_CHECK_UPDATES),
                 RibbonItem(ID_APP_ABOUT, IDS_ABOUT_MENU)};
    ribbon_.tabElements.push_back(help);

    // The quick access bar offers saving only where pack files may be saved.
    ribbon_.quickAccess = {ID_FILE_NEW, ID_FILE_OPEN};
    // Example: with the setting at 0 the bar holds New, Open, Save, Save All and the four commands
    // below, eight in all; with any other value it holds six.
    if (SavingOffered())
        ribbon_.quickAccess.insert(ribbon_.quickAccess.end(), {ID_FILE_SAVE, ID_FILE_SAVE_ALL});
    ribbon_.quickAccess.insert(ribbon_.quickAccess.end(),
                               {ID_START_RECORDING, ID_CLOSE_RECORDING, ID_FILE_PRINT_DIRECT, ID_FILE_CLOSE_ALL});
    // Home, the first category added after the clear, is made active before the single layout
    // pass.
    ribbon_.SetActiveCategory(0);
    ribbon_.RecalcLayout();
}

// creation 0 marks a rebuild after the old Home category was removed; any other value is the first
// build from BuildRibbon.
void CMainFrame::BuildHomeCategory(int creation)
{
    const bool rebuild = creation == 0;
    CRibbonCategory& home = ribbon_.AddCategory(Text(IDS_HOME_CATEGORY), 110, 111, 0);
    // Only a fully shown ribbon brings the new Home category to the front; a
    // minimised one stays closed, but its Home category is complete.
    if (rebuild && !ribbon_.IsMinimized() && !ribbon_.IsHidden())
        ribbon_.SetActiveCategory(0);

    CRibbonPanel& connection = home.AddPanel(Text(IDS_CONNECTION), 7);
    connection.elements = {Element(ID_CONNECT, IDS_CONNECT, RibbonElementKind::LargeButton, 0),
                           Element(ID_DISCONNECT, IDS_DISCONNECT, RibbonElementKind::LargeButton, 1),
                           Element(ID_PORT_PROPERTIES, IDS_PROPERTIES, RibbonElementKind::LargeButton, 2)};
    CRibbonPanel& device = home.AddPanel(Text(IDS_DEVICE), 29);
    device.elements = {Element(ID_DEVICE_SELECTION, IDS_DEVICE_SELECTION, RibbonElementKind::LargeButton, 3)};
    // Only a rebuild adds a device panel, placed between Device and Tools. The kinds are tested in
    // order, so a speed controller gets the Vantor panel, a balancer gets the balancer panel, and
    // any other kind gets none.
    if (rebuild) {
        if (IsKindSpeedController())
            AddVantorPanel(home);
        else if (IsKindBalancer())
            AddBalancerPanel(home);
    }
    CRibbonPanel& tools = home.AddPanel(Text(IDS_TOOLS), 28);
    tools.elements = {Element(ID_FIRMWARE_UPDATE, IDS_FIRMWARE_UPDATE, RibbonElementKind::LargeButton, 4)};
    // At the first build BuildRibbon lays out the whole ribbon at its end. A rebuild runs on its
    // own and so lays it out here.
    if (rebuild)
        ribbon_.RecalcLayout();
}

// The date and time button runs ID_SET_DATE_TIME when pressed and repeats it as the first of its
// three menu entries. The properties button uses the same text and image index as the port's
// properties in the Connection panel.
void CMainFrame::AddVantorPanel(CRibbonCategory& category)
{
    CRibbonPanel& panel = category.AddPanel(Text(IDS_VANTOR_PANEL), 7);
    CRibbonElement dateTime = Element(ID_SET_DATE_TIME, IDS_DATE_TIME, RibbonElementKind::LargeButton, 9);
    dateTime.defaultCommand = true;
    dateTime.menu = {RibbonItem(ID_SET_DATE_TIME, IDS_SET_DATE_TIME), RibbonItem(ID_SET_DATE, IDS_SET_DATE),
                     RibbonItem(ID_SET_TIME, IDS_SET_TIME)};
    panel.elements = {Element(ID_READOUT_ASCII, IDS_READOUT_ASCII, RibbonElementKind::LargeButton, 5),
                      Element(ID_READOUT_SHORT, IDS_READOUT_SHORT, RibbonElementKind::LargeButton, 6),
                      Element(ID_VANTOR_DEFAULT, IDS_VANTOR_DEFAULT, RibbonElementKind::LargeButton, 7),
                      Element(ID_ERASE_LOG, IDS_ERASE_LOG, RibbonElementKind::LargeButton, 8),
                      dateTime,
                      Element(ID_DEVICE_IDENTIFICATION, IDS_DEVICE_IDENT, RibbonElementKind::LargeButton, 10),
                      MakeRibbonSeparator(),
                      Element(ID_VANTOR_PROPERTIES, IDS_PROPERTIES, RibbonElementKind::LargeButton, 2)};
}

void CMainFrame::AddBalancerPanel(CRibbonCategory& category)
{
    // The balancer commands are text buttons, and the panel is added without an image argument.
    CRibbonPanel& panel = category.AddPanel(Text(IDS_BALANCER_PANEL));
    panel.elements = {Element(ID_BALANCER_DEFAULT, IDS_BALANCER_DEFAULT, RibbonElementKind::TextButton),
                      Element(ID_BALANCER_EXIT, IDS_BALANCER_EXIT, RibbonElementKind::TextButton)};
}

void CMainFrame::BuildPresetsCategory()
{
    CRibbonCategory& presets = ribbon_.AddCategory(Text(IDS_PRESETS), 110, 111);
    CRibbonPanel& selection = presets.AddPanel(Text(IDS_GRAPH_SELECTION_PANEL));
    // The three selection buttons rely on consecutive command ids and string ids counted from
    // ID_GRAPH_SELECTION1 and IDS_GRAPH_SELECTION1.
    for (int k = 0; k < 3; ++k)
        selection.elements.push_back(
            Element(ID_GRAPH_SELECTION1 + UINT(k), IDS_GRAPH_SELECTION1 + UINT(k), RibbonElementKind::TextButton));

    CRibbonPanel& design = presets.AddPanel(Text(IDS_GRAPH_DESIGN_PANEL));
    const UINT designIds[3] = {ID_GRAPH_DESIGN1, ID_GRAPH_DESIGN2, ID_GRAPH_DESIGN3};
    for (int k = 0; k < 3; ++k) {
        // Fit, Range A to F and Properties of output k: 8 commands from 32878 + 8k.
        CRibbonElement e = Element(designIds[k], IDS_GRAPH_DESIGN1 + UINT(k), RibbonElementKind::TextButton);
        e.defaultCommand = true;
        // Example: for k = 2, Fit is ID_GRAPH_FIT1 + 16 and the ranges A to F are ID_GRAPH_FIT1 +
        // 17 to + 22, with texts IDS_RANGE_A to IDS_RANGE_A + 5. The last entry reuses the
        // output's design id, so the menu entry and the button run the same command.
        const UINT first = ID_GRAPH_FIT1 + UINT(8 * k);
        e.menu.push_back(RibbonItem(first, IDS_FIT));
        for (UINT r = 0; r < 6; ++r)
            e.menu.push_back(RibbonItem(first + 1 + r, IDS_RANGE_A + r));
        e.menu.push_back(RibbonItem(designIds[k], IDS_PROPERTIES_MENU));
        design.elements.push_back(e);
    }

    CRibbonPanel& colors = presets.AddPanel(Text(IDS_COLORS_PANEL));
    colors.elements = {Element(ID_COLORS_GRAPH, IDS_COLORS_GRAPH, RibbonElementKind::TextButton),
                       Element(ID_COLORS_CELL, IDS_COLORS_CELL, RibbonElementKind::TextButton)};
    CRibbonPanel& pens = presets.AddPanel(Text(IDS_PENSIZE_PANEL));
    pens.elements = {Element(ID_PENSIZE_GRAPH, IDS_PENSIZE_GRAPH, RibbonElementKind::TextButton),
                     Element(ID_PENSIZE_CELL, IDS_PENSIZE_CELL, RibbonElementKind::TextButton)};

    CRibbonPanel& grid = presets.AddPanel(Text(IDS_GRID));
    grid.elements = {Element(ID_GRID_TIME, IDS_GRID_TIME, RibbonElementKind::CheckBox),
                     Element(ID_GRID_VOLTAGE, IDS_GRID_VOLTAGE, RibbonElementKind::CheckBox),
                     Element(ID_GRID_CELL, IDS_GRID_CELL, RibbonElementKind::CheckBox),
                     Element(ID_GRID_CURRENT, IDS_GRID_CURRENT, RibbonElementKind::CheckBox)};
    // Like the style button, this one has id 0. Its six entries take consecutive ids from
    // ID_GRID_GAS and texts from IDS_GRID_GAS.
    CRibbonElement controllerAxes = Element(0, IDS_GRID_VANTOR, RibbonElementKind::TextButton);
    for (UINT i = 0; i < 6; ++i)
        controllerAxes.menu.push_back(RibbonItem(ID_GRID_GAS + i, IDS_GRID_GAS + i));
    grid.elements.push_back(controllerAxes);
}

void CMainFrame::BuildViewCategory()
{
    CRibbonCategory& view = ribbon_.AddCategory(Text(IDS_VIEW_CATEGORY), 110, 111);
    CRibbonPanel& autoWindow = view.AddPanel(Text(IDS_AUTO_WINDOW_PANEL));
    for (UINT k = 0; k < 3; ++k)
        autoWindow.elements.push_back(Element(ID_AUTO_WINDOW1 + k, IDS_AUTO_WINDOW1 + k, RibbonElementKind::CheckBox));

    std::string viewName;
    // A missing or empty resource string falls back to a fixed name, so the panel never gets an
    // empty caption.
    if (!kv::LoadString(IDS_VIEW_PANEL, viewName) || viewName.empty())
        viewName = "View\nv";
    CRibbonPanel& panes = view.AddPanel(viewName);
    // The six check boxes take consecutive command ids from ID_PANE_PACK1, while their texts come
    // from this table in the same order.
    const UINT paneTexts[6] = {IDS_PACK1_INFO, IDS_PACK2_INFO, IDS_PACK3_INFO,
                               IDS_CELL_INFO,  IDS_CURSOR_INFO, IDS_ONLINE_INFO};
    for (UINT i = 0; i < 6; ++i)
        panes.elements.push_back(Element(ID_PANE_PACK1 + i, paneTexts[i], RibbonElementKind::CheckBox));
    panes.elements.push_back(Element(ID_VIEW_STATUS_BAR, IDS_STATUS_BAR, RibbonElementKind::CheckBox));

    CRibbonPanel& area = view.AddPanel(Text(IDS_DIAGRAM_AREA));
    CRibbonElement design = Element(ID_GRAPH_PROPERTIES, IDS_GRAPH_DESIGN, RibbonElementKind::TextButton);
    design.menu.push_back(RibbonItem(ID_GRAPH_FIT_ALL, IDS_FIT_ALL));
    // This is the same Fit, Range A to F, Properties layout as each output's design menu in
    // Presets, here counted from ID_GRAPH_FIT_ALL.
    for (UINT r = 0; r < 6; ++r)
        design.menu.push_back(RibbonItem(ID_GRAPH_FIT_ALL + 1 + r, IDS_RANGE_A + r));
    design.menu.push_back(RibbonItem(ID_GRAPH_PROPERTIES, IDS_PROPERTIES_MENU));
    area.elements.push_back(design);

    CRibbonPanel& window = view.AddPanel(Text(IDS_WINDOW_PANEL));
    CRibbonElement newWindow = Element(ID_WINDOW_NEW, IDS_NEW_WINDOW, RibbonElementKind::LargeButton, 11);
    newWindow.defaultCommand = true;
    newWindow.menu = {RibbonItem(ID_WINDOW_NEW, IDS_NEW_GRAPH_WINDOW), RibbonItem(ID_NEW_LIST_WINDOW, IDS_NEW_LIST_WINDOW)};
    window.elements.push_back(newWindow);
    window.elements.push_back(Element(ID_WINDOW_CASCADE, IDS_CASCADE, RibbonElementKind::Button, 12));
    window.elements.push_back(Element(ID_WINDOW_TILE_HORZ, IDS_TILE_HORZ, RibbonElementKind::Button, 13));
    window.elements.push_back(Element(ID_WINDOW_TILE_VERT, IDS_TILE_VERT, RibbonElementKind::Button, 14));
    CRibbonElement closeAll = Element(ID_FILE_CLOSE_ALL, IDS_CLOSE_ALL, RibbonElementKind::LargeButton, 15);
    // With saving disallowed, Close All is a plain button; otherwise its menu adds closing without
    // saving.
    if (SavingOffered()) {
        closeAll.defaultCommand = true;
        closeAll.menu = {Element(ID_FILE_CLOSE_ALL, IDS_CLOSE_ALL, RibbonElementKind::Button),
                         RibbonItem(ID_FILE_CLOSE_ALL_NO_SAVE, IDS_CLOSE_ALL_NO_SAVE)};
    }
    window.elements.push_back(closeAll);
    window.elements.push_back(MakeRibbonSeparator());
    window.elements.push_back(Element(ID_WINDOW_REDRAW, IDS_REDRAW_WINDOW, RibbonElementKind::LargeButton, 16));
    window.elements.push_back(MakeRibbonSeparator());
    CRibbonElement windows = Element(ID_WINDOW_MANAGER, IDS_WINDOWS, RibbonElementKind::LargeButton, 17);
    windows.defaultCommand = true;
    windows.menu = {RibbonItem(ID_WINDOW_MANAGER, IDS_WINDOWS_DIALOG)};
    window.elements.push_back(windows);
}

// The category is found by its name as loaded from the string resource. The method returns false
// when the string is missing or empty or when no category has that name, and it recalculates the
// layout only after a removal.
bool CMainFrame::RemoveRibbonCategory(UINT stringId)
{
    std::string name;
    if (!kv::LoadString(stringId, name) || name.empty())
        return false;
    if (!ribbon_.RemoveCategory(RibbonCompareName(name)))
        return false;
    ribbon_.RecalcLayout();
    return true;
}

// Home is built again only when the old one was removed, so a failed lookup never leaves two Home
// categories.
void CMainFrame::RebuildHomeCategory()
{
    if (RemoveRibbonCategory(IDS_HOME_CATEGORY))
        BuildHomeCategory(0);
}
