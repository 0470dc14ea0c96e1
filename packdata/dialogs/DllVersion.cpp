#include "DllVersion.h"

#include <QLibrary>

#include <cstring>

bool GetDllVersion(const char* libraryName, DLLVERSIONINFO& info)
{
    std::memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    if (!libraryName || !*libraryName)
        return false;
    QLibrary library(QString::fromLocal8Bit(libraryName));
    if (!library.load())
        return false;
    using GetVersion = long (*)(DLLVERSIONINFO*);
    auto function = reinterpret_cast<GetVersion>(library.resolve("DllGetVersion"));
    const bool ok = function && function(&info) == 0;
    // The library stays loaded as long as the process, as it would on Windows.
    return ok;
}
