#pragma once
// The main frame's six dockable panes: their table (id, caption, size, side,
// shown at first) and the one point that makes each pane's content. The
// panes' own classes (pack, cell and cursor info, output) plug in here with
// SetDockPaneContentFactory; until then each pane shows a placeholder.
#include "WinTypes.h"
#include <QSize>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class CMainFrame;

struct DockPaneSpec {
    UINT id;
    std::string caption;
    QSize size;
    Qt::DockWidgetArea area;
    bool shownAtFirst;
};

// The six panes in creation order, captions from the string table (with the
// fallbacks of the pane table when a string is missing).
std::vector<DockPaneSpec> DockPaneTable();

// Makes the content of a pane; null means the pane cannot be created, which
// fails the frame's creation.
using DockPaneContentFactory = std::function<QWidget*(const DockPaneSpec& pane, CMainFrame& frame)>;
// Installs the factory (an empty one restores the placeholders).
void SetDockPaneContentFactory(DockPaneContentFactory factory);
QWidget* CreateDockPaneContent(const DockPaneSpec& pane, CMainFrame& frame);
