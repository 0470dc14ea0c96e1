#include "PackGlobals.h"

int LiveLineFlag = 0;
int RingHighFlag = 0;
bool RxActivityFlag = false;
int AdminMode = 0;
std::string RecordingFilePath;
std::string ReplayFilePath;
const CTimebase* EngineTimebase = nullptr;
std::function<std::string()> OnlineDataFolderHook;

std::string CurrentOnlineDataFolder()
{
    return OnlineDataFolderHook ? OnlineDataFolderHook() : std::string();
}
