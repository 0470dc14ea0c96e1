// The boot-loader conversation, run from the timer tick. A state either ends
// the call or continues with the following state at once. A waiting state
// that finds nothing is repeated within the call's budget of steps. What the
// user reads and answers takes one tick a state; from the boot loader's 'H'
// on, the conversation goes on as far as the device's answers allow: the
// start sequence follows 'H', a record follows its acknowledgement at once,
// and the answer to what the call just sent is awaited at the port for the
// rest of the call's time. A call ends where it waits for an answer that is
// not there, once the device is accepted, or once its time is used up (the
// answer then wakes the following tick).
#include "MainFirmUpd.h"

#include "Archive.h"
#include "DeviceClasses.h"
#include "DeviceList.h"
#include "ProgramVariant.h"
#include "SerFifo.h"
#include "Strings.h"
#include "UiServices.h"

#include <QString>

#include <cstring>
#include <functional>

namespace {

bool IsReadError(int value)
{
    return (value & 0xFF00) != 0;
}

// Reads that one waiting call may take before it gives the tick back, so
// that a port that keeps reporting bytes without giving any cannot hold it.
constexpr int kReadsPerCall = 4096;

} // namespace

int CMainFirmUpd::Language() const
{
    return kv::LanguageIndex();
}

int CMainFirmUpd::GetTargetIndex() const
{
    return bootloader::TargetIndex(m_targetId);
}

const BOOTTARGET* CMainFirmUpd::GetBootTarget() const
{
    return bootloader::TargetRow(GetTargetIndex());
}

void CMainFirmUpd::SetDeadline(int64_t seconds)
{
    m_deadline = m_clock->Seconds() + seconds;
}

void CMainFirmUpd::SetRecordDeadline()
{
    SetDeadline(m_recordTimeoutMs / 1000);
}

bool CMainFirmUpd::DeadlinePassed() const
{
    return m_clock->Seconds() > m_deadline;
}

bool CMainFirmUpd::ReadWaiting(const std::function<bool(int)>& take, bool errorEnds)
{
    bool acted = false;
    for (int reads = 0; reads < kReadsPerCall && FwBytesAvailable() > 0; ++reads) {
        acted = true;
        const int c = ReadChar();
        if (IsReadError(c)) {
            m_bootState = 28;
            if (errorEnds)
                break;
        } else if (take(c)) {
            break;
        }
    }
    return acted;
}

bool CMainFirmUpd::StepTimeLeft() const
{
    return static_cast<int32_t>(m_clock->TickCount() - m_stepStart) < kStepTimeBudgetMs;
}

void CMainFirmUpd::AwaitDueAnswer()
{
    if (!m_answerDue)
        return;
    m_answerDue = false;
    if (FwBytesAvailable() > 0)
        return;
    const int left = kStepTimeBudgetMs - static_cast<int32_t>(m_clock->TickCount() - m_stepStart);
    if (left > 0)
        FwWaitForBytes(left);
}

void CMainFirmUpd::BootLoaderStep(int /*baud*/, int /*reserved*/)
{
    m_stepBudget = kStepBudget;
    m_stepStart = m_clock->TickCount();
    m_answerDue = false;
    m_countdownShown = false;
    try {
        while (m_stepBudget > 0) {
            --m_stepBudget;
            RunState();
        }
    } catch (const CException&) {
        if (m_bootState != 0) {
            m_bootState = 28;
            ShowStatusId(IDS_FW_UPDATE_ERROR);
        }
    } catch (...) {
    }
}

void CMainFirmUpd::RunState()
{
    switch (m_bootState) {
    case 0: StateStart(); break;
    case 1: StateInstructions(); break;
    case 2: StateProceed(); break;
    case 3: StateConnect(); break;
    case 4:
        if (m_image)
            StateWaitBootLoader();
        else
            StateWaitIdentity();
        break;
    case 5: StateStartSequence(); break;
    case 6: StateWaitErase(); break;
    case 7: StateAccepted(); break;
    case 8: StateWaitBankAck(); break;
    case 9: StateListTitle(); break;
    case 10: StateBlockStart(); break;
    case 11: StateBlockWritten(); break;
    case 12: StateNextBank("PSB", 1, 13); break;
    case 13: StateBankCommand("BANK2/4", 'A', 13); break;
    case 14: StateNextBank("PSC", 2, 15); break;
    case 15: StateBankCommand("BANK3/4", 'B', 15); break;
    case 16: StateNextBank("PSD", 3, 17); break;
    case 17: StateBankCommand("BANK4/4", 'C', 17); break;
    case 18: StateDisplayPart(); break;
    case 19: StateWaitRecordAck(); break;
    case 20:
    case 22:
    case 23:
    case 24: {
        const UINT id = m_bootState == 20   ? IDS_FW_TIME_OUT
                        : m_bootState == 22 ? IDS_FW_WRONG_BYTE
                        : m_bootState == 23 ? IDS_FW_UNKNOWN_DEVICE
                                            : IDS_FW_CONNECT_FAILED;
        ShowStatusId(id);
        m_success = false;
        m_bootState = 30;
        break;
    }
    case 25: StateRecord(); break;
    case 26: StateRecordDone(); break;
    case 27: StateWaitBlockAck(); break;
    case 28:
        ShowInfoId(IDS_FW_ABORTED);
        m_success = false;
        m_bootState = 30;
        EndCall();
        break;
    case 29:
        ShowInfoId(IDS_FW_ABORTED);
        ShowStatusId(IDS_FW_ABORTED);
        m_success = false;
        StateEnd();
        break;
    case 30: StateEnd(); break;
    case 31:
        EndCall();
        if (m_closeRequested) {
            m_closeRequested = false;
            m_bootState = 32;
        } else if (m_firmwarePath.empty() && !m_image) {
            // The update ended before it began (a file that could not be
            // loaded empties the path): no dialog is left to close, so the
            // engine is reset at once instead of waiting for a Close.
            m_bootState = 34;
            m_stepBudget = 1;
        }
        break;
    case 32: {
        EndCall();
        const BOOTTARGET* row = GetBootTarget();
        OnUpdateInfoText(bootloader::FormatS(bootloader::StoppedText(Language()), {row ? row->name : ""}), 0, 0);
        m_closeRequested = false;
        m_bootState = 33;
        break;
    }
    case 33:
        EndCall();
        m_bootState = 34;
        break;
    default: StateReset(); break;
    }
}

// 0: a set path starts the update.
void CMainFirmUpd::StateStart()
{
    EndCall();
    if (m_imageFile || m_firmwarePath.empty())
        return;
    m_bankIndex = 0;
    m_finished = false;
    m_sent = {};
    OnUpdateTotals(m_totals);
    OnUpdateSent(m_sent);
    ShowStatusId(FwIsPortOpen() ? IDS_FW_WAITING : IDS_FW_NOT_CONNECTED);
    const BOOTTARGET* row = GetBootTarget();
    if (!row) {
        // No row to read: the end follows in this call.
        ShowInfoId(IDS_FW_WRONG_LENGTH);
        m_bootState = 30;
        m_stepBudget = 1;
        return;
    }
    m_recordsPerBlock = row->recordsPerBlock;
    m_maxBlocks = row->maxBlocks;
    if (m_targetId == bootloader::kZelmarkDisplay) {
        if (!SelectDisplayPart()) {
            ShowInfoId(IDS_FW_NO_DISPLAY_DATA);
            m_bootState = 30;
        }
    } else if (bootloader::IsContainerTarget(m_targetId)) {
        m_bootState = 1;
    } else {
        m_container.language.clear();
        OnUpdateLanguage(std::string());
        if (!LoadImageFile()) {
            m_bootState = 30;
        } else if (m_targetId == 9 && !CheckBankCompanions()) {
            // All four banks must be there before the first is erased.
            FreeImage();
            m_firmwarePath.clear();
            m_bootState = 30;
        }
    }
    if (m_image && m_bootState != 30)
        m_bootState = 1;
    else
        m_retryCount = 0;
}

// 1: the instructions, then the proceed button.
void CMainFirmUpd::StateInstructions()
{
    EndCall();
    const BOOTTARGET* row = GetBootTarget();
    if (!row) {
        m_bootState = 29;
        return;
    }
    m_sent = {};
    m_go = m_closeRequested = m_finished = m_success = false;
    m_portInUse = m_startSent = false;
    OnUpdateInfo(&bootloader::InstructionText(GetTargetIndex(), Language()));
    OnUpdateLanguage(QString::fromLatin1(m_container.language.c_str()).toStdString());
    OnUpdateErrors(m_writeErrors, m_readErrors);
    m_bootState = 2;
}

// 2: waits for the proceed button.
void CMainFirmUpd::StateProceed()
{
    EndCall();
    const BOOTTARGET* row = GetBootTarget();
    if (m_go && row) {
        m_portInUse = FwIsPortOpen();
        m_engine.GetDeviceList().ResetAllExcept(nullptr);
        m_engine.BroadcastToDocuments(WM_DEVICE_VIEW_REFRESH, 0);
        OnUpdateAnimate(0);
        m_go = false;
        if (row->wakeChar >= 'A' && row->wakeChar <= 'Z')
            SendChar(row->wakeChar);
        m_wakeTime = m_clock->TickCount() + 200;
        m_wakeCount = 1;
        m_bootState = 3;
    } else if (!m_image && !bootloader::IsContainerTarget(m_targetId)) {
        m_bootState = 29;
    }
    if (m_closeRequested)
        m_bootState = 29;
}

// 3: tells the user to connect the device now.
void CMainFirmUpd::StateConnect()
{
    EndCall();
    const BOOTTARGET* row = GetBootTarget();
    if (!row) {
        m_bootState = 29;
        return;
    }
    const int language = Language();
    const std::string title = kv::CurrentProgram().ProgramName();
    std::string text;
    if (row->id == 10 || row->id == 7) {
        text = bootloader::ReplaceAll(bootloader::UsbStartText(language), "[Tessarin]", title);
        text = bootloader::ReplaceAll(text, "[Zelmarkion II]", row->id == 10 ? "Dovrinak 3" : "Zelmarkion II");
    } else {
        text = bootloader::FormatS(bootloader::ConnectNowText(row->connectText, language),
                                   {row->name, bootloader::SupplyText(row->supplyText, language),
                                    row->article[language == 1 ? 1 : 0], row->name});
    }
    OnUpdateInfoText(text, 0, 0);
    SetDeadline(60);
    m_bootState = 4;
}

// 4 with an image: waits for the boot loader's 'H'.
void CMainFirmUpd::StateWaitBootLoader()
{
    if (!m_countdownShown) {
        OnUpdateCountdown(static_cast<long>(m_deadline - m_clock->Seconds()), false);
        m_countdownShown = true;
    }
    if (DeadlinePassed()) {
        EndCall();
        if (m_retryCount++ >= 3)
            m_bootState = 20;
        return;
    }
    const BOOTTARGET* row = GetBootTarget();
    bool acted = false;
    // The start sequence follows the boot loader's 'H' in the same call.
    auto found = [this] {
        m_bootState = 5;
        m_retryCount = 0;
        OnUpdateAnimate(1);
        OnUpdateCountdown(-1, false);
    };
    // An 'H' that came before the image was there waits in the line ring.
    CSerFifo* ring = m_engine.GetLineRing();
    while (ring && ring->GetCount() > 0) {
        acted = true;
        if (ring->ReadByte() == 'H') {
            found();
            return;
        }
    }
    // A read error does not end the reading: an 'H' behind it still counts.
    const bool read = ReadWaiting(
        [&](int c) {
            if (c == 'Z' || (c == 'S' && row && row->id == 0)) {
                // The device answered from its normal firmware.
                m_bootState = 22;
                m_retryCount = 0;
            } else if (c == 'H') {
                found();
                return true;
            }
            return false;
        },
        false);
    if ((acted || read) && m_bootState != 5)
        EndCall();
}

// 4 without an image: waits until the device identified itself, then takes
// its part of the container.
void CMainFirmUpd::StateWaitIdentity()
{
    EndCall();
    CDeviceBase* device = DeviceForTarget(m_targetId);
    if (!device) {
        m_bootState = 29;
        return;
    }
    if (device->IsIdentified()) {
        const bool zelmark = m_targetId == 7 || m_targetId == 10 || m_targetId == bootloader::kZelmarkContainer;
        const int result = zelmark ? SelectZelmarkPart(device) : SelectVantorPart(device);
        if (result == 0)
            m_bootState = 30;
        else
            SetDeadline(60);
    }
    if (m_targetId == 7 && !device->IsIdentified() && device->IsNameEmpty() &&
        static_cast<int32_t>(m_clock->TickCount() - m_wakeTime) >= 0) {
        const BOOTTARGET* row = GetBootTarget();
        if (m_wakeCount < 5) {
            if (row)
                SendChar(row->wakeChar);
            m_wakeTime = m_clock->TickCount() + 200;
            ++m_wakeCount;
        } else {
            m_wakeTime = 0;
            m_wakeCount = 0;
            const auto* zelmark2 = dynamic_cast<const CZelmark2*>(device);
            if (zelmark2 && zelmark2->IsTypeInvalid()) {
                ShowInfoId(IDS_FW_UNKNOWN_DEVICE_LONG);
                m_bootState = 23;
            } else {
                OnUpdateInfoText(bootloader::ReplaceAll(bootloader::ConnectFailedText(Language()), "[Tessarin]",
                                                        kv::CurrentProgram().ProgramName()),
                                 0, 0);
                m_bootState = 24;
            }
        }
    }
    if (m_closeRequested || DeadlinePassed())
        m_bootState = 29;
    OnUpdateCountdown(static_cast<long>(m_deadline - m_clock->Seconds()), false);
}

// 5: the start sequence makes the boot loader erase.
void CMainFirmUpd::StateStartSequence()
{
    const BOOTTARGET* row = GetBootTarget();
    if (!m_image || !row) {
        EndCall();
        m_bootState = 29;
        return;
    }
    try {
        // From here on the device may have begun to erase its firmware.
        m_startSent = SendBlock(reinterpret_cast<const char*>(row->startSequence), row->startLength, 0) != 0;
    } catch (const CException&) {
        EndCall();
        m_bootState = 29;
        return;
    }
    SetRecordDeadline();
    m_bootState = 6;
    m_engine.RequestParameterRead(0);
    ShowStatusId(IDS_FW_ERASE);
    OnUpdateTotals(m_totals);
}

// 6: waits for 'B' (erased, start accepted).
void CMainFirmUpd::StateWaitErase()
{
    if (!m_image) {
        EndCall();
        m_bootState = 29;
        return;
    }
    if (DeadlinePassed()) {
        EndCall();
        m_bootState = 20;
        return;
    }
    // Erased: the device is accepted in the same call.
    const bool acted = ReadWaiting([this](int c) {
        if (c != 'B')
            return false;
        m_bootState = 7;
        m_retryCount = 0;
        OnUpdateAnimate(1);
        OnUpdateTotals(m_totals);
        return true;
    });
    if (acted && m_bootState != 7)
        EndCall();
}

// 7: the device accepted; the display and the four-bank loaders want a command.
void CMainFirmUpd::StateAccepted()
{
    EndCall();
    const BOOTTARGET* row = GetBootTarget();
    if (!row) {
        m_bootState = 29;
        return;
    }
    OnUpdateStatus(bootloader::FormatS(bootloader::AcceptText(Language()), {row->name}));
    OnUpdateInfoText(std::string(), 0, 0);
    if (row->id == 8 || row->id == 9) {
        if (SendChar(row->id == 8 ? 'D' : 'F')) {
            SetDeadline(5);
            m_bootState = 8;
        } else {
            ShowStatusId(IDS_FW_WRITE_TIMEOUT);
            m_bootState = 29;
        }
        return;
    }
    m_bootState = 10;
}

// 8: waits for the acknowledgement of the selected bank.
void CMainFirmUpd::StateWaitBankAck()
{
    const BOOTTARGET* row = GetBootTarget();
    if (!m_image || !row) {
        EndCall();
        m_bootState = 29;
        return;
    }
    if (row->id == 8)
        m_bankIndex = 0;
    if (DeadlinePassed()) {
        EndCall();
        m_bootState = 20;
        return;
    }
    const bool banked = row->id == 8 || row->id == 9;
    const char ack = banked && m_bankIndex >= 0 && m_bankIndex < 4 ? row->bankAcks[m_bankIndex] : 0;
    const bool acted = ReadWaiting([&](int c) {
        if (ack == 0 || c != static_cast<unsigned char>(ack))
            return false;
        m_bootState = 9;
        m_retryCount = 0;
        return true;
    });
    if (acted)
        EndCall();
}

// 9: the counter list's title: the bank, or the device.
void CMainFirmUpd::StateListTitle()
{
    EndCall();
    const BOOTTARGET* row = GetBootTarget();
    if (!row) {
        m_bootState = 29;
        return;
    }
    if (row->id == 9) {
        // A four-bank file has four banks, whatever container was handed over before.
        const bool fromContainer = m_targetId == bootloader::kZelmarkContainer;
        const int banks = fromContainer && m_partIndex >= 0 && m_partIndex < CFirmwareContainer::kMaxParts
                              ? m_container.bankCount[m_partIndex]
                              : 4;
        const std::string title = m_bankIndex > banks
                                      ? "Bank" + std::to_string(m_bankIndex + 1)
                                      : "Bank" + std::to_string(m_bankIndex + 1) + "/" + std::to_string(banks);
        OnUpdateListTitle(title);
    } else {
        OnUpdateListTitle(row->name);
    }
    m_bootState = 10;
}

// 10: 'P' and the following block into the staging buffer.
void CMainFirmUpd::StateBlockStart()
{
    const uint32_t blockBytes = static_cast<uint32_t>(m_recordsPerBlock) * bootloader::kRecordSize;
    if (!m_image || m_recordsPerBlock <= 0 || m_recordsPerBlock > 8 || m_readOffset + blockBytes > m_imageSize) {
        EndCall();
        m_bootState = 29;
        return;
    }
    if (m_commandDelay != 0)
        m_clock->Sleep(m_commandDelay);
    if (!SendChar('P')) {
        ShowStatusId(IDS_FW_WRITE_TIMEOUT);
        m_bootState = 29;
        EndCall();
        return;
    }
    if (m_commandDelay != 0)
        m_clock->Sleep(m_commandDelay);
    OnUpdateStatus(bootloader::TransmittingText(Language()));
    m_recordIndex = 0;
    std::memcpy(m_staging, m_image.get() + m_readOffset, blockBytes);
    m_readOffset += blockBytes;
    m_bootState = 25;
}

// 25: one record of the staged block; its acknowledgement is awaited in the
// same call while the call has time left.
void CMainFirmUpd::StateRecord()
{
    if (m_recordIndex < 0 || m_recordIndex >= m_recordsPerBlock) {
        EndCall();
        m_bootState = 29;
        return;
    }
    const auto* record = reinterpret_cast<const char*>(m_staging + m_recordIndex * bootloader::kRecordSize);
    if (!SendBlock(record, bootloader::kRecordSize, 0))
        ShowStatusId(IDS_FW_WRITE_TIMEOUT);
    SetRecordDeadline();
    m_bootState = 19;
    // Out of time: the answer to this record wakes the following tick.
    if (StepTimeLeft())
        m_answerDue = true;
    else
        EndCall();
}

// 19: waits for 'g' (record good) or 'f' (send it again).
void CMainFirmUpd::StateWaitRecordAck()
{
    if (!m_image) {
        m_bootState = 29;
        return;
    }
    if (DeadlinePassed()) {
        m_bootState = 20;
        return;
    }
    AwaitDueAnswer();
    // Nothing read: the state repeats within this call.
    ReadWaiting([this](int c) {
        if (c == 'f') {
            m_bootState = 25;
        } else if (c == 'g') {
            m_bootState = 26;
        } else {
            m_bootState = 22;
            EndCall();
            return true;
        }
        m_retryCount = 0;
        return true;
    });
}

// 26: a record was written.
void CMainFirmUpd::StateRecordDone()
{
    ++m_recordIndex;
    ++m_sent.lines;
    m_sent.bytes = static_cast<int>(m_readOffset);
    OnUpdateSent(m_sent);
    if (m_recordIndex < m_recordsPerBlock) {
        m_bootState = 25;
    } else {
        ++m_sent.pages;
        OnUpdateSent(m_sent);
        m_bootState = 27;
        m_answerDue = true;   // the block's 'G' follows the last record's 'g'
    }
    SetRecordDeadline();
}

// 27: waits for 'G' (block written) or 'F' (flash write error).
void CMainFirmUpd::StateWaitBlockAck()
{
    if (DeadlinePassed()) {
        // Nothing more of the block can be sent: every other wait ends the same way.
        EndCall();
        m_bootState = 20;
        return;
    }
    AwaitDueAnswer();
    // The following block starts at once; anything else ends the call.
    const bool acted = ReadWaiting([this](int c) {
        if (c == 'F') {
            OnUpdateStatus(bootloader::FlashErrorText(Language()));
            m_bootState = 29;
            m_retryCount = 0;
        } else if (c == 'G') {
            OnUpdateStatus(bootloader::TransmittingText(Language()));
            m_bootState = 11;
            m_retryCount = 0;
        } else {
            m_bootState = 22;
        }
        return true;
    });
    if (acted && m_bootState != 11)
        EndCall();
}

// 11: a block was written: the following block, the following bank, or the end.
void CMainFirmUpd::StateBlockWritten()
{
    OnUpdateSent(m_sent);
    if (m_sent.bytes != m_totals.bytes || m_sent.lines != m_totals.lines || m_sent.pages != m_totals.pages) {
        m_bootState = 10;
        return;
    }
    const int row = GetTargetIndex();
    const int language = Language();
    auto succeed = [&](const char* text) {
        m_success = true;
        OnUpdateInfoText(text, 0, 0);
        ShowStatusId(IDS_FW_SUCCESS);
        m_bootState = 30;
    };
    if ((row >= 0 && row <= 6) || row == 8) {
        succeed(bootloader::SuccessText(language));
    } else if (row == 7 || row == 10) {
        succeed(bootloader::SuccessUsbText(language));
    } else if (row >= 11 && row <= 15) {
        succeed(bootloader::SuccessVantorText(language));
    } else if (row == 9 && m_bankIndex >= 0 && m_bankIndex <= 3) {
        static const int next[4] = {12, 14, 16, 18};
        OnUpdateStatus("Update Bank" + std::to_string(m_bankIndex + 1) + " OK");
        if (m_bankIndex == 3)
            ShowInfoId(IDS_FW_SUCCESS);
        m_bootState = next[m_bankIndex];
        ++m_bankIndex;
    } else {
        m_bootState = 29;
    }
}

// 12, 14, 16: the following bank.
void CMainFirmUpd::StateNextBank(const char* extension, int bank, int nextState)
{
    EndCall();
    m_bootState = SelectBank(extension, bank) ? nextState : 29;
}

// 13, 15, 17: selects the following bank in the device.
void CMainFirmUpd::StateBankCommand(const char* title, char command, int state)
{
    EndCall();
    OnUpdateListTitle(title);
    const int sent = SendChar(command);
    if (state == 13 && !sent) {
        m_bootState = 29;
        return;
    }
    if (m_commandDelay != 0)
        m_clock->Sleep(m_commandDelay);
    SetRecordDeadline();
    m_bootState = 8;
}

// 18: after the fourth bank the display part follows as a transfer of its own.
void CMainFirmUpd::StateDisplayPart()
{
    if (SelectDisplayPart()) {
        m_targetId = bootloader::kZelmarkDisplay;
        m_bootState = 7;
    } else {
        ShowInfoId(IDS_FW_NO_DISPLAY_DATA);
        m_success = true;
        m_bootState = 30;
    }
    if (m_sent.bytes || m_sent.lines || m_sent.pages)
        m_sent = {};
}

// 30: every end passes here: the sound, 'E' after a success, the dialog's Close.
void CMainFirmUpd::StateEnd()
{
    EndCall();
    // However the conversation noticed it (a read error, a deadline, a send
    // that failed), a port that closed under it means the device went away.
    if (!m_success && m_portInUse && !FwIsPortOpen())
        ShowConnectionLost();
    m_portInUse = m_startSent = false;
    kv::Ui().MessageBeep(m_success ? MB_ICONASTERISK : MB_ICONHAND);
    if (m_success) {
        m_success = false;
        SendChar('E');
    }
    OnUpdateFinished();
    m_closeRequested = false;
    m_finished = true;
    m_bootState = 31;
}

void CMainFirmUpd::ShowConnectionLost()
{
    const char* port = m_engine.GetPortName();
    const std::string name = port ? port : "";
    const std::string note =
        m_startSent ? bootloader::FormatS(kv::LoadString(IDS_FW_LOST_WRITING),
                                          {name, std::to_string(m_sent.bytes), std::to_string(m_totals.bytes)})
                    : bootloader::FormatS(kv::LoadString(IDS_FW_LOST_BEFORE), {name});
    // What the box said ("Program aborted", the instructions) stays above it;
    // the note is marked as the instructions mark their warning.
    const std::string before = (m_infoText.empty() ? kv::LoadString(IDS_FW_ABORTED) : m_infoText) + "\n\n";
    const std::string text = before + note;
    OnUpdateInfoText(text, static_cast<int>(QString::fromStdString(before).size()),
                     static_cast<int>(QString::fromStdString(text).size()));
}

// 34: back to idle.
void CMainFirmUpd::StateReset()
{
    m_wakeTime = 0;
    m_wakeCount = 0;
    m_bankIndex = 0;
    m_firmwarePath.clear();
    m_engine.RequestParameterRead(0);
    FreeImage();
    m_finished = false;
    m_readOffset = 0;
    m_imageSize = 0;
    m_totals = {};
    m_sent = {};
    m_partBank = 0;
    m_success = false;
    m_portInUse = m_startSent = false;
    m_bootState = 0;
}
