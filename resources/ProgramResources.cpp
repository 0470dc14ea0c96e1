/*
 * Builds the program's string tables from fixed English and German entry arrays plus the document
 * strings of templates 130–144, whose "%s" is filled with the program's file-type word.
 * InstallProgramResources registers the framework texts first. It then registers either the legacy
 * strings alone or the full set of shared tables, followed by the generated document strings and
 * the all-files filter 151. DocumentString fills one document string on demand from the same
 * array, so a looked-up string matches the registered one.
 */
#include "ProgramResources.h"
#include "ClassicStrings.h"
#include "CommandStrings.h"
#include "DialogStrings.h"
#include "FirmwareStrings.h"
#include "ParameterStrings.h"
#include "ShellFrameStrings.h"
#include "ProgramPictures.h"
#include "LegacyStrings.h"
#include "ViewStrings.h"
#include "Strings.h"
#include "UpdateStrings.h"
#include "WinTypes.h"
#include <deque>
#include <vector>

namespace kv::resources {

namespace {

// Texts of the window library shared by every program.
const StringEntry FrameworkStrings[] = {
    {AFX_IDS_OPENFILE, "Open", "Öffnen"},
    {AFX_IDS_SAVEFILE, "Save As", "Speichern unter"},
    {AFX_IDS_ALLFILTER, "All Files (*.*)", "Alle Dateien (*.*)"},
    {AFX_IDS_UNTITLED, "Untitled", "Unbenannt"},
    {AFX_IDP_ASK_TO_SAVE, "Save changes to %1?", "Änderungen in %1 speichern?"},
    {AFX_IDP_INVALID_FILENAME, "The file name is empty or made of blanks only.\nPlease enter a name.",
     "Der Dateiname ist leer oder besteht nur aus Leerzeichen.\nBitte geben Sie einen Namen ein."},
    {AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to open document.", "Das Dokument konnte nicht geöffnet werden."},
    {AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document.", "Das Dokument konnte nicht gespeichert werden."},
    {61707, "System registry entries have been removed and the INI file (if any) was deleted.",
     "Die Einträge in der Registrierung wurden entfernt und die INI-Datei (falls vorhanden) wurde gelöscht."},
    {61708, "Not all of the system registry entries (or INI file) were removed.",
     "Nicht alle Einträge in der Registrierung (oder die INI-Datei) wurden entfernt."},
};

// Texts of Corvane and Tessarin.
const StringEntry ShellStrings[] = {
    {100, "OLE initialization failed.  Make sure that the OLE libraries are the correct version.",
     "OLE-Initialisierung fehlgeschlagen. Stellen Sie sicher, dass die OLE-Bibliotheken die richtige Version haben."},
    {149, "Pack Files (*.ak1;*.ak2;*.ak3;*.lad)", "Pack-Dateien (*.ak1;*.ak2;*.ak3;*.lad)"},
    {150, "All Pack Files (*.a?\?)", "Alle Pack-Dateien (*.a?\?)"},
    {152, "Firmware Files (*.zx2;*.zmx;*.dq3;*.val;*.m;*.l;*.xl;*.xxl)",
     "Firmware-Dateien (*.zx2;*.zmx;*.dq3;*.val;*.m;*.l;*.xl;*.xxl)"},
    {454, "waiting", "warten"},
    {462, "Not Connected", "Nicht verbunden"},
    {496, "%s already exists.\nDo you want to replace or append it?",
     "%s existiert bereits.\nMöchten Sie die Datei ersetzen oder anhängen?"},
    {497, "Confirm Save As", "Speichern unter bestätigen"},
    {1215, "&Pack Info: Time as second", "&Pack-Info: Zeit in Sekunden"},
    {1217, "&Cursor Info: Time as second", "&Cursor-Info: Zeit in Sekunden"},
    {1218, "&Display the full path in the title bar (Pack files only)",
     "&Vollständigen Pfad in der Titelleiste anzeigen (nur Pack-Dateien)"},
    {1219, "&Add Document Name to mainframe title", "Dokumentname im &Hauptfenstertitel anzeigen"},
    {1220, "&Don't Save Pack Files", "Pack-Dateien &nicht speichern"},
    {1221, "&Trickle", "&Erhaltungsladung"},
    {1224, "Ta&bbed documents (takes effect after you restart %s)",
     "Dokumente als &Registerkarten (wirksam nach Neustart von %s)"},
    {1225, "New vantor parameter", "Neue vantor-Parameter"},
    {1226, "Show this selection on startup", "Diese Auswahl beim Start anzeigen"},
    {1227, "Threshold voltage cell", "Schwellspannung Zelle"},
    {1228, "UCMin:", "UCMin:"},
    {1229, "mV", "mV"},
    {1230, "Graph Colors", "Kurvenfarben"},
    {1231, "Axis ", "Achse "},
    {1232, "Cell Colors", "Zellenfarben"},
    {1233, "Cell ", "Zelle "},
    {1234, "Attention", "Achtung"},
    {1235, "Minimum and maximum must be different!", "Minimum und Maximum müssen verschieden sein!"},
};

// One template's document string, kept as a single newline-separated text of seven fields; for
// template 130 they are "", "Pack1 ", "Pack1", "Pack1 Files (*.ak1)", ".ak1", "%s.Document.ak1"
// and "Pack1 File".
struct DocString {
    // DocumentString matches this id exactly, and InstallProgramResources reuses it as the
    // string-table id of the filled text.
    unsigned id;
    const char* fields; // "%s" stands for the program's file-type word
};

// Each id appears once, so DocumentString's first match is the only one; every text holds exactly
// one "%s", in its sixth field.
const DocString DocStrings[] = {
    {130, "\nPack1 \nPack1\nPack1 Files (*.ak1)\n.ak1\n%s.Document.ak1\nPack1 File"},
    {131, "\nPack2 \nPack2\nPack2 Files (*.ak2)\n.ak2\n%s.Document.ak2\nPack2 File"},
    {132, "\nPack3 \nPack3\nPack3 Files (*.ak3)\n.ak3\n%s.Document.ak3\nPack3 File"},
    {133, "\nCell \nCell\nCell Files (*.az?)\n.az_\n%s.Document.az_\nCell File"},
    {134, "Online Data\nOnline Data \nOnline Data\nOnline Data (*.lad)\n.lad\n%s.Document.lad\nOnline Data"},
    {135, "\nDiagram \nDiagram\nDiagram Files (*.dia)\n.dia\n%s.Document.dia\nDiagram File"},
    {136, "\nZelmark \nZelmark\nZelmark Firmware Files (*.zmx)\n.zmx\n%s.Document.zmx\nZelmark Firmware File"},
    {137, "\nZelmarkII \nZelmarkII\nZelmark II Firmware Files (*.zx2)\n.zx2\n%s.Document.zx2\nZelmark II Firmware File"},
    {138, "\nDovrinak3 \nDovrinak3\nDovrinak3 Firmware Files (*.dq3)\n.dq3\n%s.Document.dq3\nDovrinak3 Firmware File"},
    {139, "\nVantorVal \nvantor-value\nvantor-value Firmware Files (*.val)\n.val\n%s.Document.val\nvantor-value Firmware File"},
    {140, "\nVantor-m \nvantor-m\nvantor-m Firmware Files (*.m)\n.m\n%s.Document.m\nvantor-m Firmware File"},
    {141, "\nVantor-l \nvantor-l\nvantor-l Firmware Files (*.l)\n.l\n%s.Document.l\nvantor-l Firmware File"},
    {142, "\nVantor-xl \nvantor-xl\nvantor-xl Firmware Files (*.xl)\n.xl\n%s.Document.xl\nvantor-xl Firmware File"},
    {143, "\nVantor-xxl \nvantor-xxl\nvantor-xxl Firmware Files (*.xxl)\n.xxl\n%s.Document.xxl\nvantor-xxl Firmware File"},
    {144, "\nvantor-vpf \nvantor-soft\nValue Parameter Files (*.vpf)\n.vpf\n%s.Document.vpf\nValue Parameter File"},
};

// Replaces only the first "%s" with word. A pattern without one comes back unchanged, and an empty
// word just drops the two characters. With word "X", the sixth field "%s.Document.ak1" becomes
// "X.Document.ak1".
std::string Substitute(const char* pattern, const std::string& word)
{
    std::string s = pattern;
    std::size_t at = s.find("%s");
    if (at != std::string::npos)
        s.replace(at, 2, word);
    return s;
}

} // namespace

// A linear scan over the fifteen entries; an id outside 130–144 falls through to the empty string
// rather than failing.
std::string DocumentString(unsigned templateId, const ProgramVariant& program)
{
    for (const DocString& d : DocStrings)
        if (d.id == templateId)
            return Substitute(d.fields, program.FileTypePrefix());
    return std::string();
}

void InstallProgramResources(const ProgramVariant& program)
{
    // Registered before the branch, so programs on both paths get the framework texts.
    RegisterStringTable(FrameworkStrings);
    // This variant takes only the legacy strings besides the framework ones and returns here. It
    // gets none of the shared tables, pictures or parameter resources, no document strings and no
    // entry 151.
    if (program.IsTessarinFull()) {
        RegisterLegacyStrings();
        return;
    }
    // The shared tables and the program's pictures follow; none of these calls depends on the
    // generated texts below.
    RegisterFirmwareStrings();
    RegisterStringTable(ShellStrings);
    RegisterShellFrameStrings();
    RegisterUpdateStrings();
    RegisterViewStrings();
    RegisterClassicStrings();
    RegisterProgramPictures(program);
    RegisterParameterResources();
    RegisterDialogStrings();
    RegisterCommandStrings();

    // Texts that carry the program's words. The string table copies what it
    // registers, so they need to live only until then (a deque keeps the
    // addresses the entries point at).
    std::deque<std::string> texts;
    std::vector<StringEntry> entries;
    for (const DocString& d : DocStrings) {
        texts.push_back(Substitute(d.fields, program.FileTypePrefix()));
        // The third field is null, so a document string comes with no separate German text; both
        // languages get the filled text.
        entries.push_back({d.id, texts.back().c_str(), nullptr});
    }
    // Joins every extension the document strings name, from ak1 through vpf, into one filter.
    const std::string patterns = "(*.ak1;*.ak2;*.ak3;*.lad;*.zx2;*.zmx;*.dq3;*.val;*.m;*.l;*.xl;*.xxl;*.vpf)";
    // emplace_back returns a reference to the new element, and growing a deque at the back keeps
    // earlier elements in place, so allEnglish stays valid while allGerman is added.
    const std::string& allEnglish =
        texts.emplace_back(std::string("All ") + program.BrandFilesWord() + " " + patterns);
    const std::string& allGerman = texts.emplace_back(
        std::string("Alle ") + (program.IsTessarin() ? "Tessarin-Dateien " : "Korvath-Dateien ") + patterns);
    // The German brand word depends on IsTessarin, which is a different check from IsTessarinFull
    // above; the English one comes from BrandFilesWord.
    entries.push_back({151, allEnglish.c_str(), allGerman.c_str()});
    // Pointer and count are passed because entries is a runtime vector; texts and entries are
    // destroyed on return, after registration.
    RegisterStringTable(entries.data(), entries.size());
}

} // namespace kv::resources
