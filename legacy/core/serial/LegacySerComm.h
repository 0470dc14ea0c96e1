#pragma once
// The legacy program's serial port: opened by name from the ini file, set to
// the baud rate and data bits of a settings text (no parity and one stop bit
// always), read by polling without ever waiting, written with a bounded wait.
// No event thread: the timer tick polls.
//
// Port names are device paths; a bare name lies under /dev ("ttyUSB0" is
// /dev/ttyUSB0). Messages go to the user only when the caller asks for them.
#include <string>

#include <termios.h>

namespace legacy {

class CSerComm {
public:
    static constexpr const char* DefaultPort = "/dev/ttyUSB0";
    static constexpr const char* DefaultSettings = "9600 8 None 1 None";
    static constexpr std::size_t MaxPortName = 259;
    static constexpr std::size_t MaxSettings = 79;

    // The state applied to the port, for the description.
    struct State {
        int baud = 9600;
        int dataBits = 8;
        int parity = 0;      // 0 none, 1 odd, 2 even, 3 mark
        int stopBits = 0;    // 0 one, 1 one and a half, 2 two
        int dtrControl = 1;  // 0 disable, 1 enable, 2 handshake, 3 toggle
        int rtsControl = 1;
    };

    CSerComm();
    ~CSerComm();
    CSerComm(const CSerComm&) = delete;
    CSerComm& operator=(const CSerComm&) = delete;

    // 1 when the port was opened and set up, else 0. A null name takes the
    // ini's. `report`: failures are shown in message boxes.
    int Open(bool report, const char* name = nullptr);
    // 1 when closed, 0 when the port was not open.
    int Close(bool report);
    bool IsOpen() const { return m_fd >= 0; }
    int GetHandle() const { return m_fd; }

    // Reads what the driver holds, at most `maximum` bytes, never waiting; the
    // buffer holds maximum + 1 bytes and is terminated behind the bytes read.
    // 1 when the read succeeded or nothing was waiting, 0 on a failure or a
    // closed port (GetLastError; IsGone when the device went away).
    int Read(char* buffer, int maximum, int* count = nullptr);
    // The same without a terminator.
    int ReadRaw(char* buffer, int maximum, int& count);
    // One byte, or 0xFF00 when none is waiting or the port is closed.
    int ReadByte();
    // Bytes received and waiting / still to send, each capped at `limit`.
    int InQueue(int limit);
    int OutQueue(int limit);

    // 1 when the whole block was sent within the write time-out, else 0
    // (a closed port, a failure, or a time-out after part of the block).
    int Write(const void* block, int length);
    // The bytes actually sent.
    int WriteCount(const void* block, int length);
    int WriteByte(char c);
    // The wait for a block: 19200 / baud ms per byte; when that is 0 (38400
    // baud and above), the time the line needs for the block plus one second.
    unsigned WriteTimeoutMs(int length) const;

    const std::string& GetPortName() const { return m_portName; }
    void SetPortName(const std::string& name);
    const std::string& GetSettings() const { return m_settings; }
    // The settings text the next open applies (the ini file is not written).
    void SetSettings(const std::string& text) { m_settings = text.substr(0, MaxSettings); }
    void ReadPortName();
    bool WritePortName();
    int ReadSettings();
    bool WriteSettings(const std::string& text);

    // "%s:%d %s %d %s DTR:%s RTS:%s" of the state applied.
    std::string GetDescription() const;
    const State& GetState() const { return m_state; }
    unsigned GetWriteMultiplier() const { return m_writeMultiplier; }
    int GetLastError() const { return m_lastError; }
    // The last failure says the device went away.
    bool IsGone() const;

    // Applies a settings text to the open port.
    bool Setup(const std::string& settings, bool report);
    // The device path of a port name.
    static std::string DevicePath(const std::string& name);
    // The check a port definition must pass: a positive decimal baud rate,
    // 5 to 8 data bits, a parity letter N, O, E, M or S, stop bits 1, 1.5 or 2.
    static bool CheckDefinition(const std::string& baudWord, int dataBits, const std::string& parityWord,
                                const std::string& stopWord);

private:
    void Report(const std::string& text, const std::string& caption, unsigned type, bool report) const;

    std::string m_settings;
    std::string m_portName;
    State m_state;
    termios m_saved{};
    bool m_savedValid = false;
    int m_fd = -1;
    unsigned m_writeMultiplier = 2;
    int m_lastError = 0;
};

} // namespace legacy
