#include "LegacyMainAkku.h"

#include "FieldScan.h"
#include "LegacyDrawDocument.h"
#include "LegacyMessages.h"
#include "LegacyPresets.h"
#include "Window.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace legacy {

int32_t CMainAkku::WatchdogCounts[3] = {};

// ---- CMainTimer ------------------------------------------------------------------------

CMainTimer::~CMainTimer()
{
    Stop();
}

void CMainTimer::Start(CWnd* window, int interval)
{
    Stop();
    m_window = window;
    if (m_window && m_window->SetTimer(TimerId, UINT(interval > 0 ? interval : 1)))
        m_running = true;
}

void CMainTimer::Restart()
{
    Start(m_window, m_interval);
}

void CMainTimer::Stop()
{
    if (m_running && m_window)
        m_window->KillTimer(TimerId);
    m_running = false;
}

// ---- CMainCom --------------------------------------------------------------------------

CMainCom::CMainCom()
    : m_fifo(std::make_unique<TSerFifo>('\n', '\r', ReadSize)), m_port(std::make_unique<CSerComm>())
{
}

CMainCom::~CMainCom() = default;

void CMainCom::ClosePort()
{
    if (m_port)
        m_port->Close(false);
}

// ---- CMainAkku -------------------------------------------------------------------------

CMainAkku::CMainAkku()
{
    for (int i = 0; i < 3; ++i) {
        m_lastTime[i] = NoValue;
        m_joinTime[i] = NoValue;
    }
}

CMainAkku::~CMainAkku() = default;

bool CMainAkku::IsLive()
{
    return PresetFlags[FlagLiveDispatch] != 0;
}

void CMainAkku::Poll()
{
    if (!m_port || !m_port->IsOpen())
        return;
    // The FIFO keeps one byte free and may still hold the start of an
    // unfinished line, so a full read need not fit. Only what fits is read;
    // the rest waits in the port for the next tick instead of being lost,
    // which would run the lines on either side of the gap into one.
    const int room = std::min(ReadSize, m_fifo->Size() - m_fifo->Fill() - 1);
    int count = 0;
    if (!m_port->Read(m_receive, room, &count)) {
        // A read that failed ends the tick; a port that went away is closed so
        // that Connect can open it again once it is back.
        if (m_port->IsGone()) {
            m_port->Close(false);
            ConnectionEnded();
            PortLost();
        }
        return;
    }
    if (count > 0) {
        // Every received byte counts, zero bytes included.
        RecordRawBlock(m_receive, count);
        EchoRawBlock(m_receive, count);
        if (!m_fifo->Put(m_receive, count))
            Beep(MB_SIMPLEBEEP);
        PresetFlags[FlagFifoHigh] = m_fifo->IsHigh() ? 1 : 0;
    }
    for (;;) {
        const bool taken = m_fifo->TakeLine(m_line, ReadSize, 0);
        // Said where the line would have stood, before the lines behind it.
        if (m_fifo->TakeDroppedLines() > 0)
            EchoNote(LineDroppedNote());
        if (!taken)
            break;
        if (!TSerFifo::CutAt(m_line, ReadSize, '\r'))
            TSerFifo::CutAt(m_line, ReadSize, '\n');
        EchoLine(m_line);
        PresetFlags[FlagLiveDispatch] = 1;
        const int n = DispatchLine(m_line);
        if (n >= 1 && n <= 3)
            WatchdogCounts[n - 1] = 0;
        PresetFlags[FlagLiveDispatch] = 0;
    }
    const int limit = 6000 / (m_interval > 0 ? m_interval : 20);
    for (int n = 1; n <= 3; ++n) {
        TDrawDocument* doc = PackDocuments[n - 1];
        if (!doc || !doc->IsOnline())
            continue;
        if (++WatchdogCounts[n - 1] > limit) {
            if (doc->GetRecordCount() >= 1)
                UpdatePack(doc, m_rows[n - 1], true, true);
            WatchdogCounts[n - 1] = 0;
        }
    }
}

const char* CMainAkku::LineDroppedNote()
{
    // The FIFO keeps one of its bytes free, and the line feed ahead of a line
    // counts towards it: 4093 characters and their CR LF is the longest line
    // a device ending its lines so gets through. In brackets, as no device's
    // line is.
    return Tr("[A received line longer than 4093 characters before its CR LF was dropped.]",
              "[Eine empfangene Zeile mit mehr als 4093 Zeichen vor ihrem CR LF wurde verworfen.]");
}

int CMainAkku::DispatchLine(const char* line)
{
    if (!line)
        return 0;
    const int length = int(std::strlen(line));
    if (length < 2)
        return 0;
    if (line[0] == '(')
        return DispatchStatus(line);
    if (line[0] == '*')
        return DispatchHeader(line, length);
    return DispatchData(line, length);
}

int CMainAkku::DispatchStatus(const char* line)
{
    static const char* const words[] = {"dran", "leer", "ab", "voll"};
    for (int w = 0; w < 4; ++w) {
        for (int n = 1; n <= 3; ++n) {
            const std::string formed = FormatString("(A%1d) Akku_%s", n, words[w]);
            if (std::strncmp(line, formed.c_str(), formed.size()) != 0)
                continue;
            TDrawDocument* doc = PackDocuments[n - 1];
            const bool automatic = m_autoWindowGraph[n - 1] != 0;
            switch (w) {
            case 0: // "dran": a pack was connected
                if (automatic) {
                    if (doc) {
                        UpdatePack(doc, m_rows[n - 1], true, true);
                        doc->FinishOnline("", true);
                    }
                    m_startPending[n - 1] = 1;
                    ResetPack(n);
                }
                break;
            case 2: // "ab": removed
                if (automatic && doc) {
                    UpdatePack(doc, m_rows[n - 1], true, true);
                    doc->FinishOnline("ab", true);
                }
                if (IsLive())
                    m_emptyBeeps = 0;
                break;
            default: // "leer" (empty) and "voll" (full); a trickle charge keeps its pack
                if (automatic && doc) {
                    UpdatePack(doc, m_rows[n - 1], true, true);
                    if (!PresetFlags[FlagTrickle])
                        doc->FinishOnline(words[w], true);
                }
                if (IsLive() && w == 1)
                    m_emptyBeeps = 2;
                else if (IsLive())
                    m_fullBeeps = 3;
                break;
            }
            return n;
        }
    }
    return 0;
}

int CMainAkku::DispatchHeader(const char* line, int length)
{
    const TOnlineObj record(line, TOnlineObj::KindText);
    int pack = 0;
    if (length > 34) {
        static const char* const words[] = {"Pack", "Akku"};
        static const char* const forms[] = {"%s %1d", "%s%1d"};
        static const int positions[] = {27, 28, 29, 26, 25, 24};
        for (int w = 0; w < 2 && !pack; ++w)
            for (int n = 1; n <= 3 && !pack; ++n)
                for (int f = 0; f < 2 && !pack; ++f) {
                    const std::string form = FormatString(forms[f], words[w], n);
                    for (int pos : positions)
                        if (pos + int(form.size()) <= length
                            && std::strncmp(line + pos, form.c_str(), form.size()) == 0) {
                            pack = n;
                            break;
                        }
                }
    }
    if (pack) {
        if (IsLive()) {
            TOnlineList& list = m_onlineLists[pack - 1];
            list.Clear();
            list.Add(record);
            list.Add(TOnlineObj("", TOnlineObj::KindText));
        }
        if (m_autoWindowGraph[pack - 1])
            StartRecording(pack);
        if (line[1] == ' ') {
            char copy[130];
            std::size_t n = 0;
            while (n < 129 && line[n])
                ++n;
            std::memcpy(copy, line, n);
            copy[n] = 0;
            if (!TSerFifo::CutAt(copy, 129, '\r'))
                TSerFifo::CutAt(copy, 129, '\n');
            TDrawDocument* doc = PackDocuments[pack - 1];
            if (doc && doc->GetHeader()) {
                ResetPack(pack);
                TAkkuDataHd* hd = doc->GetHeader();
                hd->SetTopText(copy);
                hd->SetDate(std::string(line + 2, std::size_t(std::min(8, length - 2))));
                hd->SetTime(length > 14 ? std::string(line + 14, std::size_t(std::min(5, length - 14))) : std::string());
                doc->HeaderChanged(0);
            }
        }
        m_rows[pack - 1].pack = pack;
        ShowPackRow(pack - 1, m_rows[pack - 1]);
        return pack;
    }

    // "*<n>Z<count>": the cell count of pack n.
    if (length > 3 && line[2] == 'Z') {
        int32_t n = 0, c = 0;
        if (ScanFields(line + 1, "%ld", n) != 1 || n < 1 || n > 3)
            return 0;
        const bool countOk = ScanFields(line + 3, "%ld", c) == 1 && c >= 1 && c <= 999;
        TDrawDocument* doc = PackDocuments[n - 1];
        if (countOk && doc && doc->GetHeader()) {
            TAkkuDataHd* hd = doc->GetHeader();
            std::string text = hd->GetTopText();
            const int len = int(text.size());
            if (len > 10) {
                for (int i = len - 1; i >= len - 8 && i >= 4; --i) {
                    if (text[std::size_t(i)] == 'Z' && text[std::size_t(i - 1)] >= '0' && text[std::size_t(i - 1)] <= '9') {
                        const std::string field = FormatString("%3dZ", c);
                        text.replace(std::size_t(i - 3), 4, field);
                        hd->SetTopText(text);
                        doc->HeaderChanged(0);
                        break;
                    }
                }
            }
        }
        return n;
    }
    return 0;
}

int CMainAkku::DispatchData(const char* line, int length)
{
    if (line[0] < '1' || line[0] > '3' || line[1] != ':' || length < 21 || length > TOnlineObj::TextLength)
        return 0;
    const int n = line[0] - '0';
    int32_t t = NoValue;
    ScanFields(line + 2, "%ld", t);
    const bool isLong = length > 48;

    if (!m_joinOff && n == 1 && isLong && !m_joinPending) {
        std::memcpy(m_heldLine, line, std::size_t(length) + 1);
        m_joinTime[1] = t;
        m_joinPending = true;
        return n;
    }
    if (n == 2 && isLong && m_joinPending && t == m_joinTime[1]) {
        char joined[sizeof m_heldLine];
        const std::size_t held = std::strlen(m_heldLine);
        std::memcpy(joined, m_heldLine, held);
        std::memcpy(joined + held, line, std::size_t(length) + 1);
        m_joinPending = false;
        m_heldLine[0] = 0;
        StoreRecord(joined, 1);
        return 2;
    }
    if (n == 1 && isLong && m_joinPending) {
        char held[sizeof m_heldLine];
        std::memcpy(held, m_heldLine, sizeof held);
        m_joinPending = false;
        m_heldLine[0] = 0;
        StoreRecord(held, 1);
        m_joinOff = true;
        StoreRecord(line, 1);
        return n;
    }
    if (n == 1 && m_joinPending) {
        // A short pack-1 line (a charger's whose balancer lead is pulled)
        // tells that the held line's partner is not coming: held on, the held
        // line would be stored behind lines sent after it, its time gone back
        // as if a new charge began.
        char held[sizeof m_heldLine];
        std::memcpy(held, m_heldLine, sizeof held);
        m_joinPending = false;
        m_heldLine[0] = 0;
        StoreRecord(held, 1);
    }
    StoreRecord(line, n);
    return n;
}

void CMainAkku::StoreRecord(const char* line, int n)
{
    if (n < 1 || n > 3)
        return;
    TOnlineObj record(line, TOnlineObj::KindData);
    const int32_t t = record.Parsed().time;
    const double arrival = PackContinuity::ClockSeconds();
    TOnlineList& list = m_onlineLists[n - 1];

    // A device whose time does not go on from the pack's is another one,
    // whether the port closed in between or the device was changed at the
    // far end of an adapter that stayed plugged in. A time gone back while
    // the connection lasts is a new charge (below); across a connection that
    // ended it may as well be another device. The time counts in seconds.
    // The cells a record carries or lacks say nothing of that: the same
    // device sends them as its balancer lead is plugged in or pulled.
    {
        const bool firstAfterConnection = IsLive() && m_afterConnection[n - 1];
        if (firstAfterConnection)
            m_afterConnection[n - 1] = false;
        using PackContinuity::Verdict;
        Verdict verdict = PackContinuity::Judge(m_trails[n - 1], t, arrival, 1.0);
        // A replay reads its lines far faster than the device sent them, and
        // the file holds no clock of theirs: how far a time may run ahead is
        // for lines from the port only.
        if (verdict == Verdict::FarAhead && !IsLive())
            verdict = Verdict::GoesOn;
        if (verdict != Verdict::GoesOn && (firstAfterConnection || verdict != Verdict::TimeBack))
            EndPackOfOtherDevice(n);
    }

    // The device started a new charge.
    if (t < m_lastTime[n - 1]) {
        if (m_autoWindowGraph[n - 1]) {
            m_startPending[n - 1] = 1;
        } else {
            list.Clear();
            ResetPack(n);
        }
    }
    if (!PackDocuments[n - 1] && m_autoWindowGraph[n - 1])
        m_startPending[n - 1] = 1;
    if (m_startPending[n - 1])
        StartRecording(n);
    // After the start, whose reset forgets the last time: the following line
    // must still see a step backwards against this one.
    m_lastTime[n - 1] = t;
    m_trails[n - 1] = PackContinuity::Follow(m_trails[n - 1], t, arrival);

    m_integrators[n - 1].AddWithCells(record.GetValueBlock(), record.GetClw(), record.GetCellInfo());
    if (IsLive()) {
        if (list.Empty()) {
            list.Add(TOnlineObj("", TOnlineObj::KindText));
            list.Add(TOnlineObj("", TOnlineObj::KindText));
        }
        list.Add(record);
    }
    m_rows[n - 1] = record.GetClw();
    ShowPackRow(n - 1, m_rows[n - 1]);
    if (n == 1)
        ShowCellInfo(record.GetCellInfo());

    TDrawDocument* doc = PackDocuments[n - 1];
    if (!doc)
        return;
    doc->AddRecord(record.GetValueBlock(), record.GetLength());
    if (doc->GetPathName().empty() && m_autoSave) {
        bool discharge = false;
        for (const char* p = line + (std::strlen(line) > 20 ? 20 : std::strlen(line)); *p; ++p)
            if (*p == 'e' || *p == 'E')
                discharge = true;
        MakePackFileName(doc, discharge);
    }
    if (doc->GetRecordCount() < 2 && IsLive())
        ShowPackInfo(n - 1);
}

void CMainAkku::ResetPack(int n)
{
    if (n < 1 || n > 3)
        return;
    if (TDrawDocument* doc = PackDocuments[n - 1])
        doc->Clear();
    m_rows[n - 1].Clear();
    m_integrators[n - 1].Reset();
    m_lastTime[n - 1] = NoValue;
    m_joinTime[n - 1] = NoValue;
    m_trails[n - 1] = {};
    if (n == 1) {
        m_joinOff = false;
        m_joinPending = false;
        m_heldLine[0] = 0;
        m_joinTime[1] = NoValue;
    }
}

void CMainAkku::ConnectionStarted()
{
    // An unfinished line of the connection before would run into the first
    // line of this one.
    if (m_fifo)
        m_fifo->Clear();
    // A pack-1 line held for its partner: the partner left with the
    // connection before. Stored alone it would switch joining off for the
    // rest of the pack, though the device that comes back sends its pairs.
    m_joinPending = false;
    m_heldLine[0] = 0;
    for (bool& after : m_afterConnection)
        after = true;
}

void CMainAkku::ConnectionEnded()
{
    // Dropped here already, not only at the next connect: the recording
    // leaves it out, and nothing in between may pair it up or store it.
    std::string dropped;
    if (m_joinPending)
        dropped = m_heldLine;
    m_joinPending = false;
    m_heldLine[0] = 0;
    RecordConnectionEnd(dropped.empty() ? nullptr : dropped.c_str());
}

void CMainAkku::EndPackOfOtherDevice(int n)
{
    if (TDrawDocument* doc = PackDocuments[n - 1]) {
        UpdatePack(doc, m_rows[n - 1], true, true);
        doc->FinishOnline("", true);
    }
    m_onlineLists[n - 1].Clear();
    ResetPack(n);
}

} // namespace legacy
