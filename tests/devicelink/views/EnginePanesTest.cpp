// The online engine feeds the info panes while they exist.
#include "AkkuInfoWnd.h"
#include "CellInfoWnd.h"
#include "ColorStatic.h"
#include "CrsInfoWnd.h"
#include "InfoPanes.h"
#include "MainAkku.h"
#include "PackGlobals.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <gtest/gtest.h>

namespace {

TEST(EnginePanes, ValuesReachThePanesOnlyWhileTheyExist)
{
    kvtest::Ui().Clear();
    CAkkuDataClw row;
    row.col[CAkkuDataClw::ColU] = 4150;
    CAkkuDataCellInfoData cells;
    cells.cellSlots = 7;
    cells.value[0] = 4100;
    CAkkuInfo info;
    info[0].valid = true;
    info[0].divisor = 1000;
    info.SetCaption(0, QStringLiteral("U [V]"));
    info[0].value = 4150;
    {
        CMainAkku engine;
        EXPECT_NE(EngineDeviceKindFlags, nullptr);
        // No panes: nothing happens.
        engine.ShowPackValues(0, row);
        engine.ShowCellValues(cells);
        ShowCursorInfo(info);

        CAkkuInfoWnd pack(2);
        CCellInfoWnd cellPane;
        CCrsInfoWnd cursor;
        PackInfoPanes[1] = &pack;
        CellInfoPane = &cellPane;
        CursorInfoPane = &cursor;
        engine.ShowPackValues(1, row);
        engine.ShowPackValues(0, row);   // output 1 has no pane
        EXPECT_EQ(pack.GetData().col[CAkkuDataClw::ColU], 4150);
        pack.Redraw();
        EXPECT_EQ(pack.Value(2)->GetText(), QStringLiteral("4.150"));
        engine.ShowCellValues(cells);
        EXPECT_EQ(cellPane.Value(1)->GetText(), QStringLiteral("4.100"));
        // The diagram's values go through the engine, which names them "Diagram".
        ShowCursorInfo(info);
        EXPECT_EQ(cursor.GetCaption(), QStringLiteral("Diagram"));
        EXPECT_EQ(cursor.Value(0)->GetText(), QStringLiteral("  4.150"));
        // A pane that goes away takes itself out of the table.
    }
    EXPECT_EQ(PackInfoPanes[1], nullptr);
    EXPECT_EQ(CellInfoPane, nullptr);
    EXPECT_EQ(CursorInfoPane, nullptr);
    EXPECT_FALSE(CursorInfoHook) << "the engine is gone";
    EXPECT_EQ(EngineDeviceKindFlags, nullptr);
}

} // namespace
