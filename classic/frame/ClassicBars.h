#pragma once
// Tessarin's four tool bars and its status bar. The bars' buttons are ours,
// chosen by each bar's role:
//   Standard (59392): New (a drop-down as a whole), Open, Save | Print | Connect,
//     Disconnect | About
//   Window (59425): New Window (in admin mode with a drop-down arrow), New List
//     Window | Cascade, Tile Horizontally, Tile Vertically
//   Diagram area (59426): Fit all, Range A to F | Graph Selection, Graph Properties
//   vantor bar (59427): Read out ASCII, Read out SHORT | Properties, vantor
//     parameter | Set Date and Time, Identification
// The status bar has the message pane, the attached device (59148), the port
// (59147), the serial activity icon (59143) and the date and time (59146).
// The lock-key panes are not built: there is no portable way to read the
// lock keys' state.
#include "StatusBarPanes.h"
#include "WinTypes.h"

#include <QStatusBar>
#include <QToolBar>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QLabel;
class QToolButton;

struct ClassicButton {
    UINT id;          // 0: a separator
    const char* text; // tool tip (and status text)
};

struct ClassicBarSpec {
    UINT id;
    UINT resource;
    UINT captionId;
    const char* caption; // the string's English text, used when the string is missing
    std::vector<ClassicButton> buttons;
};

// The four bars in creation order.
const std::vector<ClassicBarSpec>& ClassicBarTable();

class CClassicToolBar : public QToolBar {
public:
    // How a button opens its menu: the whole button, or its arrow only.
    enum class DropDown { Whole, Arrow };

    // run: a button's command; dropDown: a drop-down button's menu is asked for.
    CClassicToolBar(const ClassicBarSpec& spec, QWidget* parent, std::function<void(UINT)> run);
    UINT GetId() const { return id_; }
    QToolButton* Button(UINT commandId) const;
    // Makes a button a drop-down one; pressing its menu part calls `open`
    // with the button instead of running its command.
    void SetDropDownButton(UINT commandId, DropDown kind, std::function<void(UINT, QToolButton*)> open);
    // Enables and checks the buttons from the update handlers.
    void UpdateButtons(const std::function<void(class CCmdUI&)>& update);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UINT id_;
    std::function<void(UINT)> run_;
    std::map<QToolButton*, std::pair<UINT, DropDown>> dropDowns_;
    std::function<void(UINT, QToolButton*)> open_;
};

class CClassicStatusBar : public CFrameStatusBar {
public:
    explicit CClassicStatusBar(QWidget* parent = nullptr);
    // Panes by id, left to right (the message pane is the bar's own).
    static const std::vector<UINT>& PaneIds();
    // The activity pane's picture: 0 quiet, 1 receiving, 2 sending, 3 both.
    void SetActivity(int state);
    int GetActivity() const { return activity_; }

private:
    int activity_ = -1;
};
