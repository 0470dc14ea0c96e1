/*
 * Builds the frame's status bar from four label panes and works out the text each pane shows. The
 * kv::statusbar functions turn device, connection and clock state into plain strings without
 * touching a widget. CFrameStatusBar creates the labels once and keeps them in a map keyed by pane
 * id, and SetPaneText and GetPaneText both reach them through GetPane, so an id the constructor
 * did not register is ignored.
 */
#include "StatusBarPanes.h"
#include "ShellCommandIds.h"
#include "ShellFrameStringIds.h"
#include "Strings.h"
#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>

namespace kv::statusbar {

std::string SelectedDevicePaneText(const std::string& entryName)
{
    return entryName;
}

std::string DetectedDevicePaneText(const std::string& modelText, bool adminMode, bool hasCurrentDevice,
                                   const std::string& fullTypeText, long long epochSeconds)
{
    // With admin mode and a current device the pane alternates each second: an odd epochSeconds
    // shows fullTypeText, an even one modelText, e.g. 1001 gives the full type and 1002 the model.
    if (adminMode && hasCurrentDevice && (epochSeconds % 2) != 0)
        return fullTypeText;
    return modelText;
}

std::string ConnectionPaneText(const ConnectionState& s, int languageIndex, bool tessarin)
{
    if (!s.hasPortObject)
        return std::string();
    std::string name = s.portName;
    // Seven characters are compared, the length of the \\?\USB prefix, so any USB device path
    // shrinks to just USB.
    if (name.compare(0, 7, "\\\\?\\USB") == 0)
        name = "USB";
    if (!tessarin && (s.inPortList || s.noAccess || s.inUse)) {
        static const char* const states[5][2] = {{"connected", "verbunden"},
                                                 {"disconnected", "getrennt"},
                                                 {"not present", "nicht vorhanden"},
                                                 {"no access", "kein Zugriff"},
                                                 {"in use", "in Verwendung"}};
        const int lang = languageIndex == 1 ? 1 : 0;
        // A port this user may not open, or one another program holds, is
        // there all the same: the pane says what the port list says.
        const int which = s.connected ? 0 : s.noAccess ? 3 : s.inUse ? 4 : s.interfaceFlags != 0 ? 1 : 2;
        // The first true test wins: connected beats noAccess, which beats inUse; a port with none
        // of these reads disconnected when interfaceFlags is nonzero and not present otherwise. A
        // languageIndex other than 1 falls back to the first column.
        const char* state = states[which][lang];
        // For a listed port the friendly name replaces even the shortened USB name.
        if (s.inPortList && !s.friendlyName.empty())
            name = s.friendlyName;
        name += std::string(" [") + state + "]";
    }
    // A port number below 1 wraps the whole text, e.g. 0 with "USB [connected]" gives "Auto[USB
    // [connected]]".
    return s.portNumber < 1 ? "Auto[" + name + "]" : name;
}

std::string DateTimePaneText(const QDateTime& time)
{
    return time.toString("dd.MM.yyyy HH:mm:ss").toStdString();
}

} // namespace kv::statusbar

namespace {

std::string Label(UINT id)
{
    // Every '&' is dropped, so a doubled && vanishes as well instead of leaving one behind.
    std::string s = kv::LoadString(id);
    std::string r;
    for (char c : s)
        if (c != '&')
            r += c;
    return r;
}

} // namespace

CFrameStatusBar::CFrameStatusBar(QWidget* parent) : QStatusBar(parent)
{
    using namespace kv::resources;
    struct Pane { UINT id; UINT text; bool centred; };
    const Pane panes[] = {{ID_STATUS_SELECTED_DEVICE, IDS_SELECTED_DEVICE_PANE, true},
                          {ID_STATUS_DETECTED_DEVICE, IDS_DETECTED_DEVICE_PANE, true},
                          {ID_STATUS_CONNECTION, IDS_CONNECTION_PANE, false}};
    for (const Pane& p : panes) {
        auto* label = new QLabel(QString::fromStdString(Label(p.text)), this);
        label->setAlignment(p.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        label->setMargin(2);
        // Only the connection pane gets stretch 1, so it takes the spare width while the two
        // device panes keep their natural size.
        addWidget(label, p.id == ID_STATUS_CONNECTION ? 1 : 0);
        panes_[p.id] = label;
    }
    // Room for the long name of the charger line.
    QLabel* detected = panes_[ID_STATUS_DETECTED_DEVICE];
    // Half the advance of fourteen W plus 16 pixels: with W 10 pixels wide that is 140 / 2 + 16 =
    // 86.
    detected->setMinimumWidth(detected->fontMetrics().horizontalAdvance(QString(14, QChar('W'))) / 2 + 16);
    auto* date = new QLabel(QString::fromStdString(Label(IDS_DATE_TIME_PANE)), this);
    date->setMargin(2);
    // As a permanent widget the date pane sits at the right end and is not hidden by temporary
    // status messages.
    addPermanentWidget(date);
    panes_[ID_STATUS_DATE_TIME] = date;
}

bool CFrameStatusBar::SetPaneText(UINT paneId, const std::string& text)
{
    QLabel* label = GetPane(paneId);
    const QString t = QString::fromStdString(text);
    // False for an unknown id or unchanged text, so true means the label was really rewritten.
    if (!label || label->text() == t)
        return false;
    label->setTextFormat(Qt::PlainText); // device names and ports are never markup
    label->setText(t);
    return true;
}

std::string CFrameStatusBar::GetPaneText(UINT paneId) const
{
    QLabel* label = GetPane(paneId);
    return label ? label->text().toStdString() : std::string();
}

QLabel* CFrameStatusBar::GetPane(UINT paneId) const
{
    auto it = panes_.find(paneId);
    // find keeps the lookup const and never inserts a null entry for an unknown id.
    return it == panes_.end() ? nullptr : it->second;
}
