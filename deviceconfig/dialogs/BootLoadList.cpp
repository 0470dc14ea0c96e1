/*
 * Builds the firmware update command's list of file types and runs the command and its update
 * handler. Build adds an entry for each boot target of the selected device kinds.
 * RunFirmwareUpdateCommand preselects a filter, prompts for a file and then, depending on the
 * chosen entry's mode, sets a firmware path or opens a container document. LastFirmwareFilterIndex
 * keeps the prompt's choice, 1-based, between runs.
 */
#include "BootLoadList.h"

#include "DeviceIdent.h"
#include "MainAkku.h"
#include "MainFirmUpd.h"
#include "PackGlobals.h"
#include "Strings.h"
#include "Window.h"

#include <algorithm>

int LastFirmwareFilterIndex = 0;

CBootLoadList CBootLoadList::Build(bool balancer, bool charger, bool speedController, bool transmitter, bool admin)
{
    // The target ids are not positions: with only the charger kind and no admin, the list holds
    // ids 1, 2, 10, 16 and 7, in that order.
    CBootLoadList list;
    if (balancer)
        list.Add({0, "QarvenokXX Firmware (*BAL*.PSD)|*BAL*.PSD|", 0});
    if (charger) {
        list.Add({1, "Dovrinak Firmware (DOVRINAK*.AVR)|DOVRINAK*.AVR|", 0});
        list.Add({2, "Dovrinak2 Firmware (DOV*2*.AVR)|DOV*2*.AVR|", 0});
        list.Add({10, "Dovrinak3 Firmware (*.dq3)|*.dq3|", 1});
        // The two ZELM entries appear only in admin mode.
        if (admin) {
            list.Add({8, "ZelmDisp Firmware (ZELM*.AVR)|ZELM*.AVR|", 0});
            list.Add({9, "Zelmark6 Firmware (ZELM*.PSA)|ZELM*.PSA|", 0});
        }
        list.Add({16, "Zelmark Firmware (*.zmx)|*.zmx|", 1});
        list.Add({7, "Zelmark II Firmware (*.zx2)|*.zx2|", 1});
    }
    if (speedController) {
        list.Add({11, "vantor-value Firmware (vantor-value-*.val)|vantor-value-*.val|", 1});
        list.Add({12, "vantor-m Firmware (vantor*.m)|vantor*.m|", 1});
        list.Add({13, "vantor-l Firmware (vantor*.l)|vantor*.l|", 1});
        list.Add({14, "vantor-xl Firmware (vantor*.xl)|vantor*.xl|", 1});
        list.Add({15, "vantor-xxl Firmware (vantor*.xxl)|vantor*.xxl|", 1});
    }
    if (transmitter) {
        list.Add({3, "Ostel-4+2 Firmware (Ostel-4*.AVR)|Ostel-4*.AVR|", 0});
        list.Add({4, "Ostel-8 Firmware (Ostel-8*.AVR)|Ostel-8*.AVR|", 0});
        list.Add({5, "Ostel-12 Firmware (Ostel-12*.AVR)|Ostel-12*.AVR|", 0});
        list.Add({6, "Pellwix/Marrask Firmware (Pellwix*.AVR)|Pellwix*.AVR|", 0});
    }
    return list;
}

std::string CBootLoadList::GetFilter() const
{
    std::string joined;
    for (const CBootLoad& e : m_entries)
        joined += e.filter;
    return joined;
}

std::vector<kv::FileFilter> CBootLoadList::GetFilters() const
{
    std::vector<kv::FileFilter> filters;
    for (const CBootLoad& e : m_entries) {
        // Splits at the first two bars: "Dovrinak3 Firmware (*.dq3)|*.dq3|" gives the description
        // "Dovrinak3 Firmware (*.dq3)" and the pattern "*.dq3".
        const std::size_t bar = e.filter.find('|');
        const std::size_t end = e.filter.find('|', bar + 1);
        filters.push_back({e.filter.substr(0, bar), e.filter.substr(bar + 1, end - bar - 1)});
    }
    return filters;
}

FirmwareCommandResult RunFirmwareUpdateCommand(CMainAkku& engine)
{
    CMainFirmUpd* firmware = CMainFirmUpd::Of(&engine);
    if (!firmware)
        return FirmwareCommandResult::NothingToDo;
    const CBootLoadList list = CBootLoadList::Build(engine.IsKindBalancer(), engine.IsKindCharger(),
                                                    engine.IsKindSpeedController(), engine.IsKindTransmitter(),
                                                    AdminMode != 0);
    const int count = list.GetCount();
    if (count == 0)
        return FirmwareCommandResult::NothingToDo;
    // On first use the last entry is preselected, for example 5 of a five-entry list.
    if (LastFirmwareFilterIndex == 0)
        LastFirmwareFilterIndex = count;
    const int deviceType = engine.GetDeviceIdent().GetTypeCode();
    // An entry whose target matches the connected device's type code overrides the remembered
    // choice. With the charger list and type code 10, i is 2, so the index becomes 3.
    for (int i = 0; i < count; ++i) {
        if (list[i].targetId == deviceType) {
            LastFirmwareFilterIndex = i + 1;
            break;
        }
    }
    // A list of other kinds may be shorter than the one the index came from.
    const int preselected = std::clamp(LastFirmwareFilterIndex, 1, count);

    kv::FilePromptRequest request;
    request.open = true;
    request.title = kv::LoadString(AFX_IDS_OPENFILE);
    request.filters = list.GetFilters();
    // The prompt counts filters from 0, while the stored index counts from 1.
    request.filterIndex = preselected - 1;
    request.initialFolder = engine.GetFirmwareFolder();
    request.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING;
    if (!kv::Ui().PromptFile(request))
        return FirmwareCommandResult::Cancelled;

    LastFirmwareFilterIndex = request.filterIndex + 1;
    // The folder is remembered from the chosen file before the index is checked, so an
    // out-of-range choice still updates it.
    engine.SetFirmwareFolder(request.fileName);
    if (LastFirmwareFilterIndex < 1 || LastFirmwareFilterIndex > count)
        return FirmwareCommandResult::NothingToDo;
    const CBootLoad& entry = list[LastFirmwareFilterIndex - 1];
    firmware->SetTargetId(entry.targetId);
    // Modes -1 and 0 hand the path to the firmware engine; mode 1 opens the file as a container
    // document. Any other mode does nothing.
    if (entry.mode == -1 || entry.mode == 0) {
        firmware->SetFirmwarePath(request.fileName);
        return FirmwareCommandResult::ImageStarted;
    }
    if (entry.mode == 1) {
        firmware->OpenFirmwareDocument(request.fileName);
        return FirmwareCommandResult::ContainerOpened;
    }
    return FirmwareCommandResult::NothingToDo;
}

void UpdateFirmwareUpdateCommand(CMainAkku& engine, CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const CMainFirmUpd* firmware = CMainFirmUpd::Of(&engine);
    // Without the firmware layer on the engine, the command shows unchecked and depends only on
    // the busy and receiver-battery tests.
    const bool pathSet = firmware && !firmware->GetFirmwarePath().empty();
    cmdUI->SetCheck(pathSet ? 1 : 0);
    cmdUI->Enable(!pathSet && !engine.IsBusy() && !engine.IsKindReceiverBattery());
}
