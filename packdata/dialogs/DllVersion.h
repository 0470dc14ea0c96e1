#pragma once
// The version a library reports through its exported "DllGetVersion".
#include "WinTypes.h"

struct DLLVERSIONINFO
{
    DWORD cbSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformID = 0;
};
static_assert(sizeof(DLLVERSIONINFO) == 20);

// Clears the record and sets its size, loads the library by name and asks
// its "DllGetVersion"; TRUE only when that answered success. A library or an
// export that is missing gives FALSE (on Linux "comctl32.dll" is never found,
// so its callers take their plain forms).
BOOL GetDllVersion(const char* libraryName, DLLVERSIONINFO* info);
