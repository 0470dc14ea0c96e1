/*
 * Builds the application's menus as plain trees of entries (items with a command id, separators,
 * popups) in English and German, plus the main keyboard accelerator table. FindMenuResource hands
 * out menus by resource id from a map built once on its first call, so the pointers it returns
 * stay valid for the rest of the program. The small builders I, S and P make the three kinds of
 * entry, and MainMenu, ListViewMenu and ListContextMenu put them together. MenuCommandIds flattens
 * a tree back into its command ids.
 */
#include "LegacyMenuResources.h"

#include <map>

namespace legacy {

namespace {

// An item entry carries a command id and no children of its own.
TMenuEntry I(const char* text, UINT id)
{
    return {TMenuEntry::Item, text, id, {}};
}

// A separator has empty text and id 0, so it never matches a command.
TMenuEntry S()
{
    return {TMenuEntry::Separator, std::string(), 0, {}};
}

// A popup carries id 0; only its children run commands, and the child list is moved in rather than
// copied.
TMenuEntry P(const char* text, std::vector<TMenuEntry> entries)
{
    return {TMenuEntry::Popup, text, 0, std::move(entries)};
}

// Fit, ranges A to F, Properties of one pack's default graph design.
TMenuEntry DesignPack(const char* text, UINT fit, UINT rangeF, UINT properties, bool german)
{
    // The ids come from the arguments. For pack 1 (11900, 11906, 11907) they are Fit 11900, ranges
    // A to E 11901 to 11905, range F 11906 and Properties 11907.
    std::vector<TMenuEntry> e{I(german ? "An&passen" : "Fi&t", fit)};
    const char* const ranges[6] = {"&A", "&B", "&C", "&D", "&E", "&F"};
    // Only A to E follow on from fit. For pack 2, fit 11910 gives 11911 to 11915, while F is
    // passed in as 11917, so 11916 is skipped.
    for (int r = 0; r < 5; ++r)
        e.push_back(I((std::string(german ? "Bereich" : "Range") + ranges[r]).c_str(), fit + 1 + UINT(r)));
    e.push_back(I((std::string(german ? "Bereich" : "Range") + ranges[5]).c_str(), rangeF));
    e.push_back(S());
    e.push_back(I(german ? "E&igenschaften..." : "&Properties...", properties));
    return P(text, e);
}

// Every item that can be chosen has a letter of its own in its popup.
TMenuResource MainMenu(bool g)
{
    // The English and German text of each entry are written side by side, and g picks one. Both
    // languages therefore share the same ids and structure.
    auto t = [g](const char* english, const char* german) { return g ? german : english; };
    TMenuResource m;
    // The text after a tab is only shown next to the item. The keys that actually run commands
    // come from MainAccelerators, and Alt+F4 is not among them.
    m.push_back(P(t("&File", "&Datei"),
                  {I(t("&Open Pack File...\tCtrl+O", "Akku-Datei &öffnen...\tStrg+O"), 11851),
                   S(),
                   P(t("Save Pac&ks as...", "&Akkus speichern unter..."),
                     {I(t("Save Pack&1 Online Data as...", "Online-Daten Akku&1 speichern unter..."), 11861),
                      I(t("Save Pack&2 Online Data as...", "Online-Daten Akku&2 speichern unter..."), 11862),
                      I(t("Save Pack&3 Online Data as...", "Online-Daten Akku&3 speichern unter..."), 11863)}),
                   I(t("Save active Online Graph &Window as...", "Aktives Diagramm&fenster speichern unter..."), 11852),
                   I(t("&Save active Online Graph Window\tCtrl+S", "Aktives Diagrammfenster &speichern\tStrg+S"), 24333),
                   S(),
                   I(t("&Read Original Data from File...\tCtrl+L", "Original Daten aus Datei &lesen...\tStrg+L"), 11853),
                   I(t("S&ave Original Data to File...", "Original Daten in Datei sch&reiben..."), 11854),
                   I(t("&Close Original Data File", "Original Datei s&chließen"), 11855),
                   S(),
                   I(t("Print Pre&view...", "Druck&vorschau..."), 24340),
                   I(t("&Print...\tCtrl+P", "&Drucken...\tStrg+P"), 24337),
                   I(t("Print Set&up...", "Drucker&einrichtung..."), 24338),
                   S(),
                   P(t("&Export", "E&xportieren"),
                     {I(t("Export Pack&1", "Akku&1 exportieren"), 11864), I(t("Export Pack&2", "Akku&2 exportieren"), 11865),
                      I(t("Export Pack&3", "Akku&3 exportieren"), 11866), S(),
                      I(t("Export &File", "&Datei exportieren"), 11867), S(),
                      I(t("Export active &Window\tCtrl+E", "Aktives &Fenster exportieren\tStrg+E"), 11868)}),
                   S(),
                   I(t("E&xit\tAlt+F4", "&Beenden\tAlt+F4"), 24310)}));
    // There is one online item per pack, with consecutive ids 11871 to 11873.
    m.push_back(P(t("&Graphs", "Dia&gramme"),
                  {I(t("Pack&1 Online...", "Akku&1 Online..."), 11871), I(t("Pack&2 Online...", "Akku&2 Online..."), 11872),
                   I(t("Pack&3 Online...", "Akku&3 Online..."), 11873)}));
    m.push_back(P(t("&Info", "&Info"),
                  {I(t("Info Pack&1", "Info Akku&1"), 11881), I(t("Info Pack&2", "Info Akku&2"), 11882),
                   I(t("Info Pack&3", "Info Akku&3"), 11883), I(t("Info C&ells", "Info &Zellen"), 11884), S(),
                   I(t("&Cursor Info", "&Cursor Info"), 11885), S(), I(t("&Online Info", "&Online Info"), 11886)}));
    // These ranges work on the active window's design, unlike the default designs built by
    // DesignPack further down.
    const char* const range[6] = {"&A", "&B", "&C", "&D", "&E", "&F"};
    std::vector<TMenuEntry> design{I(t("Fi&t\tCtrl+A", "An&passen\tStrg+A"), 12611)};
    // For r = 2 this gives "Range&C\tCtrl+Shift+C" with id 12614. The ids 12612 to 12617 must stay
    // in step with the Ctrl+Shift loop in MainAccelerators.
    for (int r = 0; r < 6; ++r)
        design.push_back(I((std::string(t("Range", "Bereich")) + range[r] + t("\tCtrl+Shift+", "\tStrg+Umschalt+") + char('A' + r)).c_str(),
                           12612 + UINT(r)));
    design.push_back(S());
    design.push_back(I(t("&Properties...", "E&igenschaften..."), 12618));
    // The default Graph Design sub-popups pass each pack's fit, range-F and properties ids to
    // DesignPack.
    m.push_back(P(
        t("&Presets", "&Voreinstellungen"),
        {I(t("Automatic-Window Graph Pack&1", "Automatisches Diagrammfenster Akku&1"), 11891),
         I(t("Automatic-Window Graph Pack&2", "Automatisches Diagrammfenster Akku&2"), 11892),
         I(t("Automatic-Window Graph Pack&3", "Automatisches Diagrammfenster Akku&3"), 11893),
         S(),
         I(t("Gr&aph Selection Pack1 (default)...", "&Kurvenauswahl Akku1 (Vorgabe)..."), 11894),
         I(t("Grap&h Selection Pack2 (default)...", "K&urvenauswahl Akku2 (Vorgabe)..."), 11895),
         I(t("Graph Selectio&n Pack3 (default)...", "Kur&venauswahl Akku3 (Vorgabe)..."), 11896),
         S(),
         P(t("Graph &Design (default)", "Diagramm-&Design (Vorgabe)"),
           {DesignPack(t("Pack&1", "Akku&1"), 11900, 11906, 11907, g),
            DesignPack(t("Pack&2", "Akku&2"), 11910, 11917, 11918, g),
            DesignPack(t("Pack&3", "Akku&3"), 11920, 11926, 11927, g)}),
         P(t("G&raph Design", "Diag&ramm-Design"), design),
         S(),
         I(t("Graph Selection Diagram (default)...", "Kurvenauswahl Diagramm (Vorgabe)..."), 11931),
         S(),
         I(t("Voltag&e Limits Single Cells...", "Spannungsgrenzen E&inzelzellen..."), 11932),
         S(),
         I(t("&Interface...", "&Schnittstelle..."), 11933),
         I(t("&Colors Graph (default)...", "Diagramm-&Farben (Vorgabe)..."), 11934),
         I(t("Colors Cell &Voltage (default)...", "Farben &Zellenspannung (Vorgabe)..."), 11935),
         I(t("&Pensize Cell Voltage (default)...", "S&trichstärke Zellenspannung (Vorgabe)..."), 11936),
         S(),
         P(t("&Grid", "&Gitter"),
           {I(t("&Time-Axis", "&Zeitachse"), 11938), I(t("&Voltage-Axis", "&Spannungsachse"), 11939),
            I(t("&12-Bit Voltage-Axis", "&12-Bit-Spannungsachse"), 11940),
            I(t("&Cell-Voltage-Axis", "Ze&llenspannungsachse"), 11941), I(t("Current-Ax&is", "St&romachse"), 11942)}),
         S(),
         I(t("&Trickle", "&Erhaltungsladung"), 11943),
         S(),
         I(t("Graph Fast Draw &Mode...", "Schnellzeichen-&Modus..."), 11944),
         P(t("&Save", "S&peichern"),
           {I(t("&Auto Save", "&Automatisch speichern"), 11946),
            I(t("Do&n't Save Pack Files", "Akku-Dateien &nicht speichern"), 11947)}),
         P(t("&Online Info", "&Online Info"), {I(t("&TerminalMode", "&Terminalmodus"), 11952)}),
         S(),
         // The language items have no place of their own in the resource menu.
         P(t("&Language", "Spr&ache"), {I(t("&German", "&Deutsch"), 11949), I(t("&English", "&Englisch"), 11950)})}));
    // Connect, Disconnect and Properties use ids 11961 to 11963.
    m.push_back(P(t("&Connection", "V&erbindung"),
                  {I(t("&Connect", "&Verbinden"), 11961), I(t("&Disconnect", "&Trennen"), 11962), S(),
                   I(t("&Properties...", "&Eigenschaften..."), 11963)}));
    // For n running from 1 to 8, this builds "Menu Y&1-Axis" to "Menu Y&8-Axis" with ids 11981 to
    // 11988. Each single digit is made by char('0' + n).
    std::vector<TMenuEntry> axes;
    for (int n = 1; n <= 8; ++n)
        axes.push_back(I((std::string(t("Menu Y&", "Menü Y&")) + char('0' + n) + t("-Axis", "-Achse")).c_str(),
                         11980 + UINT(n)));
    // The popups for the pack info and cursor info menus each hold a "Time as sec" item, but the
    // two items have different ids (12202 and 12201).
    m.push_back(P(t("&RightMouseButton", "&Rechte Maustaste"),
                  {I(t("Menu &Top Text", "Menü o&berer Text"), 11971), I(t("Menu &Bottom Text", "Menü &unterer Text"), 11972),
                   I(t("Menu &Diagram Area", "Menü &Diagrammfläche"), 11973),
                   I(t("Menu T&ime Axis", "Menü &Zeitachse"), 11974),
                   P(t("Menu &Y-Axis", "Menü &Y-Achse"), axes),
                   P(t("Menu &Pack Info", "Menü &Akku Info"), {I(t("Time as &sec", "Zeit in &Sek"), 12202)}),
                   P(t("Menu &Cursor Info", "Menü &Cursor Info"), {I(t("Time as &sec", "Zeit in &Sek"), 12201)}),
                   P(t("Menu &Online Info", "Menü &Online Info"),
                     {I(t("C&lear All", "&Alles löschen"), 12512), I(t("Save &as...", "Speichern &unter..."), 12513),
                      I(t("&Font...", "&Schriftart..."), 12515), I(t("&TerminalMode", "&Terminalmodus"), 12516)})}));
    // Horizontal tiling is 24363 on Shift+F4, and vertical tiling is 24362 on Shift+F3. These
    // pairs match the accelerator table.
    m.push_back(P(t("&Window", "&Fenster"),
                  {I(t("&Cascade\tShift+F5", "Über&lappend\tUmschalt+F5"), 24361),
                   I(t("Tile &horizontal\tShift+F4", "&Untereinander\tUmschalt+F4"), 24363),
                   I(t("&Tile vertical\tShift+F3", "&Nebeneinander\tUmschalt+F3"), 24362),
                   I(t("Arrange &Icons", "&Symbole anordnen"), 24364), I(t("C&lose All", "Alle s&chließen"), 24365),
                   I(t("Add &View", "&Ansicht hinzufügen"), 24341), S(),
                   I(t("&Redraw Window\tF5", "Fenster neu &zeichnen\tF5"), 11990), S(),
                   I(t("&Statusbar", "S&tatusleiste"), 32040)}));
    // The Show items take the consecutive ids 12001 to 12010, and About is 2009.
    m.push_back(P(t("&Help", "&Hilfe"),
                  {I(t("&Help\tF1", "&Hilfe\tF1"), 2001), I(t("&What's This?\tShift+F1", "Direk&thilfe\tUmschalt+F1"), 2002), S(),
                   I(t("Show &normal", "&Normal anzeigen"), 12001), S(),
                   I(t("Show Top/&Bottom Text", "&Oberen/unteren Text zeigen"), 12002),
                   I(t("Show &Diagram Area", "&Diagrammfläche zeigen"), 12003),
                   I(t("Show &Time Axis", "&Zeitachse zeigen"), 12004),
                   I(t("Show &Voltage Axis", "&Spannungsachse zeigen"), 12005),
                   I(t("Show C&urrent Axis", "St&romachse zeigen"), 12006),
                   I(t("Show Ca&pacity Axis", "&Kapazitätsachse zeigen"), 12007),
                   I(t("Show &Energy Axis", "&Energieachse zeigen"), 12008),
                   I(t("Show Te&mperature Axis", "Te&mperaturachse zeigen"), 12009),
                   I(t("Show &Cell Voltage Axis", "Ze&llenspannungsachse zeigen"), 12010), S(),
                   I(t("&About...", "&Info über..."), 2009)}));
    return m;
}

// The list view's menu is a single Edit popup, which is meant to be merged into the main menu bar
// as the view's own menu.
TMenuResource ListViewMenu(bool g)
{
    auto t = [g](const char* english, const char* german) { return g ? german : english; };
    return {P(t("&Edit", "&Bearbeiten"),
              {I(t("&Undo\tAlt+BkSp", "&Rückgängig\tAlt+Rücktaste"), 24321), S(),
               I(t("Cu&t\tShift+Del", "&Ausschneiden\tUmschalt+Entf"), 24322),
               I(t("&Copy\tCtrl+Ins", "&Kopieren\tStrg+Einfg"), 24323),
               I(t("&Paste\tShift+Ins", "&Einfügen\tUmschalt+Einfg"), 24324), S(),
               I(t("&Delete\tDel", "&Löschen\tEntf"), 24325), I(t("&Add Item...", "Eintrag &hinzufügen..."), 24327),
               I(t("&Edit Item...\tEnter", "Eintrag &bearbeiten...\tEingabe"), 24328),
               I(t("C&lear All\tCtrl+Del", "Alles l&öschen\tStrg+Entf"), 24326)})};
}

// The context menu is a flat list with no popup around it, and it exists only in English. Its
// entries are therefore top-level items.
TMenuResource ListContextMenu()
{
    return {I("&Delete", 24325),     I("&Edit Item...", 24328), I("Clear &All", 24326), S(),
            I("Save &as...", 24333), I("Sc&roll", 12401),       I("Format&1", 12402),   I("Format&2", 12403),
            I("&Font...", 12404),    I("&Refresh", 12405)};
}

// The walk is depth first, in the order the entries appear. Separators add nothing, popups add
// only their descendants, and an id that appears twice is kept twice.
void Collect(const TMenuResource& menu, std::vector<UINT>& ids)
{
    for (const TMenuEntry& e : menu) {
        if (e.kind == TMenuEntry::Item)
            ids.push_back(e.id);
        else if (e.kind == TMenuEntry::Popup)
            Collect(e.entries, ids);
    }
}

} // namespace

// An unknown id returns null. MENU_INFO_VIEW instead returns a pointer to an empty list, so
// callers can tell "no entries" apart from "no such menu".
const TMenuResource* FindMenuResource(int id)
{
    // A function-local static, so all six menus are built once on the first lookup, and C++
    // initialises it only once even across threads.
    static const std::map<int, TMenuResource> menus = {
        {MENU_MAIN, MainMenu(false)},
        {MENU_MAIN_GERMAN, MainMenu(true)},
        {MENU_LIST_VIEW, ListViewMenu(false)},
        {MENU_LIST_VIEW_GERMAN, ListViewMenu(true)},
        {MENU_INFO_VIEW, TMenuResource()},
        {MENU_LIST_CONTEXT, ListContextMenu()},
    };
    auto it = menus.find(id);
    // The pointer refers into the static map and is never invalidated.
    return it == menus.end() ? nullptr : &it->second;
}

const std::vector<TAccelerator>& MainAccelerators()
{
    // The immediately invoked lambda fills the table once; later calls return the same vector.
    static const std::vector<TAccelerator> table = [] {
        std::vector<TAccelerator> t = {
            {QKeySequence(Qt::CTRL | Qt::Key_O), 11851},    {QKeySequence(Qt::CTRL | Qt::Key_S), 24333},
            {QKeySequence(Qt::CTRL | Qt::Key_L), 11853},    {QKeySequence(Qt::CTRL | Qt::Key_P), 24337},
            {QKeySequence(Qt::CTRL | Qt::Key_E), 11868},    {QKeySequence(Qt::CTRL | Qt::Key_A), 12611},
            {QKeySequence(Qt::SHIFT | Qt::Key_F5), 24361},  {QKeySequence(Qt::SHIFT | Qt::Key_F4), 24363},
            {QKeySequence(Qt::SHIFT | Qt::Key_F3), 24362},  {QKeySequence(Qt::Key_F5), 11990},
            {QKeySequence(Qt::SHIFT | Qt::Key_Delete), 24322}, {QKeySequence(Qt::CTRL | Qt::Key_Insert), 24323},
            {QKeySequence(Qt::SHIFT | Qt::Key_Insert), 24324}, {QKeySequence(Qt::CTRL | Qt::Key_Delete), 24326},
            {QKeySequence(Qt::ALT | Qt::Key_Backspace), 24321}, {QKeySequence(Qt::Key_F3), 24353},
        };
        // Qt::Key_A to Qt::Key_F are consecutive key codes, so r from 0 to 5 binds Ctrl+Shift+A to
        // F to 12612 to 12617. These are the same ids and keys shown in the Graph Design popup.
        for (int r = 0; r < 6; ++r)
            t.push_back({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key(Qt::Key_A + r)), 12612 + UINT(r)});
        return t;
    }();
    return table;
}

// Returns the command ids of the menu's items, in menu order. An empty menu yields an empty
// vector.
std::vector<UINT> MenuCommandIds(const TMenuResource& menu)
{
    std::vector<UINT> ids;
    Collect(menu, ids);
    return ids;
}

} // namespace legacy
