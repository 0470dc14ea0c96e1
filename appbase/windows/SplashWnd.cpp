#include "SplashWnd.h"
#include "Bitmaps.h"
#include "ProgramPictures.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

CSplashWnd::CSplashWnd(QWidget* parent, int logicalDpi)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashWnd"));
    m_picture = new QLabel(this);
    QPixmap picture;
    kv::LoadBitmap(kv::resources::IDB_STARTUP, picture);
    m_picture->setPixmap(picture);
    m_picture->setFixedSize(picture.size());
    m_picture->move(0, 0);

    QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = logicalDpi > 0 ? logicalDpi : (screen ? qRound(screen->logicalDotsPerInch()) : 96);
    // The window's layout follows the screen's font scaling as a dialog's
    // does; away from 96 dots per inch that would frame or cut the picture,
    // so the window then takes the picture's size.
    const QSize scaled = picture.size() * dpi / 96;
    resize(scaled);
    if (dpi != 96)
        resize(picture.size());

    if (screen) {
        const QRect area = screen->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

CSplashWnd::~CSplashWnd() = default;

QSize CSplashWnd::PictureSize() const
{
    return m_picture->pixmap().size();
}
