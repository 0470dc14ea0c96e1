// The parameter memory's conversation, step by step on a fake port and clock.
#include "ParameterFixture.h"

using kvtest::TransferFixture;
using namespace vantor;

namespace {
// Prepends the start-mark byte that comes before the memory, so the image's received count runs
// one behind the bytes fed: 300 fed, 299 counted.
std::string Data(const std::string& memory)
{
    return std::string(1, '\x98') + memory;
}
} // namespace

TEST_F(TransferFixture, ReadInThreePiecesReportsProgressAndTakesTheTimebase)
{
    // Seeded with 2.0 s so the 0.1 s checked later shows that the read replaced it.
    controllerTimebase.SetSeconds(2.0);
    StartRead();
    EXPECT_EQ(port.sent, "g");
    EXPECT_EQ(owner.Count(WM_VANTOR_READSTART), 1);
    const std::string data = Data(Memory({{DefLogReload, 200}, {DefConfig, MaskCar}}));
    // Three ticks of 400, 400 and the rest; each tick posts one progress message, hence three.
    Tick(data.substr(0, 400));
    Tick(data.substr(400, 400));
    Tick(data.substr(800));
    ASSERT_EQ(owner.Count(WM_VANTOR_PROGRESS), 3);
    EXPECT_EQ(owner.Count(WM_VANTOR_READDONE), 1);
    EXPECT_EQ(owner.messages.back().first, WM_VANTOR_READDONE);
    // A count of zero means the owner got nothing while a tick was still running.
    EXPECT_EQ(owner.deliveredInStep, 0) << "messages wait until the step is over";
    EXPECT_TRUE(image.IsChecksumValid());
    EXPECT_EQ(image.GetConfigRaw(), MaskCar);
    // Raw 200 in DefLogReload reads back as 0.1 s, and the intact image carries it over to the
    // controller's timebase.
    EXPECT_DOUBLE_EQ(image.GetTimebaseSeconds(), 0.1);
    EXPECT_DOUBLE_EQ(controllerTimebase.GetSeconds(), 0.1);
    const TransferStatus s = GetTransferStatus();
    EXPECT_EQ(s.state, 0);
    EXPECT_FALSE(s.readActive || s.readArmed);
    EXPECT_EQ(PollParameterTransfer(), 0);
}

TEST_F(TransferFixture, RefusedReadEndsWithoutData)
{
    StartRead();
    // A lone '*' instead of data ends the read: READDONE without COMMERROR, and the image's
    // checksum stays unchecked.
    Tick("*");
    EXPECT_EQ(GetTransferStatus().state, 0);
    EXPECT_EQ(PollParameterTransfer(), 0);
    // The owner learns the read is over; nothing arrived to check.
    EXPECT_EQ(owner.Count(WM_VANTOR_COMMERROR), 0);
    EXPECT_EQ(owner.Count(WM_VANTOR_READDONE), 1);
    EXPECT_FALSE(image.IsChecksumValid());
}

TEST_F(TransferFixture, RetryAfterAPauseStartsTheImageAfresh)
{
    StartRead();
    const std::string data = Data(Memory({{DefTiming, 1234}}));
    Tick(data.substr(0, 100));
    // 2001 ms with no byte after the first 100 passes the pause, so the next tick retries.
    Advance(2001);
    Tick();                 // the pause: a retry
    Advance(2);
    Tick();                 // 'g' again
    EXPECT_EQ(port.sent, "gg");
    // The retry drops the 100 partial bytes and waits for a new start mark.
    EXPECT_FALSE(image.IsDataStarted());
    Tick(data);
    EXPECT_EQ(owner.Count(WM_VANTOR_READDONE), 1);
    // The new 0x98 is the start mark, not byte 0 of the memory.
    EXPECT_EQ(image.GetRawValue(DefTiming), 1234);
    EXPECT_TRUE(image.IsChecksumValid());
}

TEST_F(TransferFixture, CancelledReadLeavesNoHalfImageBehind)
{
    StartRead();
    Tick(Data(Memory({})).substr(0, 300));
    EXPECT_EQ(image.GetReceivedCount(), 299);
    // RequestRead(0) cancels: the state, the received count and the started flag all fall back at
    // once.
    image.RequestRead(0);
    TransferStatus s = GetTransferStatus();
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(image.GetReceivedCount(), 0);
    EXPECT_FALSE(image.IsDataStarted());
    EXPECT_EQ(PollParameterTransfer(), 0);
    // Log lines of the controller are no parameter bytes.
    Tick("1:234:567\r\n");
    EXPECT_EQ(image.GetReceivedCount(), 0);

    // Cleared so the check below sees only the new request's 'g'.
    port.sent.clear();
    StartRead();
    EXPECT_EQ(port.sent, "g");
    Tick(Data(Memory({{DefWayFW, 800}})));
    EXPECT_EQ(image.GetRawValue(DefWayFW), 800);
    EXPECT_TRUE(image.IsChecksumValid());
}

TEST_F(TransferFixture, DamagedDataLeavesTheTimebaseAlone)
{
    controllerTimebase.SetSeconds(0.5);
    StartRead();
    // With false, Memory builds data whose checksum does not match, yet the owner still gets
    // READDONE.
    Tick(Data(Memory({{DefLogReload, 200}}, false)));
    EXPECT_EQ(owner.Count(WM_VANTOR_READDONE), 1);
    EXPECT_FALSE(image.IsChecksumValid());
    // Only an intact image passes its timebase on, so the seeded 0.5 s stays and the image reports
    // 0.0.
    EXPECT_DOUBLE_EQ(controllerTimebase.GetSeconds(), 0.5);
    EXPECT_DOUBLE_EQ(image.GetTimebaseSeconds(), 0.0);
}

TEST_F(TransferFixture, ReadFailures)
{
    // Each case names the failure, prepares the fixture, and gives the last message, its lParam
    // and all that must have been sent.
    struct Case {
        const char* what;
        std::function<void(TransferFixture&)> arrange;
        UINT message;
        LPARAM lParam;
        const char* sent;
    };
    const Case cases[] = {
        {"no answer to 'g'", [](TransferFixture&) {}, WM_VANTOR_COMMERROR, 0, "gggg"},
        {"firmware update set up", [](TransferFixture& f) { f.port.firmwareSetUp = true; }, WM_VANTOR_COMMERROR, 0,
         ""},
        {"surplus bytes", [](TransferFixture&) {}, WM_VANTOR_COMMERROR, 0, "gggg"},
        {"version outside 1..99.99", [](TransferFixture& f) { f.port.Identify("vantor-m-36.120 V123.45"); },
         WM_VANTOR_MESSAGE, 404, ""},
        {"no controller", [](TransferFixture& f) { f.port.ident.Reset(); }, WM_VANTOR_COMMERROR, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh transfer, port and identified controller, so no retries or
        // messages carry over.
        vantor::ResetTransferForTest();
        port = kvtest::FakePort();
        port.Identify("vantor-m-36.120 V2.00");
        owner.messages.clear();
        c.arrange(*this);
        image.RequestRead(1);
        const bool surplus = std::string(c.what) == "surplus bytes";
        // At most 40 ticks, 700 ms of fake time apart (28 s in all), stopping at the first
        // expected message.
        for (int i = 0; i < 40; ++i) {
            if (!owner.messages.empty() && owner.messages.back().first == c.message)
                break;
            // More than 1025 data bytes never complete the image.
            if (surplus && GetTransferStatus().state == 3 && image.GetReceivedCount() == 0)
                Tick(Data(Memory({})) + "extra");
            else
                Tick();
            Advance(700);
        }
        ASSERT_FALSE(owner.messages.empty());
        // The last message and its lParam must both match exactly.
        EXPECT_EQ(owner.messages.back(), std::make_pair(c.message, c.lParam));
        EXPECT_EQ(port.sent, c.sent);
        EXPECT_EQ(PollParameterTransfer(), 0);
        EXPECT_EQ(GetTransferStatus().state, 0);
    }
}

TEST_F(TransferFixture, WriteSendsTheMemoryInChunksAndChecksTheSum)
{
    image.SetRawValue(DefTiming, 27307);
    image.SetRawValue(DefConfig, MaskCar);
    image.RequestWrite();
    // The request alone marks the write pending; nothing is sent before the delay ends.
    EXPECT_TRUE(IsParameterWritePending());
    Tick();
    EXPECT_EQ(port.sent, "");   // the 500 ms delay
    Advance(501);
    Tick();                     // state 5
    Tick();                     // 'p'
    EXPECT_EQ(port.sent, "p");
    EXPECT_EQ(owner.messages.back(), std::make_pair(WM_VANTOR_PROGRESS, LPARAM(1)));
    // These incoming bytes answer the 'p'; the transfer then pauses 50 ms before the data.
    port.incoming = {0x12, 0x8F};
    Tick();                     // acknowledged: 50 ms pause
    Tick();
    EXPECT_EQ(port.sent.size(), 1u);
    Advance(50);
    // Counts ticks in the sending state; the cap of 100 keeps a stuck transfer from looping
    // forever.
    int steps = 0;
    while (GetTransferStatus().state == 7 && steps < 100) {
        Tick();
        ++steps;
    }
    // 64 ticks for 1024 bytes is 16 bytes per tick, and each tick posts one progress message.
    EXPECT_EQ(steps, 64);
    ASSERT_EQ(port.sent.size(), 1u + 1024u);
    EXPECT_EQ(port.sent.substr(1), std::string(reinterpret_cast<const char*>(image.GetImage()), 1024));
    EXPECT_EQ(owner.Count(WM_VANTOR_PROGRESS), 1 + 64);

    // The controller answers with the one-byte sum; a match posts WRITTEN with 1 and moves on to
    // the read-back.
    port.incoming = {image.Checksum()};
    Tick();
    EXPECT_EQ(owner.messages.back(), std::make_pair(WM_VANTOR_WRITTEN, LPARAM(1)));
    EXPECT_EQ(GetTransferStatus().state, 2);   // waiting for the read-back
    EXPECT_FALSE(IsParameterWritePending());
}

TEST_F(TransferFixture, WriteWithAnotherSumIsReported)
{
    SendWholeWrite();
    // Adding 1 wraps within unsigned char, so this sum differs whatever the real one is; the write
    // posts 0 and goes idle.
    port.incoming = {static_cast<unsigned char>(image.Checksum() + 1)};
    Tick();
    EXPECT_EQ(owner.messages.back(), std::make_pair(WM_VANTOR_WRITTEN, LPARAM(0)));
    EXPECT_EQ(GetTransferStatus().state, 0);
}

TEST_F(TransferFixture, EveryWriteGetsFourTriesAndNoSumIsAnError)
{
    // Two writes in a row show that every write gets its own four 'p's.
    for (int write = 0; write < 2; ++write) {
        SCOPED_TRACE(write);
        port.sent.clear();
        owner.messages.clear();
        image.RequestWrite();
        Advance(501);
        for (int i = 0; i < 20 && !owner.Count(WM_VANTOR_COMMERROR); ++i) {
            Tick();
            Advance(1001);
        }
        EXPECT_EQ(port.sent, "pppp");
        EXPECT_EQ(owner.Count(WM_VANTOR_COMMERROR), 1);
        EXPECT_FALSE(IsParameterWritePending());
    }
    // Acknowledged, sent, but no sum within a second.
    owner.messages.clear();
    SendWholeWrite();
    // Nothing answers after the data; a second later the next tick gives up with a communication
    // error.
    Advance(1001);
    Tick();
    EXPECT_EQ(owner.messages.back().first, WM_VANTOR_COMMERROR);
}

TEST_F(TransferFixture, DeadlinesSurviveTheThirtyTwoBitWrap)
{
    // Starts 100 ms before 2^32 ms, so the deadline lies past the point where the low 32 bits wrap
    // to zero.
    now = (uint64_t(1) << 32) - 100;
    image.RequestRead(1);
    Advance(10);
    // 400 ms of the delay are still ahead, whatever the low 32 bits say.
    EXPECT_EQ(PollParameterTransfer(), 0);
    EXPECT_FALSE(GetTransferStatus().readActive);
    // 501 ms since the request, and the transfer now reports itself busy.
    Advance(491);
    EXPECT_EQ(PollParameterTransfer(), 1);
}
