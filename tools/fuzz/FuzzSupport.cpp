/*
 * Builds, once per process, the environment that the fuzz targets share, and serves the helpers
 * they use afterwards. Init must run before the other functions here. It creates a temporary root
 * whose config, data, runtime and scratch folders the XDG variables and Scratch point into, then
 * the QApplication and the recording UI services that Ui hands out. Fail prints its message to
 * stderr and aborts, so a broken check ends the run as a crash.
 */
#include "FuzzSupport.h"

#include "ProgramResources.h"
#include "ProgramVariant.h"
#include "Profile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kvfuzz {
namespace {

QTemporaryDir* root = nullptr;
kv::RecordingUiServices* ui = nullptr;
std::string scratch;

} // namespace

void Init()
{
    // Targets call Init on every input, so only the first call does the setup.
    if (root)
        return;
    // Set before the QApplication is built, because it picks its platform plugin at construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    root = new QTemporaryDir;
    // Deleting the QTemporaryDir at exit removes the whole root; the abort in Fail skips this
    // handler.
    std::atexit([] {
        delete root;
        root = nullptr;
    });
    const QString r = root->path();
    qputenv("XDG_CONFIG_HOME", (r + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (r + "/data").toLocal8Bit());
    QDir().mkpath(r + "/runtime");
    // Owner-only access, as the XDG runtime folder requires.
    QFile::setPermissions(r + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (r + "/runtime").toLocal8Bit());
    QDir().mkpath(r + "/scratch");
    scratch = (r + "/scratch").toStdString();

    // Static because QApplication keeps using argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    ui = new kv::RecordingUiServices;
    kv::SetUiServices(ui);
    kv::SetCurrentProgram(kv::ProgramVariant::Corvane());
    kv::resources::InstallProgramResources(kv::ProgramVariant::Corvane());
    kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
}

kv::RecordingUiServices& Ui()
{
    return *ui;
}

const std::string& Scratch()
{
    return scratch;
}

std::string WriteFile(const std::string& name, const uint8_t* data, std::size_t size)
{
    const std::string path = scratch + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Catches a file that could not be opened as well as a failed write.
    if (!out)
        Fail("cannot write the scratch file " + path);
    return path;
}

std::string WriteFile(const std::string& name, const std::string& bytes)
{
    return WriteFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ProcessEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace kvfuzz
