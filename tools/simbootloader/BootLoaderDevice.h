#pragma once
// The device side of a boot-loader conversation, as a device's boot loader
// plays it: woken (by its wake character or by being powered), it sends its
// banner lines and 'H' (again for each wake character until the start
// command begins); the start command makes it erase and answer 'B'; each
// 'P' opens a block of records, each record of 17 bytes is answered 'g' and
// every full block 'G'; the four-bank loaders select their banks with 'F',
// 'A', 'B', 'C' and the display loader with 'D', each answered by its own
// acknowledgement; 'E' starts the written firmware. Every byte both ways is
// logged and the flash is kept per bank, so a test can compare it with what
// it meant to write.
//
// No timing and no port here: SimBootLoader puts it on a pseudo-terminal.
#include <cstdint>
#include <string>
#include <vector>

namespace kvsim {

// How one device's boot loader talks (a row of the boot-target table).
struct BootRow
{
    int startLength = 17;        // bytes of the start command (their values are not checked)
    int recordsPerBlock = 4;
    char wakeChar = 0;           // 0: woken only by PowerOn()
    char bankAcks[4] = {};       // answers to 'F', 'A', 'B', 'C'; 0: not a four-bank loader
    char displayAck = 0;         // answer to 'D'; 0: no display loader

    // Row 0..15 of the boot-target table.
    static BootRow FromTable(int row);
    // A first-generation charger: four banks, then its display (rows 9 and 8).
    static BootRow ZelmarkWithDisplay();
};

// Failures on request. Records count from 1 over the whole session, blocks too.
struct BootFaults
{
    int hangUpAtRecord = 0;      // hang up when this record arrived (it is not answered)
    int wrongByteAtRecord = 0;   // answer wrongByte instead of 'g'
    char wrongByte = 'x';
    int silentFromRecord = 0;    // no answer from this record on
    int failOnceAtRecord = 0;    // answer 'f' once: the record is dropped and expected again
    int flashErrorAtBlock = 0;   // answer 'F' instead of 'G'
    int silentAtBlock = 0;       // the block's last record is answered, the block never
    bool normalFirmware = false; // woken, it answers 'Z' (its normal firmware) instead of 'H'
};

class BootLoaderDevice
{
public:
    struct LogEntry
    {
        bool fromProgram;
        unsigned char byte;
    };
    // What the flash holds: banks 0..3 and the display.
    static constexpr int kDisplay = 4;

    BootLoaderDevice(BootRow row, BootFaults faults = {}, std::string banner = std::string());

    // Power on: the banner lines and 'H' (or 'Z' from its normal firmware).
    std::string PowerOn();
    // One byte from the program; the answer (possibly empty).
    std::string Receive(unsigned char byte);

    bool IsWoken() const { return m_phase != Phase::Off; }
    bool WantsHangUp() const { return m_hangUp; }
    bool IsErased() const { return m_erased; }
    int EndCount() const { return m_ends; }
    int RecordsReceived() const { return m_records; }
    int BlocksWritten() const { return m_blocks; }
    const std::vector<unsigned char>& Flash(int bank) const { return m_flash[bank < 0 || bank > kDisplay ? 0 : bank]; }
    const std::vector<LogEntry>& Log() const { return m_log; }
    // The bytes the program sent, in order.
    std::string ProgramBytes() const;
    // Bytes that came where the boot loader expected none.
    int UnexpectedCount() const { return m_unexpected; }

private:
    enum class Phase { Off, AwaitStart, Commands, Block, Silent };
    std::string Answer(const std::string& text);
    std::string OnCommand(unsigned char byte);
    std::string OnRecordByte(unsigned char byte);

    BootRow m_row;
    BootFaults m_faults;
    std::string m_banner;
    Phase m_phase = Phase::Off;
    int m_startBytes = 0;
    bool m_erased = false;
    int m_bank = 0;
    std::vector<unsigned char> m_flash[kDisplay + 1];
    std::vector<unsigned char> m_record;
    int m_recordInBlock = 0;
    int m_records = 0;
    int m_blocks = 0;
    int m_ends = 0;
    int m_unexpected = 0;
    bool m_failedOnce = false;
    bool m_hangUp = false;
    std::vector<LogEntry> m_log;
};

// The device lines of a banner file of tests/data/lines (notes dropped),
// each ended with CR LF; empty when the file cannot be read.
std::string LoadBanner(const std::string& path);

} // namespace kvsim
