#pragma once
// Settings objects: each knows its profile place (section, entry), reads its
// value when bound with Init and, when it saves automatically, writes it back
// when it is destroyed. Nothing writes the profile while the user changes a
// value in a dialog. A value the session did not change is not written over
// what the file holds by then (another program or the user's editor may have
// changed it); one the profile did not hold goes in as a default, only where
// the file still holds none.
#include "Object.h"
#include "ProgramVariant.h"
#include "WinTypes.h"
#include <string>
#include <vector>

class CSettingsBase : public CObject {
public:
    // Never reads the profile: the base Load does nothing.
    explicit CSettingsBase(const char* section = nullptr, const char* entry = nullptr);
    ~CSettingsBase() override = default; // writes nothing itself
    void Serialize(CArchive&) override {}

    // Binds to (section, entry); a null text counts as empty. Both null: the
    // object stays unbound and nothing is read. Both given: Load runs.
    virtual void Init(const char* section, const char* entry, UINT labelId, BOOL autoSave, BOOL enabled);
    virtual void Load() {}
    virtual void Save() {}

    // The string labelId, cut at the first line feed, tab or BEL, with every
    // "%s" replaced by the application's name.
    const std::string& GetLabel();
    BOOL IsEnabled() const { return enabled_; }
    UINT GetLabelId() const { return labelId_; }
    BOOL IsAutoSave() const { return autoSave_; }
    const std::string& GetSection() const { return section_; }
    const std::string& GetEntry() const { return entry_; }
    bool IsBound() const { return !section_.empty() && !entry_.empty(); }
    // Stops automatic saving (after an explicit final save).
    void SetAutoSave(BOOL autoSave) { autoSave_ = autoSave; }

protected:
    std::string section_;
    std::string entry_;
    std::string label_;
    UINT labelId_ = 0;
    BOOL autoSave_ = FALSE;
    BOOL enabled_ = FALSE;
};

template <class T>
class CIntSetting : public CSettingsBase {
public:
    explicit CIntSetting(T value = T(), T min = T(), T max = T());
    ~CIntSetting() override;
    using CSettingsBase::Init;
    virtual void Init(const char* section, const char* entry, UINT labelId, T value, T min, T max,
                      BOOL autoSave, BOOL enabled);
    void Load() override;
    void Save() override;
    CIntSetting& SetValue(T v);
    T GetValue() const { return value_; }
    T GetMin() const { return min_; }
    T GetMax() const { return max_; }
    // Widens or narrows the range (the value is clamped into it).
    void SetRange(T min, T max);

protected:
    static T Clamp(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }
    T value_;
    T min_;
    T max_;
    // The value the setting had when it read the profile: its default where
    // the profile holds none.
    DWORD default_ = 0;
};

extern template class CIntSetting<int>;
extern template class CIntSetting<unsigned>;
extern template class CIntSetting<double>;

class CBoolSetting : public CIntSetting<int> {
public:
    explicit CBoolSetting(int initial = 0);
    using CIntSetting<int>::Init;
    virtual void Init(const char* section, const char* entry, UINT labelId, int value, BOOL autoSave,
                      BOOL enabled);
};

class CComSettings : public CBoolSetting {
public:
    using CBoolSetting::CBoolSetting;
};
class CTrickle : public CBoolSetting {
public:
    using CBoolSetting::CBoolSetting;
};

class CGraphDrawMode : public CIntSetting<int> {
public:
    CGraphDrawMode() : CIntSetting<int>(0, 0, 1) {}
};
class COnlineLBScrollDiff : public CIntSetting<int> {
public:
    explicit COnlineLBScrollDiff(int value = 0) : CIntSetting<int>(value, 0, 1) {}
};
class CUcellMin : public CIntSetting<double> {
public:
    explicit CUcellMin(double value = 0.0) : CIntSetting<double>(value, 0.0, 1.0) {}
};

// A folder path (at most MAX_PATH - 1 characters).
class CLadPath : public CSettingsBase {
public:
    CLadPath() = default;
    ~CLadPath() override;
    void Load() override;
    void Save() override;
    // Only when `path` names an existing file or folder: the setting becomes the
    // folder that contains it, without a trailing separator.
    virtual void SetFromFind(const std::string& path);
    virtual const std::string& GetPath() const { return path_; }
    CLadPath& SetPath(const std::string& path)
    {
        SetFromFind(path);
        return *this;
    }

private:
    std::string path_;
};

class CColor : public CSettingsBase {
public:
    CColor() = default;
    ~CColor() override;
    void Load() override;
    void Save() override;
    CColor& SetColor(COLORREF c);
    COLORREF GetColor() const { return value_; }
    void SetDefault(COLORREF c) { default_ = c; }
    COLORREF GetDefault() const { return default_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetText() const { return text_; }

private:
    COLORREF value_ = 0;
    COLORREF default_ = 0;
    std::string text_;
    std::string name_;
};

// An owning list of numbered settings.
template <class T, class V>
class CPathList {
public:
    CPathList() = default;
    virtual ~CPathList() { DeleteAll(); }
    CPathList(const CPathList&) = delete;
    CPathList& operator=(const CPathList&) = delete;
    // Entries entry + "%02d" of 0 .. count-1 (the bare entry when count is 1),
    // each bound (and so loaded) with Init(section, name, labelId, TRUE, TRUE).
    virtual void Init(const char* section, const char* entry, int count, UINT labelId);
    int GetSize() const { return int(entries_.size()); }
    T* GetAt(int i) const { return entries_.at(std::size_t(i)); }
    T* operator[](int i) const { return GetAt(i); }
    // Deletes every entry (auto-saved entries write themselves on the way out).
    void DeleteAll();

protected:
    static std::string EntryName(const char* entry, int count, int number);
    std::vector<T*> entries_;
};

class CColorList : public CPathList<CColor, unsigned long> {
public:
    virtual void InitColors(const char* section, const char* entry, const COLORREF* defaults, int count,
                            UINT listLabelId, UINT nameId, int firstIndex, UINT itemLabelId, BOOL autoSave,
                            int firstNumber);
    const std::string& GetLabel() const { return label_; }

private:
    std::string label_;
};

using CLadPathList = CPathList<CLadPath, const wchar_t>;

// A list of settings that its holder does not own (settings page, device selection).
using CSettingsArray = std::vector<CSettingsBase*>;

// The process-wide settings objects. Built by static initialisation with their
// constructor state; bound by BindProcessWideSettings (the online engine does
// this when it starts). SaveProcessWideSettings writes them and ends their
// automatic saving: the program calls it at exit, before the application
// object and the profile go away, so static destruction order never matters.
extern CGraphDrawMode GraphDrawModeSetting;
extern CBoolSetting DoNotSavePackFilesSetting;
extern COnlineLBScrollDiff OnlineDataScrollDiffSetting;
extern CUcellMin UcellMinSetting;
extern CBoolSetting PackInfoTimeSecSetting;
extern CBoolSetting CursorInfoTimeSecSetting;
extern CBoolSetting CellInfoTimeSecSetting;
extern CBoolSetting DisplayFullPathSetting;
extern CBoolSetting AddToMainFrameTitleSetting;
extern CBoolSetting TerminalModeSetting;
extern CColorList CurveColorList;
extern CColorList CellColorList;

namespace kv {
// Default colours of the two lists (red-green-blue order as in the tables).
extern const COLORREF DefaultCurveColors[21];
extern const COLORREF DefaultCellColors[14];

// Binds the process-wide objects as the settings table gives them, for the
// program variant (Tessarin binds "TerminalMode" and shows no label for
// UcellMin). adminMode enables DoNotSavePackFilesSetting. Colour defaults come
// from the given tables (the diagram's tables; the built-in defaults when null).
void BindProcessWideSettings(const ProgramVariant& program, bool adminMode,
                             const COLORREF* curveDefaults = nullptr, const COLORREF* cellDefaults = nullptr);
// Writes every auto-saved process-wide object now and stops their automatic
// saving, so nothing is written later during static destruction.
void SaveProcessWideSettings();
// All process-wide objects except the two colour lists, in table order.
CSettingsArray ProcessWideSettings();

// The update service's base address, "Settings"/"UpdateServiceUrl": scheme,
// host, optional port and path prefix. No real service stands behind the
// default; the reserved domain never resolves.
inline constexpr const char* DefaultUpdateServiceUrl = "http://updates.korvath.example";
// The stored address without trailing slashes; the default when none is stored.
std::string UpdateServiceUrl();
} // namespace kv
