#pragma once
// The update wizard: three pages (check, download, install) on a QWizard with
// a header title and subtitle per page. Everything runs on the UI thread; the
// transfers are asynchronous replies that leaving a page or cancelling aborts.
#include "DownloadSafety.h"
#include "UpdateHost.h"
#include "UpdateTransfer.h"
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWizard>
#include <QWizardPage>

class CChkUpdSheet;
class CChkUpdPage;
class CUpdateDownloadPage;
class CInstallPage;

// The wizard-button flags of SetWizardButtons.
enum : int {
    kWizBack = 1,
    kWizNext = 2,
    kWizFinish = 4,
    kWizDisabledFinish = 8, // Finish shown, disabled
};

// The base of the three pages: the button flags and the activation hooks the
// sheet calls whenever a page becomes current or stops being it.
class CBasePage : public QWizardPage {
    Q_OBJECT
public:
    explicit CBasePage(QWidget* parent = nullptr);

    // 0 disables Back and the forward button.
    void SetWizardButtons(int flags);
    int WizardButtons() const { return m_flags; }
    bool isComplete() const override { return (m_flags & (kWizNext | kWizFinish)) != 0; }

    virtual void OnSetActive() {}
    virtual void OnKillActive() {}

    CChkUpdSheet* Sheet() const;

protected:
    // Going back must not reset anything: activation does what is needed.
    void cleanupPage() override {}
    // The application's title in messages and box captions.
    static QString AppTitle();

private:
    int m_flags = 0;
};

// The base of the check and download pages: the transfer and what it reports.
class CInternetPage : public CBasePage {
    Q_OBJECT
public:
    CInternetPage(kv::update::CUpdateHost& host, QWidget* parent = nullptr);

    // The session stands for the program's user agent; without name or
    // version nothing is transferred.
    bool HasSession() const { return m_session; }
    bool Request(const QUrl& url);
    bool Download(const QUrl& url, long long expectedBlocks, const QString& sha256);
    void StopWorker();
    kv::update::CUpdateTransfer& Transfer() { return m_transfer; }

    // 100 milliseconds after activation Start runs.
    void OnSetActive() override;
    void OnKillActive() override { StopWorker(); }

    virtual void Start() {}
    virtual void SetStep(int step, const QString& text = QString()) {}
    virtual bool OnAnswer(const QByteArray& answer) { return false; }
    // A failed transfer; the base shows the message in a box.
    virtual void ReportError(const QString& message);
    virtual void SetProgressPos(long long pos) {}
    virtual void OnBlock(long long block, long long expected) {}
    virtual void OnDownloaded(const QString& path) {}
    virtual void SetInfoText(const QString& text) {}

protected:
    // False, with the session message shown once, when there is no session.
    bool CheckSession();

    kv::update::CUpdateHost& m_host;
    kv::update::CUpdateTransfer m_transfer;
    QTimer m_startTimer;
    bool m_session = false;
    bool m_sessionReported = false;
};

class CChkUpdSheet : public QWizard {
    Q_OBJECT
public:
    enum PageId { CheckPageId = 0, DownloadPageId = 1, InstallPageId = 2 };

    CChkUpdSheet(kv::update::CUpdateHost& host, QWidget* parent = nullptr);
    ~CChkUpdSheet() override;

    CChkUpdPage& CheckPage() const { return *m_check; }
    CUpdateDownloadPage& DownloadPage() const { return *m_download; }
    CInstallPage& InstallPage() const { return *m_install; }
    kv::update::CUpdateHost& Host() const { return m_host; }

    // The service address of this run, from "Settings"/"UpdateServiceUrl"
    // (invalid when the setting is not a usable address).
    const QUrl& Service() const { return m_service; }
    QString ServiceText() const { return m_serviceText; }
    // Why the setting is not usable (empty when it is).
    QString ServiceError() const { return m_serviceError; }
    kv::update::CDownloadFolder& Folder() { return m_folder; }

    // Puts a page's button flags on the wizard's buttons (Back is the
    // wizard's own, so it is set after the wizard's update).
    void ApplyButtons(CBasePage* page);

    void done(int result) override;

private:
    void OnCurrentIdChanged(int id);
    void StopTransfers();

    kv::update::CUpdateHost& m_host;
    QString m_serviceText;
    QString m_serviceError;
    QUrl m_service;
    kv::update::CDownloadFolder m_folder;
    CChkUpdPage* m_check;
    CUpdateDownloadPage* m_download;
    CInstallPage* m_install;
    int m_currentId = -1;
};

// Builds the wizard over `parent`, runs it modally and destroys it.
int RunUpdateWizard(kv::update::CUpdateHost& host, QWidget* parent = nullptr);
