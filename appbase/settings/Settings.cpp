/*
 * Implements the profile-backed settings objects and the process-wide set built on them. A setting
 * is bound by Init, which stores the section and entry and calls the virtual Load. Its destructor
 * calls Save, which writes only while autoSave is on. Numeric settings keep their value clamped
 * into [min, max] and remember the pre-load value, in stored form, as the profile default. Colours
 * keep both a COLORREF and its "#RRGGBB" text. Lists own their entries on the heap and number the
 * entry names. At exit, SaveProcessWideSettings writes the process-wide objects and turns their
 * automatic saving off, so their destructors write nothing more.
 */
#include "Settings.h"
#include "Archive.h"
#include "CNumber.h"
#include "DialogStrings.h"
#include "DocView.h"
#include "Profile.h"
#include "Strings.h"
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

// ---- CSettingsBase -------------------------------------------------------------------

CSettingsBase::CSettingsBase(const char* section, const char* entry)
{
    // The base Load does nothing, so construction never reads the profile.
    CSettingsBase::Init(section, entry, 0, TRUE, TRUE);
}

void CSettingsBase::Init(const char* section, const char* entry, UINT labelId, BOOL autoSave, BOOL enabled)
{
    section_ = section ? section : "";
    entry_ = entry ? entry : "";
    labelId_ = labelId;
    // With both texts null, autoSave_ and enabled_ keep their previous values.
    if (!section && !entry)
        return;
    autoSave_ = autoSave;
    // A setting without a label id is forced disabled, whatever the caller passes.
    enabled_ = labelId != 0 ? enabled : FALSE;
    // With only one of the two texts given, the strings are stored but nothing is loaded.
    if (section && entry)
        Load();
}

const std::string& CSettingsBase::GetLabel()
{
    std::string text;
    // If there is no id, or the string does not load, the last built label (initially empty) is
    // returned.
    if (labelId_ == 0 || !kv::LoadString(labelId_, text))
        return label_;
    std::size_t cut = text.find_first_of("\n\t\a");
    if (cut != std::string::npos)
        text.resize(cut);
    std::string app = AfxGetApp() ? AfxGetApp()->m_pszAppName : std::string(kv::CurrentProgram().ProgramName());
    std::string out;
    // Only the two-character "%s" is replaced. With app "X", "Use %s path\nmore" becomes "Use X
    // path"; a lone "%" or "%d" is copied as is.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
            out += app;
            ++i;
        } else {
            out += text[i];
        }
    }
    label_ = out;
    return label_;
}

// ---- CIntSetting -------------------------------------------------------------------------

namespace {

// The stored 32-bit value as each instance reads it.
int FromStored(DWORD v, int*) { return int(v); }
// The unused pointer argument selects the overload for T.
unsigned FromStored(DWORD v, unsigned*) { return unsigned(v); }
double FromStored(DWORD v, double*) { return double(v); }

// Doubles are stored truncated toward zero.
DWORD ToStored(int v) { return DWORD(v); }
DWORD ToStored(unsigned v) { return DWORD(v); }
DWORD ToStored(double v)
{
    // Truncation toward zero: 2.9 is stored as 2 and -1.7 as -1, that is 0xFFFFFFFF. Values
    // outside the 32-bit signed or unsigned span, and NaN, which fails both comparisons, are
    // stored as 0.
    double t = std::trunc(v);
    if (!(t >= -2147483648.0 && t <= 4294967295.0))
        return 0;
    return t < 0 ? DWORD(std::int32_t(t)) : DWORD(std::uint32_t(t));
}

} // namespace

// The constructor does not clamp; Init, SetValue and SetRange do.
template <class T>
CIntSetting<T>::CIntSetting(T value, T min, T max) : value_(value), min_(min), max_(max)
{
}

template <class T>
CIntSetting<T>::~CIntSetting()
{
    Save();
}

template <class T>
void CIntSetting<T>::Init(const char* section, const char* entry, UINT labelId, T value, T min, T max,
                          BOOL autoSave, BOOL enabled)
{
    min_ = min;
    max_ = max;
    // The value is clamped before the base Init runs Load, so the default recorded there is
    // already in range.
    value_ = Clamp(value, min_, max_);
    CSettingsBase::Init(section, entry, labelId, autoSave, enabled);
}

template <class T>
void CIntSetting<T>::Load()
{
    if (section_.empty() || entry_.empty())
        return;
    try {
        // The current value becomes both the fallback for the read and the default Save passes on.
        default_ = ToStored(value_);
        DWORD stored = ::GetProfileInt(section_, entry_, int(default_));
        // A stored value outside the range is clamped: 5 read for range 0..2 gives 2.
        value_ = Clamp(FromStored(stored, static_cast<T*>(nullptr)), min_, max_);
    } catch (const CException&) {
        // The value in memory stays as it was.
    }
}

template <class T>
void CIntSetting<T>::Save()
{
    // Non-automatic settings are written only by an explicit caller.
    if (!autoSave_)
        return;
    try {
        ::WriteProfileSetting(section_, entry_, int(ToStored(value_)), int(default_));
    } catch (const CException&) {
    }
}

template <class T>
CIntSetting<T>& CIntSetting<T>::SetValue(T v)
{
    value_ = Clamp(v, min_, max_);
    return *this;
}

template <class T>
void CIntSetting<T>::SetRange(T min, T max)
{
    min_ = min;
    max_ = max;
    value_ = Clamp(value_, min_, max_);
}

// These instantiations back the extern template declarations in the header.
template class CIntSetting<int>;
template class CIntSetting<unsigned>;
template class CIntSetting<double>;

// ---- CBoolSetting -------------------------------------------------------------------------

CBoolSetting::CBoolSetting(int initial) : CIntSetting<int>(Clamp(initial, 0, 1), 0, 1)
{
}

void CBoolSetting::Init(const char* section, const char* entry, UINT labelId, int value, BOOL autoSave,
                        BOOL enabled)
{
    // The range is fixed to 0..1 here, so the value is clamped to 0 or 1.
    CIntSetting<int>::Init(section, entry, labelId, value, 0, 1, autoSave, enabled);
}

// ---- CLadPath -------------------------------------------------------------------------------

CLadPath::~CLadPath()
{
    Save();
}

void CLadPath::Load()
{
    try {
        // The current folder is the fallback, so it stays unless the profile holds a usable text.
        std::string s = ::GetProfileString(section_, entry_, path_);
        // A stored folder that would not fit the path buffer is ignored.
        if (!s.empty() && s.size() < std::size_t(MAX_PATH))
            path_ = s;
    } catch (const CException&) {
    }
}

void CLadPath::Save()
{
    // An empty folder is not written.
    if (!autoSave_ || path_.empty())
        return;
    try {
        ::WriteProfileString(section_, entry_, path_);
    } catch (const CException&) {
    }
}

void CLadPath::SetFromFind(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code ec;
    // A path that does not exist, or an error while checking it, leaves the setting unchanged.
    if (!fs::exists(fs::path(path), ec))
        return;
    fs::path full = fs::absolute(fs::path(path), ec);
    if (ec)
        return;
    std::string s = full.lexically_normal().string();
    // Trailing separators are stripped so that "/data/run/" is treated as the folder "/data/run",
    // whose containing folder "/data" becomes the setting.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    std::size_t slash = s.find_last_of('/');
    if (slash == std::string::npos)
        return;
    // "/data/run/a.lad" gives "/data/run", while a top-level entry such as "/a" gives "/".
    std::string folder = slash == 0 ? std::string("/") : s.substr(0, slash);
    if (folder.size() >= std::size_t(MAX_PATH))
        return;
    path_ = folder;
}

// ---- CColor ----------------------------------------------------------------------------------

CColor::~CColor()
{
    Save();
}

void CColor::Load()
{
    try {
        // The current text is the fallback; on a read failure the colour value is left untouched.
        text_ = ::GetProfileString(section_, entry_, text_);
    } catch (const CException&) {
        return;
    }
    // The components start from the default colour, so any component the scan leaves unset takes
    // the default's value.
    unsigned r = GetRValue(default_), g = GetGValue(default_), b = GetBValue(default_);
    kv::ScanC(text_.c_str(), "#%02X%02X%02X", &r, &g, &b);
    value_ = RGB(BYTE(r), BYTE(g), BYTE(b));
}

void CColor::Save()
{
    if (!autoSave_ || text_.empty())
        return;
    // The default is formatted exactly like text_, so the two texts are comparable.
    try {
        ::WriteProfileSetting(section_, entry_, text_,
                              kv::FormatC("#%02X%02X%02X", unsigned(GetRValue(default_)),
                                          unsigned(GetGValue(default_)), unsigned(GetBValue(default_))));
    } catch (const CException&) {
    }
}

CColor& CColor::SetColor(COLORREF c)
{
    value_ = c;
    // RGB(255, 128, 0) gives "#FF8000".
    text_ = kv::FormatC("#%02X%02X%02X", unsigned(GetRValue(c)), unsigned(GetGValue(c)), unsigned(GetBValue(c)));
    return *this;
}

// ---- CPathList, CColorList ---------------------------------------------------------------

template <class T, class V>
std::string CPathList<T, V>::EntryName(const char* entry, int count, int number)
{
    std::string name = entry ? entry : "";
    // With count 1 the bare entry is used; with count 21 and number 3 the name is "Color03".
    if (count > 1)
        name += kv::FormatC("%02d", number);
    return name;
}

template <class T, class V>
void CPathList<T, V>::DeleteAll()
{
    std::vector<T*> old;
    // The member is emptied before any entry is deleted, so the destructors, which save, run while
    // the list already reports size 0.
    old.swap(entries_);
    for (T* e : old)
        delete e;
}

template <class T, class V>
void CPathList<T, V>::Init(const char* section, const char* entry, int count, UINT labelId)
{
    DeleteAll();
    for (int i = 0; i < count; ++i) {
        T* item = new T;
        std::string name = EntryName(entry, count, i);
        // For CColor and CLadPath this is the base five-argument Init, which loads each entry as
        // it binds.
        item->Init(section, name.c_str(), labelId, TRUE, TRUE);
        entries_.push_back(item);
    }
}

template class CPathList<CColor, unsigned long>;
template class CPathList<CLadPath, const wchar_t>;

void CColorList::InitColors(const char* section, const char* entry, const COLORREF* defaults, int count,
                            UINT listLabelId, UINT nameId, int firstIndex, UINT itemLabelId, BOOL autoSave,
                            int firstNumber)
{
    DeleteAll();
    if (listLabelId != 0) {
        std::string text;
        // If the string does not load, the previous list label stays.
        if (kv::LoadString(listLabelId, text))
            label_ = text;
    }
    for (int k = 0; k < count; ++k) {
        // i numbers the display names, and firstNumber + k numbers the profile entries; the two
        // can differ.
        int i = firstIndex + k;
        std::string name = EntryName(entry, count, firstNumber + k);
        auto* c = new CColor;
        // The default is set before Init, because Load falls back to it for the components.
        c->SetDefault(defaults ? defaults[k] : 0);
        c->Init(section, name.c_str(), itemLabelId, autoSave, TRUE);
        if (nameId != 0)
            c->SetName(kv::LoadString(nameId) + (i < 10 ? "&" : "") + std::to_string(i));
        entries_.push_back(c);
    }
}

// ---- process-wide objects ------------------------------------------------------------------

CGraphDrawMode GraphDrawModeSetting;
// These start with their constructor values and are not read from the profile until bound.
CBoolSetting DoNotSavePackFilesSetting(1);
COnlineLBScrollDiff OnlineDataScrollDiffSetting(1);
CUcellMin UcellMinSetting(250.0);
CBoolSetting PackInfoTimeSecSetting(0);
CBoolSetting CursorInfoTimeSecSetting(0);
CBoolSetting CellInfoTimeSecSetting(0);
CBoolSetting DisplayFullPathSetting(0);
CBoolSetting AddToMainFrameTitleSetting(0);
CBoolSetting TerminalModeSetting(1);
CColorList CurveColorList;
CColorList CellColorList;

namespace kv {

const COLORREF DefaultCurveColors[21] = {
    RGB(0x01, 0x01, 0x01), RGB(0x00, 0x00, 0xFF), RGB(0xFF, 0x00, 0x00), RGB(0xFF, 0x80, 0x80),
    RGB(0x00, 0xD0, 0x00), RGB(0xFF, 0x00, 0xFF), RGB(0xFF, 0x80, 0x00), RGB(0x00, 0xFF, 0xFF),
    RGB(0xD0, 0xD0, 0x00), RGB(0x80, 0x40, 0x00), RGB(0xA0, 0xA0, 0xA0), RGB(0x80, 0x80, 0x80),
    RGB(0x00, 0xC0, 0xFF), RGB(0x7F, 0xFF, 0xFF), RGB(0xFF, 0x42, 0xA0), RGB(0xFF, 0xA4, 0xFF),
    RGB(0xFF, 0xC0, 0x00), RGB(0x00, 0xFF, 0xFF), RGB(0xD0, 0xD0, 0x00), RGB(0x80, 0x40, 0x00),
    RGB(0xA0, 0x60, 0x00)};

const COLORREF DefaultCellColors[14] = {
    RGB(0x80, 0x40, 0x00), RGB(0xFF, 0x00, 0x00), RGB(0xFF, 0x80, 0x00), RGB(0xD0, 0xD0, 0x00),
    RGB(0x00, 0xD0, 0x00), RGB(0x00, 0x00, 0xFF), RGB(0xFF, 0x00, 0xFF), RGB(0x80, 0x80, 0x80),
    RGB(0xC0, 0xC0, 0xC0), RGB(0x01, 0x01, 0x01), RGB(0x80, 0x40, 0x00), RGB(0xFF, 0x00, 0x00),
    RGB(0xFF, 0x80, 0x00), RGB(0xD0, 0xD0, 0x00)};

void BindProcessWideSettings(const ProgramVariant& program, bool adminMode, const COLORREF* curveDefaults,
                             const COLORREF* cellDefaults)
{
    const bool tessarin = program.IsTessarin();
    GraphDrawModeSetting.Init("Presets", "GraphDrawMode", 0, 0, 0, 2, TRUE, FALSE);
    DoNotSavePackFilesSetting.Init("Presets", "DoNotSavePack1..3Files", 1220, 1, TRUE, adminMode ? TRUE : FALSE);
    OnlineDataScrollDiffSetting.Init("Presets", "OnlineDataScrollDiff", 0, 1, 0, 10, FALSE, FALSE);
    // Passing label id 0 in one variant also makes the base Init disable the setting.
    UcellMinSetting.Init("Presets", "UcellMin", tessarin ? 0 : 1227, 250.0, 0.0, 999.0, TRUE, TRUE);
    PackInfoTimeSecSetting.Init("Presets", "PackInfoTimeSec", 1215, 0, TRUE, TRUE);
    CursorInfoTimeSecSetting.Init("Presets", "CursorInfoTimeSec", 1217, 0, TRUE, TRUE);
    DisplayFullPathSetting.Init("Presets", "DisplayfullPath", 1218, 0, TRUE, TRUE);
    AddToMainFrameTitleSetting.Init("Presets", "AddToMainFrameTitle", 1219, 0, TRUE, TRUE);
    // Otherwise TerminalModeSetting keeps its constructor value 1 and is not loaded.
    if (tessarin)
        TerminalModeSetting.Init("Presets", "TerminalMode", 0, 1, TRUE, FALSE);
    // The curve entries are "Color00" to "Color20"; the cell entries start at number 1, giving
    // "Color01" to "Color14".
    CurveColorList.InitColors("Colors", "Color", curveDefaults ? curveDefaults : DefaultCurveColors, 21, 1230, 1231,
                              0, 0, TRUE, 0);
    CellColorList.InitColors("ColorsUcell", "Color", cellDefaults ? cellDefaults : DefaultCellColors, 14,
                             kv::resources::IDS_CELL_COLORS, kv::resources::IDS_CELL_PREFIX, 1, 0, TRUE, 1);
}

CSettingsArray ProcessWideSettings()
{
    // The pointers are not owned; the objects are static.
    return {&GraphDrawModeSetting,     &DoNotSavePackFilesSetting,  &OnlineDataScrollDiffSetting,
            &UcellMinSetting,          &PackInfoTimeSecSetting,     &CursorInfoTimeSecSetting,
            &CellInfoTimeSecSetting,   &DisplayFullPathSetting,     &AddToMainFrameTitleSetting,
            &TerminalModeSetting};
}

void SaveProcessWideSettings()
{
    Profile::Batch batch;
    for (CSettingsBase* s : ProcessWideSettings()) {
        // Saving first and then clearing autoSave makes each destructor's Save return at once.
        s->Save();
        s->SetAutoSave(FALSE);
    }
    for (CColorList* list : {&CurveColorList, &CellColorList}) {
        for (int i = 0; i < list->GetSize(); ++i) {
            list->GetAt(i)->Save();
            list->GetAt(i)->SetAutoSave(FALSE);
        }
    }
}

std::string UpdateServiceUrl()
{
    std::string url;
    try {
        url = ::GetProfileString("Settings", "UpdateServiceUrl", DefaultUpdateServiceUrl);
    } catch (const CException&) {
    }
    std::size_t first = url.find_first_not_of(" \t");
    std::size_t last = url.find_last_not_of(" \t/");
    // An empty or all-blank stored text, or a read that threw, gives the default.
    if (first == std::string::npos || last == std::string::npos || last < first)
        return DefaultUpdateServiceUrl;
    return url.substr(first, last - first + 1);
}

} // namespace kv
