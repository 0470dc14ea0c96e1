/*
 * Runs the update wizard CChkUpdSheet against UpdateTestServer and a FakeUpdateHost. It checks
 * what the check page sends and lists, how the download page fetches the marked items, and how the
 * last step opens a document or keeps an installer package. Item and Updates build the XML that
 * the service answers with. The WizardTest fixture points the service at the server, opens the
 * sheet, waits for each page's transfer to end, reads the wizard buttons, and collects message
 * boxes and beeps from the recording UI services. Tests follow the wizard's order: Open for the
 * check, DownloadMarked for the download, then Next to finish or install.
 */
#include "ChkUpdPage.h"
#include "ChkUpdSheet.h"
#include "InstallPage.h"
#include "UpdateDownloadPage.h"
#include "TestSupport.h"
#include "UpdateTestHost.h"
#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTextBrowser>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace kv::update;
using kvtest::HttpAnswer;
using kvtest::UpdateTestServer;
using kvtest::WaitUntil;
using Kind = kv::RecordingUiServices::Kind;

namespace {

// Builds one record of the answer XML. url, size and sha default to empty, "10" and empty, while
// the date and language are fixed.
QByteArray Item(const QByteArray& product, const QByteArray& version, const QByteArray& url = "",
                const QByteArray& size = "10", const QByteArray& sha = "")
{
    return "<Item><Product>" + product + "</Product><Version>" + version + "</Version><url>" + url +
           "</url><DateTime>2024-05-01</DateTime><Size>" + size + "</Size><Language>English</Language><SHA256>" +
           sha + "</SHA256></Item>";
}

// Wraps records in the XML declaration and the Updates root; an empty argument gives a list
// without records.
QByteArray Updates(const QByteArray& items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Updates>" + items + "</Updates>";
}

class WizardTest : public kvtest::UpdateFixture {
protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        ASSERT_TRUE(server.IsListening());
        // Done before any sheet exists, because showing the sheet starts the check.
        PointServiceAt(server.BaseUrl());
    }
    void TearDown() override
    {
        // Destroying the sheet first ends its pages and transfers before the fixture's own
        // teardown runs.
        sheet.reset();
        UpdateFixture::TearDown();
    }

    // Opens the wizard and waits for its first request to be answered.
    void Open()
    {
        sheet = std::make_unique<CChkUpdSheet>(host);
        sheet->show();
        // The first request only counts once the check transfer is idle again. The short settle
        // lets pending page updates run.
        ASSERT_TRUE(WaitUntil([this] { return server.Requests().size() >= 1 && !Check().Transfer().IsBusy(); }));
        kvtest::Settle(20);
    }
    CChkUpdPage& Check() { return sheet->CheckPage(); }
    CUpdateDownloadPage& Download() { return sheet->DownloadPage(); }
    bool NextEnabled() const { return sheet->button(QWizard::NextButton)->isEnabled(); }
    bool FinishEnabled() const { return sheet->button(QWizard::FinishButton)->isEnabled(); }
    bool BackEnabled() const { return sheet->button(QWizard::BackButton)->isEnabled(); }
    // Goes to the download page and waits for its transfer to end.
    void DownloadMarked()
    {
        ASSERT_TRUE(NextEnabled());
        sheet->button(QWizard::NextButton)->click();
        ASSERT_EQ(sheet->currentId(), CChkUpdSheet::DownloadPageId);
        // The download is the second request the server sees, after the check.
        ASSERT_TRUE(WaitUntil([this] { return server.Requests().size() >= 2 && !Download().Transfer().IsBusy(); }));
        kvtest::Settle(20);
    }
    void Shot(const char* name)
    {
        // Screenshots go below the build folder and the path is printed into the test log.
        const QString dir = QStringLiteral(KV_BINARY_DIR) + "/test-artifacts/update";
        QDir().mkpath(dir);
        const QString file = dir + u'/' + QLatin1String(name) + ".png";
        sheet->grab().save(file);
        std::printf("[ artifact ] %s\n", file.toLocal8Bit().constData());
    }
    std::vector<kv::RecordingUiServices::Event> Boxes() const { return kvtest::Ui().EventsOf(Kind::MessageBox); }
    std::vector<kv::RecordingUiServices::Event> Beeps() const { return kvtest::Ui().EventsOf(Kind::Beep); }

    UpdateTestServer server;
    kvtest::FakeUpdateHost host;
    std::unique_ptr<CChkUpdSheet> sheet;
};

TEST_F(WizardTest, TheRequestNamesTheProgramAndTheFirstIdentifiedDevice)
{
    server.Route("/updates.aspx", HttpAnswer::Ok(Updates("")));
    // A second device. Only the first device in the list appears in the request and in the list.
    kv::update::UpdateDevice xl{"vantor-xl-36.250", "vantor-xl", "1.00", true};
    struct Case {
        const char* label;
        std::vector<kv::update::UpdateDevice> devices;
        const char* requestLine;
        int rows;
    } const cases[] = {
        {"no device", {}, "POST /updates.aspx?lang=en&d=Corvane_x64 HTTP/1.1", 1},
        {"one vantor-m", {kvtest::VantorM()}, "POST /updates.aspx?lang=en&d=Corvane_x64+vantor-m HTTP/1.1", 2},
        {"two devices", {kvtest::VantorM(), xl}, "POST /updates.aspx?lang=en&d=Corvane_x64+vantor-m HTTP/1.1", 2},
    };
    // seen counts requests across the cases on the one server, so each case reads its own request.
    int seen = 0;
    for (const Case& c : cases) {
        host.devices = c.devices;
        sheet = std::make_unique<CChkUpdSheet>(host);
        sheet->show();
        ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == seen + 1; })) << c.label;
        const kvtest::SeenRequest& r = server.Requests()[seen++];
        // The request line is the raw bytes up to the first CRLF, compared whole.
        EXPECT_EQ(r.raw.left(r.raw.indexOf("\r\n")), QByteArray(c.requestLine)) << c.label;
        EXPECT_EQ(r.headers.value("user-agent"), "Corvane 1.1.4.37") << c.label;
        // The Host header carries the loopback address and this server's port.
        EXPECT_EQ(r.headers.value("host"), QStringLiteral("127.0.0.1:%1").arg(server.Port()).toLatin1());
        EXPECT_EQ(r.headers.value("content-length"), "0") << "a POST without body";
        // One row for the program, plus one for the first device when there is one; the second
        // device gets no row.
        EXPECT_EQ(Check().List()->topLevelItemCount(), c.rows) << c.label;
        EXPECT_EQ(Check().List()->topLevelItem(0)->text(0), "Corvane x64");
        EXPECT_EQ(Check().List()->topLevelItem(0)->text(1), "1.1.4.37");
        if (c.rows == 2) {
            EXPECT_EQ(Check().List()->topLevelItem(1)->text(0), "vantor-m-36.120");
            EXPECT_EQ(Check().List()->topLevelItem(1)->text(1), "2.00");
        }
        sheet.reset();
    }
}

TEST_F(WizardTest, NewerVersionsAreMarkedAndEnableTheForwardButton)
{
    host.devices = {kvtest::VantorM("2.00")};
    // Three products, two versions: the third record has none and is never marked.
    server.Route("/updates.aspx",
                 HttpAnswer::Ok(Updates("<Product>Corvane_x64</Product><Version>1.1.4.100</Version>"
                                        "<Product>vantor-m</Product><Version>2.00</Version>"
                                        "<Product>zelm</Product>")));
    Open();
    ASSERT_EQ(Check().Model().Records().size(), 3u);
    EXPECT_EQ(Check().List()->topLevelItem(0)->text(2), "1.1.4.100");
    EXPECT_EQ(Check().List()->topLevelItem(1)->text(2), "2.00");
    // A marked row shows as selected.
    EXPECT_TRUE(Check().List()->topLevelItem(0)->isSelected()) << "1.1.4.100 is newer than 1.1.4.37";
    EXPECT_FALSE(Check().List()->topLevelItem(1)->isSelected());
    // download 1 marks a record for download; the record without a version stays at 0.
    EXPECT_EQ(Check().Model().Records()[0].download, 1);
    EXPECT_EQ(Check().Model().Records()[2].download, 0);
    EXPECT_EQ(Check().StatusText(), "Ready!");
    EXPECT_EQ(Check().MessageLine(), "Corvane located new updates for your application.");
    // The progress bar ends at 6 after this successful check, the same value the silent-service
    // test reads after a failure.
    EXPECT_EQ(Check().Progress()->value(), 6);
    EXPECT_TRUE(NextEnabled());
    EXPECT_FALSE(BackEnabled());
    Shot("check-page-marked");

    // Deselecting the only marked row disables the forward button, and a
    // forward step without a mark stays on the page.
    Check().List()->clearSelection();
    EXPECT_FALSE(NextEnabled());
    sheet->next();
    EXPECT_EQ(sheet->currentId(), CChkUpdSheet::CheckPageId);
    Check().List()->topLevelItem(1)->setSelected(true);
    EXPECT_FALSE(NextEnabled()) << "the device has no newer version";
}

TEST_F(WizardTest, NothingNewSaysSo)
{
    // This host text is what the info box shows when nothing is new.
    host.info = "Connect the device to see its updates.";
    server.Route("/updates.aspx", HttpAnswer::Ok(Updates("<Product>Corvane_x64</Product><Version>1.1.4.37</Version>")));
    Open();
    EXPECT_EQ(Check().StatusText(), "Ready!");
    EXPECT_EQ(Check().MessageLine(), "No updates available.");
    EXPECT_FALSE(NextEnabled());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Check().InfoBox()->isVisible());
    EXPECT_EQ(Check().InfoBox()->toPlainText(), host.info);
    Shot("check-page-nothing-new");
    Check().SetInfoText(QString());
    EXPECT_FALSE(Check().InfoBox()->isVisible()) << "the frame's empty text hides the box";
}

TEST_F(WizardTest, WithoutProductVersionNothingIsSent)
{
    // An empty product version stops the check before any request, and its only sign is one
    // message box.
    host.productVersion.clear();
    sheet = std::make_unique<CChkUpdSheet>(host);
    sheet->show();
    ASSERT_TRUE(WaitUntil([this] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes()[0].text, "Couldn't create InternetSession-Object!");
    // The settle shows that neither a request nor a second box comes later.
    kvtest::Settle(100);
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(WizardTest, FailedChecksEndInStepSix)
{
    HttpAnswer endless;
    endless.mode = HttpAnswer::Mode::Endless;
    server.Route("/big/updates.aspx", endless);
    // The Product element is never closed, so the XML reading fails.
    server.Route("/bad/updates.aspx", HttpAnswer::Ok("<Updates><Product>x</Updates>"));
    struct Case {
        const char* label;
        QString service;
        QString status;     // the status text after the check
        int handBeeps;      // step 6
        int exclamations;   // a failed transfer's second beep
        int boxes;
    } const cases[] = {
        {"status 404", server.BaseUrl() + "/missing", "HTTP Error: 404", 1, 0, 0},
        {"over 1 MiB", server.BaseUrl() + "/big", "The answer of the update service is larger than 1 MiB", 1, 1, 0},
        {"malformed XML", server.BaseUrl() + "/bad", "Read Data.", 0, 0, 1},
        {"no server", "http://127.0.0.1:1", "", 1, 1, 0},
        {"unusable setting", "ftp://updates.korvath.example", "is not a valid http or https address", 1, 1, 0},
    };
    for (const Case& c : cases) {
        kvtest::Ui().Clear();
        PointServiceAt(c.service);
        const int before = int(server.Requests().size());
        sheet = std::make_unique<CChkUpdSheet>(host);
        sheet->show();
        // Every case ends with at least one beep or box. The settle collects any that follow the
        // first.
        ASSERT_TRUE(WaitUntil([&] {
            return !Beeps().empty() || !Boxes().empty();
        })) << c.label;
        kvtest::Settle(50);
        // Matching at the start or anywhere lets a status with added words pass. The empty text of
        // "no server" matches any status, so that case only needs some status.
        EXPECT_TRUE(Check().StatusText().startsWith(c.status) || Check().StatusText().contains(c.status))
            << c.label << ": " << Check().StatusText().toStdString();
        EXPECT_FALSE(Check().StatusText().isEmpty()) << c.label;
        int hand = 0, exclamation = 0;
        // Beeps of type MB_ICONHAND count as step 6, and every other type as the second beep of a
        // failed transfer.
        for (const auto& b : Beeps())
            (b.type == MB_ICONHAND ? hand : exclamation) += 1;
        EXPECT_EQ(hand, c.handBeeps) << c.label;
        EXPECT_EQ(exclamation, c.exclamations) << c.label;
        ASSERT_EQ(int(Boxes().size()), c.boxes) << c.label;
        if (c.boxes) {
            EXPECT_EQ(Boxes()[0].text, "MSXML Exception occurred");
            // Only the icon bits of the box type are compared.
            EXPECT_EQ(Boxes()[0].type & MB_ICONMASK, UINT(MB_ICONHAND));
        }
        EXPECT_TRUE(Check().Model().Records().empty()) << c.label;
        EXPECT_TRUE(Check().MessageLine().isEmpty()) << c.label;
        EXPECT_FALSE(NextEnabled()) << c.label;
        // The ftp setting is refused before anything reaches the server.
        if (QString(c.label) == "unusable setting") {
            EXPECT_EQ(int(server.Requests().size()), before);
        }
        sheet.reset();
    }
}

// "Send request." does not stay for ever: the check ends with a message.
TEST_F(WizardTest, AServiceThatNeverAnswersEndsTheCheckWithAMessage)
{
    HttpAnswer mute;
    mute.mode = HttpAnswer::Mode::Mute;
    server.Route("/mute/updates.aspx", mute);
    PointServiceAt(server.BaseUrl() + "/mute");
    sheet = std::make_unique<CChkUpdSheet>(host);
    // Activation starts the check a moment after the wizard is shown. A
    // silence no run of the test outlives: the test ends it itself.
    Check().Transfer().SetSilenceLimit(3600000);
    sheet->show();
    ASSERT_TRUE(WaitUntil([this] { return server.Requests().size() == 1; }));
    kvtest::Settle(200);
    EXPECT_TRUE(Check().Transfer().IsBusy());
    EXPECT_EQ(Check().StatusText(), "Send request.");
    // Fires the silence timer at once instead of waiting out the hour.
    ASSERT_TRUE(kvtest::ElapseTimer(Check().Transfer().SilenceTimer()));
    ASSERT_TRUE(WaitUntil([this] { return !Check().Transfer().IsBusy(); }, 10000));
    kvtest::Settle(50);
    // 3600000 ms is reported as 3600 seconds.
    EXPECT_EQ(Check().StatusText(),
              "The update service has not answered for 3600 seconds; the transfer was stopped.");
    // Progress 6 also marks the failed check.
    EXPECT_EQ(sheet->findChild<QProgressBar*>()->value(), 6);
    EXPECT_FALSE(Beeps().empty());
    EXPECT_FALSE(NextEnabled());
    Shot("silent-service");
}

TEST_F(WizardTest, AFirmwareUpdateDownloadsWithProgressAndOpensAsADocument)
{
    host.devices = {kvtest::VantorM("2.00")};
    const QByteArray firmware(10000, 'F');
    const QByteArray sha = QCryptographicHash::hash(firmware, QCryptographicHash::Sha256).toHex();
    // The program record equals the running version. The device record offers 2.10 against the
    // device's 2.00, with a 10 KiB file and its digest, so only the device row gets marked.
    server.Route("/updates.aspx",
                 HttpAnswer::Ok(Updates(Item("Corvane_x64", "1.1.4.37") +
                                        Item("vantor-m", "2.10", (server.BaseUrl() + "/files/fw.m").toLatin1(), "10",
                                             sha))));
    server.Route("/files/fw.m", HttpAnswer::Ok(firmware));
    Open();
    EXPECT_TRUE(Check().List()->topLevelItem(1)->isSelected());
    Shot("check-page-device");
    DownloadMarked();
    // The download uses GET, unlike the POST of the check.
    EXPECT_EQ(server.Requests()[1].method, "GET");
    EXPECT_EQ(server.Requests()[1].headers.value("user-agent"), "Corvane 1.1.4.37");
    ASSERT_EQ(Download().Downloaded().size(), 1);
    const QString path = Download().Downloaded()[0];
    EXPECT_EQ(QFileInfo(path).fileName(), "fw.m");
    // 10000 bytes are shown as 10 KByte of the announced 10, at 100%.
    EXPECT_EQ(Download().AmountText(), "10 KByte's from 10 written (100%)");
    EXPECT_EQ(Download().Progress()->value(), 10);
    EXPECT_TRUE(NextEnabled());
    EXPECT_FALSE(BackEnabled()) << "Back only in admin mode";
    EXPECT_TRUE(Boxes().empty());
    Shot("download-page-done");

    // Next after a document download accepts the wizard and opens the file through the host.
    sheet->button(QWizard::NextButton)->click();
    ASSERT_TRUE(WaitUntil([this] { return !sheet->isVisible(); }));
    EXPECT_EQ(sheet->result(), int(QDialog::Accepted));
    EXPECT_EQ(host.opened, QStringList{path});
    EXPECT_EQ(sheet->buttonText(QWizard::FinishButton), "LoadUpdate");
}

TEST_F(WizardTest, AnInstallerPackageIsKeptAndShown)
{
    const QByteArray package(3000, 'P');
    server.Route("/updates.aspx",
                 HttpAnswer::Ok(Updates(Item("Corvane_x64", "1.2.0.0", (server.BaseUrl() + "/update.MSI").toLatin1(), "3"))));
    server.Route("/update.MSI", HttpAnswer::Ok(package));
    Open();
    DownloadMarked();
    ASSERT_EQ(Download().Downloaded().size(), 1);
    const QString path = Download().Downloaded()[0];

    sheet->button(QWizard::NextButton)->click();
    ASSERT_EQ(sheet->currentId(), CChkUpdSheet::InstallPageId);
    ASSERT_TRUE(WaitUntil([this] { return sheet->InstallPage().HasInstalled(); }));
    EXPECT_TRUE(sheet->isVisible()) << "the page stays to say where the package lies";
    EXPECT_TRUE(sheet->InstallPage().StatusText().contains(path));
    EXPECT_TRUE(sheet->InstallPage().StatusText().contains("cannot be installed on this system"));
    const auto urls = kvtest::Ui().EventsOf(Kind::OpenUrl);
    ASSERT_EQ(urls.size(), 1u);
    // The one OpenUrl event opens the folder that holds the package.
    EXPECT_EQ(QUrl(QString::fromStdString(urls[0].text)), QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_TRUE(FinishEnabled());
    Shot("install-page-package");

    sheet->button(QWizard::FinishButton)->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(kvtest::Ui().EventsOf(Kind::OpenUrl).size(), 1u) << "Finish only closes";
    sheet.reset();
    EXPECT_TRUE(QFileInfo::exists(path)) << "the kept package outlives the wizard";
    // The test removes the package itself, because the wizard leaves it in place.
    QFile::remove(path);
}

TEST_F(WizardTest, AFileNameFromTheAnswerIsShownAsPlainText)
{
    // The answer names a package whose file name carries markup.
    server.Route("/updates.aspx", HttpAnswer::Ok(Updates(Item(
                                      "Corvane_x64", "1.2.0.0",
                                      (server.BaseUrl() + "/&lt;img src=x&gt;.MSI").toLatin1(), "3"))));
    // The route uses the percent-encoded form in which the request arrives.
    server.Route("/%3Cimg%20src=x%3E.MSI", HttpAnswer::Ok(QByteArray(3000, 'P')));
    Open();
    DownloadMarked();
    ASSERT_EQ(Download().Downloaded().size(), 1);
    const QString path = Download().Downloaded()[0];
    // The saved name keeps the decoded characters.
    EXPECT_TRUE(path.endsWith(QLatin1String("/<img src=x>.MSI"))) << path.toStdString();
    sheet->button(QWizard::NextButton)->click();
    ASSERT_TRUE(WaitUntil([this] { return sheet->InstallPage().HasInstalled(); }));
    bool shown = false;
    for (QLabel* label : sheet->InstallPage().findChildren<QLabel*>()) {
        if (!label->text().contains(QLatin1String("<img")))
            continue;
        shown = true;
        // Any label showing the name uses plain text, so the markup is displayed as characters
        // rather than rendered.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_TRUE(shown) << "the status names the kept package";
    sheet.reset();
    QFile::remove(path);
}

TEST_F(WizardTest, AFailedDownloadShowsItsErrorAndKeepsForwardDisabled)
{
    server.Route("/updates.aspx",
                 HttpAnswer::Ok(Updates(Item("Corvane_x64", "1.2.0.0", (server.BaseUrl() + "/fw.m").toLatin1(), "10",
                                             QByteArray(64, '0')))));
    server.Route("/fw.m", HttpAnswer::Ok(QByteArray(10000, 'x')));
    Open();
    DownloadMarked();
    // A failed download raises one message box and shows the same cause in the page's status.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(QString::fromStdString(Boxes()[0].text).contains("checksum"));
    EXPECT_TRUE(Download().StatusText().contains("checksum"));
    EXPECT_TRUE(Download().Downloaded().isEmpty());
    EXPECT_FALSE(NextEnabled());
    Shot("download-page-failed");
    sheet.reset();
    EXPECT_TRUE(FilesInTmp().isEmpty()) << "nothing is left behind: " << FilesInTmp().join(' ').toStdString();
}

TEST_F(WizardTest, CancellingMidDownloadIsQuiet)
{
    HttpAnswer held = HttpAnswer::Ok(QByteArray(200000, 'h'));
    held.mode = HttpAnswer::Mode::Hold;
    // 8000 of 200000 bytes are sent, then nothing. The 196 in the offer is 200000 bytes in KiB
    // (195.3) rounded up.
    held.sendBytes = 8000;
    server.Route("/updates.aspx",
                 HttpAnswer::Ok(Updates(Item("Corvane_x64", "1.2.0.0", (server.BaseUrl() + "/fw.m").toLatin1(), "196"))));
    server.Route("/fw.m", held);
    Open();
    sheet->button(QWizard::NextButton)->click();
    ASSERT_TRUE(WaitUntil([this] { return Download().Progress()->value() > 0; }));
    EXPECT_TRUE(Download().AmountText().endsWith("from 196 written (3%)")) << Download().AmountText().toStdString();
    Shot("download-page-running");
    sheet->reject();
    kvtest::Settle(100);
    EXPECT_TRUE(Boxes().empty()) << "no size check, no error box";
    EXPECT_FALSE(Download().Transfer().IsBusy());
    sheet.reset();
    // No partial file is left once the sheet is destroyed.
    EXPECT_TRUE(FilesInTmp().isEmpty()) << FilesInTmp().join(' ').toStdString();
}

TEST_F(WizardTest, BackInAdminModeChecksAgainFromNothing)
{
    // Admin mode enables Back on the download page.
    host.admin = true;
    server.Route("/updates.aspx",
                 HttpAnswer::Ok(Updates(Item("Corvane_x64", "1.2.0.0", (server.BaseUrl() + "/fw.m").toLatin1(), "1"))));
    server.Route("/fw.m", HttpAnswer::Ok("tiny"));
    Open();
    DownloadMarked();
    EXPECT_TRUE(BackEnabled());
    EXPECT_TRUE(NextEnabled());

    // The service now offers nothing: the second check shows no stale offer.
    server.Route("/updates.aspx", HttpAnswer::Ok(Updates("<Product>Tessarin</Product><Version>9</Version>")));
    // Back starts a fresh check, which is the third request on the server.
    sheet->button(QWizard::BackButton)->click();
    ASSERT_EQ(sheet->currentId(), CChkUpdSheet::CheckPageId);
    ASSERT_TRUE(WaitUntil([this] { return server.Requests().size() == 3 && !Check().Transfer().IsBusy(); }));
    kvtest::Settle(20);
    // The only record now names another product, so the program row shows no offered version and
    // Next stays off.
    EXPECT_EQ(Check().List()->topLevelItem(0)->text(2), "");
    EXPECT_EQ(Check().Model().Records().size(), 1u);
    EXPECT_FALSE(NextEnabled());
}

TEST_F(WizardTest, OneActivationSendsOneRequest)
{
    // A service that closes the connection before it answers: the HTTP layer
    // would send the same POST again by itself. Answers cut off at their
    // limit end the transfer too; none of them may bring a second request.
    HttpAnswer closes;
    closes.mode = HttpAnswer::Mode::Drop;
    HttpAnswer endless;
    endless.mode = HttpAnswer::Mode::Endless;
    // Just past the limit, and announced with its Content-Length.
    HttpAnswer tooLarge = HttpAnswer::Ok(QByteArray(CUpdateTransfer::kAnswerLimit + 4096, 'x'));
    struct Case {
        const char* label;
        HttpAnswer answer;
        const char* status;
    } const cases[] = {{"closed before the answer", closes, "closed the connection before its answer"},
                       {"endless answer", endless, "larger than 1 MiB"},
                       {"answer over the limit", tooLarge, "larger than 1 MiB"}};
    for (const Case& c : cases) {
        UpdateTestServer counting;
        ASSERT_TRUE(counting.IsListening());
        counting.Route("/updates.aspx", c.answer);
        PointServiceAt(counting.BaseUrl());
        kvtest::Ui().Clear();
        sheet = std::make_unique<CChkUpdSheet>(host);
        sheet->show();
        // A beep marks the end of each failed check.
        ASSERT_TRUE(WaitUntil([&] { return !Beeps().empty(); })) << c.label;
        // Long enough for a repeated request to arrive.
        kvtest::Settle(300);
        EXPECT_EQ(counting.Requests().size(), 1) << c.label;
        // One connection also rules out a retry on a new connection.
        EXPECT_EQ(counting.ConnectionCount(), 1) << c.label;
        EXPECT_FALSE(Check().Transfer().IsBusy()) << c.label;
        EXPECT_TRUE(Check().StatusText().contains(c.status)) << c.label << ": " << Check().StatusText().toStdString();
        EXPECT_FALSE(NextEnabled()) << c.label;
        sheet.reset();
    }
    // A redirect that keeps the POST still reaches the answer, once.
    UpdateTestServer moved;
    HttpAnswer temporary;
    temporary.status = 307;
    // 307 keeps the POST, so the redirected request is again a POST that reaches the answer.
    temporary.headers.append(qMakePair(QByteArray("Location"), QByteArray("/updates.aspx?lang=en")));
    moved.Route("/old/updates.aspx", temporary);
    moved.Route("/updates.aspx", HttpAnswer::Ok(Updates(Item("Corvane_x64", "1.1.4.38"))));
    PointServiceAt(moved.BaseUrl() + "/old");
    sheet = std::make_unique<CChkUpdSheet>(host);
    sheet->show();
    ASSERT_TRUE(WaitUntil([&] { return moved.Requests().size() >= 2 && !Check().Transfer().IsBusy(); }));
    kvtest::Settle(100);
    // Exactly two requests: the redirect and its target.
    ASSERT_EQ(moved.Requests().size(), 2);
    EXPECT_EQ(moved.Requests()[1].method, "POST");
    EXPECT_EQ(Check().List()->topLevelItem(0)->text(2), "1.1.4.38");
}

} // namespace

