/*
 * Gives the firmware layer of the engine chain its sends, busy state and firmware dialog slots.
 * SendChar and SendBlock write through the port, count failed writes and echo to the terminal only
 * while nothing is busy. IsBusy combines the loaded image, the chosen firmware path and the
 * parameter transfer poll. Cancel and OnProceed are the firmware dialog's two messages. The
 * OnUpdate… slots forward to m_host and do nothing while it is null.
 */
#include "MainFirmUpd.h"

#include "EngineParameterImage.h"
#include "SerComm.h"
#include "Strings.h"
#include "UiServices.h"

namespace {

// Indexed by the byte's own code, so only codes 0 to 27 may look it up; EchoOfByte prints 28 to 31
// as decimal numbers.
const char* const kControlNames[28] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",
                                       "LF",  "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3",
                                       "DC4", "NAK", "SYN", "ETB", "CAN", "EM",  "SUB", "ESC"};

// The host's texts are UTF-8: every sent byte is shown as the character of
// the same code, as the received bytes are.
void AppendLatin1(std::string& text, unsigned char byte)
{
    if (byte < 0x80) {
        text += static_cast<char>(byte);
    } else {
        // A byte of 0x80 or above becomes two UTF-8 bytes: 0xE9 gives 0xC0|3 = 0xC3, then
        // 0x80|0x29 = 0xA9.
        text += static_cast<char>(0xC0 | (byte >> 6));
        text += static_cast<char>(0x80 | (byte & 0x3F));
    }
}

} // namespace

// Set before the write is tried, so a failed send also counts as activity.
bool TxActivityFlag = false;

CMainFirmUpd::CMainFirmUpd()
{
    SetParameterImage(CreateEngineParameterImage(*this));
}

CMainFirmUpd::~CMainFirmUpd()
{
    // The image reaches the port through this layer: it goes first.
    SetParameterImage(nullptr);
}

void CMainFirmUpd::RequestIdentification()
{
    if (IsBusy())
        return;
    CMainVantor::RequestIdentification();
}

int CMainFirmUpd::IsBusy()
{
    // A finished update clears the busy state even while an image, a path or a transfer still
    // holds it.
    const bool held = m_image != nullptr || !m_firmwarePath.empty() || PollParameterTransfer() != 0;
    return held && !m_finished ? 1 : 0;
}

std::string CMainFirmUpd::EchoOfByte(unsigned char byte)
{
    // CR and LF are checked before the printable and control ranges, so they echo with their line
    // break and not as a control name.
    if (byte == '\r')
        return "<CR>\r";
    if (byte == '\n')
        return "<LF>\n";
    // Includes 127 and every byte from 0x80 up, which AppendLatin1 shows as its character.
    if (byte >= 32) {
        std::string text = "<";
        AppendLatin1(text, byte);
        return text + ">";
    }
    if (byte < 28)
        return std::string("<") + kControlNames[byte] + ">";
    return "<" + std::to_string(byte) + ">";
}

int CMainFirmUpd::SendChar(int character)
{
    if (!IsPortOpen())
        return 0;
    TxActivityFlag = true;
    // Only the low eight bits go out: 0x141 sends 0x41.
    const auto byte = static_cast<unsigned char>(character & 0xFF);
    if (!SendByte(byte)) {
        ++m_writeErrors;
        // Reports the current sent counts to the host after a failed write.
        OnUpdateSent(m_sent);
        // A pulled adapter: closed here as its unplug would close it.
        if (GetSerComm() && CSerComm::IsPortGone(GetSerComm()->GetLastError()))
            ClosePort();
        return 0;
    }
    // Sends made while an update or transfer is busy are not echoed, so the terminal does not fill
    // with transfer bytes.
    if (IsEchoOn() && !IsBusy())
        EchoTerminal(EchoOfByte(byte));
    return 1;
}

int CMainFirmUpd::SendBlock(const char* bytes, int length, int delayMs)
{
    if (!IsPortOpen())
        return 0;
    TxActivityFlag = true;
    // The return value is Send's result as it stands.
    const int sent = Send(bytes, length, delayMs);
    // An empty block writes nothing and fails nothing.
    if (!sent && length > 0) {
        ++m_writeErrors;
        return 0;
    }
    if (IsEchoOn() && !IsBusy() && length > 0) {
        // The whole block echoes inside one pair of angle brackets, each byte converted like a
        // single send.
        std::string echo = "<";
        for (int i = 0; i < length; ++i)
            AppendLatin1(echo, static_cast<unsigned char>(bytes[i]));
        EchoTerminal(echo + ">");
    }
    return sent;
}

LRESULT CMainFirmUpd::Cancel()
{
    m_closeRequested = true;
    m_image = nullptr;
    // Passing 0 cancels a requested parameter read, as the header describes; m_firmwarePath is
    // left as it is.
    RequestParameterRead(0);
    return 0;
}

LRESULT CMainFirmUpd::OnProceed(WPARAM wParam)
{
    constexpr UINT IDS_WAITING = 454;
    constexpr UINT IDS_NOT_CONNECTED = 462;
    if (IsPortOpen()) {
        // Any wParam other than 1 shows the waiting status without letting the update go on.
        if (wParam == 1)
            m_go = true;
        ShowStatusId(IDS_WAITING);
    } else {
        kv::Ui().MessageBeep(MB_ICONHAND);
        ShowStatusId(IDS_NOT_CONNECTED);
    }
    return 0;
}

void CMainFirmUpd::BootLoaderStep(int baud, int reserved)
{
    // Idle while no firmware image is loaded or the update has finished.
    if (!m_image || m_finished)
        return;
}

bool CMainFirmUpd::IsEchoOn()
{
    return m_host && m_host->IsEchoOn();
}

void CMainFirmUpd::OnUpdateAnimate(int flag)
{
    if (m_host)
        m_host->OnUpdateAnimate(flag);
}

void CMainFirmUpd::OnUpdateFinished()
{
    if (m_host)
        m_host->OnUpdateFinished();
}

void CMainFirmUpd::OnUpdateTotals(const CFirmUpdCounts& counts)
{
    OnUpdateTotalCounts(counts.pages, counts.lines, counts.bytes);
}

void CMainFirmUpd::OnUpdateTotalCounts(int pages, int lines, int bytes)
{
    if (m_host)
        m_host->OnUpdateTotalCounts(pages, lines, bytes);
}

void CMainFirmUpd::OnUpdateSent(const CFirmUpdCounts& counts)
{
    OnUpdateSentCounts(counts.pages, counts.lines, counts.bytes);
}

void CMainFirmUpd::OnUpdateSentCounts(int pages, int lines, int bytes)
{
    if (m_host)
        m_host->OnUpdateSentCounts(pages, lines, bytes);
}

void CMainFirmUpd::OnUpdateLanguage(const std::string& text)
{
    if (m_host)
        m_host->OnUpdateLanguage(text);
}

void CMainFirmUpd::ShowStatusId(UINT id)
{
    OnUpdateStatus(kv::LoadString(id));
}

void CMainFirmUpd::OnUpdateStatus(const std::string& text)
{
    if (m_host)
        m_host->OnUpdateStatus(text);
}

void CMainFirmUpd::OnUpdateInfo(const CFirmUpdInfo* info)
{
    // A null info is dropped without reaching the host.
    if (info)
        OnUpdateInfoText(info->text, info->from, info->to);
}

void CMainFirmUpd::OnUpdateInfoText(const std::string& text, int from, int to)
{
    if (m_host)
        m_host->OnUpdateInfoText(text, from, to);
}

void CMainFirmUpd::OnUpdateListTitle(const std::string& text)
{
    if (m_host)
        m_host->OnUpdateListTitle(text);
}

void CMainFirmUpd::OnUpdateCountdown(long seconds, bool closing)
{
    if (m_host)
        m_host->OnUpdateCountdown(seconds, closing);
}

bool CMainFirmUpd::IsParameterTransferActive()
{
    return PollParameterTransfer() != 0;
}

bool CMainFirmUpd::CanStartUpdate()
{
    return IsPortOpen() && !IsBusy();
}
