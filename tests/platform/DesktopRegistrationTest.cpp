#include "DesktopRegistration.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    }
    std::string DataHome() override { return home_; }

    std::map<std::string, std::string> claims;
    std::vector<std::string> tools;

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
    EXPECT_EQ(kv::MimeIconName("application/x-corvane-document-ak1"), "application-x-corvane-document-ak1");
}

} // namespace
