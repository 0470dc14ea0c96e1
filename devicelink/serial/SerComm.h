#pragma once
// The one serial port through which the program talks to a device, on POSIX
// termios. The port is opened exclusively (TIOCEXCL plus an flock on the
// descriptor, because TIOCEXCL does not stop root), configured raw from the
// "CommPort"/"ComSetup" text, read without ever blocking and written with a
// timeout that scales with the baud rate. One event thread per open port
// watches the descriptor and only wakes the UI thread through the tick sink.
//
// Port names are device paths (/dev/ttyUSB0, /dev/serial/by-id/..., a pty
// slave); "auto" stands for automatic selection and never opens.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <termios.h>

class CSerComm
{
public:
    static constexpr const char* kDefaultSettings = "9600 8 None 1 None";
    static constexpr std::size_t kMaxSettings = 79;   // characters, as the profile value allows
    static constexpr std::size_t kMaxPortName = 259;

    // Why the last operation failed; Linux's errno values, 0 for none.
    // EIO, ENXIO, ENODEV and a hang-up (reported as EIO) mean the port went away.
    static bool IsPortGone(int error);

    CSerComm();
    ~CSerComm();
    CSerComm(const CSerComm&) = delete;
    CSerComm& operator=(const CSerComm&) = delete;

    // probe 0 opens the port for use; probe 1 only tests whether the named
    // port could be opened and changes nothing. Returns 1 or 0; GetLastError
    // tells why an open failed.
    int Open(const char* name, int probe = 0);
    int Close();
    bool IsOpen() const { return m_fd >= 0; }

    // count: in the most bytes wanted, out the bytes read; buffer holds count + 1.
    // Returns 1 while the port is open and readable, 0 when it is closed or
    // the read failed (GetLastError, IsPortGone).
    int Read(char* buffer, unsigned& count);
    int GetLastReadCount() const { return m_lastReadCount; }
    // One byte (0 when nothing is queued), 0xFF00 when the port is not open or
    // the read failed.
    int ReadChar();
    int GetBytesAvailable(int max);
    // Waits at most ms for bytes to read (or for the line to hang up); true
    // when there are some.
    bool WaitForInput(int ms);
    int Write(const void* buffer, unsigned length);
    int WriteCount(const void* buffer, unsigned length);
    int WriteByte(unsigned char byte);
    // Drops whatever waits in either direction.
    void Flush();

    const std::string& GetPortName() const { return m_portName; }
    std::string GetPortNameOrAuto() const;
    void SetPortName(const std::string& name);
    int GetPortNumber() const { return m_portNumber; }
    void SetPortNumber(int number) { m_portNumber = number; }
    std::string& GetSettings() { return m_settings; }

    void SavePortName();
    void SaveSettings();
    void LoadPortName();
    int LoadSettings();

    int GetBaudRate() const { return m_baudRate; }
    // Write timeout in milliseconds for a block of length bytes.
    unsigned WriteTimeoutMs(unsigned length) const;
    int GetLastError() const { return m_lastError; }
    // Set when the event thread saw the other side hang up.
    bool HangUpSeen() const { return m_hangUp.load(); }

    // The UI wake-up. The event thread calls it (from its own thread) when
    // bytes arrive or the line hangs up, at most once until the UI reads again.
    // The connection layer's sink posts WM_TIMER to the frame window.
    void SetTickSink(std::function<void()> sink);
    // Called by the UI thread once it handled a wake-up; every read does it
    // after taking the bytes.
    void AcknowledgeTick();

    // Line settings as parsed at the last configuration (for the pages and tests).
    struct LineSettings
    {
        int baud = 0;
        int dataBits = 8;
        char parity = 'N';
        std::string stop = "1";
        std::string flow = "None";
        int fieldsConverted = 0;
    };
    static LineSettings ParseSettings(const std::string& text);
    // Raw mode without flow control plus the size, parity and stop bits of s;
    // false for values the line cannot take.
    static bool ApplyLineSettings(const LineSettings& s, termios& tio);

private:
    bool Configure();
    void StartEventThread();
    void StopEventThread();
    void EventThread();
    void PostTick();
    int OpenPath(const std::string& path, int& error) const;

    int m_portNumber = 0;
    std::string m_settings = kDefaultSettings;
    termios m_saved{};
    bool m_savedValid = false;
    int m_fd = -1;
    std::string m_portName;
    int m_baudRate = 9600;
    int m_lastReadCount = 0;
    int m_lastError = 0;

    int m_wakeFd = -1;              // eventfd that ends the event thread's wait
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_tickPending = false;     // guarded by m_mutex
    bool m_stopping = false;        // guarded by m_mutex
    std::atomic<bool> m_hangUp{false};
    std::function<void()> m_sink;
};
