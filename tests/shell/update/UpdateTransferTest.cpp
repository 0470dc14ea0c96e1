/*
 * Drives CUpdateTransfer against UpdateTestServer, covering the request form, redirects, size and
 * digest checks, the silence limit, cancelling and the files left behind. The TransferTest fixture
 * points the transfer at the server and records every Step, Answer, Failed, Block and Downloaded
 * signal into member lists. Fetch starts a download and runs the event loop until the transfer is
 * no longer busy. Each test routes scripted answers by path, starts a Request or Download, then
 * compares the recorded signals, the requests the server saw and what remains below TMPDIR.
 */
#include "DownloadSafety.h"
#include "UpdateTestHost.h"
#include "UpdateTransfer.h"
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <algorithm>
#include <string>
#include <gtest/gtest.h>

using namespace kv::update;
using kvtest::HttpAnswer;
using kvtest::UpdateTestServer;
using kvtest::WaitUntil;

namespace {

// A transfer with everything it reports recorded.
class TransferTest : public kvtest::UpdateFixture {
protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        ASSERT_TRUE(server.IsListening());
        // This user agent is what the tests later read back from the server's "user-agent" header.
        transfer.SetUserAgent("Corvane 1.1.4.37");
        transfer.SetService(QUrl(server.BaseUrl()));
        // Signals are recorded in arrival order. Tests that loop over cases clear the lists they
        // check, while blocks keeps growing across cases.
        QObject::connect(&transfer, &CUpdateTransfer::Step, [this](int s) { steps.append(s); });
        QObject::connect(&transfer, &CUpdateTransfer::Answer, [this](const QByteArray& a) { answer = a; ++answers; });
        QObject::connect(&transfer, &CUpdateTransfer::Failed, [this](const QString& m) { failures.append(m); });
        QObject::connect(&transfer, &CUpdateTransfer::Block, [this](qint64 b, qint64) { blocks.append(b); });
        QObject::connect(&transfer, &CUpdateTransfer::Downloaded, [this](const QString& p) { downloaded.append(p); });
    }

    // A transfer counts as ended once IsBusy is false, whatever the outcome.
    bool Ended() const { return !transfer.IsBusy(); }
    // Runs a download to its end.
    void Fetch(const QString& url, long long sizeBlocks, const QString& sha256 = QString())
    {
        // A refused start stops the test here rather than waiting the full 15 s default of
        // WaitUntil.
        ASSERT_TRUE(transfer.Download(QUrl(url), sizeBlocks, sha256, folder));
        ASSERT_TRUE(WaitUntil([this] { return Ended(); }));
    }
    QString Url(const char* path) const { return server.BaseUrl() + QLatin1String(path); }
    // No file anywhere below TMPDIR (the private folder may exist, empty).
    bool NothingKept() const
    {
        // Entries are relative to TMPDIR, so a name containing '/' lies inside a folder and counts
        // as a kept file.
        for (const QString& f : FilesInTmp())
            if (f.contains(u'/'))
                return false;
        return true;
    }

    UpdateTestServer server;
    CUpdateTransfer transfer;
    CDownloadFolder folder;
    QList<int> steps;
    QByteArray answer;
    int answers = 0;
    QStringList failures;
    QList<qint64> blocks;
    QStringList downloaded;
};

TEST_F(TransferTest, ARequestIsAPostWithoutBodyAndFollowsTheSteps)
{
    server.Route("/updates.aspx", HttpAnswer::Ok("<Updates/>"));
    // The target, with its query and '+', is compared byte for byte below, so the transfer has to
    // send it as given.
    ASSERT_TRUE(transfer.Request(QUrl(server.BaseUrl() + "/updates.aspx?lang=en&d=Corvane_x64+vantor-m")));
    // A second start while the first runs returns false; the first still completes with exactly
    // one answer.
    EXPECT_FALSE(transfer.Request(QUrl(server.BaseUrl()))) << "one transfer at a time";
    ASSERT_TRUE(WaitUntil([this] { return answers == 1; }));
    EXPECT_EQ(answer, "<Updates/>");
    // Steps 0 to 4 are the complete success path; the 404 test below ends in 6 after step 3.
    EXPECT_EQ(steps, (QList<int>{0, 1, 2, 3, 4}));
    ASSERT_EQ(server.Requests().size(), 1);
    const kvtest::SeenRequest& r = server.Requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/updates.aspx?lang=en&d=Corvane_x64+vantor-m");
    EXPECT_EQ(r.headers.value("user-agent"), "Corvane 1.1.4.37");
    // A POST without a body still announces length 0.
    EXPECT_EQ(r.headers.value("content-length"), "0");
    EXPECT_FALSE(r.headers.contains("cookie"));
}

TEST_F(TransferTest, AnotherStatusEndsInStepSixWithItsText)
{
    ASSERT_TRUE(transfer.Request(QUrl(server.BaseUrl() + "/missing")));
    ASSERT_TRUE(WaitUntil([this] { return Ended(); }));
    // A non-200 status jumps from step 3 to 6. Its text goes to ErrorText, with no Failed signal
    // and no Answer.
    EXPECT_EQ(steps, (QList<int>{0, 1, 2, 3, 6}));
    EXPECT_EQ(transfer.ErrorText(), "HTTP Error: 404");
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(TransferTest, AnAnswerOverOneMebibyteIsStopped)
{
    HttpAnswer endless;
    endless.mode = HttpAnswer::Mode::Endless;
    server.Route("/updates.aspx", endless);
    ASSERT_TRUE(transfer.Request(QUrl(server.BaseUrl() + "/updates.aspx")));
    ASSERT_TRUE(WaitUntil([this] { return Ended(); }));
    EXPECT_EQ(answers, 0);
    ASSERT_EQ(failures.size(), 1);
    // The failure text names the 1 MiB limit on answers.
    EXPECT_TRUE(failures[0].contains("1 MiB"));
    // The transfer must drop its socket so that the server sees the endless connection close.
    ASSERT_TRUE(WaitUntil([this] { return server.OpenConnections() == 0; }));
    // What the server wrote includes what the socket buffers of both ends
    // hold unread, which the kernel may tune up to tens of MiB.
    EXPECT_LT(server.BodyBytesSent(), UpdateTestServer::EndlessCap) << "the server was not read to its end";
}

TEST_F(TransferTest, ARefusedConnectionIsReported)
{
    // A port that was free a moment ago: nobody listens there now.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString url = QStringLiteral("http://127.0.0.1:%1/updates.aspx").arg(probe.serverPort());
    probe.close();
    ASSERT_TRUE(transfer.Request(QUrl(url)));
    ASSERT_TRUE(WaitUntil([this] { return Ended(); }));
    EXPECT_EQ(answers, 0);
    ASSERT_EQ(failures.size(), 1);
    // Only a non-empty message is required here.
    EXPECT_FALSE(failures[0].isEmpty());
}

// A service that takes the connection and then stays silent, before its
// answer or in the middle of it, ends the transfer with a message once the
// wait is over (shortened here from half a minute).
TEST_F(TransferTest, AServiceThatFallsSilentEndsTheTransferAfterTheWait)
{
    HttpAnswer mute;
    mute.mode = HttpAnswer::Mode::Mute;
    server.Route("/updates.aspx", mute);
    HttpAnswer held = HttpAnswer::Ok(QByteArray(100000, 'c'));
    held.mode = HttpAnswer::Mode::Hold;
    // Hold sends the head and 6000 of 100000 bytes, then stays silent. The 98 blocks below are
    // 100000 bytes in KiB (97.66) rounded up.
    held.sendBytes = 6000;
    server.Route("/fw.m", held);
    // The limit is in milliseconds; 1000 ms shows up as "1 seconds" in the message checked below.
    transfer.SetSilenceLimit(1000);
    struct Case {
        const char* label;
        bool request;
    } const cases[] = {
        {"request never answered", true},
        {"download stops half-way", false},
    };
    for (const Case& c : cases) {
        steps.clear();
        failures.clear();
        QElapsedTimer waited;
        waited.start();
        if (c.request)
            ASSERT_TRUE(transfer.Request(QUrl(Url("/updates.aspx"))));
        else
            ASSERT_TRUE(transfer.Download(QUrl(Url("/fw.m")), 98, QString(), folder));
        ASSERT_TRUE(WaitUntil([this] { return Ended(); }, 10000)) << c.label;
        // Uses 900 rather than 1000 to leave room for timer slack in the measured time.
        EXPECT_GE(waited.elapsed(), 900) << c.label;
        ASSERT_EQ(failures.size(), 1) << c.label;
        EXPECT_EQ(failures[0], "The update service has not answered for 1 seconds; the transfer was stopped.")
            << c.label;
        // The request stays at "Send request."; a download has no steps.
        if (c.request) {
            EXPECT_EQ(steps, (QList<int>{0, 1, 2}));
        } else {
            EXPECT_TRUE(steps.isEmpty());
        }
        EXPECT_EQ(answers, 0) << c.label;
        EXPECT_TRUE(downloaded.isEmpty()) << c.label;
        EXPECT_TRUE(NothingKept()) << c.label;
    }
    // The server never closes Mute or Hold connections itself, so this shows that the transfer
    // closed both.
    EXPECT_TRUE(WaitUntil([this] { return server.OpenConnections() == 0; })) << "the silent connections stay open";
}

// Pairs a size, in blocks, given to Download with whether the 10000-byte download is expected to
// succeed with it.
struct SizeCase {
    long long sizeBlocks;
    bool passes;
};

TEST_F(TransferTest, TenThousandBytesPassWithSizeTenAndElevenOnly)
{
    const QByteArray body(10000, 'f');
    server.Route("/fw.m", HttpAnswer::Ok(body));
    // 10000 bytes are 9.77 KiB. Sizes 10 and 11 pass while 9 and 12 fail, so the check accepts the
    // rounded-up size and one block more, nothing outside that.
    for (const SizeCase c : {SizeCase{10, true}, SizeCase{11, true}, SizeCase{9, false}, SizeCase{12, false}}) {
        failures.clear();
        downloaded.clear();
        Fetch(Url("/fw.m"), c.sizeBlocks);
        EXPECT_EQ(downloaded.size(), c.passes ? 1 : 0) << c.sizeBlocks;
        EXPECT_EQ(failures.size(), c.passes ? 0 : 1) << c.sizeBlocks;
        if (c.passes) {
            QFile f(downloaded[0]);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), body);
            EXPECT_EQ(QFileInfo(downloaded[0]).fileName(), "fw.m");
            EXPECT_EQ(QFileInfo(downloaded[0]).absolutePath(), folder.Path());
            // Block positions are in KiB, and 10000 bytes end at 10.
            EXPECT_EQ(blocks.last(), 10) << "the last position is the file's KiB";
        } else {
            EXPECT_TRUE(NothingKept()) << c.sizeBlocks;
        }
    }
}

TEST_F(TransferTest, FailedDownloadsLeaveNothing)
{
    const QByteArray body(10000, 'f');
    HttpAnswer truncated = HttpAnswer::Ok(body);
    truncated.mode = HttpAnswer::Mode::CloseAfter;
    // The head announces 10000 bytes, but the connection closes after 5000.
    truncated.sendBytes = 5000;
    server.Route("/truncated.m", truncated);
    HttpAnswer endless;
    endless.mode = HttpAnswer::Mode::Endless;
    server.Route("/endless.m", endless);
    // 20000 bytes are about 19.5 KiB, announced in Content-Length and above the 10 blocks every
    // case asks for.
    HttpAnswer oversize = HttpAnswer::Ok(QByteArray(20000, 'o'));
    server.Route("/announced.m", oversize);
    server.Route("/empty.m", HttpAnswer::Ok(QByteArray()));
    HttpAnswer unannounced = HttpAnswer::Ok(body);
    // -2 sends no Content-Length. With size 20 below, 10000 bytes end short of what the size check
    // wants.
    unannounced.contentLength = -2;
    server.Route("/unannounced-short.m", unannounced);

    struct Case {
        const char* path;
        const char* why;
    } const cases[] = {
        {"/truncated.m", "ended before"},
        {"/endless.m", "larger than"},
        {"/announced.m", "larger than"},
        {"/empty.m", "no data"},
        {"/missing.m", "HTTP Error: 404"},
    };
    for (const Case& c : cases) {
        failures.clear();
        Fetch(Url(c.path), 10);
        ASSERT_EQ(failures.size(), 1) << c.path;
        EXPECT_TRUE(failures[0].contains(QLatin1String(c.why))) << c.path << ": " << failures[0].toStdString();
        EXPECT_TRUE(downloaded.isEmpty()) << c.path;
        EXPECT_TRUE(NothingKept()) << c.path;
    }
    // Without an announced length, a body that ends short fails the size check.
    failures.clear();
    Fetch(Url("/unannounced-short.m"), 20);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(NothingKept());

    // The endless body was cut at once: not one byte past the 10 KiB.
    for (qint64 b : blocks)
        EXPECT_LE(b, 10);
}

TEST_F(TransferTest, AnAnnouncedOversizeIsRefusedBeforeReading)
{
    HttpAnswer held = HttpAnswer::Ok(QByteArray(50000, 'h'));
    held.mode = HttpAnswer::Mode::Hold;
    // The head announces 50000 bytes (about 49 KiB, beyond size 10) but no body byte follows, so
    // only the announced length can cause the refusal.
    held.sendBytes = 0;
    server.Route("/big.m", held);
    Fetch(Url("/big.m"), 10);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(blocks.isEmpty()) << "nothing was read";
    EXPECT_TRUE(NothingKept());
    // The refused download lets go of its connection: nothing of it is left
    // for Qt's network thread to finish after the test.
    EXPECT_TRUE(kvtest::WaitUntil([&] { return server.OpenConnections() == 0; }));
}

TEST_F(TransferTest, TheDigestMustMatchWhenGiven)
{
    const QByteArray body(3000, 'd');
    server.Route("/fw.m", HttpAnswer::Ok(body));
    const QString good = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    QString bad = good;
    // Changes the first hex digit to another digit, so bad is well-formed hex but not the body's
    // digest.
    bad[0] = bad[0] == u'0' ? u'1' : u'0';

    Fetch(Url("/fw.m"), 3, bad);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("checksum"));
    EXPECT_TRUE(NothingKept());

    // The upper-case form is accepted, so the hex digest is compared without regard to case.
    Fetch(Url("/fw.m"), 3, good.toUpper());
    ASSERT_EQ(downloaded.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(downloaded[0]));
}

TEST_F(TransferTest, ARedirectToAnotherHostIsRefusedAndNeverFollowed)
{
    // A second loopback address stands for a host other than the service's.
    UpdateTestServer other(QHostAddress("127.0.0.2"));
    ASSERT_TRUE(other.IsListening());
    other.Route("/fw.m", HttpAnswer::Ok(QByteArray(100, 'x')));
    server.Route("/fw.m", HttpAnswer::Redirect((other.BaseUrl() + "/fw.m").toLatin1()));
    // A relative Location stays on the service's host.
    server.Route("/here.m", HttpAnswer::Redirect("/there.m"));
    server.Route("/there.m", HttpAnswer::Ok(QByteArray(100, 'y')));

    Fetch(Url("/fw.m"), 1);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("127.0.0.2")) << failures[0].toStdString();
    EXPECT_TRUE(NothingKept());
    // Gives any stray connection time to reach the other server before its count is read.
    kvtest::Settle(200);
    EXPECT_EQ(other.ConnectionCount(), 0) << "the other host is never contacted";

    // A redirect on the service's own host is followed.
    Fetch(Url("/here.m"), 1);
    ASSERT_EQ(downloaded.size(), 1);
    // The saved file takes its name from the first requested path, not from the redirect target.
    EXPECT_EQ(QFileInfo(downloaded[0]).fileName(), "here.m");
}

TEST_F(TransferTest, RedirectsOnTheServiceHostAreFollowedUpToFive)
{
    // Chains of one to five redirects end in the file, each address asked
    // once; the sixth redirect stops the transfer before it is followed.
    for (int hops = 1; hops <= 6; ++hops) {
        UpdateTestServer chain;
        // Each round has a fresh server on a new port, and the service is pointed at it so that
        // its redirects count as same-host.
        transfer.SetService(QUrl(chain.BaseUrl()));
        for (int i = 0; i < hops; ++i)
            chain.Route("/r" + QByteArray::number(i) + ".m",
                        HttpAnswer::Redirect("/r" + QByteArray::number(i + 1) + ".m"));
        chain.Route("/r" + QByteArray::number(hops) + ".m", HttpAnswer::Ok(QByteArray(100, 'z')));
        downloaded.clear();
        failures.clear();
        Fetch(chain.BaseUrl() + "/r0.m", 1);
        std::string asked, expected;
        for (const kvtest::SeenRequest& r : chain.Requests())
            asked += r.target.toStdString() + ' ';
        // Expected targets run from /r0.m to /rN.m with N = min(hops, kMaxRedirects). Example:
        // with 6 hops and a limit of 5 the server sees /r0.m to /r5.m, and the sixth redirect,
        // answered at /r5.m, is never followed.
        for (int i = 0; i <= std::min(hops, CUpdateTransfer::kMaxRedirects); ++i)
            expected += "/r" + std::to_string(i) + ".m ";
        EXPECT_EQ(asked, expected) << hops << " redirects";
        if (hops <= CUpdateTransfer::kMaxRedirects) {
            ASSERT_EQ(downloaded.size(), 1)
                << hops << " redirects: " << (failures.isEmpty() ? "" : failures[0].toStdString());
            EXPECT_EQ(QFileInfo(downloaded[0]).fileName(), "r0.m");
            QFile file(downloaded[0]);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray(100, 'z'));
            // Removed so that each round starts without the previous round's r0.m.
            QFile::remove(downloaded[0]);
        } else {
            ASSERT_EQ(failures.size(), 1);
            EXPECT_TRUE(failures[0].contains("more than 5")) << failures[0].toStdString();
            EXPECT_TRUE(downloaded.isEmpty());
            EXPECT_TRUE(NothingKept());
        }
    }
}

TEST_F(TransferTest, ARedirectedRequestKeepsItsPostOnlyFor307And308)
{
    struct Case {
        QList<int> statuses;
        std::string methods; // of every request the server sees
    };
    // Each case lists the redirect statuses in order. After 301, 302 or 303 the next request is a
    // GET, and after 307 or 308 it stays whatever the previous one was, so 308 then 302 gives POST
    // POST GET.
    const Case cases[] = {
        {{302}, "POST GET "},
        {{301, 303}, "POST GET GET "},
        {{307, 308}, "POST POST POST "},
        {{308, 302}, "POST POST GET "},
    };
    for (const Case& c : cases) {
        UpdateTestServer moving;
        transfer.SetService(QUrl(moving.BaseUrl()));
        for (int i = 0; i < c.statuses.size(); ++i) {
            // Each redirect points to the next /uN path with a query, which the server strips when
            // routing.
            HttpAnswer moved = HttpAnswer::Redirect("/u" + QByteArray::number(i + 1) + "?lang=en");
            moved.status = c.statuses[i];
            moving.Route("/u" + QByteArray::number(i), moved);
        }
        moving.Route("/u" + QByteArray::number(c.statuses.size()), HttpAnswer::Ok("<Updates/>"));
        answers = 0;
        ASSERT_TRUE(transfer.Request(QUrl(moving.BaseUrl() + "/u0")));
        ASSERT_TRUE(WaitUntil([this] { return Ended(); }));
        EXPECT_EQ(answers, 1) << c.statuses.first();
        EXPECT_EQ(answer, "<Updates/>");
        std::string methods;
        for (const kvtest::SeenRequest& r : moving.Requests())
            methods += r.method.toStdString() + ' ';
        EXPECT_EQ(methods, c.methods) << c.statuses.first();
    }
}

TEST_F(TransferTest, AnHttpsAddressSpeaksTls)
{
    // The plain test server sees what the client sends: a TLS handshake
    // record (0x16, version 3.x), never a plain HTTP request.
    Fetch(server.BaseUrl("https") + "/fw.m", 1);
    // The server cannot answer a handshake, so it aborts the connection and the download fails.
    ASSERT_EQ(failures.size(), 1);
    ASSERT_GE(server.RawConnections().size(), 1);
    const QByteArray first = server.RawConnections()[0];
    ASSERT_GE(first.size(), 3);
    EXPECT_EQ(quint8(first[0]), 0x16);
    EXPECT_EQ(quint8(first[1]), 0x03);
    // No request is recorded, because the first byte already failed the server's method check.
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_TRUE(NothingKept());
}

TEST_F(TransferTest, RefusedAddressesFetchAndCreateNothing)
{
    const QString base = server.BaseUrl();
    // The cases are parent-folder paths (plain and percent-encoded), an encoded slash, a path with
    // no file name, a host other than the service's and a non-http scheme. Each must fail before
    // any connection is made.
    const QString cases[] = {
        base + "/..",           base + "/files/%2e%2e", base + "/a%2Fb.m", base + "/files/",
        "http://127.0.0.2/fw.m", "ftp://127.0.0.1/fw.m",
    };
    for (const QString& url : cases) {
        failures.clear();
        Fetch(url, 1);
        ASSERT_EQ(failures.size(), 1) << url.toStdString();
        EXPECT_TRUE(FilesInTmp().isEmpty()) << url.toStdString() << ": " << FilesInTmp().join(' ').toStdString();
    }
    // Gives any late connection attempt time to arrive before zero is checked.
    kvtest::Settle(100);
    EXPECT_EQ(server.ConnectionCount(), 0);

    // Under an https service a plain http address is a downgrade.
    transfer.SetService(QUrl(server.BaseUrl("https")));
    failures.clear();
    // Url() gives a plain http address while the service is now https, so the transfer refuses
    // before connecting.
    Fetch(Url("/fw.m"), 1);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("https"));
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST_F(TransferTest, CancelStopsQuietlyAndRemovesThePartialFile)
{
    HttpAnswer held = HttpAnswer::Ok(QByteArray(100000, 'c'));
    held.mode = HttpAnswer::Mode::Hold;
    held.sendBytes = 6000;
    server.Route("/fw.m", held);
    ASSERT_TRUE(transfer.Download(QUrl(Url("/fw.m")), 98, QString(), folder));
    // 6000 bytes are 5.86 KiB, so block positions reach 5 once everything sent has been read.
    ASSERT_TRUE(WaitUntil([this] { return !blocks.isEmpty() && blocks.last() >= 5; }));
    ASSERT_EQ(FilesInTmp().size(), 2) << "the partial file exists while the transfer runs";
    // Cancel takes effect at once: IsBusy is false on return, and neither Failed nor Downloaded
    // follows during the settle.
    transfer.Cancel();
    EXPECT_FALSE(transfer.IsBusy());
    kvtest::Settle(100);
    EXPECT_TRUE(failures.isEmpty()) << "no size check, no error";
    EXPECT_TRUE(downloaded.isEmpty());
    EXPECT_TRUE(NothingKept());
}

} // namespace
