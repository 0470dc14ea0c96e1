/*
 * Implements the legacy test helpers. One process-wide runner feeds its queued scripts to the UI
 * seam's modal hook. The font and colour dialogs answer from fields the test sets. The recording
 * window paints into its own image and logs popup menus. LegacyTest resets presets, diagram
 * tables, language, custom colours and scripts around each test, and swaps its scripted dialogs in
 * as the font-colour service.
 */
#include "LegacyWindowsTestSupport.h"

#include "LegacyGdi.h"
#include "LegacyPresets.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QDir>

#include <cstring>

namespace legacytest {

namespace {
ScriptedModalRunner Runner;
} // namespace

ScriptedModalRunner& Modal()
{
    return Runner;
}

void ScriptedModalRunner::Queue(Script script)
{
    m_scripts->push_back(std::move(script));
    // The seam runs its scripts in order; each takes the first of ours.
    std::weak_ptr<std::deque<Script>> scripts = m_scripts;
    kvtest::Ui().QueueModal([scripts](QDialog& dialog) {
        auto queue = scripts.lock();
        if (!queue || queue->empty())
            return int(QDialog::Rejected);
        Script next = std::move(queue->front());
        queue->pop_front();
        return next(dialog);
    });
}

void ScriptedModalRunner::QueueAccept(std::function<void(QDialog&)> fill)
{
    Queue([fill](QDialog& d) {
        if (fill)
            fill(d);
        d.accept();
        // Returns the dialog's own result after accept rather than a fixed Accepted value.
        return d.result();
    });
}

std::vector<std::string> ScriptedModalRunner::Shown() const
{
    std::vector<std::string> names;
    for (const auto& e : kvtest::Ui().EventsOf(kv::RecordingUiServices::Kind::Modal))
        names.push_back(e.text);
    return names;
}

bool ScriptedFontColorDialogs::ChooseFont(QWidget*, FontDescription& d, COLORREF& c, bool)
{
    ++fontCalls;
    if (!font)
        return false;
    d = *font;
    c = fontColor;
    return true;
}

bool ScriptedFontColorDialogs::ChooseColor(QWidget*, COLORREF& c)
{
    ++colorCalls;
    // The 16 custom colours are copied on every call, cancelled ones included, so a test can check
    // what the table held when the dialog opened.
    std::copy(CustomColorTable(), CustomColorTable() + 16, customAtCall);
    if (!color)
        return false;
    c = *color;
    return true;
}

RecordingWindow::RecordingWindow(int width, int height) : image(width, height, QImage::Format_RGB32)
{
    image.fill(ColorFromRef(legacy::WindowColor()));
}

QPainter* RecordingWindow::BeginClientPaint()
{
    // Each paint gets a new painter on the image; EndClientPaint ends and deletes it, so every
    // Begin must be paired with one End.
    return new QPainter(&image);
}

void RecordingWindow::EndClientPaint(QPainter* painter)
{
    painter->end();
    delete painter;
}

int RecordingWindow::TrackPopupMenu(const MenuModel& menu, QPoint client)
{
    menus.push_back(menu);
    menuPoints.push_back(client);
    return menuAnswer;
}

namespace {
// Separators become "-" and skip their submenu; an item with id 0 shows no id; e.g. id 12701,
// "&Fit", checked and disabled gives "12701 &Fit [x] (grey)"; each submenu level adds two spaces.
void AddLines(const MenuModel& menu, const std::string& indent, std::vector<std::string>& out)
{
    for (const MenuItem& item : menu) {
        if (item.separator) {
            out.push_back(indent + "-");
            continue;
        }
        std::string line = indent + (item.id ? std::to_string(item.id) + " " : std::string()) +
                           item.text.toStdString();
        if (item.checked)
            line += " [x]";
        if (!item.enabled)
            line += " (grey)";
        out.push_back(line);
        AddLines(item.submenu, indent + "  ", out);
    }
}
} // namespace

legacy::TYAxisUnit MakeUnit(int row, bool shown)
{
    legacy::TYAxisUnit u;
    const legacy::TAxisDefinition& def = legacy::AxisDefinitionTable[row];
    u.row = def;
    std::memcpy(u.unitTag, def.unitTag, sizeof u.unitTag);
    std::memcpy(u.caption, def.caption, sizeof u.caption);
    u.rangeCount = legacy::RangeCount;
    u.valueCount = def.valueCount;
    // Row 0 gets vertical 0 and scale 3.0; every other row gets vertical 1 and scale 100.0.
    u.vertical = row == 0 ? 0 : 1;
    u.scale = row == 0 ? 3.0 : 100.0;
    u.shown = shown ? 1 : 0;
    return u;
}

std::vector<std::string> MenuLines(const MenuModel& menu)
{
    std::vector<std::string> out;
    AddLines(menu, "", out);
    return out;
}

void LegacyTest::SetUp()
{
    legacy::ResetPresets();
    legacy::ResetDiagramTables();
    legacy::LanguageGerman = 0;
    legacy::ResetLegacyCustomColors();
    Modal().Clear();
    kvtest::Ui().Clear();
    // The service in place is kept so TearDown can put it back.
    m_previousDialogs = SetFontColorDialogService(&dialogs);
}

void LegacyTest::TearDown()
{
    SetFontColorDialogService(m_previousDialogs);
    // Checked before Clear, so a queued script that no dialog used fails the test.
    EXPECT_EQ(Modal().Pending(), 0) << "a scripted dialog was not shown";
    Modal().Clear();
    legacy::LanguageGerman = 0;
    legacy::ResetPresets();
    legacy::ResetDiagramTables();
}

QString ArtifactPath(const QString& name)
{
    const QString folder = QStringLiteral(KV_BINARY_DIR) + QStringLiteral("/test-artifacts/legacy-windows");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

int DifferingPixels(const QImage& a, const QImage& b)
{
    // -1 tells a size mismatch apart from 0 differing pixels.
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // Alpha is masked off, so only RGB counts: 0xFF102030 and 0x00102030 are equal.
        for (int x = 0; x < a.width(); ++x)
            if ((pa[x] & 0xFFFFFF) != (pb[x] & 0xFFFFFF))
                ++n;
    }
    return n;
}

} // namespace legacytest
