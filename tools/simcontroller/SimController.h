#pragma once
// A simulated vantor motor controller on a pseudo-terminal (SimDevice). It
// answers the identification request with its banner and speaks the
// parameter memory's wire conversation:
//   'g'  -> 0x98 and the 1025 bytes of its memory (the 256 value/complement
//           pairs and their 8-bit sum), in several writes; or '*' on request
//   'p'  -> 0x8F; it then takes 1024 bytes, keeps them with their 8-bit sum
//           as its memory and answers that sum
//   'd' and the time-base codes '0' '1' '2' '5' '9' are recorded.
// Faults on request: a wrong sum, silence after 'g' or 'p', a pause of more
// than 2 seconds inside the data, surplus bytes after the data, a read or a
// write cut off. A 'g' while an answer is still under way ends that answer
// and starts a new one.
#include "SimDevice.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvsim {

class SimController
{
public:
    static constexpr int kMemorySize = 1025;

    // HangUpInRead: the answer to a read stops after its first piece.
    // HangUpInWrite: the write is acknowledged, then its data go nowhere:
    // the controller keeps its memory and sends no sum.
    enum class Fault { None, Refuse, WrongSum, SilenceAfterRead, SilenceAfterWrite, PauseInData, SurplusBytes,
                       HangUpInRead, HangUpInWrite };

    explicit SimController(SimDevice& device, std::string banner = "vantor-m-36.120 V2.00");
    ~SimController();
    SimController(const SimController&) = delete;
    SimController& operator=(const SimController&) = delete;

    // "* HHHHHHHHHH", the maker line and the model line, each with CR LF.
    std::string BannerLines() const;
    void SendBanner();

    // The memory: every pair unset (0xFF) and a matching sum at first.
    std::vector<unsigned char> Memory() const;
    void SetMemory(const std::vector<unsigned char>& memory);
    // Sets pair `definition - 1` to value and complement and renews the sum.
    void SetWord(int definition, unsigned value);
    static unsigned char SumOf(const std::vector<unsigned char>& bytes, std::size_t count);

    // The next `times` conversations (-1: all) go wrong this way.
    void SetFault(Fault fault, int times = -1);
    // Commands that are neither reads nor writes ('d', time-base codes ...).
    std::string Commands() const;
    int Reads() const { return m_reads; }
    int Writes() const { return m_writes; }
    // Chunks of the data answer and the pause between them.
    int chunkSize = 300;
    int chunkPauseMs = 15;

private:
    std::string Respond(unsigned char byte);
    bool TakeFault(Fault fault);
    void AnswerRead(unsigned answer);

    SimDevice& m_device;
    std::string m_banner;
    mutable std::mutex m_mutex;
    std::vector<unsigned char> m_memory;
    std::vector<unsigned char> m_incoming;
    bool m_receiving = false;
    // The write being received is cut off half-way (HangUpInWrite).
    bool m_cutWrite = false;
    Fault m_fault = Fault::None;
    int m_faultTimes = 0;
    std::string m_commands;
    std::atomic<int> m_reads{0};
    std::atomic<int> m_writes{0};
    std::thread m_sender;
    // The number of the read answered last: an answer of an earlier one stops.
    std::atomic<unsigned> m_answer{0};
    std::atomic<bool> m_stop{false};
};

} // namespace kvsim
