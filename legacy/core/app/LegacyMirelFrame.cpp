/*
 * Builds the application's main window with its tool bar and status bar and passes the window's
 * events on to the application. One event filter, installed both on the window and on the whole
 * application, turns the window's close into Close, dropped local files into DropFiles, and F1 or
 * Escape into the help handling. A one-second timer redraws the clock from a clock function that
 * can be replaced, and a 300 ms timer asks the command routing for each tool button's enabled and
 * checked state. The status-bar labels sit in m_gadgets under their ids, so the text and lamp
 * setters can find them. Close asks the application first and guards against running twice.
 */
#include "LegacyMirelFrame.h"

#include "FieldScan.h"
#include "LegacyMirelApp.h"
#include "SystemMemory.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace legacy {

namespace {

// The window's own events: close, dropped files, the help keys.
class FrameFilter : public QObject {
public:
    // The window is the filter's Qt parent, so the filter is deleted together with the window.
    FrameFilter(TMirelFrame& frame, TMirelApp& app, QObject* parent) : QObject(parent), m_frame(frame), m_app(app) {}

    // Returning true swallows the event; false passes it on. As the filter also watches the whole
    // application, only the frame widget's Close is acted on, while drags, drops and keys reach it
    // from any object.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Close:
            if (watched == m_frame.GetWidget()) {
                // A refused close is ignored, so the window stays open. An accepted one returns
                // false, and Qt goes on closing the window.
                if (!m_frame.Close()) {
                    e->ignore();
                    return true;
                }
            }
            return false;
        // Only drags that carry URLs are accepted; other drags get no drop.
        case QEvent::DragEnter: {
            auto* d = static_cast<QDragEnterEvent*>(e);
            if (d->mimeData()->hasUrls()) {
                d->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            // Non-local URLs are skipped, so the list may be empty, and then DropFiles opens
            // nothing.
            auto* d = static_cast<QDropEvent*>(e);
            std::vector<std::string> paths;
            for (const QUrl& u : d->mimeData()->urls())
                if (u.isLocalFile())
                    paths.push_back(u.toLocalFile().toStdString());
            d->acceptProposedAction();
            m_app.DropFiles(paths);
            return true;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            // F1 always goes to the help handler, Escape only while help mode is on, each with the
            // Shift state. The handler's result decides whether the key is swallowed.
            if (k->key() == Qt::Key_F1 || (k->key() == Qt::Key_Escape && m_app.IsInHelpMode()))
                return m_app.HandleHelpKey(k->key(), (k->modifiers() & Qt::ShiftModifier) != 0);
            return false;
        }
        default:
            return false;
        }
    }

private:
    TMirelFrame& m_frame;
    TMirelApp& m_app;
};

// A single clock, kept in a function-local static, is shared by every frame; while it is empty,
// TickClock uses the local time.
std::function<QDateTime()>& FrameClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// A 12×12 transparent pixmap with an antialiased circle in the given colour and a dark grey rim,
// used for both lamps.
QPixmap Lamp(const QColor& colour)
{
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(colour);
    painter.drawEllipse(1, 1, 10, 10);
    return p;
}

// One tool-bar entry: a command id, the action text and a standard icon.
struct ToolButton {
    UINT id;
    const char* text;
    QStyle::StandardPixmap icon;
};

} // namespace

TMirelFrame::TMirelFrame(TMirelApp& app) : m_app(app)
{
    CreateWidgets("Tessarin");
    // The cast relies on CreateWidgets having made a QMainWindow.
    auto* window = static_cast<QMainWindow*>(GetWidget());
    window->setAcceptDrops(true);
    m_filter = new FrameFilter(*this, app, window);
    window->installEventFilter(m_filter);
    // Also installed on the application, so keys and drops over child widgets reach the filter;
    // the destructor removes this one.
    if (qApp)
        qApp->installEventFilter(m_filter);
    BuildStatusBar();
    BuildToolBar();
    SetWindowText(m_caption);
}

TMirelFrame::~TMirelFrame()
{
    // Only the application-wide installation needs undoing; the filter object itself is a child of
    // the window.
    if (qApp && m_filter)
        qApp->removeEventFilter(m_filter);
}

void TMirelFrame::OnTimer(UINT_PTR)
{
    // Every timer of the frame goes to the application's tick; the id is not looked at.
    m_app.EvTimer();
}

BOOL TMirelFrame::OnCmdMsg(UINT id, CCmdUI* cmdUI)
{
    // A command chosen in help mode opens its help topic instead.
    if (!cmdUI && m_app.IsInHelpMode() && m_app.HelpOnCommand(id))
        return TRUE;
    // When HelpOnCommand declines, the command takes the normal routing.
    return CMDIFrameWnd::OnCmdMsg(id, cmdUI);
}

void TMirelFrame::OnUpdateFrameTitle(BOOL)
{
    // The title is always the stored caption. addToTitle is ignored, so no document name is ever
    // added.
    SetWindowText(m_caption);
}

void TMirelFrame::SetCaption(const std::string& caption)
{
    m_caption = caption;
    SetWindowText(caption);
}

std::string TMirelFrame::ClockText(int day, int month, int year, int hour, int minute, int second)
{
    // Two digits per field and the year reduced modulo 100, in the form dd.mm.yy hh:mm:ss.
    return FormatString("%02d.%02d.%02d %02d:%02d:%02d", day, month, year % 100, hour, minute, second);
}

void TMirelFrame::BuildStatusBar()
{
    auto* window = static_cast<QMainWindow*>(GetWidget());
    QStatusBar* bar = window->statusBar();
    bar->setSizeGripEnabled(true);
    const QFontMetrics fm(bar->font());
    // Adds a permanent label at least chars digit widths plus 8 px wide, sunken on request, and
    // files it under id in m_gadgets.
    auto text = [&](int id, const char* initial, int chars, bool recessed) {
        auto* label = new QLabel(QString::fromLatin1(initial), bar);
        label->setTextFormat(Qt::PlainText); // the port's name
        label->setMinimumWidth(fm.horizontalAdvance(QLatin1Char('0')) * chars + 8);
        if (recessed)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar->addPermanentWidget(label);
        m_gadgets[id] = label;
    };
    // Permanent widgets line up from left to right in the order they are added: position,
    // connection, the two lamps, the clock.
    text(GadgetPosition, "0,0", 5, true);
    text(GadgetConnection, "Disconnected", 16, false);
    // Both lamps start dark grey; SetLamp later tells them apart by these ids.
    for (int id : {12200, 12201}) {
        auto* lamp = new QLabel(bar);
        lamp->setPixmap(Lamp(QColor(90, 90, 90)));
        bar->addPermanentWidget(lamp);
        m_gadgets[id] = lamp;
    }
    m_clock = new QLabel(bar);
    m_clock->setObjectName(QStringLiteral("Clock"));
    bar->addPermanentWidget(m_clock);
    // Ticked once right away, so the clock is not blank until the first timeout.
    TickClock();
    m_clockTimer = new QTimer(window);
    QObject::connect(m_clockTimer, &QTimer::timeout, window, [this] { TickClock(); });
    m_clockTimer->start(1000);
}

void TMirelFrame::SetClock(std::function<QDateTime()> clock)
{
    FrameClock() = std::move(clock);
}

void TMirelFrame::TickClock()
{
    if (!m_clock)
        return;
    const QDateTime now = FrameClock() ? FrameClock()() : QDateTime::currentDateTime();
    m_clock->setText(QString::fromStdString(ClockText(now.date().day(), now.date().month(), now.date().year(),
                                                      now.time().hour(), now.time().minute(), now.time().second())));
}

std::string TMirelFrame::GetClockText() const
{
    return m_clock ? m_clock->text().toStdString() : std::string();
}

void TMirelFrame::BuildToolBar()
{
    auto* window = static_cast<QMainWindow*>(GetWidget());
    m_toolBar = new QToolBar(QStringLiteral("Toolbar"), window);
    m_toolBar->setObjectName(QStringLiteral("Toolbar"));
    window->addToolBar(Qt::TopToolBarArea, m_toolBar);
    // Id 0 separates the groups.
    const ToolButton buttons[] = {
        {11851, "Open Pack File", QStyle::SP_DialogOpenButton},
        {24333, "Save", QStyle::SP_DialogSaveButton},
        {0, nullptr, QStyle::SP_CustomBase},
        {11853, "Read Original Data", QStyle::SP_MediaPlay},
        {11854, "Save Original Data", QStyle::SP_DriveHDIcon},
        {11855, "Close Original Data File", QStyle::SP_DialogCloseButton},
        {0, nullptr, QStyle::SP_CustomBase},
        {11961, "Connect", QStyle::SP_DialogYesButton},
        {11962, "Disconnect", QStyle::SP_DialogNoButton},
        {0, nullptr, QStyle::SP_CustomBase},
        {11963, "Connection Properties", QStyle::SP_FileDialogDetailedView},
        {0, nullptr, QStyle::SP_CustomBase},
        {11946, "Auto Save", QStyle::SP_DialogApplyButton},
        {0, nullptr, QStyle::SP_CustomBase},
        {24337, "Print", QStyle::SP_FileIcon},
        {24340, "Print Preview", QStyle::SP_FileDialogContentsView},
        {0, nullptr, QStyle::SP_CustomBase},
        {2001, "Help", QStyle::SP_DialogHelpButton},
        {2002, "What's This?", QStyle::SP_TitleBarContextHelpButton},
    };
    for (const ToolButton& b : buttons) {
        if (b.id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* a = m_toolBar->addAction(window->style()->standardIcon(b.icon), QString::fromLatin1(b.text));
        // The command id is kept in the action's data, so UpdateToolBar can ask for that command's
        // state.
        a->setData(b.id);
        const UINT id = b.id;
        QObject::connect(a, &QAction::triggered, window, [this, id] { ExecuteCommand(id); });
    }
    // Polling every 300 ms keeps the states current. The direct call sets them before the first
    // timeout.
    m_toolTimer = new QTimer(window);
    QObject::connect(m_toolTimer, &QTimer::timeout, window, [this] { UpdateToolBar(); });
    m_toolTimer->start(300);
    UpdateToolBar();
}

void TMirelFrame::UpdateToolBar()
{
    if (!m_toolBar)
        return;
    for (QAction* a : m_toolBar->actions()) {
        if (a->isSeparator())
            continue;
        // Asks the command routing for one command's state through a fresh CCmdUI. An action
        // becomes checkable only once a handler has set a check, and it stays checkable.
        CCmdUI ui(a->data().toUInt());
        UpdateCommandUI(ui);
        a->setEnabled(ui.m_enabled);
        if (ui.m_checkChanged) {
            a->setCheckable(true);
            a->setChecked(ui.m_check != 0);
        }
    }
}

void TMirelFrame::SetGadgetText(int gadget, const std::string& text)
{
    auto it = m_gadgets.find(gadget);
    // Unknown ids are ignored.
    if (it != m_gadgets.end())
        it->second->setText(QString::fromStdString(text));
}

std::string TMirelFrame::GetGadgetText(int gadget) const
{
    auto it = m_gadgets.find(gadget);
    return it != m_gadgets.end() ? it->second->text().toStdString() : std::string();
}

void TMirelFrame::SetLamp(int gadget, int image)
{
    auto it = m_gadgets.find(gadget);
    if (it == m_gadgets.end())
        return;
    // A nonzero image switches the lamp on: 12200 turns green and 12201 yellow. Zero turns it back
    // to grey. Unknown ids are ignored.
    const QColor on = gadget == 12200 ? QColor(40, 200, 40) : QColor(230, 200, 30);
    it->second->setPixmap(Lamp(image ? on : QColor(90, 90, 90)));
}

bool TMirelFrame::IsMinimised() const
{
    return GetWidget() && GetWidget()->isMinimized();
}

bool TMirelFrame::IsMaximised() const
{
    return GetWidget() && GetWidget()->isMaximized();
}

bool TMirelFrame::Close()
{
    // A second call during or after a close returns true at once, without asking the application
    // again.
    if (m_closing)
        return true;
    // When the application refuses, everything stays open and m_closing stays false, so the close
    // can be tried again.
    if (!m_app.CanClose())
        return false;
    m_closing = true;
    // Every document's memory goes back to the system in one walk at the end.
    kv::ReleaseFreeMemoryBatch batch;
    m_app.CloseAllDocuments(FALSE);
    // Child windows are destroyed from the last one until none is left, after all documents have
    // been closed.
    while (!GetChildren().empty())
        DestroyChild(GetChildren().back());
    // The window is only hidden here; EndRun then ends the application's run.
    if (GetWidget())
        GetWidget()->hide();
    m_app.EndRun(0);
    return true;
}

} // namespace legacy
