/*
 * FakeUpdateHost answers every host query from public fields that a test sets beforehand, and it
 * records each path it is asked to open. UpdateFixture brackets every test: SetUp saves TMPDIR
 * before overwriting it, and TearDown restores it and drops the service entry that PointServiceAt
 * writes. PointServiceAt, FilesInTmp and the recorded Ui() events are meant for use between those
 * two calls.
 */
#pragma once
// Shared pieces of the update tests: a fake host for the wizard, and a
// fixture that points the update setting at a local server, gives every test
// its own TMPDIR and keeps proxies of the environment out of the way.
#include "Profile.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "UpdateHost.h"
#include "UpdateTestServer.h"
#include <QDir>
#include <QStringList>
#include <QUuid>
#include <gtest/gtest.h>

namespace kvtest {

class FakeUpdateHost : public kv::update::CUpdateHost {
public:
    QString productName = QStringLiteral("Corvane");
    QString productVersion = QStringLiteral("1.1.4.37");
    bool hasDeviceList = true;
    QString info;
    std::vector<kv::update::UpdateDevice> devices;
    bool admin = false;
    // openResult is what OpenDocumentFile returns, and opened collects every path it was given, in
    // order.
    bool openResult = true;
    QStringList opened;

    QString ProductName() const override { return productName; }
    QString ProductVersion() const override { return productVersion; }
    bool HasDeviceList() const override { return hasDeviceList; }
    QString InfoText() const override { return info; }
    std::vector<kv::update::UpdateDevice> Devices() const override { return devices; }
    bool IsAdminMode() const override { return admin; }
    bool OpenDocumentFile(const QString& path) override
    {
        opened.append(path);
        return openResult;
    }
};

// The shared device, whose short text vantor-m appears in queries. Tests pass another version to
// vary what counts as installed.
inline kv::update::UpdateDevice VantorM(const QString& version = QStringLiteral("2.00"))
{
    return {QStringLiteral("vantor-m-36.120"), QStringLiteral("vantor-m"), version, true};
}

class UpdateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ui().Clear();
        // Proxy variables are removed in both spellings so that no request goes through a proxy
        // from the environment.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        previousTmp_ = qgetenv("TMPDIR");
        // A fresh UUID makes each test's TMPDIR distinct, so folders left by one test cannot be
        // mistaken for another's.
        tmp_ = TempPath(QStringLiteral("update-") + QUuid::createUuid().toString(QUuid::Id128));
        qputenv("TMPDIR", tmp_.toLocal8Bit());
    }
    void TearDown() override
    {
        // A TMPDIR that was unset, or set but empty, ends up unset.
        if (previousTmp_.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previousTmp_);
        // Removing the entry lets the next test see the default service again.
        kv::Profile::Current().DeleteEntry("Settings", "UpdateServiceUrl");
    }
    void PointServiceAt(const QString& url)
    {
        kv::Profile::Current().WriteString("Settings", "UpdateServiceUrl", url.toStdString());
    }
    // Every file below this test's TMPDIR, relative to it.
    QStringList FilesInTmp() const
    {
        // Only two levels are listed: each entry, and the entries of any directory directly inside
        // it.
        QStringList out;
        QDir dir(tmp_);
        for (const QString& sub : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            out.append(sub);
            for (const QString& f : QDir(tmp_ + u'/' + sub).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                out.append(sub + u'/' + f);
        }
        return out;
    }
    int CountOf(kv::RecordingUiServices::Kind kind) const { return Ui().CountOf(kind); }

    QString tmp_;
    QByteArray previousTmp_;
};

} // namespace kvtest
