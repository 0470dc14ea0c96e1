#include "MainAkku.h"

#include "AkkuInfoWnd.h"
#include "Archive.h"
#include "CellInfoWnd.h"
#include "CommandStrings.h"
#include "DeviceIdent.h"
#include "DeviceList.h"
#include "DispatchClock.h"
#include "DocView.h"
#include "EngineHost.h"
#include "EnginePresets.h"
#include "FirmwareLink.h"
#include "InfoPanes.h"
#include "LineDispatch.h"
#include "OnlineObj.h"
#include "PackGlobals.h"
#include "PackRecords.h"
#include "ProgramVariant.h"
#include "SerFifo.h"
#include "Strings.h"
#include "TessarinDoc.h"
#include "UiServices.h"
#include "VantorCmt.h"
#include "VantorImageLink.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

int CMainAkku::PackWatchdogCounts[3] = {};

namespace {

// The device's bytes as the host's UTF-8 text: every byte the character of
// the same code, a zero byte as "<NUL>". Encoded straight from the bytes, as
// this runs for every block and every line the device sends.
void AppendDeviceText(std::string& out, const char* bytes, int count)
{
    out.reserve(out.size() + static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0) {
            out += "<NUL>";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

} // namespace

namespace {
constexpr int32_t NoValueInt = -2147483647;
constexpr double NoValueDouble = -2147483647.0;
}

CMainAkku::CMainAkku()
{
    for (auto& r : m_lastRecords)
        r = std::make_unique<COnlineObj>();
    m_spareRecord = std::make_unique<COnlineObj>();
    for (int n = 1; n <= 3; ++n)
        ResetPack(n);
    EngineTimebase = &GetParsers().timebase;
    EngineDeviceKindFlags = m_kindFlags;
    EngineAxisGridDefaults = EnginePresets::GridFlags;
    CursorInfoHook = [this](const CAkkuInfo& info) { ShowCursorInfo(info); };
    CursorInfoHookOwner = this;
    LoadPresets();
}

CMainAkku::~CMainAkku()
{
    SavePresets();
    if (m_lad.IsReplaying()) {
        ReplayFilePath.clear();
        m_lad.ClosePlayback();
    }
    m_lad.CloseRecording();
    RecordingFilePath.clear();
    if (EngineTimebase == &GetParsers().timebase)
        EngineTimebase = nullptr;
    if (EngineDeviceKindFlags == m_kindFlags)
        EngineDeviceKindFlags = nullptr;
    if (CursorInfoHookOwner == this) {
        CursorInfoHook = nullptr;
        CursorInfoHookOwner = nullptr;
    }
}

void CMainAkku::ShowPackValues(int index, const CAkkuDataClw& row)
{
    if (index >= 0 && index < 3 && PackInfoPanes[index])
        PackInfoPanes[index]->SetData(row);
}

void CMainAkku::ShowCellValues(const CAkkuDataCellInfoData& cells)
{
    if (CellInfoPane)
        CellInfoPane->SetData(cells);
}

void CMainAkku::ShowCursorInfo(const CAkkuInfo& info)
{
    ShowCursorInfoInPane(info);
}

CMainAkku* CMainAkku::CursorInfoHookOwner = nullptr;

// ---------------------------------------------------------------------------
// The tick

void CMainAkku::OnTick()
{
    // A report shown inside a tick would run a nested event loop in which the
    // next tick stores newer bytes before the block this tick already read.
    // So ticks never nest, and reports wait until the tick is over.
    if (m_inTick)
        return;
    m_inTick = true;
    // The connection layer's read keeps a failure report while its own tick
    // flag is set; a tick run without the timer tick around it sets it here.
    const bool connectionTick = CMainCom::m_inTick;
    CMainCom::m_inTick = true;
    try {
        RunTick();
    } catch (const CException&) {
        ClosePort();
        MessageBeep(MB_ICONHAND);
    }
    // Whether the recording's file is still there, also while nothing arrives.
    m_lad.WatchRecording(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
    CMainCom::m_inTick = connectionTick;
    m_inTick = false;
    ShowPendingReports();
}

void CMainAkku::RunTick()
{
    if (m_leerBeeps > 0) {
        MessageBeep(MB_ICONASTERISK);
        --m_leerBeeps;
    }
    if (m_vollBeeps > 0 && m_leerBeeps == 0) {
        MessageBeep(MB_ICONASTERISK);
        --m_vollBeeps;
    }
    CFirmwareLink* firmware = GetFirmwareLink();
    if (!IsPortOpen()) {
        if (firmware)
            firmware->BootLoaderStep(9600, 0);
        // A transfer whose port went away runs out its deadlines and ends
        // with a communication error instead of waiting for ever.
        if (IsTransferActive() && GetParameterImage())
            GetParameterImage()->RunTransfer(nullptr, &GetParsers().timebaseSet);
        return;
    }
    char* readBuffer = GetReadBuffer();
    readBuffer[0] = 0;
    if (IsTransferWritePending()) {
        // The parameter transfer owns the port for this tick.
        if (GetParameterImage())
            GetParameterImage()->RunTransfer(nullptr, &GetParsers().timebaseSet);
        return;
    }
    if (firmware) {
        firmware->BootLoaderStep(9600, 0);
        if (firmware->GetLoadedImage() && !firmware->IsFinished())
            return; // the boot loader owns the port
    }

    CSerFifo* ring = GetLineRing();
    if (RingHighFlag && !ring->IsHigh())
        RingHighFlag = 0;

    unsigned count = kReadBufferSize - 1;
    if (!Read(readBuffer, count))
        return;
    if (IsTransferActive()) {
        // The bytes just read belong to the transfer.
        if (GetParameterImage())
            GetParameterImage()->RunTransfer(readBuffer, &GetParsers().timebaseSet);
        return;
    }

    int n = GetLastReadCount();
    if (n > 0) {
        if (!IsShortAsAsciiRecording())
            LadWriteBytes(readBuffer, n);
        // Stored first: the ring tells where in the block a line too long for
        // it ends, and the terminal says so there.
        const bool stored = ring->Put(readBuffer, n);
        const std::vector<int> longLineEnds = ring->TakeLongLineEnds();
        // Only a frame shows the terminal; without one no text is built.
        if (m_host)
            EchoReceivedBlock(readBuffer, n, longLineEnds);
        RxActivityFlag = true;
        if (!stored)
            MessageBeep(MB_ICONASTERISK);
    }
    RingHighFlag = ring->IsHigh() ? 1 : 0;

    if (!m_lad.IsReplaying())
        DispatchRingLines(false);

    int interval = GetInterval() > 0 ? GetInterval() : 1;
    for (int i = 0; i < 3; ++i) {
        CTessarinDoc* doc = PackDocSlotTable[i];
        if (!doc || !doc->IsLive())
            continue;
        if (++PackWatchdogCounts[i] > 6000 / interval) {
            if (!GetParsers().output.IsKnown() && doc->GetRecordCount() > 0)
                UpdatePackStatusText(doc, m_rows[i], true);
            PackWatchdogCounts[i] = 0;
        }
    }
}

void CMainAkku::EchoReceivedBlock(const char* bytes, int count, const std::vector<int>& longLineEnds)
{
    int from = 0;
    for (const int end : longLineEnds) {
        // The line's end goes with it, its line feed too when the block holds it.
        int to = end + 1;
        if (to < count && bytes[to] == '\n')
            ++to;
        const bool afterLoneCr = bytes[end] == '\r' && to == end + 1 && to < count;
        std::string echo;
        AppendDeviceText(echo, bytes + from, to - from);
        EchoTerminal(echo);
        EchoTerminalNote(kv::LoadString(kv::resources::IDS_LINE_TOO_LONG), afterLoneCr);
        from = to;
    }
    if (from < count) {
        std::string echo;
        AppendDeviceText(echo, bytes + from, count - from);
        EchoTerminal(echo);
    }
}

int CMainAkku::DispatchRingLines(bool untilEmpty)
{
    // A line's own handling may close the port (a send that finds the adapter
    // gone); the dispatch running then takes the rest of the ring itself.
    if (m_dispatching)
        return 0;
    CSerFifo* ring = GetLineRing();
    struct Running
    {
        CMainAkku& engine;
        CSerFifo* ring;
        Running(CMainAkku& e, CSerFifo* r) : engine(e), ring(r) { engine.m_dispatching = true; }
        ~Running()
        {
            engine.m_dispatching = false;
            // Also when a line's handling threw: nothing of the connection
            // that ended stays for the next one.
            if (engine.m_connectionEnded) {
                engine.m_connectionEnded = false;
                ring->Clear();
                RingHighFlag = 0;
                engine.ForgetConnection();
            }
        }
    } running(*this, ring);

    const auto start = kv::DispatchNow();
    const auto budget = std::chrono::milliseconds(kDispatchBudgetMs);
    int lines = 0;
    for (;;) {
        const bool taken = ring->GetLine(m_lineBuffer, kLongestLine, 0, true);
        // Said where the line would have stood, before the lines behind it.
        if (ring->TakeDroppedLines() > 0)
            EchoListNote(kv::LoadString(kv::resources::IDS_LINE_TOO_LONG));
        if (!taken)
            break;
        int len = static_cast<int>(std::strlen(m_lineBuffer));
        LineDispatch::CutAtLineEnd(m_lineBuffer, len < kLongestLine ? len : kLongestLine);
        LiveLineFlag = 1;
        int out = OnLine(m_lineBuffer, -1);
        LiveLineFlag = 0;
        ++lines;
        if (out >= 1 && out <= 3)
            PackWatchdogCounts[out - 1] = 0;
        // Only a frame shows the list tab; without one no text is built.
        if (m_host) {
            m_listEcho.clear();
            AppendDeviceText(m_listEcho, m_lineBuffer, static_cast<int>(std::strlen(m_lineBuffer)));
            EchoList(m_listEcho);
        }
        // Lines of a connection that ended never wait for a later tick.
        if (untilEmpty || m_connectionEnded)
            continue;
        // The high mark keeps the drain going past the budget.
        if (kv::DispatchNow() - start >= budget && !ring->IsHigh())
            break;
    }
    return lines;
}

void CMainAkku::OnConnectionEnded()
{
    if (m_dispatching) {
        m_connectionEnded = true;
        return;
    }
    // Replayed lines own the line handler while a replay runs; the lines of
    // the port are dropped then, as the ring drops lines when it overflows.
    if (!m_lad.IsReplaying()) {
        try {
            DispatchRingLines(true);
        } catch (const CException&) {
            // As in the tick: the rest of the lines is lost, the user hears it.
            MessageBeep(MB_ICONHAND);
        }
    }
    ForgetConnection();
    CMainVantor::OnConnectionEnded();
    RingHighFlag = 0;
}

void CMainAkku::ForgetConnection()
{
    // An output-1 line held for its partner: the partner left with the
    // connection. Recorded alone it would switch the join off for the rest of
    // the pack, though the device that comes back sends its pairs again.
    const std::string dropped = m_lineHeld ? m_heldText : "";
    m_lineHeld = false;
    m_heldText[0] = 0;
    // Whatever comes next may come from another device.
    for (bool& after : m_afterConnection)
        after = true;
    // The recording drops the line the end cut off, as the ring did: a
    // replay would glue it to the next connection's first line. The held
    // line goes with it: a replay would hold it and record it alone.
    m_lad.EndConnection(dropped);
}

void CMainAkku::ShowPendingReports()
{
    if (m_inTick)
        return;
    // A recording that stopped by itself is named nowhere any more before
    // the user reads why.
    if (m_lad.TakeRecordingStopped()) {
        RecordingFilePath.clear();
        OnRecordingStopped();
    }
    ShowPendingReport();
    for (const std::string& text : m_lad.TakeReports())
        ShowReport(text);
    if (CFirmwareLink* firmware = GetFirmwareLink())
        firmware->ShowFirmwareReports();
}

void CMainAkku::ShowReport(const std::string& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

int CMainAkku::OutputMode() const
{
    return const_cast<CMainAkku*>(this)->GetParsers().output.GetIntValue();
}

// ---------------------------------------------------------------------------
// Dispatch

int CMainAkku::OnLine(const char* line, int length)
{
    if (!line)
        return 0;
    if (length < 0)
        length = static_cast<int>(std::strlen(line));
    if (length < 2)
        return 0;
    int out = 0;
    switch (LineDispatch::Classify(line, length, OutputMode(), &out)) {
    case LineDispatch::LineStatus:
        return DispatchStatus(line);
    case LineDispatch::LineHeader:
        return DispatchHeader(line, length, out);
    case LineDispatch::LineCellCount:
        return DispatchCellCount(line, length);
    case LineDispatch::LineComment:
        return DispatchComment(line, length);
    case LineDispatch::LineControllerRecord:
        return BuildRecord(line, 1);
    case LineDispatch::LineChargerData:
        return DispatchChargerData(line, length, out);
    default:
        return 0;
    }
}

void CMainAkku::StatusEndsPack(int index, const char* word, bool ends)
{
    if (CTessarinDoc* doc = PackDocSlotTable[index]) {
        UpdatePackStatusText(doc, m_rows[index], true);
        if (ends)
            doc->EndOnline(word, TRUE);
    }
}

int CMainAkku::DispatchStatus(const char* line)
{
    int w = 0;
    const int n = LineDispatch::MatchStatusWords(line, &w);
    if (n) {
        int i = n - 1;
        CTessarinDoc* doc = PackDocSlotTable[i];
        bool autoWin = m_autoWindow[i] != 0;
        bool trickle = m_trickle.GetValue() != 0;
        switch (w) {
        case 0: // dran
            if (autoWin) {
                if (doc && doc->GetRecordCount() == 0)
                    return n;
                StatusEndsPack(i, nullptr, true);
                m_newPackWanted[i] = 1;
                ResetPack(n);
            }
            break;
        case 1: // leer
            StatusEndsPack(i, "leer", autoWin && !trickle);
            if (LiveLineFlag)
                m_leerBeeps = 2;
            break;
        case 2: // ab
            StatusEndsPack(i, "ab", autoWin);
            if (LiveLineFlag)
                m_leerBeeps = 0;
            GetParsers().ResetParsersExcept(nullptr);
            ShortRecordClock = 0.0;
            break;
        case 3: // voll
            StatusEndsPack(i, "voll", autoWin && !trickle);
            if (LiveLineFlag)
                m_vollBeeps = 3;
            break;
        }
    }
    if (IsShortAsAsciiRecording()) {
        LadWriteText(line);
        LadWriteText("\r\n");
    }
    return n;
}

int CMainAkku::DispatchHeader(const char* line, int length, int n)
{
    int i = n - 1;
    if (m_autoWindow[i])
        StartNewPack(n);
    if (line[1] == ' ') {
        char text[64];
        int len = length < 60 ? length : 60;
        std::memcpy(text, line, static_cast<size_t>(len));
        text[len] = 0;
        LineDispatch::CutAtLineEnd(text, len);
        CTessarinDoc* doc = PackDocSlotTable[i];
        if (doc && doc->HasHeader()) {
            ResetPack(n);
            CAkkuDataHd* hd = doc->GetHeader();
            hd->SetText(text, 1);
            hd->SetDateTime(text + 2, text + 14);
            doc->CommitHeader(0);
            m_rows[i].output = n;
            ShowPackValues(i, m_rows[i]);
        }
    }
    return n;
}

int CMainAkku::DispatchCellCount(const char* line, int length)
{
    int n = 0, count = 0;
    LineDispatch::ParseCellCountLine(line, length, &n, &count);
    if (n < 1 || n > 3)
        return 0;
    if (count < 1 || count > 999)
        return n;
    CTessarinDoc* doc = PackDocSlotTable[n - 1];
    if (!doc || !doc->HasHeader())
        return n;
    CAkkuDataHd* hd = doc->GetHeader();
    char text[260] = {};
    hd->GetText(text, 1);
    text[127] = 0;
    int pack = n;
    if (LineDispatch::ApplyCellCountToHeaderText(text, count, &pack)) {
        hd->SetText(text, 1);
        doc->CommitHeader(0);
    }
    return pack;
}

int CMainAkku::DispatchComment(const char* line, int length)
{
    int kind = OnDeviceMessage(line, length);
    if (IsShortAsAsciiRecording()) {
        const char* text = line;
        bool write = true;
        if (kind == 2 && GetParsers().output.IsShort()) {
            text = "* Output = ASCII";
        } else if (kind == 2 || kind == 3) {
            write = !GetParsers().suppressedLines.IsActive();
        }
        if (write) {
            char buf[132];
            std::snprintf(buf, sizeof buf, "%.128s", text);
            LadWriteText(buf);
            LadWriteText("\r\n");
        }
    }
    return 0;
}

int CMainAkku::OnDeviceMessage(const char* line, int length)
{
    if (length < 0)
        length = static_cast<int>(std::strlen(line));
    // A replayed comment that no controller parser takes comes back as -1,
    // so the device list below only ever sees lines from the port.
    const unsigned toldBefore = GetIdentificationsTold();
    int r = CMainVantor::OnDeviceMessage(line, length);
    if (r == 0) {
        CDeviceList& list = GetDeviceList();
        if (length > 2 && list.OfferLine(line + 2, length - 2)) {
            CDeviceBase* dev = list.GetCurrent();
            if (dynamic_cast<CZelmark*>(dev)) {
                list.ResetAllExcept(dev);
                GetParsers().ResetParsersExcept(nullptr);
                if (GetParameterImage())
                    GetParameterImage()->ResetImage();
                BroadcastToDocuments(WM_DEVICE_VIEW_REFRESH, 0);
            }
        }
    }
    if (r != -1 && LiveLineFlag)
        CheckIdentification(GetIdentificationsTold() != toldBefore);
    return r;
}

void CMainAkku::CheckIdentification(bool told)
{
    if (told) {
        m_identificationBeforeRestart = false;
        m_identificationToldAt = m_recordCount;
    }
    const auto now = PackContinuity::DeviceIdentity::Of(GetDeviceIdent());
    if (!now.IsKnown())
        return;
    for (int i = 0; i < 3; ++i) {
        if (m_sources[i].IsOtherThan(now))
            EndPackOfOtherDevice(i + 1);
        else if (m_trails[i].valid && !m_afterConnection[i] && !m_identificationBeforeRestart)
            m_sources[i].Learn(now); // the device that sends now
    }
}

void CMainAkku::OnTimeWentBack(int i)
{
    // Told since the output's last record, it is the sending device's.
    if (m_identificationToldAt >= m_lastRecordNo[i])
        return;
    // A device that took another's place may have sent on other outputs
    // before its time went back here: those packs took the identification
    // of the one before with their first records.
    for (int j = 0; j < 3; ++j)
        if (j != i && m_trails[j].valid && m_firstRecordNo[j] > m_lastRecordNo[i])
            m_sources[j] = {};
    m_identificationBeforeRestart = true;
}

void CMainAkku::EndPackOfOtherDevice(int n, bool onSameConnection)
{
    const PackContinuity::DeviceIdentity departed = m_sources[n - 1];
    const double departedAt = m_trails[n - 1].at;
    // The pack ends as a restart ends it when the automatic window opens the
    // next one; without the automatic window too, as its records belong to
    // the device that went.
    ClosePack(n - 1, 0);
    ResetPack(n);
    // The identification still held is that of the device that went, which
    // its pack's records came with, or none: the one that sends now (a
    // charger does not tell who it is by itself) is asked, as at a connect,
    // so that it is neither named for the other nor taken for it by the
    // packs that follow. An identification told since the pack's last
    // record is the new device's already. Replayed lines and a connection
    // just made (which asked already) leave it alone.
    const auto held = PackContinuity::DeviceIdentity::Of(GetDeviceIdent());
    const bool heldIsDeparted = departed.IsKnown() && held.IsKnown() && !departed.IsOtherThan(held);
    if (onSameConnection && LiveLineFlag && (heldIsDeparted || !held.IsKnown())) {
        // Packs begun since the departed device's last record here may be the
        // new device's: the identification they took with their first records
        // was the departed one's. The new device's tells.
        for (int j = 0; j < 3; ++j)
            if (m_trails[j].valid && m_trails[j].since >= departedAt)
                m_sources[j] = {};
        ResetIdentity();
        BroadcastToDocuments(WM_DEVICE_VIEW_REFRESH, 0);
        RequestIdentification();
    }
}

int CMainAkku::DispatchChargerData(const char* line, int length, int n)
{
    // Tessarin joins every charger line; Corvane only for balancers.
    if (!kv::CurrentProgram().IsTessarin() && !IsKindBalancer() && !GetDeviceIdent().IsBalancerModel())
        return BuildRecord(line, n);
    long t = std::strtol(line + 2, nullptr, 10);
    auto recordHeld = [this]() {
        BuildRecord(m_heldText, 1);
        m_heldText[0] = 0;
        m_lineHeld = false;
    };
    if (n == 1 && !m_joinOff) {
        if (length <= 48) {
            // A short line of the output (a charger's whose balancer lead
            // is pulled) tells that the held line's partner is not coming:
            // held on, the held line would be recorded behind lines sent
            // after it, its time gone back as if the device restarted.
            if (m_lineHeld)
                recordHeld();
            BuildRecord(line, 1);
        } else if (!m_lineHeld) {
            std::snprintf(m_heldText, sizeof m_heldText, "%s", line);
            m_heldTime[0] = static_cast<int32_t>(t);
            m_lineHeld = true;
        } else {
            recordHeld();
            m_joinOff = true;
            BuildRecord(line, 1);
        }
    } else if (n == 2) {
        if (length > 48 && m_lineHeld && m_heldTime[0] == t) {
            size_t used = std::strlen(m_heldText);
            std::snprintf(m_heldText + used, sizeof m_heldText - used, "%s", line);
            BuildRecord(m_heldText, 1);
            m_heldText[0] = 0;
            m_lineHeld = false;
        } else {
            BuildRecord(line, 2);
        }
    } else if (n == 1) {
        if (length > 48 && m_lineHeld)
            recordHeld();
        BuildRecord(line, 1);
    } else {
        BuildRecord(line, n);
    }
    return n;
}

// ---------------------------------------------------------------------------
// Records and packs

int CMainAkku::BuildRecord(const char* line, int n)
{
    if (n < 1 || n > 3)
        return 0;
    int i = n - 1;
    CVantorCmtParsers& p = GetParsers();
    // The line is read into a spare object, which becomes the output's last
    // record when the line parses: the old last record becomes the spare, and
    // nothing is copied.
    std::unique_ptr<COnlineObj> next = std::move(m_spareRecord);
    if (!next)
        next = std::make_unique<COnlineObj>();
    next->~COnlineObj();
    new (next.get()) COnlineObj(line, p.cellcount, &p.timebase, p.output, p.currentbase, &p.suppressedLines,
                                *m_lastRecords[i]);
    COnlineObj& obj = *next;
    // A line that does not parse is dropped, with or without a controller
    // mode: an all-zero record would corrupt the pack and its diagram. Nor is
    // it the record that a following empty record repeats, nor a line of
    // zeros at 0 s in a SHORT-as-ASCII recording (a replay would take it for
    // a restart).
    if (!obj.IsParsed()) {
        m_spareRecord = std::move(next);
        return n;
    }
    std::swap(next, m_lastRecords[i]);
    m_spareRecord = std::move(next);

    bool controller = p.output.IsKnown();
    if (controller && IsShortAsAsciiRecording()) {
        LadWriteText(obj.FormatNormalisedLine());
        LadWriteText("\r\n");
    }

    const int32_t lineTicks = obj.GetLineRecord().ticks;
    const double secondsPerTick = p.timebase.IsValid() ? p.timebase.GetSeconds() : 1.0;
    const double arrival = PackContinuity::ClockSeconds();
    if (!controller) {
        // A device whose time does not go on from the pack's is another one,
        // whether the port closed in between or the device was changed at
        // the far end of an adapter that stayed plugged in. A time gone back
        // while the connection lasts is a restart (below); across a
        // connection that ended it may as well be another device. The cells
        // a record carries or lacks say nothing of that: the same device
        // sends them as its balancer lead is plugged in or pulled.
        const bool firstAfterConnection = LiveLineFlag && m_afterConnection[i];
        if (firstAfterConnection)
            m_afterConnection[i] = false;
        using PackContinuity::Verdict;
        Verdict verdict = PackContinuity::Judge(m_trails[i], lineTicks, arrival, secondsPerTick);
        // A replay reads its lines far faster than the device sent them, and
        // the file holds no clock of theirs: how far a time may run ahead is
        // for lines from the port only.
        if (verdict == Verdict::FarAhead && !LiveLineFlag)
            verdict = Verdict::GoesOn;
        if (verdict != Verdict::GoesOn && (firstAfterConnection || verdict != Verdict::TimeBack))
            EndPackOfOtherDevice(n, !firstAfterConnection);
        else if (verdict == Verdict::TimeBack && LiveLineFlag)
            OnTimeWentBack(i);
    }

    bool restart = false;
    if (controller) {
        if (!obj.IsRepeated()) {
            double t = obj.GetRow().col[CAkkuDataClw::ColTimeSec];
            restart = m_lastControllerTime > t;
            m_lastControllerTime = t;
        }
    } else {
        // The ticks the record carries, as the line's parse read them at
        // column 2 (a number beyond 32 bits is bounded there, never wrapped).
        restart = m_lastTicks[i] > lineTicks;
        m_lastTicks[i] = lineTicks;
    }
    if (restart) {
        if (m_autoWindow[i]) {
            m_newPackWanted[i] = 1;
        } else {
            ResetPack(n);
            if (n == 1 && PackDocSlotTable[0])
                PackDocSlotTable[0]->SetTimebase(nullptr);
        }
    }
    if (!PackDocSlotTable[i] && m_autoWindow[i] && !obj.IsRepeated())
        m_newPackWanted[i] = 1;
    if (m_newPackWanted[i])
        StartNewPack(n);

    const int32_t* block = obj.GetValueBlock();
    // The integrator completes the row in place: it becomes the output's
    // current row.
    m_rows[i] = obj.GetRow();
    CAkkuDataCellInfoData cells = obj.GetCellInfo();
    m_integrators[i].m_timebase = p.timebase;
    // The pack's header integrates the same record; while it stands where
    // this integrator stood, it takes this one's results (one integration
    // per line).
    const CAkkuKapInputs before = m_integrators[i].Inputs();
    m_integrators[i].AddSampleCellInfo(block, m_rows[i], cells);
    ShowPackValues(i, m_rows[i]);
    if (n == 1)
        ShowCellValues(cells);
    if (CTessarinDoc* doc = PackDocSlotTable[i])
        doc->AddRecord(block, obj.GetRecordLength(), m_rows[i], FALSE, &before, &m_integrators[i]);
    if (!controller) {
        ++m_recordCount;
        if (!m_trails[i].valid)
            m_firstRecordNo[i] = m_recordCount;
        m_lastRecordNo[i] = m_recordCount;
        m_trails[i] = PackContinuity::Follow(m_trails[i], lineTicks, arrival);
    }
    if (LiveLineFlag && !m_identificationBeforeRestart && m_sources[i].CanLearnFrom(GetDeviceIdent()))
        m_sources[i].Learn(PackContinuity::DeviceIdentity::Of(GetDeviceIdent()));
    return n;
}

void CMainAkku::ResetPack(int n)
{
    if (n < 1 || n > 3)
        return;
    int i = n - 1;
    if (CTessarinDoc* doc = PackDocSlotTable[i])
        doc->ClearRecords();
    m_rows[i].Reset();
    m_integrators[i].Reset();
    m_lastTicks[i] = NoValueInt;
    m_heldTime[i] = NoValueInt;
    m_lastControllerTime = NoValueDouble;
    m_sources[i] = {};
    m_trails[i] = {};
    if (n == 1) {
        m_joinOff = false;
        m_lineHeld = false;
        m_heldText[0] = 0;
    }
}

void CMainAkku::StartNewPack(int n)
{
    if (n < 1 || n > 3)
        return;
    m_newPackWanted[n - 1] = 0;
    if (ClosePack(n - 1, 1) == 1)
        return;
    ResetPack(n);
    NewPackNumber = n;
    CreatePackDocument(n);
    NewPackNumber = 0;
}

CTessarinDoc* CMainAkku::CreatePackDocument(int n)
{
    CWinApp* app = AfxGetApp();
    CDocManager* manager = app ? app->m_pDocManager : nullptr;
    if (!manager)
        return nullptr;
    char ext[8];
    std::snprintf(ext, sizeof ext, ".ak%d", n);
    const auto& templates = manager->GetTemplates();
    for (size_t t = 0; t < templates.size() && t < 4; ++t) {
        std::string filter;
        if (templates[t]->GetDocString(filter, CDocTemplate::filterExt) && strcasecmp(filter.c_str(), ext) == 0)
            return dynamic_cast<CTessarinDoc*>(templates[t]->OpenDocumentFile(std::string()));
    }
    return nullptr;
}

int CMainAkku::ClosePack(int index, int keepEmpty)
{
    if (index < 0 || index > 2)
        return 0;
    CTessarinDoc* doc = PackDocSlotTable[index];
    if (!doc)
        return 0;
    if (keepEmpty && doc->GetRecordCount() == 0)
        return 1;
    UpdatePackStatusText(doc, m_rows[index], true);
    doc->EndOnline("", TRUE);
    return 0;
}

bool CMainAkku::IsPackDocEmpty(int index) const
{
    if (index < 0 || index > 2)
        return true;
    CTessarinDoc* doc = PackDocSlotTable[index];
    return doc && doc->GetRecordCount() == 0;
}

CTessarinDoc* CMainAkku::GetPackDoc(int n) const
{
    return (n >= 1 && n <= 3) ? PackDocSlotTable[n - 1] : nullptr;
}

void CMainAkku::ApplyTimebaseToPack1(const CTimebase& timebase)
{
    if (!m_autoWindow[0] && PackDocSlotTable[0])
        PackDocSlotTable[0]->SetTimebase(&timebase);
}

bool CMainAkku::IsLiveLine()
{
    return LiveLineFlag != 0;
}

void CMainAkku::RequestParameterReadIfLive()
{
    if (LiveLineFlag)
        RequestParameterRead(1);
}

void CMainAkku::ShowPackInfo(int index)
{
    if (m_host)
        m_host->ShowPackInfo(index);
}

// ---------------------------------------------------------------------------
// Status text

const char* CMainAkku::FormatStatus(const CAkkuDataClw& row)
{
    PackRecords::StatusValues v;
    v.timeSeconds = row.col[CAkkuDataClw::ColTimeSec];
    v.ticks = row.col[CAkkuDataClw::ColTicks];
    v.capacity = row.col[CAkkuDataClw::ColC];
    v.energy = row.col[CAkkuDataClw::ColE];
    v.averageVoltage = row.col[CAkkuDataClw::ColUavg];
    return PackRecords::FormatStatus(m_statusBuffer, sizeof m_statusBuffer, v, GetParsers().timebase.GetSeconds());
}

bool CMainAkku::AppendStatus(char* text, const CAkkuDataClw& row, bool append)
{
    return PackRecords::AppendStatus(text, 128, FormatStatus(row), append);
}

bool CMainAkku::UpdatePackStatusText(CTessarinDoc* doc, const CAkkuDataClw& row, bool append)
{
    if (!doc || !doc->HasHeader())
        return false;
    CAkkuDataHd* hd = doc->GetHeader();
    char text[260] = {};
    hd->GetText(text, 1);
    text[127] = 0;
    if (!AppendStatus(text, row, append))
        return false;
    text[125] = 0; // what the header keeps
    hd->SetText(text, 1);
    doc->CommitHeader(0);
    return true;
}

// ---------------------------------------------------------------------------
// Recording and replay

bool CMainAkku::IsShortAsAsciiRecording()
{
    // The engine holds the recording, so it answers itself.
    return m_lad.IsShortAsAsciiRecording() && GetDeviceIdent().IsVantorSeries();
}

void CMainAkku::LadWriteBytes(const char* bytes, int count)
{
    m_lad.WriteBytes(bytes, count);
    ShowPendingReports();
}

void CMainAkku::LadWriteText(const char* text)
{
    m_lad.WriteText(text);
    ShowPendingReports();
}

bool CMainAkku::StartRecording(const std::string& path, bool append, bool shortAsAscii)
{
    RecordingFilePath.clear();
    bool ok = m_lad.StartRecording(path, append, shortAsAscii);
    if (ok) {
        SetLadFolder(path);
        RecordingFilePath = path;
    }
    ShowPendingReports();
    return ok;
}

void CMainAkku::CloseRecording()
{
    RecordingFilePath.clear();
    m_lad.CloseRecording();
}

bool CMainAkku::OpenLadPlayback(const std::string& path, ILadProgressView* view)
{
    for (CTessarinDoc* doc : PackDocSlotTable) {
        if (doc) {
            MessageBeep(MB_ICONASTERISK);
            return false;
        }
    }
    ReplayFilePath.clear();
    if (!m_lad.OpenPlayback(path, view))
        return false;
    ReplayFilePath = path;
    return true;
}

void CMainAkku::ReplayTick()
{
    bool chosen = m_deviceKind >= 0 && m_deviceKind <= 4 && m_selectedKind >= 0 && m_selectedKind <= 4;
    if (kv::CurrentProgram().IsTessarin())
        chosen = true;
    // Replayed lines run the same dispatch as the tick does; a report shown
    // inside it would let the next timer message replay lines into the
    // middle of this one. So it is guarded like a tick.
    if (m_inTick)
        return;
    m_inTick = true;
    try {
        m_lad.ReplayTick(*this, chosen);
    } catch (...) {
        m_inTick = false;
        throw;
    }
    m_inTick = false;
    ShowPendingReports();
}

void CMainAkku::OnTimer()
{
    if (m_inTick)
        return;
    ReplayTick();
    OnTimerTick();
}

void CMainAkku::OnReplayLine(const char* line, int length)
{
    // Replayed lines are not live: no beeps, no identification, offline packs.
    OnLine(line, length);
}

void CMainAkku::OnReplayEcho(const char* line)
{
    // Tessarin passes replayed lines on without showing them.
    if (!kv::CurrentProgram().IsTessarin()) {
        std::string text;
        AppendDeviceText(text, line, static_cast<int>(std::strlen(line)));
        text += "\r\n";
        EchoDatafile(text);
    }
}

void CMainAkku::OnReplayEnd()
{
    MessageBeep(MB_ICONASTERISK);
    ReplayFilePath.clear();
    for (int i = 0; i < 3; ++i) {
        if (CTessarinDoc* doc = PackDocSlotTable[i]) {
            UpdatePackStatusText(doc, m_rows[i], true);
            doc->EndOnline(nullptr, TRUE);
        }
    }
}

// ---------------------------------------------------------------------------
// Device kinds and folders

void CMainAkku::SetDeviceKindFlags(const bool flags[5])
{
    for (int k = 0; k < 5; ++k)
        m_kindFlags[k] = flags[k];
}

void CMainAkku::SetDeviceKinds(int kindEntry, int selectedEntry)
{
    m_deviceKind = kindEntry;
    m_selectedKind = selectedEntry;
}

namespace {
int FolderIndex(int index, int deviceKind)
{
    if (index < 0)
        index = deviceKind;
    return (index >= 0 && index <= 4) ? index : 0;
}
}

void CMainAkku::SetLadFolder(const std::string& path)
{
    int k = FolderIndex(-1, m_deviceKind);
    if (k < m_ladFolders.GetSize())
        m_ladFolders.GetAt(k)->SetPath(path);
}

std::string CMainAkku::GetLadFolder(int index)
{
    int k = index < 0 ? FolderIndex(-1, m_deviceKind) : index;
    if (k >= m_ladFolders.GetSize()) {
        CInvalidArgException e;
        e.ReportError();
        return std::string();
    }
    return m_ladFolders.GetAt(k)->GetPath();
}

void CMainAkku::SetFirmwareFolder(const std::string& path)
{
    int k = FolderIndex(-1, m_deviceKind);
    if (k < m_firmwareFolders.GetSize())
        m_firmwareFolders.GetAt(k)->SetPath(path);
}

std::string CMainAkku::GetFirmwareFolder()
{
    int k = FolderIndex(-1, m_deviceKind);
    return k < m_firmwareFolders.GetSize() ? m_firmwareFolders.GetAt(k)->GetPath() : std::string();
}

std::string CMainAkku::GetTitleFileName(const std::string& path) const
{
    if (DisplayFullPathSetting.GetValue())
        return path;
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace kv {

namespace {
std::function<std::chrono::steady_clock::time_point()>& DispatchClock()
{
    static std::function<std::chrono::steady_clock::time_point()> clock;
    return clock;
}
} // namespace

std::chrono::steady_clock::time_point DispatchNow()
{
    return DispatchClock() ? DispatchClock()() : std::chrono::steady_clock::now();
}

void SetDispatchClockForTest(std::function<std::chrono::steady_clock::time_point()> clock)
{
    DispatchClock() = std::move(clock);
}

} // namespace kv
