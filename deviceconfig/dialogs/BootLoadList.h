#pragma once
// The firmware update command (32923, "&Firmware-Update..."): one file type
// for every firmware target of the selected device kinds; an image file goes
// to the firmware engine, which starts the boot-loader conversation, a
// container file opens as a document whose view starts the update.
#include "UiServices.h"

#include <string>
#include <vector>

class CCmdUI;
class CMainAkku;

// One choice of the command: a boot target, its file filter
// ("description|pattern|") and whether the file is an image (-1 or 0) or a
// container opened as a document (1).
struct CBootLoad
{
    CBootLoad(int id, std::string filterText, int loadMode)
        : targetId(id), filter(std::move(filterText)), mode(loadMode)
    {
    }
    int targetId;
    std::string filter;
    int mode;
};

class CBootLoadList
{
public:
    // The choices of the selected kinds, in the command's order.
    static CBootLoadList Build(bool balancer, bool charger, bool speedController, bool transmitter, bool admin);

    void Add(const CBootLoad& entry) { m_entries.push_back(entry); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const CBootLoad& operator[](int index) const { return m_entries.at(static_cast<std::size_t>(index)); }
    // The entries' filters joined in list order.
    std::string GetFilter() const;
    // The same as the file prompt's filters.
    std::vector<kv::FileFilter> GetFilters() const;

private:
    std::vector<CBootLoad> m_entries;
};

// The filter the prompt last confirmed, 1-based; 0 until the first use.
extern int LastFirmwareFilterIndex;

enum class FirmwareCommandResult { Cancelled, ImageStarted, ContainerOpened, NothingToDo };

// The handler of command 32923 in the frame: asks for the file and starts
// the update installed on the engine or opens the container.
FirmwareCommandResult RunFirmwareUpdateCommand(CMainAkku& engine);
// Its update handler: checked while a path is set, enabled only while none
// is, nothing is busy and the receiver-battery kind is not selected.
void UpdateFirmwareUpdateCommand(CMainAkku& engine, CCmdUI* cmdUI);
