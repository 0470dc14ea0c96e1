/*
 * Implements the update wizard's sheet and the two page bases the pages derive from. CBasePage
 * keeps the button flags and pushes them to the sheet. CInternetPage owns a CUpdateTransfer,
 * routes its signals to virtual hooks the pages override, and starts each page's work from a
 * single-shot 100 ms timer after activation. CChkUpdSheet reads the service address, creates the
 * check, download and install pages, and on every page change deactivates the old page before it
 * activates the new one. Closing the wizard or destroying the sheet stops the timers and transfers
 * of all three pages.
 */
#include "ChkUpdSheet.h"
#include "ChkUpdPage.h"
#include "DocView.h"
#include "InstallPage.h"
#include "ProgramVariant.h"
#include "Settings.h"
#include "UiServices.h"
#include "UpdateDownloadPage.h"
#include "UpdateText.h"
#include <QAbstractButton>
#include <QApplication>
#include <QStyle>

using namespace kv::update;
using namespace kv::resources;

// ---- CBasePage ----------------------------------------------------------------------------

CBasePage::CBasePage(QWidget* parent) : QWizardPage(parent) {}

void CBasePage::SetWizardButtons(int flags)
{
    // The flags are stored first because completeChanged makes QWizard call isComplete again,
    // which derives Next and Finish from them.
    m_flags = flags;
    emit completeChanged();
    // Back is handled separately, and only for the current page, so a hidden page that changes its
    // flags leaves the visible buttons alone.
    if (CChkUpdSheet* sheet = Sheet())
        sheet->ApplyButtons(this);
}

CChkUpdSheet* CBasePage::Sheet() const
{
    // Null when the page is not inside a CChkUpdSheet, so every caller checks the result.
    return qobject_cast<CChkUpdSheet*>(wizard());
}

QString CBasePage::AppTitle()
{
    // The application object's name wins; without one, the name of the current program variant is
    // used.
    if (CWinApp* app = AfxGetApp())
        return QString::fromStdString(app->m_pszAppName);
    return QString::fromLatin1(kv::CurrentProgram().ProgramName());
}

// ---- CInternetPage ------------------------------------------------------------------------

CInternetPage::CInternetPage(CUpdateHost& host, QWidget* parent) : CBasePage(parent), m_host(host)
{
    // Both name and version must be non-empty, and the user agent joins them with a space, e.g.
    // "Kv" and "2.1" give "Kv 2.1".
    m_session = !host.ProductName().isEmpty() && !host.ProductVersion().isEmpty();
    if (m_session)
        m_transfer.SetUserAgent(host.ProductName() + u' ' + host.ProductVersion());
    // The short single-shot delay lets the page appear before Start runs; each activation restarts
    // it, and StopWorker cancels it.
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(100);
    connect(&m_startTimer, &QTimer::timeout, this, [this] { Start(); });
    // `this` is the context of every connection, so the lambdas stop being called once the page is
    // destroyed; Step passes the default empty text.
    connect(&m_transfer, &CUpdateTransfer::Step, this, [this](int step) { SetStep(step); });
    connect(&m_transfer, &CUpdateTransfer::Answer, this, [this](const QByteArray& answer) { OnAnswer(answer); });
    connect(&m_transfer, &CUpdateTransfer::Failed, this, [this](const QString& message) { ReportError(message); });
    connect(&m_transfer, &CUpdateTransfer::Block, this,
            [this](qint64 block, qint64 expected) { OnBlock(block, expected); });
    connect(&m_transfer, &CUpdateTransfer::Downloaded, this, [this](const QString& path) { OnDownloaded(path); });
}

bool CInternetPage::CheckSession()
{
    // Without the program's name and version there is no user agent to
    // send; say so once instead of leaving the page waiting.
    if (!m_session && !m_sessionReported) {
        // The flag is set before the box opens, so this page shows the message at most once; each
        // page keeps its own flag.
        m_sessionReported = true;
        AfxMessageBox(UpdateText(IDS_UPD_NO_SESSION).toStdString(), MB_OK | MB_ICONHAND);
    }
    return m_session;
}

bool CInternetPage::Request(const QUrl& url)
{
    if (!CheckSession())
        return false;
    // Without a sheet the service is not set here, but the request still goes out; Download, in
    // contrast, refuses because it also needs the sheet's folder.
    if (CChkUpdSheet* sheet = Sheet())
        m_transfer.SetService(sheet->Service());
    return m_transfer.Request(url);
}

bool CInternetPage::Download(const QUrl& url, long long expectedBlocks, const QString& sha256)
{
    CChkUpdSheet* sheet = Sheet();
    if (!sheet || !CheckSession())
        return false;
    m_transfer.SetService(sheet->Service());
    return m_transfer.Download(url, expectedBlocks, sha256, sheet->Folder());
}

void CInternetPage::StopWorker()
{
    // The timer is stopped first, so a pending Start cannot begin a new transfer after the cancel.
    m_startTimer.stop();
    m_transfer.Cancel();
}

void CInternetPage::OnSetActive()
{
    m_startTimer.start();
}

void CInternetPage::ReportError(const QString& message)
{
    // The download page overrides this to also update its own state before calling it.
    AfxMessageBox(message.toStdString(), MB_OK | MB_ICONEXCLAMATION);
}

// ---- CChkUpdSheet -------------------------------------------------------------------------

CChkUpdSheet::CChkUpdSheet(CUpdateHost& host, QWidget* parent) : QWizard(parent), m_host(host)
{
    setWindowTitle(UpdateText(IDS_UPD_CAPTION));
    setWizardStyle(QWizard::ModernStyle);
    // Back stays shown on the check page; ApplyButtons decides whether it is enabled.
    setOption(QWizard::NoBackButtonOnStartPage, false);
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_BrowserReload)
                                                           : QApplication::windowIcon();
    setPixmap(QWizard::LogoPixmap, icon.pixmap(48, 48));

    m_serviceText = QString::fromStdString(kv::UpdateServiceUrl());
    // An unusable setting leaves m_service invalid and the reason in m_serviceError; the pages are
    // still built.
    ParseServiceUrl(m_serviceText, m_service, &m_serviceError);

    // The pages have no parent yet; setPage reparents them to the wizard, which then owns and
    // deletes them.
    m_check = new CChkUpdPage(host);
    m_download = new CUpdateDownloadPage(host);
    m_install = new CInstallPage;
    setPage(CheckPageId, m_check);
    setPage(DownloadPageId, m_download);
    setPage(InstallPageId, m_install);
    m_check->SetContext(host.InfoText(), host.HasDeviceList(), host.Devices());
    m_check->SetWebAddress(m_serviceText);

    // m_currentId starts at -1, so the first change finds no old page to deactivate.
    connect(this, &QWizard::currentIdChanged, this, &CChkUpdSheet::OnCurrentIdChanged);
}

CChkUpdSheet::~CChkUpdSheet()
{
    // Before the folder goes: a transfer still running removes its file.
    StopTransfers();
}

void CChkUpdSheet::StopTransfers()
{
    m_check->StopWorker();
    m_download->StopWorker();
    m_install->OnKillActive();
}

void CChkUpdSheet::ApplyButtons(CBasePage* page)
{
    if (page != currentPage())
        return;
    if (QAbstractButton* back = button(QWizard::BackButton))
        back->setEnabled((page->WizardButtons() & kWizBack) != 0);
}

void CChkUpdSheet::OnCurrentIdChanged(int id)
{
    // The old page is deactivated before the new one starts, so its transfer and timer stop before
    // anything new can run.
    if (auto* old = qobject_cast<CBasePage*>(page(m_currentId)))
        old->OnKillActive();
    m_currentId = id;
    if (auto* now = qobject_cast<CBasePage*>(page(id))) {
        now->OnSetActive();
        ApplyButtons(now);
    }
}

void CChkUpdSheet::done(int result)
{
    // Accept, reject and Cancel all pass through here, so no transfer survives the dialog closing.
    StopTransfers();
    QWizard::done(result);
}

int RunUpdateWizard(CUpdateHost& host, QWidget* parent)
{
    // The sheet lives on the stack, so its destructor stops any remaining transfers as soon as
    // RunModal returns.
    CChkUpdSheet sheet(host, parent);
    return kv::Ui().RunModal(sheet);
}
