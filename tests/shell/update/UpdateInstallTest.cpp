/*
 * Tests what happens to finished downloads and how download progress is reported. ClassifyDownload
 * sorts a path into firmware, package or neither. InstallDownloads acts on each kind through the
 * FakeUpdateHost and the recording UI services, returning an outcome, a status text and a finish
 * text. CDownloadProgress turns positions in KBytes and a supplied clock into bar values and
 * texts.
 */
#include "DownloadProgress.h"
#include "UpdateInstall.h"
#include "UpdateTestHost.h"
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kv::update;
using Kind = kv::RecordingUiServices::Kind;

namespace {

TEST(UpdateInstall, TheExtensionComesFromThePathsLastFourCharacters)
{
    struct Case {
        const char* path;
        InstallKind kind;
    } const cases[] = {
        {"/t/fw.m", InstallKind::Firmware},      {"/t/FW.M", InstallKind::Firmware},
        {"/t/a.b.m", InstallKind::None},         {"/t/x.xxl", InstallKind::Firmware},
        {"/t/x.xl", InstallKind::Firmware},      {"/t/x.l", InstallKind::Firmware},
        {"/t/x.dq3", InstallKind::Firmware},     {"/t/x.zx2", InstallKind::Firmware},
        {"/t/x.zmx", InstallKind::Firmware},     {"/t/x.val", InstallKind::Firmware},
        {"/t/update.MSI", InstallKind::Package}, {"/t/update.msi", InstallKind::Package},
        {"/t/setup.exe", InstallKind::None},     {"/t/fw.mx", InstallKind::None},
        {".m", InstallKind::Firmware},           {"", InstallKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyDownload(QString::fromLatin1(c.path)), c.kind) << c.path;
}

class InstallTest : public kvtest::UpdateFixture {
protected:
    QString MakeFile(const QString& name)
    {
        const QString path = tmp_ + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("MZ fake package");
        return path;
    }
    kvtest::FakeUpdateHost host;
};

TEST_F(InstallTest, APackageIsKeptAndItsFolderShownNeverRun)
{
    const QString package = MakeFile("update.MSI");
    const QFile::Permissions before = QFileInfo(package).permissions();
    // A package is only reported: the status names the file, the single UI event opens its folder,
    // the host opens nothing, and the file stays with unchanged permissions.
    const InstallResult r = InstallDownloads({package}, host);
    EXPECT_EQ(r.outcome, InstallOutcome::Kept);
    EXPECT_TRUE(r.status.contains(package)) << r.status.toStdString();
    EXPECT_TRUE(r.status.contains("cannot be installed on this system"));
    EXPECT_TRUE(r.finishText.isEmpty());
    EXPECT_TRUE(host.opened.isEmpty());

    const auto events = kvtest::Ui().Events();
    ASSERT_EQ(events.size(), 1u) << "one folder shown, no box, nothing else";
    EXPECT_EQ(events[0].kind, Kind::OpenUrl);
    EXPECT_EQ(QUrl(QString::fromStdString(events[0].text)), QUrl::fromLocalFile(tmp_));
    EXPECT_TRUE(QFileInfo::exists(package));
    EXPECT_EQ(QFileInfo(package).permissions(), before) << "not made executable";
}

TEST_F(InstallTest, AFirmwareContainerOpensAsADocument)
{
    const QString fw = MakeFile("fw.m");
    InstallResult r = InstallDownloads({fw}, host);
    EXPECT_EQ(r.outcome, InstallOutcome::Opened);
    EXPECT_EQ(r.finishText, "LoadUpdate");
    // Firmware goes to the host's OpenDocumentFile; when the host reports failure, the outcome is
    // Failed.
    EXPECT_EQ(host.opened, QStringList{fw});
    EXPECT_EQ(kvtest::Ui().Events().size(), 0u);

    host.openResult = false;
    r = InstallDownloads({fw}, host);
    EXPECT_EQ(r.outcome, InstallOutcome::Failed);
}

TEST_F(InstallTest, UnknownKindsAndPathsBeyondTheThirdAreLeftAlone)
{
    EXPECT_EQ(InstallDownloads({MakeFile("a.b.m")}, host).outcome, InstallOutcome::Nothing);
    EXPECT_EQ(InstallDownloads({}, host).outcome, InstallOutcome::Nothing);
    const QStringList four = {MakeFile("x.txt"), MakeFile("y.txt"), MakeFile("z.txt"), MakeFile("late.m")};
    // Only the first three paths are looked at, so the firmware file in fourth place is never
    // opened.
    EXPECT_EQ(InstallDownloads(four, host).outcome, InstallOutcome::Nothing);
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_EQ(kvtest::Ui().Events().size(), 0u);
}

TEST(DownloadProgress, TextsFollowTheClock)
{
    long long now = 5000;
    // The clock is a lambda over now, so each step sets the time the progress object sees.
    CDownloadProgress p([&now] { return now; });
    p.Reset(10);
    EXPECT_EQ(p.Range(), 10);

    // An update less than 40 ms after the last one shown is not shown and leaves the texts as they
    // were, except for the final position. The time text is empty at the one- and two-second steps
    // and filled from the three-second step on.
    struct Step {
        long long at;
        long long pos;
        bool shown;
        const char* amount;
        const char* time;
    } const steps[] = {
        {5000, 0, true, "0 KByte's from 10 written (0%)", ""},
        {5020, 2, false, "0 KByte's from 10 written (0%)", ""}, // within 40 ms
        {5040, 2, true, "2 KByte's from 10 written (20%)", ""},
        {6000, 3, true, "3 KByte's from 10 written (30%)", ""},
        {7000, 5, true, "5 KByte's from 10 written (50%)", ""},
        {8000, 8, true, "8 KByte's from 10 written (80%)", "Time:3 Sec., 2 KByte/Sec. still 1 Sec."},
        {8010, 10, true, "10 KByte's from 10 written (100%)", "Time:3 Sec., 2 KByte/Sec. still 0 Sec."}, // the last always
    };
    for (const Step& s : steps) {
        now = s.at;
        EXPECT_EQ(p.SetPos(s.pos), s.shown) << s.at;
        EXPECT_EQ(p.AmountText(), QString::fromLatin1(s.amount)) << s.at;
        EXPECT_EQ(p.TimeText(), QString::fromLatin1(s.time)) << s.at;
    }
    EXPECT_EQ(p.BarPos(), 10);

    // Above 100 KiB the bar counts percent.
    p.Reset(1000);
    // Position 500 of 1000 then maps to bar value 50.
    EXPECT_EQ(p.Range(), 100);
    // Moving the clock on by 100 ms lets the next SetPos past the 40 ms gate.
    now += 100;
    p.SetPos(500);
    EXPECT_EQ(p.BarPos(), 50);

    p.Reset(0);
    now += 100;
    p.SetPos(0);
    // A zero size still yields 0% in the amount text.
    EXPECT_EQ(p.AmountText(), "0 KByte's from 0 written (0%)");
}

} // namespace
