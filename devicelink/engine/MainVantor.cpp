/*
 * Builds the vantor device layer on top of the serial connection layer. It wraps connect, open and
 * close to reset the device identity, broadcast the connection change, beep and request
 * identification. Received lines starting with "* " are offered first to the parsers, then to the
 * identity and the device list. Controller commands go out as single characters, and clock
 * settings as short texts; both route through the firmware link when one is attached. The model
 * text in m_ident gates the identification request, and m_parameterImage receives the reset and
 * read requests.
 */
#include "MainVantor.h"

#include "DeviceIdent.h"
#include "DeviceList.h"
#include "EngineHost.h"
#include "FirmwareLink.h"
#include "SerComm.h"
#include "Settings.h"
#include "Strings.h"
#include "UiServices.h"
#include "VantorCmt.h"
#include "VantorImageLink.h"

#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

constexpr UINT IDS_ERASE_LOGDATA = 334;
constexpr UINT IDS_SET_TO_DEFAULT = 336;

// Each text is registered only when its id has no string yet, so a table loaded elsewhere takes
// precedence.
void EnsureTexts()
{
    static const kv::StringEntry texts[] = {
        {IDS_ERASE_LOGDATA, "Are you sure to erase the internal logging data of the vantor-l, -xl, -xxl?", nullptr},
        {IDS_SET_TO_DEFAULT, "Are you sure to reset the settings of the vantor?", nullptr},
    };
    for (const auto& t : texts)
        if (!kv::HasString(t.id))
            kv::RegisterStringTable(&t, 1);
}

void SleepMsVantor(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Zero-pads value to at least width digits; wider numbers are kept whole and negatives become 0.
// For example, 7 at width 2 gives "07", and 123 at width 2 gives "123".
void AppendDigits(std::string& out, int value, int width)
{
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value < 0 ? 0 : value);
    const int n = static_cast<int>(end - buf);
    out.append(static_cast<std::size_t>(n < width ? width - n : 0), '0');
    out.append(buf, end);
}

} // namespace

// The device objects are filled from the device list, so the list must exist first. The beep
// setting is bound to CommPort/BeepOnConOrDisconnect.
CMainVantor::CMainVantor()
    : m_ident(std::make_unique<CDeviceIdent>()),
      m_devices(std::make_unique<CDeviceList>()),
      m_deviceObjects(std::make_unique<CDeviceObjects>()),
      m_parsers(std::make_unique<CVantorCmtParsers>()),
      m_beepSetting(std::make_unique<CComSettings>(0))
{
    EnsureTexts();
    m_deviceObjects->Fill(*m_devices);
    m_beepSetting->Init("CommPort", "BeepOnConOrDisconnect", 0, 0, TRUE, TRUE);
}

CMainVantor::~CMainVantor()
{
    // Members go in reverse order of their building: the setting saves itself.
    m_parameterImage.reset();
    m_beepSetting.reset();
    m_parsers.reset();
    m_devices.reset();
    m_deviceObjects.reset();
    m_ident.reset();
}

void CMainVantor::ResetIdentity()
{
    m_ident->Reset();
    m_devices->ClearCurrent();
    for (int i = 0; i < m_devices->GetCount(); ++i)
        m_devices->GetAt(i)->Reset();
}

// The identity is reset and both broadcasts go out even when Connect fails with -1. The beep and
// the identification request follow only when a port opened.
int CMainVantor::Connect()
{
    const int result = CMainCom::Connect();
    ResetIdentity();
    BroadcastToDocuments(WM_DEVICE_VIEW_REFRESH, 0);
    BroadcastToDocuments(WM_CONNECTION_CHANGED, 0);
    if (result >= 0) {
        BeepIfEnabled();
        RequestIdentification();
    }
    return result;
}

// Unlike Connect, a failed open leaves the identity and the documents untouched.
int CMainVantor::OpenPort(const char* name)
{
    const int opened = CMainCom::OpenPort(name);
    if (opened) {
        ResetIdentity();
        BroadcastToDocuments(WM_DEVICE_VIEW_REFRESH, 0);
        BroadcastToDocuments(WM_CONNECTION_CHANGED, 0);
        BeepIfEnabled();
        RequestIdentification();
    }
    return opened;
}

// The identity is not reset on close; the next Connect, or a successful OpenPort, resets it.
int CMainVantor::ClosePort()
{
    const int closed = CMainCom::ClosePort();
    if (closed) {
        if (m_parameterImage)
            m_parameterImage->OnConnectionEnded();
        BroadcastToDocuments(WM_CONNECTION_CHANGED, 0);
        BeepIfEnabled();
    }
    return closed;
}

void CMainVantor::BeepIfEnabled()
{
    if (m_beepSetting->GetValue())
        kv::Ui().MessageBeep(MB_ICONASTERISK);
}

// 'S' is sent only while no model text is known. Once a banner sets it, later calls send nothing.
void CMainVantor::RequestIdentification()
{
    // Nothing goes to a device that is being updated.
    if (IsBusy())
        return;
    if (!m_ident->GetModelText().empty())
        return;
    // A port that went away under the request is closed, with the error sound.
    if (!SendByte('S') && m_port && CSerComm::IsPortGone(m_port->GetLastError())) {
        ClosePort();
        kv::Ui().MessageBeep(MB_ICONHAND);
    }
}

void CMainVantor::SetParameterImage(std::unique_ptr<CVantorImageLink> image)
{
    m_parameterImage = std::move(image);
}

// A read request of 1 becomes 0 while a firmware update runs. The value is stored and then passed
// to the parameter image.
void CMainVantor::RequestParameterRead(int flag)
{
    if (flag == 1 && IsBusy())
        flag = 0;
    m_parameterReadRequest = flag;
    if (m_parameterImage)
        m_parameterImage->RequestRead(flag);
}

void CMainVantor::CollectParameters()
{
    // The parameter page that owns the image collects its values and writes.
    if (m_parameterImage)
        m_parameterImage->NotifyCollect();
}

void CMainVantor::ResetParameters()
{
    if (m_parameterImage)
        m_parameterImage->NotifyReset();
}

int CMainVantor::IsBusy()
{
    return m_firmware ? m_firmware->IsBusy() : 0;
}

bool CMainVantor::IsTransferActive()
{
    return m_firmware && m_firmware->IsParameterTransferActive();
}

bool CMainVantor::IsTransferWritePending()
{
    return m_firmware && m_firmware->IsParameterWritePending();
}

// With a firmware link attached, the character goes through it. Otherwise it is sent directly, and
// only while the port is open, masked to its low byte.
int CMainVantor::SendChar(int character)
{
    if (m_firmware)
        return m_firmware->SendChar(character);
    return IsPortOpen() ? SendByte(static_cast<unsigned char>(character & 0xFF)) : 0;
}

int CMainVantor::SendBlock(const char* bytes, int length, int delayMs)
{
    if (m_firmware)
        return m_firmware->SendBlock(bytes, length, delayMs);
    return IsPortOpen() ? Send(bytes, length, delayMs) : 0;
}

void CMainVantor::BroadcastToDocuments(UINT message, LPARAM lParam)
{
    if (m_host)
        m_host->BroadcastToDocuments(message, lParam);
}

// A negative length means the line ends at its NUL. Only lines beginning "* " are handled; all
// others return 0.
int CMainVantor::OnLine(const char* line, int length)
{
    if (!line)
        return 0;
    if (length < 0)
        length = static_cast<int>(std::strlen(line));
    if (length >= 2 && line[0] == '*' && line[1] == ' ')
        return OnDeviceMessage(line, length);
    return 0;
}

bool CMainVantor::IsParameterDocumentOpen()
{
    return m_host && m_host->IsParameterDocumentOpen();
}

bool CMainVantor::IsPropertiesSheetOpen()
{
    return m_host && m_host->IsPropertiesSheetOpen();
}

bool CMainVantor::IsShortAsAsciiRecording()
{
    return m_host && m_host->IsShortAsAsciiRecording();
}

void CMainVantor::EchoTerminal(const std::string& text)
{
    if (m_host)
        m_host->EchoTerminal(text);
}

void CMainVantor::EchoList(const std::string& text)
{
    if (m_host)
        m_host->EchoList(text);
}

void CMainVantor::ParameterReadRequest()
{
    // A replayed line tells what the recorded device announced, not what the
    // attached controller holds: it never starts a parameter transfer.
    if (IsLiveLine() && (IsParameterDocumentOpen() || IsPropertiesSheetOpen()))
        RequestParameterRead(1);
}

// The caller gets one of several results. 2 is returned for Output and 3 for SuppressedLines. 1
// covers the other parser items and an accepted CVantorVal line. -1 is returned for a replayed
// line no parser took, and 0 for anything else.
int CMainVantor::OnDeviceMessage(const char* line, int length)
{
    if (!line)
        return 0;
    if (length < 0)
        length = static_cast<int>(std::strlen(line));
    if (length < 2)
        return 0;
    // The "* " prefix is stripped; n is at least 0 because of the check above.
    const char* text = line + 2;
    const int n = length - 2;

    using Item = CVantorCmtParsers::Item;
    // A line a parser claims returns here, and the identity and device list never see it.
    switch (m_parsers->Offer(text, n)) {
    case Item::DilSwitch:
        return 1;
    case Item::Output:
        return 2;
    case Item::Timebase:
        ClosePack(0, 1);
        ApplyTimebaseToPack1(m_parsers->timebase);
        return 1;
    case Item::TimebaseSet:
        // The parameter image keeps the set time base as definition 22, in
        // the controller's unit of half milliseconds.
        if (m_parameterImage) {
            // A set time base of 0.5 s gives 0.5 * 2000 = 1000. The 16-bit value holds up to
            // 32.7675 s.
            const int raw = static_cast<int>(m_parsers->timebaseSet.GetSeconds() * 2000);
            m_parameterImage->SetRawValue(22, static_cast<uint16_t>(raw));
        }
        ParameterReadRequest();
        return 1;
    case Item::CtrlSetToDefault:
        // Only a value of 1 asks for a parameter read; any other value is just consumed.
        if (m_parsers->ctrlSetToDefault.GetIntValue() == 1)
            ParameterReadRequest();
        return 1;
    case Item::Currentbase:
    case Item::Cellcount:
        return 1;
    case Item::SuppressedLines:
        return 3;
    case Item::None:
        break;
    }

    if (!IsLiveLine())
        return -1;
    // A banner line counts an identification and resets every device, since nullptr excepts none.
    // The same line still goes on to the device list.
    if (m_ident->ParseBannerLine(text, n, 0)) {
        ++m_identificationsTold;
        m_devices->ResetAllExcept(nullptr);
        if (m_parameterImage)
            m_parameterImage->ResetImage();
        BroadcastToDocuments(WM_DEVICE_VIEW_REFRESH, 0);
    }
    if (m_devices->OfferLine(text, n) == 0)
        return 0;
    CDeviceBase* current = m_devices->GetCurrent();
    // Only when the current device is a CVantorVal are the others reset and a parameter read
    // requested.
    if (!dynamic_cast<CVantorVal*>(current))
        return 0;
    m_devices->ResetAllExcept(current);
    if (m_parameterImage)
        m_parameterImage->ResetImage();
    BroadcastToDocuments(WM_DEVICE_VIEW_REFRESH, 0);
    ParameterReadRequest();
    return 1;
}

// ---- controller commands ----

bool CMainVantor::CanCommand()
{
    // Commands need an open port, no firmware update and no parameter transfer.
    return IsPortOpen() && !IsBusy() && !IsTransferActive();
}

bool CMainVantor::CanReadoutValue()
{
    return CanCommand() && m_ident->IsVantorValue();
}

bool CMainVantor::CanCommandSeries()
{
    return CanCommand() && m_ident->IsVantorSeries();
}

// 'R' is sent for a value-type device and 'r' for a series-type device; any other device gets
// nothing.
void CMainVantor::StartReadoutAscii()
{
    if (CanReadoutValue())
        SendChar('R');
    else if (CanCommandSeries())
        SendChar('r');
}

void CMainVantor::StartReadoutShort()
{
    if (CanCommandSeries())
        SendChar('x');
}

void CMainVantor::QueryDateTime()
{
    if (CanCommandSeries())
        SendChar('C');
}

void CMainVantor::ReadIdentification()
{
    if (CanCommand())
        SendChar('S');
}

void CMainVantor::SetToDefault()
{
    if (!CanCommandSeries())
        return;
    // MB_DEFBUTTON2 makes No the default answer.
    const int answer = kv::Ui().MessageBox(kv::LoadString(IDS_SET_TO_DEFAULT), std::string(),
                                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES)
        return;
    // The connection may have changed while the question was open.
    if (CanCommandSeries())
        SendChar('d');
    else
        kv::Ui().MessageBeep(MB_ICONHAND);
}

void CMainVantor::EraseLogData()
{
    if (!CanCommandSeries())
        return;
    const int answer = kv::Ui().MessageBox(kv::LoadString(IDS_ERASE_LOGDATA), std::string(),
                                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES)
        return;
    // Ticks run while the question is open, and erasing cannot be undone:
    // the connection and the device are checked once more.
    if (CanCommandSeries())
        SendChar('e');
    else
        kv::Ui().MessageBeep(MB_ICONHAND);
}

// tm_year counts from 1900 and tm_mon from 0, so both are adjusted. The text is "D" followed by
// 4-digit year, 2-digit month and 2-digit day.
std::string CMainVantor::DateText(const struct tm& local)
{
    std::string text = "D";
    AppendDigits(text, local.tm_year + 1900, 4);
    AppendDigits(text, local.tm_mon + 1, 2);
    AppendDigits(text, local.tm_mday, 2);
    return text;
}

// For example, 9:05:03 gives "T090503".
std::string CMainVantor::TimeText(const struct tm& local)
{
    std::string text = "T";
    AppendDigits(text, local.tm_hour, 2);
    AppendDigits(text, local.tm_min, 2);
    AppendDigits(text, local.tm_sec, 2);
    return text;
}

void CMainVantor::SendClockTexts(bool date, bool time, bool pauses)
{
    if (!CanCommandSeries())
        return;
    // The time is read once, so the date and time texts come from the same moment. If localtime_r
    // fails, nothing is sent.
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    if (!localtime_r(&now, &local))
        return;   // no local time, nothing to set
    if (pauses)
        SleepMsVantor(100);
    if (date) {
        const std::string text = DateText(local);
        // Each text goes out with a delay of 10 ms per byte. With pauses on, 100 ms separate the
        // texts.
        SendBlock(text.data(), static_cast<int>(text.size()), 10);
        if (pauses)
            SleepMsVantor(100);
    }
    if (time) {
        const std::string text = TimeText(local);
        SendBlock(text.data(), static_cast<int>(text.size()), 10);
        if (pauses)
            SleepMsVantor(100);
    }
}

void CMainVantor::SetDateAndTime()
{
    // Only the combined setting uses the 100 ms pauses; SetDate and SetTime send their single text
    // without them.
    SendClockTexts(true, true, true);
}

void CMainVantor::SetDate()
{
    SendClockTexts(true, false, false);
}

void CMainVantor::SetTime()
{
    SendClockTexts(false, true, false);
}
