/*
 * A modeless progress dialog driven by a file replay. SetTotal sets the file size and restarts the
 * rate count. ShowProgress then updates the bar, the byte line and the time line at most every 40
 * ms, and the replay polls IsCancelled. Time comes from a clock captured at construction, which
 * SetProgressClock can replace. A 100 ms timer loops the animation.
 */
#include "LegacyLadFileReadDlg.h"

#include "FieldScan.h"
#include "LegacyPictures.h"
#include "LegacyPresets.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace legacy {

namespace {

// Copied into each dialog at construction; changing it later leaves existing dialogs on their own
// clock.
TProgressClock NewClock;

int64_t SystemSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

int64_t SystemMilliseconds()
{
    // The timer starts on the first call, so milliseconds count from then; only differences
    // between readings are used.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

void SetProgressClock(TProgressClock clock)
{
    NewClock = std::move(clock);
}

TLadFileReadDlg::TLadFileReadDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dialog6"));
    setModal(false);
    setWindowTitle(QString::fromLatin1(Tr("Read Original Data from File", "Original Daten aus Datei lesen")));
    m_clock.seconds = NewClock.seconds ? NewClock.seconds : SystemSeconds;
    m_clock.milliseconds = NewClock.milliseconds ? NewClock.milliseconds : SystemMilliseconds;
    auto* layout = new QVBoxLayout(this);
    m_animation = new QLabel(this);
    m_animation->setObjectName(QStringLiteral("id601"));
    m_animation->setPixmap(legacy::AnimationFrame(0));
    m_progress = new QLabel(this);
    m_progress->setTextFormat(Qt::PlainText); // the file's name
    m_progress->setObjectName(QStringLiteral("id602"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("id603"));
    m_bar->setRange(0, 1000);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_time = new QLabel(this);
    m_time->setTextFormat(Qt::PlainText);
    m_time->setObjectName(QStringLiteral("id604"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("id2"));
    layout->addWidget(m_animation, 0, Qt::AlignHCenter);
    layout->addWidget(m_progress);
    layout->addWidget(m_bar);
    layout->addWidget(m_time);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    setMinimumWidth(320);
    // The button only sets the flag; the replay has to poll IsCancelled to stop.
    connect(cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    // The animation plays from its first frame to its last and again, without end.
    m_animationTimer = new QTimer(this);
    connect(m_animationTimer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % legacy::AnimationFrames;
        m_animation->setPixmap(legacy::AnimationFrame(m_frame));
    });
    m_animationTimer->start(100);
}

TLadFileReadDlg::~TLadFileReadDlg()
{
    m_animationTimer->stop();
}

void TLadFileReadDlg::SetTotal(int64_t total)
{
    // Totals above 100 map the bar to about 100 steps: a total of 5000 gives scale 50 and range
    // 100. A total of 100 or less uses the byte count itself as the range.
    m_scale = total > 100 ? float(total) / 100.0f : 0.0f;
    const int64_t range = m_scale != 0 ? int64_t(float(total) / m_scale) : total;
    // The range is capped so it fits an int.
    m_bar->setRange(0, int(std::min<int64_t>(range, 1 << 30)));
    m_total = total;
    // This must come before ShowProgress: it sets the start second that elapsed time counts from,
    // and it clears the rate counts.
    m_start = m_lastSecond = m_clock.seconds();
    m_finishedBytes = m_finishedSeconds = m_positionAtSecond = 0;
}

void TLadFileReadDlg::ShowProgress(int64_t position)
{
    const int64_t now = m_clock.milliseconds();
    if (now < m_earliestUpdate)
        return;
    // Updates closer together than 40 ms are dropped: a call at 1000 ms causes every call before
    // 1040 ms to be skipped.
    m_earliestUpdate = now + 40;
    const int64_t shown = m_scale != 0 ? int64_t(float(position) / m_scale) : position;
    m_bar->setValue(int(std::clamp<int64_t>(shown, m_bar->minimum(), m_bar->maximum())));
    // With no total the percentage is 0; the product position * 100 is computed in 64 bits.
    const int percent = m_total ? int(position * 100 / m_total) : 0;
    m_progress->setText(QString::fromLatin1(
        FormatString(Tr("%lld Byte's from %lld read (%d%%)", "%lld Byte's von %lld gelesen (%d%%)"),
                     (long long)position, (long long)m_total, percent)
            .c_str()));
    // The rate is the average over completed seconds, taken before this call's own second is
    // counted; the remaining time is 0 until a rate exists.
    const int64_t rate = m_finishedSeconds ? m_finishedBytes / m_finishedSeconds : 0;
    const int64_t remaining = rate ? (m_total - position) / rate : 0;
    const int64_t second = m_clock.seconds();
    // Each change of the seconds clock counts as one finished second, holding the bytes read since
    // the last change. Positions 0 and then 20000 give a rate of 20000; with a total of 100000, at
    // position 30000 the remaining time is 3 s.
    if (second != m_lastSecond) {
        m_finishedBytes += position - m_positionAtSecond;
        ++m_finishedSeconds;
        m_positionAtSecond = position;
        m_lastSecond = second;
    }
    const int64_t elapsed = second - m_start;
    // The time line stays empty until 3 seconds after SetTotal.
    if (elapsed < 3)
        m_time->clear();
    else
        m_time->setText(QString::fromLatin1(
            FormatString(Tr("Time:%lld Sec., %lld Byte/Sec. still %lld Sec.", "Zeit:%lld Sek., %lld Byte/Sek. noch %lld Sek."),
                         (long long)elapsed, (long long)rate, (long long)remaining)
                .c_str()));
}

void TLadFileReadDlg::closeEvent(QCloseEvent* event)
{
    // Closing hides the dialog and stops the replay; the replay destroys it.
    event->ignore();
    m_cancelled = true;
    hide();
}

void TLadFileReadDlg::reject()
{
    // Escape lands here; unlike QDialog::reject, this neither closes nor hides the dialog and only
    // sets the flag.
    m_cancelled = true;
}

} // namespace legacy
