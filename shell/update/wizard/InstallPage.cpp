/*
 * Implements the last page. Activation resets it, and a 100 ms single shot then runs Install,
 * which gives the download page's file list and the host to InstallDownloads and shows the
 * returned status. m_installed makes sure Install runs only once, whether the timer fires first or
 * Finish calls validatePage first. After an Opened outcome the timer accepts the wizard;
 * validatePage lets Finish close it only on Opened or Kept.
 */
#include "InstallPage.h"
#include "UpdateDownloadPage.h"
#include "UpdateText.h"
#include <QLabel>
#include <QVBoxLayout>

using namespace kv::update;
using namespace kv::resources;

CInstallPage::CInstallPage(QWidget* parent) : CBasePage(parent)
{
    setTitle(UpdateText(IDS_UPD_INSTALL_TITLE));
    setSubTitle(UpdateText(IDS_UPD_INSTALL_SUBTITLE));
    // Makes this page offer Finish instead of Next.
    setFinalPage(true);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText); // the downloaded file's name is the service's
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addStretch(1);
    m_timer.setSingleShot(true);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &CInstallPage::OnTimer);
}

void CInstallPage::OnSetActive()
{
    // Cleared on each activation, so coming back to this page installs again.
    m_installed = false;
    m_status->clear();
    // Finish is usable before the timer fires; pressing it then installs through validatePage.
    SetWizardButtons(kWizFinish);
    m_timer.start();
}

void CInstallPage::OnTimer()
{
    // Finish may already have run Install before the timer fired.
    if (m_installed)
        return;
    if (Install() == InstallOutcome::Opened && wizard())
        wizard()->accept();
}

InstallOutcome CInstallPage::Install()
{
    // Stops the timer, so an install started by validatePage is not followed by a second one.
    m_timer.stop();
    m_installed = true;
    CChkUpdSheet* sheet = Sheet();
    // Without a sheet there are no downloads, and the buttons stay as they were.
    if (!sheet)
        return m_outcome = InstallOutcome::Nothing;
    const InstallResult result = InstallDownloads(sheet->DownloadPage().Downloaded(), sheet->Host());
    // The Finish caption is replaced only when the result supplies one.
    if (!result.finishText.isEmpty())
        sheet->setButtonText(QWizard::FinishButton, result.finishText);
    m_status->setText(result.status);
    m_outcome = result.outcome;
    // A kept package leaves Finish to close the wizard; with nothing done
    // the user leaves with Cancel.
    if (m_outcome == InstallOutcome::Nothing || m_outcome == InstallOutcome::Failed)
        SetWizardButtons(kWizDisabledFinish);
    else
        SetWizardButtons(kWizFinish);
    return m_outcome;
}

bool CInstallPage::validatePage()
{
    if (!m_installed)
        Install();
    // Returning false on Nothing or Failed keeps the wizard open.
    return m_outcome == InstallOutcome::Opened || m_outcome == InstallOutcome::Kept;
}

QString CInstallPage::StatusText() const
{
    return m_status->text();
}
