// Updates through the real engine chain on a pseudo-terminal, with a
// simulated boot loader at the other end: a container opened as a document
// whose view starts the update, the dialog's Next, the device identifying
// itself, every bank written; and the ways an update breaks off.
#include "ContainerViewFixture.h"

#include "ComPortListMonitor.h"
#include "SerComm.h"
#include "SimBootLoader.h"
#include "Strings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace {

using kvsim::BootFaults;
using kvsim::BootLoaderDevice;
using kvsim::BootRow;
using kvsim::SimBootLoader;
using kvtest::CrLf;
using kvtest::HexLine;
using kvtest::TestImage;
using Kind = kv::RecordingUiServices::Kind;

// The system's clock, with seconds that a test can move on.
struct AdvancingClock : CFirmwareClock
{
    int64_t offset = 0;
    int64_t Seconds() override { return CFirmwareClock::Seconds() + offset; }
};

std::string Banner(const char* file)
{
    return kvsim::LoadBanner(std::string(KV_TEST_DATA_DIR) + "/lines/banners/" + file);
}

std::string Bytes(const std::vector<unsigned char>& v)
{
    return std::string(v.begin(), v.end());
}

class SerialUpdate : public kvtest::ContainerViews
{
protected:
    void SetUp() override
    {
        ContainerViews::SetUp();
        WriteProfileInt("CommPort", "BeepOnConOrDisconnect", 0);
        engine->SetClock(&clock);
        frame->owner.SetClock(&clock);
        engine->SetPortMonitor(std::make_unique<CInjectedPortMonitor>());
        CMainCom::FirstTickDone = true;
        ASSERT_EQ(engine->Start(frame.get(), 10), 0);
    }
    void TearDown() override
    {
        engine->SetClock(nullptr);
        engine->ClosePort();
        ContainerViews::TearDown();
    }

    // Opens the device's port; the connection's identification request is
    // not part of an update's bytes.
    void Attach(SimBootLoader& sim)
    {
        ASSERT_TRUE(sim.IsValid());
        ASSERT_TRUE(engine->OpenPort(sim.SlavePath().c_str()));
        ASSERT_TRUE(sim.WaitFor([](const BootLoaderDevice& d) { return !d.ProgramBytes().empty(); }, 3000));
        m_requestBytes = 1;
    }
    bool Until(const std::function<bool()>& pred, int timeoutMs = 10000)
    {
        return kv::ProcessMessagesUntil(pred, timeoutMs);
    }
    bool AtState(int state, int timeoutMs = 10000)
    {
        return Until([&] { return engine->GetBootState() == state; }, timeoutMs);
    }
    CFirmwareUpdateDlg* Dialog() { return frame->owner.GetDialog(); }
    void Press(int button)
    {
        ASSERT_NE(Dialog(), nullptr);
        static_cast<QPushButton*>(Dialog()->Control(button))->click();
    }
    // The dialog's Next once the instructions show.
    void Next()
    {
        ASSERT_TRUE(AtState(2));
        ASSERT_TRUE(Until([&] { return Dialog() != nullptr; }));
        Press(CFirmwareUpdateDlg::IDC_PROCEED);
        ASSERT_TRUE(Until([&] { return engine->GetBootState() >= 3; }));
    }
    // Close after the end: the engine and the frame are idle again.
    void CloseAndExpectIdle()
    {
        ASSERT_TRUE(AtState(31));
        Press(CFirmwareUpdateDlg::IDC_CLOSE);
        ASSERT_TRUE(Until([&] { return engine->GetBootState() == 0 && Dialog() == nullptr; }));
        EXPECT_EQ(engine->GetFirmwarePath(), "");
        EXPECT_EQ(engine->GetLoadedImage(), nullptr);
        EXPECT_EQ(engine->GetTotals().bytes + engine->GetTotals().pages + engine->GetTotals().lines, 0);
        EXPECT_EQ(engine->GetSent().bytes + engine->GetSent().pages + engine->GetSent().lines, 0);
        EXPECT_EQ(engine->IsBusy(), 0);
    }
    // Waits (running the frame) until the device has taken 'E' `ends` times.
    bool DeviceEnded(const SimBootLoader& sim, int ends = 1)
    {
        return Until([&] {
            int n = 0;
            sim.Inspect([&](const BootLoaderDevice& d) { n = d.EndCount(); });
            return n >= ends;
        });
    }
    std::vector<UINT> Beeps()
    {
        std::vector<UINT> beeps;
        for (const auto& e : kvtest::Ui().EventsOf(Kind::Beep))
            beeps.push_back(e.type);
        return beeps;
    }
    // What the update sent the device.
    // An image for the balancer (row 0) written into sim: the command's path,
    // Next, the device powered; waits for the end.
    void ImageUpdate(SimBootLoader& sim, const std::string& path)
    {
        Attach(sim);
        engine->SetTargetId(0);
        engine->SetFirmwarePath(path);
        Next();
        ASSERT_TRUE(AtState(4));
        sim.PowerOn();
    }
    void ExpectFlashed(const SimBootLoader& sim, const std::string& image)
    {
        ASSERT_TRUE(AtState(31, 30000));
        EXPECT_TRUE(DeviceEnded(sim));
        sim.Inspect([&](const BootLoaderDevice& d) {
            EXPECT_EQ(Bytes(d.Flash(0)), image);
            EXPECT_EQ(d.EndCount(), 1);
        });
    }
    std::string ProgramBytes(const SimBootLoader& sim)
    {
        std::string bytes;
        sim.Inspect([&](const BootLoaderDevice& d) { bytes = d.ProgramBytes(); });
        return bytes.substr(std::min(bytes.size(), m_requestBytes));
    }

    AdvancingClock clock;
    std::size_t m_requestBytes = 0;
};

TEST_F(SerialUpdate, AChargerContainerWithItsDisplay)
{
    std::string banks[4];
    for (int b = 0; b < 4; ++b)
        banks[b] = TestImage(68 * (b + 2), b + 1);
    const std::string display = TestImage(204, 9);
    const std::string path = WriteFile(
        "charger.zmx", CrLf({"* V2.50", "* zelmarkion 7.30-6", "* zelmdisplay V3", "", HexLine(banks[0]),
                             HexLine(banks[1]), HexLine(banks[2]), HexLine(banks[3]), "", HexLine(display)}));
    SimBootLoader sim(BootRow::ZelmarkWithDisplay(), {}, Banner("zelmark.txt"));
    Attach(sim);

    CDocument* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(engine->GetFirmwarePath(), path);
    Next();
    // The charger is connected to its supply: it says who it is, then its boot loader answers.
    sim.PowerOn();
    ASSERT_TRUE(AtState(31, 30000));
    EXPECT_TRUE(DeviceEnded(sim));
    EXPECT_EQ(frame->status.back(), "Update successful");
    sim.Inspect([&](const BootLoaderDevice& d) {
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(Bytes(d.Flash(b)), banks[b]) << b;
        EXPECT_EQ(Bytes(d.Flash(BootLoaderDevice::kDisplay)), display);
        EXPECT_EQ(d.EndCount(), 1);
    });
    const std::string sent = ProgramBytes(sim);
    EXPECT_EQ(sent.back(), 'E');
    EXPECT_EQ(Beeps().back(), UINT(MB_ICONASTERISK));
    // The dialog shows the end: counters equal, "Close".
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->CloseButtonText(), "Close");
    EXPECT_EQ(Dialog()->CounterText(2, 2), "204");
    SaveShot(Dialog(), "dialog-after-update");
    CloseAndExpectIdle();
}

TEST_F(SerialUpdate, AControllerContainerWokenByItsCharacter)
{
    const std::string image = TestImage(68 * 6, 4);
    const std::string path =
        WriteFile("controller.m", CrLf({"* V2.50", "* vantor-m-24.120", "", HexLine(image)}));
    SimBootLoader sim(BootRow::FromTable(12), {}, Banner("vantor-m-24.txt"));
    Attach(sim);
    ASSERT_NE(Open(path), nullptr);
    Next();
    ASSERT_TRUE(AtState(31, 30000));
    EXPECT_TRUE(DeviceEnded(sim));
    EXPECT_EQ(frame->infos.back(), bootloader::SuccessVantorText(0));
    sim.Inspect([&](const BootLoaderDevice& d) {
        EXPECT_EQ(Bytes(d.Flash(0)), image);
        EXPECT_EQ(d.EndCount(), 1);
    });
    CloseAndExpectIdle();
}

TEST_F(SerialUpdate, AnImageFileForTheBalancer)
{
    const std::string image = TestImage(68 * 8, 7);
    SimBootLoader sim(BootRow::FromTable(0));
    ImageUpdate(sim, WriteFile("QBAL01.PSD", image));
    ExpectFlashed(sim, image);
    CloseAndExpectIdle();
}

// A successful update ends with the bar full and its text at 100 %, also for
// sizes whose hundredth is no whole number of bytes (272 bytes: 2.72 a step).
TEST_F(SerialUpdate, TheBarEndsFullAfterASuccessfulUpdate)
{
    for (const int records : {4, 5}) {
        const int bytes = 68 * records;
        SCOPED_TRACE(bytes);
        const std::string image = TestImage(bytes, records);
        SimBootLoader sim(BootRow::FromTable(0));
        ImageUpdate(sim, WriteFile("QBAL0" + std::to_string(records) + ".PSD", image));
        ExpectFlashed(sim, image);
        ASSERT_NE(Dialog(), nullptr);
        auto* bar = static_cast<QProgressBar*>(Dialog()->Control(CFirmwareUpdateDlg::IDC_PROGRESS));
        EXPECT_EQ(bar->value(), bar->maximum());
        const auto* written = static_cast<QLabel*>(Dialog()->Control(CFirmwareUpdateDlg::IDC_WRITTEN));
        EXPECT_EQ(written->text().toStdString(), std::to_string(bytes) + " Byte's from " + std::to_string(bytes) +
                                                     " written (100%)");
        SaveShot(Dialog(), "dialog-bar-at-the-end-" + std::to_string(bytes));
        CloseAndExpectIdle();
        engine->ClosePort();
    }
}

// Each interruption ends with its status and the error sound; the device was
// told the records so far and never 'E'; after Close the next update works.
TEST_F(SerialUpdate, InterruptionsAndTheUpdateAfterThem)
{
    struct Case
    {
        const char* what;
        BootFaults faults;
        std::string status;  // empty: the info box says the program aborted
        int recordsSeen;
    };
    BootFaults hangUp;
    hangUp.hangUpAtRecord = 6;
    BootFaults wrong;
    wrong.wrongByteAtRecord = 3;
    BootFaults silent;
    silent.silentFromRecord = 5;
    const Case cases[] = {
        {"hang-up mid-transfer", hangUp, "", 6},
        {"a wrong answer", wrong, "Wrong Byte", 3},
        {"no answer (the clock moves on)", silent, "Time Out", 5},
    };
    const std::string image = TestImage(68 * 4, 3);
    const std::string path = WriteFile("QBAL02.PSD", image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::Ui().Clear();
        frame->infos.clear();
        frame->status.clear();
        SimBootLoader sim(BootRow::FromTable(0), c.faults);
        ImageUpdate(sim, path);
        ASSERT_TRUE(Until([&] {
            int records = 0;
            sim.Inspect([&](const BootLoaderDevice& d) { records = d.RecordsReceived(); });
            return records >= c.recordsSeen;
        }));
        if (c.faults.silentFromRecord) {
            ASSERT_TRUE(AtState(19));
            clock.offset += 10;
        }
        ASSERT_TRUE(AtState(31, 15000));
        const std::string aborted = kv::LoadString(IDS_FW_ABORTED);
        if (c.status.empty())
            EXPECT_EQ(frame->infos.back().substr(0, aborted.size()), aborted);
        else
            EXPECT_EQ(frame->status.back(), c.status);
        // Only a device that went away is said to have gone.
        EXPECT_EQ(frame->infos.back().find("connection to the device was lost") != std::string::npos,
                  c.faults.hangUpAtRecord != 0)
            << frame->infos.back();
        EXPECT_EQ(Beeps().back(), UINT(MB_ICONHAND));
        const std::string sent = ProgramBytes(sim);
        // The start command, 'P' and the records so far: nothing after them, no 'E'.
        const std::size_t records = static_cast<std::size_t>(c.recordsSeen);
        std::string expected = "P" + image.substr(0, 68) + "P" + image.substr(68, 68);
        expected = expected.substr(0, records * 17 + (records > 4 ? 2 : 1));
        EXPECT_EQ(sent.substr(17), expected);
        sim.Inspect([](const BootLoaderDevice& d) { EXPECT_EQ(d.EndCount(), 0); });
        CloseAndExpectIdle();
        engine->ClosePort();
    }

    // The following update succeeds.
    SimBootLoader sim(BootRow::FromTable(0));
    ImageUpdate(sim, path);
    ExpectFlashed(sim, image);
    CloseAndExpectIdle();
}

TEST_F(SerialUpdate, CancelWhileWaitingForTheDevice)
{
    const std::string path = WriteFile("QBAL03.PSD", TestImage(68, 1));
    SimBootLoader sim(BootRow::FromTable(0));
    Attach(sim);
    engine->SetTargetId(0);
    engine->SetFirmwarePath(path);
    Next();
    ASSERT_TRUE(AtState(4));
    // Escape: only the message; the dialog stays until the engine has reset.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Dialog(), &escape);
    ASSERT_TRUE(AtState(31));
    EXPECT_NE(Dialog(), nullptr);
    EXPECT_EQ(frame->infos.back(), kv::LoadString(IDS_FW_ABORTED));
    CloseAndExpectIdle();
    EXPECT_EQ(ProgramBytes(sim), "");
}

// The device goes away in the middle of the update (its adapter pulled, its
// line hung up): the dialog says that the connection was lost and that the
// firmware in the device is now incomplete, so the update must be repeated,
// beside what it said before. The device comes back behind the same link
// (another pseudo-terminal under the name the program knows); Start Update
// with the port closed shows "Not Connected", and Next connects as Connect
// would and the update goes on. With no device behind the link, Next says
// why it cannot go on instead of looking as if it did.
TEST_F(SerialUpdate, ADeviceThatLeavesMidUpdateIsToldAndNextConnectsOnceItIsBack)
{
    const std::string image = TestImage(68 * 50, 4);
    const std::string path = WriteFile("controller.m", CrLf({"* V2.50", "* vantor-m-24.120", "", HexLine(image)}));
    const std::string link = folder + "/usb-Korvath_USB_Link-if00-port0";
    auto linkTo = [&](const std::string& target) {
        std::filesystem::remove(link);
        std::filesystem::create_symlink(target, link);
    };

    BootFaults hangUp;
    hangUp.hangUpAtRecord = 30;
    auto first = std::make_unique<SimBootLoader>(BootRow::FromTable(12), hangUp, Banner("vantor-m-24.txt"));
    ASSERT_TRUE(first->IsValid());
    linkTo(first->SlavePath());
    // The port of the profile, as the user chose it: the link.
    engine->GetSerComm()->SetPortName(link);
    engine->GetSerComm()->SetPortNumber(1);
    ASSERT_TRUE(engine->OpenPort(link.c_str()));
    CDocument* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    Next();
    ASSERT_TRUE(AtState(31, 30000));
    EXPECT_FALSE(engine->IsPortOpen());
    ASSERT_NE(Dialog(), nullptr);
    const std::string info = Dialog()->InfoText();
    const std::string note = "The connection to the device was lost (port " + link + ") after " +
                             std::to_string(engine->GetSent().bytes) + " of 3400 bytes: the firmware in the device "
                             "is incomplete, and the device may not start until the update has been repeated.\n"
                             "Connect the device again and repeat the update.";
    EXPECT_EQ(info, kv::LoadString(IDS_FW_ABORTED) + "\n\n" + note);
    EXPECT_EQ(Dialog()->MarkedText(), QString::fromStdString(note).replace('\n', QChar(0x2029)).toStdString());
    // The written bytes as far as they went, whatever updates were left out.
    const int sent = engine->GetSent().bytes;
    EXPECT_GT(sent, 0);
    const auto* written = static_cast<QLabel*>(Dialog()->Control(CFirmwareUpdateDlg::IDC_WRITTEN));
    EXPECT_EQ(written->text().toStdString(), std::to_string(sent) + " Byte's from 3400 written (" +
                                                 std::to_string(sent * 100 / 3400) + "%)");
    EXPECT_EQ(Beeps().back(), UINT(MB_ICONHAND));
    SaveShot(Dialog(), "dialog-device-gone");
    CloseAndExpectIdle();
    first.reset();

    // Start Update with the port closed; Next with nothing behind the link.
    std::filesystem::remove(link);
    ASSERT_TRUE(ViewOf<CVantorMFormView>(doc)->StartUpdate(0));
    ASSERT_TRUE(AtState(2));
    ASSERT_TRUE(Until([&] { return Dialog() != nullptr; }));
    EXPECT_EQ(frame->status.back(), kv::LoadString(IDS_FW_NOT_CONNECTED));
    kvtest::Ui().Clear();
    engine->reports.clear();
    Press(CFirmwareUpdateDlg::IDC_PROCEED);
    kv::ProcessMessages();
    EXPECT_EQ(Beeps(), std::vector<UINT>{UINT(MB_ICONHAND)});
    ASSERT_EQ(engine->reports.size(), 1u);
    EXPECT_EQ(engine->reports[0].first, "Not Connected\n\nThe port " + link + " could not be opened (" +
                                            std::strerror(ENOENT) +
                                            ").\nConnect the device to the PC, then click \"Next\" again.");
    EXPECT_EQ(engine->GetBootState(), 2);
    EXPECT_FALSE(engine->IsGoSet());

    // The device back behind the link: Next connects and the update runs.
    SimBootLoader second(BootRow::FromTable(12), {}, Banner("vantor-m-24.txt"));
    ASSERT_TRUE(second.IsValid());
    linkTo(second.SlavePath());
    engine->reports.clear();
    Press(CFirmwareUpdateDlg::IDC_PROCEED);
    ASSERT_TRUE(Until([&] { return engine->GetBootState() >= 3; }));
    EXPECT_TRUE(engine->IsPortOpen());
    EXPECT_TRUE(engine->reports.empty());
    ASSERT_TRUE(AtState(31, 30000));
    EXPECT_TRUE(DeviceEnded(second));
    second.Inspect([&](const BootLoaderDevice& d) { EXPECT_EQ(Bytes(d.Flash(0)), image); });
    EXPECT_EQ(frame->infos.back(), bootloader::SuccessVantorText(0));
    CloseAndExpectIdle();
}

} // namespace
