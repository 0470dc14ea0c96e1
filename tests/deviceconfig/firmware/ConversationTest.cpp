/*
 * Drives the scripted firmware engine through whole update conversations with a simulated boot
 * loader device, then checks what the host was shown and what reached the device's flash. The
 * fixture clears the recorded UI events, resets the language and gives each test its own temporary
 * folder, where WriteFile stores images built by Image. A typical test attaches a device row and
 * runs ToConnect to reach the state that waits for the device. It then powers the device on, runs
 * to state 31 and checks status texts, beeps, flash contents and the bytes sent after the 17-byte
 * start command. CloseAndExpectIdle expects state 31; it closes and checks that every counter and
 * the path are back to empty.
 */
#include "ScriptedFirmwareEngine.h"

#include "DeviceClasses.h"
#include "DeviceList.h"
#include "Strings.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using kvtest::ScriptedFirmwareEngine;
using Kind = kv::RecordingUiServices::Kind;
using kvsim::BootFaults;
using kvsim::BootLoaderDevice;
using kvsim::BootRow;

// Builds a repeatable image of size bytes whose pattern depends on seed, so images of different
// cases and banks differ. Byte i is (i*13 + seed*7 + i/17) masked to eight bits: i=0, seed=1 gives
// 7, and i=17, seed=0 gives 221+1 = 222. A size of zero yields an empty string.
std::string Image(int size, int seed)
{
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (int i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((i * 13 + seed * 7 + i / 17) & 0xFF);
    return bytes;
}

// Turns a flash buffer into a string so EXPECT_EQ can compare it with an image.
std::string Bytes(const std::vector<unsigned char>& v)
{
    return std::string(v.begin(), v.end());
}

class Conversation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kvtest::Ui().Clear();
        // Language index 0 makes the status texts compare against the literals spelled out in the
        // tests.
        kv::SetLanguageIndex(0);
        // The static counter gives each test a fresh folder, conversation-1, conversation-2 and so
        // on, so files from earlier tests are not found again.
        m_folder = kvtest::TempPath(QString("conversation-%1").arg(++s_folders)).toStdString();
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_folder + "/" + name;
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the returned path is used.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::vector<UINT> Beeps() const
    {
        // Keeps the type of every recorded beep in order; tests compare the whole list, so one
        // extra beep fails them.
        std::vector<UINT> beeps;
        for (const auto& e : kvtest::Ui().EventsOf(Kind::Beep))
            beeps.push_back(e.type);
        return beeps;
    }

    // Start, instructions, Next and the connect text: the engine waits for 'H'.
    void ToConnect(int target, const std::string& path)
    {
        e.Start(target, path);
        // An ASSERT inside a helper only returns from the helper; the calling test goes on after a
        // failed assertion here.
        ASSERT_TRUE(e.RunToState(2, 10));
        e.Proceed();
        ASSERT_TRUE(e.RunToState(4, 10));
    }

    // Close after the end: the engine is idle again.
    void CloseAndExpectIdle()
    {
        // Precondition: the conversation has already ended in state 31; Close then takes the
        // engine to state 0.
        ASSERT_EQ(e.GetBootState(), 31);
        e.Close();
        ASSERT_TRUE(e.RunToState(0, 10));
        EXPECT_EQ(e.GetFirmwarePath(), "");
        EXPECT_EQ(e.GetLoadedImage(), nullptr);
        // Each sum covers bytes, lines and pages at once, for the totals and for the sent
        // counters.
        EXPECT_EQ(e.GetTotals().bytes + e.GetTotals().lines + e.GetTotals().pages, 0);
        EXPECT_EQ(e.GetSent().bytes + e.GetSent().lines + e.GetSent().pages, 0);
        EXPECT_EQ(e.IsBusy(), 0);
        EXPECT_TRUE(e.CanStartUpdate());
    }

    ScriptedFirmwareEngine e;
    std::string m_folder;
    // Shared by every test of the fixture, so folder names do not repeat within a run.
    static inline int s_folders = 0;
};

TEST_F(Conversation, SingleImagesAreWrittenBlockByBlock)
{
    struct Case
    {
        // Each case gives the row, the image size and the counters expected after loading: pages
        // are blocks, lines are 17-byte records, bytes are the image size.
        int row;
        int size;
        FlashCounters totals;
    };
    // Four-record and eight-record targets; one block of eight is the smallest image of the latter.
    const Case cases[] = {{0, 272, {4, 16, 272}}, {5, 136, {1, 8, 136}}, {3, 272, {2, 16, 272}}};
    // Row 0: 272 bytes are 16 records in four blocks of four. Row 5: 136 bytes are one block of
    // eight. Row 3: 272 bytes are two blocks of eight.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        kvtest::Ui().Clear();
        // The engine and its host recorder are reused across the loop, so each case starts with
        // empty host records.
        e.host = {};
        const std::string image = Image(c.size, c.row);
        e.Attach(BootRow::FromTable(c.row));
        // Cleared so bytes from the previous case do not stay in the record.
        e.sentBytes.clear();
        ToConnect(c.row, WriteFile("image" + std::to_string(c.row) + ".bin", image));
        const FlashCounters& t = e.GetTotals();
        EXPECT_EQ(t.pages, c.totals.pages);
        EXPECT_EQ(t.lines, c.totals.lines);
        EXPECT_EQ(t.bytes, c.totals.bytes);
        // The instructions mark their warning.
        const CFirmUpdInfo& instructions = e.host.infos.at(0);
        // from and to mark the warning's span inside the instruction text; to beyond from means
        // the span is not empty.
        EXPECT_GT(instructions.to, instructions.from);
        // Loading sent exactly one device-view refresh to the host.
        EXPECT_EQ(e.host.broadcasts, (std::vector<UINT>{WM_DEVICE_VIEW_REFRESH}));

        // The device answers only once it is powered on; until then the engine stays in state 4.
        e.PowerOn();
        ASSERT_TRUE(e.RunToState(31));
        EXPECT_EQ(e.host.LastStatus(), "Update successful");
        EXPECT_EQ(e.host.LastInfo(), bootloader::SuccessText(0));
        EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONASTERISK}));
        EXPECT_EQ(e.host.finished, 1);
        EXPECT_EQ(Bytes(e.device->Flash(0)), image);
        // Exactly one 'E' reached the device, and no byte it did not expect.
        EXPECT_EQ(e.device->EndCount(), 1);
        EXPECT_EQ(e.device->UnexpectedCount(), 0);
        // Start command, then 'P' and the records of each block, then 'E'.
        std::string expected;
        // Bytes per block are records per block times 17: 16/4*17 = 68 for row 0 and 16/2*17 = 136
        // for row 3.
        const int block = c.totals.lines / c.totals.pages * 17;
        for (int b = 0; b < c.totals.pages; ++b)
            expected += "P" + image.substr(static_cast<std::size_t>(b * block), static_cast<std::size_t>(block));
        expected += "E";
        const std::string sent = e.device->ProgramBytes();
        // The first 17 bytes are the start command. For row 0, expected is 4*(1+68)+1 = 277 bytes,
        // so 294 are sent in all.
        ASSERT_EQ(sent.size(), 17 + expected.size());
        EXPECT_EQ(sent.substr(17), expected);
        const FlashCounters& s = e.GetSent();
        // The sent counters end equal to the image and its block count.
        EXPECT_EQ(s.bytes, c.size);
        EXPECT_EQ(s.pages, c.totals.pages);
        CloseAndExpectIdle();
    }
}

// The update goes as fast as the device answers: what an answer allows goes
// out in the tick that brought the answer, block after block.
TEST_F(Conversation, EachAnswerLetsTheConversationGoOnInTheSameTick)
{
    const std::string image = Image(272, 8);   // four blocks of four records
    e.Attach(BootRow::FromTable(0));
    ToConnect(0, WriteFile("paced.bin", image));
    e.PowerOn();
    // 'H': the start sequence follows at once.
    e.Tick();
    EXPECT_EQ(e.GetBootState(), 6);
    EXPECT_EQ(e.device->ProgramBytes().size(), 17u);
    // 'B': the device is accepted; the first block follows with the next tick.
    e.Tick();
    EXPECT_EQ(e.GetBootState(), 10);
    e.Tick();
    // From here on, the answer to each record lets the next record out in the same tick.
    ASSERT_EQ(e.device->RecordsReceived(), 1);
    std::vector<int> recordsPerTick;
    // The 64 cap stops the loop if records stop arriving; 16 records are the four blocks of four.
    while (e.device->RecordsReceived() < 16 && recordsPerTick.size() < 64) {
        const int before = e.device->RecordsReceived();
        e.Tick();
        recordsPerTick.push_back(e.device->RecordsReceived() - before);
    }
    // Records 2 to 16 arrive one per tick, 15 ticks in all, with no empty tick between blocks.
    EXPECT_EQ(recordsPerTick, std::vector<int>(15, 1));
    ASSERT_TRUE(e.RunToState(31, 5));
    EXPECT_EQ(e.host.LastStatus(), "Update successful");
    EXPECT_EQ(Bytes(e.device->Flash(0)), image);
    EXPECT_EQ(e.device->UnexpectedCount(), 0);
    CloseAndExpectIdle();
}

// A device that answers at once would have the whole image in one call: the
// call gives the window back once its time is used up, and the following
// ticks go on where it stopped.
TEST_F(Conversation, ACallEndsOnceItsTimeIsUsedUp)
{
    // Every look at the millisecond tick finds one more millisecond gone.
    struct RunningClock : kvtest::FakeClock
    {
        uint32_t TickCount() override { return tick++; }
    } clock;
    e.SetClock(&clock);
    // The simulated device answers within the same call, so only the time budget can end a tick.
    e.answersAtOnce = true;
    // 68*32 = 2176 bytes, which are 32 blocks of four 17-byte records.
    const std::string image = Image(68 * 32, 9);   // 128 records
    e.Attach(BootRow::FromTable(0));
    ToConnect(0, WriteFile("budget.bin", image));
    e.PowerOn();
    std::vector<int> recordsPerTick;
    // The 1000 cap stops the loop should the conversation never reach state 31.
    while (e.GetBootState() != 31 && recordsPerTick.size() < 1000) {
        const int before = e.device->RecordsReceived();
        e.Tick();
        recordsPerTick.push_back(e.device->RecordsReceived() - before);
    }
    ASSERT_EQ(e.GetBootState(), 31);
    // Each clock read uses one millisecond, so a tick sends more than one record but never more
    // records than the budget has milliseconds.
    const int most = *std::max_element(recordsPerTick.begin(), recordsPerTick.end());
    EXPECT_GT(most, 1);
    EXPECT_LE(most, CMainFirmUpd::kStepTimeBudgetMs);
    EXPECT_EQ(e.device->RecordsReceived(), 128);
    EXPECT_EQ(Bytes(e.device->Flash(0)), image);
    EXPECT_EQ(e.host.LastStatus(), "Update successful");
    // Puts the fixture's own clock back before the local one goes out of scope and before
    // CloseAndExpectIdle ticks again.
    e.SetClock(&e.clock);
    CloseAndExpectIdle();
}

// The answer to a record is awaited at the port for what is left of the
// call's time, so it is taken the moment it comes; a device that keeps silent
// is not waited for in every tick, only asked.
TEST_F(Conversation, TheAnswerToARecordIsAwaitedForTheRestOfTheCall)
{
    BootFaults faults;
    // The device stops answering from record 2 on; the image is a single block of four records.
    faults.silentFromRecord = 2;
    e.Attach(BootRow::FromTable(0), faults);
    ToConnect(0, WriteFile("await.bin", Image(68, 10)));
    e.PowerOn();
    ASSERT_TRUE(e.TickUntil([&] { return e.device->RecordsReceived() == 1; }, 10));
    // The clock stands still: all of the call's time is left.
    EXPECT_EQ(e.waits, std::vector<int>{CMainFirmUpd::kStepTimeBudgetMs});
    e.Tick();
    EXPECT_EQ(e.device->RecordsReceived(), 2);
    // Record 2 went out after record 1's answer, and its answer was awaited once at the port.
    EXPECT_EQ(e.waits.size(), 2u);
    for (int i = 0; i < 5; ++i)
        e.Tick();
    // Five more ticks add no wait: the silent device is only asked, not waited for.
    EXPECT_EQ(e.waits.size(), 2u);
    // The engine stays in state 19 while the record's answer is missing.
    EXPECT_EQ(e.GetBootState(), 19);
    // The record's deadline still ends it.
    e.clock.seconds += 10;
    ASSERT_TRUE(e.RunToState(31, 5));
    EXPECT_EQ(e.host.LastStatus(), "Time Out");
    CloseAndExpectIdle();
}

TEST_F(Conversation, ImagesOfAWrongSizeAreRefusedAndTheEngineIsIdleAgain)
{
    struct Case
    {
        int row;
        int size;
    };
    // Nothing, a size of no whole record unit, too long, and an odd number of
    // 68-byte units for an eight-record target.
    const Case cases[] = {{0, 0}, {0, 100}, {0, 0x100000 + 68}, {5, 68 * 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        kvtest::Ui().Clear();
        e.reports.clear();
        e.sentBytes.clear();
        // No device is attached: the size is checked when the file is loaded in the first tick.
        e.Start(c.row, WriteFile("wrong.bin", Image(c.size, 1)));
        e.Tick();
        // The message waits until the tick is over, then shows once.
        ASSERT_EQ(e.reports.size(), 1u);
        EXPECT_EQ(e.reports[0].first, "Wrong file length = wrong file type !");
        EXPECT_EQ(e.reports[0].second, UINT(MB_ICONINFORMATION));
        // The path is dropped as soon as the image is refused.
        EXPECT_EQ(e.GetFirmwarePath(), "");
        ASSERT_TRUE(e.RunToState(0, 5));
        // A refused image sends nothing.
        EXPECT_EQ(e.sentBytes, "");
        EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONHAND}));
        EXPECT_TRUE(e.CanStartUpdate());
    }
    // The following update starts as usual.
    e.Start(0, WriteFile("good.bin", Image(68, 2)));
    EXPECT_TRUE(e.RunToState(2, 5));
}

TEST_F(Conversation, AFileThatCannotBeOpenedIsReportedAfterTheTick)
{
    // No file of this name is written, so opening fails; the report must name the file.
    e.Start(0, m_folder + "/missing.bin");
    e.Tick();
    ASSERT_EQ(e.reports.size(), 1u);
    EXPECT_NE(e.reports[0].first.find("missing.bin"), std::string::npos) << e.reports[0].first;
    EXPECT_TRUE(e.RunToState(0, 5));
    EXPECT_EQ(e.GetFirmwarePath(), "");
}

TEST_F(Conversation, TooManyBlocksCutTheTotalsAndEndAtOnce)
{
    e.Attach(BootRow::FromTable(1));
    // 113 blocks of 136 bytes, one more than row 1 allows; the engine reaches state 31 without the
    // device ever being powered on.
    e.Start(1, WriteFile("big.bin", Image(113 * 136, 1)));
    ASSERT_TRUE(e.RunToState(31, 5));
    // The totals are cut to 112 blocks: 112*8 = 896 records and 896*17 = 15232 bytes.
    EXPECT_EQ(e.GetTotals().pages, 112);
    EXPECT_EQ(e.GetTotals().lines, 896);
    EXPECT_EQ(e.GetTotals().bytes, 896 * 17);
    EXPECT_NE(std::find(e.host.status.begin(), e.host.status.end(), "Number of pages > maximum pages!"),
              e.host.status.end());
    // Two error beeps, and no byte is programmed.
    EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONHAND, MB_ICONHAND}));
    EXPECT_EQ(e.device->ProgramBytes(), "");
    CloseAndExpectIdle();
}

// An image of exactly the largest block count of its target is not cut: it
// is written whole, block by block, and the update ends successfully.
TEST_F(Conversation, AnImageOfExactlyTheLargestBlockCountIsWrittenWhole)
{
    struct Case
    {
        int row;
        int blocks;   // the row's largest block count
        int records;  // records per block
    };
    // Row 1 allows 112 blocks of eight records, row 0 allows 988 blocks of four.
    for (const Case& c : {Case{1, 112, 8}, Case{0, 988, 4}}) {
        SCOPED_TRACE(c.row);
        kvtest::Ui().Clear();
        e.host = {};
        // For row 0 this is 988*4*17 = 67184 bytes.
        const int size = c.blocks * c.records * 17;
        const std::string image = Image(size, c.row);
        e.Attach(BootRow::FromTable(c.row));
        ToConnect(c.row, WriteFile("largest" + std::to_string(c.row) + ".bin", image));
        // The limit is known once ToConnect has chosen the row.
        EXPECT_EQ(e.GetMaxBlocks(), c.blocks);
        EXPECT_EQ(e.GetTotals().pages, c.blocks);
        EXPECT_EQ(e.GetTotals().lines, c.blocks * c.records);
        EXPECT_EQ(e.GetTotals().bytes, size);
        e.PowerOn();
        // 988 blocks need many ticks; the large cap only bounds a stuck run.
        ASSERT_TRUE(e.RunToState(31, 100000));
        EXPECT_EQ(std::find(e.host.status.begin(), e.host.status.end(), "Number of pages > maximum pages!"),
                  e.host.status.end());
        EXPECT_EQ(e.host.LastStatus(), "Update successful");
        EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONASTERISK}));
        // Compared through EXPECT_TRUE, so a mismatch does not print both long images.
        EXPECT_TRUE(Bytes(e.device->Flash(0)) == image);
        EXPECT_EQ(e.GetSent().pages, c.blocks);
        EXPECT_EQ(e.GetSent().bytes, size);
        CloseAndExpectIdle();
    }
}

TEST_F(Conversation, ARecordRefusedOnceIsSentAgain)
{
    BootFaults faults;
    // The device refuses record 2 once and takes it on the second try; the image is two blocks of
    // four.
    faults.failOnceAtRecord = 2;
    e.Attach(BootRow::FromTable(0), faults);
    const std::string image = Image(136, 3);
    ToConnect(0, WriteFile("fail-once.bin", image));
    e.PowerOn();
    ASSERT_TRUE(e.RunToState(31));
    // Skips the 17-byte start command.
    const std::string sent = e.device->ProgramBytes().substr(17);
    // 'P', record 1, record 2 twice, records 3 and 4, 'P', four records, 'E'.
    EXPECT_EQ(sent, "P" + image.substr(0, 34) + image.substr(17, 51) + "P" + image.substr(68) + "E");
    EXPECT_EQ(Bytes(e.device->Flash(0)), image);
    // The counters never went back and never counted the second try.
    int last = 0;
    for (const FlashCounters& s : e.host.sent) {
        EXPECT_GE(s.lines, last);
        last = s.lines;
    }
    // Eight records are counted in the end, not nine.
    EXPECT_EQ(e.GetSent().lines, 8);
}

TEST_F(Conversation, CancelInTheInstructions)
{
    // No device is attached; the engine stops in the instructions.
    e.Start(0, WriteFile("cancel.bin", Image(68, 1)));
    ASSERT_TRUE(e.RunToState(2, 5));
    // Closing while the instructions are shown cancels: the engine ends in state 31 with the
    // aborted text.
    e.Close();
    ASSERT_TRUE(e.RunToState(31, 5));
    const std::string aborted = kv::LoadString(IDS_FW_ABORTED);
    EXPECT_EQ(e.host.LastStatus(), aborted);
    EXPECT_EQ(e.host.LastInfo(), aborted);
    EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONHAND}));
    EXPECT_EQ(e.host.finished, 1);
    EXPECT_TRUE(e.IsFinished());
    // The second Close ends it.
    e.Close();
    ASSERT_TRUE(e.RunToState(0, 5));
    // The closing text names the device of row 0.
    EXPECT_EQ(e.host.LastInfo(), "Communication with QarvenokiXX stopped\r\nUpdateprogramm will closed");
    EXPECT_EQ(e.GetFirmwarePath(), "");
}

TEST_F(Conversation, NoBootLoaderWithinSixtySeconds)
{
    e.Attach(BootRow::FromTable(0));
    ToConnect(0, WriteFile("silent.bin", Image(68, 1)));
    int ticks = 0;
    // One more second passes after each tick; the 100 cap stops a loop that never leaves state 4.
    while (e.GetBootState() == 4 && ticks < 100) {
        e.Tick();
        ++e.clock.seconds;
        ++ticks;
    }
    // The button counted down to 0, then the deadline and three more tries.
    ASSERT_GE(e.host.countdowns.size(), 61u);
    // countdowns[0] must be 60 and countdowns[60] must be 0.
    for (long s = 60; s >= 0; --s)
        EXPECT_EQ(e.host.countdowns[static_cast<std::size_t>(60 - s)], s);
    // The engine spent 65 ticks in state 4 in all.
    EXPECT_EQ(ticks, 65);
    ASSERT_TRUE(e.RunToState(31, 5));
    EXPECT_EQ(e.host.LastStatus(), "Time Out");
    EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONHAND}));
    EXPECT_EQ(e.device->ProgramBytes(), "");
}

TEST_F(Conversation, TheSecondChargerGenerationThatNeverAnswers)
{
    // A container of version 2.0 with one charger part named II, used for target 7 with no device
    // attached.
    CFirmwareContainer c;
    kvtest::AddPart(c, "II", 1);
    c.chargerPartCount = 1;
    c.version = 2.0;
    e.SetContainer(c);
    ToConnect(7, "/tmp/firmware.zx2");
    for (int i = 0; i < 20 && e.GetBootState() == 4; ++i) {
        // 200 ms pass between ticks; the loop ends once the engine leaves state 4, or after 20
        // ticks.
        e.clock.tick += 200;
        e.Tick();
    }
    // Five 'S' bytes went out, and none was answered.
    EXPECT_EQ(e.sentBytes, "SSSSS");
    ASSERT_TRUE(e.RunToState(31, 5));
    EXPECT_EQ(e.host.LastStatus(), "Connecting attempt failed");
    const std::string failed = e.host.LastInfo();
    // rfind from position 0 checks that the info text begins with this line.
    EXPECT_EQ(failed.rfind("Connecting attempt failed.\r\n", 0), 0u);
    EXPECT_EQ(failed.find("[Tessarin]"), std::string::npos);
    EXPECT_NE(failed.find("After that close the Corvane."), std::string::npos);
    EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONHAND}));
}

TEST_F(Conversation, AControllerWithNewerFirmwareIsLeftAlone)
{
    CFirmwareContainer c;
    kvtest::AddPart(c, "24.120", 1);
    c.vantorPartCount = 1;
    c.version = 1.0;
    e.SetContainer(c);
    // The device's banner reports V2.00, against a container of version 1.0.
    e.Attach(BootRow::FromTable(12), {}, "* vantor-m-24.120 V2.00\r\n");
    ToConnect(12, "/tmp/firmware.m");
    ASSERT_TRUE(e.RunToState(31, 10));
    EXPECT_EQ(e.host.LastInfo(), "vantor-m-24.120 Firmware is up to date!");
    EXPECT_EQ(e.device->ProgramBytes(), "S");   // woken, never started
    EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONHAND}));
}

TEST_F(Conversation, TargetsOutsideTheTableEndInTheSameCall)
{
    // Both targets lie outside the device table: 18 past its end, -1 before its start.
    for (int target : {18, -1}) {
        SCOPED_TRACE(target);
        kvtest::Ui().Clear();
        e.Start(target, "/tmp/firmware.bin");
        // A single tick already ends the update in state 31 with the wrong-length text.
        e.Tick();
        EXPECT_EQ(e.GetBootState(), 31);
        EXPECT_EQ(e.host.LastInfo(), kv::LoadString(IDS_FW_WRONG_LENGTH));
        EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONHAND}));
        e.Close();
        ASSERT_TRUE(e.RunToState(0, 5));
        // The device name in the closing text is empty, hence the two spaces.
        EXPECT_EQ(e.host.LastInfo(), "Communication with  stopped\r\nUpdateprogramm will closed");
    }
}

TEST_F(Conversation, NoBlockAcknowledgementIsATimeOut)
{
    BootFaults faults;
    // The device answers every record but never acknowledges the first block.
    faults.silentAtBlock = 1;
    e.Attach(BootRow::FromTable(0), faults);
    const std::string image = Image(136, 4);
    ToConnect(0, WriteFile("no-block-ack.bin", image));
    e.PowerOn();
    // State 27 is where the block's answer is awaited.
    ASSERT_TRUE(e.RunToState(27));
    // The block's 'G' follows the last record's 'g': it is awaited at the port
    // in the call that took the 'g', as each record's answer was; after that
    // the silent device is only asked.
    EXPECT_EQ(e.waits, std::vector<int>(5, CMainFirmUpd::kStepTimeBudgetMs));
    for (int i = 0; i < 5; ++i)
        e.Tick();
    EXPECT_EQ(e.GetBootState(), 27);
    EXPECT_EQ(e.waits.size(), 5u);
    // Ten seconds pass at once, beyond the block's deadline.
    e.clock.seconds += 10;
    ASSERT_TRUE(e.RunToState(31, 5));
    EXPECT_EQ(e.host.LastStatus(), "Time Out");
    // The first block only, nothing sent again, no 'E'.
    EXPECT_EQ(e.device->ProgramBytes().substr(17), "P" + image.substr(0, 68));
    CloseAndExpectIdle();
}

TEST_F(Conversation, WrongAnswersEndTheUpdate)
{
    struct Case
    {
        const char* what;
        BootFaults faults;
        std::string status;
        std::string info;
        std::string earlierStatus;
    };
    // The aborted text is loaded from the string resources, as the engine shows it.
    const std::string aborted = kv::LoadString(IDS_FW_ABORTED);
    BootFaults wrongByte;
    wrongByte.wrongByteAtRecord = 3;
    BootFaults flashError;
    flashError.flashErrorAtBlock = 1;
    BootFaults firmware;
    firmware.normalFirmware = true;
    // Per fault: the final status, the final info if checked, and a status that must have appeared
    // earlier, if any.
    const Case cases[] = {
        {"a wrong byte for a record", wrongByte, "Wrong Byte", "", ""},
        {"a flash error", flashError, aborted, aborted, "ERROR writting Flash!"},
        {"the normal firmware answers", firmware, "Wrong Byte", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::Ui().Clear();
        e.host = {};
        e.Attach(BootRow::FromTable(0), c.faults);
        ToConnect(0, WriteFile("wrong-answer.bin", Image(136, 5)));
        e.PowerOn();
        ASSERT_TRUE(e.RunToState(31));
        EXPECT_EQ(e.host.LastStatus(), c.status);
        // An empty string means that item is not checked for this case.
        if (!c.info.empty()) {
            EXPECT_EQ(e.host.LastInfo(), c.info);
        }
        if (!c.earlierStatus.empty()) {
            EXPECT_NE(std::find(e.host.status.begin(), e.host.status.end(), c.earlierStatus), e.host.status.end());
        }
        EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONHAND}));
        // No case reaches the 'E' command.
        EXPECT_EQ(e.device->EndCount(), 0);
        CloseAndExpectIdle();
    }
}

TEST_F(Conversation, AReadErrorAborts)
{
    e.Attach(BootRow::FromTable(0));
    ToConnect(0, WriteFile("read-error.bin", Image(68, 6)));
    e.PowerOn();
    ASSERT_TRUE(e.RunToState(19));
    // Pushed to the front, so it is the next value read while a record's answer is awaited; the
    // engine counts it as one read error.
    e.incoming.push_front(0xFF00);
    ASSERT_TRUE(e.RunToState(31, 5));
    EXPECT_EQ(e.host.LastInfo(), kv::LoadString(IDS_FW_ABORTED));
    EXPECT_EQ(e.GetReadErrors(), 1);
    // The host gets the error counts as a pair, write errors first and read errors second, as the
    // failed-send test's (1, 0) also shows.
    EXPECT_EQ(e.host.errors.back(), std::make_pair(0, 1));
}

TEST_F(Conversation, AFailedSendIsCountedAndShown)
{
    e.Attach(BootRow::FromTable(0));
    ToConnect(0, WriteFile("send-fails.bin", Image(68, 7)));
    e.PowerOn();
    ASSERT_TRUE(e.RunToState(10));
    // Every send fails from state 10 on.
    e.failSends = true;
    ASSERT_TRUE(e.RunToState(31, 5));
    EXPECT_NE(std::find(e.host.status.begin(), e.host.status.end(), "Probable Write Timeout"), e.host.status.end());
    EXPECT_EQ(e.GetWriteErrors(), 1);
    EXPECT_EQ(e.host.errors.back(), std::make_pair(1, 0));
}

TEST_F(Conversation, FourBankFilesFollowEachOtherInAnyCase)
{
    std::string banks[4];
    std::string psa;
    for (int b = 0; b < 4; ++b) {
        // Bank b gets b+1 blocks of 68 bytes, so 1, 2, 3 and 4 blocks make 10 in all.
        banks[b] = Image(68 * (b + 1), 10 + b);
        // Files zelm6.psa to zelm6.psd; only the first is passed to the engine, which finds the
        // other three itself.
        const std::string name = std::string("zelm6.ps") + static_cast<char>('a' + b);
        const std::string path = WriteFile(name, banks[b]);
        if (b == 0)
            psa = path;
    }
    e.Attach(BootRow::FromTable(9));
    ToConnect(9, psa);
    e.PowerOn();
    ASSERT_TRUE(e.RunToState(31));
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(Bytes(e.device->Flash(b)), banks[b]) << b;
    EXPECT_EQ(e.device->EndCount(), 1);
    EXPECT_EQ(e.host.titles, (std::vector<std::string>{"Bank1/4", "BANK2/4", "Bank2/4", "BANK3/4", "Bank3/4",
                                                        "BANK4/4", "Bank4/4"}));
    for (int b = 1; b <= 4; ++b)
        EXPECT_NE(std::find(e.host.status.begin(), e.host.status.end(), "Update Bank" + std::to_string(b) + " OK"),
                  e.host.status.end());
    // No display part: "No DisplayData!" but a success, and 'E'.
    EXPECT_EQ(e.host.LastInfo(), "No DisplayData!");
    EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONASTERISK}));
    // The bank commands in order, each after the bank before.
    std::string commands;
    const std::string sent = e.device->ProgramBytes().substr(17);
    // Each 'P' is followed by a 68-byte block, which the step skips; every other byte is a
    // one-byte command.
    for (std::size_t i = 0; i < sent.size(); i += sent[i] == 'P' ? 1 + 68 : 1)
        commands += sent[i];
    // 'F' comes before the first block.
    EXPECT_EQ(commands.substr(0, 2), "FP");
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 'P'), 10);
    EXPECT_EQ(commands.back(), 'E');
    // 'A', 'B' and 'C' each stand between the last block of one bank and the first block of the
    // next.
    EXPECT_NE(commands.find("PAP"), std::string::npos);
    EXPECT_NE(commands.find("PBP"), std::string::npos);
    EXPECT_NE(commands.find("PCP"), std::string::npos);
    // After the update, the path names the last bank file.
    EXPECT_EQ(e.GetFirmwarePath(), m_folder + "/zelm6.psd");
}

TEST_F(Conversation, AMissingBankFileStopsTheUpdateBeforeErasing)
{
    // Upper-case extensions; the third bank file is missing.
    const std::string psa = WriteFile("half.PSA", Image(68, 1));
    WriteFile("half.PSB", Image(68, 2));
    WriteFile("half.PSD", Image(68, 4));
    e.Attach(BootRow::FromTable(9));
    e.Start(9, psa);
    e.Tick();
    ASSERT_EQ(e.reports.size(), 1u);
    EXPECT_NE(e.reports[0].first.find("half.PSC"), std::string::npos) << e.reports[0].first;
    ASSERT_TRUE(e.RunToState(0, 5));
    // Nothing was sent, so the device was never erased.
    EXPECT_EQ(e.device->ProgramBytes(), "");
    EXPECT_EQ(e.GetLoadedImage(), nullptr);
    EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONHAND}));
    // A bank of a size that cannot be sent is refused the same way.
    WriteFile("half.PSC", Image(100, 3));
    e.reports.clear();
    e.Start(9, psa);
    e.Tick();
    ASSERT_EQ(e.reports.size(), 1u);
    EXPECT_EQ(e.reports[0].first, "Wrong file length = wrong file type !");
    EXPECT_EQ(e.device->ProgramBytes(), "");
}

TEST_F(Conversation, AChargerContainerWritesItsBanksThenItsDisplay)
{
    CFirmwareContainer c;
    // Two parts: part 0 is a charger with four banks, part 1 is the display with one bank.
    c.partCount = c.closedPartCount = 2;
    c.chargerPartCount = c.displayPartCount = 1;
    c.partName[0] = "7.30-6";
    c.partName[1] = "display";
    c.bankCount[0] = 4;
    c.bankCount[1] = 1;
    for (int b = 0; b < 4; ++b) {
        // Banks of 4, 3, 2 and 1 blocks of 68 bytes.
        const std::string bytes = Image(68 * (4 - b), 20 + b);
        c.bankData[0][b].assign(bytes.begin(), bytes.end());
        c.bankSize[0][b] = static_cast<int>(bytes.size());
    }
    const std::string display = Image(136, 30);
    c.bankData[1][0].assign(display.begin(), display.end());
    c.bankSize[1][0] = 136;
    c.version = 2.5;
    e.SetContainer(c);
    std::string banner;
    // Banner lines as the device sends them, each ending in CR LF.
    for (const char* line : {"* Korvath Elektronik GmbH", "* zelmarkion 7.30-6", "* Softwareversion = 2.10",
                             "* Displayhardware = 1", "* Displaysoftware = 3"})
        banner += std::string(line) + "\r\n";
    e.Attach(BootRow::ZelmarkWithDisplay(), {}, banner);
    // Target 16 is the charger with a display.
    ToConnect(16, "/tmp/charger.zmx");
    e.Tick();
    EXPECT_EQ(e.GetLoadedImage(), nullptr);   // waits for the device to say who it is
    e.PowerOn();
    ASSERT_TRUE(e.RunToState(31));
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(e.device->Flash(b), c.bankData[0][b]) << b;
    EXPECT_EQ(Bytes(e.device->Flash(BootLoaderDevice::kDisplay)), display);
    EXPECT_EQ(e.device->EndCount(), 1);
    // After the charger banks, the engine moved on to the display target.
    EXPECT_EQ(e.GetTargetId(), bootloader::kZelmarkDisplay);
    EXPECT_EQ(e.host.titles.back(), "Display");
    EXPECT_EQ(e.host.LastInfo(), bootloader::SuccessText(0));
    EXPECT_EQ(Beeps(), (std::vector<UINT>{MB_ICONASTERISK}));
    CloseAndExpectIdle();
}

} // namespace
