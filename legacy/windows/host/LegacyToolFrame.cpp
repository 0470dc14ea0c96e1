#include "LegacyToolFrame.h"

#include "FieldScan.h"
#include "LegacyPictures.h"
#include "LegacyPresets.h"
#include "LegacyWindowPlace.h"
#include "ScreenFit.h"
#include "ScreenKeeper.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace legacy {

namespace {

// The small windows a user arranges around the main window, by the ini keys
// of their places (the pack windows' titles follow the language).
const std::pair<const char*, const char*> KeptTogether[] = {
    {"AkkuInfo", "Akku1 Info"}, {"AkkuInfo", "Akku2 Info"}, {"AkkuInfo", "Akku3 Info"},
    {"AkkuInfo", "Pack1 Info"}, {"AkkuInfo", "Pack2 Info"}, {"AkkuInfo", "Pack3 Info"},
    {"CursorWindow", "Cursrinf"}, {"OnlineWindow", "OnlnClnW"},
};

std::string Name(const std::string& section, const std::string& key)
{
    return section + '\n' + key;
}

// Where each small window came back to in this run, with the place stored
// for it then: a window made later (a pack window opened later) or made
// again (the online window after a switch of its mode, which stored its new
// place) goes where the run's first arrangement put it.
std::map<std::string, std::pair<QRect, QRect>>& PlacedThisRun()
{
    static std::map<std::string, std::pair<QRect, QRect>> placed;
    return placed;
}

QRect PlaceKeptTogether(const std::string& section, const std::string& key, const QRect& stored, bool atDefault)
{
    auto& placed = PlacedThisRun();
    const std::string own = Name(section, key);
    if (auto it = placed.find(own); it != placed.end() && it->second.first == stored)
        return it->second.second;
    std::vector<std::string> names{own};
    std::vector<QRect> frames{stored};
    // A window at its default place (the ini file has none for it yet) is
    // placed like one that has to move: the user never chose that place.
    const std::vector<bool> placing{atDefault};
    for (const auto& [otherSection, otherKey] : KeptTogether) {
        const std::string name = Name(otherSection, otherKey);
        if (name == own)
            continue;
        int32_t v[4] = {};
        if (ScanFields(Ini().GetString(otherSection, otherKey, ""), "%d %d %d %d", v[0], v[1], v[2], v[3]) != 4)
            continue;
        names.push_back(name);
        frames.push_back(StoredFrame(v[0], v[1], std::max(v[2], 20), std::max(v[3], 20)));
    }
    // A window that has to move keeps off the main window's menus where the
    // screen has room for it elsewhere.
    const std::vector<QRect> result =
        kv::FitTogetherIntoAreas(frames, kv::AvailableAreas(), CaptionHeight(), kv::MenuTitleAreas(), placing);
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto it = placed.find(names[i]);
        if (it == placed.end() || it->second.first != frames[i])
            placed[names[i]] = {frames[i], result[i]};
    }
    return result.front();
}

} // namespace

void ForgetPlacesKeptTogether()
{
    PlacedThisRun().clear();
}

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
    // The place kept is the user's until the user moves or sizes the frame;
    // one on a monitor that goes away is kept as well.
    kv::KeepTogetherOnScreens(this);
    kv::PlaceEvents* events = kv::PlaceEvents::Of(this);
    connect(events, &kv::PlaceEvents::UserPlaced, this, [this] { m_keptFrame.reset(); });
    connect(events, &kv::PlaceEvents::Displaced, this, [this](const QRect&, const QRect& frame) {
        // Shown again, it is not framed yet: its place is the one it was hidden at.
        if (!m_keptFrame)
            m_keptFrame = kv::WindowFramed(this) ? frame : HiddenPlacement();
    });
}

TToolFrame::~TToolFrame()
{
    SavePlacement();
}

void TToolFrame::SavePlacement()
{
    if (m_key.empty())
        return;
    if (m_keptFrame) {
        WritePlacement(m_section, m_key, *m_keptFrame);
        return;
    }
    // Only a window that stood on a screen has a place to store: one never
    // shown, or off every screen, leaves the stored place as it was.
    const kv::PlaceEvents* events = kv::PlaceEvents::Of(this);
    if (events->WasShown() && events->OnScreen())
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
    const QRect stored = StoredFrame(p.left, p.top, std::max(p.width, 20), std::max(p.height, 20));
    const bool atDefault = !m_key.empty() && Ini().GetString(m_section, m_key, "").empty();
    const QRect fitted = PlaceKeptTogether(m_section, m_key, stored, atDefault);
    m_keptFrame.reset();
    // A default place is nobody's: where the window went is what is stored.
    if (fitted != stored && !atDefault)
        m_keptFrame = stored;
    PlaceWindowByFrame(this, fitted);
}

QRect TToolFrame::Placement() const
{
    if (isVisible())
        return frameGeometry();
    return HiddenPlacement();
}

QRect TToolFrame::HiddenPlacement() const
{
    if (!m_hiddenFrame.isValid())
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
