// The frame's sheet with a simulated controller on a pseudo-terminal: the
// page reads the controller, the user types a value and writes it back, and
// the read-back shows what the controller now holds. Faults of the controller
// leave the page as it should be, their messages shown after the tick.
#include "ParamViewFixture.h"

#include "DeviceBase.h"
#include "DeviceIdent.h"
#include "DeviceList.h"
#include "Profile.h"
#include "SimController.h"
#include "Strings.h"
#include "VantorStringIds.h"

#include <QProgressBar>
#include <QPushButton>

using namespace vantor;
using Fault = kvsim::SimController::Fault;

namespace {

// Notes whether a box or a beep came inside the engine tick.
struct RoundTripUi : kv::RecordingUiServices
{
    kvtest::TestFrame* frame = nullptr;
    int duringTick = 0;
    int MessageBox(const std::string& text, const std::string& caption, UINT type) override
    {
        duringTick += frame && frame->IsInTick() ? 1 : 0;
        return RecordingUiServices::MessageBox(text, caption, type);
    }
    void MessageBeep(UINT type) override
    {
        duringTick += frame && frame->IsInTick() ? 1 : 0;
        RecordingUiServices::MessageBeep(type);
    }
};

class RoundTrip : public kvtest::ParamViewTest
{
public:
    void SetUp() override
    {
        ParamViewTest::SetUp();
        previous = kv::SetUiServices(&probe);
        ASSERT_TRUE(device.IsValid());
        Connect("vantor-m-36.120 V2.00");
    }
    // A frame connected to a controller that names itself with `banner`.
    void Connect(const std::string& banner)
    {
        frame.reset();
        vantor::ResetTransferForTest();
        controller.reset();   // before the new one answers in its place
        controller = std::make_unique<kvsim::SimController>(device, banner);
        controller->SetWord(DefConfig, MaskCar);
        controller->SetWord(DefTiming, 27307);            // 5 degrees
        controller->SetWord(DefLogReload, 400);            // 200 ms
        controller->SetWord(DefTeachMode, 0x0004);         // brake and backward
        frame = std::make_unique<kvtest::TestFrame>();
        probe.frame = frame.get();
        ASSERT_EQ(frame->OpenPort(device.SlavePath().c_str()), 1);
        ASSERT_TRUE(frame->Pump([&] {
            return frame->GetDeviceIdent().IsVantorSeries() || frame->GetDeviceIdent().IsVantorValue();
        }));
    }
    void TearDown() override
    {
        frame.reset();
        controller.reset();
        kv::SetUiServices(previous);
        ParamViewTest::TearDown();
    }

    // Command 32936: the sheet, whose page asks for a read at once.
    void OpenSheetAndRead()
    {
        page = frame->OpenSheet()->GetPage();
        QWidget* window = frame->sheet->GetWidget();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(frame->Pump([&] { return controller->Reads() == 1; }));
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(Status(), kv::LoadString(406));
    }
    // Ticks until no transfer runs and the page is unlocked again.
    bool WaitIdle(int timeoutMs = 20000)
    {
        return frame->Pump([&] { return Idle() && !IsVantorPageLocked(); }, timeoutMs);
    }
    static bool Idle()
    {
        const TransferStatus s = GetTransferStatus();
        return !s.readArmed && !s.readActive && !s.writePending && s.state != 2;
    }
    std::string Status() { return page->ControlAs<CVantorStatic>(IdStatus)->text().toStdString(); }
    void Click(int id) { QTest::mouseClick(static_cast<QPushButton*>(page->Control(id)), Qt::LeftButton); }
    int Boxes() { return probe.CountOf(kv::RecordingUiServices::Kind::MessageBox); }
    int Beeps() { return probe.CountOf(kv::RecordingUiServices::Kind::Beep); }

    RoundTripUi probe;
    kv::UiServices* previous = nullptr;
    kvsim::SimDevice device;
    std::unique_ptr<kvsim::SimController> controller;
    std::unique_ptr<kvtest::TestFrame> frame;
    CVantorPage* page = nullptr;
};

} // namespace

TEST_F(RoundTrip, ReadEditWriteAndReadBack)
{
    OpenSheetAndRead();
    EXPECT_EQ(controller->Reads(), 1);
    EXPECT_EQ(page->Edit(1115)->text(), "5.000");
    EXPECT_EQ(page->ControlAs<CVantorComboBox>(IdConfig)->currentText(), "car");
    EXPECT_EQ(page->ControlAs<CVantorComboBox>(IdTimebase)->currentText(), "200 ms");
    EXPECT_EQ(page->ControlAs<CVantorButton>(IdBackward)->isChecked(), true);
    EXPECT_DOUBLE_EQ(frame->GetParsers().timebaseSet.GetSeconds(), 0.2);
    Snapshot(frame->sheet->GetWidget(), "sheet-after-read");

    // A value typed and the edit left; then "Write".
    CVantorEdit* timing = page->Edit(1115);
    timing->setFocus();
    timing->selectAll();
    QTest::keyClick(timing, Qt::Key_Backspace);
    QTest::keyClicks(timing, "12,5");
    page->Control(IdRead)->setFocus();
    kv::ProcessMessages();
    EXPECT_EQ(timing->text(), "12.500");
    Click(IdWrite);
    EXPECT_TRUE(IsVantorPageLocked());
    EXPECT_EQ(Status(), kv::LoadString(408));
    CVantorBinData& image = *frame->Image();
    const std::string sent(reinterpret_cast<const char*>(image.GetImage()), 1024);
    ASSERT_TRUE(WaitIdle());

    // 'p' and the 1024 bytes of the image, then the read-back.
    EXPECT_EQ(controller->Writes(), 1);
    EXPECT_EQ(controller->Reads(), 2);
    const std::vector<unsigned char> memory = controller->Memory();
    EXPECT_EQ(std::string(memory.begin(), memory.begin() + 1024), sent);
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), image.GetImage()));
    EXPECT_TRUE(image.IsChecksumValid());
    EXPECT_EQ(image.GetRawValue(DefTiming), image.FromPhysical(image.GetDefinition(DefTiming), 12.5, false));
    EXPECT_EQ(image.GetRawValue(DefConfig), MaskCar);
    EXPECT_EQ(image.GetRawValue(DefTeachMode), 0x0004);   // both positions Auto, brake, backward
    EXPECT_EQ(image.GetRawValue(DefLogReload), 400);
    EXPECT_EQ(timing->text(), "12.500");
    EXPECT_EQ(Status(), kv::LoadString(406));
    EXPECT_EQ(Boxes(), 0);
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(RoundTrip, ControllerFaultsLeaveThePageAsItShouldBe)
{
    struct Case {
        const char* what;
        Fault fault;
        bool write;           // the fault hits the write, else the read
        const char* status;   // the status the page shows afterwards (string id as text)
        int boxes;
        int beeps;
        bool named;           // the controller name is still shown
    };
    const std::string ok = kv::LoadString(406);
    const std::string comm = kv::LoadString(420);
    const std::string damaged = kv::LoadString(418);
    const std::string connect = kv::LoadString(405);
    const Case cases[] = {
        {"wrong sum", Fault::WrongSum, true, connect.c_str(), 1, 1, false},
        {"silence after p", Fault::SilenceAfterWrite, true, comm.c_str(), 1, 1, true},
        {"silence after g", Fault::SilenceAfterRead, false, comm.c_str(), 0, 1, true},
        {"refused", Fault::Refuse, false, damaged.c_str(), 0, 1, true},
        {"pause in the data once", Fault::PauseInData, false, ok.c_str(), 0, 0, true},
        {"surplus bytes once", Fault::SurplusBytes, false, ok.c_str(), 0, 0, true},
    };
    OpenSheetAndRead();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        probe.Clear();
        probe.duringTick = 0;
        // A pause or surplus bytes once: the retry reads the memory.
        const bool once = c.fault == Fault::SurplusBytes || c.fault == Fault::PauseInData;
        controller->SetFault(c.fault, once ? 1 : -1);
        chosenModel.reset();
        Click(c.write ? IdWrite : IdRead);
        ASSERT_TRUE(frame->Pump([&] { return Idle(); }, 25000));
        kv::ProcessMessages(50);
        controller->SetFault(Fault::None);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(Boxes(), c.boxes);
        if (c.fault == Fault::SilenceAfterWrite && Boxes() == 1) {
            // Said where the user is looking, not only in the status text.
            EXPECT_EQ(probe.EventsOf(kv::RecordingUiServices::Kind::MessageBox)[0].text,
                      kv::LoadString(IDS_PAGE_NOT_WRITTEN) + "\n\n" + comm);
        }
        EXPECT_EQ(Beeps(), c.beeps);
        EXPECT_EQ(probe.duringTick, 0);
        EXPECT_FALSE(page->Control(IdProgress)->isVisible());
        EXPECT_EQ(!page->ControlAs<CVantorStatic>(IdName)->text().isEmpty(), c.named);
        EXPECT_EQ(IsVantorPageLocked(), !c.named);
        if (!c.named) {
            // The reset page asked for the model; the controller names itself again.
            EXPECT_GE(prompts, 1);
            frame->Identify("vantor-m-36.120 V2.00");
            page->Setup(nullptr);
        }
    }
}

TEST_F(RoundTrip, HangUpDuringAReadEndsWithACommunicationError)
{
    OpenSheetAndRead();
    controller->SetFault(Fault::SilenceAfterRead);
    Click(IdRead);
    ASSERT_TRUE(frame->Pump([&] { return GetTransferStatus().state == 3; }));
    device.HangUp();
    ASSERT_TRUE(frame->Pump([&] { return Idle(); }, 20000));
    kv::ProcessMessages(50);
    EXPECT_FALSE(frame->IsPortOpen());
    EXPECT_EQ(Status(), kv::LoadString(420));
    EXPECT_FALSE(IsVantorPageLocked());
    EXPECT_EQ(probe.duringTick, 0);
}

// The models that the device identification takes as its examples are
// models the program knows: each identifies as its model and becomes the
// current device of its class, and a controller among them is read and
// leaves the page unlocked. A controller missing from the model table is
// "not known" and would lock the page.
TEST_F(RoundTrip, EveryExampleModelIdentifiesAsItsClassAndAControllerUnlocksThePage)
{
    struct Row {
        const char* banner;
        int typeCode;   // of the identification
        const char* model;
        int kind;       // of the current device; -1: the device list keeps none
        bool controller;
    };
    const Row rows[] = {
        {"vantor-value-24.40e V1.05", 11, "van-val-24.40e", 11, true},
        {"vantor-m-36.120 V2.00", 12, "van-m-36.120", 12, true},
        {"vantor-xl-36.250 V2.01", 14, "van-xl-36.250", 14, true},
        {"zelmarkion 7.30-6", 16, "zelm 7.30-6", 16, false},
        {"zelmarkion 10.30-5", 16, "zelm10.30-5", 16, false},
        {"zelmarkion II-14.300 V1.00", 7, "zelm-14-300", 7, false},
        {"Dovrinak 3 V1.20", 10, "Dovrinak 3", 10, false},
        {"Terrune 08", 0, "Terrune 08", -1, false},
        {"ostel8 V1.2", 4, "ostel8", -1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.banner);
        if (r.controller)
            Connect(r.banner);
        else
            frame->Identify(r.banner);
        const CDeviceIdent& ident = frame->GetDeviceIdent();
        EXPECT_EQ(ident.GetTypeCode(), r.typeCode);
        EXPECT_EQ(ident.GetModelText(), r.model);
        const CDeviceBase* current = frame->GetDeviceList().GetCurrent();
        EXPECT_EQ(current ? current->GetKind() : -1, r.kind);
        if (!r.controller)
            continue;
        probe.Clear();
        ASSERT_NO_FATAL_FAILURE(OpenSheetAndRead());
        EXPECT_EQ(Boxes(), 0);
        EXPECT_FALSE(IsVantorPageLocked());
        EXPECT_EQ(page->ControlAs<CVantorStatic>(IdName)->text().toStdString(), r.banner);
        EXPECT_EQ(page->ControlAs<CVantorComboBox>(IdConfig)->currentText(), "car");
    }
}
