#include "SerComm.h"
#include "SerialPortAccess.h"
#include "SimDevice.h"
#include "TestSupport.h"

#include "Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

template <class Pred>
bool WaitUntil(Pred pred, int timeoutMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class SerCommTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.IsValid());
        WriteProfileString("CommPort", "ComSetup", "");
        WriteProfileString("CommPort", "CommPort", "");
        port.SetTickSink([this] { ++ticks; });
    }

    kvsim::SimDevice sim;
    CSerComm port;
    std::atomic<int> ticks{0};
};

TEST(SerCommSettings, ParsesTheFiveTokensLikeTheProfileText)
{
    struct Case
    {
        const char* text;
        int baud, bits;
        char parity;
        const char* stop;
        int fields;
    } cases[] = {
        {"9600 8 None 1 None", 9600, 8, 'N', "1", 5},
        {"19200 7", 19200, 7, 'N', "1", 2},
        {"115200 8 Even 1.5 None", 115200, 8, 'E', "1.5", 5},
        {"57600 8 Mark 2", 57600, 8, 'M', "2", 4},
        {"None 8 None 1 None", 0, 8, 'N', "1", 0},   // no number first: no definition
        {"", 0, 8, 'N', "1", 0},
        {"\t38400\t8\todd", 38400, 8, 'O', "1", 3},
        {"9600 78", 9600, 7, '8', "1", 3},   // one digit for the data bits
        {"99999999999 8", INT32_MAX, 8, 'N', "1", 2},  // bounded, never wrapped
    };
    for (const auto& c : cases) {
        const auto s = CSerComm::ParseSettings(c.text);
        EXPECT_EQ(s.baud, c.baud) << c.text;
        EXPECT_EQ(s.dataBits, c.bits) << c.text;
        EXPECT_EQ(s.parity, c.parity) << c.text;
        EXPECT_EQ(s.stop, c.stop) << c.text;
        EXPECT_EQ(s.fieldsConverted, c.fields) << c.text;
    }
}

TEST(SerCommSettings, MapsSizeParityAndStopBitsOntoTermios)
{
    struct Case
    {
        const char* text;
        tcflag_t size, parity;
        bool twoStops;
        bool ok;
    } cases[] = {
        {"9600 8 None 1 None", CS8, 0, false, true},
        {"9600 7 Even 1 None", CS7, PARENB, false, true},
        {"9600 7 Odd 2 None", CS7, PARENB | PARODD, true, true},
        {"9600 5 Mark 1.5 None", CS5, PARENB | PARODD | CMSPAR, true, true},
        {"9600 6 Space 1 None", CS6, PARENB | CMSPAR, false, true},
        {"9600 8 none 1 None", CS8, 0, false, true},
        {"9600 9 None 1 None", 0, 0, false, false},
        {"9600 4 None 1 None", 0, 0, false, false},
        {"9600 8 Weird 1 None", 0, 0, false, false},
        {"9600 8 None 3 None", 0, 0, false, false},
    };
    for (const auto& c : cases) {
        termios t{};
        t.c_cflag = CS8 | PARENB | CRTSCTS;
        t.c_lflag = ICANON | ECHO;
        t.c_iflag = IXON | ICRNL;
        ASSERT_EQ(CSerComm::ApplyLineSettings(CSerComm::ParseSettings(c.text), t), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.text;
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parity) << c.text;
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops) << c.text;
        EXPECT_FALSE(t.c_cflag & CRTSCTS) << c.text;
        EXPECT_TRUE(t.c_cflag & (CLOCAL | CREAD)) << c.text;
        EXPECT_FALSE(t.c_lflag & (ICANON | ECHO)) << c.text;
        EXPECT_FALSE(t.c_iflag & (IXON | ICRNL)) << c.text;
    }
    // Without a leading number the line keeps its size and parity.
    termios t{};
    t.c_cflag = CS7 | PARENB;
    ASSERT_TRUE(CSerComm::ApplyLineSettings(CSerComm::ParseSettings("fast please"), t));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
    EXPECT_TRUE(t.c_cflag & PARENB);
}

TEST_F(SerCommTest, WriteTimeoutScalesWithTheBaudRate)
{
    WriteProfileString("CommPort", "ComSetup", "9600 8 None 1 None");
    ASSERT_EQ(port.Open(sim.SlavePath().c_str()), 1);
    EXPECT_EQ(port.WriteTimeoutMs(100), 2u * 100u + 5000u);
    port.Close();
    WriteProfileString("CommPort", "ComSetup", "115200 8 None 1 None");
    ASSERT_EQ(port.Open(sim.SlavePath().c_str()), 1);
    EXPECT_EQ(port.WriteTimeoutMs(100), 5000u);
}

TEST_F(SerCommTest, AppliesTheLineSettingsAndRestoresThemOnClose)
{
    termios before{};
    ASSERT_EQ(tcgetattr(sim.SlaveFd(), &before), 0);
    WriteProfileString("CommPort", "ComSetup", "19200 7 Even 2 None");
    ASSERT_EQ(port.Open(sim.SlavePath().c_str()), 1);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.GetBaudRate(), 19200);

    termios t{};
    ASSERT_EQ(tcgetattr(sim.SlaveFd(), &t), 0);
    // A pseudo-terminal always keeps 8 bits without parity; speed and stop
    // bits show. The size and parity mapping is checked without a line below.
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL));
    EXPECT_FALSE(t.c_oflag & OPOST);

    EXPECT_EQ(port.Close(), 1);
    EXPECT_FALSE(port.IsOpen());
    termios after{};
    ASSERT_EQ(tcgetattr(sim.SlaveFd(), &after), 0);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

TEST_F(SerCommTest, EmptySettingsGiveTheDefaultsAndBadOnesRefuseTheOpen)
{
    ASSERT_EQ(port.Open(sim.SlavePath().c_str()), 1);
    EXPECT_EQ(port.GetSettings(), CSerComm::kDefaultSettings);
    termios t{};
    ASSERT_EQ(tcgetattr(sim.SlaveFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB));
    port.Close();

    for (const char* bad : {"9600 9 None 1 None", "9600 8 Weird 1 None", "9600 8 None 3 None"}) {
        WriteProfileString("CommPort", "ComSetup", bad);
        EXPECT_EQ(port.Open(sim.SlavePath().c_str()), 0) << bad;
        EXPECT_FALSE(port.IsOpen()) << bad;
    }
}

TEST_F(SerCommTest, ReceivedBytesPostOneTickUntilTheUiReads)
{
    ASSERT_EQ(port.Open(sim.SlavePath().c_str()), 1);
    char buf[64];
    unsigned count = 63;
    ASSERT_EQ(port.Read(buf, count), 1);   // nothing queued
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(buf[0], 0);

    ASSERT_TRUE(sim.Send("abc"));
    ASSERT_TRUE(WaitUntil([&] { return ticks.load() == 1; }));
    // More bytes while the wake-up is still pending post nothing more, not
    // even once they are there to be read.
    ASSERT_TRUE(sim.Send("def"));
    ASSERT_TRUE(WaitUntil([&] { return port.GetBytesAvailable(1024) == 6; }));
    EXPECT_EQ(ticks.load(), 1);

    count = 63;
    ASSERT_EQ(port.Read(buf, count), 1);
    EXPECT_EQ(std::string(buf, count), "abcdef");
    EXPECT_EQ(buf[count], 0);
    EXPECT_EQ(port.GetLastReadCount(), 6);

    ASSERT_TRUE(sim.Send("g"));
    ASSERT_TRUE(WaitUntil([&] { return ticks.load() == 2; }));
    EXPECT_EQ(port.GetBytesAvailable(1024), 1);
    EXPECT_EQ(port.ReadChar(), 'g');
    EXPECT_EQ(port.ReadChar(), 0);   // nothing queued
}

// Every wake-up finds bytes to read. A wake-up posted for bytes that a read
// was about to take sends the UI to an empty port; the sink looks at the port
// before it counts the wake-up, and the UI reads only after a wake-up, so any
// empty look is such a wake-up. The window is narrow: it is walked many times.
TEST_F(SerCommTest, EveryWakeUpFindsBytesToRead)
{
    std::atomic<int> emptyWakeUps{0};
    port.SetTickSink([&] {
        if (port.GetBytesAvailable(1024) == 0)
            ++emptyWakeUps;
        ++ticks;
    });
    ASSERT_EQ(port.Open(sim.SlavePath().c_str()), 1);
    char buf[64];
    for (int round = 0; round < 500; ++round) {
        int seen = ticks.load();
        ASSERT_TRUE(sim.Send("ab"));
        std::string got;
        while (got.size() < 2) {
            // A wake-up spent on bytes already read leaves none for these.
            ASSERT_TRUE(WaitUntil([&] { return ticks.load() > seen || emptyWakeUps.load() > 0; }, 10000))
                << "no wake-up for the bytes of round " << round;
            ASSERT_EQ(emptyWakeUps.load(), 0) << "an empty wake-up in round " << round;
            seen = ticks.load();
            unsigned count = 63;
            ASSERT_EQ(port.Read(buf, count), 1);
            got.append(buf, count);
        }
        ASSERT_EQ(got, "ab") << round;
    }
    port.Close();
    EXPECT_EQ(emptyWakeUps.load(), 0);
}

TEST_F(SerCommTest, ReadsNoMoreThanAskedFor)
{
    ASSERT_EQ(port.Open(sim.SlavePath().c_str()), 1);
    ASSERT_TRUE(sim.Send("0123456789"));
    ASSERT_TRUE(WaitUntil([&] { return port.GetBytesAvailable(1024) == 10; }));
    EXPECT_EQ(port.GetBytesAvailable(4), 4);
    char buf[8];
    unsigned count = 4;
    ASSERT_EQ(port.Read(buf, count), 1);
    EXPECT_EQ(std::string(buf, count), "0123");
}

// The firmware update waits at the port for an answer it expects any moment.
TEST_F(SerCommTest, WaitForInputEndsWithTheFirstByteOrTheTime)
{
    EXPECT_FALSE(port.WaitForInput(10));   // not open
    ASSERT_EQ(port.Open(sim.SlavePath().c_str()), 1);
    EXPECT_FALSE(port.WaitForInput(20));
    std::thread answer([&] {
        std::this_thread::sleep_for(50ms);
        sim.Send("g");
    });
    EXPECT_TRUE(port.WaitForInput(60000));
    answer.join();
    EXPECT_EQ(port.ReadChar(), 'g');
    // A line that hung up has something to tell at once.
    sim.HangUp();
    EXPECT_TRUE(port.WaitForInput(60000));
}

TEST_F(SerCommTest, WritesReachTheDevice)
{
    ASSERT_EQ(port.Open(sim.SlavePath().c_str()), 1);
    EXPECT_EQ(port.WriteCount("hello\r", 6), 6);
    EXPECT_EQ(port.WriteByte(0x00), 1);
    EXPECT_EQ(port.WriteByte(0xFF), 1);
    EXPECT_EQ(sim.WaitForBytes(8, 2000), std::string("hello\r\0\xFF", 8));
}

TEST_F(SerCommTest, HangUpOfTheDeviceEndsReadsAndCloseDoesNotHang)
{
    ASSERT_EQ(port.Open(sim.SlavePath().c_str()), 1);
    sim.HangUp();
    ASSERT_TRUE(WaitUntil([&] { return ticks.load() >= 1; }));
    char buf[16];
    unsigned count = 15;
    EXPECT_EQ(port.Read(buf, count), 0);
    EXPECT_TRUE(CSerComm::IsPortGone(port.GetLastError())) << port.GetLastError();
    EXPECT_EQ(port.ReadChar(), 0xFF00);
    EXPECT_EQ(port.WriteByte('x'), 0);
    // A close that waited for the line to drain would wait 30 seconds (a
    // tty's closing wait); a busy machine takes far less than 20.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Close(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 20s);
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerCommTest, OpenIsExclusive)
{
    ASSERT_EQ(port.Open(sim.SlavePath().c_str()), 1);
    CSerComm second;
    EXPECT_EQ(second.Open(sim.SlavePath().c_str()), 0);
    EXPECT_EQ(second.GetLastError(), EBUSY);
    EXPECT_EQ(second.Open(sim.SlavePath().c_str(), 1), 0);   // a probe sees it busy too
    EXPECT_EQ(port.Open(sim.SlavePath().c_str()), 0);         // already open
    port.Close();
    EXPECT_EQ(second.Open(sim.SlavePath().c_str(), 1), 1);
    EXPECT_FALSE(second.IsOpen());                            // a probe changes nothing
    EXPECT_EQ(second.Open(sim.SlavePath().c_str()), 1);
}

// Root passes by a tty's exclusive mark and by a device's permissions; every
// other user meets both. These run the port as such a user.
TEST_F(SerCommTest, APlainUserOpensThePortAgainOnceItIsClosed)
{
    const std::string path = sim.SlavePath();
    ASSERT_TRUE(kvtest::LetPlainUserUse(path, true));
    // The simulation keeps the device end open, as socat or ser2net do.
    EXPECT_EQ(kvtest::RunAsPlainUser([&] {
                  std::string failures;
                  CSerComm port;
                  CSerComm other;
                  for (int round = 1; round <= 3; ++round) {
                      const std::string when = " (round " + std::to_string(round) + ")\n";
                      if (port.Open(path.c_str()) != 1) {
                          failures += "open refused: " + std::string(std::strerror(port.GetLastError())) + when;
                          continue;
                      }
                      if (other.Open(path.c_str(), 1) != 0 || other.GetLastError() != EBUSY)
                          failures += "another opener was not turned away" + when;
                      if (port.Close() != 1)
                          failures += "close failed" + when;
                      if (other.Open(path.c_str(), 1) != 1)
                          failures += "closed, the port stays busy to others: " +
                                      std::string(std::strerror(other.GetLastError())) + when;
                  }
                  return failures;
              }),
              "");
}

TEST_F(SerCommTest, APortThePlainUserMayNotOpenIsRefusedForWantOfPermission)
{
    const std::string path = sim.SlavePath();
    ASSERT_TRUE(kvtest::LetPlainUserUse(path, false));
    EXPECT_EQ(kvtest::RunAsPlainUser([&] {
                  std::string failures;
                  CSerComm port;
                  if (port.Open(path.c_str()) != 0 || !kvserial::IsNoAccess(port.GetLastError()))
                      failures += "open: " + std::string(std::strerror(port.GetLastError())) + "\n";
                  if (port.Open(path.c_str(), 1) != 0 || !kvserial::IsNoAccess(port.GetLastError()))
                      failures += "probe: " + std::string(std::strerror(port.GetLastError())) + "\n";
                  return failures;
              }),
              "");
}

// What a refused user reads: the port, that it is a matter of permission,
// and the group whose members may use it, or the administrator when the
// port's group may not use it either.
TEST_F(SerCommTest, TheNoAccessTextNamesThePortAndWhatGivesAccess)
{
    const std::string path = sim.SlavePath();
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const group* owner = ::getgrgid(st.st_gid);
    ASSERT_NE(owner, nullptr);
    const std::string quoted = "\"" + std::string(owner->gr_name) + "\"";
    struct Case
    {
        mode_t mode;
        int language;
        std::vector<std::string> says;
    } cases[] = {
        {0660, 0, {"No permission to open the port " + path + ".", "membership of the group " + quoted}},
        {0660, 1, {"Keine Berechtigung, die Schnittstelle " + path + " zu öffnen.", "Gruppe " + quoted}},
        {0600, 0, {"No permission to open the port " + path + ".", "administrator", "\"dialout\""}},
        {0600, 1, {"Keine Berechtigung", "Administrator", "\"dialout\""}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        const std::string text = kvserial::NoAccessText(path, c.language);
        for (const std::string& part : c.says)
            EXPECT_NE(text.find(part), std::string::npos) << std::oct << c.mode << ": " << text;
    }
    // A path or group holding the marks is put in as it is.
    EXPECT_NE(kvserial::NoAccessText("/dev/%2-%1", 0).find("/dev/%2-%1."), std::string::npos);
}

TEST_F(SerCommTest, ClosedPortAndNamesThatDoNotOpen)
{
    EXPECT_EQ(port.Close(), 0);
    EXPECT_EQ(port.ReadChar(), 0xFF00);
    char buf[4];
    unsigned count = 3;
    EXPECT_EQ(port.Read(buf, count), 0);
    EXPECT_EQ(port.WriteByte('a'), 0);
    EXPECT_EQ(port.Open("auto"), 0);
    EXPECT_EQ(port.Open("/dev/kv-no-such-port"), 0);
    EXPECT_EQ(port.GetLastError(), ENOENT);
    EXPECT_EQ(port.Open("/dev/null"), 0);   // not a terminal
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerCommTest, PortNameAndAutoInTheProfile)
{
    port.SetPortName(sim.SlavePath());
    port.SetPortNumber(0);
    EXPECT_EQ(port.GetPortNameOrAuto(), "auto");
    port.SavePortName();
    EXPECT_EQ(GetProfileString("CommPort", "CommPort"), "auto");
    port.SetPortNumber(1);
    port.SavePortName();
    EXPECT_EQ(GetProfileString("CommPort", "CommPort"), sim.SlavePath());

    CSerComm fromProfile;   // reads the name when built
    EXPECT_EQ(fromProfile.GetPortName(), sim.SlavePath());
    EXPECT_GT(fromProfile.GetPortNumber(), 0);
    ASSERT_EQ(fromProfile.Open(nullptr), 1);   // no name: the profile's
    fromProfile.Close();

    port.GetSettings() = "38400 8 Odd 1 None";
    port.SaveSettings();
    EXPECT_EQ(GetProfileString("CommPort", "ComSetup"), "38400 8 Odd 1 None");
}

} // namespace

namespace {

// The README tells a user how to make a simulated device's pseudo-terminal
// the port of Corvane and Tessarin, whose port chooser lists only the
// machine's ports. Its lines, put into the profile file as they stand (with
// the path the simulator printed), must make the port object open that path.
TEST(ReadmePortLines, MakeASimulatedDevicesPathThePort)
{
    std::ifstream readme(std::string(KV_TEST_DATA_DIR) + "/../../README.md");
    ASSERT_TRUE(readme.is_open());
    // The lines as shown (indented as a code block), without the indent.
    std::vector<std::string> lines;
    for (std::string line; std::getline(readme, line);)
        lines.push_back(line.substr(std::min(line.find_first_not_of(' '), line.size())));
    const std::string section = "[CommPort]";
    std::string entry;
    for (std::size_t i = 0; i + 1 < lines.size() && entry.empty(); ++i)
        if (lines[i] == section && lines[i + 1].rfind("CommPort=", 0) == 0)
            entry = lines[i + 1];
    ASSERT_FALSE(entry.empty()) << "the README shows no profile lines for the port";
    const std::string example = "/dev/pts/3";
    const std::size_t at = entry.find(example);
    ASSERT_NE(at, std::string::npos) << entry;

    kvsim::SimDevice sim;
    ASSERT_TRUE(sim.IsValid());
    entry.replace(at, example.size(), sim.SlavePath());
    kv::Profile& profile = kv::Profile::Current();
    // Corvane's profile, the one the README names.
    profile.SetRegistryKey("Korvath", "Corvane");
    const std::string path = profile.FilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string before;
    {
        std::ifstream in(path, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << section << "\n" << entry << "\n";
    }
    profile.Reload();
    {
        CSerComm port;
        EXPECT_EQ(port.GetPortName(), sim.SlavePath());
        EXPECT_EQ(port.GetPortNumber(), 1) << "taken as automatic";
        EXPECT_EQ(port.Open(nullptr), 1) << std::strerror(port.GetLastError());
    }
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << before;
    }
    profile.Reload();
}

} // namespace
