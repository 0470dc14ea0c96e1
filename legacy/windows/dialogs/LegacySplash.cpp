/*
 * A start-up window that shows a picture with a one-pixel black border, centred on the primary
 * screen. A single-shot timer closes it after TimeOut milliseconds, and a mouse press stops the
 * timer and closes it at once. GadgetWinFont turns a point size into a pixel size at the screen's
 * vertical logical resolution.
 */
#include "LegacySplash.h"

#include "LegacyPictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace legacy {

TSplashWin::TSplashWin(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Splash"));
    setFixedSize(Width, Height);
    // With delete-on-close off, close only hides the window and the object stays valid.
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(TimeOut);
    connect(m_timer, &QTimer::timeout, this, &QWidget::close);
    m_timer->start();
}

void TSplashWin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, SplashPicture());
    p.setPen(Qt::black);
    // The outline is shrunk by one pixel, so its right and bottom lines fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TSplashWin::mousePressEvent(QMouseEvent*)
{
    m_timer->stop();
    close();
}

QFont GadgetWinFont(int points, bool bold, bool italic)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // For example, 8 points at 96 dpi give 8*96/72 = 10.67, which rounds to 11 pixels. The result
    // is never below 1.
    font.setPixelSize(std::max(1, int(std::lround(points * dpi / 72.0))));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

} // namespace legacy
