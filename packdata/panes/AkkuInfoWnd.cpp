#include "AkkuInfoWnd.h"
#include "ColorStatic.h"
#include "InfoPanes.h"
#include "Settings.h"
#include "Window.h"

#include <QContextMenuEvent>
#include <QTimer>

namespace {
int PackPanesBuilt = 0;
constexpr int RedrawMs = 50;
} // namespace

int CAkkuInfoWnd::ConstructedCount()
{
    return PackPanesBuilt;
}

CAkkuInfoWnd::CAkkuInfoWnd(int pack, QWidget* parent)
    : CWhiteDockablePane(QStringLiteral("Pack%1 Info").arg(pack > 0 ? pack : PackPanesBuilt + 1), parent)
{
    m_pack = pack > 0 ? pack : PackPanesBuilt + 1;
    ++PackPanesBuilt;
    m_packValid = m_pack >= 1 && m_pack <= 3;
    m_rowCount = m_packValid ? InfoPaneText::PackRowCount : 10;
    SetRowsSize(QSize(132, 10 + 20 * m_rowCount));
    // The redraw runs on the UI thread, where the statics live.
    m_timer = new QTimer(this);
    m_timer->setInterval(RedrawMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_ticked = true;
        // A pane never shown has no rows to draw; the tick makes none.
        if (HasContents())
            Redraw();
    });
    m_timer->start();
}

CAkkuInfoWnd::~CAkkuInfoWnd()
{
    m_timer->stop();
    for (CAkkuInfoWnd*& p : PackInfoPanes)
        if (p == this)
            p = nullptr;
}

bool CAkkuInfoWnd::IsRedrawRunning() const
{
    return m_timer->isActive();
}

void CAkkuInfoWnd::SetData(const CAkkuDataClw& row)
{
    m_row = row;
    if (!IsRedrawRunning())
        Redraw();
}

void CAkkuInfoWnd::BuildContents()
{
    for (int i = 0; i < m_rowCount; ++i) {
        const int y = 10 + 20 * i;
        MakeRow(InfoPaneText::PackCaption(i), y);
    }
    // Rows made after the first tick show what they would show had they
    // been there from the start; before it they wait for it like the rest.
    if (m_ticked)
        Redraw();
}

void CAkkuInfoWnd::Redraw()
{
    MakeContents();
    const bool seconds = PackInfoTimeSecSetting.GetValue() != 0;
    for (int i = 0; i < m_rowCount; ++i) {
        const Row& row = Rows()[size_t(i)];
        if (i == 1 || i == 7) {
            const QString caption = InfoPaneText::PackShownCaption(i, m_row, seconds);
            if (row[0]->GetText() != caption)
                row[0]->SetText(caption);
        }
        const QString value = QString::fromStdString(InfoPaneText::PackValue(i, m_row, seconds));
        if (row[2]->GetText() != value)
            row[2]->SetText(value);
    }
}

void CAkkuInfoWnd::contextMenuEvent(QContextMenuEvent* event)
{
    // The main frame keeps the setting; the pane only asks it to toggle.
    if (RunTimeAsSecondsMenu(ID_PACKINFO_TIME_SEC, PackInfoTimeSecSetting.GetValue() != 0, event->globalPos()))
        if (CWnd* frame = CWnd::GetMainWnd())
            frame->PostMessage(WM_COMMAND, ID_PACKINFO_TIME_SEC, 0);
}
