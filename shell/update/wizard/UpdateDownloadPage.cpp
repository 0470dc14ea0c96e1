/*
 * Implements the download page. Activation clears the status and progress and locks the forward
 * button; the base timer then calls Start. Start takes the first record marked on the check page,
 * sizes the bar from its Size, and downloads its url, checked against its SHA256, into the sheet's
 * folder. Block reports pass through CDownloadProgress, which decides when the bar and the amount
 * and time labels change. A finished download enables Next and records its path; a failure keeps
 * Next off and shows the message. Back is offered only in the host's admin mode.
 */
#include "UpdateDownloadPage.h"
#include "ChkUpdPage.h"
#include "UpdateText.h"
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace kv::update;
using namespace kv::resources;

CUpdateDownloadPage::CUpdateDownloadPage(CUpdateHost& host, QWidget* parent) : CInternetPage(host, parent)
{
    setTitle(UpdateText(IDS_UPD_DOWNLOAD_TITLE));
    setSubTitle(UpdateText(IDS_UPD_DOWNLOAD_SUBTITLE));

    // The animation while a download runs: a bar that moves without end.
    m_animation = new QProgressBar(this);
    // A 0..0 range makes Qt draw a busy bar with no position.
    m_animation->setRange(0, 0);
    m_animation->setTextVisible(false);
    m_animation->setMaximumHeight(8);
    // Keeps the bar's space when it is hidden, so the widgets below do not jump.
    QSizePolicy keepPlace = m_animation->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_animation->setSizePolicy(keepPlace);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_amount = new QLabel(this);
    m_time = new QLabel(this);
    m_status = new QLabel(this);
    // File names and addresses come from the service: shown as they are.
    for (QLabel* text : {m_amount, m_time, m_status})
        text->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_animation);
    layout->addWidget(m_progress);
    layout->addWidget(m_amount);
    layout->addWidget(m_time);
    layout->addWidget(m_status);
    layout->addStretch(1);
    // Starts with an empty bar, the busy bar hidden, and no forward button.
    ResetProgress(0);
    StopAnimation(false);
}

void CUpdateDownloadPage::OnSetActive()
{
    StopAnimation(false);
    m_status->clear();
    SetProgressPos(0);
    // Next stays off until OnDownloaded; the base call then arms the timer that runs Start.
    SetWizardButtons(m_host.IsAdminMode() ? kWizBack : 0);
    CInternetPage::OnSetActive();
}

void CUpdateDownloadPage::Start()
{
    CChkUpdSheet* sheet = Sheet();
    if (!sheet)
        return;
    // With nothing marked, Start returns and the page stays without a forward button.
    const CUpdData* record = sheet->CheckPage().Model().FirstDownload();
    if (!record)
        return;
    // The same block count sets the bar's scale and goes to Download as the expected size.
    const long long blocks = SizeBlocks(record->Size);
    ResetProgress(blocks);
    StartAnimation();
    Download(QUrl(record->url), blocks, record->SHA256);
}

void CUpdateDownloadPage::ResetProgress(long long total)
{
    m_bookkeeping.Reset(total);
    // The range is whatever the bookkeeping reports for that total, not the total itself.
    m_progress->setRange(0, m_bookkeeping.Range());
    m_progress->setValue(0);
}

void CUpdateDownloadPage::StartAnimation()
{
    SetWizardButtons(m_host.IsAdminMode() ? kWizBack : 0);
    m_animation->setVisible(true);
}

void CUpdateDownloadPage::StopAnimation(bool forward)
{
    SetWizardButtons((m_host.IsAdminMode() ? kWizBack : 0) | (forward ? kWizNext : 0));
    m_animation->setVisible(false);
}

void CUpdateDownloadPage::SetProgressPos(long long pos)
{
    // A false result means nothing visible changed, so the widgets are left as they are.
    if (!m_bookkeeping.SetPos(pos))
        return;
    m_progress->setRange(0, m_bookkeeping.Range());
    m_progress->setValue(m_bookkeeping.BarPos());
    // Comparing first avoids setting the same text again on every block.
    if (m_amount->text() != m_bookkeeping.AmountText())
        m_amount->setText(m_bookkeeping.AmountText());
    if (m_time->text() != m_bookkeeping.TimeText())
        m_time->setText(m_bookkeeping.TimeText());
}

void CUpdateDownloadPage::OnBlock(long long block, long long expected)
{
    SetProgressPos(block);
}

void CUpdateDownloadPage::OnDownloaded(const QString& path)
{
    // Hides the busy bar and enables Next together with Back's admin rule.
    StopAnimation(true);
    // A path downloaded again is still listed once.
    if (!m_downloaded.contains(path))
        m_downloaded.append(path);
}

void CUpdateDownloadPage::ReportError(const QString& message)
{
    StopAnimation(false);
    // A failed transfer has removed its file; an earlier download of the
    // same name went with it.
    m_downloaded.removeIf([](const QString& p) { return !QFileInfo::exists(p); });
    // The message stays on the page after the base's box is closed.
    m_status->setText(message);
    CInternetPage::ReportError(message);
}

QString CUpdateDownloadPage::AmountText() const
{
    return m_amount->text();
}

QString CUpdateDownloadPage::TimeText() const
{
    return m_time->text();
}

QString CUpdateDownloadPage::StatusText() const
{
    return m_status->text();
}
