#pragma once
// The main frame's six dockable panes: their table (id, caption, size, side,
// shown at first) and the one point that makes each pane: the program's own
// panes (pack, cell and cursor info, output), or what a factory installed
// with SetDockPaneContentFactory makes instead.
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

// Makes a pane: a dock widget of its own, or the content the frame puts into
// one. Null means the pane cannot be created, which fails the frame's creation.
using DockPaneContentFactory = std::function<QWidget*(const DockPaneSpec& pane, CMainFrame& frame)>;
// Installs the factory (an empty one restores the program's panes).
void SetDockPaneContentFactory(DockPaneContentFactory factory);
QWidget* CreateDockPaneContent(const DockPaneSpec& pane, CMainFrame& frame);
