// The start-up baseline: a bare Qt program that shows an empty main window,
// paints it once and ends at the first turn of its event loop, as the
// programs do when their start-up is timed.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 768);
    window.show();
    window.repaint();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
