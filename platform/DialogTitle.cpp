#include "DialogTitle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kv {

namespace {

// What a title bar holds besides the title, in lines of the title's font:
// the window's icon, three boxes, the gaps between them and the frame's
// edges. Measured on openbox, whose title bars are the most crowded.
constexpr int kTitleBarExtraLines = 8;
// A very long title (a port's full path) may stay cut rather than make a
// dialog wider than this share of its screen.
constexpr double kLargestScreenShare = 0.6;

class TitleRoomFilter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // On showing, before the dialog's own handling: a dialog centred over
        // its parent is centred with its new width. A dialog that names
        // itself once shown (or again) gets the room of the new title.
        const bool shown = event->type() == QEvent::Show;
        const bool renamed = event->type() == QEvent::WindowTitleChange;
        if ((shown || renamed) && object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if (widget->isWindow() && qobject_cast<QDialog*>(widget) && (shown || widget->isVisible()))
                GiveTitleRoom(*widget);
        }
        return false;
    }
};

TitleRoomFilter* Filter = nullptr;
int Guards = 0;

} // namespace

int TitleRoomWidth(const QWidget& window)
{
    const QString title = window.windowTitle();
    if (title.isEmpty())
        return 0;
    // Title bars draw in a bold face; the application's font in bold is as
    // wide as the window managers' usual title fonts or wider.
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(title) + kTitleBarExtraLines * metrics.height();
    if (const QScreen* screen = window.screen())
        width = std::min(width, int(screen->availableGeometry().width() * kLargestScreenShare));
    return width;
}

void GiveTitleRoom(QWidget& window)
{
    if (window.isMaximized() || window.isFullScreen())
        return;
    const int need = TitleRoomWidth(window);
    if (need <= 0 || window.width() >= need)
        return;
    // A vertical layout keeps the width through a strut, also when it fixes
    // the window's size to what it holds.
    auto* box = qobject_cast<QBoxLayout*>(window.layout());
    if (box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop)) {
        box->addStrut(need);
        box->activate();
    }
    if (window.width() >= need)
        return;
    if (window.minimumWidth() == window.maximumWidth())
        window.setFixedWidth(need);
    else if (window.maximumWidth() < need)
        window.setMaximumWidth(need);
    window.resize(need, window.height());
}

DialogTitleGuard::DialogTitleGuard()
{
    if (!qApp)
        return;
    if (Guards++ == 0) {
        Filter = new TitleRoomFilter;
        qApp->installEventFilter(Filter);
    }
    m_installed = true;
}

DialogTitleGuard::~DialogTitleGuard()
{
    if (!m_installed)
        return;
    if (--Guards == 0) {
        if (qApp)
            qApp->removeEventFilter(Filter);
        delete Filter;
        Filter = nullptr;
    }
}

} // namespace kv
