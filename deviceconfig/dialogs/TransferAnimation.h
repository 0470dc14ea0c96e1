#pragma once
// The firmware dialog's animation of a transfer: the first frame while it
// stands, all frames in a loop while it plays.
#include <QTimer>
#include <QWidget>

class CTransferAnimation : public QWidget
{
public:
    explicit CTransferAnimation(QWidget* parent = nullptr);

    // Back to the first frame, standing.
    void Open();
    void Play();
    void Stop();
    bool IsPlaying() const { return m_timer.isActive(); }
    int Frame() const { return m_frame; }

    QSize sizeHint() const override { return {240, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_timer;
    int m_frame = 0;
};
