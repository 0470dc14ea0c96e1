// The files a start's desktop registration reads back, at their parsers,
// without drawing or writing anything: its stamp (what the last
// registration found in place) and a type package (the types it defines).
// Input: one byte picks the file, the rest is its text. What the stamp
// parser takes must read back the same once written in the stamp's form;
// every type of a package is a non-empty text without a quote, and a package
// the registration writes for those of them that are plain type names
// defines exactly them.
#include "FuzzSupport.h"

#include "DesktopRegistration.h"

#include <QByteArray>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

QByteArray Encoded(const std::string& s)
{
    return QByteArray::fromStdString(s).toPercentEncoding("/*?");
}

void CheckStamp(const QByteArray& text)
{
    const kv::DesktopRegistrationStamp stamp = kv::ParseDesktopRegistrationStamp(text);
    QByteArray again;
    for (const auto& [file, icon] : stamp.icons)
        again += "icon\t" + QByteArray::fromStdString(file) + "\t" + QByteArray::fromStdString(icon.first) + "\t"
                 + QByteArray::fromStdString(icon.second) + "\n";
    if (!stamp.typesIdentity.empty() || text.contains("types\t"))
        again += "types\t" + QByteArray::fromStdString(stamp.typesIdentity) + "\n";
    for (const auto& [glob, claimant] : stamp.claims)
        again += "claim\t" + QByteArray::fromStdString(glob) + "\t" + Encoded(claimant) + "\n";
    const kv::DesktopRegistrationStamp back = kv::ParseDesktopRegistrationStamp(again);
    kvfuzz::Check(back.icons == stamp.icons, "the stamp's icons do not read back as written");
    kvfuzz::Check(back.claims == stamp.claims, "the stamp's claims do not read back as written");
    kvfuzz::Check(back.typesIdentity == stamp.typesIdentity, "the stamp's types identity does not read back");
}

bool PlainTypeName(const std::string& type)
{
    for (char c : type)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '+' || c == '.'))
            return false;
    return !type.empty();
}

void CheckPackage(const std::string& text)
{
    const std::set<std::string> types = kv::DesktopPackageTypes(text);
    std::vector<kv::DesktopFileType> plain;
    for (const std::string& t : types) {
        kvfuzz::Check(!t.empty() && t.find('"') == std::string::npos, "a package type is empty or holds a quote");
        if (PlainTypeName(t) && plain.size() < 64)
            plain.push_back({t, "Fuzzed", {"*.fz"}, {}});
    }
    kv::DesktopRegistration r;
    r.id = "fuzzed";
    r.name = "Fuzzed";
    r.types = plain;
    std::vector<const kv::DesktopFileType*> listed;
    std::vector<std::vector<std::string>> globs;
    std::set<std::string> expected;
    for (const kv::DesktopFileType& t : r.types) {
        listed.push_back(&t);
        globs.push_back(t.globs);
        expected.insert(t.mimeType);
    }
    kvfuzz::Check(kv::DesktopPackageTypes(kv::DesktopPackageText(r, listed, globs)) == expected,
                  "a written package does not define the types it was written for");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    if (size < 1)
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    if (data[0] & 1)
        CheckPackage(std::string(text, size - 1));
    else
        CheckStamp(QByteArray(text, qsizetype(size - 1)));
    return 0;
}
