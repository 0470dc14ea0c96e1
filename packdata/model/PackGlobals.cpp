/*
 * Defines the shared flags, paths and engine pointers at their defaults: zero, false, empty or
 * null. The folder query returns empty until the hook is set.
 */
#include "PackGlobals.h"

int LiveLineFlag = 0;
int RingHighFlag = 0;
bool RxActivityFlag = false;
int AdminMode = 0;
std::string RecordingFilePath;
std::string ReplayFilePath;
const CTimebase* EngineTimebase = nullptr;
std::function<std::string()> OnlineDataFolderHook;
const bool* EngineDeviceKindFlags = nullptr;
const int* EngineAxisGridDefaults = nullptr;

std::string CurrentOnlineDataFolder()
{
    return OnlineDataFolderHook ? OnlineDataFolderHook() : std::string();
}
