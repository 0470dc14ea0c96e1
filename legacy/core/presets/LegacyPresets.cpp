/*
 * Reads the presets from the program's ini into process-wide variables and the caller's
 * AppPresets, clamping what it reads into range; for several keys the current value serves as the
 * default, so a missing key leaves it unchanged. ReadPresets ends by keeping a snapshot of every
 * preset in its written form. PresetTexts builds that form, and WritePresets compares it with the
 * snapshot, so only presets that changed since the read, or that the file lacks, are written, all
 * in one batch. The ini object and the snapshot are created on first use.
 */
#include "LegacyPresets.h"

#include "FieldScan.h"
#include "LegacyAxisTables.h"
#include "LegacyMessages.h"
#include "Profile.h"
#include "QtTranslations.h"
#include "Strings.h"

#include <QLocale>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace legacy {

std::string PackPath;
std::string LadPath;
int32_t PresetFlags[10] = {};
int32_t GraphDrawMode = 0;
int32_t PackInfoTimeSec = 0;
int32_t CursorInfoTimeSec = 0;
int32_t LanguageGerman = 0;
int32_t MainMenuId = 100;

void UseProgramLanguage()
{
    kv::SetLanguageIndex(LanguageGerman ? 1 : 0);
    kv::UseQtTranslations(LanguageGerman ? QLocale(QLocale::German, QLocale::Germany)
                                         : QLocale(QLocale::English, QLocale::UnitedStates));
}

namespace {

// Read limit for ordinary keys; folder keys bypass it through GetFolder.
constexpr std::size_t kReadBuffer = 260;
const char kTessarinPresets[] = "Tessarin";
const char kPresets[] = "Presets";

// The presets as this run read them, in the form they are written; empty
// until they are read.
std::map<std::string, std::string>& TextsAsRead()
{
    // A function-local static is created on first use, so it exists before any reader or writer
    // touches it, whatever the order of static initialisation.
    static std::map<std::string, std::string> texts;
    return texts;
}

kv::IniFile& IniObject()
{
    // The object is created on first use and never deleted, so it is not destroyed at exit and
    // stays usable by code that runs late. The reporter shows the ini object's texts as a box with
    // the program's caption.
    static kv::IniFile* ini = [] {
        auto* made = new kv::IniFile(DefaultIniPath()); // never destroyed
        // Told as the program's other messages are: after a running tick.
        made->SetReporter(
            [](const std::string& text) { legacy::MessageBox(text, "Tessarin", MB_OK | MB_ICONEXCLAMATION); });
        return made;
    }();
    return *ini;
}

std::string Get(const char* section, const char* key, const std::string& def)
{
    // Passes the 260-character limit, so long values come back cut.
    return Ini().GetString(section, key, def, kReadBuffer);
}

// A folder text without the 260-character cut: too long a value is ignored.
bool GetFolder(const char* key, std::string& folder)
{
    if (!Ini().HasKey(kTessarinPresets, key))
        return false;
    std::string text = Ini().GetString(kTessarinPresets, key, std::string(), std::string::npos);
    if (text.size() > MaxFolderLength)
        return false;
    folder = text;
    return true;
}

int32_t OneIfNonzero(int32_t v)
{
    return v != 0 ? 1 : 0;
}

// "%d" of a key; false (value untouched) when the text cannot be read.
bool GetInt(const char* section, const char* key, const std::string& def, int32_t& value)
{
    int32_t v = 0;
    if (ScanFields(Get(section, key, def), "%d", v) != 1)
        return false;
    value = v;
    return true;
}

// An empty or unreadable value counts as 0, every other number as 1.
int32_t GetSwitch(const char* key, int32_t current)
{
    int32_t v = 0;
    // The default is the current value, so a missing key keeps it: a current value of 5 is written
    // as "5" and read back as 1.
    if (ScanFields(Get(kPresets, key, FormatString("%d", current)), "%d", v) != 1)
        return 0;
    return OneIfNonzero(v);
}

std::string ColorKey(int i)
{
    return FormatString("Color%02d", i);
}

std::string RangeKey(int letter, int row)
{
    return FormatString("Range%c%02d", char('A' + letter), row);
}

void ReadColor(const char* section, const std::string& key, COLORREF& color)
{
    uint32_t v = 0;
    // The default is the current colour, formatted as '#' and six hex digits, so a missing or
    // malformed key leaves the colour as it is.
    if (ScanFields(Get(section, key.c_str(), FormatString("#%06X", unsigned(color))), "#%06X", v) == 1)
        color = v;
}

void ReadPenSizes()
{
    // The default is the current sizes joined by blanks, so a missing key rereads them unchanged
    // apart from clamping.
    std::string def;
    for (int i = 0; i < 14; ++i) {
        if (i)
            def += ' ';
        def += FormatString("%u", unsigned(CellPenSizes[i]));
    }
    const std::string text = Get(kPresets, "PenSizeUC", def);
    std::size_t pos = 0;
    for (int i = 0; i < 14 && pos <= text.size(); ++i) {
        uint32_t v = 0;
        int32_t used = 0;
        // %n reports how many characters this number took, so the next scan starts after it. With
        // "2 3 x", pens 0 and 1 become 2 and 3, the scan stops at "x", and the later pens stay as
        // they were.
        if (ScanFields(std::string_view(text).substr(pos), "%u%n", v, used) != 1)
            break;
        // A pen is 1 to 4 pixels wide; the file may say anything.
        CellPenSizes[i] = ClampPenSize(static_cast<long long>(v));
        pos += static_cast<std::size_t>(used);
    }
}

void ReadRanges()
{
    for (int row = 0; row < AxisRowCount; ++row) {
        for (int r = 0; r < RangeCount; ++r) {
            TAxisDefinition::Range& range = AxisDefinitionTable[row].ranges[r];
            // The table is byte-packed: its fields are copied, never bound by reference.
            const double minimum = range.minimum, maximum = range.maximum;
            const int32_t current = range.mode;
            const std::string def = FormatString("%g %g %d", minimum, maximum, current);
            double lo = 0, hi = 0;
            int32_t mode = 0;
            const int n = ScanFields(Get("Range", RangeKey(r, row).c_str(), def), "%lf %lf %d", lo, hi, mode);
            // A range stays untouched when fewer than two numbers are read or the minimum is not
            // below the maximum, as in "5 5 1".
            if (n < 2 || !(lo < hi))
                continue;
            range.minimum = lo;
            range.maximum = hi;
            // The mode is taken only when a third field is read and lies in 0..2: "1 3 7" sets the
            // limits but keeps the old mode.
            if (n == 3 && mode >= 0 && mode <= 2)
                range.mode = mode;
        }
    }
}

} // namespace

kv::IniFile& Ini()
{
    return IniObject();
}

std::string DefaultIniPath()
{
    return kv::Profile::ConfigFolder() + "/TessarinFull/Tessarin.ini";
}

void SetIniPath(const std::string& path)
{
    IniObject().SetPath(path);
}

// Emptying the snapshot as well makes a following WritePresets write every preset.
void ResetPresets()
{
    PackPath.clear();
    LadPath.clear();
    for (int32_t& f : PresetFlags)
        f = 0;
    GraphDrawMode = 0;
    PackInfoTimeSec = 0;
    CursorInfoTimeSec = 0;
    LanguageGerman = 0;
    MainMenuId = 100;
    ResetDiagramTables();
    TextsAsRead().clear();
}

void ReadGraphSelection(const std::string& text)
{
    if (text.empty())
        return;
    // A pack whose field cannot be read keeps the value 3, so its first two boxes are ticked and
    // the rest of its bits cleared. The 5-character step assumes each field is four digits plus a
    // blank.
    int32_t values[3] = {3, 3, 3};
    std::size_t pos = 0;
    for (int i = 0; i < 3 && pos <= text.size(); ++i) {
        int32_t v = 0;
        if (ScanFields(std::string_view(text).substr(pos), "%04x", v) != 1)
            break;
        values[i] = v;
        pos += 5;
    }
    for (int pack = 0; pack < 3; ++pack) {
        // Pack 1 takes eleven bits, packs 2 and 3 only seven, so their checks 8 to 11 stay as they
        // were. "0003 0003 0003" ticks rows 1 and 2 of each pack.
        const int bits = pack == 0 ? 11 : 7;
        for (int j = 0; j < bits; ++j)
            CurrentCurveSelections[pack].checks[j] = uint16_t((values[pack] >> j) & 1);
    }
}

std::string FormatGraphSelection()
{
    std::string out;
    for (int pack = 0; pack < 3; ++pack) {
        unsigned bits = 0;
        // Only a check of exactly 1 sets its bit; all eleven checks of every pack are written out.
        for (int j = 0; j < CheckCount; ++j)
            if (CurrentCurveSelections[pack].checks[j] == 1)
                bits |= 1u << j;
        if (pack)
            out += ' ';
        out += FormatString("%04x", bits & 0xFFFFu);
    }
    return out;
}

void ReadGraphRange(const std::string& text)
{
    if (text.empty())
        return;
    // pos walks the text: each value takes two characters, and one more is skipped before packs 2
    // and 3. A field that cannot be read ends only that pack's rows, and the next pack still reads
    // from one character further on.
    std::size_t pos = 0;
    for (int pack = 0; pack < 3; ++pack) {
        if (pack > 0)
            ++pos;
        for (int r = 0; r < CurveRowCount; ++r) {
            int32_t v = 0;
            if (pos > text.size() || ScanFields(std::string_view(text).substr(pos), "%02x", v) != 1)
                break;
            // Values above 6 become 6 (hex "0a" gives 6), and values below 0 become 0.
            CurrentCurveSelections[pack].rangeIndex[r] = v < 0 ? 0 : v > 6 ? 6 : v;
            pos += 2;
        }
    }
}

std::string FormatGraphRange()
{
    std::string out;
    for (int pack = 0; pack < 3; ++pack) {
        if (pack > 0)
            out += ' ';
        for (int r = 0; r < CurveRowCount; ++r)
            out += FormatString("%02x", CurrentCurveSelections[pack].rangeIndex[r]);
    }
    return out;
}

void ReadPresets(AppPresets& app)
{
    kv::IniFile& ini = Ini();
    int32_t mru = 0;
    // The MRU count is clamped to 0..16, so "20" gives 16; an unreadable text keeps the caller's
    // value.
    if (ScanFields(ini.GetString("MRU", "Count", "4", kReadBuffer), "%d", mru) == 1)
        app.mruCount = mru < 0 ? 0 : mru > 16 ? 16 : mru;

    std::string folder;
    // An empty PackPath in the file keeps the current one.
    if (GetFolder("PackPath", folder) && !folder.empty())
        PackPath = folder;
    // A missing or too long LadPath falls back to PackPath; an empty one is kept as empty.
    if (!GetFolder("LadPath", LadPath))
        LadPath = PackPath;

    int32_t three[3] = {0, 0, 0};
    const int n = ScanFields(Get(kPresets, "AutoWindowGraph", "1 1 1"), "%d %d %d", three[0], three[1], three[2]);
    // Only as many entries as were read are set: "1 0" sets the first two and leaves the third.
    for (int i = 0; i < n && i < 3; ++i)
        app.autoWindowGraph[i] = OneIfNonzero(three[i]);

    int32_t grid[5] = {};
    const int g = ScanFields(Get(kPresets, "Grid", "0 0 0 0 0"), "%d %d %d %d %d", grid[0], grid[1], grid[2],
                             grid[3], grid[4]);
    for (int i = 0; i < g && i < 5; ++i)
        PresetFlags[i] = OneIfNonzero(grid[i]);

    int32_t v = 0;
    if (GetInt(kPresets, "Trickle", "0", v))
        PresetFlags[FlagTrickle] = OneIfNonzero(v);
    if (GetInt(kPresets, "DoNotSavePackFiles", "0", v))
        PresetFlags[FlagDoNotSavePackFiles] = OneIfNonzero(v);
    GetInt(kPresets, "GraphDrawMode", "0", GraphDrawMode);
    // Clamped whatever was read or kept, so a file value of 5 gives 2.
    GraphDrawMode = GraphDrawMode < 0 ? 0 : GraphDrawMode > 2 ? 2 : GraphDrawMode;
    if (GetInt(kPresets, "AutoSave", "0", v))
        app.autoSave = OneIfNonzero(v);
    // Not saving pack files overrides AutoSave, whatever the file says.
    if (PresetFlags[FlagDoNotSavePackFiles])
        app.autoSave = 0;
    if (GetInt(kTessarinPresets, "Splash", "1", v))
        app.splash = OneIfNonzero(v);
    if (GetInt(kPresets, "TerminalMode", "0", v))
        app.terminalMode = OneIfNonzero(v);
    double ucMin = 0;
    if (ScanFields(Get(kPresets, "UcMin", "250"), "%lf", ucMin) == 1)
        app.ucMin = ucMin;

    ReadGraphSelection(Get(kPresets, "GraphSelection", "0003 0003 0003"));
    ReadGraphRange(Get(kPresets, "GraphRange", FormatGraphRange()));

    PackInfoTimeSec = GetSwitch("PackInfoTimeSec", PackInfoTimeSec);
    CursorInfoTimeSec = GetSwitch("CursorInfoTimeSec", CursorInfoTimeSec);
    PresetFlags[FlagDisplayFullPath] = GetSwitch("DisplayfullPath", PresetFlags[FlagDisplayFullPath]);

    for (int i = 0; i < 16; ++i)
        ReadColor("Colors", ColorKey(i), GraphColors[i]);
    for (int i = 0; i < 10; ++i)
        ReadColor("ColorsUcell", ColorKey(i + 1), CellColors[i]);
    ReadPenSizes();
    ReadRanges();

    // Follows LanguageGerman as it stands, since ReadPresets does not set it.
    MainMenuId = LanguageGerman ? 1100 : 100;
    // The snapshot is taken after clamping, so a file value "5" for GraphDrawMode is snapshotted
    // as "2". WritePresets then finds "2" unchanged and leaves the file's "5" in place.
    KeepPresetsAsRead(app);
}

namespace {

// One preset in written form: its section, key and text.
struct PresetText {
    const char* section;
    std::string key;
    std::string value;
};

// Every preset the destructor writes, each in its reader's format.
std::vector<PresetText> PresetTexts(const AppPresets& app)
{
    std::vector<PresetText> texts;
    auto put = [&texts](const char* section, const std::string& key, const std::string& value) {
        texts.push_back({section, key, value});
    };
    put(kTessarinPresets, "PackPath", PackPath);
    put(kTessarinPresets, "LadPath", LadPath);
    put(kPresets, "AutoWindowGraph",
        FormatString("%d %d %d", app.autoWindowGraph[0], app.autoWindowGraph[1], app.autoWindowGraph[2]));
    put(kPresets, "Grid",
        FormatString("%d %d %d %d %d", PresetFlags[0], PresetFlags[1], PresetFlags[2], PresetFlags[3], PresetFlags[4]));
    put(kPresets, "Trickle", FormatString("%d", PresetFlags[FlagTrickle]));
    put(kPresets, "DoNotSavePackFiles", FormatString("%d", PresetFlags[FlagDoNotSavePackFiles]));
    put(kPresets, "GraphDrawMode", FormatString("%d", GraphDrawMode));
    put(kPresets, "AutoSave", FormatString("%d", app.autoSave));
    put(kPresets, "TerminalMode", FormatString("%d", app.terminalMode));
    // %g writes 250 as "250", which ReadPresets reads back with "%lf".
    put(kPresets, "UcMin", FormatString("%g", app.ucMin));
    put(kPresets, "GraphSelection", FormatGraphSelection());
    put(kPresets, "GraphRange", FormatGraphRange());
    put(kPresets, "PackInfoTimeSec", FormatString("%d", OneIfNonzero(PackInfoTimeSec)));
    put(kPresets, "CursorInfoTimeSec", FormatString("%d", OneIfNonzero(CursorInfoTimeSec)));
    put(kPresets, "DisplayfullPath", FormatString("%d", OneIfNonzero(PresetFlags[FlagDisplayFullPath])));
    for (int i = 0; i < 16; ++i)
        put("Colors", ColorKey(i), FormatString("#%06X", unsigned(GraphColors[i])));
    for (int i = 0; i < 10; ++i)
        put("ColorsUcell", ColorKey(i + 1), FormatString("#%06X", unsigned(CellColors[i])));
    std::string pens;
    for (int i = 0; i < 14; ++i) {
        if (i)
            pens += ' ';
        pens += FormatString("%u", unsigned(CellPenSizes[i]));
    }
    put(kPresets, "PenSizeUC", pens);
    // Written range letter by range letter (every row of A, then of B), each in the "%g %g %d"
    // form that ReadRanges scans.
    for (int r = 0; r < RangeCount; ++r)
        for (int row = 0; row < AxisRowCount; ++row) {
            const TAxisDefinition::Range& range = AxisDefinitionTable[row].ranges[r];
            const double minimum = range.minimum, maximum = range.maximum;
            const int32_t mode = range.mode;
            put("Range", RangeKey(r, row), FormatString("%g %g %d", minimum, maximum, mode));
        }
    return texts;
}

std::string TextKey(const PresetText& t)
{
    // The newline joins section and key into one map key, so the same key name in two sections
    // stays apart.
    return std::string(t.section) + '\n' + t.key;
}

} // namespace

void KeepPresetsAsRead(const AppPresets& app)
{
    std::map<std::string, std::string>& read = TextsAsRead();
    read.clear();
    for (const PresetText& t : PresetTexts(app))
        read[TextKey(t)] = t.value;
}

bool WritePresets(const AppPresets& app)
{
    kv::IniFile& ini = Ini();
    const std::map<std::string, std::string>& read = TextsAsRead();
    // What this run did not change stays as the file holds it now: an edit
    // by hand, or another instance's change, made while it ran.
    std::vector<PresetText> changed;
    for (PresetText& t : PresetTexts(app)) {
        const auto was = read.find(TextKey(t));
        // A preset is written when it was never read, when its text differs from the snapshot, or
        // when the file lacks the key now.
        if (was == read.end() || was->second != t.value || !ini.HasKey(t.section, t.key))
            changed.push_back(std::move(t));
    }
    {
        // The batch gathers the writes into one replacement of the file when it goes out of scope,
        // so its result is only known after the block, hence LastBatchResult afterwards.
        kv::IniFile::Batch batch(ini);
        // A folder that could not stand in the file as a value is not written.
        for (const PresetText& t : changed)
            ini.WriteString(t.section, t.key, t.value);
    }
    return ini.LastBatchResult();
}

} // namespace legacy
