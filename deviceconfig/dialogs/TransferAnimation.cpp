/*
 * Paints one frame of the transfer picture set and, while the 90 ms timer runs, moves to the next
 * frame (wrapping at kTransferFrames) and repaints; Open and Play both restart from frame 0.
 */
#include "TransferAnimation.h"

#include "FirmwarePictures.h"

#include <QPainter>

CTransferAnimation::CTransferAnimation(QWidget* parent) : QWidget(parent)
{
    m_timer.setInterval(90);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % kv::resources::kTransferFrames;
        update();
    });
    setMinimumSize(sizeHint());
}

void CTransferAnimation::Open()
{
    m_timer.stop();
    m_frame = 0;
    update();
}

void CTransferAnimation::Play()
{
    m_frame = 0;
    m_timer.start();
    update();
}

// Unlike Open, Stop keeps the frame it has reached.
void CTransferAnimation::Stop()
{
    m_timer.stop();
    update();
}

void CTransferAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    kv::resources::PaintTransferFrame(painter, rect(), m_frame);
}
