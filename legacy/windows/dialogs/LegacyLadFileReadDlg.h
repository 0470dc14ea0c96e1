#pragma once
// "Read Original Data from File": the progress of a replay, with the bytes
// read, the share of the file, the rate and the time still to go, and an
// animation. Cancel (or closing it) asks the replay to stop; the replay
// destroys the dialog when it ends. Sizes and positions are 64-bit: a
// recording of any size shows its progress.
#include <QDialog>

#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QTimer;

namespace legacy {

// The clocks the dialog reads: calendar seconds and milliseconds of a tick count.
struct TProgressClock {
    std::function<int64_t()> seconds;
    std::function<int64_t()> milliseconds;
};
// The clock of new dialogs (tests set one; empty parts take the system's).
void SetProgressClock(TProgressClock clock);

class TLadFileReadDlg : public QDialog {
    Q_OBJECT
public:
    explicit TLadFileReadDlg(QWidget* parent = nullptr);
    ~TLadFileReadDlg() override;

    void SetTotal(int64_t total);
    void ShowProgress(int64_t position);
    bool IsCancelled() const { return m_cancelled; }

    QProgressBar* Bar() const { return m_bar; }
    QLabel* ProgressText() const { return m_progress; }
    QLabel* TimeText() const { return m_time; }
    QLabel* Animation() const { return m_animation; }
    int CurrentFrame() const { return m_frame; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    TProgressClock m_clock;
    bool m_cancelled = false;
    int64_t m_total = 0;
    float m_scale = 0;
    int64_t m_start = 0;
    int64_t m_lastSecond = 0;
    int64_t m_finishedBytes = 0;
    int64_t m_finishedSeconds = 0;
    int64_t m_positionAtSecond = 0;
    int64_t m_earliestUpdate = 0;
    QLabel* m_animation = nullptr;
    QLabel* m_progress = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_time = nullptr;
    QTimer* m_animationTimer = nullptr;
    int m_frame = 0;
};

} // namespace legacy
