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

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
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

// What the first record after a connection opened tells by its time: the
// clock is moved by the time the port was away. Its cells tell nothing: the
// same charger sends them or not as its balancer lead is plugged in.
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
        {"the same charger, its line now of 14 cell values", 5, 114, 14, true},
        {"the same charger, its balancer lead pulled", 5, 114, 0, true},
        {"its time gone back", 5, 50, 7, false},
        {"its time gone back, without cells", 5, 50, 0, false},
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

// The user's path without a reconnect: the USB adapter stays plugged in, so
// the port never closes; at the far end of its cable the balancer is
// unplugged and a charger that is already charging is plugged in. It sends
// on its three outputs (7 cells on output 1), no status or header line. The
// balancer's pack keeps its own records and ends; the charger's records make
// packs of their own, and pack 1's online list (its export) holds them alone.
TEST_F(LegacyDeviceSwap, AChargerPluggedInAtTheFarEndOfTheAdapterGetsPacksOfItsOwn)
{
    kvsim::SimDevice device;
    ASSERT_TRUE(device.IsValid());
    MakeApp(PortIni(device.SlavePath()));
    app->InitApplication({});
    app->InitInstance();
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return app->IsPortOpen(); }, 5000));
    std::string balancerLines = kvsim::BalancerBanner(14);
    for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 60, 14, 1))
        balancerLines += kvsim::BalancerLines(s);
    device.Send(balancerLines);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return Doc(1) && Doc(1)->GetRecordCount() == 60; }, 10000));
    TDrawDocument* balancerPack = Doc(1);
    const Records balancerValues = Values(*balancerPack);
    const double balancerCapacity = Capacity(*balancerPack);

    const auto out1 = kvsim::ChargeRun(1, 30, 7, 5000), out2 = kvsim::ChargeRun(2, 30, 0, 5000),
               out3 = kvsim::ChargeRun(3, 30, 7, 5000);
    std::string chargerLines;
    for (std::size_t i = 0; i < out1.size(); ++i)
        chargerLines += kvsim::DataLine(out1[i]) + kvsim::DataLine(out2[i]) + kvsim::DataLine(out3[i]);
    device.Send(chargerLines);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return app->GetPackRow(2).v[TAkkuDataClw::Time] == 5029; }, 10000));

    ASSERT_NE(Doc(1), balancerPack) << "the balancer's pack holds " << balancerPack->GetRecordCount();
    EXPECT_EQ(Values(*balancerPack), balancerValues);
    EXPECT_EQ(Capacity(*balancerPack), balancerCapacity) << "nothing integrated across the devices";
    EXPECT_FALSE(balancerPack->IsOnline());
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(Doc(n), nullptr);
        ASSERT_EQ(Doc(n)->GetRecordCount(), 30);
        EXPECT_EQ(Doc(n)->GetRecord(0)->GetValue(Rec::Time), 5000);
        EXPECT_EQ(Doc(n)->GetRecord(29)->GetValue(Rec::Time), 5029);
        EXPECT_EQ(app->OnlineList(n - 1).DataCount(), 30u);
        EXPECT_EQ(app->GetPackRow(n - 1).v[TAkkuDataClw::Capacity], Capacity(*Doc(n)));
    }
    EXPECT_EQ(Doc(1)->GetRecord(29)->GetLength(), 48);
    ASSERT_TRUE(app->WriteOnlineExport(1, Path("pack1.csv"), true));
    const std::string csv = kvtest::ReadAll(Path("pack1.csv"));
    EXPECT_EQ(csv.find("\"60,000\";"), std::string::npos) << "no record of the balancer in the export";
    EXPECT_NE(csv.find("\"5000,000\";"), std::string::npos) << csv.substr(0, 400);
}

// While the connection lasts, every record is checked against the record
// before it and the pack's first record: a time not further ahead of both
// than twice the clock's time since each, and five minutes. Its cells are not checked. A program that
// stood reads what the port kept of the device's lines at once, and the lines
// the full port dropped leave a jump in the device's time after them: the
// same device still goes on.
TEST_F(LegacyDeviceSwap, EveryRecordMustGoOnFromTheOneBeforeWhileThePortStaysOpen)
{
    struct Case {
        const char* what;
        double after; // seconds since the pack's last record
        int kept;     // the device's next records, then read at once
        int ahead;    // seconds of the device's time of the record after them beyond the last
        int cells;
        bool samePack;
    };
    const Case cases[] = {
        {"the next sample a second later", 1, 0, 1, 7, true},
        {"ten minutes of samples lost while the program stood", 600, 0, 600, 7, true},
        {"as far ahead as the clock allows", 15, 0, 339, 7, true},
        {"a second further", 15, 0, 340, 7, false},
        {"a charger mid-charge a tenth of a second later", 0.1, 0, 19881, 7, false},
        {"a charger mid-charge a quarter of an hour later", 900, 0, 19881, 7, false},
        {"the next sample with 14 cell values", 1, 0, 1, 14, true},
        {"the next sample without cells", 1, 0, 1, 0, true},
        {"a charger mid-charge without cells", 1, 0, 19881, 0, false},
        {"the program stood seven minutes: what the port kept, then the device's time on", 420, 30, 420, 7, true},
        {"a charger mid-charge after the program stood", 420, 30, 19881, 7, false},
    };
    const clock::Moved moved;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeApp();
        // Pack 3 keeps clear of the joining of pack-1 and pack-2 lines.
        for (const kvsim::ChargerSample& s : kvsim::ChargeRun(3, 10, 7, 100)) {
            clock::now += 1;
            Live(Line(s));
        }
        TDrawDocument* pack = Doc(3);
        ASSERT_NE(pack, nullptr);
        clock::now += c.after;
        for (const kvsim::ChargerSample& s : kvsim::ChargeRun(3, c.kept, 7, 110))
            Live(Line(s));
        ASSERT_EQ(Doc(3), pack);
        const double capacity = Capacity(*pack);
        Live(Line(kvsim::ChargeRun(3, 1, c.cells, 109 + c.ahead)[0]));
        ASSERT_NE(Doc(3), nullptr);
        if (c.samePack) {
            EXPECT_EQ(Doc(3), pack);
            EXPECT_EQ(pack->GetRecordCount(), 11 + c.kept);
            EXPECT_EQ(app->OnlineList(2).DataCount(), 11u + unsigned(c.kept));
        } else {
            EXPECT_NE(Doc(3), pack);
            EXPECT_EQ(pack->GetRecordCount(), 10 + c.kept);
            EXPECT_EQ(Capacity(*pack), capacity);
            EXPECT_FALSE(pack->IsOnline());
            EXPECT_NE(pack->GetHeader()->GetTopText().find("t[min]:"), std::string::npos);
            EXPECT_EQ(Doc(3)->GetRecordCount(), 1);
            EXPECT_EQ(app->OnlineList(2).DataCount(), 1u);
            EXPECT_EQ(app->GetPackRow(2).v[TAkkuDataClw::Capacity], Capacity(*Doc(3)));
        }
    }
}

// What ends the pack of a device that stays: a time gone back (the new
// charge it always was: with the automatic window a new pack, without it the
// pack emptied for it), "Akku_dran" and a header line. The cells the next
// record carries change none of it, and end nothing by themselves.
TEST_F(LegacyDeviceSwap, ANewChargeDranOrAHeaderEndsThePackAnotherCellLayoutDoesNot)
{
    enum Outcome { NewPack, SamePackEmptied, GoesOn };
    struct Case {
        const char* what;
        bool autoWindow;
        std::vector<std::string> between; // lines before the next record
        int time;
        int cells;
        Outcome outcome;
    };
    // The pack named at column 27, where TessarinFull looks for it.
    std::string header = "* 15.12.26    10:00  zelm ";
    header.resize(27, ' ');
    header += "Pack 3  Ladung";
    const Case cases[] = {
        {"time gone back, automatic window", true, {}, 50, 7, NewPack},
        {"time gone back, no automatic window", false, {}, 50, 7, SamePackEmptied},
        {"time gone back without cells, automatic window", true, {}, 50, 0, NewPack},
        {"time gone back with 14 cell values, no automatic window", false, {}, 50, 14, SamePackEmptied},
        {"Akku_dran", true, {"(A3) Akku_dran"}, 110, 7, NewPack},
        {"a header line, automatic window", true, {header}, 110, 0, NewPack},
        {"a header line, no automatic window", false, {header}, 110, 7, SamePackEmptied},
        {"14 cell values, automatic window", true, {}, 110, 14, GoesOn},
        {"no cells, no automatic window", false, {}, 110, 0, GoesOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeApp();
        app->AutoWindowGraph(2) = c.autoWindow ? 1 : 0;
        if (!c.autoWindow) {
            // The user's command, while the device sends.
            PresetFlags[FlagLiveDispatch] = 1;
            app->StartRecording(3);
            PresetFlags[FlagLiveDispatch] = 0;
        }
        for (const kvsim::ChargerSample& s : kvsim::ChargeRun(3, 10, 7, 100))
            Live(Line(s));
        TDrawDocument* pack = Doc(3);
        ASSERT_NE(pack, nullptr);
        ASSERT_EQ(pack->GetRecordCount(), 10);
        for (const std::string& l : c.between)
            Live(l);
        Live(Line(kvsim::ChargeRun(3, 1, c.cells, c.time)[0]));
        switch (c.outcome) {
        case NewPack:
            EXPECT_FALSE(pack->IsOnline());
            EXPECT_EQ(pack->GetRecordCount(), 10);
            ASSERT_NE(Doc(3), nullptr);
            EXPECT_NE(Doc(3), pack);
            EXPECT_EQ(Doc(3)->GetRecordCount(), 1);
            break;
        case SamePackEmptied:
            EXPECT_EQ(Doc(3), pack);
            EXPECT_TRUE(pack->IsOnline());
            EXPECT_EQ(pack->GetRecordCount(), 1);
            break;
        case GoesOn:
            EXPECT_EQ(Doc(3), pack);
            EXPECT_TRUE(pack->IsOnline());
            EXPECT_EQ(pack->GetRecordCount(), 11);
            EXPECT_EQ(app->OnlineList(2).DataCount(), 11u);
            if (pack->GetRecordCount() == 11) {
                EXPECT_EQ(pack->GetRecord(10)->GetLength(), 20 + 4 * c.cells);
            }
            break;
        }
        EXPECT_EQ(app->GetPackRow(2).v[TAkkuDataClw::Time], c.time);
    }
}

// The forms one charger's pack-1 line takes within one charge.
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

// What a device that goes on sends within one charge stays in one pack: its
// cells gone for a while and back, cells that come only after the charge
// began, lines of 7 and of 14 cell places, empty or "-" cell places, a
// balancer whose pairs lose a line (its pack-1 lines then go alone), the
// device pausing, the machine asleep for an hour, a program that stood for
// minutes and catches up on the lines queued meanwhile, a charger at 10 s a
// sample.
TEST_F(LegacyDeviceSwap, WhatADeviceThatGoesOnSendsStaysInOnePack)
{
    using Step = std::function<void()>;
    auto live = [this](const std::string& lines, double secondsPerLine = 0) {
        return Step([this, lines, secondsPerLine] {
            std::size_t from = 0;
            for (std::size_t end; (end = lines.find("\r\n", from)) != std::string::npos; from = end + 2) {
                clock::now += secondsPerLine;
                Live(lines.substr(from, end - from));
            }
        });
    };
    auto wait = [](double seconds) { return Step([seconds] { clock::now += seconds; }); };
    const Step reconnect = [this] { app->ConnectionStarted(); };
    auto pairs = [](int first, int count) {
        std::string s;
        for (const kvsim::ChargerSample& x : kvsim::ChargeRun(1, count, 14, first))
            s += kvsim::BalancerLines(x);
        return s;
    };
    auto chargerLines = [](int first, int count, Cells cells = Cells::Seven) {
        return ChargerLines(first, count, cells);
    };
    const std::string lost = kvsim::BalancerLines(kvsim::ChargeRun(1, 1, 14, 31)[0]);
    const std::string output1Only = lost.substr(0, lost.find("\r\n") + 2), output2Only = lost.substr(lost.find("\r\n") + 2);
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int records; // of pack 1
        int length;  // of its last record
    };
    const Case cases[] = {
        {"cells missing for a minute",
         {live(chargerLines(1, 10), 10), live(chargerLines(11, 6, Cells::None), 10), live(chargerLines(17, 10), 10)},
         26,
         48},
        {"cells that appear late", {live(chargerLines(1, 10, Cells::None), 1), live(chargerLines(11, 20), 1)}, 30, 48},
        {"cells for one line only",
         {live(chargerLines(1, 10, Cells::None), 1), live(chargerLines(11, 1), 1), live(chargerLines(12, 10, Cells::None), 1)},
         21,
         20},
        {"cells that go and do not come back",
         {live(chargerLines(1, 10), 1), live(chargerLines(11, 20, Cells::None), 1)},
         30,
         20},
        {"7 cells, then 14 places, the last ones \"-\", and back",
         {live(chargerLines(1, 10), 1), live(chargerLines(11, 10, Cells::FourteenWithDashes), 1),
          live(chargerLines(21, 10), 1), live(chargerLines(31, 5, Cells::FourteenWithDashes), 1)},
         35,
         76},
        {"empty cell places for a while",
         {live(chargerLines(1, 10), 1), live(chargerLines(11, 5, Cells::EmptyFields), 1), live(chargerLines(16, 10), 1)},
         25,
         48},
        {"a cell \"-\"",
         {live(chargerLines(1, 10), 1), live(chargerLines(11, 1, Cells::OneDash), 1), live(chargerLines(12, 10), 1)},
         21,
         48},
        {"every cell \"-\" for a while",
         {live(chargerLines(1, 10), 1), live(chargerLines(11, 5, Cells::AllDashes), 1), live(chargerLines(16, 10), 1)},
         25,
         48},
        {"a pause of two minutes, the device's time running on",
         {live(chargerLines(1, 30), 1), wait(120), live(chargerLines(151, 30, Cells::None), 1)},
         60,
         20},
        {"a pause of two minutes, the device's time standing",
         {live(chargerLines(1, 30), 1), wait(120), live(chargerLines(31, 30), 1)},
         60,
         48},
        {"the machine asleep for an hour, the port open",
         {live(chargerLines(1, 30), 1), wait(3600), live(chargerLines(3631, 30), 1)},
         60,
         48},
        {"the machine asleep for an hour, the port opened again",
         {live(chargerLines(1, 30), 1), reconnect, wait(3600), live(chargerLines(3631, 30, Cells::None), 1)},
         60,
         20},
        {"a balancer streaming", {live(pairs(1, 300), 0.5)}, 300, 76},
        {"a balancer whose pack-2 line was lost", {live(pairs(1, 30), 0.5), live(output1Only), live(pairs(32, 30), 0.5)}, 61,
         48},
        {"a balancer whose pack-1 line was lost", {live(pairs(1, 30), 0.5), live(output2Only), live(pairs(32, 30), 0.5)}, 60,
         76},
        {"a charger whose pack-1 lines pair with none", {live(chargerLines(1, 100), 1)}, 100, 48},
        {"a program that stood for five minutes catches up",
         {live(chargerLines(1, 30), 1), wait(300), live(chargerLines(31, 300)), live(chargerLines(331, 30), 1)},
         360,
         48},
        {"a charger that samples every 10 s, for an hour", {live(chargerLines(1, 360), 10)}, 360, 48},
    };
    const clock::Moved moved;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeApp();
        for (const Step& step : c.steps)
            step();
        ASSERT_NE(Doc(1), nullptr);
        TDrawDocument& pack = *Doc(1);
        EXPECT_TRUE(pack.IsOnline());
        EXPECT_EQ(pack.GetRecordCount(), c.records);
        ASSERT_GT(pack.GetRecordCount(), 0);
        EXPECT_EQ(pack.GetRecord(0)->GetValue(Rec::Time), 1) << "the pack from its first record on";
        EXPECT_EQ(pack.GetRecord(pack.GetRecordCount() - 1)->GetLength(), c.length);
        EXPECT_EQ(app->OnlineList(0).DataCount(), std::size_t(c.records));
    }
}

// A recording replayed runs far faster than the device sent it: each record
// is ahead of the one before by little, so a pack stays whole; a recording
// of a swap to a device that begins its charge gives the packs the lines
// gave when they came. (A device whose time runs on far ahead is told only
// by the clock, which a replay lacks.)
TEST_F(LegacyDeviceSwap, AReplayGivesThePacksOfTheLinesAsTheyCame)
{
    std::string charger;
    const auto run1 = kvsim::ChargeRun(1, 2000, 7, 1), run2 = kvsim::ChargeRun(2, 2000, 0, 1),
               run3 = kvsim::ChargeRun(3, 2000, 7, 1);
    for (std::size_t i = 0; i < 2000; ++i)
        charger += kvsim::DataLine(run1[i]) + kvsim::DataLine(run2[i]) + kvsim::DataLine(run3[i]);
    std::string swap;
    for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 60, 14, 211))
        swap += kvsim::BalancerLines(s);
    for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 40, 7, 1))
        swap += kvsim::DataLine(s);
    struct Case {
        const char* what;
        std::string file;
        std::vector<int> records; // of each pack made, in order
    };
    const Case cases[] = {
        {"a charger's three outputs for half an hour", charger, {2000, 2000, 2000}},
        {"a balancer, then a charger beginning its charge on its cable", swap, {60, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::WriteAll(Path("replay.lad"), c.file);
        MakeApp();
        app->InitApplication({});
        app->InitInstance();
        ASSERT_TRUE(app->StartReplay(Path("replay.lad")));
        std::vector<TDrawDocument*> made;
        auto note = [&] {
            for (int n = 1; n <= 3; ++n)
                if (Doc(n) && std::find(made.begin(), made.end(), Doc(n)) == made.end())
                    made.push_back(Doc(n));
        };
        for (long idle = 1; app->IdleAction(idle); ++idle)
            note();
        ASSERT_FALSE(app->IsReplaying());
        std::vector<int> records;
        for (TDrawDocument* d : made)
            records.push_back(d->GetRecordCount());
        EXPECT_EQ(records, c.records);
    }
}

// What a device's lines made live, its recording makes when replayed. A
// replay reads the lines in no time, so the clock cannot tell how far the
// device's time may have run on: a charger hung up for longer than the
// clock's slack and connected again by hand goes on in its packs, replayed as
// live; its time going back still starts packs anew.
TEST_F(LegacyDeviceSwap, ARecordingReplaysIntoThePacksItsLinesMadeLive)
{
    struct Segment {
        double awayBefore; // seconds the port was away before it; 0: no hang-up
        int firstTime;
        int count;
    };
    struct Case {
        const char* what;
        std::vector<Segment> segments;
        int packs1; // online documents of pack 1
    };
    const Case cases[] = {
        {"a hang-up of 320 s, the same charger goes on", {{0, 1, 20}, {320, 350, 20}}, 1},
        {"a hang-up of a second", {{0, 1, 20}, {1, 22, 20}}, 1},
        {"the charger's time gone back after the hang-up", {{0, 100, 20}, {320, 1, 20}}, 2},
        {"a new charge while the port stays open", {{0, 100, 20}, {0, 1, 20}}, 2},
    };
    const clock::Moved moved;
    // The documents each pack was recorded into, in the order they came.
    using Made = std::vector<std::pair<int, TDrawDocument*>>;
    auto note = [&](Made& made) {
        for (int n = 1; n <= 3; ++n)
            if (Doc(n) && std::find(made.begin(), made.end(), std::make_pair(n, Doc(n))) == made.end())
                made.emplace_back(n, Doc(n));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeApp();
        Made live;
        std::string session;
        for (const Segment& seg : c.segments) {
            if (seg.awayBefore > 0) {
                app->ConnectionStarted();
                clock::now += seg.awayBefore;
            }
            // Pack-1 lines too short to wait for a pack-2 partner.
            const auto run1 = kvsim::ChargeRun(1, seg.count, 0, seg.firstTime),
                       run2 = kvsim::ChargeRun(2, seg.count, 0, seg.firstTime),
                       run3 = kvsim::ChargeRun(3, seg.count, 7, seg.firstTime);
            for (int k = 0; k < seg.count; ++k) {
                for (const kvsim::ChargerSample* s : {&run1[std::size_t(k)], &run2[std::size_t(k)], &run3[std::size_t(k)]}) {
                    Live(Line(*s));
                    session += kvsim::DataLine(*s);
                    note(live);
                }
                clock::now += 1;
            }
        }
        std::vector<std::pair<int, Records>> liveValues;
        for (const auto& [n, doc] : live)
            liveValues.emplace_back(n, Values(*doc));
        EXPECT_EQ(std::count_if(live.begin(), live.end(), [](const auto& m) { return m.first == 1; }), c.packs1);

        kvtest::WriteAll(Path("replay.lad"), session);
        MakeApp();
        app->InitApplication({});
        app->InitInstance();
        ASSERT_TRUE(app->StartReplay(Path("replay.lad")));
        Made replayed;
        for (long idle = 1; app->IdleAction(idle); ++idle)
            note(replayed);
        note(replayed);
        ASSERT_FALSE(app->IsReplaying());
        std::vector<std::pair<int, Records>> replayValues;
        for (const auto& [n, doc] : replayed)
            replayValues.emplace_back(n, Values(*doc));
        EXPECT_EQ(replayValues, liveValues);
    }
}

} // namespace legacyswap
