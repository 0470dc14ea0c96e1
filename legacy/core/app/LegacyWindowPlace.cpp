#include "LegacyWindowPlace.h"

#include "ScreenFit.h"

#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QWidget>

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
class FrameSizer : public QObject {
public:
    FrameSizer(QWidget* window, const QRect& frame) : QObject(window), m_window(window), m_frame(frame)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            break;
        default:
            return false;
        }
        if (m_window->isMaximized() || m_window->isFullScreen() || m_window->isMinimized()) {
            m_window->removeEventFilter(this);
            deleteLater(); // the user's or the stored state decides the size
            return false;
        }
        const QRect frame = m_window->frameGeometry(), client = m_window->geometry();
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
        if (!m_window->isVisible() || margins.isNull())
            return false; // not framed yet
        m_window->removeEventFilter(this);
        const QSize size(std::max(m_frame.width() - margins.left() - margins.right(), 1),
                         std::max(m_frame.height() - margins.top() - margins.bottom(), 1));
        m_window->setGeometry(QRect(m_frame.topLeft() + QPoint(margins.left(), margins.top()), size));
        deleteLater();
        return false;
    }

private:
    QWidget* m_window;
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
