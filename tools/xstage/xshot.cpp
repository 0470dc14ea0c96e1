// kv_xshot FILE.png: saves the whole screen of $DISPLAY as a PNG, every
// monitor of it (RandR monitors share one root window).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_xshot FILE.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Device pixels, whatever scale the monitors are given.
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_SCALE_FACTOR");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "kv_xshot: no screen\n");
        return 1;
    }
    const QRect all = screen->virtualGeometry();
    const QRect own = screen->geometry();
    if (!screen->grabWindow(0, all.x() - own.x(), all.y() - own.y(), all.width(), all.height())
             .save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "kv_xshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
