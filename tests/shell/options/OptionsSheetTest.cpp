/*
 * Tests the Options property sheet built over the settings list an online engine supplies: which
 * tabs and boxes it shows outside and inside admin mode, how OK, Cancel and Apply carry page
 * values into the settings, how the threshold is held to its range, what happens to bools past the
 * tenth place, and what the Resources page shows and does. Each fixture test points the profile at
 * a throwaway key and resets AdminMode before and after. The settings are process-wide objects
 * shared by every test, so a test that changes one sets it back before it ends.
 */
#include "../../packdata/dialogs/DialogFixture.h"

#include "EngineHost.h"
#include "MainAkku.h"
#include "OptionsPropSheet.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "ProgramVariant.h"
#include "ProjectRCVersion.h"
#include "ResourcesPage.h"
#include "ShellCommandIds.h"
#include "DocView.h"
#include "Settings.h"
#include "SettingsPage.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "UpDownEdit.h"
#include "VantorControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using Kind = kv::RecordingUiServices::Kind;

namespace {

// Every grab from this file gets the "options-" prefix, so its images sort apart from other
// dialogs' grabs.
void SaveGrab(QWidget& widget, const QString& name)
{
    dialogtest::SaveGrab(widget, name, QStringLiteral("options-"));
}

// The online engine builds the settings list the Options command shows.
struct OptionsEngine : CMainAkku
{
    // The host member is already built when this body runs, and the destructor body unregisters it
    // before the member itself is destroyed, so the engine never points at a dead host.
    OptionsEngine() { SetEngineHost(&host); }
    ~OptionsEngine() override { SetEngineHost(nullptr); }
    CEngineHost host;
};

class OptionsSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Recorded UI events are cleared and the test root is deleted before the profile is
        // pointed at it, so each test starts from an empty profile and an empty event list.
        kvtest::Ui().Clear();
        kv::Profile::DeleteRoot("KvOptionsTest");
        kv::Profile::Current().SetRegistryKey("KvOptionsTest", "Corvane");
        AdminMode = 0;
    }
    void TearDown() override
    {
        // The engine goes first, while the test key is still current, and only then is the profile
        // pointed back at the program's own key.
        engine.reset();
        AdminMode = 0;
        kv::Profile::DeleteRoot("KvOptionsTest");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
    const CSettingsArray& Settings()
    {
        // The engine is built lazily on first use, and the returned reference stays valid until
        // TearDown resets it.
        if (!engine)
            engine = std::make_unique<OptionsEngine>();
        return engine->GetOptionsSettings();
    }
    // Collects the texts of the boxes visible to the page, in box order, so this works without
    // showing the sheet; positions in the result shift whenever a box before them is hidden.
    static std::vector<QString> ShownBoxes(CSettingsPage& page)
    {
        std::vector<QString> texts;
        for (int i = 0; i < CSettingsPage::BoxCount; ++i)
            if (page.Box(i)->isVisibleTo(&page))
                texts.push_back(page.Box(i)->text());
        return texts;
    }
    std::unique_ptr<OptionsEngine> engine;
};

// Outside admin mode box 4 is Don't Save; it is ticked and greyed, so the user cannot change it.
TEST_F(OptionsSheetTest, OutsideAdminModeSixBoxesWithDontSaveTickedAndGreyed)
{
    COptionsPropSheet sheet(231, nullptr, &Settings());
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Options..."));
    ASSERT_EQ(sheet.Tabs()->count(), 2);
    EXPECT_EQ(sheet.Tabs()->tabText(0), QStringLiteral("Settings"));
    EXPECT_EQ(sheet.Tabs()->tabText(1), QStringLiteral("Resources"));
    EXPECT_EQ(sheet.PortPage(), nullptr);
    EXPECT_EQ(sheet.BeepPage(), nullptr);
    CSettingsPage& page = *sheet.SettingsPage();
    const auto boxes = ShownBoxes(page);
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[0], QStringLiteral("&Pack Info: Time as second"));
    EXPECT_EQ(boxes[4], QStringLiteral("&Don't Save Pack Files"));
    EXPECT_EQ(boxes[5], QStringLiteral("&Trickle"));
    EXPECT_TRUE(page.Box(4)->isChecked());
    EXPECT_FALSE(page.Box(4)->isEnabled());
    EXPECT_TRUE(page.Box(0)->isEnabled());
    EXPECT_TRUE(page.ValueEdit()->isVisibleTo(&page));
    EXPECT_EQ(page.ValueLabel()->text(), QStringLiteral("Threshold voltage cell"));
    EXPECT_EQ(page.UnitLabel()->text(), QStringLiteral("mV"));
    EXPECT_EQ(page.ValueEdit()->Text(), QStringLiteral("250"));
    EXPECT_EQ(page.ValueEdit()->Maximum(), 999);
    EXPECT_TRUE(page.Slider()->isVisibleTo(&page));
    EXPECT_EQ(page.Slider()->maximum(), GraphDrawModeSetting.GetMax());
    // Apply stays disabled until something on a page changes.
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    SaveGrab(sheet, "OptionsSheet-settings");
    // A fixed name and version stand in for the program's version block; returning true means the
    // read succeeded.
    sheet.ResourcesPage()->SetVersionSource([](std::string& name, std::string& version) {
        name = "Corvane";
        version = "1.0.0";
        return true;
    });
    sheet.ResourcesPage()->OnInitDialog();
    sheet.Tabs()->setCurrentIndex(1);
    SaveGrab(sheet, "OptionsSheet-resources");
}

// The admin-only box takes the fifth place, so Don't Save moves from box 4 to box 5 and becomes
// enabled.
TEST_F(OptionsSheetTest, AdminModeAddsTheTabbedDocumentsBoxFifthNamingTheProgram)
{
    AdminMode = 1;
    COptionsPropSheet sheet(231, nullptr, &Settings());
    CSettingsPage& page = *sheet.SettingsPage();
    const auto boxes = ShownBoxes(page);
    ASSERT_EQ(boxes.size(), 7u);
    EXPECT_EQ(boxes[4], QStringLiteral("Ta&bbed documents (takes effect after you restart Corvane)"));
    EXPECT_TRUE(page.Box(5)->isEnabled()) << "Don't Save may be changed in admin mode";
    SaveGrab(sheet, "OptionsSheet-settings-admin");
}

TEST_F(OptionsSheetTest, OkStoresTheValuesInTheSettingsAndNothingInTheProfile)
{
    const CSettingsArray& list = Settings();
    // Saving first makes the file on disk match the state at start; the byte comparison after OK
    // then shows that OK wrote nothing.
    kv::SaveProcessWideSettings(); // the profile as the start left it
    const std::string file = kv::Profile::Current().FilePath();
    QFile before(QString::fromStdString(file));
    const QByteArray saved = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();

    COptionsPropSheet sheet(231, nullptr, &list);
    CSettingsPage& page = *sheet.SettingsPage();
    // Box 0 is the Pack Info seconds box; box 2 drives DisplayFullPath, as the expectations below
    // show.
    page.Box(0)->click();
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    page.Box(2)->click();
    // 1500 is above the edit's maximum of 999, so OK stores 999.
    page.ValueEdit()->SetText(QStringLiteral("1500"));
    sheet.OnOK();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(PackInfoTimeSecSetting.GetValue(), 1);
    EXPECT_EQ(DisplayFullPathSetting.GetValue(), 1);
    EXPECT_EQ(DoNotSavePackFilesSetting.GetValue(), 1);
    EXPECT_EQ(UcellMinSetting.GetValue(), 999.0);

    QFile after(QString::fromStdString(file));
    const QByteArray now = after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray();
    EXPECT_EQ(now, saved) << "settings write themselves only at exit";
    // The shared settings go back to their start values so later tests see the defaults.
    PackInfoTimeSecSetting.SetValue(0);
    DisplayFullPathSetting.SetValue(0);
    UcellMinSetting.SetValue(250.0);
}

TEST_F(OptionsSheetTest, CancelChangesNothing)
{
    COptionsPropSheet sheet(231, nullptr, &Settings());
    CSettingsPage& page = *sheet.SettingsPage();
    // The mode is read before any change so the check after reject compares against the true start
    // value.
    const int mode = GraphDrawModeSetting.GetValue();
    page.Box(1)->click();
    page.ValueEdit()->SetText(QStringLiteral("12"));
    page.Slider()->setValue(page.Slider()->maximum() - mode);
    // reject drops every page edit: box 1 (cursor info seconds), the threshold and the slider keep
    // their stored values.
    sheet.reject();
    EXPECT_EQ(CursorInfoTimeSecSetting.GetValue(), 0);
    EXPECT_EQ(UcellMinSetting.GetValue(), 250.0);
    EXPECT_EQ(GraphDrawModeSetting.GetValue(), mode);
}

TEST_F(OptionsSheetTest, ApplyRedrawsThePackViewsOnlyWhenTheDrawModeChanged)
{
    COptionsPropSheet sheet(231, nullptr, &Settings());
    CSettingsPage& page = *sheet.SettingsPage();
    int redraws = 0;
    page.SetRedrawViews([&redraws] { ++redraws; });
    const int start = GraphDrawModeSetting.GetValue();
    // Wraps to the minimum when the mode is already at the maximum, so other always differs from
    // start; for example, with start at max, other is min.
    const int other = start == GraphDrawModeSetting.GetMax() ? GraphDrawModeSetting.GetMin() : start + 1;

    page.Slider()->setValue(other);
    // Moving away and back still enables Apply, but the value equals the stored one, so Apply must
    // not redraw.
    page.Slider()->setValue(start);
    ASSERT_TRUE(sheet.ApplyButton()->isEnabled());
    sheet.ApplyButton()->click();
    EXPECT_EQ(redraws, 0) << "back and forth is no change";
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());

    page.Slider()->setValue(other);
    sheet.ApplyButton()->click();
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(GraphDrawModeSetting.GetValue(), other);
    // Apply has already stored other, so OK finds nothing new and does not redraw again.
    sheet.OnOK();
    EXPECT_EQ(redraws, 1) << "OK after Apply changes nothing more";
    GraphDrawModeSetting.SetValue(start);
}

TEST_F(OptionsSheetTest, AThresholdOutsideTheRangeEndsAtTheNearestBound)
{
    struct Case {
        const char* text;
        double stored;
    };
    // Each case uses a fresh sheet: 1500 is clamped down to 999, an empty field stores 0, and 42
    // lies inside the range and is kept.
    for (const Case& c : {Case{"1500", 999.0}, Case{"", 0.0}, Case{"42", 42.0}}) {
        COptionsPropSheet sheet(231, nullptr, &Settings());
        sheet.SettingsPage()->ValueEdit()->SetText(QString::fromLatin1(c.text));
        sheet.OnOK();
        EXPECT_EQ(UcellMinSetting.GetValue(), c.stored) << c.text;
    }
    UcellMinSetting.SetValue(250.0);
}

TEST(SettingsPageTest, BoolsPastTheTenthPlaceGetNoBox)
{
    std::vector<std::unique_ptr<CBoolSetting>> owned;
    CSettingsArray list;
    CIntSetting<int> number(5, 0, 10);
    // The int at place 0 keeps box 0 hidden; the twelve bools fill places 1 to 12, and only places
    // up to BoxCount-1 get a box.
    list.push_back(&number); // place 0 is no bool: box 0 stays hidden
    for (int i = 0; i < 12; ++i) {
        // The starting values alternate 0,1,0,1…, so a setting whose value changes proves its box
        // wrote it.
        owned.push_back(std::make_unique<CBoolSetting>(i % 2));
        owned.back()->Init(nullptr, nullptr, 1221, i % 2, FALSE, TRUE);
        list.push_back(owned.back().get());
    }
    CSettingsPage page;
    page.SetSettings(&list);
    page.OnInitDialog();
    EXPECT_FALSE(page.Box(0)->isVisibleTo(&page));
    for (int i = 1; i < CSettingsPage::BoxCount; ++i)
        EXPECT_TRUE(page.Box(i)->isVisibleTo(&page)) << i;
    EXPECT_FALSE(page.ValueEdit()->isVisibleTo(&page)) << "no threshold in the list";
    EXPECT_FALSE(page.Slider()->isVisibleTo(&page)) << "no drawing mode in the list";
    // The drawing-mode group is still shown even though its slider is hidden.
    EXPECT_TRUE(page.DrawModeGroup()->isVisibleTo(&page));
    for (int i = 1; i < CSettingsPage::BoxCount; ++i)
        page.Box(i)->setChecked(true);
    page.OnOK();
    // Boxes 1 to 9 map to owned[0] to owned[8]; the last three have no box and keep their start
    // values 1, 0, 1.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(owned[size_t(i)]->GetValue(), 1) << i;
    EXPECT_EQ(owned[9]->GetValue(), 1) << "place 10 has no box: unchanged";
    EXPECT_EQ(owned[10]->GetValue(), 0);
    EXPECT_EQ(owned[11]->GetValue(), 1);
}

TEST_F(OptionsSheetTest, TessarinShowsTheBoxesOnly)
{
    // The variant holds only for this scope and reverts when it ends.
    kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
    COptionsPropSheet sheet(231, nullptr, &Settings());
    CSettingsPage& page = *sheet.SettingsPage();
    EXPECT_FALSE(page.ValueEdit()->isVisibleTo(&page));
    EXPECT_FALSE(page.DrawModeGroup()->isVisibleTo(&page));
    EXPECT_EQ(ShownBoxes(page).size(), 6u);
    SaveGrab(sheet, "OptionsSheet-settings-tessarin");
}

TEST(ResourcesPageTest, VersionLineForEachProgram)
{
    struct Case {
        const kv::ProgramVariant* program;
        const char* name;
        const char* line;
        const char* about;
    };
    // Corvane's version line carries " x64" and Tessarin's does not; the About label names the
    // running variant.
    const Case cases[] = {
        {&kv::ProgramVariant::Corvane(), "Corvane", "Corvane x64 (Version 2.1.0)", "About Corvane"},
        {&kv::ProgramVariant::Tessarin(), "Tessarin", "Tessarin (Version 2.1.0)", "About Tessarin"},
    };
    for (const Case& c : cases) {
        kv::ScopedProgramVariant program(*c.program);
        CResourcesPage page;
        page.SetVersionSource([&c](std::string& name, std::string& version) {
            name = c.name;
            version = "2.1.0";
            return true;
        });
        page.OnInitDialog();
        EXPECT_EQ(page.VersionLine()->text().toStdString(), c.line);
        EXPECT_EQ(page.AboutLabel()->text().toStdString(), c.about);
        EXPECT_EQ(page.AboutLabel()->GetFontSize(), 11);
        EXPECT_EQ(page.UpdatesLabel()->GetFontSize(), 11);
    }
    CResourcesPage unread;
    // A source that reports failure leaves the line's default text in place.
    unread.SetVersionSource([](std::string&, std::string&) { return false; });
    unread.OnInitDialog();
    EXPECT_EQ(unread.VersionLine()->text(), QStringLiteral("Version")) << "the line keeps its own text";
}

TEST(ResourcesPageTest, ASecondCheckForUpdatesWhileOneRunsOnlyBeeps)
{
    kvtest::Ui().Clear();
    CResourcesPage page;
    int checks = 0;
    bool buttonsOffDuring = false;
    // The check action records whether both buttons are off while it runs and then presses Check
    // again; that second press must only beep, not run a second check.
    page.SetActions({[&] {
                         ++checks;
                         buttonsOffDuring = !page.CheckButton()->isEnabled() && !page.AboutButton()->isEnabled();
                         page.OnCheckForUpdates(); // pressed again while running
                     },
                     {}});
    page.CheckButton()->click();
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(buttonsOffDuring);
    const auto beeps = kvtest::Ui().EventsOf(Kind::Beep);
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].type, MB_ICONASTERISK);
    // Once the action returns, the page is no longer busy and its buttons are enabled again.
    EXPECT_FALSE(page.IsBusy());
    EXPECT_TRUE(page.CheckButton()->isEnabled());

    int abouts = 0;
    // The actions are a pair, check then about; an empty function fills the slot that is not used.
    page.SetActions({{}, [&] { ++abouts; }});
    page.AboutButton()->click();
    EXPECT_EQ(abouts, 1);
    EXPECT_TRUE(page.AboutButton()->isEnabled());
}

TEST(ResourcesPageTest, WithoutActionsThePageRunsTheProgramsCommandsAndReadsItsVersionBlock)
{
    // With no version source or actions set, the page reads the block through this static reader
    // and sends its command ids: About goes to the app, and Check goes to the main window.
    CProjectRCVersion::SetProgramReader([] {
        return std::optional<VersionBlock>(VersionBlock{{"ProductName", "Corvane"}, {"ProductVersion", "3.4.5"}});
    });
    CWinApp app("Corvane");
    CWnd frame;
    app.m_pMainWnd = &frame;
    int abouts = 0, checks = 0;
    app.OnCommandId(ID_APP_ABOUT, [&] { ++abouts; });
    frame.OnCommandId(ID_CHECK_FOR_UPDATES, [&] { ++checks; });

    CResourcesPage page;
    page.OnInitDialog();
    EXPECT_EQ(page.VersionLine()->text(), QStringLiteral("Corvane x64 (Version 3.4.5)"));
    page.CheckButton()->click();
    page.AboutButton()->click();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(abouts, 1);
    // The main window and the static reader are cleared so no later test sees this test's objects.
    app.m_pMainWnd = nullptr;
    CProjectRCVersion::SetProgramReader({});
}

} // namespace
