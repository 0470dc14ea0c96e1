#pragma once
// Bottom of the engine chain: timer 1 of the frame window. The chain's slots
// are one table of virtual operations; each class of the chain appends its own
// (see MainCom.h, MainVantor.h, MainAkku.h; the firmware update joins
// through FirmwareLink.h).
#include "WinTypes.h"

class CWnd;
class CEngineHost;

class CMainTimer
{
public:
    explicit CMainTimer(int interval = 10);
    virtual ~CMainTimer();
    CMainTimer(const CMainTimer&) = delete;
    CMainTimer& operator=(const CMainTimer&) = delete;

    // --- chain slots ---
    virtual void OnTick() {}
    // Stops timer 1 (the connection layer also stops its device notifications).
    virtual int Stop(CWnd* window);

    // Timer 1 with the given interval on window; returns 0.
    int Start(CWnd* window, int interval);
    void SetTimerWithId(CWnd* window, int interval, UINT_PTR id);
    // Timer 1 again on window with the stored interval.
    void Restart(CWnd* window);
    void StopTimer(CWnd* window);
    // Runs the chain's tick in its most derived form.
    void CallOnTick() { OnTick(); }

    int GetInterval() const { return m_interval; }
    void SetInterval(int interval) { m_interval = interval; }
    bool IsTimerSet() const { return m_timerSet != 0; }
    CWnd* GetTimerWindow() const { return m_window; }

    // The frame (or a test host) that implements the frame's slots; not owned.
    void SetEngineHost(CEngineHost* host) { m_host = host; }
    CEngineHost* GetEngineHost() const { return m_host; }

protected:
    CWnd* m_window = nullptr;
    int m_interval;
    int m_timerSet = 0;
    CEngineHost* m_host = nullptr;
};
