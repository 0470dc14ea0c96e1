#pragma once
// The third page: opens a downloaded firmware container as a document, or
// keeps an installer package and shows its folder. Nothing is executed.
#include "ChkUpdSheet.h"
#include "UpdateInstall.h"

class QLabel;

class CInstallPage : public CBasePage {
    Q_OBJECT
public:
    explicit CInstallPage(QWidget* parent = nullptr);

    void OnSetActive() override;
    void OnKillActive() override { m_timer.stop(); }
    bool validatePage() override;

    // Handles the downloads; the wizard closes when a document was opened.
    kv::update::InstallOutcome Install();
    QString StatusText() const;
    bool HasInstalled() const { return m_installed; }

private:
    void OnTimer();

    QLabel* m_status;
    QTimer m_timer;
    bool m_installed = false;
    kv::update::InstallOutcome m_outcome = kv::update::InstallOutcome::Nothing;
};
