/*
 * Tests for CSerComm against a simulated device whose tty path and setup text the fixture writes
 * into the [Commport] section of the ini file. The tests cover which settings reach the tty, the
 * write timeout at each baud rate, refused setups, the message boxes for ports that will not open,
 * the mapping of names to paths, reading and writing, and a device that hangs up. Boxes are
 * recorded by kvtest::Ui() rather than shown, and Messages() reads them back. Tests that run as a
 * plain user collect their failures as text, and the test expects that text to be empty.
 */
#include "LegacyFixture.h"

#include "LegacySerComm.h"
#include "SerialPortAccess.h"
#include "SimDevice.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QDir>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

using kvtest::LegacyTest;
using kv::RecordingUiServices;
using namespace legacy;

// Polls pred every 2 ms and returns true as soon as it holds, or false once the deadline has
// passed. The predicate is checked before the deadline, so a condition that is already true
// succeeds even with a timeout of 0.
template <class Pred>
bool WaitUntil(Pred pred, int timeoutMs = 5000)
{
    // The deadline is fixed once on the steady clock, so a change of the wall clock neither
    // lengthens nor shortens the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Each test gets its own simulated device; SetUp stops the test at once if the simulation could
// not be made.
class LegacyPort : public LegacyTest {
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        ASSERT_TRUE(sim.IsValid());
    }
    // The setup text is read as baud, data bits, parity, stop bits and handshake, in that order,
    // as the cases below show.
    void Configure(const std::string& setup)
    {
        WriteIni("[Commport]\nCommPort=" + sim.SlavePath() + "\nComSetup=" + setup + "\n");
    }
    // Returns only the message boxes recorded since the last kvtest::Ui().Clear(), in the order
    // they came.
    std::vector<RecordingUiServices::Event> Messages() { return kvtest::Ui().EventsOf(RecordingUiServices::Kind::MessageBox); }

    kvsim::SimDevice sim;
};

// Even parity, two stop bits and hardware handshake are asked for, yet the tty must show none of
// PARENB, CSTOPB or CRTSCTS, and the description reports "N 8 1".
TEST_F(LegacyPort, OpensWithTheBaudAndDataBitsButNeverParityOrTwoStopBits)
{
    Configure("19200 8 Even 2 Hardware");
    CSerComm port;
    // Open returns 1 on success; its flag asks for failures to be shown as boxes.
    ASSERT_EQ(port.Open(true), 1);
    termios tio{};
    ASSERT_EQ(::tcgetattr(sim.SlaveFd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t(B19200));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(port.GetWriteMultiplier(), 1u);
    EXPECT_EQ(port.GetDescription(), sim.SlavePath() + ":19200 N 8 1 DTR:E RTS:E");
    EXPECT_TRUE(Messages().empty()); // a pseudo-terminal's refused modem lines are no failure
    // The first Close returns 1 and a second one returns 0, so closing a closed port only reports
    // that nothing was open.
    EXPECT_EQ(port.Close(false), 1);
    EXPECT_EQ(port.Close(false), 0);
}

// At 9600 and 19200 the expected wait is the length times the multiplier, e.g. 100 bytes × 2 = 200
// ms. With multiplier 0 it is the line time plus a second: at ten bits a byte, 3840 bytes at 38400
// baud take 1000 ms, giving 2000, while one byte at 115200 gives 1001, so a fraction of a
// millisecond counts as a whole one.
TEST_F(LegacyPort, TheWriteWaitFollowsTheBaudRate)
{
    struct Case {
        const char* setup;
        unsigned multiplier;
        int length;
        unsigned timeoutMs;
    } cases[] = {
        {"9600 8 N 1 N", 2, 100, 200},
        {"19200 7 N 1 N", 1, 100, 100},
        {"38400 8 N 1 N", 0, 3840, 2000},      // the line time (1 s) plus one second
        {"115200 8 N 1 N", 0, 1, 1001},
    };
    for (const Case& c : cases) {
        Configure(c.setup);
        CSerComm port;
        ASSERT_EQ(port.Open(false), 1) << c.setup;
        EXPECT_EQ(port.GetWriteMultiplier(), c.multiplier) << c.setup;
        EXPECT_EQ(port.WriteTimeoutMs(c.length), c.timeoutMs) << c.setup;
    }
}

// These are an unknown parity, a baud that is not a number, zero or negative, nine data bits,
// three stop bits, and a text with too few fields; each must give exactly one box and leave the
// port closed.
TEST_F(LegacyPort, ASetupThatFailsTheCheckIsReportedAndClosesThePort)
{
    const char* bad[] = {"9600 8 X 1 None", "abc 8 None 1 None", "0 8 None 1 None", "-9600 8 None 1 None",
                         "9600 9 None 1 None", "9600 8 None 3 None", "9600 8"};
    for (const char* setup : bad) {
        kvtest::Ui().Clear();
        Configure(setup);
        CSerComm port;
        EXPECT_EQ(port.Open(true), 0) << setup;
        EXPECT_FALSE(port.IsOpen()) << setup;
        const auto m = Messages();
        ASSERT_EQ(m.size(), 1u) << setup;
        EXPECT_EQ(m[0].caption, "BuildCommDCB ERROR");
        // rfind with position 0 checks that the text starts with this prefix.
        EXPECT_EQ(m[0].text.rfind("Ungueltige Schnittstelleneinstellung !\nbaud=", 0), 0u) << m[0].text;
        EXPECT_NE(m[0].text.find("\nFile:commdat Line:"), std::string::npos);
    }
    // An empty setup text keeps the settings empty: the check refuses it too.
    kvtest::Ui().Clear();
    Configure("");
    CSerComm port;
    EXPECT_EQ(port.Open(true), 0);
    ASSERT_EQ(Messages().size(), 1u);
    // The expected prefix shows the empty baud and zero data bits that an empty setup leaves
    // behind.
    EXPECT_EQ(Messages()[0].text.rfind("Ungueltige Schnittstelleneinstellung !\nbaud= data=0", 0), 0u);
}

TEST_F(LegacyPort, MissingAndBusyPortsAreReportedOnlyWhenAsked)
{
    CSerComm port;
    // Without the flag a failed open stays silent; the same call with the flag gives exactly one
    // box.
    EXPECT_EQ(port.Open(false, "/dev/no-such-port"), 0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(port.Open(true, "/dev/no-such-port"), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text.rfind("Can't open Commport '/dev/no-such-port'. \n", 0), 0u) << Messages()[0].text;

    Configure("9600 8 None 1 None");
    // Without a path argument, Open takes the port named in the ini file.
    ASSERT_EQ(port.Open(true), 1);
    CSerComm other;
    // A second object cannot open the same tty while the first holds it.
    EXPECT_EQ(other.Open(false), 0); // one program at a time
    // Opening an object that is already open fails and names the port in its box.
    EXPECT_EQ(port.Open(true), 0);
    EXPECT_EQ(Messages().back().text, "Commport '" + sim.SlavePath() + "' is already open!");
}

// A port that does not open for another reason than rights or another
// program: the box keeps its own first line and adds the system's reason and
// what to do, all in the program's language.
TEST_F(LegacyPort, APortThatCannotOpenIsToldWhyAndWhatToDo)
{
    // A plain file and a folder give two more system errors besides a missing path: "not a tty"
    // and "is a directory".
    const std::string folder = kvtest::TempPath("legacy-port-reasons").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string plainFile = folder + "/not-a-port";
    std::ofstream(plainFile) << "x";
    const std::string english = "\nPlug in the device's adapter, or choose its port under \"Connection\" > "
                                "\"Properties...\", then connect with \"Connection\" > \"Connect\".";
    const std::string german = "\nStecken Sie den Adapter des Geräts ein oder wählen Sie seine Schnittstelle unter "
                               "\"Verbindung\" > \"Eigenschaften...\" und verbinden Sie dann mit \"Verbindung\" > "
                               "\"Verbinden\".";
    struct Case {
        std::string path;
        int german;
        std::string told;
    };
    const std::string byId = "/dev/serial/by-id/usb-kv-no-such-adapter-if00-port0";
    const std::vector<Case> cases = {
        {byId, 0, "The port " + byId + " does not exist (No such file or directory)." + english},
        {"/dev/ttyKVmissing", 1,
         "Die Schnittstelle /dev/ttyKVmissing gibt es nicht (Datei oder Verzeichnis nicht gefunden)." + german},
        {plainFile, 0, plainFile + " is no serial port (Inappropriate ioctl for device)." + english},
        {folder, 1, folder + " ist keine serielle Schnittstelle (Ist ein Verzeichnis)." + german},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // LanguageGerman is a global, so each case sets it and the test puts it back to 0, leaving
        // later tests in English.
        LanguageGerman = c.german;
        kvtest::Ui().Clear();
        CSerComm port;
        EXPECT_EQ(port.Open(true, c.path.c_str()), 0);
        EXPECT_FALSE(port.IsOpen());
        const auto m = Messages();
        ASSERT_EQ(m.size(), 1u);
        // The whole text is compared: the fixed first line, then the reason in the case's
        // language, then the advice.
        EXPECT_EQ(m[0].text, "Can't open Commport '" + c.path + "'. \n" + c.told);
    }
    LanguageGerman = 0;
}

// A port that another program holds, or that a program which was killed
// left marked exclusive, opens for nobody else: Connect says so instead of
// doing nothing.
TEST_F(LegacyPort, APortInUseByAnotherProgramIsToldAsSuch)
{
    // held is kept open by another opener inside the plain-user run; leftMarked only carries the
    // exclusive mark, set below and left behind when its descriptor closes.
    kvsim::SimDevice held;
    kvsim::SimDevice leftMarked;
    ASSERT_TRUE(kvtest::LetPlainUserUse(held.SlavePath(), true));
    ASSERT_TRUE(kvtest::LetPlainUserUse(leftMarked.SlavePath(), true));
    {
        // What a killed program leaves: the mark stays on the tty while its
        // other side is open.
        const int fd = ::open(leftMarked.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ioctl(fd, TIOCEXCL), 0);
        ::close(fd);
    }
    // The exclusive mark stops only a user who is not root, so the opens are tried as a plain
    // user.
    EXPECT_EQ(kvtest::RunAsPlainUser([&] {
                  std::string failures;
                  int error = 0;
                  // The holder takes the port before any CSerComm tries it; both languages are
                  // checked for both kinds of port.
                  const int holder = kvserial::OpenExclusive(held.SlavePath(), error);
                  if (holder < 0)
                      failures += "could not hold the port\n";
                  for (const std::string& path : {held.SlavePath(), leftMarked.SlavePath()}) {
                      for (int german : {0, 1}) {
                          LanguageGerman = german;
                          kvtest::Ui().Clear();
                          CSerComm port;
                          if (port.Open(true, path.c_str()) != 0)
                              failures += "a port in use opened\n";
                          // The wording comes from kvserial::InUseText, so this test follows that
                          // helper's text in either language.
                          const std::string wanted =
                              "Can't open Commport '" + path + "'. \n" + kvserial::InUseText(path, german);
                          const auto m = Messages();
                          if (m.size() != 1 || m[0].text != wanted)
                              failures += "told: " + (m.empty() ? std::string("nothing") : m[0].text) + "\n";
                      }
                  }
                  LanguageGerman = 0;
                  if (holder >= 0)
                      ::close(holder);
                  return failures;
              }),
              "");
}

// A user who is not root meets the device's permissions and the tty's
// exclusive mark, which root passes by.
TEST_F(LegacyPort, APlainUserIsToldWhyThePortDoesNotOpen)
{
    kvsim::SimDevice refused;
    const std::string path = refused.SlavePath();
    // Unlike the other plain-user tests, this one passes false, and the open is expected to fail
    // with NoAccessText.
    ASSERT_TRUE(kvtest::LetPlainUserUse(path, false));
    EXPECT_EQ(kvtest::RunAsPlainUser([&] {
                  std::string failures;
                  for (int german : {0, 1}) {
                      LanguageGerman = german;
                      kvtest::Ui().Clear();
                      CSerComm port;
                      if (port.Open(true, path.c_str()) != 0)
                          failures += "a refused port opened\n";
                      const std::string wanted =
                          "Can't open Commport '" + path + "'. \n" + kvserial::NoAccessText(path, german);
                      const auto m = Messages();
                      if (m.size() != 1 || m[0].text != wanted)
                          failures += "told: " + (m.empty() ? std::string("nothing") : m[0].text) + "\n";
                  }
                  LanguageGerman = 0;
                  return failures;
              }),
              "");
}

TEST_F(LegacyPort, APlainUserOpensThePortAgainOnceItIsClosed)
{
    const std::string path = sim.SlavePath();
    ASSERT_TRUE(kvtest::LetPlainUserUse(path, true));
    // The simulation keeps the device end open, as socat or ser2net do.
    EXPECT_EQ(kvtest::RunAsPlainUser([&] {
                  std::string failures;
                  CSerComm port;
                  // Three rounds prove that Close leaves nothing behind that stops the same user
                  // from opening again, while a second opener is still turned away each round.
                  for (int round = 1; round <= 3; ++round) {
                      if (port.Open(true, path.c_str()) != 1) {
                          failures += "round " + std::to_string(round) + ": " +
                                      (Messages().empty() ? std::string("not opened") : Messages().back().text) + "\n";
                          // A round that fails records the last box, or "not opened", and goes on
                          // to the next round.
                          continue;
                      }
                      CSerComm other;
                      if (other.Open(false, path.c_str()) != 0)
                          failures += "round " + std::to_string(round) + ": another opener was not turned away\n";
                      port.Close(true);
                  }
                  return failures;
              }),
              "");
}

TEST_F(LegacyPort, NamesBecomeDevicePaths)
{
    // A bare name gets /dev/ put in front, a full path stays as it is, and an empty name stays
    // empty.
    EXPECT_EQ(CSerComm::DevicePath("ttyUSB1"), "/dev/ttyUSB1");
    EXPECT_EQ(CSerComm::DevicePath("/dev/serial/by-id/x"), "/dev/serial/by-id/x");
    EXPECT_EQ(CSerComm::DevicePath(""), "");
    WriteIni("[Commport]\nCommPort=" + std::string(300, 'n') + "\n");
    CSerComm port;
    // A 300-character name from the ini file is cut to 259 characters.
    EXPECT_EQ(port.GetPortName().size(), 259u);
    WriteIni("[Commport]\nCommPort=\n");
    port.ReadPortName();
    // An empty CommPort entry falls back to /dev/ttyUSB0.
    EXPECT_EQ(port.GetPortName(), "/dev/ttyUSB0");
}

TEST_F(LegacyPort, ReadsTakeWhatWaitsAndKeepTheLastByte)
{
    Configure("115200 8 None 1 None");
    CSerComm port;
    ASSERT_EQ(port.Open(false), 1);
    // The buffer is filled with 'z' so that a missing terminator or an overrun shows up in the
    // checks.
    char buffer[4097 + 8];
    std::memset(buffer, 'z', sizeof buffer);
    int count = -1;
    // With nothing waiting, Read still succeeds, reports 0 bytes and ends the buffer at index 0.
    EXPECT_EQ(port.Read(buffer, 4096, &count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(buffer[0], 0);
    // 0xFF00 lies outside 0..255, so "nothing read" cannot be mistaken for a received byte.
    EXPECT_EQ(port.ReadByte(), 0xFF00);

    // More waits than the read may take: the read takes its maximum, every
    // byte of it kept, and the rest waits for the following read.
    std::string sent(1500, 'a');
    // A repeating a–z pattern makes any lost or reordered byte visible.
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = char('a' + i % 26);
    ASSERT_TRUE(sim.Send(sent));
    ASSERT_TRUE(WaitUntil([&] { return port.InQueue(10000) >= 1500; }));
    // Read takes at most the count asked for and writes its terminator just behind it, at
    // buffer[1000], so the buffer needs one byte more than the maximum.
    ASSERT_EQ(port.Read(buffer, 1000, &count), 1);
    ASSERT_EQ(count, 1000);
    EXPECT_EQ(std::string(buffer, 1000), sent.substr(0, 1000));
    EXPECT_EQ(buffer[1000], 0);
    ASSERT_EQ(port.Read(buffer, 4096, &count), 1);
    EXPECT_EQ(count, 500);
    EXPECT_EQ(std::string(buffer), sent.substr(1000));

    ASSERT_TRUE(sim.Send("Q"));
    ASSERT_TRUE(WaitUntil([&] { return port.InQueue(10) == 1; }));
    EXPECT_EQ(port.ReadByte(), 'Q');
    // WriteCount returns the number of bytes that went out; the simulation must receive exactly
    // "ping".
    EXPECT_EQ(port.WriteCount("ping", 4), 4);
    EXPECT_EQ(sim.WaitForBytes(4, 3000), "ping");
}

TEST_F(LegacyPort, ADeviceThatWentAwayFailsTheRead)
{
    Configure("9600 8 None 1 None");
    CSerComm port;
    ASSERT_EQ(port.Open(false), 1);
    // After the device hangs up, Read returns 0 and the port reports itself gone.
    sim.HangUp();
    char buffer[64];
    int count = 0;
    EXPECT_EQ(port.Read(buffer, 63, &count), 0);
    EXPECT_TRUE(port.IsGone());
}

// A write that no reader takes times out after the baud rate's wait and says
// how much went out.
TEST_F(LegacyPort, ATimedOutWriteReportsWhatWasSent)
{
    int master = -1, slave = -1;
    char name[256];
    // The port is a fresh pty whose other side nobody reads, so the kernel buffer fills and the
    // write has to time out.
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    // At 4000000 baud the wait is barely more than the one-second allowance, so the test stays
    // short.
    WriteIni(std::string("[Commport]\nCommPort=") + name + "\nComSetup=4000000 8 None 1 None\n");
    CSerComm port;
    ASSERT_EQ(port.Open(false), 1);
    const std::string block(200000, 'w');
    const int sent = port.WriteCount(block.data(), int(block.size()));
    EXPECT_GT(sent, 0);
    // Only part of the 200000 bytes fits before the timeout, so the count lies strictly between 0
    // and the block size.
    EXPECT_LT(sent, int(block.size()));
    // Once the buffer is full, even 10 bytes cannot go out and Write returns 0.
    EXPECT_EQ(port.Write(block.data(), 10), 0); // nothing fits any more
    port.Close(false);
    ::close(master);
    ::close(slave);
}

} // namespace
