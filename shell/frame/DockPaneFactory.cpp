/*
 * Builds the table of the frame's dock panes and makes each pane's widget, through either an
 * installed factory or the program's own pane classes. Captions come from the string table, with
 * fixed English texts when a string is missing or empty. CreateDockPaneContent asks the factory
 * held in a function-local static, which SetDockPaneContentFactory overwrites. While that factory
 * is empty, ProgramPane makes the pane.
 */
#include "DockPaneFactory.h"
#include "AkkuInfoWnd.h"
#include "CellInfoWnd.h"
#include "CrsInfoWnd.h"
#include "MainFrame.h"
#include "OutputWnd.h"
#include "CNumber.h"
#include "ShellCommandIds.h"
#include "ShellFrameStringIds.h"
#include "Strings.h"

namespace {

DockPaneContentFactory& InstalledFactory()
{
    // Constructed on first use and shared by the installer and CreateDockPaneContent.
    static DockPaneContentFactory factory;
    return factory;
}

std::string TextOr(UINT id, const std::string& fallback)
{
    std::string s;
    // An empty loaded string counts as missing, so the fallback is used.
    return kv::LoadString(id, s) && !s.empty() ? s : fallback;
}

// The program's panes: pack info 1 to 3, cell info, cursor info and the
// output pane, whose typed keys go to the frame's port. They are made in
// the frame's window: moved there later, each would set up its title
// buttons once more.
QWidget* ProgramPane(const DockPaneSpec& pane, CMainFrame& frame)
{
    switch (pane.id) {
    case ID_PANE_PACK1:
    case ID_PANE_PACK2:
    case ID_PANE_PACK3:
        // The pane number is the id's offset from ID_PANE_PACK1 plus one, matching how
        // DockPaneTable numbers the ids. ID_PANE_PACK2, for example, gives pack 2.
        return new CAkkuInfoWnd(int(pane.id - ID_PANE_PACK1) + 1, frame.GetWidget());
    case ID_PANE_CELL:
        return new CCellInfoWnd(frame.GetWidget());
    case ID_PANE_CURSOR:
        return new CCrsInfoWnd(frame.GetWidget());
    case ID_PANE_OUTPUT: {
        auto* output = new COutputWnd(frame.GetWidget());
        output->SetEngine(&frame);
        return output;
    }
    default:
        return nullptr;
    }
}

} // namespace

std::vector<DockPaneSpec> DockPaneTable()
{
    using namespace kv::resources;
    std::vector<DockPaneSpec> panes;
    std::string pack;
    // The loaded text is used as a printf-style format that receives the pack number.
    const bool hasPack = kv::LoadString(IDS_PACK_INFO_PANE, pack) && !pack.empty();
    for (unsigned n = 1; n <= 3; ++n) {
        // Without the string, FormatC("%s%d Info", "Pack", 1) gives "Pack1 Info".
        std::string caption = hasPack ? kv::FormatC(pack.c_str(), n) : kv::FormatC("%s%d Info", "Pack", int(n));
        // Of the left-side panes, only pack 1 is shown at first.
        panes.push_back({ID_PANE_PACK1 + n - 1, caption, QSize(136, 300), Qt::LeftDockWidgetArea, n == 1});
    }
    panes.push_back({ID_PANE_CELL, TextOr(IDS_CELL_INFO_PANE, "Cells Info"), QSize(136, 300), Qt::LeftDockWidgetArea,
                     false});
    panes.push_back({ID_PANE_CURSOR, TextOr(IDS_CURSOR_INFO_PANE, "Cursor Info"), QSize(136, 300),
                     Qt::RightDockWidgetArea, true});
    panes.push_back({ID_PANE_OUTPUT, TextOr(IDS_ONLINE_DATA_PANE, "Online Data"), QSize(400, 150),
                     Qt::BottomDockWidgetArea, true});
    return panes;
}

void SetDockPaneContentFactory(DockPaneContentFactory factory)
{
    InstalledFactory() = std::move(factory);
}

QWidget* CreateDockPaneContent(const DockPaneSpec& pane, CMainFrame& frame)
{
    // An empty std::function tests false, so installing an empty factory brings back ProgramPane.
    if (InstalledFactory())
        return InstalledFactory()(pane, frame);
    return ProgramPane(pane, frame);
}
