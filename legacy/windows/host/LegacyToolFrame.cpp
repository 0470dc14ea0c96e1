#include "LegacyToolFrame.h"

#include "FieldScan.h"
#include "LegacyPictures.h"
#include "LegacyPresets.h"
#include "LegacyWindowPlace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace legacy {

int CaptionHeight()
{
    QStyle* style = QApplication::style();
    const int h = style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
    return h > 0 ? h : 22;
}

bool ReadPlacement(const std::string& section, const std::string& key, const std::string& defaultText,
                   FramePlacement& placement)
{
    const std::string text = Ini().GetString(section, key, defaultText);
    if (text.empty())
        return false;
    int32_t v[4] = {placement.left, placement.top, placement.width, placement.height};
    ScanFields(text, "%d %d %d %d", v[0], v[1], v[2], v[3]);
    placement = {v[0], v[1], v[2], v[3]};
    return true;
}

void WritePlacement(const std::string& section, const std::string& key, const QRect& rect)
{
    Ini().WriteString(section, key, FormatString("%d %d %d %d", rect.x(), rect.y(), rect.width(), rect.height()));
}

TToolFrame::TToolFrame(QWidget* parent, const QString& title, std::string section, std::string key, int iconId)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_section(std::move(section)), m_key(std::move(key))
{
    setWindowTitle(title);
    setWindowIcon(LegacyIcon(iconId));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

TToolFrame::~TToolFrame()
{
    SavePlacement();
}

void TToolFrame::SavePlacement()
{
    if (!m_key.empty())
        WritePlacement(m_section, m_key, Placement());
}

void TToolFrame::SetClient(QWidget* client)
{
    if (m_client) {
        layout()->removeWidget(m_client);
        delete m_client;
    }
    m_client = client;
    if (client) {
        client->setParent(this);
        layout()->addWidget(client);
    }
}

void TToolFrame::Place(const FramePlacement& p)
{
    // Below the minimum the window system would not keep the size anyway.
    PlaceWindowByFrame(this, StoredFrameOnScreen(p.left, p.top, std::max(p.width, 20), std::max(p.height, 20)));
}

QRect TToolFrame::Placement() const
{
    if (isVisible() || !m_hiddenFrame.isValid())
        return frameGeometry();
    // A window manager gives a hidden window back without its frame, its
    // client area where the frame was; the frame it had is its place, unless
    // the window was placed anew since.
    const QRect client = geometry();
    if (client == m_hiddenClient || client == QRect(m_hiddenFrame.topLeft(), m_hiddenClient.size()))
        return m_hiddenFrame;
    return frameGeometry();
}

void TToolFrame::closeEvent(QCloseEvent* event)
{
    // The close box hides the window; it lives until the program ends.
    event->ignore();
    hide();
}

void TToolFrame::WithoutMinMaxBoxes()
{
    m_withoutMinMaxBoxes = true;
}

void TToolFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Sent when the window exists but before it is mapped: the window
    // manager takes the kind with the first mapping.
    if (m_withoutMinMaxBoxes && !m_kindSet && windowHandle()) {
        m_kindSet = true;
        // Some window managers (openbox) put a minimise and a maximise box
        // on every sizable tool window, whatever the window asks for; they
        // leave both off a window of the tool bar kind, which this marker
        // of Qt's X11 platform asks for.
        QWindow* window = windowHandle();
        window->setProperty("_q_xcb_wm_window_type", 0x000008);
        // The platform reads the marker when the window's flags change.
        const Qt::WindowFlags flags = window->flags();
        window->setFlags(flags ^ Qt::CustomizeWindowHint);
        window->setFlags(flags);
    }
    ShownOrHidden();
}

void TToolFrame::hideEvent(QHideEvent* event)
{
    // The frame is still known here.
    m_hiddenFrame = frameGeometry();
    m_hiddenClient = geometry();
    QWidget::hideEvent(event);
    ShownOrHidden();
}

} // namespace legacy
