#pragma once
// The main frame's status bar: four panes refreshed every second, their texts
// made by the pure functions below from what the frame and the engine know.
#include "WinTypes.h"
#include <QStatusBar>
#include <QString>
#include <map>
#include <string>

class QDateTime;
class QLabel;

namespace kv::statusbar {

// What the connection pane shows about the serial port.
struct ConnectionState {
    bool hasPortObject = false;
    std::string portName;   // device path, "\\?\USB..." paths shortened to "USB"
    int portNumber = 0;     // below 1: the automatic port
    bool inPortList = false; // the port list has an entry for the port
    std::string friendlyName;
    bool connected = false;
    unsigned interfaceFlags = 0;
    // The last open was refused for want of permission.
    bool noAccess = false;
    // The last open was refused because another program holds the port.
    bool inUse = false;
};

// The name of the confirmed device entry (empty until one was confirmed).
std::string SelectedDevicePaneText(const std::string& entryName);
// The model text of the identified device; in admin mode, with a current
// device in the engine's list, its full type text in every odd second.
std::string DetectedDevicePaneText(const std::string& modelText, bool adminMode, bool hasCurrentDevice,
                                   const std::string& fullTypeText, long long epochSeconds);
// "Auto[<name> [state]]" for the automatic port, else "<name> [state]";
// empty without a port object. Tessarin shows the port name alone.
std::string ConnectionPaneText(const ConnectionState& state, int languageIndex, bool tessarin);
// "dd.MM.yyyy HH:mm:ss".
std::string DateTimePaneText(const QDateTime& time);

} // namespace kv::statusbar

// The status bar widget with its four panes (left to right: selected device,
// detected device, connection, date and time).
class CFrameStatusBar : public QStatusBar {
public:
    explicit CFrameStatusBar(QWidget* parent = nullptr);
    // Sets a pane's text; true when it changed.
    bool SetPaneText(UINT paneId, const std::string& text);
    std::string GetPaneText(UINT paneId) const;
    QLabel* GetPane(UINT paneId) const;

protected:
    // A status bar whose panes the derived class adds, left to right.
    struct NoPanes {};
    CFrameStatusBar(QWidget* parent, NoPanes) : QStatusBar(parent) {}
    void AddPane(UINT paneId, QLabel* label) { panes_[paneId] = label; }

private:
    std::map<UINT, QLabel*> panes_;
};
