#include "BootTarget.h"
#include "FirmwareDialogOwner.h"
#include "FirmwareUpdateDlg.h"
#include "MainFirmUpd.h"
#include "Strings.h"
#include "TestSupport.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdio>

namespace {

struct FakeClock : CFirmwareClock
{
    int64_t seconds = 100;
    uint32_t tick = 1000;
    int64_t Seconds() override { return seconds; }
    uint32_t TickCount() override { return tick; }
    void Sleep(int) override {}
};

// The frame: records what the dialog posts.
struct Owner : CWnd
{
    std::vector<std::pair<UINT, WPARAM>> posted;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override
    {
        posted.emplace_back(message, wParam);
        return 0;
    }
};

class FirmwareDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kv::SetLanguageIndex(0);
        dlg = std::make_unique<CFirmwareUpdateDlg>(&owner);
        dlg->SetClock(&clock);
        dlg->CreateModeless();
    }
    void TearDown() override { kv::SetLanguageIndex(0); }

    std::string Text(int id) const { return static_cast<QLabel*>(dlg->Control(id))->text().toStdString(); }
    QProgressBar* Progress() const { return static_cast<QProgressBar*>(dlg->Control(CFirmwareUpdateDlg::IDC_PROGRESS)); }
    bool Visible(int id) const { return !dlg->Control(id)->isHidden(); }
    // The screen fit's watch leaves a window once its frame has settled.
    static bool Settled(QWidget* w) { return !w->findChild<QObject*>("kv-frame-watch", Qt::FindDirectChildrenOnly); }

    static std::string Shot(QWidget* w, const std::string& name)
    {
        const QString path = kvtest::ArtifactPath("firmware-" + QString::fromStdString(name) + ".png");
        // A change of shown controls re-lays the dialog out only once the
        // posted layout request runs: the picture waits for it.
        kv::ProcessMessages();
        w->grab().save(path);
        std::printf("picture: %s\n", qPrintable(path));
        return path.toStdString();
    }

    Owner owner;
    FakeClock clock;
    std::unique_ptr<CFirmwareUpdateDlg> dlg;
};

TEST_F(FirmwareDialog, TotalsSetTheCountersAndTheProgressRange)
{
    struct Case
    {
        int pages, lines, bytes;
        int maximum;
    };
    for (const Case c : {Case{4, 16, 272, 100}, Case{1, 4, 68, 68}}) {
        SCOPED_TRACE(c.bytes);
        dlg->SetTotals(c.pages, c.lines, c.bytes);
        EXPECT_EQ(dlg->CounterText(0, 1), std::to_string(c.pages));
        EXPECT_EQ(dlg->CounterText(1, 1), std::to_string(c.lines));
        EXPECT_EQ(dlg->CounterText(2, 1), std::to_string(c.bytes));
        EXPECT_EQ(Progress()->minimum(), 0);
        EXPECT_EQ(Progress()->maximum(), c.maximum);
    }
    EXPECT_EQ(dlg->CounterText(0, 0), "Flashpagecounter");
    EXPECT_EQ(dlg->CounterText(2, 2), "0");
    EXPECT_EQ(dlg->CounterHeader(0), "Flashcounter");
    EXPECT_EQ(dlg->CounterHeader(2), "written");
    dlg->SetListTitle("Bank2/4");
    EXPECT_EQ(dlg->CounterHeader(0), "Bank2/4");
}

// While a container's device has not said who it is the update has no totals
// yet: the bar stands empty, it does not run as if something were going on.
TEST_F(FirmwareDialog, NoTotalsShowAnEmptyBar)
{
    dlg->StartAnimation(0);
    dlg->SetTotals(0, 0, 0);
    dlg->SetSent(0, 0, 0);
    // A bar whose end is its start is drawn as busy.
    EXPECT_LT(Progress()->minimum(), Progress()->maximum());
    EXPECT_EQ(Progress()->value(), Progress()->minimum());
    EXPECT_EQ(dlg->CounterText(2, 1), "0");
    EXPECT_EQ(Text(CFirmwareUpdateDlg::IDC_WRITTEN), "");
    Shot(dlg.get(), "dialog-no-totals");
    // The totals of the image that follows set the range as usual.
    dlg->SetTotals(1, 4, 68);
    EXPECT_EQ(Progress()->maximum(), 68);
    EXPECT_EQ(Progress()->value(), 0);
}

TEST_F(FirmwareDialog, ProgressTextsAndRate)
{
    dlg->SetTotals(10, 40, 1000);
    dlg->StartAnimation(1);
    EXPECT_TRUE(dlg->IsAnimationRunning());
    dlg->SetSent(1, 4, 100);
    EXPECT_EQ(Progress()->value(), 10);
    EXPECT_EQ(Text(CFirmwareUpdateDlg::IDC_WRITTEN), "100 Byte's from 1000 written (10%)");
    EXPECT_EQ(Text(CFirmwareUpdateDlg::IDC_RATE), "");
    // Within 40 ms nothing moves, unless the last byte is written.
    clock.tick += 10;
    dlg->SetSent(2, 8, 200);
    EXPECT_EQ(Progress()->value(), 10);
    // A second later: 300 bytes in the first second, 2 seconds to go.
    clock.tick += 1000;
    clock.seconds += 1;
    dlg->SetSent(3, 12, 300);
    EXPECT_EQ(Text(CFirmwareUpdateDlg::IDC_WRITTEN), "300 Byte's from 1000 written (30%)");
    EXPECT_EQ(Text(CFirmwareUpdateDlg::IDC_RATE), "Time:1 Sec., 300 Byte/Sec. still 2 Sec.");
    clock.tick += 10;
    dlg->SetSent(10, 40, 1000);
    EXPECT_EQ(Progress()->value(), 100);
    EXPECT_EQ(Text(CFirmwareUpdateDlg::IDC_WRITTEN), "1000 Byte's from 1000 written (100%)");
    Shot(dlg.get(), "dialog-transfer");
}

// An update that ends before its last byte (the device went away) shows at
// its end how far it got, also when that count came within 40 ms of the one
// shown before.
TEST_F(FirmwareDialog, AnUpdateThatEndsEarlyShowsHowFarItGot)
{
    dlg->SetTotals(10, 40, 1000);
    dlg->StartAnimation(1);
    dlg->SetSent(1, 4, 100);
    clock.tick += 10;
    dlg->SetSent(2, 8, 200);
    EXPECT_EQ(Text(CFirmwareUpdateDlg::IDC_WRITTEN), "100 Byte's from 1000 written (10%)");
    dlg->StopAnimation();
    EXPECT_EQ(Text(CFirmwareUpdateDlg::IDC_WRITTEN), "200 Byte's from 1000 written (20%)");
    EXPECT_EQ(Progress()->value(), 20);
    EXPECT_EQ(dlg->CounterText(2, 2), "200");
}

TEST_F(FirmwareDialog, InfoTextHidesTheCounterListAndMarksItsWarning)
{
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        const CFirmUpdInfo& info = bootloader::InstructionText(9, language);
        dlg->SetInfoText(info.text, info.from, info.to);
        EXPECT_TRUE(Visible(CFirmwareUpdateDlg::IDC_INFO));
        EXPECT_FALSE(Visible(CFirmwareUpdateDlg::IDC_COUNTERS));
        EXPECT_EQ(dlg->MarkedText(), language ? "aber noch nicht an die Stromversorgung anschließen."
                                              : "but not to the power supply!");
    }
    Shot(dlg.get(), "dialog-instructions");
    dlg->SetInfoText("", 0, 0);
    EXPECT_FALSE(Visible(CFirmwareUpdateDlg::IDC_INFO));
    EXPECT_TRUE(Visible(CFirmwareUpdateDlg::IDC_COUNTERS));
    dlg->SetInfoText("plain", 0, 0);
    EXPECT_EQ(dlg->MarkedText(), "");
    EXPECT_EQ(dlg->InfoText(), "plain");
}

// The info box and the counter list take turns in one place: the dialog
// keeps the size it opened with, whichever shows.
TEST_F(FirmwareDialog, InfoTextAndCounterListTakeTurnsWithoutGrowingTheDialog)
{
    // The size it is shown with; the screen fit that watches a new window may
    // still size it once it is framed, so the turns begin once it has settled.
    const QSize opened = dlg->size();
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return Settled(dlg.get()); }, 15000));
    EXPECT_EQ(dlg->size(), opened);
    for (const char* text : {"Updateprogram\r\nplease do not connect\r\nafter that click Next", "", "Update successful."}) {
        SCOPED_TRACE(text);
        dlg->SetInfoText(text, 0, 5);
        kv::ProcessMessages();
        EXPECT_EQ(dlg->size(), opened);
    }
}

TEST_F(FirmwareDialog, CloseButtonTexts)
{
    struct Case
    {
        long seconds;
        bool closing;
        int language;
        const char* text;
    };
    const Case cases[] = {{57, false, 0, "Cancel 57"}, {-1, false, 0, "Cancel"}, {-1, true, 0, "Close"},
                          {3, true, 1, "Schließen 3"}, {-1, false, 1, "Abbrechen"}};
    for (const Case& c : cases) {
        kv::SetLanguageIndex(c.language);
        dlg->SetCloseButtonText(c.seconds, c.closing);
        EXPECT_EQ(dlg->CloseButtonText(), c.text);
    }
}

TEST_F(FirmwareDialog, LanguageAndStatusLines)
{
    EXPECT_FALSE(Visible(CFirmwareUpdateDlg::IDC_LANGUAGE));
    dlg->SetLanguageText("Deutsch");
    EXPECT_TRUE(Visible(CFirmwareUpdateDlg::IDC_LANGUAGE));
    EXPECT_TRUE(Visible(CFirmwareUpdateDlg::IDC_LANGUAGE_LABEL));
    EXPECT_EQ(Text(CFirmwareUpdateDlg::IDC_LANGUAGE), "Deutsch");
    dlg->SetLanguageText("");
    EXPECT_FALSE(Visible(CFirmwareUpdateDlg::IDC_LANGUAGE_LABEL));
    dlg->SetStatusText("transmitting");
    EXPECT_EQ(Text(CFirmwareUpdateDlg::IDC_STATUS), "transmitting");
}

TEST_F(FirmwareDialog, ButtonsKeysAndCloseBoxOnlyPost)
{
    auto* next = static_cast<QPushButton*>(dlg->Control(CFirmwareUpdateDlg::IDC_PROCEED));
    auto* close = static_cast<QPushButton*>(dlg->Control(CFirmwareUpdateDlg::IDC_CLOSE));
    next->click();
    close->click();
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(dlg.get(), &press);
    }
    dlg->close();
    kv::ProcessMessagesUntil([&] { return owner.posted.size() >= 6; }, 2000);
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_FIRMWARE_PROCEED, 1}, {WM_FIRMWARE_CLOSE, 2}, {WM_FIRMWARE_CLOSE, 2},
        {WM_FIRMWARE_CLOSE, 2},   {WM_FIRMWARE_CLOSE, 2}, {WM_FIRMWARE_CLOSE, 2}};
    EXPECT_EQ(owner.posted, expected);
    EXPECT_TRUE(dlg->isVisible());
    // The end: the animation stands, "Close", no Next.
    dlg->StartAnimation(1);
    dlg->StopAnimation();
    EXPECT_FALSE(dlg->IsAnimationRunning());
    EXPECT_EQ(dlg->CloseButtonText(), "Close");
    EXPECT_FALSE(next->isEnabled());
    // Without an owner it closes as any dialog.
    CFirmwareUpdateDlg alone(nullptr);
    alone.CreateModeless();
    alone.close();
    EXPECT_FALSE(alone.isVisible());
}

// The frame's share: the dialog lives while the engine has a path or an
// image, and the two messages reach the engine.
TEST(FirmwareDialogOwner, LifetimeAndMessages)
{
    struct Frame : CWnd
    {
    } frame;
    CMainVantor chain;
    CMainFirmUpd engine(chain);
    CFirmwareDialogOwner owner(&frame);
    CFirmwareDialogOwner::InstallMessageHandlers(frame, engine);
    owner.UpdateLifetime(engine);
    EXPECT_EQ(owner.GetDialog(), nullptr);
    owner.OnUpdateStatus("nothing to show it");
    engine.SetFirmwarePath("/tmp/fw.bin");
    owner.UpdateLifetime(engine);
    ASSERT_NE(owner.GetDialog(), nullptr);
    EXPECT_TRUE(owner.GetDialog()->isVisible());
    owner.OnUpdateTotalCounts(4, 16, 272);
    EXPECT_EQ(owner.GetDialog()->CounterText(2, 1), "272");

    static_cast<QPushButton*>(owner.GetDialog()->Control(CFirmwareUpdateDlg::IDC_CLOSE))->click();
    kv::ProcessMessagesUntil([&] { return engine.IsCloseRequested(); }, 2000);
    EXPECT_TRUE(engine.IsCloseRequested());
    engine.SetFirmwarePath("");
    owner.UpdateLifetime(engine);
    EXPECT_EQ(owner.GetDialog(), nullptr);
}

} // namespace
