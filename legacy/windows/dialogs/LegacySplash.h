#pragma once
// The start-up picture and the status bar's font. The picture is a bordered
// window in the middle of the screen; it goes after three seconds or at the
// first mouse click.
#include <QFont>
#include <QWidget>

class QTimer;

namespace legacy {

class TSplashWin : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 403;
    static constexpr int Height = 285;
    static constexpr int TimeOut = 3000;

    explicit TSplashWin(QWidget* parent = nullptr);
    QTimer* Timer() const { return m_timer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTimer* m_timer;
};

// The window library's font of gadgets: "MS Sans Serif" (a sans-serif face
// where it is missing) of a point size at the screen's resolution.
QFont GadgetWinFont(int points, bool bold, bool italic);

} // namespace legacy
