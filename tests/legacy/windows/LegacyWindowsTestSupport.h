#pragma once
// Helpers of the legacy diagram tests: a scripted runner for modal dialogs,
// scripted font and colour dialogs, a recording diagram window that draws
// into an image, and a fixture that puts the process-wide tables back.
#include "LegacyAkkuData.h"
#include "LegacyAxisTables.h"
#include "LegacyDiagramWindow.h"
#include "LegacyMyFontColor.h"
#include "LegacyPresets.h"
#include "MyFontColor.h"

#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace legacytest {

// Answers the modal dialogs of the UI seam from a script: each entry may
// work the dialog's controls and returns its result. Unscripted dialogs are
// cancelled.
class ScriptedModalRunner {
public:
    using Script = std::function<int(QDialog&)>;
    void Queue(Script script);
    // Accepts the dialog through its OK check after the script set its controls.
    void QueueAccept(std::function<void(QDialog&)> fill = {});
    void Clear() { m_scripts->clear(); }
    // Object names of the dialogs run, in the order they ended.
    std::vector<std::string> Shown() const;
    int Pending() const { return static_cast<int>(m_scripts->size()); }

private:
    std::shared_ptr<std::deque<Script>> m_scripts = std::make_shared<std::deque<Script>>();
};
ScriptedModalRunner& Modal();

// Font and colour dialogs that answer from a script.
class ScriptedFontColorDialogs : public FontColorDialogs {
public:
    bool ChooseFont(QWidget*, FontDescription& d, COLORREF& color, bool) override;
    bool ChooseColor(QWidget*, COLORREF& color) override;
    bool LastDialogFailed() const override { return failed; }

    std::optional<FontDescription> font;   // null: cancelled
    COLORREF fontColor = 0;
    std::optional<COLORREF> color;         // null: cancelled
    bool failed = false;
    int fontCalls = 0, colorCalls = 0;
    COLORREF customAtCall[16] = {};
};

// A diagram window that records what it is asked and draws into an image.
class RecordingWindow : public legacy::TDiagramWindow {
public:
    RecordingWindow(int width = 1000, int height = 600);
    void Invalidate(bool erase) override { ++invalidations; erase ? ++erases : 0; }
    void InvalidateRect(const LRect& r, bool erase) override { rects.push_back({r, erase}); }
    void SetCursorShape(Qt::CursorShape shape) override { cursor = shape; }
    void CaptureMouse(bool on) override { captured = on; }
    QPainter* BeginClientPaint() override;
    void EndClientPaint(QPainter* painter) override;
    int TrackPopupMenu(const MenuModel& menu, QPoint client) override;
    void RouteCommand(int id) override
    {
        routed.push_back(id);
        if (route)
            route(id);
    }
    bool CursorInfoOn() const override { return infoOn; }
    bool CursorInfoVisible() const override { return infoVisible; }
    void SetCursorInfoCaption(const QString* c) override { caption = c ? std::optional<QString>(*c) : std::nullopt; ++captionCalls; }
    void ShowCursorInfo(const legacy::TAkkuInfo& info, const QString& c) override
    {
        lastInfo = info;
        infoCaption = c;
        ++infoCalls;
    }

    QImage image;
    int invalidations = 0, erases = 0;
    std::vector<std::pair<LRect, bool>> rects;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    bool captured = false;
    std::vector<MenuModel> menus;
    std::vector<QPoint> menuPoints;
    int menuAnswer = 0;
    std::vector<int> routed;
    std::function<void(int)> route;
    bool infoOn = false, infoVisible = false;
    std::optional<QString> caption;
    int captionCalls = 0;
    legacy::TAkkuInfo lastInfo;
    QString infoCaption;
    int infoCalls = 0;
};

// The unit of an axis-definition row as a pack header builds it.
legacy::TYAxisUnit MakeUnit(int row, bool shown = true);

// The ids, texts, check marks and enabled states of a menu, one line each
// ("12701 &Fit [x]"), sub-menus indented.
std::vector<std::string> MenuLines(const MenuModel& menu);

// Puts the tables, presets, language, custom colours and dialog scripts
// back before and after each test.
class LegacyTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    ScriptedFontColorDialogs dialogs;

private:
    FontColorDialogs* m_previousDialogs = nullptr;
};

// Where the tests keep their pictures (under the build folder).
QString ArtifactPath(const QString& name);

// Number of pixels that differ between two images of the same size.
int DifferingPixels(const QImage& a, const QImage& b);

} // namespace legacytest
