// The parameter page in the frame's sheet: set-up, enabling rules, editing
// rules, the TeachMode word and the page's answers to the image's messages.
#include "ParamViewFixture.h"

#include "ControllerModels.h"
#include "DeviceIdent.h"
#include "Profile.h"
#include "ProgramVariant.h"
#include "SimDevice.h"
#include "Strings.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>
#include <set>

using namespace vantor;
using kvtest::TestFrame;

namespace {

// Each test opens its own frame and sheet through Open; TearDown drops the frame before the base
// resets the transfer.
class PageTest : public kvtest::ParamViewTest
{
public:
    void SetUp() override
    {
        ParamViewTest::SetUp();
    }
    void TearDown() override
    {
        // The frame must go first: its destructor deletes the sheet and unhooks the engine host.
        frame.reset();
        ParamViewTest::TearDown();
    }

    // The frame's sheet for a controller that announced itself.
    CVantorPage* Open(const std::string& banner = "vantor-m-36.120 V2.00")
    {
        // A read a controller's banner armed in an earlier frame is over.
        frame.reset();
        // Reset once the old frame is gone, so a read armed by an earlier banner cannot reach the
        // new page.
        vantor::ResetTransferForTest();
        frame = std::make_unique<TestFrame>();
        // An empty banner leaves the controller unannounced, so the page has to prompt for a
        // model.
        if (!banner.empty())
            frame->Identify(banner);
        CVantorSheet* sheet = frame->OpenSheet();
        QWidget* window = sheet->GetWidget();
        // Focus and key tests need the sheet to be the active window.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        kv::ProcessMessages();
        page = sheet->GetPage();
        return page;
    }
    CVantorEdit* Edit(int id) { return page->Edit(id); }
    CVantorComboBox* Combo(int id) { return page->ControlAs<CVantorComboBox>(id); }
    QString Label(int id) { return page->ControlAs<QLabel>(id)->text(); }
    // Setting the index does not emit activated, so it is emitted by hand as a user's choice would
    // be.
    void Choose(int comboId, const QString& text)
    {
        CVantorComboBox* combo = Combo(comboId);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        kv::ProcessMessages();
    }
    // Clears with select-all and Backspace, types, then moves the focus to Read so the page
    // handles the focus loss and takes the value.
    void TypeAndLeave(int id, const QString& text)
    {
        CVantorEdit* edit = Edit(id);
        edit->setFocus();
        kv::ProcessMessages();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        page->Control(IdRead)->setFocus();
        kv::ProcessMessages();
    }
    // isHidden rather than isVisible, so the answer does not depend on the sheet being on screen.
    bool Shown(int id) { return !page->Control(id)->isHidden(); }
    bool Enabled(int id) { return page->Control(id)->isEnabled(); }
    std::vector<kv::RecordingUiServices::Event> Boxes()
    {
        return ui->EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    }
    int Beeps() { return ui->CountOf(kv::RecordingUiServices::Kind::Beep); }

    std::unique_ptr<TestFrame> frame;
    CVantorPage* page = nullptr;
};

} // namespace

TEST_F(PageTest, SetUpForAnAnnouncedSeriesController)
{
    Open();
    EXPECT_EQ(page->ControlAs<CVantorStatic>(IdName)->text(), "vantor-m-36.120 V2.00");
    // Compared with the resource text rather than a fixed string.
    EXPECT_EQ(page->ControlAs<CVantorStatic>(IdStatus)->text().toStdString(), kv::LoadString(406));
    // The banner named the model, so no prompt was needed.
    EXPECT_EQ(prompts, 0);
    EXPECT_FALSE(IsVantorPageLocked());
    EXPECT_FALSE(IsVantorEditLocked());
    EXPECT_EQ(Combo(IdUnit)->currentText(), DefaultUnitName);
    // Six position unit labels follow IdPositionUnitFirst; with the default unit each shows ms.
    for (int id = IdPositionUnitFirst; id < IdPositionUnitFirst + 6; ++id)
        EXPECT_EQ(Label(id), "ms");
    EXPECT_TRUE(Enabled(IdTimebase));
    EXPECT_TRUE(Shown(1198));
    EXPECT_FALSE(page->Control(IdProgress)->isVisible());
    EXPECT_EQ(frame->Image()->GetOwner(), page);
    EXPECT_EQ(Edit(1115)->GetName(), "Timing");
    EXPECT_EQ(Edit(1115)->GetTextLimit(), 7);
    EXPECT_EQ(Edit(1117)->placeholderText(), "240000");
    EXPECT_EQ(Edit(1115)->GetTipText(),
              "Motortiming (5.0 \xC2\xB0 ... 28.0 \xC2\xB0) - Ask the manufacturer of the motor about the optimum "
              "timing angle.");
    EXPECT_EQ(Edit(1110)->GetTipText(), "Stick position idle near forward run (0.8 ms ... 1.7 ms).");
    // The open sheet asks the frame to read the controller.
    EXPECT_EQ(frame->readConfigCommands, 1);
    Choose(IdConfig, "car");
    Snapshot(frame->sheet->GetWidget(), "page-series-car");
}

TEST_F(PageTest, EnablingRulesByModelAndController)
{
    // Each row gives banner and model, then which brake and backward controls show, whether
    // temperature and recording are there, and the two checked states.
    struct Row {
        const char* banner;
        const char* model;
        bool brakeBox, backwardBox, brakeGroup, backwardGroup, backwardPositions, temperature, recording;
        int brake, backward;
    };
    // The -m- controller has temperature and recording and the -value- controller has neither;
    // heli drops brake and backward, wing only backward.
    const Row rows[] = {
        {"vantor-m-36.120 V2.00", "car", true, true, true, true, true, true, true, 1, 1},
        {"vantor-m-36.120 V2.00", "heli", false, false, false, false, false, true, true, 0, 0},
        {"vantor-m-36.120 V2.00", "wing", true, false, true, false, false, true, true, 1, 0},
        {"vantor-value-24.40e V1.05", "boat", true, true, true, true, true, false, false, 1, 1},
        {"vantor-value-24.40e V1.05", "wing", true, false, true, false, false, false, false, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.banner) + " " + r.model);
        Open(r.banner);
        Choose(IdConfig, r.model);
        EXPECT_EQ(Shown(IdBrake), r.brakeBox);
        EXPECT_EQ(Shown(IdBackward), r.backwardBox);
        // A group counts as shown only when both of its controls are.
        EXPECT_EQ(Shown(1204) && Shown(1121), r.brakeGroup);
        EXPECT_EQ(Shown(1205) && Shown(1124), r.backwardGroup);
        EXPECT_EQ(Shown(1111) && Shown(1114) && Shown(1151), r.backwardPositions);
        EXPECT_EQ(Shown(1198) && Enabled(1126), r.temperature);
        EXPECT_EQ(Enabled(IdTimebase), r.recording);
        // The page's brakeChecked is 1 or 0, and the check box follows it.
        EXPECT_EQ(page->brakeChecked, r.brake);
        EXPECT_EQ(page->backwardChecked, r.backward);
        EXPECT_EQ(page->ControlAs<CVantorButton>(IdBrake)->isChecked(), r.brake == 1);
        EXPECT_TRUE(Shown(1109) && Enabled(1110));
        // Dropping the frame gives the next row a fresh page.
        frame.reset();
    }
    Open("vantor-m-36.120 V2.00");
    Choose(IdConfig, "heli");
    Snapshot(frame->sheet->GetWidget(), "page-series-heli");
    // Unchecking "Brake" takes its group away; checking brings it back.
    frame.reset();
    Open();
    Choose(IdConfig, "car");
    auto* brake = page->ControlAs<CVantorButton>(IdBrake);
    // Clicked 8 px in from the left edge, on the box itself.
    QTest::mouseClick(brake, Qt::LeftButton, {}, QPoint(8, brake->height() / 2));
    EXPECT_FALSE(Shown(1204));
    QTest::mouseClick(brake, Qt::LeftButton, {}, QPoint(8, brake->height() / 2));
    EXPECT_TRUE(Shown(1204));
    // Locked: every parameter control is disabled, the model-dependent ones hidden.
    page->Lock();
    EXPECT_TRUE(IsVantorPageLocked() && IsVantorEditLocked());
    EXPECT_FALSE(Enabled(1115) || Enabled(1109) || Enabled(IdWrite) || Enabled(IdUnit));
    EXPECT_FALSE(Shown(IdBrake) || Shown(1204) || Shown(1198));
    page->Unlock();
    EXPECT_TRUE(Enabled(1115) && Enabled(IdWrite) && Shown(IdBrake));
}

TEST_F(PageTest, TimebaseGoesToASeriesControllerAtOnce)
{
    // A simulated device shows exactly what goes over the port.
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    for (const char* banner : {"vantor-m-36.120 V2.00", "vantor-value-24.40e V1.05"}) {
        Open(banner);
        device.ClearReceived();
        // Opening the port sends 'S' to identify, and the banner is then fed back as the answer.
        ASSERT_EQ(frame->OpenPort(device.SlavePath().c_str()), 1);
        EXPECT_EQ(device.WaitForBytes(1, 2000), "S");   // the identification request
        frame->Identify(banner);
        device.ClearReceived();
        // Enabled or not, a choice of a value controller sends nothing.
        page->Control(IdTimebase)->setEnabled(true);
        Choose(IdTimebase, "500 ms");
        Choose(IdTimebase, "Auto");
        // A -m- controller gets "52", one byte per choice, within 2 s; a -value- controller gets
        // nothing within 200 ms.
        const bool series = std::string(banner).find("-m-") != std::string::npos;
        EXPECT_EQ(device.WaitForBytes(series ? 2 : 1, series ? 2000 : 200), series ? "52" : "") << banner;
        // Either way, the page counts as modified.
        EXPECT_TRUE(page->IsPageModified());
        frame.reset();
    }
}

TEST_F(PageTest, UnitSystemChangesLabelsRangesAndHeldValues)
{
    Open();
    // The percent system relabels all six positions and converts the ranges; the idle now runs
    // from -175 % to 50 %.
    Choose(IdUnit, "Graupner (+-100%)");
    for (int id = IdPositionUnitFirst; id < IdPositionUnitFirst + 6; ++id)
        EXPECT_EQ(Label(id), "%");
    EXPECT_EQ(Edit(1110)->GetTipText(), "Stick position idle near forward run (-175.0 % ... 50.0 %).");
    CVantorEdit* idle = Edit(1110);
    idle->setFocus();
    // Keystrokes alone don't clamp: 225 shows invalid until the focus leaves.
    QTest::keyClicks(idle, "225");
    EXPECT_FALSE(idle->IsValueValid());
    idle->setText("224");
    EXPECT_TRUE(idle->IsValueValid());
    // Leaving with 225 holds the idle to its upper limit: the image stores the raw for
    // 49.999999999999986 %, and the edit shows 50.00.
    TypeAndLeave(1110, "225");
    const CVantorEditDefinition* def = frame->Image()->GetDefinition(DefStopPosFW);
    EXPECT_EQ(frame->Image()->GetRawValue(def), frame->Image()->FromPhysical(def, 49.999999999999986, false));
    EXPECT_EQ(idle->text().toStdString(), frame->Image()->FormatValue(def));
    EXPECT_EQ(idle->text(), "50.00");
    // Futaba runs the other way: the range is reversed.
    Choose(IdUnit, "Futaba (-+100%)");
    // The other system runs the other way, so the range reverses and the held value shows as
    // -50.00.
    EXPECT_TRUE(idle->IsRangeReversed());
    EXPECT_EQ(idle->text(), "-50.00");
}

// A typed value beyond its limits is held to them, and what the field then
// shows lies inside them (not red, not one step below the limit), for every
// limited field and every range of the controllers the program knows.
TEST_F(PageTest, AValueHeldToItsLimitsIsShownInsideThem)
{
    std::set<std::string> sections;
    for (const kv::resources::ControllerModel& model : kv::resources::ControllerModels()) {
        // Only the first model of each version section is tried; the others in it are skipped.
        if (!sections.insert(model.versionSection).second)
            continue;
        SCOPED_TRACE(model.designation);
        // Each model is announced as V2.00, so no prompt should come.
        Open(std::string(model.designation) + " V2.00");
        ASSERT_EQ(prompts, 0);
        Choose(IdConfig, "car");
        CVantorBinData& image = *frame->Image();
        for (int id = IdFirstEdit; id <= IdLastEdit; ++id) {
            if (!Enabled(id))
                continue;   // not for this controller
            const CVantorEditDefinition* def = image.GetDefinition(Edit(id)->GetType());
            ASSERT_NE(def, nullptr);
            // Limits may be stored high-first, so they are sorted before the checks.
            const double low = std::min(def->limitLow, def->limitHigh);
            const double high = std::max(def->limitLow, def->limitHigh);
            // 0 and 9999999 push every field past one end or the other.
            for (const char* typed : {"0", "9999999"}) {
                SCOPED_TRACE(std::to_string(id) + " typed " + typed);
                TypeAndLeave(id, typed);
                const double shown = Edit(id)->GetValue();
                ASSERT_NE(shown, NoValue) << Edit(id)->text().toStdString();
                // Slack of one part in 10^9 of the largest magnitude allows for rounding, but not
                // for a whole step outside.
                const double slack = 1e-9 * std::max({1.0, std::fabs(low), std::fabs(high)});
                EXPECT_GE(shown, low - slack) << Edit(id)->text().toStdString();
                EXPECT_LE(shown, high + slack) << Edit(id)->text().toStdString();
                EXPECT_TRUE(Edit(id)->IsValueValid()) << Edit(id)->text().toStdString();
                EXPECT_EQ(Edit(id)->text().toStdString(), image.FormatValue(def)) << "shows what the image holds";
            }
        }
    }
    // At least two sections, so the test cannot pass on one set of ranges alone.
    EXPECT_GE(sections.size(), 2u);
}

TEST_F(PageTest, ThrottlePositionsStayConsistent)
{
    Open();
    Choose(IdConfig, "car");
    CVantorBinData& image = *frame->Image();
    // Puts the six throttle values back to a known start before each row; SetEditValue writes
    // through the image.
    auto reset = [&] {
        image.SetEditValue(*Edit(IdFullPosFW), 2.0);
        image.SetEditValue(*Edit(IdStopPosFW), 1.5);
        image.SetEditValue(*Edit(IdStopPosBW), 1.4);
        image.SetEditValue(*Edit(IdFullPosBW), 1.0);
        image.SetEditValue(*Edit(IdWayFW), 0.5);
        image.SetEditValue(*Edit(IdWayBW), 0.4);
    };
    struct Row {
        const char* what;
        int edit;
        const char* typed;
        const char* full, *idle, *idleBack, *fullBack, *travel, *travelBack;
    };
    // Example: idle 1.9 is held to 1.700, so travel forward = 2.000 − 1.700 = 0.300; full throttle
    // 1.6 pulls idle to 1.400 and idle back to 1.370, travel back becoming 1.370 − 1.000 = 0.370.
    const Row rows[] = {
        {"idle held to its limit", IdStopPosFW, "1.9", "2.000", "1.700", "1.400", "1.000", "0.300", "0.400"},
        {"full throttle below the idle", IdFullPosFW, "1.6", "1.600", "1.400", "1.370", "1.000", "0.200", "0.370"},
        {"travel forward moves full throttle", IdWayFW, "0.3", "1.800", "1.500", "1.400", "1.000", "0.300", "0.400"},
        {"travel backward moves full brake", IdWayBW, "0.3", "2.000", "1.500", "1.400", "1.100", "0.500", "0.300"},
        {"full brake above the idle", IdFullPosBW, "1.3", "2.000", "1.500", "1.400", "1.200", "0.500", "0.200"},
        {"no idle: no travel", IdStopPosFW, "", "2.000", "", "1.400", "1.000", "", "0.400"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        reset();
        TypeAndLeave(r.edit, r.typed);
        EXPECT_EQ(Edit(IdFullPosFW)->text(), r.full);
        EXPECT_EQ(Edit(IdStopPosFW)->text(), r.idle);
        EXPECT_EQ(Edit(IdStopPosBW)->text(), r.idleBack);
        EXPECT_EQ(Edit(IdFullPosBW)->text(), r.fullBack);
        EXPECT_EQ(Edit(IdWayFW)->text(), r.travel);
        EXPECT_EQ(Edit(IdWayBW)->text(), r.travelBack);
    }
}

TEST_F(PageTest, StartingPowerAboveTenPercentOnlyAfterAQuestion)
{
    Open();
    const std::string question = kv::LoadString(421);
    TypeAndLeave(IdStartPower, "12");
    // With no answer queued, the recording UI answers No, and the value falls back below 10 %,
    // shown as 9.96.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, question);
    EXPECT_EQ(Boxes()[0].type, 0x134u);
    EXPECT_EQ(Edit(IdStartPower)->text(), "9.96");   // No

    // Yes accepts 12, shown as the nearest raw step 12.01; 13 then needs no question.
    ui->QueueAnswer(IDYES);
    TypeAndLeave(IdStartPower, "12");
    EXPECT_EQ(Edit(IdStartPower)->text(), "12.01");
    TypeAndLeave(IdStartPower, "13");
    EXPECT_EQ(Boxes().size(), 2u);   // accepted once, not asked again
    // Cleared, the next value above 10 % is asked about again.
    TypeAndLeave(IdStartPower, "");
    // After the clear, the acceptance is forgotten and 12 asks again.
    TypeAndLeave(IdStartPower, "12");
    EXPECT_EQ(Boxes().size(), 3u);
}

TEST_F(PageTest, AStartingPowerOfExactlyTenPercentIsNotAskedAbout)
{
    Open();
    // The shipped scale has no step at 10 % (raw 204 is 9.96 %, 205 is
    // 10.01 %); 160 % at raw 2048 puts raw 128 exactly on it.
    CVantorEditDefinition* startPower = frame->Image()->GetDefinition(DefStartPower);
    ASSERT_NE(startPower, nullptr);
    startPower->physical2 = 160;
    // Exactly 10 % is not above the threshold, so no box comes and the text reads 10.00.
    TypeAndLeave(IdStartPower, "10");
    EXPECT_EQ(Edit(IdStartPower)->text(), "10.00");
    EXPECT_TRUE(Boxes().empty()) << "10 % is not higher than 10 %";
    // Accepting 10 % accepts nothing above it: the next value up is asked about.
    TypeAndLeave(IdStartPower, "12");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kv::LoadString(421));
}

TEST_F(PageTest, TeachModeWordFromPositionsAndCheckBoxes)
{
    Open();
    struct Row {
        const char* full;
        const char* idle;
        bool brake, backward;
        uint16_t word;
    };
    // Each row gives the full-throttle text, the idle text, the two boxes and the word expected;
    // empty and any casing of Auto give the same word.
    const Row rows[] = {
        {"", "1.200", true, false, 0x0001},     {"Auto", "1.200", true, false, 0x0001},
        {"2.000", "1.200", true, false, 0x8003}, {"auto", "", false, true, 0x000C},
        {"2.000", "", true, true, 0x0006},      {"", "", false, false, 0x0008},
    };
    for (const Row& r : rows) {
        Edit(IdFullPosFW)->setText(r.full);
        Edit(IdStopPosFW)->setText(r.idle);
        page->ControlAs<CVantorButton>(IdBrake)->setChecked(r.brake);
        page->ControlAs<CVantorButton>(IdBackward)->setChecked(r.backward);
        // UpdateData(true) pulls the texts and box states into the page before the word is
        // collected.
        page->UpdateData(true);
        EXPECT_EQ(page->CollectTeachMode(), r.word) << r.full << "/" << r.idle;
    }
}

TEST_F(PageTest, WriteCollectsModelTimebaseAndTeachMode)
{
    Open();
    // Write needs an open port; a quiet device gives one without answering.
    kvtest::QuietDevice quiet;
    ASSERT_TRUE(quiet.Plug(*frame));
    Choose(IdConfig, "car");
    Choose(IdTimebase, "200 ms");
    Edit(IdFullPosFW)->setText("2.000");
    Edit(IdStopPosFW)->setText("1.500");
    // Write copies model, timebase and TeachMode into the image, starts the write and locks the
    // page; 200 ms is stored as raw 400.
    QTest::mouseClick(static_cast<QPushButton*>(page->Control(IdWrite)), Qt::LeftButton);
    CVantorBinData& image = *frame->Image();
    EXPECT_EQ(image.GetRawValue(DefConfig), MaskCar);
    EXPECT_EQ(image.GetRawValue(DefLogReload), 400);
    EXPECT_EQ(image.GetRawValue(DefTeachMode), 0x8007);
    EXPECT_TRUE(IsParameterWritePending());
    EXPECT_TRUE(IsVantorPageLocked());
    EXPECT_EQ(page->ControlAs<CVantorStatic>(IdStatus)->text().toStdString(), kv::LoadString(408));
    // The changes count as kept only once the controller acknowledged them.
    EXPECT_TRUE(page->IsPageModified());
    // WRITTEN with 1 is the acknowledged write; only then does the page stop counting as modified.
    page->OnVantorMessage(WM_VANTOR_WRITTEN, 1);
    EXPECT_FALSE(page->IsPageModified());
}

TEST_F(PageTest, SpinStepsStopAtTheEndOfTheRange)
{
    Open();
    auto* spin = page->ControlAs<CVantorSpin>(1134);
    CVantorBinData& image = *frame->Image();
    // 28 is the timing's upper limit, which the spin holds as raw 2185.
    image.SetEditValue(*Edit(1115), 28);   // the timing's upper limit
    const uint16_t top = image.GetRawValue(DefTiming);
    spin->SetPos32(2185);
    // Up at the end stays at 2185 and writes that to the image; down then moves one raw step to
    // 2186.
    spin->StepUp();
    EXPECT_EQ(spin->GetPos32(), 2185);
    EXPECT_EQ(image.GetRawValue(DefTiming), 2185);
    EXPECT_EQ(Edit(1115)->text(), "28.000");
    spin->StepDown();
    EXPECT_EQ(spin->GetPos32(), 2186);
    EXPECT_NE(top, 0);
}

TEST_F(PageTest, AnswersToTheImagesMessages)
{
    Open();
    CVantorBinData& image = *frame->Image();
    auto* status = page->ControlAs<CVantorStatic>(IdStatus);

    // A communication error unlocks the page and says so.
    page->Lock();
    page->OnVantorMessage(WM_VANTOR_COMMERROR, 0);
    EXPECT_FALSE(IsVantorPageLocked());
    EXPECT_EQ(status->text().toStdString(), kv::LoadString(420));
    EXPECT_EQ(Beeps(), 1);

    // A read whose data are damaged is said to be so, and fills nothing.
    page->StartReading();
    EXPECT_EQ(status->text().toStdString(), kv::LoadString(407));
    image.SetRawValue(DefTiming, 27307);
    page->OnVantorMessage(WM_VANTOR_READDONE, 0);
    EXPECT_EQ(status->text().toStdString(), kv::LoadString(418));
    EXPECT_EQ(Beeps(), 2);
    EXPECT_FALSE(IsVantorPageLocked());

    // An intact read fills the page.
    BYTE memory[1025];
    // Copies the 1024 memory bytes and adds the low byte of their sum as byte 1024, so the
    // checksum matches.
    std::memcpy(memory, image.GetImage(), 1024);
    unsigned sum = 0;
    for (int i = 0; i < 1024; ++i)
        sum += memory[i];
    memory[1024] = static_cast<BYTE>(sum);
    // All 1025 bytes go in; the timing edit is cleared so the refill shows.
    image.LoadInitialImage(memory, 1025);
    Edit(1115)->clear();
    page->OnVantorMessage(WM_VANTOR_READDONE, 0);
    EXPECT_EQ(status->text().toStdString(), kv::LoadString(406));
    // Raw 27307 shows as 5.000, the timing's lower end.
    EXPECT_EQ(Edit(1115)->text(), "5.000");

    // The progress bar follows the bytes.
    page->OnVantorMessage(WM_VANTOR_PROGRESS, 512);
    // A nonzero progress shows the bar at that byte count; zero hides it.
    EXPECT_TRUE(page->Control(IdProgress)->isVisible());
    EXPECT_EQ(static_cast<QProgressBar*>(page->Control(IdProgress))->value(), 512);
    page->OnVantorMessage(WM_VANTOR_PROGRESS, 0);
    EXPECT_FALSE(page->Control(IdProgress)->isVisible());
}

TEST_F(PageTest, WrongChecksumAfterAWriteResetsThePageAndAsksForTheModel)
{
    Open();
    // WRITTEN with 0 is a sum mismatch: the page reports it, forgets the model and prompts, then
    // stays locked because the prompt gives none.
    page->OnVantorMessage(WM_VANTOR_WRITTEN, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Data transfer with wrong checksum!");
    EXPECT_EQ(Boxes()[0].caption, "Error");
    EXPECT_EQ(Boxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONHAND));
    EXPECT_TRUE(page->ControlAs<CVantorStatic>(IdName)->text().isEmpty());
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(IsVantorPageLocked());   // no model chosen
    EXPECT_EQ(page->ControlAs<CVantorStatic>(IdStatus)->text().toStdString(), kv::LoadString(405));
}

TEST_F(PageTest, UnknownControllerResetsAfterItsHandlerAndStaysLocked)
{
    Open();
    // The prompt will answer with this model once the reset runs.
    chosenModel = "vantor-m-36.120";
    // The reset is queued rather than run inside the handler, so the box and prompt come only
    // after ProcessMessages.
    page->OnVantorMessage(WM_VANTOR_MESSAGE, 413);
    EXPECT_TRUE(Boxes().empty()) << "the reset waits until the handler is over";
    kv::ProcessMessages();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "This type of controller is not known!");
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(page->ControlAs<CVantorStatic>(IdName)->text(), "vantor-m-36.120");
    EXPECT_TRUE(IsVantorPageLocked());

}

namespace {
// Looks at the page whenever a message box comes up.
struct ProbeUi : kv::RecordingUiServices
{
    std::function<void()> onBox;
    int MessageBox(const std::string& text, const std::string& caption, UINT type) override
    {
        if (onBox)
            onBox();
        return RecordingUiServices::MessageBox(text, caption, type);
    }
};
} // namespace

TEST_F(PageTest, AModelWithoutDataChosenInTheSetUpIsResetAfterIt)
{
    ProbeUi probe;
    kv::UiServices* previous = kv::SetUiServices(&probe);
    std::vector<bool> insideSetup;
    // Records whether the page is still in set-up at each box; the single box must come after
    // set-up.
    probe.onBox = [&] { insideSetup.push_back(frame->sheet->GetPage()->IsInSetup()); };
    // The first prompt names an unknown model, and the second gives none.
    std::vector<std::optional<std::string>> answers = {std::string("vantor-m-11.111"), std::nullopt};
    CVantorPage::ModelPrompt() = [&](QWidget*) -> std::optional<std::string> {
        // prompts picks the answer, staying on the last one after the first call.
        const auto answer = answers[std::min<std::size_t>(static_cast<std::size_t>(prompts), 1)];
        ++prompts;
        return answer;
    };
    // No banner, so set-up prompts; the unknown model's reset runs after set-up and prompts again.
    Open("");
    kv::ProcessMessages();
    // Restored before the assertions, so an ASSERT that returns early cannot leave the probe
    // installed.
    kv::SetUiServices(previous);
    EXPECT_EQ(prompts, 2);
    const auto boxes = probe.EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "This type of controller is not known!");
    EXPECT_EQ(insideSetup, std::vector<bool>{false});
    EXPECT_TRUE(IsVantorPageLocked());
}

TEST_F(PageTest, ResetAsksFirst)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    Open();
    ASSERT_EQ(frame->OpenPort(device.SlavePath().c_str()), 1);
    EXPECT_EQ(device.WaitForBytes(1, 2000), "S");
    frame->Identify("vantor-m-36.120 V2.00");
    device.ClearReceived();
    // Reset only asks; nothing is sent or written until the answer.
    QTest::mouseClick(static_cast<QPushButton*>(page->Control(IdReset)), Qt::LeftButton);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Are you sure to reset the settings of the vantor?");
    EXPECT_EQ(Boxes()[0].type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION));
    EXPECT_FALSE(IsParameterWritePending());
    // 200 ms of silence confirms that no byte went out.
    EXPECT_EQ(device.WaitForBytes(1, 200), "");
    ui->QueueAnswer(IDYES);
    // With Yes queued, the handler sends 'd' to the -m- controller and sets up no write.
    page->OnVantorMessage(WM_VANTOR_RESET, 0);
    EXPECT_EQ(device.WaitForBytes(1, 2000), "d");
    EXPECT_FALSE(IsParameterWritePending());

    // A value controller gets its memory cleared and written.
    frame.reset();
    Open("vantor-value-24.40e V1.05");
    ASSERT_EQ(frame->OpenPort(device.SlavePath().c_str()), 1);
    // A set value makes the clearing visible: after Yes the image holds NoRaw and a write is
    // pending.
    frame->Image()->SetRawValue(DefTiming, 1000);
    ui->QueueAnswer(IDYES);
    page->OnReset();
    EXPECT_TRUE(IsParameterWritePending());
    EXPECT_EQ(frame->Image()->GetRawValue(DefTiming), NoRaw);
}

TEST_F(PageTest, ParameterFilePageOfTheMaker)
{
    Open();
    // The button opens the page given by a resource string and shows no box when that works.
    QTest::mouseClick(static_cast<QPushButton*>(page->Control(IdPcToFile)), Qt::LeftButton);
    auto urls = ui->EventsOf(kv::RecordingUiServices::Kind::OpenUrl);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].text, kv::LoadString(1075));
    EXPECT_TRUE(Boxes().empty());

    // A failed open beeps and shows a box starting with the no-application text.
    ui->SetOpenUrlResult(false);
    page->OnPcToFile();
    EXPECT_EQ(Beeps(), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.rfind("There is no application associated", 0), 0u);

    // Tessarin's page does nothing here, and its two buttons say so.
    kv::SetCurrentProgram(kv::ProgramVariant::Tessarin());
    // In this variant, both handlers leave no event at all.
    ui->Clear();
    page->OnPcToFile();
    page->OnFileToPc();
    EXPECT_TRUE(ui->Events().empty());
    // A page opened in this variant has Write enabled but both file buttons off; back in the
    // default variant, Unlock turns them on.
    Open();
    EXPECT_FALSE(IsVantorPageLocked());
    EXPECT_TRUE(Enabled(IdWrite));
    EXPECT_FALSE(Enabled(IdPcToFile));
    EXPECT_FALSE(Enabled(IdFileToPc));
    kv::SetCurrentProgram(kv::ProgramVariant::Corvane());
    page->Unlock();
    EXPECT_TRUE(Enabled(IdPcToFile));
    EXPECT_TRUE(Enabled(IdFileToPc));
}

// A transfer locks the page and so takes the focus from the control that
// had it; once the page unlocks, a keyboard user carries on where they were,
// unless they have put the focus somewhere else meanwhile.
TEST_F(PageTest, TheFocusComesBackAfterATransferUnlocksThePage)
{
    Open();
    Choose(IdConfig, "car");
    // Read, Write and the timing edit must each get the focus back after Lock and Unlock.
    for (const int id : {int(IdRead), int(IdWrite), 1115}) {
        SCOPED_TRACE(id);
        QWidget* control = page->Control(id);
        control->setFocus();
        kv::ProcessMessages();
        ASSERT_TRUE(control->hasFocus());
        // Lock disables the control, which takes its focus.
        page->Lock();
        kv::ProcessMessages();
        EXPECT_FALSE(control->hasFocus());
        page->Unlock();
        kv::ProcessMessages();
        EXPECT_TRUE(control->hasFocus()) << "focus on "
                                         << (QApplication::focusWidget()
                                                 ? QApplication::focusWidget()->metaObject()->className()
                                                 : "nothing");
    }
    // Moved on during the transfer: the unlock leaves the focus there.
    page->Control(IdRead)->setFocus();
    page->Lock();
    // The name label takes no focus by default; a strong policy lets it stand in for the user's
    // new choice.
    page->Control(IdName)->setFocusPolicy(Qt::StrongFocus);
    page->Control(IdName)->setFocus();
    kv::ProcessMessages();
    QWidget* chosen = QApplication::focusWidget();
    page->Unlock();
    kv::ProcessMessages();
    // The unlock restores the focus only if it has not moved on meanwhile.
    EXPECT_EQ(QApplication::focusWidget(), chosen);
    EXPECT_FALSE(page->Control(IdRead)->hasFocus());
}

// The sheet has no OK button, so Enter has nothing to confirm: it must never
// click "Reset", whether the user typed a value, passed the button on the
// way with Tab, or only opened the sheet. The keyboard starts in the page's
// first control, not on a button.
TEST_F(PageTest, EnterInTheSheetNeverAsksToResetTheController)
{
    for (const bool tessarin : {false, true}) {
        SCOPED_TRACE(tessarin ? "Tessarin" : "Corvane");
        kv::SetCurrentProgram(tessarin ? kv::ProgramVariant::Tessarin() : kv::ProgramVariant::Corvane());
        ui->Clear();
        Open();
        ASSERT_FALSE(IsVantorPageLocked());
        QWidget* window = frame->sheet->GetWidget();
        QWidget* start = QApplication::focusWidget();
        ASSERT_NE(start, nullptr);
        EXPECT_TRUE(page->isAncestorOf(start)) << start->metaObject()->className();
        EXPECT_EQ(qobject_cast<QPushButton*>(start), nullptr) << start->objectName().toStdString();
        // A default button would be clicked by Enter anywhere in the sheet.
        for (QPushButton* button : window->findChildren<QPushButton*>())
            EXPECT_FALSE(button->isDefault()) << button->text().toStdString();

        int resetClicks = 0;
        // Counts Reset clicks directly, so a click that raises no box would still be caught.
        QObject::connect(static_cast<QPushButton*>(page->Control(IdReset)), &QPushButton::clicked, window,
                         [&resetClicks] { ++resetClicks; });
        QTest::keyClick(start, Qt::Key_Return);
        kv::ProcessMessages();
        CVantorEdit* rpm = Edit(1117);
        // The rpm edit is reached by Tab once from itself and once from Reset, then gets Return
        // and keypad Enter each time.
        for (QWidget* before : {static_cast<QWidget*>(rpm), page->Control(IdReset)}) {
            before->setFocus(Qt::TabFocusReason);
            kv::ProcessMessages();
            rpm->setFocus(Qt::TabFocusReason);
            kv::ProcessMessages();
            ASSERT_TRUE(rpm->hasFocus());
            rpm->selectAll();
            QTest::keyClicks(rpm, QStringLiteral("200000"));
            QTest::keyClick(rpm, Qt::Key_Return);
            QTest::keyClick(rpm, Qt::Key_Enter, Qt::KeypadModifier);
            kv::ProcessMessages();
        }
        EXPECT_EQ(resetClicks, 0);
        // gtest evaluates the streamed text only on failure, when Boxes() holds at least one
        // entry.
        EXPECT_TRUE(Boxes().empty()) << Boxes()[0].text;
        EXPECT_TRUE(window->isVisible());
    }
    // Leaves the default variant set for the tests that follow.
    kv::SetCurrentProgram(kv::ProgramVariant::Corvane());
}
