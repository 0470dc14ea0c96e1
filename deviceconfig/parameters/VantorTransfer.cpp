/*
 * Runs the transfer of a controller's parameter memory as a state machine that advances one step
 * per engine tick. Its state lives in file-scope variables shared by every image. An image arms a
 * read or marks a write, which records it as the requester and sets a 500 ms delay, and
 * PollParameterTransfer turns an armed read active once that delay has passed. RunTransfer then
 * drives StepTransfer through states 0→1→2→3 for a read or 0→5→6→7→8 for a write, and its failure
 * paths end in state 0 through Stop or CommError. Messages for the owner are queued and delivered
 * in EndStep, once the step is over.
 */
#include "VantorTransfer.h"

#include "DeviceIdent.h"
#include "VantorBinData.h"
#include "VantorStringIds.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

// Caps the bytes that one step of state 6 or 8 reads, so the step returns to the tick after at
// most 10000 bytes.
constexpr int kStepBudget = 10000;
// Bytes sent per step in state 7; a 1024-byte memory takes 64 steps.
constexpr int kChunk = 16;

// 0 idle, 1 to 3 reading, 5 to 8 writing; the default case resets any other value to 0.
int TransferState = 0;
// Set by a read request; PollParameterTransfer turns it into ParameterReadActive once the deadline
// has passed.
int ParameterReadArmed = 0;
int ParameterReadActive = 0;
int ParameterWritePending = 0;
// Absolute time on the TransferNow clock; Passed compares strictly, so a deadline of 1000 counts
// as passed only at 1001.
uint64_t TransferDeadline = 0;
// When set, this replaces the steady clock in TransferNow.
std::function<uint64_t()> TestClock;
// The image whose request the transfer serves: the transfer ends with it. A
// request left behind by an image that is gone would have the next engine hand
// the device's first bytes to a transfer nobody waits for.
const CVantorBinData* TransferRequester = nullptr;

bool Passed(uint64_t now)
{
    return now > TransferDeadline;
}

// Leaves TransferState alone; each caller sets the state itself.
void ClearReadFlags()
{
    ParameterReadActive = 0;
    ParameterReadArmed = 0;
}

} // namespace

namespace vantor {

uint64_t TransferNow()
{
    if (TestClock)
        return TestClock();
    using namespace std::chrono;
    // Milliseconds on steady_clock, which is monotonic, so a change of the wall clock does not
    // move any deadline.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TransferStatus GetTransferStatus()
{
    return {TransferState, ParameterReadArmed != 0, ParameterReadActive != 0, ParameterWritePending != 0,
            TransferDeadline};
}

void SetTransferClockForTest(std::function<uint64_t()> clock)
{
    TestClock = std::move(clock);
}

void ResetTransferForTest()
{
    TransferState = 0;
    ParameterReadArmed = ParameterReadActive = ParameterWritePending = 0;
    TransferDeadline = 0;
    // Forgetting the requester makes EndOwnTransfer and OnConnectionEnded do nothing for every
    // image until the next request.
    TransferRequester = nullptr;
}

} // namespace vantor

int PollParameterTransfer()
{
    // An armed read turns active only here, and this call already reports 1.
    if (ParameterReadArmed && Passed(vantor::TransferNow())) {
        ParameterReadArmed = 0;
        ParameterReadActive = 1;
        return 1;
    }
    // An armed read that is not yet due reports 0.
    return ParameterReadActive || ParameterWritePending ? 1 : 0;
}

int IsParameterReadActive()
{
    return ParameterReadActive;
}

int IsParameterWritePending()
{
    return ParameterWritePending;
}

void CancelParameterTransfer()
{
    // The same reset the tests use: state 0, all flags cleared, deadline 0, no requester.
    vantor::ResetTransferForTest();
}

// ---------------------------------------------------------------------------

void CVantorBinData::RequestRead(int flag)
{
    // Flag 1 arms a read; any other value cancels one.
    if (flag == 1) {
        // Before the read overwrites the image, a copy of it and its count is taken when the owner
        // keeps a document; a copy taken earlier is not replaced.
        if (!m_kept && m_owner && m_owner->KeepsDocument()) {
            m_kept = std::make_unique<KeptDocument>();
            std::memcpy(m_kept->image, m_image, sizeof m_image);
            m_kept->receivedCount = m_receivedCount;
        }
        ParameterReadArmed = 1;
        TransferRequester = this;
    } else {
        ClearReadFlags();
        // A read cut off while it runs starts again from nothing: a later
        // read must not append to the half image of this one.
        if (TransferState >= 1 && TransferState <= 3) {
            if (TransferState == 3) {
                m_receivedCount = 0;
                m_dataStarted = 0;
            }
            // States 5 to 8, a write, are left running.
            TransferState = 0;
        }
        RestoreDocument();
    }
    // Either way the next step waits 500 ms: a request at 10000 leaves state 0 alone until 10501.
    TransferDeadline = vantor::TransferNow() + 500;
}

void CVantorBinData::RequestWrite()
{
    // Clearing the accepted starting power makes CheckPositions ask its question again for a value
    // above 10.
    m_startPowerAccepted = 0;
    // State 0 takes the write up once the deadline has passed; a write has no armed stage.
    ParameterWritePending = 1;
    TransferRequester = this;
    TransferDeadline = vantor::TransferNow() + 500;
}

void CVantorBinData::EndOwnTransfer()
{
    // Only the requester may end the transfer, so no image ends a transfer that another image
    // requested.
    if (TransferRequester == this)
        vantor::ResetTransferForTest();
}

void CVantorBinData::Stop()
{
    TransferDeadline = vantor::TransferNow() + 500;
    // Back to idle with a 500 ms pause, so state 0 does not restart at once on a flag that is
    // still set.
    TransferState = 0;
}

void CVantorBinData::CommError()
{
    Stop();
    SendToOwner(WM_VANTOR_COMMERROR, 0);
}

void CVantorBinData::RunTransfer(const char* bytes, CTimebase* timebase)
{
    // A null buffer means no bytes this tick.
    const int count = bytes ? GetLastReadCount() : 0;
    // The owner hears of the step once it is over, so that nothing the owner
    // shows runs inside the engine tick.
    const bool outer = !m_inStep;
    // A call made while a step runs also steps, but it returns before EndStep; only the outermost
    // call ends the step.
    m_inStep = true;
    StepTransfer(bytes, count, timebase);
    if (!outer)
        return;
    // A send or read of the step that found the line gone closed the port:
    // the step went on with what it answered, the transfer ends here.
    if (std::exchange(m_connectionLost, false))
        EndForLostConnection();
    EndStep();
}

void CVantorBinData::OnConnectionEnded()
{
    // An image that did not request the transfer ignores the loss.
    if (TransferRequester != this)
        return;
    // Inside a step the loss is only noted, and RunTransfer ends the transfer after StepTransfer
    // returns.
    if (m_inStep) {
        m_connectionLost = true;
        return;
    }
    // Outside a step the end is bracketed like a step, so queued messages are delivered the same
    // way.
    m_inStep = true;
    EndForLostConnection();
    EndStep();
}

void CVantorBinData::EndForLostConnection()
{
    // With nothing requested or running, no error is sent.
    if (!ParameterReadArmed && !ParameterReadActive && !ParameterWritePending)
        return;
    m_dataStarted = 0;
    m_startPowerAccepted = 0;
    ClearReadFlags();
    ParameterWritePending = 0;
    CommError();
}

void CVantorBinData::EndStep()
{
    m_inStep = false;
    if (m_queued.empty())
        return;
    // With an application, delivery is posted to the Qt event loop and runs after the current
    // tick; without one, the messages go out at once.
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(m_deliverer.get(), [this] { DeliverQueued(); }, Qt::QueuedConnection);
    else
        DeliverQueued();
}

void CVantorBinData::StepTransfer(const char* bytes, int count, CTimebase* timebase)
{
    // Each step reads the clock once, so every deadline set in that step uses the same now.
    const uint64_t now = vantor::TransferNow();
    switch (TransferState) {
    case 0:
        // When both a read and a write are due, the read is taken first.
        if (ParameterReadActive && Passed(now)) {
            m_retryCount = 0;
            // This deadline also holds for state 1, which waits up to 1000 ms for a vantor
            // identification, and for state 2.
            TransferDeadline = now + 1000;
            TransferState = 1;
        } else if (ParameterWritePending && Passed(now)) {
            // A write after an earlier failure gets its full number of tries.
            m_retryCount = 0;
            TransferState = 5;
        }
        return;

    case 1: {
        CDeviceIdent* ident = GetDeviceIdent();
        // Without a port the read flags stay set, so state 0 starts state 1 again once the
        // deadline has passed.
        if (!m_port) {
            TransferState = 0;
            return;
        }
        // Either identity test accepts the controller; a version out of range ends the read with a
        // message rather than a communication error.
        if (ident && (ident->IsVantorValue() || ident->IsVantorSeries())) {
            if (ident->IsVersionInRange(false)) {
                PrepareForModel(ident->GetModelText());
                TransferState = 2;
                SendToOwner(WM_VANTOR_READSTART, 0);
            } else {
                m_dataStarted = 0;
                ClearReadFlags();
                Stop();
                SendToOwner(WM_VANTOR_MESSAGE, IDS_INVALID_VERSION);
            }
            return;
        }
        // No identification, or another one, is waited for until the deadline, then reported as a
        // communication error.
        if (Passed(now)) {
            m_dataStarted = 0;
            ClearReadFlags();
            CommError();
        }
        return;
    }

    case 2:
        // On a first read, 'g' waits for the deadline set in state 0, about 1000 ms; a retry from
        // state 3 arrives with the deadline already passed and sends at once.
        if (ParameterReadActive && Passed(now)) {
            m_receivedCount = 0;
            // A retry starts from nothing: the new 0x98 is a start mark, not
            // the first byte of the memory.
            m_dataStarted = 0;
            SendChar('g');
            // 1000 ms for the first bytes; once data flows, each arrival sets 2000 ms.
            TransferDeadline = now + 1000;
            TransferState = 3;
        }
        return;

    case 3: {
        // The count is capped to the room left in the image: with room for 4 bytes and 10 arrived,
        // only 4 are taken.
        int n = std::min(count, kImageSize - m_receivedCount);
        if (n < 1) {
            if (Passed(now)) {
                // Post-increment: timeouts at counts 0, 1 and 2 go back to state 2, so 'g' is sent
                // at most four times, and the fourth timeout is a communication error.
                if (m_retryCount++ < 3) {
                    TransferState = 2;
                } else {
                    m_dataStarted = 0;
                    ClearReadFlags();
                    CommError();
                }
            }
            return;
        }
        const char* p = bytes;
        // Only the first byte of a read can be '*' or the start mark; later buffers are copied
        // whole.
        if (!m_dataStarted && m_receivedCount == 0) {
            const auto first = static_cast<unsigned char>(p[0]);
            if (first == '*') {
                // No data will follow. The owner hears that the read is over
                // (nothing arrived), so its page does not wait for ever.
                ClearReadFlags();
                Stop();
                SendToOwner(WM_VANTOR_READDONE, 0);
                return;
            }
            if (first != 0x98)
                return;   // not the start of the data: ignored with the rest of the buffer
            m_dataStarted = 1;
            // The start mark is not stored in the image.
            ++p;
            --n;
        }
        if (m_dataStarted && n > 0) {
            std::memcpy(m_image + m_receivedCount, p, static_cast<std::size_t>(n));
            m_receivedCount += n;
            SendToOwner(WM_VANTOR_PROGRESS, m_receivedCount);
            TransferDeadline = now + 2000;
        }
        // The read ends only when the count is exactly kComplete; a smaller count waits for more
        // bytes.
        if (m_receivedCount == kComplete) {
            // The time base counts only when the memory arrived intact.
            if (IsChecksumValid() && ArePairsValid()) {
                // A 16-bit value from bytes 84 and 85, low byte first: 0xC8 0x00 gives 200, which
                // becomes 0.1.
                const uint16_t raw = static_cast<uint16_t>(m_image[84] | (m_image[85] << 8));
                CTimebase controller(raw / 2000.0);
                // A value out of range falls back to the reset time base.
                if (!controller.IsValid())
                    controller.Reset();
                m_timebase = controller;
                // The caller's time base is set only when the caller passed one.
                if (timebase)
                    *timebase = controller;
            } else {
                m_timebase.Reset();
            }
            ClearReadFlags();
            Stop();
            SendToOwner(WM_VANTOR_READDONE, 0);
            m_dataStarted = 0;
            if (m_retryCount > 0)
                m_retryCount = 0;
        }
        return;
    }

    case 5:
        if (ParameterWritePending) {
            SendChar('p');
            TransferDeadline = now + 1000;
            TransferState = 6;
            // Progress 1 marks that the write has begun.
            SendToOwner(WM_VANTOR_PROGRESS, 1);
        }
        return;

    case 6:
        if (!Passed(now)) {
            // Before the deadline, bytes are scanned for 0x8F; any other byte, or a read with high
            // bits set, is skipped.
            for (int budget = 0; budget < kStepBudget && GetBytesAvailable() > 0; ++budget) {
                const int c = ReadChar();
                if ((c & 0xFF00) || c != 0x8F)
                    continue;
                m_writeOffset = 0;
                m_runningSum = 0;
                // The first chunk goes out 50 ms later, in state 7.
                TransferDeadline = now + 50;
                TransferState = 7;
                if (m_retryCount > 0)
                    m_retryCount = 0;
                return;
            }
            return;
        }
        // Counted like a read, 'p' is sent at most four times before a communication error.
        if (m_retryCount++ < 3) {
            TransferState = 5;
        } else {
            m_startPowerAccepted = 0;
            ParameterWritePending = 0;
            CommError();
        }
        return;

    case 7:
        // After the 50 ms pause the deadline is set to now, so each later step sends the next
        // chunk.
        if (now < TransferDeadline)
            return;
        if (m_writeOffset < kMemorySize) {
            const int n = std::min(kChunk, kMemorySize - m_writeOffset);
            SendBlock(reinterpret_cast<const char*>(m_image + m_writeOffset), n);
            // Each byte is summed as signed, but state 8 compares only the low 8 bits, and those
            // equal the unsigned 8-bit sum.
            for (int i = 0; i < n; ++i)
                m_runningSum += static_cast<int8_t>(m_image[m_writeOffset + i]);
            m_writeOffset += kChunk;
            SendToOwner(WM_VANTOR_PROGRESS, m_writeOffset);
            TransferDeadline = now;
        }
        // Checked in the same step, so the step that sends the last chunk also moves to state 8,
        // with 1000 ms for the answer.
        if (m_writeOffset >= kMemorySize) {
            TransferDeadline = now + 1000;
            TransferState = 8;
        }
        return;

    case 8:
        // The first full byte is taken as the controller's sum, and it ends the write whatever its
        // value.
        for (int budget = 0; budget < kStepBudget && GetBytesAvailable() > 0; ++budget) {
            const int c = ReadChar();
            if (c & 0xFF00)
                continue;
            const bool match = static_cast<uint8_t>(c) == static_cast<uint8_t>(m_runningSum & 0xFF);
            m_startPowerAccepted = 0;
            ParameterWritePending = 0;
            TransferDeadline = now + 500;
            // A matching sum moves to state 2, where an active read sends 'g' once 500 ms have
            // passed; a mismatch returns to idle.
            TransferState = match ? 2 : 0;
            // The owner receives 1 for a matching sum and 0 otherwise.
            SendToOwner(WM_VANTOR_WRITTEN, match ? 1 : 0);
            return;
        }
        if (Passed(now)) {
            m_startPowerAccepted = 0;
            ParameterWritePending = 0;
            CommError();
        }
        return;

    default:
        // State 4 and any other value fall back to idle.
        TransferState = 0;
        return;
    }
}
