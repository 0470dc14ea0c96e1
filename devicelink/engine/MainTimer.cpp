/*
 * Keeps timer 1 of a frame window for the engine chain. Start and SetTimerWithId set it and
 * remember the window, Restart sets it again with the stored interval, and Stop and StopTimer kill
 * it. m_timerSet records whether the last SetTimer succeeded, and m_window is the window that
 * later kills go to.
 */
#include "MainTimer.h"

#include "Window.h"

CMainTimer::CMainTimer(int interval) : m_interval(interval) {}

CMainTimer::~CMainTimer() = default;

int CMainTimer::Start(CWnd* window, int interval)
{
    SetTimerWithId(window, interval, 1);
    return 0;
}

void CMainTimer::SetTimerWithId(CWnd* window, int interval, UINT_PTR id)
{
    m_window = window;
    if (m_timerSet && m_window)
        m_window->KillTimer(1);
    m_timerSet = (m_window && m_window->SetTimer(id, static_cast<UINT>(interval)) != 0) ? 1 : 0;
}

void CMainTimer::Restart(CWnd* window)
{
    // The timer is killed on the window remembered earlier, falling back to the new window only
    // when none was remembered.
    CWnd* owner = m_window ? m_window : window;
    if (m_timerSet && owner)
        owner->KillTimer(1);
    m_window = window;
    m_timerSet = (window && window->SetTimer(1, static_cast<UINT>(m_interval)) != 0) ? 1 : 0;
}

int CMainTimer::Stop(CWnd* window)
{
    StopTimer(window);
    return 1;
}

void CMainTimer::StopTimer(CWnd* window)
{
    if (!m_window)
        m_window = window;
    if (m_window && m_timerSet) {
        m_window->KillTimer(1);
        m_timerSet = 0;
    }
}
