#pragma once
// The main window's kept placement: restored at its first activation
// ("Window size": "Rect", "icon", "max") together with the tool-bar layout,
// and stored with it when the window is closed. The bar layout is the main
// window's saved state with the layout revision as its version, kept as text
// under "BarState" in the section "<profile>-Summary" beside "Revision"; a
// layout of another revision is left alone, so the bars keep their created
// places.
#include "WindowPlacement.h"

#include <string>

class QMainWindow;

class CPersistentFramePlacement {
public:
    static constexpr const char* WindowSection = "Window size";
    static constexpr const char* RevisionEntry = "Revision";
    static constexpr const char* BarStateEntry = "BarState";

    explicit CPersistentFramePlacement(QMainWindow& window) : window_(window) {}

    // The first call restores placement and bars and shows the window as
    // stored; later calls show it with the caller's command.
    void ActivateFrame(kv::placement::ShowCommand show, int layoutRevision);
    bool IsRestored() const { return !firstActivation_; }
    // Stores the placement, the bar layout and its revision.
    void SavePlacement(int layoutRevision);

    // "<profile name>-Summary".
    static std::string SummarySection();

private:
    QMainWindow& window_;
    bool firstActivation_ = true;
    kv::placement::KeptPlace kept_;
};
