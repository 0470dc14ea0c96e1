#pragma once
// The second page: downloads the file of the marked product with progress,
// elapsed time and speed into the wizard's private folder.
#include "ChkUpdSheet.h"
#include "DownloadProgress.h"
#include <QStringList>

class QLabel;
class QProgressBar;

class CUpdateDownloadPage : public CInternetPage {
    Q_OBJECT
public:
    explicit CUpdateDownloadPage(kv::update::CUpdateHost& host, QWidget* parent = nullptr);

    void OnSetActive() override;
    void Start() override;
    void ReportError(const QString& message) override;
    void SetProgressPos(long long pos) override;
    void OnBlock(long long block, long long expected) override;
    void OnDownloaded(const QString& path) override;

    void ResetProgress(long long total);
    void StartAnimation();
    void StopAnimation(bool forward);

    // The files downloaded in this run, each once.
    const QStringList& Downloaded() const { return m_downloaded; }
    kv::update::CDownloadProgress& Bookkeeping() { return m_bookkeeping; }
    QProgressBar* Progress() const { return m_progress; }
    QString AmountText() const;
    QString TimeText() const;
    QString StatusText() const;

private:
    QProgressBar* m_animation;
    QProgressBar* m_progress;
    QLabel* m_amount;
    QLabel* m_time;
    QLabel* m_status;
    kv::update::CDownloadProgress m_bookkeeping;
    QStringList m_downloaded;
};
