// A device that changes under the running engine: another device comes up on
// the port whose device has a pack open, or the same device comes back after
// a hang-up. Records of another device never go into the open pack (it ends,
// and a pack of its own opens); the same device's go on in it.
#include "EngineFixture.h"
#include "SimCharger.h"
#include "SimDevice.h"
#include "TestSupport.h"

#include "DeviceIdent.h"
#include "PackContinuity.h"
#include "ProgramVariant.h"
#include "SerFifo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using kvtest::TestEngine;

// Named, as the test sources may share one unit.
namespace swaptest {

template <class Pred>
bool Pump(TestEngine& engine, Pred done, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        engine.OnTimer();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

int Records(TestEngine& engine, int n)
{
    CTessarinDoc* doc = engine.GetPackDoc(n);
    return doc ? doc->GetRecordCount() : -1;
}

using Values = std::vector<std::vector<int32_t>>;

Values ValuesOf(const CTessarinDoc& doc)
{
    Values out;
    for (int i = 0; i < doc.GetRecordCount(); ++i) {
        const CAkkuDataRef r = doc.GetRecord(i);
        out.emplace_back(r->GetValues(), r->GetValues() + r->GetLength() / 4);
    }
    return out;
}

double Capacity(const CTessarinDoc& doc)
{
    return doc.GetRecord(doc.GetRecordCount() - 1)->GetRow().col[CAkkuDataClw::ColC];
}

// The by-id name of the cable: it leads to whichever device is plugged in.
struct Cable
{
    std::string name;
    explicit Cable(const std::string& folder) : name(folder + "/usb-Korvath_Cable-if00-port0") {}
    void Plug(const kvsim::SimDevice& device)
    {
        std::error_code ec;
        fs::remove(name, ec);
        fs::create_symlink(device.SlavePath(), name);
    }
};

// A balancer of 14 cells that has charged for four minutes.
std::string BalancerCharge(int firstTick, int count)
{
    std::string s;
    for (const kvsim::ChargerSample& sample : kvsim::ChargeRun(1, count, 14, firstTick))
        s += kvsim::BalancerLines(sample);
    return s;
}

// A charger that has been charging output 1 (7 cells) for 333 minutes: no
// "Akku_dran", no header, its ticks far beyond the balancer's.
std::vector<std::string> MidChargeLines(int count)
{
    std::vector<std::string> lines;
    for (kvsim::ChargerSample s : kvsim::ChargeRun(1, count, 7, 19981)) {
        s.milliamps = 2500;
        lines.push_back(kvsim::DataLine(s));
    }
    return lines;
}

// A data line as the dispatcher gets it, without its line end.
std::string Line(const kvsim::ChargerSample& s)
{
    const std::string l = kvsim::DataLine(s);
    return l.substr(0, l.size() - 2);
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l;
    return s;
}

struct DeviceSwap : ::testing::Test
{
    kv::ScopedRecordingUi ui;
    std::string folder = kvtest::TempPath("swap").toStdString();
    Cable cable{folder};

    void SetUp() override { fs::create_directories(folder); }
};

// The user's path: a balancer records into pack 1 and hangs up; a charger
// that is already charging comes up on the same by-id name, Connect. The
// balancer's pack keeps its own records and capacity and ends; the charger's
// records make a pack of their own, the same as if the charger had been the
// only device. Whether the charger's identification or its data come first.
TEST_F(DeviceSwap, AChargerOnTheBalancersCableGetsAPackOfItsOwn)
{
    for (const bool identificationFirst : {true, false}) {
        SCOPED_TRACE(identificationFirst ? "identification first" : "data first");
        TestEngine engine;
        engine.SelectCharger();
        auto balancer = std::make_unique<kvsim::SimDevice>();
        ASSERT_TRUE(balancer->IsValid());
        cable.Plug(*balancer);
        ASSERT_EQ(engine.OpenPort(cable.name.c_str()), 1);
        balancer->Send(kvsim::BalancerBanner(14) + BalancerCharge(211, 30) + "1:00241:518"); // cut off
        ASSERT_TRUE(Pump(engine, [&] { return Records(engine, 1) == 30; }));
        CTessarinDoc* balancerPack = engine.GetPackDoc(1);
        EXPECT_EQ(engine.GetDeviceIdent().GetModelText(), "Terrune 14");
        const Values balancerValues = ValuesOf(*balancerPack);
        const double balancerCapacity = Capacity(*balancerPack);
        balancer->HangUp();
        ASSERT_TRUE(Pump(engine, [&] { return !engine.IsPortOpen(); }));

        kvsim::SimDevice charger;
        ASSERT_TRUE(charger.IsValid());
        cable.Plug(charger);
        ASSERT_EQ(engine.OpenPort(cable.name.c_str()), 1); // Connect
        EXPECT_EQ(charger.WaitForBytes(1, 5000), "S") << "the device is asked who it is";
        const std::vector<std::string> lines = MidChargeLines(20);
        auto identified = [&] { return engine.GetDeviceIdent().GetModelText() == "zelm 7.30-6"; };
        auto recorded = [&] { return engine.GetCurrentRow(0).col[CAkkuDataClw::ColTicks] == 20000; };
        const std::string identification = kvsim::ChargerIdentification("7.30-6", "2.10");
        if (identificationFirst) {
            charger.Send(identification);
            ASSERT_TRUE(Pump(engine, identified));
            charger.Send(Joined(lines));
            ASSERT_TRUE(Pump(engine, recorded));
        } else {
            charger.Send(Joined(lines));
            ASSERT_TRUE(Pump(engine, recorded));
            charger.Send(identification);
            ASSERT_TRUE(Pump(engine, identified));
        }

        ASSERT_NE(engine.GetPackDoc(1), balancerPack);
        EXPECT_EQ(ValuesOf(*balancerPack), balancerValues) << "the balancer's pack holds its own records only";
        EXPECT_EQ(Capacity(*balancerPack), balancerCapacity) << "nothing integrated over the time between the devices";
        EXPECT_TRUE(balancerPack->IsFinished());
        const std::string status = kvtest::HeaderText(balancerPack);
        EXPECT_NE(status.find("t[min]:4:00"), std::string::npos) << status;

        // The charger alone, recorded by an engine that never saw the balancer.
        TestEngine alone;
        alone.SelectCharger();
        for (const std::string& l : lines)
            alone.Live(l.substr(0, l.size() - 2));
        ASSERT_NE(engine.GetPackDoc(1), nullptr);
        const CTessarinDoc& chargerPack = *engine.GetPackDoc(1);
        EXPECT_EQ(ValuesOf(chargerPack), ValuesOf(*alone.GetPackDoc(1)));
        EXPECT_EQ(Capacity(chargerPack), Capacity(*alone.GetPackDoc(1)));
        // The info pane's row goes with the charger's pack.
        for (int col : {CAkkuDataClw::ColC, CAkkuDataClw::ColE})
            EXPECT_EQ(engine.GetCurrentRow(0).col[col], alone.GetCurrentRow(0).col[col]) << col;
        EXPECT_EQ(engine.created[0], 2);
    }
}

// The same balancer back on its cable after a hang-up that cut a pair in
// two, a few seconds of its charge lost: its records go on in its pack, each
// with its 14 cells.
TEST_F(DeviceSwap, TheSameBalancerBackOnItsCableGoesOnInItsPack)
{
    TestEngine engine;
    engine.SelectCharger();
    const auto run = kvsim::ChargeRun(1, 40, 14, 211);
    auto first = std::make_unique<kvsim::SimDevice>();
    ASSERT_TRUE(first->IsValid());
    cable.Plug(*first);
    ASSERT_EQ(engine.OpenPort(cable.name.c_str()), 1);
    std::string before = kvsim::BalancerBanner(14);
    for (int i = 0; i < 20; ++i)
        before += kvsim::BalancerLines(run[std::size_t(i)]);
    const std::string cut = kvsim::BalancerLines(run[20]);
    before += cut.substr(0, cut.find("\r\n") + 2); // the output-1 line of a pair only
    first->Send(before);
    ASSERT_TRUE(Pump(engine, [&] { return engine.host.terminal.size() == before.size() && Records(engine, 1) == 20; }));
    CTessarinDoc* pack = engine.GetPackDoc(1);
    first->HangUp();
    ASSERT_TRUE(Pump(engine, [&] { return !engine.IsPortOpen(); }));

    kvsim::SimDevice again;
    ASSERT_TRUE(again.IsValid());
    cable.Plug(again);
    ASSERT_EQ(engine.OpenPort(cable.name.c_str()), 1);
    again.Send(kvsim::BalancerBanner(14)); // as it answers the identification request
    ASSERT_TRUE(Pump(engine, [&] { return engine.GetDeviceIdent().GetModelText() == "Terrune 14"; }));
    std::string after;
    for (int i = 23; i < 40; ++i)
        after += kvsim::BalancerLines(run[std::size_t(i)]);
    again.Send(after);
    ASSERT_TRUE(Pump(engine, [&] { return engine.GetCurrentRow(0).col[CAkkuDataClw::ColTicks] == 250; }));

    EXPECT_EQ(engine.GetPackDoc(1), pack);
    EXPECT_EQ(engine.created[0], 1);
    ASSERT_EQ(pack->GetRecordCount(), 37);
    for (int i = 0; i < pack->GetRecordCount(); ++i)
        EXPECT_EQ(pack->GetRecord(i)->GetCellCount(), 14) << i;
    EXPECT_EQ(engine.GetPackDoc(2), nullptr) << "no output-2 line went alone";
}

// What the first record after a connection ended tells, by its time alone
// (no identification): the clock is moved by the time the port was away.
// Its cells tell nothing: the same charger sends them or not as its balancer
// lead is plugged in.
namespace clock {
double now = 1000.0;
double Read() { return now; }
// The machine's clock again when the test ends, however it ends.
struct Moved
{
    Moved() { PackContinuity::SetClock(&Read); }
    ~Moved() { PackContinuity::SetClock(nullptr); }
};
} // namespace clock

TEST_F(DeviceSwap, TheFirstRecordAfterAReconnectMustGoOnFromThePack)
{
    struct Case
    {
        const char* what;
        double away;   // seconds between the last record and the next
        int ticks;     // of the next record
        int cells;     // of the next record
        bool samePack;
    };
    const Case cases[] = {
        {"the same charger a moment later", 5, 114, 7, true},
        {"the same charger after ten minutes away", 600, 709, 7, true},
        {"a charger far ahead of the clock", 30, 19981, 7, false},
        {"the same charger, its line now of 14 cell values", 5, 114, 14, true},
        {"the same charger, its balancer lead pulled", 5, 114, 0, true},
        {"its time gone back", 5, 50, 7, false},
        {"its time gone back, without cells", 5, 50, 0, false},
    };
    const clock::Moved moved;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine engine;
        engine.SelectCharger();
        for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 10, 7, 100))
            engine.Live(Line(s));
        CTessarinDoc* pack = engine.GetPackDoc(1);
        ASSERT_NE(pack, nullptr);
        engine.ConnectionEnded();
        clock::now += c.away;
        engine.Live(Line(kvsim::ChargeRun(1, 1, c.cells, c.ticks)[0]));
        if (c.samePack) {
            EXPECT_EQ(engine.GetPackDoc(1), pack);
            EXPECT_EQ(pack->GetRecordCount(), 11);
        } else {
            EXPECT_NE(engine.GetPackDoc(1), pack);
            EXPECT_EQ(pack->GetRecordCount(), 10);
            EXPECT_TRUE(pack->IsFinished());
            ASSERT_NE(engine.GetPackDoc(1), nullptr);
            EXPECT_EQ(engine.GetPackDoc(1)->GetRecordCount(), 1);
        }
        // The device's next sample goes on in the pack that took the last.
        CTessarinDoc* current = engine.GetPackDoc(1);
        const int held = current->GetRecordCount();
        clock::now += 1;
        engine.Live(Line(kvsim::ChargeRun(1, 1, c.cells, c.ticks + 1)[0]));
        EXPECT_EQ(engine.GetPackDoc(1), current);
        EXPECT_EQ(current->GetRecordCount(), held + 1);
        EXPECT_EQ(engine.created[0], c.samePack ? 1 : 2);
    }
}

// An identification of another device (another kind, model or version) ends
// the open packs, also while the port stays open (a device swapped on a
// serial cable announces itself); the same device identified again does not.
TEST_F(DeviceSwap, AnIdentificationOfAnotherDeviceEndsThePacks)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> lines;
        bool samePack;
    };
    const Case cases[] = {
        {"the same charger again", {"* zelmarkion 7.30-6", "* Softwareversion = 2.10"}, true},
        {"another model", {"* zelmarkion 10.30-5"}, false},
        {"another version", {"* zelmarkion 7.30-6", "* Softwareversion = 2.20"}, false},
        {"a balancer", {"* HHHHHHHHHH", "* Korvath Elektronik GmbH", "* Terrune 14"}, false},
        {"a controller", {"* vantor-m-36.120 V2.00"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine engine;
        engine.SelectCharger();
        engine.Live("* zelmarkion 7.30-6");
        const auto run = kvsim::ChargeRun(3, 20, 0, 100);
        for (int i = 0; i < 5; ++i)
            engine.Live(Line(run[std::size_t(i)]));
        // The version is told after the first records: it is the pack's device's.
        engine.Live("* Softwareversion = 2.10");
        for (int i = 5; i < 10; ++i)
            engine.Live(Line(run[std::size_t(i)]));
        CTessarinDoc* pack = engine.GetPackDoc(3);
        ASSERT_NE(pack, nullptr);
        for (const std::string& l : c.lines)
            engine.Live(l);
        EXPECT_EQ(engine.GetPackDoc(3) == pack, c.samePack);
        EXPECT_EQ(pack->IsFinished() != 0, !c.samePack);
        engine.Live(Line(run[10]));
        EXPECT_EQ(pack->GetRecordCount(), c.samePack ? 11 : 10);
        EXPECT_EQ(engine.created[2], c.samePack ? 1 : 2);
        // A replayed identification is not the attached device's.
        engine.Replayed("* zelmarkion 6.36-8");
        EXPECT_NE(engine.GetPackDoc(3), nullptr);
    }
}

// Without the automatic window the pack ends too, with the records of the
// device that went; the other device's records open nothing by themselves.
TEST_F(DeviceSwap, WithoutTheAutomaticWindowThePackEndsAndKeepsItsRecords)
{
    TestEngine engine;
    engine.SelectCharger();
    // The setting is kept in the profile: later tests of this program expect it on.
    struct AutoWindowOff
    {
        TestEngine& engine;
        explicit AutoWindowOff(TestEngine& e) : engine(e) { engine.SetAutoWindow(0, 0); }
        ~AutoWindowOff() { engine.SetAutoWindow(0, 1); }
    } off(engine);
    // The user's Pack-Online command: a pack for output 1 while the device sends.
    LiveLineFlag = 1;
    engine.StartNewPack(1);
    LiveLineFlag = 0;
    CTessarinDoc* pack = engine.GetPackDoc(1);
    ASSERT_NE(pack, nullptr);
    for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 10, 7, 100))
        engine.Live(Line(s));
    ASSERT_EQ(pack->GetRecordCount(), 10);
    engine.ConnectionEnded();
    engine.Live(Line(kvsim::ChargeRun(1, 1, 7, 19981)[0]));
    EXPECT_EQ(pack->GetRecordCount(), 10);
    EXPECT_TRUE(pack->IsFinished());
    EXPECT_EQ(engine.GetPackDoc(1), nullptr);
    EXPECT_EQ(engine.GetCurrentRow(0).col[CAkkuDataClw::ColTicks], 19981) << "the panes show the device that sends";
}

// The user's path without a reconnect: the USB adapter stays plugged in, so
// the port never closes; at the far end of its cable the balancer is
// unplugged and a charger that is already charging is plugged in. The charger
// sends on its three outputs (7 cells on output 1), no status or header
// line, and tells who it is only when asked. The balancer's pack keeps its
// own records and ends; the charger's records make packs of their own, as if
// it had been the only device; the program names the charger, not the
// balancer, and the charger's identification ends none of its packs.
TEST_F(DeviceSwap, AChargerPluggedInAtTheFarEndOfTheAdapterGetsPacksOfItsOwn)
{
    TestEngine engine;
    engine.SelectCharger();
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    ASSERT_EQ(engine.OpenPort(device.SlavePath().c_str()), 1);
    EXPECT_EQ(device.WaitForBytes(1, 5000), "S");
    device.ClearReceived();
    device.Send(kvsim::BalancerBanner(14) + BalancerCharge(1, 60));
    ASSERT_TRUE(Pump(engine, [&] { return Records(engine, 1) == 60; }));
    CTessarinDoc* balancerPack = engine.GetPackDoc(1);
    EXPECT_EQ(engine.GetDeviceIdent().GetModelText(), "Terrune 14");
    const Values balancerValues = ValuesOf(*balancerPack);
    const double balancerCapacity = Capacity(*balancerPack);

    device.SetResponder([](unsigned char c) {
        return c == 'S' ? kvsim::ChargerIdentification("7.30-6", "2.10") : std::string();
    });
    const auto out1 = kvsim::ChargeRun(1, 30, 7, 5000), out2 = kvsim::ChargeRun(2, 30, 0, 5000),
               out3 = kvsim::ChargeRun(3, 30, 7, 5000);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < out1.size(); ++i)
        for (const kvsim::ChargerSample* s : {&out1[i], &out2[i], &out3[i]})
            lines.push_back(Line(*s));
    // Line by line, as a device sends: its answer comes between two lines.
    for (const std::string& l : lines)
        device.Send(l + "\r\n");
    ASSERT_TRUE(Pump(engine, [&] {
        return engine.GetCurrentRow(2).col[CAkkuDataClw::ColTicks] == 5029 &&
               engine.GetDeviceIdent().GetModelText() == "zelm 7.30-6";
    })) << engine.GetDeviceIdent().GetModelText();
    EXPECT_EQ(device.ReceivedText(), "S") << "the device that sends is asked who it is, once";

    ASSERT_NE(engine.GetPackDoc(1), balancerPack);
    EXPECT_EQ(ValuesOf(*balancerPack), balancerValues) << "the balancer's pack holds its own records only";
    EXPECT_EQ(Capacity(*balancerPack), balancerCapacity);
    EXPECT_TRUE(balancerPack->IsFinished());
    // The charger alone, recorded by an engine that never saw the balancer.
    TestEngine alone;
    alone.SelectCharger();
    for (const std::string& l : lines)
        alone.Live(l);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(engine.GetPackDoc(n), nullptr);
        EXPECT_EQ(ValuesOf(*engine.GetPackDoc(n)), ValuesOf(*alone.GetPackDoc(n)));
        EXPECT_EQ(Capacity(*engine.GetPackDoc(n)), Capacity(*alone.GetPackDoc(n)));
        EXPECT_FALSE(engine.GetPackDoc(n)->IsFinished());
    }
    EXPECT_EQ(engine.created[0], 2);
    EXPECT_EQ(engine.created[1], 1);
    EXPECT_EQ(engine.created[2], 1);
    // Told again, the charger's identification is its packs' own.
    device.Send(kvsim::ChargerIdentification("7.30-6", "2.10") + kvsim::DataLine(kvsim::ChargeRun(3, 1, 7, 5030)[0]));
    ASSERT_TRUE(Pump(engine, [&] { return engine.GetCurrentRow(2).col[CAkkuDataClw::ColTicks] == 5030; }));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(engine.created[n - 1], n == 1 ? 2 : 1) << n;
}

// Another device at the far end of the adapter: the program forgets the
// device that went and asks who sends now. Its answer comes between its data
// lines; each of its lines is identification, whatever its length: it names
// the device and goes into none of the packs the device's records opened
// (no header text, no pack ended or begun). A device that does not answer
// stays unnamed, its packs going on all the same.
TEST_F(DeviceSwap, TheAnswerOfADeviceAskedMidChargeNamesItAndGoesIntoNoPack)
{
    struct Case
    {
        const char* what;
        std::string answer;
        const char* model;
    };
    const Case cases[] = {
        {"a first-generation charger", kvsim::ChargerIdentification("10.30-5", "2.20"), "zelm10.30-5"},
        {"a balancer", kvsim::BalancerBanner(14), "Terrune 14"},
        {"a second-generation charger in one long line", "* zelmarkion II-14.300 Num=4711, HW=1.5, FW=V2.05-Update\r\n",
         "zelm-14-300"},
        {"a device that does not answer", "", ""},
    };
    const clock::Moved moved;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine engine;
        engine.SelectCharger();
        engine.Live("* zelmarkion 7.30-6");
        for (int i = 0; i < 10; ++i) {
            clock::now += 1;
            for (int n : {1, 3})
                engine.Live(Line(kvsim::ChargeRun(n, 1, 7, 100 + i)[0]));
        }
        CTessarinDoc* before[3] = {engine.GetPackDoc(1), nullptr, engine.GetPackDoc(3)};
        int sent = 0;
        auto newDeviceSends = [&](int lines) {
            for (int k = 0; k < lines; ++k, ++sent) {
                clock::now += 1;
                for (int n : {1, 3})
                    engine.Live(Line(kvsim::ChargeRun(n, 1, 7, 19981 + sent)[0]));
            }
        };
        newDeviceSends(1);
        ASSERT_TRUE(before[0]->IsFinished());
        ASSERT_TRUE(before[2]->IsFinished());
        EXPECT_EQ(engine.GetDeviceIdent().GetModelText(), "") << "the device that went is forgotten";
        // The answer, line by line between the device's data lines.
        std::size_t from = 0;
        for (std::size_t end; (end = c.answer.find("\r\n", from)) != std::string::npos; from = end + 2) {
            EXPECT_EQ(engine.Live(c.answer.substr(from, end - from)), 0);
            newDeviceSends(1);
        }
        newDeviceSends(5);

        EXPECT_EQ(engine.GetDeviceIdent().GetModelText(), c.model);
        for (int n : {1, 3}) {
            SCOPED_TRACE(n);
            CTessarinDoc* pack = engine.GetPackDoc(n);
            ASSERT_NE(pack, nullptr);
            EXPECT_EQ(engine.created[n - 1], 2);
            EXPECT_FALSE(pack->IsFinished());
            EXPECT_EQ(pack->GetRecordCount(), sent);
            EXPECT_EQ(pack->GetRecord(0)->GetValue(PackRecord::Ticks), 19981);
            EXPECT_EQ(kvtest::HeaderText(pack), "");
        }
        EXPECT_EQ(engine.created[1], 0);
    }
}

// While the port stays open (an adapter that stays plugged in, the device
// changed at the far end of its cable), every record is checked against the
// record before it and the pack's first record: a time not further ahead of
// both than twice the clock's time since each, and five minutes. Its cells are not checked. A program
// that stood reads what the port kept of the device's lines at once, and the
// lines the full port dropped leave a jump in the device's time after them:
// the same device still goes on.
TEST_F(DeviceSwap, EveryRecordMustGoOnFromTheOneBeforeWhileThePortStaysOpen)
{
    struct Case
    {
        const char* what;
        const char* timebase; // the comment line that tells it, or none
        double after;         // seconds since the pack's last record
        int kept;             // the device's next records, then read at once
        int ahead;            // ticks of the record after them beyond the last
        int cells;
        bool samePack;
    };
    const Case cases[] = {
        {"the next sample a second later", nullptr, 1, 0, 1, 7, true},
        {"ten minutes of samples lost while the program stood", nullptr, 600, 0, 600, 7, true},
        {"as far ahead as the clock allows", nullptr, 15, 0, 339, 7, true},
        {"a tick further", nullptr, 15, 0, 340, 7, false},
        {"a charger mid-charge a tenth of a second later", nullptr, 0.1, 0, 19881, 7, false},
        {"a charger mid-charge a quarter of an hour later", nullptr, 900, 0, 19881, 7, false},
        // A time base makes the lines a controller's in charger form (no cells).
        {"the next sample at a time base of 10 s", "* Timebase = 10s", 10, 0, 1, 7, true},
        {"42 samples at a time base of 10 s in 15 s", "* Timebase = 10s", 15, 0, 42, 7, true},
        {"43 samples at a time base of 10 s in 15 s", "* Timebase = 10s", 15, 0, 43, 7, false},
        {"the next sample with 14 cell values", nullptr, 1, 0, 1, 14, true},
        {"the next sample without cells", nullptr, 1, 0, 1, 0, true},
        {"a charger mid-charge without cells", nullptr, 1, 0, 19881, 0, false},
        {"the program stood seven minutes: what the port kept, then the device's time on", nullptr, 420, 30, 420, 7,
         true},
        {"a charger mid-charge after the program stood", nullptr, 420, 30, 19881, 7, false},
    };
    const clock::Moved moved;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine engine;
        engine.SelectCharger();
        if (c.timebase)
            engine.Live(c.timebase);
        for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 10, 7, 100)) {
            clock::now += c.timebase ? 10 : 1;
            engine.Live(Line(s));
        }
        CTessarinDoc* pack = engine.GetPackDoc(1);
        ASSERT_NE(pack, nullptr);
        clock::now += c.after;
        for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, c.kept, 7, 110))
            engine.Live(Line(s));
        ASSERT_EQ(engine.GetPackDoc(1), pack);
        const double capacity = Capacity(*pack);
        engine.Live(Line(kvsim::ChargeRun(1, 1, c.cells, 109 + c.ahead)[0]));
        ASSERT_NE(engine.GetPackDoc(1), nullptr);
        if (c.samePack) {
            EXPECT_EQ(engine.GetPackDoc(1), pack);
            EXPECT_EQ(pack->GetRecordCount(), 11 + c.kept);
            EXPECT_EQ(engine.created[0], 1);
        } else {
            EXPECT_NE(engine.GetPackDoc(1), pack);
            EXPECT_EQ(pack->GetRecordCount(), 10 + c.kept);
            EXPECT_EQ(Capacity(*pack), capacity);
            EXPECT_TRUE(pack->IsFinished());
            EXPECT_NE(kvtest::HeaderText(pack).find("C[mAh]:"), std::string::npos) << kvtest::HeaderText(pack);
            EXPECT_EQ(engine.GetPackDoc(1)->GetRecordCount(), 1);
            EXPECT_EQ(engine.created[0], 2);
        }
        // The info pane integrates across the records of one pack only: after
        // a split it shows what the record gives on its own.
        TestEngine alone;
        alone.SelectCharger();
        if (c.timebase)
            alone.Live(c.timebase);
        alone.Live(Line(kvsim::ChargeRun(1, 1, c.cells, 109 + c.ahead)[0]));
        const CAkkuDataClw& row = engine.GetCurrentRow(0);
        const CAkkuDataClw& own = alone.GetCurrentRow(0);
        EXPECT_EQ(row.col[CAkkuDataClw::ColC] == own.col[CAkkuDataClw::ColC] &&
                      row.col[CAkkuDataClw::ColUavg] == own.col[CAkkuDataClw::ColUavg],
                  !c.samePack);
    }
}

// What ends the pack of a device that stays: a time gone back (the restart
// it always was: with the automatic window a new pack, without it the pack
// emptied for the new charge), "Akku_dran" and a header line. The cells the
// next record carries change none of it, and end nothing by themselves.
TEST_F(DeviceSwap, ARestartDranOrAHeaderEndsThePackAnotherCellLayoutDoesNot)
{
    enum Outcome { NewPack, SamePackEmptied, GoesOn };
    struct Case
    {
        const char* what;
        bool autoWindow;
        std::vector<std::string> between; // lines before the next record
        int ticks;
        int cells;
        Outcome outcome;
    };
    const std::string header = kvsim::HeaderLine(1, "15.12.26", "10:00", "zelm 7.30-6");
    const Case cases[] = {
        {"time gone back, automatic window", true, {}, 50, 7, NewPack},
        {"time gone back, no automatic window", false, {}, 50, 7, SamePackEmptied},
        {"time gone back without cells, automatic window", true, {}, 50, 0, NewPack},
        {"time gone back with 14 cell values, no automatic window", false, {}, 50, 14, SamePackEmptied},
        {"Akku_dran", true, {"(A1) Akku_dran"}, 110, 7, NewPack},
        {"a header line, automatic window", true, {header.substr(0, header.size() - 2)}, 110, 0, NewPack},
        {"a header line, no automatic window", false, {header.substr(0, header.size() - 2)}, 110, 7, SamePackEmptied},
        {"14 cell values, automatic window", true, {}, 110, 14, GoesOn},
        {"no cells, no automatic window", false, {}, 110, 0, GoesOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine engine;
        engine.SelectCharger();
        struct AutoWindow
        {
            TestEngine& engine;
            AutoWindow(TestEngine& e, bool on) : engine(e) { engine.SetAutoWindow(0, on); }
            ~AutoWindow() { engine.SetAutoWindow(0, 1); } // as later tests expect it
        } autoWindow(engine, c.autoWindow);
        if (!c.autoWindow) {
            // The user's Pack-Online command.
            LiveLineFlag = 1;
            engine.StartNewPack(1);
            LiveLineFlag = 0;
        }
        for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 10, 7, 100))
            engine.Live(Line(s));
        CTessarinDoc* pack = engine.GetPackDoc(1);
        ASSERT_NE(pack, nullptr);
        ASSERT_EQ(pack->GetRecordCount(), 10);
        for (const std::string& l : c.between)
            engine.Live(l);
        engine.Live(Line(kvsim::ChargeRun(1, 1, c.cells, c.ticks)[0]));
        switch (c.outcome) {
        case NewPack:
            EXPECT_TRUE(pack->IsFinished());
            EXPECT_EQ(pack->GetRecordCount(), 10);
            ASSERT_NE(engine.GetPackDoc(1), nullptr);
            EXPECT_NE(engine.GetPackDoc(1), pack);
            EXPECT_EQ(engine.GetPackDoc(1)->GetRecordCount(), 1);
            break;
        case SamePackEmptied:
            EXPECT_EQ(engine.GetPackDoc(1), pack);
            EXPECT_FALSE(pack->IsFinished());
            EXPECT_EQ(pack->GetRecordCount(), 1);
            break;
        case GoesOn:
            EXPECT_EQ(engine.GetPackDoc(1), pack);
            EXPECT_FALSE(pack->IsFinished());
            EXPECT_EQ(pack->GetRecordCount(), 11);
            if (pack->GetRecordCount() == 11) {
                EXPECT_EQ(pack->GetRecord(10)->GetCellCount(), c.cells);
            }
            break;
        }
        EXPECT_EQ(engine.GetCurrentRow(0).col[CAkkuDataClw::ColTicks], c.ticks);
    }
}

// The forms one charger's output-1 line takes within one charge.
enum class Cells {
    Seven,              // 7 cells and the 12-bit voltage
    None,               // the balancer lead pulled
    FourteenWithDashes, // 14 places, the last six "-"
    EmptyFields,        // the places there, empty
    OneDash,            // one cell "-"
    AllDashes,          // every place "-"
};

std::string ChargerLines(int first, int count, Cells cells)
{
    std::string s;
    for (const kvsim::ChargerSample& x : kvsim::ChargeRun(1, count, 7, first)) {
        const std::string full = Line(x);
        const std::string head = full.substr(0, 25); // the cells start at column 25
        char pulled[32];
        std::snprintf(pulled, sizeof pulled, "1:%05d:25890:02000 C 25", x.ticks);
        switch (cells) {
        case Cells::Seven: s += full; break;
        case Cells::None: s += pulled; break;
        case Cells::FourteenWithDashes: s += full + "-;-;-;-;-;-;"; break;
        case Cells::EmptyFields: s += head + ";;;;;;;;"; break;
        case Cells::OneDash: s += head + "3700;-;" + full.substr(35); break;
        case Cells::AllDashes: s += head + "-;-;-;-;-;-;-;-;"; break;
        }
        s += "\r\n";
    }
    return s;
}

// What a device that goes on sends within one charge stays in one pack, and
// the device stays named as it told: its cells gone for a while and back,
// cells that come only after the charge began, lines of 7 and of 14 cell
// places, empty or "-" cell places, a balancer whose pairs lose a line, the
// device pausing, the machine asleep for an hour, a program that stood for
// minutes and catches up on the lines queued meanwhile, a charger at 10 s a
// sample, a ring that overflowed and dropped lines. In Corvane, and in
// Tessarin, which joins the output-1 line of every charger with its partner.
TEST_F(DeviceSwap, WhatADeviceThatGoesOnSendsStaysInOnePack)
{
    using Step = std::function<void(TestEngine&)>;
    auto live = [](const std::string& lines, double secondsPerLine = 0) {
        return Step([lines, secondsPerLine](TestEngine& engine) {
            std::size_t from = 0;
            for (std::size_t end; (end = lines.find("\r\n", from)) != std::string::npos; from = end + 2) {
                clock::now += secondsPerLine;
                engine.Live(lines.substr(from, end - from));
            }
        });
    };
    auto wait = [](double seconds) { return Step([seconds](TestEngine&) { clock::now += seconds; }); };
    const Step reconnect = [](TestEngine& engine) { engine.ConnectionEnded(); };
    auto pairs = [](int first, int count) { return BalancerCharge(first, count); };
    auto chargerLines = [](int first, int count, Cells cells = Cells::Seven) {
        return ChargerLines(first, count, cells);
    };
    const std::string lostPartner = kvsim::BalancerLines(kvsim::ChargeRun(1, 1, 14, 31)[0]);
    // Through the line ring: the block that overflows it ends inside an
    // output-1 line, after the first four digits of its time, so that the
    // rest of the line reads as a line of output 1 with the voltage as its
    // time. The lines the ring dropped took their time to come.
    auto throughOverflow = Step([&](TestEngine& engine) {
        CSerFifo& ring = *engine.GetLineRing();
        const std::string before = pairs(31, 2000);
        std::size_t at = 0;
        while (ring.GetCount() + 16384 < ring.GetSize()) {
            ASSERT_TRUE(ring.Put(before.data() + at, 16384));
            at += 16384;
        }
        std::size_t line = before.find("\r\n1:", at + std::size_t(ring.GetSize() - ring.GetCount())) + 2;
        while (before[line + 6] != '1')
            line = before.find("\r\n1:", line) + 2;
        const std::size_t cut = line + 6;
        EXPECT_FALSE(ring.Put(before.data() + at, int(cut - at))) << "the ring overflows";
        clock::now += 2000; // as long as the device took to send what was lost
        const std::string after = before.substr(cut) + pairs(2031, 10);
        ASSERT_EQ(after.substr(0, 2), "1:");
        for (std::size_t from = 0; from < after.size(); from += 16384) {
            ASSERT_TRUE(ring.Put(after.data() + from, int(std::min<std::size_t>(16384, after.size() - from))));
            engine.DispatchRingLines(true);
        }
    });
    const std::string balancer = kvsim::BalancerBanner(14);
    const std::string charger = kvsim::ChargerIdentification("7.30-6", "2.10");
    struct Case
    {
        const char* what;
        std::string banner; // the device's identification, told first
        std::vector<Step> steps;
        int records; // of pack 1
        int cells;   // of its last record
    };
    const Case cases[] = {
        {"cells missing for a minute",
         charger,
         {live(chargerLines(1, 10), 10), live(chargerLines(11, 6, Cells::None), 10), live(chargerLines(17, 10), 10)},
         26,
         7},
        {"cells that appear late", charger, {live(chargerLines(1, 10, Cells::None), 1), live(chargerLines(11, 20), 1)}, 30, 7},
        {"cells for one line only",
         charger,
         {live(chargerLines(1, 10, Cells::None), 1), live(chargerLines(11, 1), 1), live(chargerLines(12, 10, Cells::None), 1)},
         21,
         0},
        {"cells that go and do not come back",
         charger,
         {live(chargerLines(1, 10), 1), live(chargerLines(11, 20, Cells::None), 1)},
         30,
         0},
        {"7 cells, then 14 places, the last ones \"-\", and back",
         charger,
         {live(chargerLines(1, 10), 1), live(chargerLines(11, 10, Cells::FourteenWithDashes), 1),
          live(chargerLines(21, 10), 1), live(chargerLines(31, 5, Cells::FourteenWithDashes), 1)},
         35,
         14},
        {"empty cell places for a while",
         charger,
         {live(chargerLines(1, 10), 1), live(chargerLines(11, 5, Cells::EmptyFields), 1), live(chargerLines(16, 10), 1)},
         25,
         7},
        {"a cell \"-\"",
         charger,
         {live(chargerLines(1, 10), 1), live(chargerLines(11, 1, Cells::OneDash), 1), live(chargerLines(12, 10), 1)},
         21,
         7},
        {"every cell \"-\" for a while",
         charger,
         {live(chargerLines(1, 10), 1), live(chargerLines(11, 5, Cells::AllDashes), 1), live(chargerLines(16, 10), 1)},
         25,
         7},
        {"a pause of two minutes, the device's time running on",
         charger,
         {live(chargerLines(1, 30), 1), wait(120), live(chargerLines(151, 30, Cells::None), 1)},
         60,
         0},
        {"a pause of two minutes, the device's time standing",
         charger,
         {live(chargerLines(1, 30), 1), wait(120), live(chargerLines(31, 30), 1)},
         60,
         7},
        {"the machine asleep for an hour, the port open",
         charger,
         {live(chargerLines(1, 30), 1), wait(3600), live(chargerLines(3631, 30), 1)},
         60,
         7},
        {"the machine asleep for an hour, the port opened again",
         charger,
         {live(chargerLines(1, 30), 1), reconnect, wait(3600), live(charger), live(chargerLines(3631, 30, Cells::None), 1)},
         60,
         0},
        {"a balancer streaming", balancer, {live(pairs(1, 300), 0.5)}, 300, 14},
        {"a balancer whose output-2 line was lost",
         balancer,
         {live(pairs(1, 30), 0.5), live(lostPartner.substr(0, lostPartner.find("\r\n") + 2), 0.5),
          live(pairs(32, 30), 0.5)},
         61, 7},
        {"a balancer whose output-1 line was lost",
         balancer,
         {live(pairs(1, 30), 0.5), live(lostPartner.substr(lostPartner.find("\r\n") + 2), 0.5),
          live(pairs(32, 30), 0.5)},
         60, 14},
        {"a program that stood for five minutes catches up",
         charger,
         {live(chargerLines(1, 30), 1), wait(300), live(chargerLines(31, 300)), live(chargerLines(331, 30), 1)},
         360, 7},
        {"a charger that samples every 10 s, for an hour", charger, {live(chargerLines(1, 360), 10)}, 360, 7},
        {"lines at a time base of 10 s a sample, for an hour",
         "",
         {live("* Timebase = 10s\r\n"), live(chargerLines(1, 360), 10)},
         360,
         0},
        {"a balancer's lines dropped by a ring that overflowed", balancer, {live(pairs(1, 30), 1), throughOverflow}, -1, 14},
    };
    const clock::Moved moved;
    for (const kv::ProgramVariant& program : {kv::ProgramVariant::Corvane(), kv::ProgramVariant::Tessarin()}) {
        const kv::ScopedProgramVariant variant(program);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(program.IsTessarin() ? "Tessarin: " : "Corvane: ") + c.what);
            TestEngine engine;
            engine.SelectCharger();
            live(c.banner)(engine);
            const std::string model = engine.GetDeviceIdent().GetModelText();
            for (const Step& step : c.steps)
                step(engine);
            ASSERT_NE(engine.GetPackDoc(1), nullptr);
            EXPECT_EQ(engine.created[0], 1);
            CTessarinDoc& pack = *engine.GetPackDoc(1);
            if (c.records >= 0) {
                EXPECT_EQ(pack.GetRecordCount(), c.records);
            }
            ASSERT_GT(pack.GetRecordCount(), 0);
            EXPECT_EQ(pack.GetRecord(pack.GetRecordCount() - 1)->GetCellCount(), c.cells);
            EXPECT_EQ(pack.GetRecord(0)->GetValue(PackRecord::Ticks), 1);
            EXPECT_FALSE(pack.IsFinished());
            EXPECT_EQ(engine.GetDeviceIdent().GetModelText(), model) << "the device stays named";
        }
    }
}

// A device's time going back on a port that stays open: the device began a
// new charge, or another device took its place at the far end of an adapter.
// The packs begun then are the sending device's: they take no identification
// told before they began, but the one the device tells next, so that a
// charger that names itself mid-charge goes on in its packs on every output,
// and the same device identified as before goes on as itself.
TEST_F(DeviceSwap, PacksBegunAfterATimeWentBackTakeTheIdentificationToldNext)
{
    enum class Step {
        Balancer,
        BalancerRestarts,
        BalancerGoesOn,
        BalancerNamesItself,
        ChargerCharges,
        ChargerGoesOn,
        ChargerNamesItself
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        int packs[3];          // pack documents of each output
        bool lastEnded;        // the last step ended the packs of the charge
        const char* model;     // the identification held at the end
    };
    using S = Step;
    const Case cases[] = {
        {"the balancer restarts, then names itself as before",
         {S::Balancer, S::BalancerRestarts, S::BalancerNamesItself, S::BalancerGoesOn}, {2, 0, 0}, false, "Terrune 14"},
        {"a charger at the far end names itself once its data began",
         {S::Balancer, S::ChargerCharges, S::ChargerNamesItself, S::ChargerGoesOn}, {2, 1, 1}, false, "zelm 7.30-6"},
        {"a charger at the far end names itself before its data",
         {S::Balancer, S::ChargerNamesItself, S::ChargerCharges, S::ChargerGoesOn}, {2, 1, 1}, false, "zelm 7.30-6"},
        {"a charger at the far end that never names itself",
         {S::Balancer, S::ChargerCharges, S::ChargerGoesOn}, {2, 1, 1}, false, "Terrune 14"},
        {"a charger named mid-charge, then the balancer's identification",
         {S::Balancer, S::ChargerCharges, S::ChargerNamesItself, S::ChargerGoesOn, S::BalancerNamesItself}, {2, 1, 1},
         true, "Terrune 14"},
    };
    for (const kv::ProgramVariant& program : {kv::ProgramVariant::Corvane(), kv::ProgramVariant::Tessarin()}) {
        const kv::ScopedProgramVariant variant(program);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(program.IsTessarin() ? "Tessarin: " : "Corvane: ") + c.what);
            TestEngine engine;
            engine.SelectCharger();
            auto send = [&](const std::string& text) {
                for (std::size_t at = 0; at < text.size();) {
                    const std::size_t end = text.find("\r\n", at);
                    engine.Live(text.substr(at, end - at));
                    at = end + 2;
                }
            };
            auto charger = [&](int first, int count) {
                const auto run1 = kvsim::ChargeRun(1, count, 7, first), run2 = kvsim::ChargeRun(2, count, 0, first),
                           run3 = kvsim::ChargeRun(3, count, 7, first);
                for (int k = 0; k < count; ++k)
                    send(kvsim::DataLine(run1[k]) + kvsim::DataLine(run2[k]) + kvsim::DataLine(run3[k]));
            };
            int chargeRecords = 0; // of the charge that began last, on each output
            for (const Step step : c.steps) {
                switch (step) {
                case Step::Balancer:
                    send(kvsim::BalancerBanner(14) + BalancerCharge(211, 16));
                    break;
                case Step::BalancerRestarts:
                    send(BalancerCharge(1, 16));
                    chargeRecords = 16;
                    break;
                case Step::BalancerGoesOn:
                    send(BalancerCharge(chargeRecords + 1, 10));
                    chargeRecords += 10;
                    break;
                case Step::BalancerNamesItself:
                    send(kvsim::BalancerBanner(14));
                    break;
                case Step::ChargerNamesItself:
                    send(kvsim::ChargerIdentification("7.30-6", "1.05"));
                    break;
                case Step::ChargerCharges:
                    charger(1, 10);
                    chargeRecords = 10;
                    break;
                case Step::ChargerGoesOn:
                    charger(chargeRecords + 1, 10);
                    chargeRecords += 10;
                    break;
                }
            }
            EXPECT_EQ(engine.GetDeviceIdent().GetModelText(), c.model);
            for (int n = 1; n <= 3; ++n) {
                SCOPED_TRACE("output " + std::to_string(n));
                EXPECT_EQ(engine.created[n - 1], c.packs[n - 1]);
                if (c.packs[n - 1] == 0)
                    continue;
                CTessarinDoc* last = nullptr;
                for (std::size_t k = 0; k < engine.docs.size(); ++k)
                    if (engine.outputs[k] == n)
                        last = engine.docs[k].get();
                ASSERT_NE(last, nullptr);
                EXPECT_EQ(last->IsFinished(), c.lastEnded);
                EXPECT_EQ(engine.GetPackDoc(n), c.lastEnded ? nullptr : last);
                ASSERT_GT(last->GetRecordCount(), 0);
                EXPECT_EQ(last->GetRecord(0)->GetValue(PackRecord::Ticks), 1) << "the charge from its first record on";
                // An output-1 line may still wait for a partner that is not coming.
                EXPECT_LE(last->GetRecordCount(), chargeRecords);
                EXPECT_GE(last->GetRecordCount(), n == 1 ? chargeRecords - 1 : chargeRecords);
            }
        }
    }
}

// The user's path: a balancer charges on an adapter that stays plugged in;
// at its far end a charger takes its place and begins its charge, and then
// is asked who it is with Disconnect and Connect. The charger's charge stays
// one pack on every output, named for the charger.
TEST_F(DeviceSwap, AChargerAtTheFarEndAskedWhoItIsGoesOnInItsPacks)
{
    TestEngine engine;
    engine.SelectCharger();
    kvsim::SimDevice port;
    ASSERT_TRUE(port.IsValid());
    std::string answer = kvsim::BalancerBanner(14);
    port.SetResponder([&](unsigned char c) { return c == 'S' ? answer : std::string(); });
    cable.Plug(port);
    ASSERT_EQ(engine.OpenPort(cable.name.c_str()), 1);
    ASSERT_TRUE(Pump(engine, [&] { return engine.GetDeviceIdent().GetModelText() == "Terrune 14"; }));
    port.Send(BalancerCharge(211, 16));
    ASSERT_TRUE(Pump(engine, [&] { return Records(engine, 1) == 16; }));
    CTessarinDoc* balancerPack = engine.GetPackDoc(1);

    auto chargerLines = [](int first, int count) {
        std::string text;
        const auto run1 = kvsim::ChargeRun(1, count, 7, first), run2 = kvsim::ChargeRun(2, count, 0, first),
                   run3 = kvsim::ChargeRun(3, count, 7, first);
        for (int k = 0; k < count; ++k)
            text += kvsim::DataLine(run1[k]) + kvsim::DataLine(run2[k]) + kvsim::DataLine(run3[k]);
        return text;
    };
    auto reached = [&](int ticks) {
        return [&engine, ticks] { return engine.GetCurrentRow(2).col[CAkkuDataClw::ColTicks] == ticks; };
    };
    answer = kvsim::ChargerIdentification("7.30-6", "1.05");
    port.Send(chargerLines(1, 10));
    ASSERT_TRUE(Pump(engine, reached(10)));
    engine.ClosePort(); // Disconnect
    port.ClearReceived();
    ASSERT_EQ(engine.OpenPort(cable.name.c_str()), 1); // Connect
    EXPECT_EQ(port.WaitForBytes(1, 5000), "S");
    ASSERT_TRUE(Pump(engine, [&] { return engine.GetDeviceIdent().GetModelText() == "zelm 7.30-6"; }));
    port.Send(chargerLines(11, 10));
    ASSERT_TRUE(Pump(engine, reached(20)));

    EXPECT_TRUE(balancerPack->IsFinished());
    EXPECT_EQ(balancerPack->GetRecordCount(), 16);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("output " + std::to_string(n));
        EXPECT_EQ(engine.created[n - 1], n == 1 ? 2 : 1);
        CTessarinDoc* pack = engine.GetPackDoc(n);
        ASSERT_NE(pack, nullptr);
        EXPECT_FALSE(pack->IsFinished());
        ASSERT_GT(pack->GetRecordCount(), 0);
        EXPECT_EQ(pack->GetRecord(0)->GetValue(PackRecord::Ticks), 1);
        EXPECT_EQ(pack->GetRecord(pack->GetRecordCount() - 1)->GetValue(PackRecord::Ticks), 20);
    }
}

// A recording replayed runs far faster than the device sent it: each record
// is ahead of the one before by little, so a pack stays whole; a recording
// of a swap to a device that begins its charge gives the packs the lines
// gave when they came. (A device whose time runs on far ahead is told only
// by the clock, which a replay lacks.)
TEST_F(DeviceSwap, AReplayGivesThePacksOfTheLinesAsTheyCame)
{
    // A controller's lines in charger form at a time base of 10 s on output 1,
    // a charger's on outputs 2 and 3.
    std::string charger = "* Timebase = 10s\r\n";
    const auto run1 = kvsim::ChargeRun(1, 2000, 7, 1), run2 = kvsim::ChargeRun(2, 2000, 0, 1),
               run3 = kvsim::ChargeRun(3, 2000, 7, 1);
    for (std::size_t i = 0; i < 2000; ++i)
        charger += kvsim::DataLine(run1[i]) + kvsim::DataLine(run2[i]) + kvsim::DataLine(run3[i]);
    std::string swap = kvsim::BalancerBanner(14) + BalancerCharge(211, 60);
    for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 40, 7, 1))
        swap += kvsim::DataLine(s);
    struct Case
    {
        const char* what;
        int kind; // the device kind chosen
        std::string session;
        int packs1;    // pack documents of output 1
        int records1;  // in the last of them
    };
    const Case cases[] = {
        {"three outputs, output 1 at 10 s a sample, for five hours", 0, charger, 1, 2000},
        {"a balancer, then a charger beginning its charge on its cable", 1, swap, 2, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string lad = folder + "/replay.lad";
        {
            std::ofstream out(lad, std::ios::binary | std::ios::trunc);
            out << c.session;
        }
        TestEngine replay;
        bool kinds[5] = {};
        kinds[c.kind] = true;
        replay.SetDeviceKindFlags(kinds);
        replay.SetDeviceKinds(c.kind, c.kind);
        ASSERT_TRUE(replay.OpenLadPlayback(lad));
        ASSERT_TRUE(Pump(replay, [&] { return !replay.GetLadSession().IsReplaying(); }, 60000));
        EXPECT_EQ(replay.created[0], c.packs1);
        std::vector<CTessarinDoc*> packs1;
        for (std::size_t k = 0; k < replay.docs.size(); ++k)
            if (replay.outputs[k] == 1)
                packs1.push_back(replay.docs[k].get());
        ASSERT_EQ(packs1.size(), std::size_t(c.packs1));
        EXPECT_EQ(packs1.back()->GetRecordCount(), c.records1);
        if (c.packs1 == 2) {
            EXPECT_EQ(packs1[0]->GetRecordCount(), 60) << "the balancer's pack holds its own records only";
            EXPECT_EQ(packs1[0]->GetRecord(59)->GetCellCount(), 14);
            EXPECT_EQ(packs1[1]->GetRecord(0)->GetValue(PackRecord::Ticks), 1);
        } else {
            // Outputs 2 and 3 went on alike.
            EXPECT_EQ(replay.created[1], 1);
            EXPECT_EQ(replay.created[2], 1);
        }
    }
}

// What a device's lines made live, its recording makes when replayed. A
// replay reads the lines in no time, so the clock cannot tell how far the
// device's time may have run on: a charger hung up for longer than the
// clock's slack and connected again by hand goes on in its packs, replayed as
// live; its time going back still starts packs anew.
TEST_F(DeviceSwap, ARecordingReplaysIntoThePacksItsLinesMadeLive)
{
    struct Segment
    {
        double awayBefore; // seconds the port was away before it; 0: no hang-up
        int firstTick;
        int count;
    };
    struct Case
    {
        const char* what;
        std::vector<Segment> segments;
        int packs1; // pack documents of output 1
    };
    const Case cases[] = {
        {"a hang-up of 320 s, the same charger goes on", {{0, 1, 20}, {320, 350, 20}}, 1},
        {"a hang-up of a second", {{0, 1, 20}, {1, 22, 20}}, 1},
        {"the charger's time gone back after the hang-up", {{0, 100, 20}, {320, 1, 20}}, 2},
        {"a new charge while the port stays open", {{0, 100, 20}, {0, 1, 20}}, 2},
    };
    const clock::Moved moved;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The packs made, each with its output and records.
        using Packs = std::vector<std::pair<int, Values>>;
        auto packsOf = [](const TestEngine& engine) {
            Packs packs;
            for (std::size_t k = 0; k < engine.docs.size(); ++k)
                packs.emplace_back(engine.outputs[k], ValuesOf(*engine.docs[k]));
            return packs;
        };
        std::string session;
        Packs livePacks;
        {
            TestEngine live;
            live.SelectCharger();
            for (const Segment& seg : c.segments) {
                if (seg.awayBefore > 0) {
                    live.ConnectionEnded();
                    clock::now += seg.awayBefore;
                }
                const auto run1 = kvsim::ChargeRun(1, seg.count, 7, seg.firstTick),
                           run2 = kvsim::ChargeRun(2, seg.count, 0, seg.firstTick),
                           run3 = kvsim::ChargeRun(3, seg.count, 7, seg.firstTick);
                for (int k = 0; k < seg.count; ++k) {
                    for (const kvsim::ChargerSample* s : {&run1[k], &run2[k], &run3[k]}) {
                        live.Live(Line(*s));
                        session += kvsim::DataLine(*s);
                    }
                    clock::now += 1;
                }
            }
            EXPECT_EQ(live.created[0], c.packs1);
            livePacks = packsOf(live);
        }
        const std::string lad = folder + "/replay.lad";
        {
            std::ofstream out(lad, std::ios::binary | std::ios::trunc);
            out << session;
        }
        TestEngine replay;
        replay.SelectCharger();
        ASSERT_TRUE(replay.OpenLadPlayback(lad));
        ASSERT_TRUE(Pump(replay, [&] { return !replay.GetLadSession().IsReplaying(); }, 60000));
        EXPECT_EQ(packsOf(replay), livePacks);
    }
}

} // namespace swaptest
