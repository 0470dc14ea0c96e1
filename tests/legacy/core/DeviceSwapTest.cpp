// A device that changes under the running program: another device comes up
// on the port of the one whose pack is online, or the same device comes back
// after a hang-up. The charger lines tell no identity: the data do. Records
// that do not go on from the pack's never go into it (it ends, and the pack
// starts again); the same device's go on in it.
#include "LegacyAppFixture.h"

#include "FieldScan.h"
#include "LegacyMessages.h"
#include "LegacyMirelFrame.h"
#include "PackContinuity.h"
#include "SimCharger.h"
#include "SimDevice.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Named, as the test sources may share one unit.
namespace legacyswap {

using kvtest::LegacyAppTest;
using namespace legacy;

using Records = std::vector<std::vector<int32_t>>;

Records Values(TDrawDocument& doc)
{
    Records out;
    for (int i = 0; i < doc.GetRecordCount(); ++i) {
        const TAkkuDataRef r = doc.GetRecord(i);
        out.emplace_back(r->GetValues(), r->GetValues() + r->GetLength() / 4);
    }
    return out;
}

double Capacity(TDrawDocument& doc)
{
    return doc.GetRecord(doc.GetRecordCount() - 1)->GetClw().v[TAkkuDataClw::Capacity];
}

// A data line as the dispatcher gets it, without its line end.
std::string Line(const kvsim::ChargerSample& s)
{
    const std::string l = kvsim::DataLine(s);
    return l.substr(0, l.size() - 2);
}

class LegacyDeviceSwap : public LegacyAppTest {
protected:
    std::string PortIni(const std::string& port)
    {
        return "[Commport]\nCommPort=" + port + "\nComSetup=115200 8 None 1 None\n[Tessarin]\nSplash=0\n";
    }
};

// The user's path: a balancer records into pack 1 and hangs up; a charger
// that is already charging (no "Akku_dran", no header, its time far beyond
// the balancer's) comes up on the same by-id name; Connect. The balancer's
// pack keeps its records and capacity and ends; the charger's records start
// a pack of their own, and the pack's online list (its export) holds them
// alone.
TEST_F(LegacyDeviceSwap, AChargerOnTheBalancersCableGetsAPackOfItsOwn)
{
    const std::string cable = Path("usb-Korvath_Cable-if00-port0");
    auto balancer = std::make_unique<kvsim::SimDevice>();
    ASSERT_TRUE(balancer->IsValid());
    std::filesystem::create_symlink(balancer->SlavePath(), cable);
    MakeApp(PortIni(cable));
    app->InitApplication({});
    app->InitInstance();
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return app->IsPortOpen(); }, 5000));

    std::string balancerLines = kvsim::BalancerBanner(14);
    for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 30, 14, 211))
        balancerLines += kvsim::BalancerLines(s);
    balancerLines += "1:00241:518"; // cut off by the hang-up
    balancer->Send(balancerLines);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return Doc(1) && Doc(1)->GetRecordCount() == 30; }, 10000));
    TDrawDocument* balancerPack = Doc(1);
    const Records balancerValues = Values(*balancerPack);
    const double balancerCapacity = Capacity(*balancerPack);
    balancer->HangUp();
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !app->IsPortOpen(); }, 5000));

    kvsim::SimDevice charger;
    ASSERT_TRUE(charger.IsValid());
    std::filesystem::remove(cable);
    std::filesystem::create_symlink(charger.SlavePath(), cable);
    app->GetFrame()->ExecuteCommand(CM_CONNECT);
    ASSERT_TRUE(app->IsPortOpen());
    std::string chargerLines;
    std::vector<kvsim::ChargerSample> midCharge = kvsim::ChargeRun(1, 20, 7, 19981);
    for (kvsim::ChargerSample& s : midCharge) {
        s.milliamps = 2500;
        chargerLines += kvsim::DataLine(s);
    }
    charger.Send(chargerLines);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return app->GetPackRow(0).v[TAkkuDataClw::Time] == 20000; }, 10000));

    ASSERT_NE(Doc(1), balancerPack) << "the balancer's pack holds " << balancerPack->GetRecordCount();
    EXPECT_EQ(Values(*balancerPack), balancerValues);
    EXPECT_EQ(Capacity(*balancerPack), balancerCapacity) << "nothing integrated over the time between the devices";
    EXPECT_FALSE(balancerPack->IsOnline());
    ASSERT_NE(Doc(1), nullptr);
    TDrawDocument& chargerPack = *Doc(1);
    ASSERT_EQ(chargerPack.GetRecordCount(), 20);
    EXPECT_EQ(chargerPack.GetRecord(0)->GetValue(Rec::Time), 19981);
    EXPECT_EQ(chargerPack.GetRecord(19)->GetLength(), 48);
    // The info window's row is the charger's pack's.
    EXPECT_EQ(app->GetPackRow(0).v[TAkkuDataClw::Capacity], Capacity(chargerPack));
    EXPECT_EQ(app->OnlineList(0).DataCount(), 20u);
    ASSERT_TRUE(app->WriteOnlineExport(1, Path("pack1.csv"), true));
    const std::string csv = kvtest::ReadAll(Path("pack1.csv"));
    EXPECT_EQ(csv.find("\"211,000\";"), std::string::npos) << "no record of the balancer in the export";
    EXPECT_NE(csv.find("\"19981,000\";"), std::string::npos) << csv.substr(0, 400);
}

// The same balancer back on its cable after a hang-up that cut a pair in
// two, a few seconds of its charge lost: its records go on in its pack, each
// with its 14 cells.
TEST_F(LegacyDeviceSwap, TheSameBalancerBackOnItsCableGoesOnInItsPack)
{
    const std::string cable = Path("usb-Korvath_Cable-if00-port0");
    auto first = std::make_unique<kvsim::SimDevice>();
    ASSERT_TRUE(first->IsValid());
    std::filesystem::create_symlink(first->SlavePath(), cable);
    MakeApp(PortIni(cable));
    app->InitApplication({});
    app->InitInstance();
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return app->IsPortOpen(); }, 5000));
    const auto run = kvsim::ChargeRun(1, 40, 14, 211);
    std::string before;
    for (int i = 0; i < 20; ++i)
        before += kvsim::BalancerLines(run[std::size_t(i)]);
    const std::string cut = kvsim::BalancerLines(run[20]);
    before += cut.substr(0, cut.find("\r\n") + 2); // the pack-1 line of a pair only
    first->Send(before);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return Doc(1) && Doc(1)->GetRecordCount() == 20; }, 10000));
    TDrawDocument* pack = Doc(1);
    first->HangUp();
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !app->IsPortOpen(); }, 5000));

    kvsim::SimDevice again;
    ASSERT_TRUE(again.IsValid());
    std::filesystem::remove(cable);
    std::filesystem::create_symlink(again.SlavePath(), cable);
    app->GetFrame()->ExecuteCommand(CM_CONNECT);
    ASSERT_TRUE(app->IsPortOpen());
    std::string after;
    for (int i = 23; i < 40; ++i)
        after += kvsim::BalancerLines(run[std::size_t(i)]);
    again.Send(after);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return app->GetPackRow(0).v[TAkkuDataClw::Time] == 250; }, 10000));

    EXPECT_EQ(Doc(1), pack);
    ASSERT_EQ(pack->GetRecordCount(), 37);
    for (int i = 0; i < pack->GetRecordCount(); ++i)
        EXPECT_EQ(pack->GetRecord(i)->GetLength(), 76) << i;
    EXPECT_EQ(Doc(2), nullptr) << "no pack-2 line went alone";
}

// What the first record after a connection opened tells by its data: the
// clock is moved by the time the port was away.
namespace clock {
double now = 1000.0;
double Read() { return now; }
// The machine's clock again when the test ends, however it ends.
struct Moved
{
    Moved() { PackContinuity::SetClock(&Read); }
    ~Moved() { PackContinuity::SetClock(nullptr); }
};
} // namespace clock // namespace clock

TEST_F(LegacyDeviceSwap, TheFirstRecordAfterAReconnectMustGoOnFromThePack)
{
    struct Case {
        const char* what;
        double away;
        int time;
        int cells;
        bool samePack;
    };
    const Case cases[] = {
        {"the same charger a moment later", 5, 114, 7, true},
        {"the same charger after ten minutes away", 600, 709, 7, true},
        {"a charger far ahead of the clock", 30, 19981, 7, false},
        {"another cell count", 5, 114, 14, false},
        {"no cells", 5, 114, 0, false},
        {"its time gone back", 5, 50, 7, false},
    };
    const clock::Moved moved;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeApp();
        // Pack 3 keeps clear of the joining of pack-1 and pack-2 lines.
        for (const kvsim::ChargerSample& s : kvsim::ChargeRun(3, 10, 7, 100))
            Live(Line(s));
        TDrawDocument* pack = Doc(3);
        ASSERT_NE(pack, nullptr);
        app->ConnectionStarted();
        clock::now += c.away;
        Live(Line(kvsim::ChargeRun(3, 1, c.cells, c.time)[0]));
        if (c.samePack) {
            EXPECT_EQ(Doc(3), pack);
            EXPECT_EQ(pack->GetRecordCount(), 11);
            EXPECT_EQ(app->OnlineList(2).DataCount(), 11u);
        } else {
            EXPECT_NE(Doc(3), pack);
            EXPECT_EQ(pack->GetRecordCount(), 10);
            EXPECT_FALSE(pack->IsOnline());
            ASSERT_NE(Doc(3), nullptr);
            EXPECT_EQ(Doc(3)->GetRecordCount(), 1);
            EXPECT_EQ(app->OnlineList(2).DataCount(), 1u);
        }
        // The device's next sample goes on in the pack that took the last.
        TDrawDocument* current = Doc(3);
        clock::now += 1;
        Live(Line(kvsim::ChargeRun(3, 1, c.cells, c.time + 1)[0]));
        EXPECT_EQ(Doc(3), current);
        EXPECT_EQ(Doc(3)->GetRecordCount(), c.samePack ? 12 : 2);
    }
}

// Without the automatic window the pack ends too, with the records of the
// device that went, instead of being emptied for the other device's.
TEST_F(LegacyDeviceSwap, WithoutTheAutomaticWindowThePackEndsAndKeepsItsRecords)
{
    MakeApp();
    app->AutoWindowGraph(2) = 0;
    // The user's command starts the pack while the device sends.
    app->StartRecording(3);
    TDrawDocument* pack = Doc(3);
    ASSERT_NE(pack, nullptr);
    for (const kvsim::ChargerSample& s : kvsim::ChargeRun(3, 10, 7, 100))
        Live(Line(s));
    ASSERT_EQ(pack->GetRecordCount(), 10);
    app->ConnectionStarted();
    Live(Line(kvsim::ChargeRun(3, 1, 7, 19981)[0]));
    EXPECT_EQ(pack->GetRecordCount(), 10);
    EXPECT_FALSE(pack->IsOnline());
    EXPECT_EQ(Doc(3), nullptr);
    EXPECT_EQ(app->GetPackRow(2).v[TAkkuDataClw::Time], 19981) << "the info window shows the device that sends";
}

} // namespace legacyswap
