#pragma once
// The first page: asks the update service for the program's and the attached
// device's versions, lists them beside the installed ones and marks the
// newer ones for download.
#include "ChkUpdSheet.h"
#include "UpdateCheckModel.h"

class QLabel;
class QProgressBar;
class QTextBrowser;
class QTreeWidget;

class CChkUpdPage : public CInternetPage {
    Q_OBJECT
public:
    explicit CChkUpdPage(kv::update::CUpdateHost& host, QWidget* parent = nullptr);

    // The info text and the devices of the opener.
    void SetContext(const QString& info, bool hasDeviceList, const std::vector<kv::update::UpdateDevice>& devices);
    // The address the label under the list shows and opens.
    void SetWebAddress(const QString& address);

    void OnSetActive() override;
    void Start() override;
    void SetStep(int step, const QString& text = QString()) override;
    bool OnAnswer(const QByteArray& answer) override;
    void ReportError(const QString& message) override;
    void SetProgressPos(long long pos) override;
    void SetInfoText(const QString& text) override;
    bool validatePage() override;

    // Marks the records of the selected rows; sets the forward button.
    bool MarkDownloads();

    kv::update::CUpdateCheckModel& Model() { return m_model; }
    QTreeWidget* List() const { return m_list; }
    QString StatusText() const;
    QString MessageLine() const;
    QProgressBar* Progress() const { return m_progress; }
    QTextBrowser* InfoBox() const { return m_info; }

private:
    void FillList();
    void ShowRowValues();
    std::vector<int> SelectedRows() const;

    kv::update::CUpdateCheckModel m_model;
    QLabel* m_messageLine;
    QProgressBar* m_progress;
    QLabel* m_status;
    QTreeWidget* m_list;
    QTextBrowser* m_info;
    QLabel* m_link;
    QString m_statusText;
    QString m_message;
};
