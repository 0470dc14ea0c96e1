#pragma once
// The pack info pane of one output: the latest computed row as 24 text rows
// (status, time, U, I, P, C, E, T, averages, slope, 14 cells). The engine
// hands in rows at its pace; the pane redraws every 50 ms on the UI thread,
// setting only the texts that changed (nothing while its rows are not made).
#include "AkkuData.h"
#include "InfoPaneTexts.h"
#include "WhiteDockablePane.h"

#include <array>

class QTimer;

constexpr UINT ID_PACKINFO_TIME_SEC = 32906;

class CAkkuInfoWnd : public CWhiteDockablePane
{
public:
    // pack 1..3; 0 takes one more than the number of pack panes built so far.
    // A pane outside 1..3 shows only rows 0-9.
    explicit CAkkuInfoWnd(int pack = 0, QWidget* parent = nullptr);
    ~CAkkuInfoWnd() override;

    int GetPackNumber() const { return m_pack; }
    int GetRowCount() const { return m_rowCount; }
    // Copies the row; the next redraw shows it.
    void SetData(const CAkkuDataClw& row);
    const CAkkuDataClw& GetData() const { return m_row; }
    // Formats the rows and hands changed texts to the statics.
    virtual void Redraw();

    bool IsRedrawRunning() const;

    // Pack panes built in this process.
    static int ConstructedCount();

protected:
    void BuildContents() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int m_pack = 0;
    bool m_packValid = false;
    int m_rowCount = 0;
    CAkkuDataClw m_row;
    QTimer* m_timer = nullptr;
    bool m_ticked = false;
};
