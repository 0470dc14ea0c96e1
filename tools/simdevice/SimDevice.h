#pragma once
// A simulated device behind a pseudo-terminal. The program under test opens
// SlavePath() as its serial port; the simulation owns the master side: it
// sends bytes as the device would, records every byte the program writes
// (with its arrival time) and can answer single command bytes. HangUp()
// closes the master, which the program sees as a pulled adapter.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kvsim {

class SimDevice
{
public:
    using Clock = std::chrono::steady_clock;
    struct Received
    {
        unsigned char byte;
        Clock::time_point at;
    };
    // Called on the reader thread for every byte the program sent; the
    // returned text is sent back at once (empty for no answer).
    using Responder = std::function<std::string(unsigned char)>;

    SimDevice();
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    bool IsValid() const { return m_master >= 0; }
    const std::string& SlavePath() const { return m_slavePath; }
    // A descriptor of the slave side that the simulation keeps open, so that
    // the line settings can be read with tcgetattr at any time.
    int SlaveFd() const { return m_slave; }

    bool Send(std::string_view bytes);
    void SetResponder(Responder responder);

    // Waits until at least count bytes arrived (or the timeout passed) and
    // returns all bytes received so far.
    std::string WaitForBytes(std::size_t count, int timeoutMs);
    // Everything received so far, with arrival times.
    std::vector<Received> ReceivedWithTimes() const;
    std::string ReceivedText() const;
    void ClearReceived();
    // Waits until every byte the program has written so far has arrived: a
    // marker byte written down the line from the program's side comes in
    // behind them. The marker is neither recorded nor answered. For a test
    // that checks that a command sent nothing. False when the marker did not
    // come within timeoutMs.
    bool WaitForWritten(int timeoutMs = 5000);

    // Closes the master side: the program's port reports a hang-up.
    void HangUp();

private:
    void ReaderLoop();

    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    std::string m_slavePath;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Received> m_received;
    Responder m_responder;
    int m_markersSent = 0;
    int m_markersSeen = 0;
};

} // namespace kvsim
