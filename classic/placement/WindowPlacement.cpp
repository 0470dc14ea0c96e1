/*
 * Turns stored window placement into windows on the screen and back. A profile section holds
 * "Rect" as four numbers (left, top, right, bottom) plus the "icon" and "max" flags. ReadPlacement
 * and ParseRectText read that section into a SectionPlacement. The FitOntoScreens variants then
 * move the client rectangle, with its expected frame margins, into the screens' available areas.
 * DialogRestorePlan or FrameRestorePlan picks a ShowCommand, and ApplyPlacement carries it out;
 * WritePlacement later stores the state through StateOf and the rectangle the KeptPlace gives.
 */
#include "WindowPlacement.h"
#include "CNumber.h"
#include "Profile.h"
#include "ScreenFit.h"
#include "ScreenKeeper.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace kv::placement {

namespace {

// Fields start every five characters, as FormatRectText writes them: in "0010 0010 0640 0480" they
// begin at 0, 5, 10 and 15.
const int FieldOffsets[4] = {0, 5, 10, 15};

// One field as the C library's integer read takes it: blanks, a sign,
// digits. False when no digit follows.
bool ReadField(const std::string& text, std::size_t at, int& value)
{
    std::size_t i = at;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<long long>(v * 10 + (text[i] - '0'), INT_MAX);
    value = int(negative ? -v : v);
    return true;
}

long long Overlap(const QRect& a, const QRect& b)
{
    const QRect i = a.intersected(b);
    // The area is computed in long long so that a product of two large widths cannot overflow int.
    return i.isEmpty() ? 0 : (long long)i.width() * i.height();
}

long long Distance(const QRect& a, const QRect& b)
{
    // The gap on each axis is zero when the rectangles overlap on it. The squared sum is only
    // compared, so no square root is needed.
    const long long dx = std::max({0LL, (long long)b.left() - a.right(), (long long)a.left() - b.right()});
    const long long dy = std::max({0LL, (long long)b.top() - a.bottom(), (long long)a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

std::string FormatRectText(const QRect& r)
{
    // Right and bottom are written exclusive (left + width, top + height), not as QRect::right():
    // QRect(10, 10, 630, 470) becomes "0010 0010 0640 0480".
    return kv::FormatC("%04d %04d %04d %04d", r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

std::optional<QRect> ParseRectText(const std::string& text)
{
    // An empty entry means nothing was stored, so the caller falls back to its default rectangle.
    if (text.empty())
        return std::nullopt;
    int v[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!ReadField(text, std::size_t(FieldOffsets[i]), v[i]))
            return std::nullopt;
    // This inverts FormatRectText: "0010 0010 0640 0480" gives width 640 - 10 = 630 and height 480
    // - 10 = 470 again.
    return QRect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
}

RestorePlan DialogRestorePlan(bool icon, bool max, bool visible)
{
    // A minimized dialog comes back minimized without activation whatever "Visible" says; max only
    // decides whether restoring it leads to maximized.
    if (icon)
        return {ShowCommand::ShowMinimizedNoActivate, max};
    if (max)
        return {visible ? ShowCommand::ShowMaximized : ShowCommand::Hide, true};
    return {visible ? ShowCommand::ShowNormal : ShowCommand::Hide, false};
}

RestorePlan FrameRestorePlan(bool icon, bool max)
{
    // Unlike a dialog, the frame always shows; there is no hidden case.
    if (icon)
        return {ShowCommand::ShowMinimizedNoActivate, max};
    if (max)
        return {ShowCommand::ShowMaximized, true};
    return {ShowCommand::ShowNormal, false};
}

StoredState StateOf(Qt::WindowStates states)
{
    // A minimized window keeps its max flag so it restores maximized. Full screen is stored as
    // max.
    if (states & Qt::WindowMinimized)
        return {1, (states & Qt::WindowMaximized) ? 1 : 0};
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return {0, 1};
    return {0, 0};
}

ScreenPlace FitOntoScreens(const QRect& client, const QMargins& margins, const std::vector<QRect>& areas)
{
    // A client rectangle lying wholly inside one area, or no areas at all, stays put. The empty
    // frame tells KeepOnScreen that nothing was forced.
    if (areas.empty() || std::any_of(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(client); }))
        return {client, QRect()};
    const QRect frame = client.marginsAdded(margins);
    const QRect* best = nullptr;
    long long bestOverlap = 0;
    for (const QRect& a : areas) {
        const long long overlap = Overlap(frame, a);
        if (overlap > bestOverlap) {
            best = &a;
            bestOverlap = overlap;
        }
    }
    // When no area overlaps the frame, the nearest area by squared distance is taken; on a tie the
    // first one listed wins.
    if (!best) {
        long long bestDistance = 0;
        for (const QRect& a : areas) {
            const long long d = Distance(frame, a);
            if (!best || d < bestDistance) {
                best = &a;
                bestDistance = d;
            }
        }
    }
    const QRect fitted = kv::FitIntoArea(frame, *best);
    // A frame is returned only when fitting changed its size, so KeepOnScreen places exactly that
    // frame; a mere move leaves it empty.
    return {kv::ClientOfFrame(fitted, margins), fitted.size() == frame.size() ? QRect() : fitted};
}

std::vector<QRect> ScreenAreas()
{
    std::vector<QRect> areas;
    for (QScreen* s : QGuiApplication::screens())
        areas.push_back(s->availableGeometry());
    return areas;
}

ScreenPlace FitOntoScreens(const QWidget& window, const QRect& client)
{
    return FitOntoScreens(client, kv::ExpectedFrameMargins(&window), ScreenAreas());
}

ScreenPlace FitTogetherOntoScreens(const QWidget& window, const QRect& client, const std::string& section,
                                   const std::vector<std::string>& together, bool atDefault)
{
    const QMargins margins = kv::ExpectedFrameMargins(&window);
    const std::vector<QRect> areas = ScreenAreas();
    const std::vector<QRect> menus = kv::MenuTitleAreas();
    // At a default place the plain fit is kept unless its frame touches one of the program's menu
    // title areas.
    if (atDefault) {
        // A default place that covers none of the program's menus is taken
        // as it is.
        const ScreenPlace plain = FitOntoScreens(client, margins, areas);
        const QRect frame = plain.frame.isEmpty() ? plain.client.marginsAdded(margins) : plain.frame;
        if (std::none_of(menus.begin(), menus.end(), [&](const QRect& m) { return m.intersects(frame); }))
            return plain;
    }
    // A rectangle inside an area stays; only its title bar may come down
    // onto the screen, as FitOntoScreens and the watch of the frame do it.
    const auto frameOf = [&](const QRect& c) {
        const QRect frame = c.marginsAdded(margins);
        if (std::any_of(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(c); }))
            if (const QRect* area = kv::AreaFor(frame, areas))
                return kv::FitIntoArea(frame, *area);
        return frame;
    };
    // The dialog's own frame goes first, so front() of the joint fit is its place. A default
    // rectangle is passed unfitted.
    std::vector<QRect> frames{atDefault ? client.marginsAdded(margins) : frameOf(client)};
    for (const std::string& other : together) {
        if (other == section)
            continue;
        // Sections without a readable "Rect" add no frame and do not pull the group.
        if (const std::optional<QRect> stored = ParseRectText(GetProfileString(other, "Rect", std::string())))
            frames.push_back(frameOf(*stored));
    }
    const QRect frame = client.marginsAdded(margins);
    // A dialog that has to move keeps off the program's menus where the
    // screen has room for it elsewhere.
    const QRect placed =
        kv::FitTogetherIntoAreas(frames, areas, margins.top(), menus, {atDefault}).front();
    // An unmoved frame returns the client unchanged with an empty frame, as the single fit does.
    if (placed == frame)
        return {client, QRect()};
    return {kv::ClientOfFrame(placed, margins), placed.size() == frame.size() ? QRect() : placed};
}

void KeepOnScreen(QWidget& window, const ScreenPlace& place)
{
    if (place.frame.isEmpty())
        kv::KeepFrameOnScreen(&window);
    else
        kv::PlaceFrameOnScreen(&window, place.frame);
}

QRect NormalRect(const QWidget& window)
{
    // A window that was never shown has no normal geometry of its own yet.
    const QRect normal = window.normalGeometry();
    // Falls back to the current geometry, which for a never-shown window is the size it was built
    // with.
    return normal.isValid() ? normal : window.geometry();
}

void ApplyPlacement(QWidget& window, const std::optional<QRect>& normal, const RestorePlan& plan,
                    const std::function<void()>& beforeShow)
{
    if (normal) {
        // The normal rectangle belongs to the normal state: set it there.
        if (window.windowState() != Qt::WindowNoState)
            window.setWindowState(Qt::WindowNoState);
        window.setGeometry(*normal);
    }
    // beforeShow, such as KeepOnScreen from the frame's activation, runs only when the window is
    // about to show.
    if (plan.show != ShowCommand::Hide && beforeShow)
        beforeShow();
    const Qt::WindowStates maximized = plan.restoreToMaximized ? Qt::WindowMaximized : Qt::WindowNoState;
    switch (plan.show) {
    case ShowCommand::Hide:
        window.hide();
        // Even when hidden, the maximized state is set, so a later show comes up maximized as
        // stored.
        window.setWindowState(maximized);
        break;
    case ShowCommand::Show:
        window.show();
        break;
    case ShowCommand::ShowNormal:
        window.setWindowState(Qt::WindowNoState);
        window.show();
        break;
    case ShowCommand::ShowMaximized:
        window.setWindowState(Qt::WindowMaximized);
        window.show();
        break;
    case ShowCommand::ShowMinimizedNoActivate: {
        // The caller's previous setting is put back, so later shows activate the window as they
        // did before.
        const bool before = window.testAttribute(Qt::WA_ShowWithoutActivating);
        window.setAttribute(Qt::WA_ShowWithoutActivating, true);
        window.setWindowState(maximized | Qt::WindowMinimized);
        window.show();
        window.setAttribute(Qt::WA_ShowWithoutActivating, before);
        break;
    }
    }
}

SectionPlacement ReadPlacement(const std::string& section)
{
    SectionPlacement p;
    p.rect = ParseRectText(GetProfileString(section, "Rect", std::string()));
    p.state.icon = int(GetProfileInt(section, "icon", 0));
    p.state.max = int(GetProfileInt(section, "max", 0));
    return p;
}

void WritePlacement(const std::string& section, const QWidget& window)
{
    WritePlacement(section, window, KeptPlace());
}

void WritePlacement(const std::string& section, const QWidget& window, const KeptPlace& kept)
{
    const StoredState state = StateOf(window.windowState());
    kv::Profile::Batch batch;
    // A "Rect" is written only when the KeptPlace gives one; otherwise the stored rectangle is
    // left as it is.
    if (const std::optional<QRect> rect = kept.ToStore(window))
        WriteProfileString(section, "Rect", FormatRectText(*rect));
    WriteProfileSetting(section, "icon", state.icon, 0);
    WriteProfileSetting(section, "max", state.max, 0);
}

} // namespace kv::placement
