// The start-up baseline: a bare Qt program that shows an empty main window
// and ends once the window's first frame is painted, the point the programs
// reach at the first turn of their event loop when their start-up is timed.
// (Ending at its own first turn, the bare window may quit before the platform
// has exposed it and so never paint at all.)
//
// With the argument "text" the window shows one line of text as well: the
// least a window with any text costs, the fonts being found and loaded.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstring>

namespace {

class Window : public QMainWindow
{
protected:
    void paintEvent(QPaintEvent* e) override
    {
        QMainWindow::paintEvent(e);
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(1024, 768);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0)
        window.setCentralWidget(new QLabel(QStringLiteral("Text"), &window));
    window.show();
    return QApplication::exec();
}
