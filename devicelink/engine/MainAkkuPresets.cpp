// The engine's profile: settings objects bound at construction, the text
// presets read at construction and written at destruction.
#include "MainAkku.h"

#include "AxisDefinition.h"
#include "CurveSelection.h"
#include "EnginePresets.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "ProgramVariant.h"

#include <algorithm>

namespace {
const char* const Presets = "Presets";
}

// Reads the profile in a fixed order. Admin mode is settled first, because the later bindings
// depend on it. Settings are bound next, then the text presets are parsed into the engine's
// tables. The texts are snapshotted last, so SavePresets can tell which presets the session
// changed.
void CMainAkku::LoadPresets()
{
    using namespace EnginePresets;
    const kv::ProgramVariant& program = kv::CurrentProgram();

    // The expected administrator pair is a setting of its own (section
    // "UserInfo"), with the values that used to be built in as defaults.
    m_adminUser = GetProfileString("UserInfo", AdminUserEntry, AdminUserDefault);
    m_adminCompany = GetProfileString("UserInfo", AdminCompanyEntry, AdminCompanyDefault);
    // Admin mode is only ever raised here. A nonzero AdminMode stays as it is; otherwise the
    // profile's UserName and Company are compared with the expected pair that was just read.
    if (AdminMode == 0 && IsAdminUser(GetProfileString("UserInfo", "UserName"), GetProfileString("UserInfo", "Company"),
                                      m_adminUser, m_adminCompany))
        AdminMode = 1;
    // The admin flag decides whether MDITabs is stored and how the process-wide settings are
    // bound. For non-admin sessions, it also forces pack-file saving off.
    bool admin = AdminMode != 0;

    m_ladFolders.Init(Presets, "LadPath", 5, 0);
    m_firmwareFolders.Init(Presets, "FwPath", 5, 0);

    m_trickle.Init(Presets, "Trickle", 1221, 0, TRUE, TRUE);
    // MDITabs is bound only outside the Tessarin program. Its enabled state later decides whether
    // it joins m_options.
    if (!program.IsTessarin())
        m_mdiTabs.Init("Settings", "MDITabs", 1224, 0, TRUE, admin ? TRUE : FALSE);
    // The diagram colour arrays are bound here, before the loops further down copy the colour
    // lists into them.
    kv::BindProcessWideSettings(program, admin, DiagramCurveColors.data(), DiagramCellColors.data());
    if (!admin)
        DoNotSavePackFilesSetting.SetValue(1);

    // A local setting that reads "Timer" with the current interval as its default and 1..1000 as
    // its bounds. The interval the engine runs with is whatever value it ends up holding.
    CIntSetting<unsigned> timer;
    unsigned interval = static_cast<unsigned>(GetInterval());
    // The default is clamped into the bounds first, so an interval of 0 becomes 1 and 5000 becomes
    // 1000.
    interval = interval < 1 ? 1 : (interval > 1000 ? 1000 : interval);
    timer.Init(Presets, "Timer", 0, interval, 1u, 1000u, FALSE, TRUE);
    SetInterval(static_cast<int>(timer.GetValue()));

    // The options go in the order they are inserted: four fixed settings, then MDITabs only when
    // enabled, then four more. m_second holds the beep setting alone.
    m_options = {&PackInfoTimeSecSetting, &CursorInfoTimeSecSetting, &DisplayFullPathSetting,
                 &AddToMainFrameTitleSetting};
    if (m_mdiTabs.IsEnabled())
        m_options.push_back(&m_mdiTabs);
    m_options.insert(m_options.end(), {&DoNotSavePackFilesSetting, &m_trickle, &UcellMinSetting, &GraphDrawModeSetting});
    m_second = {&GetBeepSetting()};

    // An empty string means the entry is absent. The parser is then skipped and the member keeps
    // its built-in value.
    std::string v = GetProfileString(Presets, "AutoWindowGraph");
    if (!v.empty())
        ParseAutoWindow(v, m_autoWindow);
    v = GetProfileString(Presets, "Grid");
    if (!v.empty())
        ParseGrid(v, GridFlags);

    // Tessarin reads a single V2 entry for the current selections. Every other program reads one
    // entry per device kind, named by CurveSelectionEntryName.
    if (program.IsTessarin()) {
        // The per-kind copies start from the built-in defaults and are never
        // stored; the profile keeps the current selections only.
        for (int k = 0; k < CurveDeviceKindCount; ++k)
            LoadDeviceCurveSelection(k, std::string());
        LoadTessarinCurveSelections(GetProfileString(Presets, "GraphSelection.V2"));
    } else {
        for (int k = 0; k < CurveDeviceKindCount; ++k)
            LoadDeviceCurveSelection(k, GetProfileString(Presets, CurveSelectionEntryName(k)));
    }

    v = GetProfileString(Presets, "GraphRange");
    if (!v.empty()) {
        // The range indices are copied into a plain 3x10 array for ParseGraphRange and then copied
        // back. Any slot the parser leaves alone keeps its previous index.
        int idx[3][10];
        for (int o = 0; o < 3; ++o)
            for (int a = 0; a < 10; ++a)
                idx[o][a] = CurrentCurveSelections[o].rangeIndices[a];
        ParseGraphRange(v, idx);
        for (int o = 0; o < 3; ++o)
            for (int a = 0; a < 10; ++a)
                CurrentCurveSelections[o].rangeIndices[a] = idx[o][a];
    }

    // The colour lists were bound above; the diagram tables take their values.
    for (int i = 0; i < CurveColorList.GetSize() && i < static_cast<int>(DiagramCurveColors.size()); ++i)
        DiagramCurveColors[static_cast<size_t>(i)] = CurveColorList.GetAt(i)->GetColor();
    for (int i = 0; i < CellColorList.GetSize() && i < static_cast<int>(DiagramCellColors.size()); ++i)
        DiagramCellColors[static_cast<size_t>(i)] = CellColorList.GetAt(i)->GetColor();

    v = GetProfileString(Presets, "PenSizeGraph");
    if (!v.empty())
        ParsePenSizes(v, DiagramCurvePenSizes.data(), static_cast<int>(DiagramCurvePenSizes.size()));
    v = GetProfileString(Presets, "PenSizeUcell");
    if (!v.empty())
        ParsePenSizes(v, DiagramCellPenSizes.data(), static_cast<int>(DiagramCellPenSizes.size()));

    // Each axis quantity and range index has its own entry in the "Range" section, named by
    // RangeEntryName.
    for (int r = 0; r < AxisQuantityCount; ++r)
        for (int k = 0; k < AxisRangeCount; ++k) {
            v = GetProfileString("Range", RangeEntryName(r, k));
            if (!v.empty())
                ParseRange(v, AxisDefinitionTable[static_cast<size_t>(r)].ranges[k]);
        }
    // The snapshot is formatted from the parsed values, not taken from the raw profile text. A
    // preset the session leaves alone therefore compares equal at save time, even if the file
    // spelled it differently.
    m_presetsAtStart = PresetTexts();
}

// Builds the section, entry and text triples in the same shape LoadPresets reads them. It serves
// both the start snapshot and the save.
std::vector<CMainAkku::PresetText> CMainAkku::PresetTexts() const
{
    using namespace EnginePresets;
    std::vector<PresetText> texts;
    texts.push_back({Presets, "AutoWindowGraph", FormatAutoWindow(m_autoWindow)});
    texts.push_back({Presets, "Grid", FormatGrid(GridFlags)});
    if (kv::CurrentProgram().IsTessarin()) {
        texts.push_back({Presets, "GraphSelection.V2", SaveTessarinCurveSelections()});
    } else {
        for (int k = 0; k < CurveDeviceKindCount; ++k)
            texts.push_back({Presets, CurveSelectionEntryName(k), SaveDeviceCurveSelection(k)});
    }
    int idx[3][10];
    for (int o = 0; o < 3; ++o)
        for (int a = 0; a < 10; ++a)
            idx[o][a] = CurrentCurveSelections[o].rangeIndices[a];
    texts.push_back({Presets, "GraphRange", FormatGraphRange(idx)});
    texts.push_back({Presets, "PenSizeGraph",
                     FormatPenSizes(DiagramCurvePenSizes.data(), static_cast<int>(DiagramCurvePenSizes.size()), 4)});
    texts.push_back({Presets, "PenSizeUcell",
                     FormatPenSizes(DiagramCellPenSizes.data(), static_cast<int>(DiagramCellPenSizes.size()), 0)});
    for (int r = 0; r < AxisQuantityCount; ++r)
        for (int k = 0; k < AxisRangeCount; ++k) {
            std::string text = FormatRange(AxisDefinitionTable[static_cast<size_t>(r)].ranges[k]);
            // A range that formats to empty text is left out. It is then neither in the snapshot
            // nor written.
            if (!text.empty())
                texts.push_back({"Range", RangeEntryName(r, k), std::move(text)});
        }
    return texts;
}

void CMainAkku::SavePresets()
{
    // The non-admin rule is applied again before saving, so a session cannot store pack-file
    // saving as enabled.
    if (!AdminMode)
        DoNotSavePackFilesSetting.SetValue(1);
    // A preset the session did not change is not written over what another
    // program or the user put into the file meanwhile; one the profile did
    // not hold goes in as a default.
    for (const PresetText& now : PresetTexts()) {
        // Entries are matched on both entry name and section. The section is compared by its text
        // content.
        const auto start = std::find_if(m_presetsAtStart.begin(), m_presetsAtStart.end(), [&](const PresetText& p) {
            return p.entry == now.entry && std::string(p.section) == now.section;
        });
        // An entry absent at start, such as a range that was empty when loaded, has no start text
        // to compare against and is written directly.
        if (start != m_presetsAtStart.end())
            WriteProfileSetting(now.section, now.entry, now.text, start->text);
        else
            WriteProfileString(now.section, now.entry, now.text);
    }
    // Taking the snapshot again makes a second SavePresets compare against what was just written.
    m_presetsAtStart = PresetTexts();
}
