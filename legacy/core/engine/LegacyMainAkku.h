#pragma once
// The legacy receive engine, a chain of three classes the application
// inherits: the window timer, the serial port with its receive FIFO, and the
// three packs with the poll, the line dispatcher and the record store. The
// application decides through the hooks what is shown and stored.
#include "LegacyAkkuData.h"
#include "LegacyOnlineList.h"
#include "LegacyOnlineObj.h"
#include "LegacySerComm.h"
#include "LegacySerFifo.h"
#include "PackContinuity.h"

#include <memory>
#include <string>
#include <vector>

class CWnd;

namespace legacy {

class TDrawDocument;

class CMainTimer {
public:
    static constexpr unsigned TimerId = 1;
    explicit CMainTimer(int owner = 0) : m_owner(owner) {}
    virtual ~CMainTimer();
    virtual void Tick() {}

    // Kills a running timer of this object, then sets timer 1 of the window.
    void Start(CWnd* window, int interval);
    // Timer 1 again, at the object's own interval.
    void Restart();
    void Stop();
    bool IsRunning() const { return m_running; }
    int GetInterval() const { return m_interval; }
    CWnd* GetTimerWindow() const { return m_window; }

protected:
    int m_owner;
    CWnd* m_window = nullptr;
    int m_interval = 20;
    bool m_running = false;
};

class CMainCom : public CMainTimer {
public:
    static constexpr int ReadSize = 4096;

    CMainCom();
    ~CMainCom() override;

    bool IsPortOpen() const { return m_port && m_port->IsOpen(); }
    void ClosePort();
    CSerComm* GetPort() const { return m_port.get(); }
    TSerFifo* GetFifo() const { return m_fifo.get(); }

protected:
    char m_receive[ReadSize + 4] = {};
    std::unique_ptr<TSerFifo> m_fifo;
    std::unique_ptr<CSerComm> m_port;
};

class CMainAkku : public CMainCom {
public:
    CMainAkku();
    ~CMainAkku() override;

    // One engine step: read, record, echo, collect and dispatch the lines,
    // then the watchdog of the online packs.
    virtual void Poll();

    // --- hooks (empty here; the application implements them)
    virtual void StartRecording(int pack) {}
    virtual void MakePackFileName(TDrawDocument* doc, bool discharge) {}
    virtual void ShowPackInfo(int index) {}
    virtual bool AppendStatus(std::string& text, const TAkkuDataClw& row, bool append) { return false; }
    virtual bool UpdatePack(TDrawDocument* doc, const TAkkuDataClw& row, bool save, bool summary) { return false; }
    virtual void ShowCellInfo(const CAkkuDataCellInfoData& cells) {}
    virtual void RecordRawBlock(const char* block, int length) {}
    // The port closed or went away: the recording drops the line the end cut
    // off, as the FIFO does (a replay would glue it to the next connection's
    // first line), and `droppedLine` (null: none), the pack-1 line that was
    // held for its partner and went with the connection.
    virtual void RecordConnectionEnd(const char* droppedLine) {}
    virtual void EchoRawBlock(const char* block, int length) {}
    virtual void EchoLine(const char* line) {}
    // A note of the program's own on the received lines (a line dropped as too
    // long), for the online line list, where the line would have stood.
    virtual void EchoNote(const char* note) {}
    // The note on a line dropped as too long, in the language of the moment.
    static const char* LineDroppedNote();
    // The pack's info window, when it exists, shows the row.
    virtual void ShowPackRow(int index, const TAkkuDataClw& row) {}
    // The port went away while it was being read; it has been closed.
    virtual void PortLost() {}

    // The pack 1..3 that the line concerned, or 0.
    int DispatchLine(const char* line);
    void StoreRecord(const char* line, int pack);
    void ResetPack(int pack);
    // A connection opened: each pack's next record may come from another
    // device than the one its records came from (a charger on a balancer's
    // cable); a record that does not go on from the pack's ends it.
    void ConnectionStarted();
    // The port closed or went away: a pack-1 line held for its partner goes
    // with the connection, and the recording is told (RecordConnectionEnd).
    void ConnectionEnded();

    // State, for the application and the tests.
    const TAkkuDataClw& GetPackRow(int index) const { return m_rows[index]; }
    TAkkuDataClw& PackRow(int index) { return m_rows[index]; }
    TOnlineList& OnlineList(int index) { return m_onlineLists[index]; }
    int32_t& AutoWindowGraph(int index) { return m_autoWindowGraph[index]; }
    int32_t& AutoSave() { return m_autoSave; }
    int32_t& StartPending(int index) { return m_startPending[index]; }
    int32_t& FullBeeps() { return m_fullBeeps; }
    int32_t& EmptyBeeps() { return m_emptyBeeps; }
    bool JoinOff() const { return m_joinOff; }
    bool JoinPending() const { return m_joinPending; }
    void ClearConnectionMark() { m_connectionMark = 0; }

    // Ticks without a line of each pack.
    static int32_t WatchdogCounts[3];

protected:
    int DispatchStatus(const char* line);
    int DispatchHeader(const char* line, int length);
    int DispatchData(const char* line, int length);
    static bool IsLive();
    // Another device sends for the pack: its online document ends and the
    // online list is emptied, as the records belong to the device that went.
    void EndPackOfOtherDevice(int pack);

    TAkkuKap m_integrators[3];
    bool m_joinOff = false;
    bool m_joinPending = false;
    int32_t m_joinTime[3];
    int32_t m_lastTime[3];
    // A pack-1 line and a pack-2 line together, with the terminator.
    char m_heldLine[2 * TOnlineObj::TextLength + 1] = {};
    uint8_t m_connectionMark = 0;
    int32_t m_autoSave = 0;
    int32_t m_fullBeeps = 0;
    int32_t m_emptyBeeps = 0;
    int32_t m_autoWindowGraph[3] = {1, 1, 1};
    int32_t m_startPending[3] = {};
    TAkkuDataClw m_rows[3];
    TOnlineList m_onlineLists[3];
    // Each pack's last record, and whether its connection has ended since.
    PackContinuity::Trail m_trails[3];
    bool m_afterConnection[3] = {};
    char m_line[ReadSize + 1] = {};
};

} // namespace legacy
