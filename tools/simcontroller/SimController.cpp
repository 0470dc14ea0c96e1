/*
 * Emulates the controller's side of the serial conversation. Respond is installed as the device's
 * responder and handles each byte under m_mutex. Writes are collected byte by byte inside Respond.
 * Reads start AnswerRead on m_sender, which sends the memory in chunks and stops once a newer read
 * bumps m_answer or m_stop is set. Faults are set by SetFault and consumed one conversation at a
 * time through TakeFault.
 */
#include "SimController.h"

#include <chrono>
#include <utility>

namespace kvsim {

namespace {
constexpr unsigned char kReadRequest = 'g';
constexpr unsigned char kWriteRequest = 'p';
constexpr unsigned char kDataStart = 0x98;
constexpr unsigned char kWriteAck = 0x8F;
// 256 pairs of four bytes fill indices 0 to 1023; index 1024 holds their sum.
constexpr std::size_t kPairs = 1024;
} // namespace

SimController::SimController(SimDevice& device, std::string banner)
    : m_device(device), m_banner(std::move(banner)), m_memory(kMemorySize, 0xFF)
{
    // 1024 bytes of 0xFF sum to 261120, whose low byte is 0, so the fresh sum is 0.
    m_memory[kPairs] = SumOf(m_memory, kPairs);
    m_device.SetResponder([this](unsigned char byte) { return Respond(byte); });
}

SimController::~SimController()
{
    // Detaching the responder first means no new read can start a sender; m_stop then ends a
    // running one at its next check.
    m_device.SetResponder(nullptr);
    m_stop = true;
    if (m_sender.joinable())
        m_sender.join();
}

std::string SimController::BannerLines() const
{
    return "* HHHHHHHHHH\r\n* Korvath Elektronik GmbH\r\n* " + m_banner + "\r\n";
}

void SimController::SendBanner()
{
    m_device.Send(BannerLines());
}

unsigned char SimController::SumOf(const std::vector<unsigned char>& bytes, std::size_t count)
{
    unsigned sum = 0;
    // Stops at whichever of count and the vector's size comes first.
    for (std::size_t i = 0; i < count && i < bytes.size(); ++i)
        sum += bytes[i];
    return static_cast<unsigned char>(sum & 0xFF);
}

std::vector<unsigned char> SimController::Memory() const
{
    std::lock_guard lock(m_mutex);
    return m_memory;
}

void SimController::SetMemory(const std::vector<unsigned char>& memory)
{
    std::lock_guard lock(m_mutex);
    m_memory = memory;
    // Pads with 0xFF or truncates to 1025 bytes; the sum byte is kept as given, not recomputed.
    m_memory.resize(kMemorySize, 0xFF);
}

void SimController::SetWord(int definition, unsigned value)
{
    std::lock_guard lock(m_mutex);
    // Definition 1 to 256 maps to bytes 0 to 1023; value 0x1234 stores 34 12 CB ED, the complement
    // 0xEDCB low byte first.
    const std::size_t at = static_cast<std::size_t>(definition - 1) * 4;
    const unsigned complement = ~value & 0xFFFF;
    m_memory[at] = static_cast<unsigned char>(value & 0xFF);
    m_memory[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
    m_memory[at + 2] = static_cast<unsigned char>(complement & 0xFF);
    m_memory[at + 3] = static_cast<unsigned char>(complement >> 8);
    m_memory[kPairs] = SumOf(m_memory, kPairs);
}

void SimController::SetFault(Fault fault, int times)
{
    std::lock_guard lock(m_mutex);
    m_fault = fault;
    m_faultTimes = times;
}

std::string SimController::Commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

bool SimController::TakeFault(Fault fault)
{
    // Under the lock.
    if (m_fault != fault || m_faultTimes == 0)
        return false;
    // A negative count never reaches zero, so the fault stays; a positive one clears it on its
    // last use, and a count of 0 never fires.
    if (m_faultTimes > 0 && --m_faultTimes == 0)
        m_fault = Fault::None;
    return true;
}

std::string SimController::Respond(unsigned char byte)
{
    std::unique_lock lock(m_mutex);
    // While a write is being received every byte, even 'g' or 'p', is data.
    if (m_receiving) {
        m_incoming.push_back(byte);
        if (m_incoming.size() < kPairs)
            return std::string();
        m_receiving = false;
        // Gone during the write: the data went nowhere, the memory stays and
        // no sum comes back.
        if (std::exchange(m_cutWrite, false))
            return std::string();
        unsigned char sum = SumOf(m_incoming, kPairs);
        // The 1024 data bytes replace the pairs, and the sum is stored at index 1024.
        std::copy(m_incoming.begin(), m_incoming.end(), m_memory.begin());
        m_memory[kPairs] = sum;
        if (TakeFault(Fault::WrongSum))
            sum = static_cast<unsigned char>(sum + 1);
        return std::string(1, static_cast<char>(sum));
    }
    switch (byte) {
    case 'S':
        return BannerLines();
    case kReadRequest:
        ++m_reads;
        if (TakeFault(Fault::Refuse))
            return "*";
        if (TakeFault(Fault::SilenceAfterRead))
            return std::string();
        // The answer goes out from a thread of its own, in pieces. A request
        // that comes while the previous answer is still under way (the
        // program asks again after a pause in the data) ends that answer at
        // once, before its next piece: the controller starts afresh, so the
        // new answer never waits for the rest of the old one's pause. (It is
        // joined without the lock.)
        lock.unlock();
        {
            // Bumping the number before the join makes the old sender's check fail, so it returns
            // within about 10 ms instead of finishing its data.
            const unsigned answer = ++m_answer;
            if (m_sender.joinable())
                m_sender.join();
            m_sender = std::thread([this, answer] { AnswerRead(answer); });
        }
        return std::string();
    case kWriteRequest:
        ++m_writes;
        if (TakeFault(Fault::SilenceAfterWrite))
            return std::string();
        m_incoming.clear();
        m_receiving = true;
        // Whether this write is cut off is decided at its 'p', before any data arrives.
        m_cutWrite = TakeFault(Fault::HangUpInWrite);
        return std::string(1, static_cast<char>(kWriteAck));
    default:
        // Any other byte outside a write is logged, and nothing is answered.
        m_commands += static_cast<char>(byte);
        return std::string();
    }
}

void SimController::AnswerRead(unsigned answer)
{
    // Checked before each piece and every 10 ms of a wait, so a newer read or the destructor stops
    // the answer quickly.
    const auto current = [&] { return !m_stop && m_answer == answer; };
    std::string data;
    bool pause = false;
    {
        std::lock_guard lock(m_mutex);
        // 0x98 plus 1025 memory bytes make 1026; with chunkSize 300 the pieces are 300, 300, 300
        // and 126.
        data.assign(1, static_cast<char>(kDataStart));
        data.append(m_memory.begin(), m_memory.end());
        if (TakeFault(Fault::SurplusBytes))
            data.append(5, '\x55');
        pause = TakeFault(Fault::PauseInData);
        // The answer is cut to a third: 1026 becomes 342 bytes, sent as 300 and 42 with the
        // default chunk size.
        if (TakeFault(Fault::HangUpInRead))
            data.resize(data.size() / 3);
    }
    // A chunk size of 0 or less sends the whole answer in one write.
    const std::size_t chunk = chunkSize > 0 ? static_cast<std::size_t>(chunkSize) : data.size();
    for (std::size_t at = 0; at < data.size() && current(); at += chunk) {
        m_device.Send(std::string_view(data).substr(at, chunk));
        // PauseInData waits 2600 ms after the first piece only. Waits run in 10 ms steps, so the
        // default 15 ms becomes 20 ms, and a wait also follows the last piece.
        const int wait = (pause && at == 0) ? 2600 : chunkPauseMs;
        for (int waited = 0; waited < wait && current(); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace kvsim
