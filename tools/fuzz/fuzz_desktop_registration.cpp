// The desktop registration as a start meets the files it left: its stamp
// (what it last found in place) and its earlier type package, both of them
// whatever the fuzz input says. Input: two bytes (little-endian) of stamp
// length, the stamp, then the package. The registration must put every file
// in place whatever those say, and a second registration on what the first
// left must find nothing to change.
#include "FuzzSupport.h"

#include "DesktopRegistration.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// The desktop in the scratch folder: a fixed identity of the installed
// types, so that the claims the stamp keeps are taken as they stand.
class ScratchDesktop : public kv::DesktopDatabase {
public:
    explicit ScratchDesktop(std::string home) : home_(std::move(home)) {}
    std::string ClaimingType(const std::string& glob) override
    {
        return glob == "*.txt" ? "text/plain" : std::string();
    }
    void RunTool(const std::string&, const std::vector<std::string>&) override {}
    std::string DataHome() override { return home_; }
    std::string BuildIdentity() override { return "fuzz build"; }
    std::string InstalledTypesIdentity() override { return "fuzz types"; }

private:
    std::string home_;
};

QImage Square(Qt::GlobalColor colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

kv::DesktopRegistration Registration()
{
    kv::DesktopRegistration r;
    r.id = "fuzzed";
    r.name = "Fuzzed";
    r.exec = kv::QuoteExecArgument("/opt/fuzzed") + " -dde %f";
    r.programIcon = kv::SheetIconRecipe(QStringLiteral("KV"), QColor(20, 90, 170));
    r.types.push_back({"application/x-fuzzed-pack", "Pack File", {"*.ak1", "*.txt"}, Square(Qt::red)});
    r.types.push_back({"application/x-fuzzed-firmware", "Firmware File", {"*.m"}, Square(Qt::green)});
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    if (size < 2)
        return 0;
    const std::size_t stampLength = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
    const std::string home = kvfuzz::Scratch() + "/desktop";
    QDir(QString::fromStdString(home)).removeRecursively();
    QDir().mkpath(QString::fromStdString(home + "/fuzzed"));
    QDir().mkpath(QString::fromStdString(home + "/mime/packages"));
    kvfuzz::WriteFile("desktop/fuzzed/desktop-registration.stamp", data + 2, stampLength);
    kvfuzz::WriteFile("desktop/mime/packages/fuzzed.xml", data + 2 + stampLength, size - 2 - stampLength);

    ScratchDesktop desktop(home);
    const kv::DesktopRegistration r = Registration();
    const kv::DesktopRegistrationResult first = kv::RegisterDesktopTypes(r, desktop);
    kvfuzz::Check(first.ok, "the registration failed in a folder of its own");
    for (const char* file : {"/applications/fuzzed.desktop", "/mime/packages/fuzzed.xml",
                             "/icons/hicolor/48x48/apps/fuzzed.png",
                             "/icons/hicolor/16x16/mimetypes/application-x-fuzzed-pack.png",
                             "/icons/hicolor/16x16/mimetypes/application-x-fuzzed-firmware.png"})
        kvfuzz::Check(QFileInfo(QString::fromStdString(home + file)).isFile(), "a file of the registration is missing");
    const kv::DesktopRegistrationResult second = kv::RegisterDesktopTypes(r, desktop);
    kvfuzz::Check(second.ok && !second.changed, "a second registration changed what the first one left");
    return 0;
}
