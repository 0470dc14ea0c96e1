// Version texts of the update check (the service's, the program's and a
// device's): read as numbers and compared, both ways round.
#include "FuzzSupport.h"

#include "UpdateVersion.h"

#include <QString>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    // Two texts, split at the first NUL byte.
    std::size_t cut = 0;
    while (cut < size && data[cut] != 0)
        ++cut;
    const QString a = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(cut));
    const QString b = cut < size ? QString::fromLatin1(reinterpret_cast<const char*>(data + cut + 1),
                                                       static_cast<qsizetype>(size - cut - 1))
                                 : QString("1.1.4.37");
    const double va = kv::update::ParseVersion(a);
    (void)kv::update::ParseVersion(b);
    kvfuzz::Check(!std::isnan(va), "a version read as not a number");
    const int ab = kv::update::CompareVersions(a, b);
    const int ba = kv::update::CompareVersions(b, a);
    kvfuzz::Check(ab >= -1 && ab <= 1, "a comparison outside -1..1");
    kvfuzz::Check(ab == -ba, "a comparison that depends on the order of the texts");
    kvfuzz::Check(kv::update::CompareVersions(a, a) == 0, "a version that differs from itself");
    return 0;
}
