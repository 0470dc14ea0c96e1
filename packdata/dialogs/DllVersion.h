#pragma once
// The version a library reports through its exported "DllGetVersion".
#include "WinTypes.h"

struct DLLVERSIONINFO {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
static_assert(sizeof(DLLVERSIONINFO) == 20);

// Clears the record and sets its size, loads the library by name and asks
// its "DllGetVersion"; true only when that answered success. A library or an
// export that is missing gives false (on Linux "comctl32.dll" is never found,
// so its callers take their plain forms).
bool GetDllVersion(const char* libraryName, DLLVERSIONINFO& info);
