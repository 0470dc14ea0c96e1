#include "LegacyWindowPlace.h"

#include "ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace legacy {

namespace {

// Far beyond any screen, and small enough that sums of two stay in range.
constexpr int kFarOut = 1 << 20;

// Only the window manager knows how thick the frame is, and only once it has
// framed the shown window: then the client area is placed and sized once so
// that the frame takes the stored place. The place is given with the size:
// while the window manager frames the window, Qt may hold it at the frame's
// corner for a moment, and a size asked for alone would take it there.
// Framed means mapped in the frame: before, Qt may report a frame that is
// none, read from a frame the window manager has not sized yet: a point at
// the window's corner, whose margins, taken for the frame's, gave the window
// about twice its size. The window is mapped after it was moved into its
// frame, so its exposure may be the first moment it counts as framed.
class FrameSizer : public QObject {
public:
    FrameSizer(QWidget* window, const QRect& frame) : QObject(window), m_window(window), m_frame(frame)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::Show:
                if (QWindow* native = m_window->windowHandle(); native && native != m_native) {
                    m_native = native;
                    native->installEventFilter(this);
                }
                break;
            case QEvent::Move:
            case QEvent::Resize:
                break;
            default:
                return false;
            }
        } else if (watched != m_native || event->type() != QEvent::Expose) {
            return false;
        }
        if (m_window->isMaximized() || m_window->isFullScreen() || m_window->isMinimized()) {
            Finish(); // the user's or the stored state decides the size
            return false;
        }
        const QRect client = m_window->geometry();
        QRect frame = m_window->frameGeometry();
        // Qt gives the widget a frame only at its next move or resize.
        if (frame == client)
            frame = client.marginsAdded(m_native ? m_native->frameMargins() : QMargins());
        // Without a window manager the platform frames the window itself,
        // at once.
        const bool framed = QGuiApplication::platformName() == QLatin1String("xcb")
                                ? kv::WindowFramed(m_window)
                                : m_window->isVisible() && frame != client && frame.contains(client);
        if (!framed)
            return false;
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
        const QSize size(std::max(m_frame.width() - margins.left() - margins.right(), 1),
                         std::max(m_frame.height() - margins.top() - margins.bottom(), 1));
        const QRect wanted(m_frame.topLeft() + QPoint(margins.left(), margins.top()), size);
        Finish();
        m_window->setGeometry(wanted);
        return false;
    }

private:
    void Finish()
    {
        m_window->removeEventFilter(this);
        if (m_native)
            m_native->removeEventFilter(this);
        deleteLater();
    }

    QWidget* m_window;
    QPointer<QWindow> m_native;
    QRect m_frame;
};

} // namespace

QRect StoredFrame(int left, int top, int width, int height)
{
    return QRect(std::clamp(left, -kFarOut, kFarOut), std::clamp(top, -kFarOut, kFarOut),
                 std::clamp(width, 1, kFarOut), std::clamp(height, 1, kFarOut));
}

QRect StoredFrameOnScreen(int left, int top, int width, int height)
{
    const QRect stored = StoredFrame(left, top, width, height);
    return kv::FitIntoArea(stored, kv::AvailableAreaFor(stored));
}

void PlaceWindowByFrame(QWidget* window, const QRect& frame)
{
    if (!window || frame.isEmpty())
        return;
    // Before the window is shown, Qt places a top-level window by its frame.
    window->move(frame.topLeft());
    window->resize(frame.size());
    new FrameSizer(window, frame);
    kv::KeepFrameOnScreen(window);
}

} // namespace legacy
