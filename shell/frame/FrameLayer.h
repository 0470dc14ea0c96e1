#pragma once
// What stands around the documents of a program whose variant has no ribbon
// and no panes (Tessarin's classic windows: menu bar, tool bars, status bar
// and modeless dialogs). The main frame makes its layer at creation, lets it
// see every command before its own map, hands it the engine's pack, cell,
// cursor and online data, and calls it at the frame's activation, timer
// ticks, close and end. The layer's code plugs in with SetFrameLayerFactory.
#include "Window.h"

#include <functional>
#include <memory>
#include <string>

class CAkkuDataClw;
class CAkkuDataCellInfoData;
class CAkkuInfo;
class CMainFrame;

class CFrameLayer : public CCmdTarget {
public:
    // Builds bars, status bar and menus on the frame's window; false fails
    // the frame's creation.
    virtual bool Create() = 0;
    // The frame is shown (SW_* command); the first activation restores the
    // kept placement.
    virtual void ActivateFrame(int showCommand) = 0;
    // Start of every WM_TIMER, before the frame's shared timer work.
    virtual void OnTimer() {}
    // The close was asked for: what must be written even when it is refused.
    virtual void OnCloseAsked() {}
    // The close goes on: what the window keeps for the next start.
    virtual void SavePlacement() {}
    // The frame's window is about to go.
    virtual void Destroy() {}

    // The status panes' texts (ids of the status bar).
    virtual void SetStatusPaneText(UINT paneId, const std::string& text) {}
    virtual void UpdateStatusPanes() {}

    // The engine's data.
    virtual void ShowPackInfo(int index) {}
    virtual void ShowPackValues(int index, const CAkkuDataClw& row) {}
    virtual void ShowCellValues(const CAkkuDataCellInfoData& cells) {}
    virtual void EchoTerminal(const std::string& text) {}
    virtual void EchoList(const std::string& text) {}
    // The engine's notes on the received data (CEngineHost).
    virtual void EchoTerminalNote(const std::string& text, bool afterLoneCr) {}
    virtual void EchoListNote(const std::string& text) {}
};

using FrameLayerFactory = std::function<std::unique_ptr<CFrameLayer>(CMainFrame& frame)>;
// Installs the factory the frame asks when its program has no ribbon (empty:
// such a frame builds ribbon and panes as Corvane does).
void SetFrameLayerFactory(FrameLayerFactory factory);
std::unique_ptr<CFrameLayer> CreateFrameLayer(CMainFrame& frame);
