// Tessarin started maximised from its profile and restored by the window
// manager, as a user restores it: the window goes back to the normal place
// and size the profile holds, on either monitor, and the close stores that
// place again, not the maximised one.
#include "TessarinXFixture.h"
#include "WindowPlacement.h"
#include "XMonitors.h"

#include <QRegularExpression>

#include <optional>

namespace {

using kv::placement::FormatRectText;
using kv::placement::ParseRectText;

const kvx::XMonitor LaptopMonitor{"LAPTOP", QRect(0, 0, 1366, 768)};
const kvx::XMonitor RightMonitor{"RIGHT", QRect(1366, 0, 1920, 1080)};

// A value of the section "Window size" as the profile's text holds it.
std::optional<QString> WindowSizeEntry(const QByteArray& profile, const QString& key)
{
    const QString text = QString::fromUtf8(profile);
    const int at = text.indexOf("[Window size]");
    if (at < 0)
        return std::nullopt;
    const int next = text.indexOf("\n[", at + 1);
    const QRegularExpressionMatch m = QRegularExpression("\n" + key + "=[a-z]+:([^\n]*)").match(text, at);
    if (!m.hasMatch() || (next >= 0 && m.capturedStart() > next))
        return std::nullopt;
    return m.captured(1);
}

// A double click on the window manager's title bar of a window.
void DoubleClickTitleBar(const kvx::XServer& x, quint64 window)
{
    const QRect frame = x.FrameRect(window), client = x.ClientRect(window);
    x.MoveMouse(QPoint(frame.center().x(), frame.top() + (client.top() - frame.top()) / 2));
    x.Tool("xdotool", {"click", "--repeat", "2", "--delay", "80", "1"});
}

TEST(TessarinMaximisedX_3286x1080, ARestoreBringsBackTheStoredNormalPlaceAndTheCloseStoresIt)
{
    kvx::XServer& x = *kvx::Current();
    ASSERT_TRUE(kvx::SetMonitors(x, {LaptopMonitor, RightMonitor}, LaptopMonitor.name));
    const struct {
        const char* what;
        kvx::XMonitor monitor;
        QRect normal;
    } cases[] = {{"on the monitor right of the laptop", RightMonitor, QRect(1401, 160, 1024, 743)},
                 {"on the laptop", LaptopMonitor, QRect(120, 90, 900, 520)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::TessarinProgram program(x, QString("maximised-%1").arg(c.monitor.name));
        program.WriteProfile(QByteArray("[Window size]\nRect=sz:") + FormatRectText(c.normal).c_str()
                             + "\nicon=dword:00000000\nmax=dword:00000001\n");
        const quint64 window = program.Start();
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(kvx::WaitUntil([&] { return x.IsMaximized(window) && c.monitor.rect.contains(x.ClientRect(window)); }))
            << ::testing::PrintToString(x.ClientRect(window));
        DoubleClickTitleBar(x, window);
        ASSERT_TRUE(kvx::WaitUntil([&] { return !x.IsMaximized(window); }));
        // The window manager gives the normal place back; the program must
        // not take the maximised one for it.
        kvx::WaitUntil([&] { return x.ClientRect(window) == c.normal; });
        x.Screenshot(QString("tessarin-restored-%1").arg(c.monitor.name));
        EXPECT_EQ(x.ClientRect(window), c.normal);
        ASSERT_TRUE(program.Close());
        const QByteArray profile = program.ProfileText();
        const std::optional<QString> rect = WindowSizeEntry(profile, "Rect");
        ASSERT_TRUE(rect);
        EXPECT_EQ(ParseRectText(rect->toStdString()), c.normal);
        EXPECT_EQ(WindowSizeEntry(profile, "max").value_or("").toInt(nullptr, 16), 0);
    }
}

} // namespace
