#include "DesktopRegistration.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <algorithm>
#include <map>

namespace {

// A desktop in a folder of the test, with a scripted claimant per glob.
class FakeDesktop : public kv::DesktopDatabase {
public:
    explicit FakeDesktop(const QString& home) : home_(home.toStdString()) {}
    std::string ClaimingType(const std::string& glob) override
    {
        auto it = claims.find(glob);
        return it == claims.end() ? std::string() : it->second;
    }
    void RunTool(const std::string& program, const std::vector<std::string>& args) override
    {
        tools.push_back(program + " " + (args.empty() ? std::string() : args.back()));
        // The installed tool leaves the folder's cache of types per program.
        if (toolsInstalled && program == "update-desktop-database" && !args.empty()) {
            QFile cache(QString::fromStdString(args.back() + "/mimeinfo.cache"));
            if (cache.open(QIODevice::WriteOnly | QIODevice::Truncate))
                cache.write("[MIME Cache]\n");
        }
    }
    std::string DataHome() override { return home_; }

    std::map<std::string, std::string> claims;
    std::vector<std::string> tools;
    bool toolsInstalled = true;

private:
    std::string home_;
};

QImage Icon(QColor c)
{
    QImage i(16, 16, QImage::Format_ARGB32);
    i.fill(c);
    return i;
}

kv::DesktopRegistration Sample()
{
    kv::DesktopRegistration r;
    r.id = "sample";
    r.name = "Sample";
    r.exec = kv::QuoteExecArgument("/opt/my progs/sample") + " -dde %f";
    r.programIcon = Icon(Qt::blue);
    r.types.push_back({"application/x-sample-document-ak1", "Pack1 File", {"*.ak1"}, Icon(Qt::red)});
    r.types.push_back({"application/x-sample-document-m", "vantor-m Firmware File", {"*.m"}, Icon(Qt::green)});
    return r;
}

std::string Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

class DesktopRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = kvtest::TempPath("desktop-" + QString::fromStdString(
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        QDir(home).removeRecursively();
        QDir().mkpath(home);
        desktop = std::make_unique<FakeDesktop>(home);
    }
    QString home;
    std::unique_ptr<FakeDesktop> desktop;
};

TEST_F(DesktopRegistrationTest, WritesOnceAndOnlyWhatChanged)
{
    kv::DesktopRegistrationResult first = kv::RegisterDesktopTypes(Sample(), *desktop);
    EXPECT_TRUE(first.ok);
    EXPECT_TRUE(first.changed);
    EXPECT_EQ(first.written.size(), 5u); // two type icons, the program icon, the package, the entry
    const QString package = home + "/mime/packages/sample.xml";
    const QString entry = home + "/applications/sample.desktop";
    EXPECT_TRUE(QFileInfo::exists(home + "/icons/hicolor/16x16/mimetypes/application-x-sample-document-ak1.png"));
    EXPECT_TRUE(QFileInfo::exists(home + "/icons/hicolor/16x16/apps/sample.png"));
    EXPECT_EQ(desktop->tools, (std::vector<std::string>{"update-mime-database " + home.toStdString() + "/mime",
                                                        "update-desktop-database " + home.toStdString()
                                                            + "/applications"}));
    const std::string text = Read(entry);
    EXPECT_NE(text.find("Exec=\"/opt/my progs/sample\" -dde %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MimeType=application/x-sample-document-ak1;application/x-sample-document-m;\n"),
              std::string::npos);

    // The second registration changes nothing and runs no tool.
    const QDateTime packageTime = QFileInfo(package).lastModified();
    desktop->tools.clear();
    kv::DesktopRegistrationResult second = kv::RegisterDesktopTypes(Sample(), *desktop);
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(second.changed);
    EXPECT_TRUE(desktop->tools.empty());
    EXPECT_EQ(QFileInfo(package).lastModified(), packageTime);

    // An entry someone changed is written again; the package stays.
    {
        QFile f(entry);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("NoDisplay=true\n");
    }
    kv::DesktopRegistrationResult third = kv::RegisterDesktopTypes(Sample(), *desktop);
    EXPECT_EQ(third.written, (std::vector<std::string>{entry.toStdString()}));
    EXPECT_EQ(Read(entry), text);
    EXPECT_EQ(desktop->tools.size(), 1u);
}

// An entry written while the desktop's tool for the cache of types per
// program was not installed (the cache `mimeopen` reads to find a program)
// gets that cache at the first start after the tool is installed, though the
// entry itself has not changed; then the tool runs no more.
TEST_F(DesktopRegistrationTest, TheProgramsCacheIsWrittenOnceTheToolIsThere)
{
    const std::string tool = "update-desktop-database " + home.toStdString() + "/applications";
    const QString cache = home + "/applications/mimeinfo.cache";
    auto toolRuns = [&] { return std::count(desktop->tools.begin(), desktop->tools.end(), tool); };
    desktop->toolsInstalled = false;
    kv::RegisterDesktopTypes(Sample(), *desktop);
    ASSERT_FALSE(QFileInfo::exists(cache));

    desktop->toolsInstalled = true;
    desktop->tools.clear();
    const kv::DesktopRegistrationResult installed = kv::RegisterDesktopTypes(Sample(), *desktop);
    EXPECT_FALSE(installed.changed) << "the entry itself stays as it was";
    EXPECT_EQ(toolRuns(), 1);
    EXPECT_TRUE(QFileInfo::exists(cache));

    desktop->tools.clear();
    kv::RegisterDesktopTypes(Sample(), *desktop);
    EXPECT_EQ(toolRuns(), 0);

    // A cache older than the entry (the entry rewritten behind the tool's
    // back) is renewed too.
    const QDateTime older = QFileInfo(home + "/applications/sample.desktop").lastModified().addSecs(-60);
    {
        QFile f(cache);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(older, QFileDevice::FileModificationTime));
    }
    kv::RegisterDesktopTypes(Sample(), *desktop);
    EXPECT_EQ(toolRuns(), 1);
}

// With the desktop's own tools installed, the types registered are found by
// the Open With tool of File::MimeInfo (`mimeopen`), as the set-up installs
// both: the program's entry is listed for each of its types.
TEST_F(DesktopRegistrationTest, TheDesktopsOpenWithToolFindsTheProgramForItsTypes)
{
    const QString perl = QStandardPaths::findExecutable(QStringLiteral("perl"));
    if (QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty() || perl.isEmpty())
        GTEST_SKIP() << "update-desktop-database or perl is not installed";
    // The installed tools, on the test's folder.
    struct ToolsOnFolder : FakeDesktop {
        using FakeDesktop::FakeDesktop;
        void RunTool(const std::string& program, const std::vector<std::string>& args) override
        {
            kv::DesktopDatabase::RunTool(program, args);
        }
    } tools(home);
    ASSERT_TRUE(kv::RegisterDesktopTypes(Sample(), tools).ok);

    for (const char* type : {"application/x-sample-document-ak1", "application/x-sample-document-m"}) {
        SCOPED_TRACE(type);
        QProcess ask;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_DIRS"), home + QStringLiteral("/none"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        ask.setProcessEnvironment(env);
        ask.start(perl, {QStringLiteral("-MFile::MimeInfo::Applications"), QStringLiteral("-e"),
                         QStringLiteral("my ($d, @o) = mime_applications_all($ARGV[0]);"
                                        "print join(';', map { $_->get_value('Name') } grep { defined } $d, @o);"),
                         QString::fromLatin1(type)});
        ASSERT_TRUE(ask.waitForFinished(30000));
        if (ask.exitCode() != 0)
            GTEST_SKIP() << "File::MimeInfo is not installed: " << ask.readAllStandardError().toStdString();
        EXPECT_EQ(ask.readAllStandardOutput().toStdString(), "Sample");
    }
}

TEST_F(DesktopRegistrationTest, ClaimedGlobIsLeftToItsOwner)
{
    desktop->claims["*.m"] = "text/x-matlab";
    desktop->claims["*.ak1"] = "application/x-sample-document-ak1"; // our own earlier registration
    kv::DesktopRegistrationResult r = kv::RegisterDesktopTypes(Sample(), *desktop);
    EXPECT_EQ(r.cededGlobs, (std::vector<std::string>{"*.m"}));
    const std::string package = Read(home + "/mime/packages/sample.xml");
    EXPECT_NE(package.find("<glob pattern=\"*.ak1\"/>"), std::string::npos);
    EXPECT_EQ(package.find("<glob pattern=\"*.m\"/>"), std::string::npos);
    // The type itself stays, with its comment and icon.
    EXPECT_NE(package.find("<mime-type type=\"application/x-sample-document-m\">"), std::string::npos);
}

TEST_F(DesktopRegistrationTest, UnwritableFolderFailsQuietly)
{
    // A file where the data folder should be: nothing can be made below it.
    QDir(home).removeRecursively();
    QFile blocker(home);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    kv::DesktopRegistrationResult r = kv::RegisterDesktopTypes(Sample(), *desktop);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.skippedTypes.size(), 2u) << "types whose icon cannot be written are left out";
    EXPECT_TRUE(desktop->tools.empty());
}

TEST_F(DesktopRegistrationTest, UnregisterRemovesOnlyMarkedFiles)
{
    kv::RegisterDesktopTypes(Sample(), *desktop);
    // A desktop entry of the same name that the user wrote is not ours.
    kv::DesktopRegistration other = Sample();
    other.id = "mine";
    const QString foreign = home + "/applications/mine.desktop";
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nName=Mine\n");
    }
    EXPECT_FALSE(kv::UnregisterDesktopTypes(other, *desktop).changed);
    EXPECT_TRUE(QFileInfo::exists(foreign));

    desktop->tools.clear();
    kv::DesktopRegistrationResult r = kv::UnregisterDesktopTypes(Sample(), *desktop);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.written.size(), 5u);
    EXPECT_FALSE(QFileInfo::exists(home + "/mime/packages/sample.xml"));
    EXPECT_FALSE(QFileInfo::exists(home + "/applications/sample.desktop"));
    EXPECT_FALSE(QFileInfo::exists(home + "/icons/hicolor/16x16/apps/sample.png"));
    EXPECT_EQ(desktop->tools.size(), 2u);
}

// Two of the maker's programs registering the same format.
kv::DesktopRegistration MakerProgram(const std::string& id, std::vector<const char*> extensions)
{
    kv::DesktopRegistration r;
    r.id = id;
    r.name = id;
    r.exec = id + " %f";
    for (const char* ext : extensions) {
        const kv::DesktopFileType* t = kv::MakerFileTypeOfExtension(ext);
        EXPECT_NE(t, nullptr) << ext;
        if (t && std::none_of(r.types.begin(), r.types.end(),
                              [t](const kv::DesktopFileType& x) { return x.mimeType == t->mimeType; }))
            r.types.push_back(*t);
    }
    return r;
}

// The <mime-type> element of a type in a package text.
std::string TypeElement(const std::string& package, const std::string& type)
{
    const std::size_t begin = package.find("<mime-type type=\"" + type + "\">");
    const std::size_t end = package.find("</mime-type>", begin);
    return begin == std::string::npos || end == std::string::npos ? std::string() : package.substr(begin, end - begin);
}

TEST(MakerFileTypes, OneTypePerFormatNamedAfterIt)
{
    struct Case {
        const char* extension;
        const char* type;
    } const cases[] = {
        {".ak1", "application/x-korvath-pack"},     {".AK3", "application/x-korvath-pack"},
        {".az_", "application/x-korvath-cell"},     {".az7", "application/x-korvath-cell"},
        {".lad", "application/x-korvath-online-data"}, {".zx2", "application/x-korvath-firmware"},
        {".xxl", "application/x-korvath-firmware"}, {".m", "application/x-korvath-firmware"},
        {".vpf", "application/x-korvath-parameters"}, {".AZ_", "application/x-korvath-cell"},
        {".Xl", "application/x-korvath-firmware"},
    };
    for (const Case& c : cases) {
        const kv::DesktopFileType* t = kv::MakerFileTypeOfExtension(c.extension);
        ASSERT_NE(t, nullptr) << c.extension;
        EXPECT_EQ(t->mimeType, c.type) << c.extension;
        EXPECT_FALSE(t->icon.isNull()) << c.extension;
    }
    for (const char* other : {".ak4", ".txt", ".dia", "", ".lad.bak", ".ak", ".az", ".az12", ".mm", ".xxxl", ".ak1x"})
        EXPECT_EQ(kv::MakerFileTypeOfExtension(other), nullptr) << other;
    EXPECT_EQ(kv::MakerFileTypes().size(), 5u);
}

TEST_F(DesktopRegistrationTest, TheMakersProgramsDefineTheSameTypeAndEachKeepsItForTheOthers)
{
    const kv::DesktopRegistration corvane = MakerProgram("corvane", {".ak1", ".az_", ".lad", ".zmx", ".vpf"});
    const kv::DesktopRegistration full = MakerProgram("tessarinfull", {".ak1", ".ak2", ".ak3", ".lad"});
    ASSERT_TRUE(kv::RegisterDesktopTypes(corvane, *desktop).ok);
    // The pack type is installed now: the other program finds it as the claimant.
    desktop->claims["*.ak1"] = desktop->claims["*.ak2"] = desktop->claims["*.ak3"] = "application/x-korvath-pack";
    desktop->claims["*.lad"] = "application/x-korvath-online-data";
    const kv::DesktopRegistrationResult second = kv::RegisterDesktopTypes(full, *desktop);
    ASSERT_TRUE(second.ok);
    EXPECT_TRUE(second.cededGlobs.empty()) << "the same type is nobody else's";

    const std::string a = Read(home + "/mime/packages/corvane.xml");
    const std::string b = Read(home + "/mime/packages/tessarinfull.xml");
    for (const char* type : {"application/x-korvath-pack", "application/x-korvath-online-data"}) {
        EXPECT_FALSE(TypeElement(a, type).empty()) << type;
        EXPECT_EQ(TypeElement(a, type), TypeElement(b, type)) << "defined alike: " << type;
    }
    EXPECT_NE(TypeElement(a, "application/x-korvath-pack").find("<glob pattern=\"*.ak3\"/>"), std::string::npos);
    // Each entry offers its program for every type it opens.
    EXPECT_NE(Read(home + "/applications/tessarinfull.desktop")
                  .find("MimeType=application/x-korvath-pack;application/x-korvath-online-data;\n"),
              std::string::npos);
    EXPECT_NE(Read(home + "/applications/corvane.desktop")
                  .find("MimeType=application/x-korvath-pack;application/x-korvath-cell;"
                        "application/x-korvath-online-data;application/x-korvath-firmware;"
                        "application/x-korvath-parameters;\n"),
              std::string::npos);
    // One icon per type, whoever wrote it: the second program wrote none anew.
    const QString packIcon = home + "/icons/hicolor/48x48/mimetypes/application-x-korvath-pack.png";
    const QString cellIcon = home + "/icons/hicolor/48x48/mimetypes/application-x-korvath-cell.png";
    ASSERT_TRUE(QFileInfo::exists(packIcon));
    for (const std::string& w : second.written)
        EXPECT_EQ(w.find("/mimetypes/"), std::string::npos) << w;

    // Unregistering Corvane leaves the types that TessarinFull still defines.
    ASSERT_TRUE(kv::UnregisterDesktopTypes(corvane, *desktop).ok);
    EXPECT_FALSE(QFileInfo::exists(home + "/mime/packages/corvane.xml"));
    EXPECT_TRUE(QFileInfo::exists(packIcon));
    EXPECT_FALSE(QFileInfo::exists(cellIcon)) << "no other program defines the cell type";
    EXPECT_EQ(Read(home + "/mime/packages/tessarinfull.xml"), b);
    // The last one takes the icon along.
    ASSERT_TRUE(kv::UnregisterDesktopTypes(full, *desktop).ok);
    EXPECT_FALSE(QFileInfo::exists(packIcon));
}

TEST_F(DesktopRegistrationTest, ARegistrationUnderEarlierTypeNamesIsReplacedWithoutLosingItsGlobs)
{
    // The program's earlier registration: a type per document, its own icon marker.
    kv::DesktopRegistration earlier = Sample();
    ASSERT_TRUE(kv::RegisterDesktopTypes(earlier, *desktop).ok);
    const QString oldIcon = home + "/icons/hicolor/16x16/mimetypes/application-x-sample-document-ak1.png";
    ASSERT_TRUE(QFileInfo::exists(oldIcon));
    // Older still: an icon marked as the program's, not as its type's.
    const QString olderIcon = home + "/icons/hicolor/16x16/mimetypes/application-x-sample-document-m.png";
    {
        QImageWriter writer(olderIcon, "png");
        writer.setText("Software", "Desktop registration of sample");
        ASSERT_TRUE(writer.write(Icon(Qt::green)));
    }
    // Another program's icon of a type it defines itself stays.
    const QString foreignIcon = home + "/icons/hicolor/16x16/mimetypes/application-x-other.png";
    ASSERT_TRUE(Icon(Qt::gray).save(foreignIcon));
    // The installed database still knows the earlier type as the owner of "*.ak1".
    desktop->claims["*.ak1"] = "application/x-sample-document-ak1";
    kv::DesktopRegistration now = Sample();
    now.types = {*kv::MakerFileTypeOfExtension(".ak1")};
    const kv::DesktopRegistrationResult r = kv::RegisterDesktopTypes(now, *desktop);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.cededGlobs.empty()) << "the program's own earlier type claims nothing from it";
    const std::string package = Read(home + "/mime/packages/sample.xml");
    EXPECT_NE(TypeElement(package, "application/x-korvath-pack").find("<glob pattern=\"*.ak1\"/>"), std::string::npos);
    EXPECT_EQ(package.find("sample-document"), std::string::npos);
    EXPECT_FALSE(QFileInfo::exists(oldIcon)) << "the earlier type's icon goes";
    EXPECT_FALSE(QFileInfo::exists(olderIcon));
    EXPECT_TRUE(QFileInfo::exists(foreignIcon));
}

TEST(DesktopExec, ArgumentsAreQuotedAsDesktopEntriesNeed)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"/usr/bin/corvane", "/usr/bin/corvane"},
        {"/opt/my progs/corvane", "\"/opt/my progs/corvane\""},
        {"/opt/a\"b", "\"/opt/a\\\\\"b\""},       // \" inside quotes, then the backslash escaped
        {"/opt/$HOME/x", "\"/opt/\\\\$HOME/x\""},
        {"/opt/100%/x", "/opt/100%%/x"},
        {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""}, // four backslashes for one
        {"", "\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::QuoteExecArgument(c.in), c.out) << c.in;
    EXPECT_EQ(kv::MimeIconName("application/x-korvath-pack"), "application-x-korvath-pack");
}

} // namespace

// Icons that count their drawings; the recipe names the colour.
struct CountedIcons {
    int drawn = 0;
    kv::DesktopIcon Of(QColor c)
    {
        return kv::DesktopIcon("counted " + c.name().toStdString(), QSize(16, 16), [this, c] {
            ++drawn;
            return Icon(c);
        });
    }
};

kv::DesktopRegistration Counted(CountedIcons& icons, QColor first = Qt::red)
{
    kv::DesktopRegistration r = Sample();
    r.programIcon = icons.Of(Qt::blue);
    r.types[0].icon = icons.Of(first);
    r.types[1].icon = icons.Of(Qt::green);
    return r;
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(DesktopRegistrationTest, IconsFoundAsLeftAreNotDrawnAgainAndChangedOnesAreRepaired)
{
    const QString ak1 = home + "/icons/hicolor/16x16/mimetypes/application-x-sample-document-ak1.png";
    const QString program = home + "/icons/hicolor/16x16/apps/sample.png";
    const QString stamp = home + "/sample/desktop-registration.stamp";
    CountedIcons icons;
    ASSERT_TRUE(kv::RegisterDesktopTypes(Counted(icons), *desktop).ok);
    EXPECT_EQ(icons.drawn, 3);
    const QByteArray ak1Bytes = Bytes(ak1), programBytes = Bytes(program);
    ASSERT_FALSE(ak1Bytes.isEmpty());

    // Everything in place: nothing drawn, nothing written, the stamp left alone.
    const QDateTime stampTime = QFileInfo(stamp).lastModified();
    ASSERT_TRUE(stampTime.isValid());
    icons.drawn = 0;
    kv::DesktopRegistrationResult again = kv::RegisterDesktopTypes(Counted(icons), *desktop);
    EXPECT_TRUE(again.ok);
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(icons.drawn, 0);
    EXPECT_EQ(QFileInfo(stamp).lastModified(), stampTime);

    struct Case {
        const char* what;
        std::function<void()> change;
        QColor first;    // the pack type's icon asked for
        int drawn;       // icons drawn by the start after the change
        bool ak1Written; // the pack type's icon written anew
    };
    const Case cases[] = {
        {"icon deleted", [&] { QFile::remove(ak1); }, Qt::red, 1, true},
        {"icon overwritten", [&] { ASSERT_TRUE(Icon(Qt::black).save(ak1, "png")); }, Qt::red, 1, true},
        {"icon grown in place",
         [&] {
             QFile f(ak1);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("x");
         },
         Qt::red, 1, true},
        {"icon touched, bytes the same",
         [&] {
             QFile f(ak1);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
         },
         Qt::red, 1, false},
        {"stamp deleted", [&] { QFile::remove(stamp); }, Qt::red, 3, false},
        {"stamp garbled",
         [&] {
             QFile f(stamp);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("icon\tnonsense\n\t\t\n");
         },
         Qt::red, 3, false},
        {"another picture asked for", [] {}, Qt::yellow, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the registration as first written.
        ASSERT_TRUE(kv::RegisterDesktopTypes(Counted(icons), *desktop).ok);
        c.change();
        icons.drawn = 0;
        kv::DesktopRegistrationResult r = kv::RegisterDesktopTypes(Counted(icons, c.first), *desktop);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(icons.drawn, c.drawn);
        EXPECT_EQ(r.written, c.ak1Written ? std::vector<std::string>{ak1.toStdString()} : std::vector<std::string>{});
        EXPECT_EQ(Bytes(program), programBytes);
        if (c.first == QColor(Qt::red))
            EXPECT_EQ(Bytes(ak1), ak1Bytes);
        else
            EXPECT_EQ(QImage(ak1).pixelColor(8, 8), c.first);
        // And the start after that draws nothing again.
        icons.drawn = 0;
        EXPECT_FALSE(kv::RegisterDesktopTypes(Counted(icons, c.first), *desktop).changed);
        EXPECT_EQ(icons.drawn, 0);
    }

    // Unregistering takes the stamp along with the files.
    ASSERT_TRUE(kv::UnregisterDesktopTypes(Counted(icons), *desktop).ok);
    EXPECT_FALSE(QFileInfo::exists(home + "/sample"));
}

// A desktop whose installed types say what they are: their answers may be kept.
class KnownTypesDesktop : public FakeDesktop {
public:
    using FakeDesktop::FakeDesktop;
    std::string ClaimingType(const std::string& glob) override
    {
        ++asked;
        return FakeDesktop::ClaimingType(glob);
    }
    std::string InstalledTypesIdentity() override { return identity; }
    std::string identity = "types 1";
    int asked = 0;
};

TEST_F(DesktopRegistrationTest, InstalledTypesAreAskedAgainOnlyWhenTheirFilesChanged)
{
    KnownTypesDesktop known(home);
    known.claims["*.m"] = "text/x-matlab";
    const kv::DesktopRegistrationResult first = kv::RegisterDesktopTypes(Sample(), known);
    EXPECT_EQ(first.cededGlobs, (std::vector<std::string>{"*.m"}));
    EXPECT_EQ(known.asked, 2);
    const std::string package = Read(home + "/mime/packages/sample.xml");

    // The same types: the kept answers give the same package.
    known.asked = 0;
    const kv::DesktopRegistrationResult same = kv::RegisterDesktopTypes(Sample(), known);
    EXPECT_EQ(known.asked, 0);
    EXPECT_EQ(same.cededGlobs, first.cededGlobs);
    EXPECT_FALSE(same.changed);
    EXPECT_EQ(Read(home + "/mime/packages/sample.xml"), package);

    // The claimant went away and its files changed: the glob comes back.
    known.claims.clear();
    known.identity = "types 2";
    const kv::DesktopRegistrationResult freed = kv::RegisterDesktopTypes(Sample(), known);
    EXPECT_EQ(known.asked, 2);
    EXPECT_TRUE(freed.cededGlobs.empty());
    EXPECT_NE(Read(home + "/mime/packages/sample.xml").find("<glob pattern=\"*.m\"/>"), std::string::npos);

    // A desktop that cannot say what its types are is asked every time.
    desktop->claims["*.m"] = "text/x-matlab";
    EXPECT_EQ(kv::RegisterDesktopTypes(Sample(), *desktop).cededGlobs, (std::vector<std::string>{"*.m"}));
}
