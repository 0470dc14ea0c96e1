#include "DllVersion.h"

#include <QLibrary>

BOOL GetDllVersion(const char* libraryName, DLLVERSIONINFO* info)
{
    if (!info)
        return FALSE;
    *info = DLLVERSIONINFO{};
    info->cbSize = sizeof(DLLVERSIONINFO);
    if (!libraryName || !*libraryName)
        return FALSE;
    QLibrary library(QString::fromLocal8Bit(libraryName));
    if (!library.load())
        return FALSE;
    using GetVersion = long (*)(DLLVERSIONINFO*);
    auto function = reinterpret_cast<GetVersion>(library.resolve("DllGetVersion"));
    // The library stays loaded as long as the process, as it would on Windows.
    return function && function(info) == 0 ? TRUE : FALSE;
}
