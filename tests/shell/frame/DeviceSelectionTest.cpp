// The device selection and the frame's device-kind message: the dialog's
// start, choice, OK and Cancel, and what the frame makes of the kind.
#include "CommandFrameFixture.h"
#include "FrameFixture.h"
#include "DocumentFactories.h"
#include "ShellCommandIds.h"
#include "ShellFrameStringIds.h"
#include "StaticLink.h"
#include "StatusBarPanes.h"
#include "Strings.h"
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>

namespace {

using kvtest::CommandFrameTest;
using kvtest::Kind;
using kvtest::Ui;

// The fixture adds two boolean settings, the start-up box and the new-parameter box, and hands
// them to the dialog through a settings array. TearDown switches off their auto-save before the
// base TearDown deletes the profile root.
class DeviceSelectionTest : public CommandFrameTest {
protected:
    void SetUp() override
    {
        CommandFrameTest::SetUp();
        showOnStart.Init("Presets", "ShowDevSelOnStart", 1226, 1, TRUE, TRUE);
        newParameter.Init("Presets", "NewVantorParameter", 1225, 1, TRUE, TRUE);
        // The array holds pointers to the two members, which live as long as the fixture.
        settings = {&showOnStart, &newParameter};
    }
    void TearDown() override
    {
        showOnStart.SetAutoSave(FALSE);
        newParameter.SetAutoSave(FALSE);
        CommandFrameTest::TearDown();
    }
    // Shows the dialog with the two start-up settings.
    CDeviceSelDlg& ShowSelection(bool startup)
    {
        // The settings are set before Show so the dialog's boxes reflect them. The startup flag
        // decides whether Cancel ends the program, as CancelEndsTheProgramOnlyAtStartUp shows.
        selection->SetSettings(&settings);
        selection->Show(frame->GetWidget(), startup);
        return *selection;
    }
    // The flags come in the order charger, balancer, speed controller, transmitter, receiver
    // battery. All five true is what the tests expect when no kind is in force.
    std::vector<bool> Flags() const
    {
        return {frame->IsKindCharger(), frame->IsKindBalancer(), frame->IsKindSpeedController(),
                frame->IsKindTransmitter(), frame->IsKindReceiverBattery()};
    }
    // Only the Home category is searched; a missing category counts as no panel.
    bool HasPanel(const char* name) const
    {
        const CRibbonCategory* home = frame->GetRibbon().GetCategory("Home");
        return home && home->FindPanel(name) != nullptr;
    }
    std::string SelectedPane() const
    {
        // The panes are updated first so the text reflects the current state rather than the last
        // update.
        frame->UpdateStatusPanes();
        return frame->GetStatusBar()->GetPaneText(ID_STATUS_SELECTED_DEVICE);
    }

    CBoolSetting showOnStart{0};
    CBoolSetting newParameter{0};
    CSettingsArray settings;
};

TEST_F(DeviceSelectionTest, AFreshProfileWaitsForAChoiceAndConfirmsOnlyThatKind)
{
    MakeFrame();
    CDeviceSelDlg& dlg = ShowSelection(true);
    ASSERT_TRUE(dlg.IsShown());
    // A stored index of -1 means no stored kind; the base SetUp deleted the profile root.
    EXPECT_EQ(dlg.GetStoredIndex(), -1);
    EXPECT_TRUE(dlg.List()->selectedItems().isEmpty());
    EXPECT_FALSE(dlg.OkButton()->isEnabled());
    ASSERT_EQ(dlg.List()->count(), 5);
    const char* names[] = {"Charger", "Balancer", "speed controllers/governors", "Transmitter/Receiver",
                           "LiPo receiver batteries MovrakII"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(dlg.List()->item(i)->text().toStdString(), names[i]);
        // Row i stands for device number i, which is what the stored DeviceType values and the
        // rows passed to ConfirmDevice rely on.
        EXPECT_EQ(dlg.GetEntry(i)->GetDevice(), i);
        EXPECT_FALSE(dlg.GetEntry(i)->IsEmpty()) << "every kind has its picture";
    }
    EXPECT_EQ(dlg.Box(0)->text().toStdString(), "Show this selection on startup");
    EXPECT_TRUE(dlg.Box(0)->isChecked());
    // Box(1) is shown only while row 2, speed controllers, is chosen.
    EXPECT_FALSE(dlg.Box(1)->isVisibleTo(dlg.Window())) << "no speed controller chosen";
    EXPECT_EQ(dlg.TitleLabel()->text().toStdString(), "Corvane");
    EXPECT_EQ(dlg.PromptLabel()->text().toStdString(), "Please select the Device Type:");
    kv::ProcessMessages(20);
    kvtest::SaveShot(dlg.Window(), "device-selection");
    // OK without a choice leaves the dialog open.
    dlg.OnOK();
    EXPECT_TRUE(dlg.IsShown());

    // The layout count is taken now so that the rebuild the choice causes can be seen as a larger
    // count.
    const int layoutsBefore = frame->GetRibbon().GetLayoutCount();
    dlg.List()->setCurrentRow(1);
    EXPECT_EQ(dlg.GetChosenName(), "Balancer");
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
    dlg.Box(0)->setChecked(false);
    dlg.OkButton()->click();
    EXPECT_FALSE(dlg.IsShown());
    // The frame's flags, panels and pane are checked only after pending messages have been
    // handled.
    kv::ProcessMessages(0);
    EXPECT_EQ(Flags(), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(int(GetProfileInt("Settings", "DeviceType", -1)), 1);
    EXPECT_EQ(showOnStart.GetValue(), 0) << "the box goes into its setting";
    EXPECT_TRUE(HasPanel(kv::LoadString(kv::resources::IDS_BALANCER_PANEL).c_str()));
    EXPECT_GT(frame->GetRibbon().GetLayoutCount(), layoutsBefore);
    EXPECT_EQ(SelectedPane(), "Balancer");
    EXPECT_EQ(frame->GetDeviceKind(), 1);
    EXPECT_EQ(frame->GetSelectedDeviceKind(), 1);
}

TEST_F(DeviceSelectionTest, AStoredKindIsAnnouncedAtStartAndConfirmedByOK)
{
    WriteProfileInt("Settings", "DeviceType", 2);
    MakeFrame();
    CDeviceSelDlg& dlg = ShowSelection(true);
    kv::ProcessMessages(0);
    // The frame works with the stored kind before the user acts.
    EXPECT_EQ(Flags(), (std::vector<bool>{false, false, true, false, false}));
    // The empty pane shows that the stored kind is announced, not confirmed; the pane fills only
    // after OK.
    EXPECT_EQ(SelectedPane(), "");
    EXPECT_EQ(OpenVantorParameterDocument, nullptr) << "the announcement opens no parameter document";
    EXPECT_EQ(dlg.List()->currentRow(), 2);
    EXPECT_TRUE(dlg.Box(1)->isVisibleTo(dlg.Window()));
    EXPECT_TRUE(HasPanel("vantor-value, -l, -xl, -xxl"));

    // OK: the entry is confirmed and, with the setting on, a parameter document opens.
    dlg.OnOK();
    kv::ProcessMessages(0);
    EXPECT_EQ(SelectedPane(), "speed controllers/governors");
    ASSERT_NE(OpenVantorParameterDocument, nullptr);

    // The same kind again: no rebuild, no reloaded selections, but a new
    // parameter document when none is open.
    OpenVantorParameterDocument->OnCloseDocument();
    ASSERT_EQ(OpenVantorParameterDocument, nullptr);
    // A marker value: confirming the same kind again must not reload the curve selections, so it
    // must still read 5.
    CurrentCurveSelections[0].rangeIndices[0] = 5;
    const int layouts = frame->GetRibbon().GetLayoutCount();
    // ConfirmDevice reopens the selection outside start-up mode and confirms row 2 again.
    ConfirmDevice(2);
    EXPECT_EQ(frame->GetRibbon().GetLayoutCount(), layouts);
    EXPECT_EQ(CurrentCurveSelections[0].rangeIndices[0], 5);
    EXPECT_NE(OpenVantorParameterDocument, nullptr);
}

TEST_F(DeviceSelectionTest, TheControllerBoxFollowsTheChoice)
{
    MakeFrame();
    CDeviceSelDlg& dlg = ShowSelection(false);
    struct Step {
        int row;
        bool box;
    };
    // The steps go to row 2, away from it, and back to it again, so the box is checked both
    // appearing and disappearing.
    for (const Step s : {Step{2, true}, Step{0, false}, Step{2, true}, Step{4, false}}) {
        dlg.List()->setCurrentRow(s.row);
        EXPECT_EQ(dlg.Box(1)->isVisibleTo(dlg.Window()), s.box) << s.row;
    }
    // A double click chooses and confirms.
    dlg.OnItemActivate(3, true);
    EXPECT_EQ(dlg.GetChosenName(), "Transmitter/Receiver");
    // Messages are handled once before the dialog is checked as closed and once more before the
    // flags are read.
    kv::ProcessMessages(0);
    EXPECT_FALSE(dlg.IsShown());
    kv::ProcessMessages(0);
    EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(DeviceSelectionTest, CancelEndsTheProgramOnlyAtStartUp)
{
    MakeFrame();
    // After the command: the dialog closes, the frame stays.
    frame->ExecuteCommand(ID_DEVICE_SELECTION);
    // While the selection is up after the command, the command itself is disabled and shows its
    // mark.
    ASSERT_TRUE(selection->IsShown());
    EXPECT_FALSE(selection->IsStartupMode());
    CCmdUI ui(ID_DEVICE_SELECTION);
    frame->UpdateCommandUI(ui);
    EXPECT_FALSE(ui.m_enabled);
    EXPECT_EQ(ui.m_check, 1);
    selection->OnCancel();
    kv::ProcessMessages(50);
    EXPECT_FALSE(selection->IsShown());
    EXPECT_NE(frame->GetWidget(), nullptr);
    // Cancel confirmed no kind, so all five kinds stay flagged.
    EXPECT_EQ(Flags(), (std::vector<bool>{true, true, true, true, true}));

    // At start-up: Cancel closes the program.
    ShowSelection(true);
    selection->OnCancel();
    // At start-up, Cancel tears the frame down; the wait of up to 3000 ms ends as soon as the
    // frame has no widget.
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return frame->GetWidget() == nullptr; }, 3000));
}

TEST_F(DeviceSelectionTest, StoredIndexesOutsideTheListAnnounceNothing)
{
    // Each value above 4 or below 0 must leave no stored index and no frame kind.
    for (int stored : {5, 17, -2, -100}) {
        WriteProfileInt("Settings", "DeviceType", stored);
        MakeFrame();
        CDeviceSelDlg& dlg = ShowSelection(true);
        kv::ProcessMessages(0);
        EXPECT_EQ(dlg.GetStoredIndex(), -1) << stored;
        EXPECT_TRUE(dlg.List()->selectedItems().isEmpty()) << stored;
        EXPECT_EQ(frame->GetDeviceKind(), -1) << stored;
        // The frame is dropped so that the next round's MakeFrame builds a new frame and a new
        // device selection.
        frame.reset();
    }
}

TEST_F(DeviceSelectionTest, AKindAboveFourChangesOnlyTheConfirmedEntry)
{
    MakeFrame();
    ShowSelection(false);
    // A kind of 5 is above the largest list index, 4; the flags and the kind stay unset, while the
    // confirmed entry in the pane reads Charger.
    frame->SendMessage(WM_SELECT_DEVICE, 0, 5);
    EXPECT_EQ(Flags(), (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(frame->GetDeviceKind(), -1);
    EXPECT_EQ(SelectedPane(), "Charger");
    // Every negative kind stands for all kinds.
    frame->SendMessage(WM_SELECT_DEVICE, WPARAM(-1), 1);
    frame->SendMessage(WM_SELECT_DEVICE, WPARAM(-1), -7);
    EXPECT_EQ(Flags(), (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(frame->GetDeviceKind(), -1);
}

} // namespace

namespace {

// A press and a release are sent to the logo at (5, 5) in its own coordinates, with the global
// position mapped from it; the UI recorder captures the opened URL and the message box instead of
// showing them.
TEST_F(DeviceSelectionTest, TheLogoOpensTheMakersPageAndTheAboutBox)
{
    MakeFrame();
    CDeviceSelDlg& dlg = ShowSelection(false);
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, dlg.Logo()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, dlg.Logo()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(dlg.Logo(), &press);
    QApplication::sendEvent(dlg.Logo(), &release);
    kv::ProcessMessages(0);
    const auto urls = Ui().EventsOf(Kind::OpenUrl);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].text, "http://www.korvath.example/");
    // The about box (the application's message here) follows through the frame.
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 1);
    // The clicks leave the device selection up.
    EXPECT_TRUE(dlg.IsShown());
}

} // namespace
