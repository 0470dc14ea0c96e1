/*
 * Plays the device side of a boot-loader exchange one byte at a time. Receive dispatches each
 * program byte by phase: Off, then AwaitStart through PowerOn, then Commands once the start
 * command is counted, Block after 'P' and back after a full block, or Silent when a requested
 * fault fires. Program bytes are logged in Receive and device bytes in Answer, so the log holds
 * both directions in order. Record and block counters run over the whole session, and those are
 * the numbers BootFaults is matched against.
 */
#include "BootLoaderDevice.h"

#include <fstream>

namespace kvsim {

namespace {
constexpr int kRecordSize = 17;
}

BootRow BootRow::FromTable(int row)
{
    BootRow r;
    // For example, row 11 gets a one-byte start command, four records per block and no wake
    // character, so only PowerOn wakes it; rows 1..6 take eight records per block.
    r.startLength = (row == 7 || row >= 10) ? 1 : 17;
    r.recordsPerBlock = row >= 1 && row <= 6 ? 8 : 4;
    r.wakeChar = row == 7 || row == 10 || (row >= 12 && row <= 15) ? 'S' : 0;
    if (row == 8)
        r.displayAck = 'B';
    if (row == 9) {
        r.bankAcks[0] = 'E';
        r.bankAcks[1] = 'a';
        r.bankAcks[2] = 'b';
        r.bankAcks[3] = 'c';
    }
    return r;
}

BootRow BootRow::ZelmarkWithDisplay()
{
    // Row 9 brings the four bank acknowledgements; adding displayAck lets the same loader also
    // answer 'D'.
    BootRow r = FromTable(9);
    r.displayAck = 'B';
    return r;
}

BootLoaderDevice::BootLoaderDevice(BootRow row, BootFaults faults, std::string banner)
    : m_row(row), m_faults(faults), m_banner(std::move(banner))
{
}

std::string BootLoaderDevice::Answer(const std::string& text)
{
    // Returns the text unchanged, so every reply can be logged and returned in one step.
    for (char c : text)
        m_log.push_back({false, static_cast<unsigned char>(c)});
    return text;
}

std::string BootLoaderDevice::PowerOn()
{
    // Resetting the count lets a repeated wake start the start command afresh; m_erased is left as
    // it was.
    m_phase = Phase::AwaitStart;
    m_startBytes = 0;
    return Answer(m_banner + (m_faults.normalFirmware ? "Z" : "H"));
}

std::string BootLoaderDevice::Receive(unsigned char byte)
{
    m_log.push_back({true, byte});
    switch (m_phase) {
    case Phase::Off:
        if (m_row.wakeChar != 0 && byte == static_cast<unsigned char>(m_row.wakeChar))
            return PowerOn();
        ++m_unexpected;
        return std::string();
    case Phase::AwaitStart:
        // Asked again who it is before the start command began: the banner again.
        if (m_startBytes == 0 && m_row.wakeChar != 0 && byte == static_cast<unsigned char>(m_row.wakeChar))
            return PowerOn();
        // Only before the first start byte is a wake character taken as a new wake; after that,
        // even 'S' counts as a start byte. With startLength 17, the seventeenth byte completes the
        // command.
        if (++m_startBytes < m_row.startLength)
            return std::string();
        m_erased = true;
        m_phase = Phase::Commands;
        // Records sent before any bank selection go to bank 0.
        m_bank = 0;
        return Answer("B");
    case Phase::Commands:
        return OnCommand(byte);
    case Phase::Block:
        return OnRecordByte(byte);
    case Phase::Silent:
        return std::string();
    }
    return std::string();
}

std::string BootLoaderDevice::OnCommand(unsigned char byte)
{
    auto select = [this](int bank, char ack) {
        // An acknowledgement of 0 means the row lacks that bank or display, so the byte counts as
        // unexpected and the bank stays.
        if (ack == 0) {
            ++m_unexpected;
            return std::string();
        }
        m_bank = bank;
        return Answer(std::string(1, ack));
    };
    switch (byte) {
    case 'P':
        // 'P' gets no answer; the first one comes after the first full record.
        m_phase = Phase::Block;
        m_record.clear();
        m_recordInBlock = 0;
        return std::string();
    case 'F': return select(0, m_row.bankAcks[0]);
    case 'A': return select(1, m_row.bankAcks[1]);
    case 'B': return select(2, m_row.bankAcks[2]);
    case 'C': return select(3, m_row.bankAcks[3]);
    case 'D': return select(kDisplay, m_row.displayAck);
    case 'E':
        ++m_ends;
        return std::string();
    default:
        ++m_unexpected;
        return std::string();
    }
}

std::string BootLoaderDevice::OnRecordByte(unsigned char byte)
{
    m_record.push_back(byte);
    if (static_cast<int>(m_record.size()) < kRecordSize)
        return std::string();
    // The faults are tested in this order, so for the same record number an earlier one wins.
    const int number = ++m_records;
    if (m_faults.hangUpAtRecord == number) {
        m_hangUp = true;
        m_phase = Phase::Silent;
        return std::string();
    }
    if (m_faults.silentFromRecord != 0 && number >= m_faults.silentFromRecord) {
        m_phase = Phase::Silent;
        return std::string();
    }
    if (m_faults.wrongByteAtRecord == number) {
        m_phase = Phase::Silent;
        return Answer(std::string(1, m_faults.wrongByte));
    }
    if (m_faults.failOnceAtRecord == number && !m_failedOnce) {
        // Dropped: the same record is expected again (it counts once more).
        m_failedOnce = true;
        // Taking the count back gives the resent record the same number; nothing reaches the flash
        // and the block position stays.
        --m_records;
        m_record.clear();
        return Answer("f");
    }
    // The record is stored before the block's outcome is known, so a flash error still leaves it
    // in the flash.
    std::vector<unsigned char>& flash = m_flash[m_bank];
    flash.insert(flash.end(), m_record.begin(), m_record.end());
    m_record.clear();
    // With four records per block, records one to three are answered 'g' and the fourth 'gG'.
    if (++m_recordInBlock < m_row.recordsPerBlock)
        return Answer("g");
    // The block is complete: written to the flash, or not.
    m_phase = Phase::Commands;
    const int block = ++m_blocks;
    if (m_faults.flashErrorAtBlock == block) {
        m_phase = Phase::Silent;
        return Answer("gF");
    }
    if (m_faults.silentAtBlock == block) {
        m_phase = Phase::Silent;
        return Answer("g");
    }
    return Answer("gG");
}

std::string BootLoaderDevice::ProgramBytes() const
{
    std::string bytes;
    for (const LogEntry& e : m_log)
        if (e.fromProgram)
            bytes += static_cast<char>(e.byte);
    return bytes;
}

std::string LoadBanner(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string banner;
    // If the file cannot be opened, the loop never runs and the banner stays empty.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        banner += line + "\r\n";
    }
    return banner;
}

} // namespace kvsim
