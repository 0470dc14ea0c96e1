#pragma once
// The modeless progress window of a firmware update ("Firmware Update"). It
// only displays: the frame forwards the firmware engine's display slots to
// it, and its two buttons post WM_FIRMWARE_CLOSE and WM_FIRMWARE_PROCEED to
// the frame, which turns them into the engine's flags. Enter, Escape, Cancel
// and the close box never close it: the frame destroys it once the engine
// has neither a path nor an image.
#include "WinTypes.h"

#include <QDialog>

#include <cstdint>
#include <string>

class CFirmwareClock;
class CTransferAnimation;
class CWnd;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTreeWidget;

class CFirmwareUpdateDlg : public QDialog
{
public:
    // Control ids of the dialog template.
    enum ControlId : int {
        IDC_PROCEED = 1079, IDC_CLOSE = 2, IDC_ANIMATION = 1039, IDC_PROGRESS = 1036, IDC_WRITTEN = 1037,
        IDC_RATE = 1038, IDC_INFO = 1062, IDC_COUNTERS = 1066, IDC_STATUS_LABEL = 1077, IDC_STATUS = 1078,
        IDC_LANGUAGE_LABEL = 1080, IDC_LANGUAGE = 1081
    };

    // owner: the window the buttons post to (the main frame); without one
    // the dialog closes as any dialog does.
    explicit CFirmwareUpdateDlg(CWnd* owner, QWidget* parent = nullptr);
    ~CFirmwareUpdateDlg() override;

    // Builds the window (OnInitDialog) and shows it.
    void CreateModeless();
    void OnInitDialog();

    // The info box: characters [from, to) of text in bold red when either is
    // positive (positions count the text as given, CR LF as two); an empty
    // text hides the box and shows the counter list instead.
    void SetInfoText(const std::string& text, int from, int to);
    void StartAnimation(int flag);
    void StopAnimation();
    void SetListTitle(const std::string& text);
    void SetLanguageText(const std::string& text);
    void SetStatusText(const std::string& text);
    void SetTotals(int pages, int lines, int bytes);
    void SetSent(int pages, int lines, int bytes);
    // "Close" (closing) or "Cancel", with the seconds unless negative.
    void SetCloseButtonText(long seconds, bool closing);

    void OnOK();
    void OnCancel();
    void OnProceed();

    // The clock of the rate and time statistics (not owned; null: the system's).
    void SetClock(CFirmwareClock* clock);

    // For the frame and the tests.
    QWidget* Control(int id) const;
    std::string CounterText(int row, int column) const;
    std::string CounterHeader(int column) const;
    std::string InfoText() const;        // as shown (line breaks as LF)
    std::string MarkedText() const;      // the characters shown bold red
    std::string CloseButtonText() const;
    bool IsAnimationRunning() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

private:
    void InitStatistics();
    void SetCounters(int column, int pages, int lines, int bytes);
    void SetProgressTotal(uint64_t total);
    void UpdateProgress(uint64_t written);
    void BuildCounterList(const std::string& title);
    void Post(UINT message, WPARAM wParam);

    CWnd* m_owner;
    CFirmwareClock* m_clock;
    bool m_built = false;

    QPushButton* m_proceed = nullptr;
    QPushButton* m_close = nullptr;
    CTransferAnimation* m_animation = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_written = nullptr;
    QLabel* m_rate = nullptr;
    QTextEdit* m_info = nullptr;
    QTreeWidget* m_counters = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_languageLabel = nullptr;
    QLabel* m_language = nullptr;

    // Progress statistics.
    double m_scale = 1.0;
    uint64_t m_bytesWritten = 0;
    // The last count the engine gave, shown or not (updates closer than
    // 40 milliseconds are left out while the update runs).
    uint64_t m_bytesTold = 0;
    uint64_t m_total = 0;
    uint64_t m_rateSum = 0;
    uint64_t m_rateCount = 0;
    uint64_t m_bytesAtSecond = 0;
    int64_t m_startTime = 0;
    int64_t m_secondMark = 0;
    uint32_t m_nextUpdateTick = 0;
    bool m_running = false;
    std::string m_marked;
};
