/*
 * Exercises the checks made before and during an update download: turning a URL into a local file
 * name, judging download and redirect URLs against the configured service, parsing the service
 * address and building the request, reading the service setting, predicting read counts, comparing
 * digests, and CDownloadFolder's private folder under TMPDIR. The settings and folder tests derive
 * from UpdateFixture, so each gets its own TMPDIR and leaves the environment as it found it.
 */
#include "DownloadSafety.h"
#include "Settings.h"
#include "UpdateTestHost.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv::update;

namespace {

TEST(DownloadSafety, FileNamesArePlainNamesAfterDecoding)
{
    // A null name means DownloadFileName must return false and leave its output empty. Percent
    // escapes are decoded before the checks, so an encoded slash, backslash, NUL, newline, DEL or
    // dot-dot is refused like a literal one, while query and fragment are dropped.
    struct Case {
        const char* url;
        const char* name; // null: refused
    } const cases[] = {
        {"http://h/files/fw.m", "fw.m"},
        {"http://h/update%20v2.msi", "update v2.msi"},
        {"http://h/fw.m?x=1#top", "fw.m"},
        {"http://h/..", nullptr},
        {"http://h/dir/%2e%2e", nullptr},
        {"http://h/.", nullptr},
        {"http://h/a%2Fb.m", nullptr},
        {"http://h/a%5Cb.m", nullptr},
        {"http://h/a%00b.m", nullptr},
        {"http://h/a%0Ab.m", nullptr},
        {"http://h/a%7Fb.m", nullptr},
        {"http://h/dir/", nullptr},
        {"http://h", nullptr},
    };
    for (const Case& c : cases) {
        QString name;
        const bool ok = DownloadFileName(QUrl(QString::fromLatin1(c.url)), name);
        EXPECT_EQ(ok, c.name != nullptr) << c.url;
        if (c.name)
            EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.url;
        else
            EXPECT_TRUE(name.isEmpty()) << c.url;
    }
}

TEST(DownloadSafety, DownloadsAndRedirectsStayOnTheServiceHostAndItsHttps)
{
    const QUrl http("http://updates.korvath.example");
    const QUrl https("https://updates.korvath.example:8443/base");
    // The service URL decides what is allowed. Hosts compare without case and without port, and a
    // host that merely begins with the service host counts as another host. An http service also
    // accepts https, but an https service reports http as a downgrade; other schemes, relative and
    // empty URLs are bad.
    struct Case {
        const QUrl* service;
        const char* url;
        UrlVerdict verdict;
    } const cases[] = {
        {&http, "http://updates.korvath.example/fw.m", UrlVerdict::Allowed},
        {&http, "http://UPDATES.korvath.example:8080/fw.m", UrlVerdict::Allowed},
        {&http, "https://updates.korvath.example/fw.m", UrlVerdict::Allowed},
        {&https, "https://updates.korvath.example/fw.m", UrlVerdict::Allowed},
        {&https, "http://updates.korvath.example/fw.m", UrlVerdict::Downgrade},
        {&http, "http://evil.example/fw.m", UrlVerdict::OtherHost},
        {&http, "http://updates.korvath.example.evil.example/fw.m", UrlVerdict::OtherHost},
        {&http, "ftp://updates.korvath.example/fw.m", UrlVerdict::BadUrl},
        {&http, "file:///etc/passwd", UrlVerdict::BadUrl},
        {&http, "/fw.m", UrlVerdict::BadUrl},
        {&http, "", UrlVerdict::BadUrl},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckDownloadUrl(*c.service, QUrl(QString::fromLatin1(c.url))), c.verdict) << c.url;

    const QUrl from("https://updates.korvath.example/fw.m");
    // A redirect is judged by both of its ends: leaving https for http is a downgrade whatever the
    // service's scheme, and leaving the service host is refused even for a loopback address.
    EXPECT_EQ(CheckRedirect(http, from, QUrl("http://updates.korvath.example/fw2.m")), UrlVerdict::Downgrade)
        << "https never becomes http, even under an http service";
    EXPECT_EQ(CheckRedirect(http, QUrl("http://updates.korvath.example/a"), QUrl("https://updates.korvath.example/b")),
              UrlVerdict::Allowed);
    EXPECT_EQ(CheckRedirect(http, QUrl("http://updates.korvath.example/a"), QUrl("http://127.0.0.2/b")),
              UrlVerdict::OtherHost);
}

TEST(DownloadSafety, ServiceAddressAndRequest)
{
    QUrl service;
    ASSERT_TRUE(ParseServiceUrl("http://127.0.0.1:8080/", service));
    // A trailing slash on the service path does not double up before updates.aspx. The query
    // follows lang=en, with blanks and # percent-encoded and + kept literal.
    EXPECT_EQ(RequestUrl(service, "&d=Corvane_x64+vantor-m").toEncoded(),
              "http://127.0.0.1:8080/updates.aspx?lang=en&d=Corvane_x64+vantor-m");
    ASSERT_TRUE(ParseServiceUrl("https://h.example/svc", service));
    EXPECT_EQ(RequestUrl(service, "&d=A b#c").toEncoded(), "https://h.example/svc/updates.aspx?lang=en&d=A%20b%23c");

    // Each refused address, whether empty, schemeless, ftp, hostless or carrying a query or
    // fragment, must also yield a non-empty error text.
    for (const char* bad : {"", "updates.korvath.example", "ftp://h", "http://", "http://h/?q=1", "http://h/#f"}) {
        QString error;
        EXPECT_FALSE(ParseServiceUrl(QString::fromLatin1(bad), service, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

class UpdateSetting : public kvtest::UpdateFixture {};

TEST_F(UpdateSetting, DefaultsToTheReservedHostAndDropsTrailingSlashes)
{
    // Without a stored setting the reserved host is used. Any run of trailing slashes is cut, and
    // a value of only blanks falls back to the default.
    EXPECT_EQ(kv::UpdateServiceUrl(), "http://updates.korvath.example");
    PointServiceAt("https://127.0.0.1:8443/updates//");
    EXPECT_EQ(kv::UpdateServiceUrl(), "https://127.0.0.1:8443/updates");
    PointServiceAt("  ");
    EXPECT_EQ(kv::UpdateServiceUrl(), "http://updates.korvath.example");
}

TEST(DownloadSafety, ReadCountOfTenThousandBytes)
{
    // The expected counts fit one read per started 1024 bytes plus the closing empty read: 10000
    // bytes start 10 blocks, giving 11, and 10241 bytes start 11, giving 12.
    EXPECT_EQ(ReadCount(10000), 11) << "ten reads with data and the final empty one";
    EXPECT_EQ(ReadCount(10240), 11);
    EXPECT_EQ(ReadCount(10241), 12);
    EXPECT_EQ(ReadCount(1), 2);
    // For 10000 bytes, counts of 10 and 11 are accepted and 9 and 12 are not.
    for (long long size : {10, 11})
        EXPECT_TRUE(ReadCountFits(size, 10000)) << size;
    for (long long size : {9, 12})
        EXPECT_FALSE(ReadCountFits(size, 10000)) << size;
}

TEST(DownloadSafety, DigestComparison)
{
    const QByteArray sha = QCryptographicHash::hash("abc", QCryptographicHash::Sha256);
    const QString hex = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    // Surrounding whitespace and upper-case hex are accepted; one changed digit or a shortened
    // string is not.
    EXPECT_TRUE(DigestMatches(sha, hex));
    EXPECT_TRUE(DigestMatches(sha, " " + hex.toUpper() + "\n"));
    EXPECT_FALSE(DigestMatches(sha, hex.left(63) + "e"));
    EXPECT_FALSE(DigestMatches(sha, hex.left(62)));
}

class DownloadFolder : public kvtest::UpdateFixture {};

TEST_F(DownloadFolder, APrivateFolderUnderTmpdirCreatedOnFirstUse)
{
    QString first;
    {
        CDownloadFolder folder;
        // Constructing the object alone leaves TMPDIR empty; Ensure creates the folder directly
        // inside TMPDIR, readable only by its owner.
        EXPECT_TRUE(FilesInTmp().isEmpty()) << "nothing is created before it is needed";
        first = folder.Ensure();
        ASSERT_FALSE(first.isEmpty());
        EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(tmp_).absoluteFilePath());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(folder.Ensure(), first) << "one folder per run";

        CDownloadFolder other;
        EXPECT_NE(other.Ensure(), first) << "each run gets a fresh folder";
    }
    EXPECT_TRUE(FilesInTmp().isEmpty()) << "empty folders go with their run";
}

TEST_F(DownloadFolder, FilesAreCreatedWithoutFollowingALink)
{
    CDownloadFolder folder;
    const QString dir = folder.Ensure();
    const QString outside = tmp_ + "/outside.txt";
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // A link named like the download is planted in the folder before CreateFile and points at a
    // file outside it. CreateFile must still return a descriptor to a regular file in its place.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(dir + "/fw.m").constData()), 0);

    QString path;
    QString error;
    const int fd = folder.CreateFile("fw.m", path, &error);
    ASSERT_GE(fd, 0) << error.toStdString();
    ASSERT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me") << "the link's target is never written";
    QFile::remove(path);
    QFile::remove(outside);
}

TEST_F(DownloadFolder, AnUnusableTmpdirIsReported)
{
    // TMPDIR points two levels below anything that exists, so Ensure cannot create its folder. It
    // must return an empty path and explain why.
    qputenv("TMPDIR", (tmp_ + "/missing/deeper").toLocal8Bit());
    CDownloadFolder folder;
    QString error;
    EXPECT_TRUE(folder.Ensure(&error).isEmpty());
    EXPECT_TRUE(error.contains("could not be created")) << error.toStdString();
}

} // namespace
