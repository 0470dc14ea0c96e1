/*
 * Drives one serial port: the port name and line settings come from the ini's "Commport" section,
 * Open takes the device exclusively, and Setup puts it into raw mode from a settings text such as
 * "9600 8 N 1 X". Reads do not wait; they take what the driver holds and look for a hangup only
 * when nothing is there. Writes run with a time-out derived from the baud rate. Failing calls
 * record their errno in m_lastError, which IsGone reads, and Close puts back the terminal
 * attributes Setup saved at its first call after an open.
 */
#include "LegacySerComm.h"

#include "FieldScan.h"
#include "LegacyMessages.h"
#include "LegacyPresets.h"
#include "SerCommBaud.h"
#include "SerialPortAccess.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace legacy {

namespace {

const char kSection[] = "Commport";

void DebugOut(const std::string& text)
{
    // Empty notes print nothing, so a write without error or shortfall is silent.
    if (!text.empty())
        std::fprintf(stderr, "%s\n", text.c_str());
}

// DTR and RTS up; a pseudo-terminal has no modem lines and refuses, which
// changes nothing for the connection.
void RaiseModemLines(int fd)
{
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(fd, TIOCMBIS, &lines);
}

void RaiseDtr(int fd)
{
    int dtr = TIOCM_DTR;
    (void)::ioctl(fd, TIOCMBIS, &dtr);
}

// The system's own words for the usual refusals, in the language of the box
// (the C library's texts, which the machine's locale would otherwise choose).
std::string SystemReason(int error, bool german)
{
    struct Reason {
        int error;
        const char* english;
        const char* german;
    };
    static const Reason reasons[] = {
        {ENOENT, "No such file or directory", "Datei oder Verzeichnis nicht gefunden"},
        {ENXIO, "No such device or address", "Kein solches Gerät oder Adresse"},
        {ENODEV, "No such device", "Kein solches Gerät"},
        {EIO, "Input/output error", "Eingabe-/Ausgabefehler"},
        {ENOTTY, "Inappropriate ioctl for device", "Unpassender IOCTL (I/O-Control) für das Gerät"},
        {EISDIR, "Is a directory", "Ist ein Verzeichnis"},
        {ENOTDIR, "Not a directory", "Ist kein Verzeichnis"},
        {ENAMETOOLONG, "File name too long", "Dateiname zu lang"},
        {ELOOP, "Too many levels of symbolic links", "Zu viele Ebenen aus symbolischen Links"},
    };
    // A code missing from the list is given as a number: code n gives "error n".
    for (const Reason& r : reasons)
        if (r.error == error)
            return german ? r.german : r.english;
    return (german ? "Fehler " : "error ") + std::to_string(error);
}

// Why the port did not open, when it is neither refused nor busy, and what
// the user can do about it.
std::string OpenFailureText(const std::string& path, int error, bool german)
{
    const std::string reason = SystemReason(error, german);
    std::string why;
    // Checked in order: missing port, not a terminal, vanished device, then the generic text. The
    // hint on plugging in or choosing the port is added in every case.
    if (error == ENOENT)
        why = german ? "Die Schnittstelle " + path + " gibt es nicht (" + reason + ")."
                     : "The port " + path + " does not exist (" + reason + ").";
    else if (error == ENOTTY || error == EISDIR)
        why = german ? path + " ist keine serielle Schnittstelle (" + reason + ")."
                     : path + " is no serial port (" + reason + ").";
    else if (kvserial::IsPortGone(error))
        why = german ? "An der Schnittstelle " + path + " ist kein Gerät (" + reason + ")."
                     : "No device is attached at the port " + path + " (" + reason + ").";
    else
        why = german ? "Das System sagt: " + reason + "." : "The system says: " + reason + ".";
    return why + (german ? "\nStecken Sie den Adapter des Geräts ein oder wählen Sie seine Schnittstelle unter "
                           "\"Verbindung\" > \"Eigenschaften...\" und verbinden Sie dann mit "
                           "\"Verbindung\" > \"Verbinden\"."
                         : "\nPlug in the device's adapter, or choose its port under "
                           "\"Connection\" > \"Properties...\", then connect with \"Connection\" > \"Connect\".");
}

} // namespace

CSerComm::CSerComm()
{
    ReadPortName();
}

CSerComm::~CSerComm()
{
    if (IsOpen())
        Close(false);
}

std::string CSerComm::DevicePath(const std::string& name)
{
    // Bare names go under /dev, so "ttyUSB0" becomes "/dev/ttyUSB0"; a name with a slash, or an
    // empty name, stays as given.
    if (name.empty() || name.find('/') != std::string::npos)
        return name;
    return "/dev/" + name;
}

void CSerComm::SetPortName(const std::string& name)
{
    // Longer names are cut to MaxPortName characters.
    m_portName = name.substr(0, MaxPortName);
}

void CSerComm::ReadPortName()
{
    // The read limit is one more than the name length, so a full-length name fits; an empty stored
    // name gives DefaultPort.
    const std::string name = Ini().GetString(kSection, "CommPort", DefaultPort, MaxPortName + 1);
    SetPortName(name.empty() ? std::string(DefaultPort) : name);
}

bool CSerComm::WritePortName()
{
    return Ini().WriteString(kSection, "CommPort", m_portName);
}

int CSerComm::ReadSettings()
{
    const std::string text = Ini().GetString(kSection, "ComSetup", DefaultSettings, MaxSettings + 1);
    // An empty text leaves m_settings unchanged and returns 0; Open ignores the result and sets up
    // with whatever m_settings holds.
    if (text.empty())
        return 0;
    m_settings = text;
    return 1;
}

bool CSerComm::WriteSettings(const std::string& text)
{
    // Cut to MaxSettings, so that ReadSettings, whose limit is MaxSettings+1, reads it back whole.
    return Ini().WriteString(kSection, "ComSetup", text.substr(0, MaxSettings));
}

void CSerComm::Report(const std::string& text, const std::string& caption, unsigned type, bool report) const
{
    if (report)
        legacy::MessageBox(text, caption, type);
}

bool CSerComm::IsGone() const
{
    // Judged from the error of the last failing call; a successful Open clears it.
    return kvserial::IsPortGone(m_lastError);
}

int CSerComm::Open(bool report, const char* name)
{
    // A second Open on an open port changes nothing and returns 0.
    if (IsOpen()) {
        Report(FormatString("Commport '%s' is already open!", m_portName.c_str()), "Tessarin", MB_ICONINFORMATION,
               report);
        return 0;
    }
    // A given name replaces the port name for this and later opens without being stored in the
    // ini; otherwise the ini name is read again.
    if (name)
        SetPortName(name);
    else
        ReadPortName();
    int error = 0;
    const std::string path = DevicePath(m_portName);
    const int fd = kvserial::OpenExclusive(path, error);
    // On failure the error is kept for IsGone, and the box text names one cause: no permission,
    // port in use, or the generic explanation.
    if (fd < 0) {
        m_lastError = error;
        std::string text = FormatString("Can't open Commport '%s'. ", m_portName.c_str());
        // Refused for want of permission, the port is neither missing nor
        // busy, and only its owners can change that: say what gives access.
        if (kvserial::IsNoAccess(error))
            text += "\n" + kvserial::NoAccessText(path, LanguageGerman ? 1 : 0);
        else if (kvserial::IsInUse(error))
            text += "\n" + kvserial::InUseText(path, LanguageGerman ? 1 : 0);
        else
            text += "\n" + OpenFailureText(path, error, LanguageGerman != 0);
        Report(text, "Tessarin", MB_ICONINFORMATION, report);
        return 0;
    }
    m_fd = fd;
    m_lastError = 0;
    // Settings are read from the ini again on every open.
    ReadSettings();
    if (!Setup(m_settings, report)) {
        // A port that cannot be set up is closed again, so IsOpen stays false.
        Close(report);
        return 0;
    }
    return 1;
}

// The baud word must be one to nine digits and positive, so it fits an int and stol and stoi
// cannot throw: "115200" passes, while "9600x" and "0" fail. The parity counts by its first
// letter, upper-cased, so "even" passes as 'E'. The stop word must match exactly, so "1.0" fails.
bool CSerComm::CheckDefinition(const std::string& baudWord, int dataBits, const std::string& parityWord,
                               const std::string& stopWord)
{
    // The baud rate divides the write time-out: it must be a positive number.
    if (baudWord.empty() || baudWord.size() > 9
        || !std::all_of(baudWord.begin(), baudWord.end(), [](char c) { return c >= '0' && c <= '9'; })
        || std::stol(baudWord) <= 0)
        return false;
    if (dataBits < 5 || dataBits > 8)
        return false;
    if (parityWord.empty())
        return false;
    const char p = char(parityWord[0] >= 'a' && parityWord[0] <= 'z' ? parityWord[0] - 'a' + 'A' : parityWord[0]);
    if (p != 'N' && p != 'O' && p != 'E' && p != 'M' && p != 'S')
        return false;
    return stopWord == "1" || stopWord == "1.5" || stopWord == "2";
}

bool CSerComm::Setup(const std::string& settings, bool report)
{
    if (m_fd < 0)
        return false;
    char baudWord[80] = "", parityWord[80] = "", stopWord[80] = "", flowWord[80] = "";
    int32_t dataBits = 0;
    // Fields are separated by blanks: "9600 8 N 1 X" gives baud "9600", 8 data bits (one digit
    // only), parity "N" and stop "1". Fields the text lacks stay empty, and CheckDefinition
    // rejects them.
    ScanFields(settings, "%s %1d %s %s %s", baudWord, dataBits, parityWord, stopWord, flowWord);
    const std::string definition =
        FormatString("baud=%s data=%d parity=%1.1s stop=%s", baudWord, dataBits, parityWord, stopWord);
    const bool valid = CheckDefinition(baudWord, dataBits, parityWord, stopWord);
    const int baud = valid ? std::stoi(baudWord) : 0;

    ::tcflush(m_fd, TCIOFLUSH);
    // Pending input and output were flushed before this check, so an invalid text still discards
    // them; DTR is raised before the box, and false makes Open close the port.
    if (!valid) {
        RaiseDtr(m_fd);
        Report(FormatString("Ungueltige Schnittstelleneinstellung !\n%s\nFile:%s Line:%d", definition.c_str(),
                            "commdat", __LINE__),
               "BuildCommDCB ERROR", MB_ICONSTOP, report);
        return false;
    }
    // Milliseconds per byte for rates up to 19200: 9600 gives 2 and 19200 gives 1. Faster rates
    // give 0, and WriteTimeoutMs then computes from the line settings.
    m_writeMultiplier = 19200u / unsigned(baud);

    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0) {
        m_lastError = errno;
        return false;
    }
    // The attributes from before the first setup are saved only once per open, so a second Setup
    // keeps the originals for Close to restore.
    if (!m_savedValid) {
        m_saved = tio;
        m_savedValid = true;
    }
    ::ioctl(m_fd, TIOCEXCL);
    // Raw bytes, the data bits of the text, no parity, one stop bit, no flow control.
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CRTSCTS | PARENB | PARODD | CMSPAR | CSTOPB | CSIZE);
    tio.c_cflag |= tcflag_t(kvserial::DataBitsFlag(dataBits));
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With VMIN and VTIME at 0, read returns at once with whatever is there.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = kvserial::StandardSpeed(baud);
    // A non-standard baud gives speed 0, and the rate is then set by SetCustomSpeed after
    // tcsetattr.
    if (speed != 0) {
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
    }
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0 || (speed == 0 && !kvserial::SetCustomSpeed(m_fd, baud))) {
        // When errno is 0, EINVAL is recorded so that the failure still shows in m_lastError.
        m_lastError = errno ? errno : EINVAL;
        return false;
    }
    RaiseModemLines(m_fd);
    // The state starts from State's defaults, then takes the baud and data bits that
    // GetDescription and WriteTimeoutMs use.
    m_state = State();
    m_state.baud = baud;
    m_state.dataBits = dataBits;
    return true;
}

int CSerComm::Close(bool report)
{
    // Closing a closed port returns 0.
    if (m_fd < 0)
        return 0;
    // Saved attributes are restored only if Setup saved them; clearing the flag lets the next open
    // save afresh.
    kvserial::CloseRestoring(m_fd, m_savedValid ? &m_saved : nullptr);
    m_savedValid = false;
    m_fd = -1;
    return 1;
}

int CSerComm::Read(char* buffer, int maximum, int* count)
{
    int n = 0;
    const int ok = ReadRaw(buffer, maximum, n);
    // The terminator goes at buffer[n], so buffer must hold maximum+1 characters: with maximum 10
    // and 4 bytes read, buffer[4] becomes 0.
    if (maximum >= 0)
        buffer[n] = 0;
    if (count)
        *count = n;
    return ok;
}

int CSerComm::ReadRaw(char* buffer, int maximum, int& count)
{
    count = 0;
    if (m_fd < 0 || maximum < 0)
        return 0;
    int avail = 0;
    if (::ioctl(m_fd, FIONREAD, &avail) != 0) {
        m_lastError = errno;
        return 0;
    }
    // Reads no more than FIONREAD reports, so read does not wait: with 5 bytes waiting and a
    // maximum of 64, it reads 5.
    const int n = std::min(maximum, std::max(avail, 0));
    if (n > 0) {
        const ssize_t r = ::read(m_fd, buffer, std::size_t(n));
        // EAGAIN or EINTR count as a successful read of nothing; other errors are recorded and
        // return 0.
        if (r > 0) {
            count = int(r);
        } else if (r < 0 && errno != EAGAIN && errno != EINTR) {
            m_lastError = errno;
            return 0;
        }
        return 1;
    }
    // Nothing waits: a device that went away says so only when asked.
    pollfd p{m_fd, POLLIN, 0};
    // A zero-timeout poll reports a hangup or error. The one-byte read then either gets a byte or
    // confirms the loss, with end of file recorded as EIO.
    if (maximum > 0 && ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        const ssize_t r = ::read(m_fd, buffer, 1);
        if (r == 1) {
            count = 1;
            return 1;
        }
        if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
            m_lastError = r == 0 ? EIO : errno;
            return 0;
        }
    }
    // With nothing waiting and no hangup, the call succeeds with count 0.
    return 1;
}

int CSerComm::ReadByte()
{
    char c = 0;
    int n = 0;
    // 0xFF00 lies outside 0..255, so a caller can tell "no byte" from any data byte.
    if (!ReadRaw(&c, 1, n) || n != 1)
        return 0xFF00;
    return static_cast<unsigned char>(c);
}

int CSerComm::InQueue(int limit)
{
    int n = 0;
    if (m_fd < 0 || ::ioctl(m_fd, FIONREAD, &n) != 0)
        return 0;
    // Clamped to 0..limit: 300 bytes waiting with a limit of 256 gives 256; a closed port or a
    // failed ioctl gives 0.
    return std::min(std::max(n, 0), limit);
}

int CSerComm::OutQueue(int limit)
{
    int n = 0;
    if (m_fd < 0 || ::ioctl(m_fd, TIOCOUTQ, &n) != 0)
        return 0;
    // Bytes still in the output queue, with the same clamping and the same 0 on failure.
    return std::min(std::max(n, 0), limit);
}

unsigned CSerComm::WriteTimeoutMs(int length) const
{
    // A negative length counts as 0 bytes.
    const unsigned bytes = unsigned(std::max(length, 0));
    if (m_writeMultiplier > 0)
        return m_writeMultiplier * bytes;
    // Start bit, data bits and one stop bit per character.
    const unsigned bits = unsigned(m_state.dataBits + 2);
    // Used for rates above 19200: 100 bytes at 115200 baud with 8 data bits need
    // ceil(100*10*1000/115200) = 9 ms, plus the 1000 ms margin, giving 1009 ms.
    const unsigned baud = unsigned(std::max(m_state.baud, 1));
    return unsigned((uint64_t(bytes) * bits * 1000u + baud - 1) / baud) + 1000u;
}

int CSerComm::WriteCount(const void* block, int length)
{
    // A null block or a length of zero or less sends nothing and returns 0.
    if (m_fd < 0 || !block || length <= 0)
        return 0;
    int error = 0;
    const unsigned total = kvserial::WriteWithin(m_fd, block, unsigned(length), WriteTimeoutMs(length), error);
    std::string note;
    // Errors and short writes go to stderr only: "<CE-n>" for error n, plus a note of how many
    // bytes were actually sent.
    if (error) {
        m_lastError = error;
        note = FormatString("<CE-%u>", unsigned(error));
    }
    if (total != unsigned(length))
        note += FormatString("\nProbable Write Timeout: Total of %ld bytes sent", long(total));
    DebugOut(note);
    return int(total);
}

int CSerComm::Write(const void* block, int length)
{
    if (m_fd < 0)
        return 0;
    // Returns 1 only when every byte went out; a partial write returns 0 even though its bytes
    // were sent.
    return WriteCount(block, length) == length ? 1 : 0;
}

int CSerComm::WriteByte(char c)
{
    return Write(&c, 1);
}

std::string CSerComm::GetDescription() const
{
    static const char* const parity[] = {"N", "O", "E", "M", "N"};
    static const char* const stop[] = {"1", "1.5", "2"};
    static const char* const dtr[] = {"D", "E", "H", "?"};
    static const char* const rts[] = {"D", "E", "H", "T"};
    const State& s = m_state;
    // State fields out of range print as "N" for parity and "?" for the others; parity index 4
    // also prints "N".
    return FormatString("%s:%d %s %d %s DTR:%s RTS:%s", m_portName.c_str(), s.baud,
                        s.parity >= 0 && s.parity <= 4 ? parity[s.parity] : "N", s.dataBits,
                        s.stopBits >= 0 && s.stopBits <= 2 ? stop[s.stopBits] : "?",
                        s.dtrControl >= 0 && s.dtrControl <= 3 ? dtr[s.dtrControl] : "?",
                        s.rtsControl >= 0 && s.rtsControl <= 3 ? rts[s.rtsControl] : "?");
}

} // namespace legacy
