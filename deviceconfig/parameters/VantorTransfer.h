#pragma once
// The transfer of a vantor controller's parameter memory, a short byte
// conversation run one step per engine tick (CVantorBinData::RunTransfer):
//   read:  'g' -> '*' (nothing follows) or 0x98 and 1025 bytes (the pairs and
//          their 8-bit sum);
//   write: 'p' -> 0x8F; 1024 bytes in chunks of 16, one chunk per step; the
//          controller answers its 8-bit sum of what it took.
// One transfer at a time: its state is process-wide, and it ends when the
// image that asked for it is destroyed. Deadlines are on a 64-bit
// monotonic millisecond clock, which tests replace.
#include <cstdint>
#include <functional>

// 1 while a read is active or a write pending; an armed read becomes active
// here once its 500-millisecond delay has passed.
int PollParameterTransfer();
int IsParameterReadActive();
int IsParameterWritePending();
// Ends whatever transfer is requested or running: flags cleared, state 0
// (the program does this when its exit is confirmed).
void CancelParameterTransfer();

namespace vantor {

struct TransferStatus
{
    int state = 0;              // 0..8 (4 is not used)
    bool readArmed = false;
    bool readActive = false;
    bool writePending = false;
    uint64_t deadline = 0;
};

TransferStatus GetTransferStatus();
// The transfer clock in milliseconds (monotonic).
uint64_t TransferNow();
// Tests: a clock of their own (null restores the monotonic one), and the
// state of a fresh process.
void SetTransferClockForTest(std::function<uint64_t()> clock);
void ResetTransferForTest();

} // namespace vantor
