#pragma once
// The legacy main window: an MDI frame with a dockable tool bar at the top
// and a status bar with the position and connection texts, the poll and blink
// lamps and a clock. It accepts dropped files, runs every WM_TIMER through
// the application's tick, and asks the application before it closes.
#include "DocView.h"

#include <QDateTime>

#include <functional>
#include <map>
#include <string>

class QLabel;
class QObject;
class QTimer;
class QToolBar;

namespace legacy {

class TMirelApp;

class TMirelFrame : public CMDIFrameWnd {
public:
    explicit TMirelFrame(TMirelApp& app);
    ~TMirelFrame() override;

    void OnTimer(UINT_PTR id) override;
    BOOL OnCmdMsg(UINT id, CCmdUI* cmdUI) override;
    // The caption is the application's ("Tessarin", a recording or a replay).
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    void SetCaption(const std::string& caption);
    const std::string& GetCaption() const { return m_caption; }

    void SetGadgetText(int gadget, const std::string& text);
    std::string GetGadgetText(int gadget) const;
    void SetLamp(int gadget, int image);
    // The tool bar's states from the command routing.
    void UpdateToolBar();
    QToolBar* GetToolBar() const { return m_toolBar; }
    bool IsMinimised() const;
    bool IsMaximised() const;
    // Runs the close of the frame as the close box does; true when it closed.
    bool Close();

    static std::string ClockText(int day, int month, int year, int hour, int minute, int second);
    // The clock the status bar shows (tests set one; empty: the local time).
    static void SetClock(std::function<QDateTime()> clock);
    // Shows the clock's time now (the status bar does it every second).
    void TickClock();
    std::string GetClockText() const;

private:
    void BuildStatusBar();
    void BuildToolBar();

    TMirelApp& m_app;
    std::string m_caption = "Tessarin";
    std::map<int, QLabel*> m_gadgets;
    QLabel* m_clock = nullptr;
    QTimer* m_clockTimer = nullptr;
    QTimer* m_toolTimer = nullptr;
    QToolBar* m_toolBar = nullptr;
    QObject* m_filter = nullptr;
    bool m_closing = false;
};

} // namespace legacy
