/*
 * Builds the cursor info pane: a centred caption static above CAkkuInfo::Count rows that start as
 * "---". SetCaption changes the caption, blanks every row's caption and value and resets the
 * stored info. SetInfo copies an info table and rewrites each row from it, in the colours of its
 * valid entries. The context menu toggles the time-as-seconds setting and rewrites the rows at
 * once.
 */
#include "CrsInfoWnd.h"
#include "ColorStatic.h"
#include "InfoPaneTexts.h"
#include "InfoPanes.h"
#include "Settings.h"

#include <QContextMenuEvent>

namespace {
// Captions are cut to this length before the comparison, so two texts equal in their first 79
// characters count as no change.
constexpr int CaptionLength = 79;
}

CCrsInfoWnd::CCrsInfoWnd(QWidget* parent) : CWhiteDockablePane(QStringLiteral("Cursor Info"), parent)
{
    SetRowsSize(QSize(140, 30 + 20 * CAkkuInfo::Count));
}

void CCrsInfoWnd::BuildContents()
{
    m_captionStatic = MakeStatic(QString(), CColorStatic::Centre, 6, 4, 130);
    for (int i = 0; i < CAkkuInfo::Count; ++i) {
        const int y = 30 + 20 * i;
        MakeRow(QStringLiteral("---"), y);
    }
}

CCrsInfoWnd::~CCrsInfoWnd()
{
    if (CursorInfoPane == this)
        CursorInfoPane = nullptr;
}

void CCrsInfoWnd::SetCaption(const QString* text)
{
    const QString wanted = text ? text->left(CaptionLength) : QString();
    // An unchanged caption returns here and keeps the values shown.
    if (wanted == m_caption)
        return;
    MakeContents();
    m_caption = wanted;
    m_captionStatic->SetText(m_caption);
    for (const Row& row : Rows()) {
        row[0]->SetText(QStringLiteral("---"));
        row[2]->SetText(QStringLiteral("---"));
    }
    m_info.Reset();
}

void CCrsInfoWnd::SetInfo(const CAkkuInfo& info)
{
    m_info = info;
    UpdateValues();
}

void CCrsInfoWnd::UpdateValues()
{
    MakeContents();
    const bool seconds = CursorInfoTimeSecSetting.GetValue() != 0;
    for (int i = 0; i < CAkkuInfo::Count; ++i) {
        const CAkkuInfo::Entry& e = m_info[i];
        const Row& row = Rows()[size_t(i)];
        // An invalid entry leaves its row in the colour it last had.
        if (e.valid) {
            row[0]->SetTextColor(e.color);
            row[2]->SetTextColor(e.color);
        }
        row[0]->SetText(InfoPaneText::CursorCaption(e, seconds));
        row[2]->SetText(InfoPaneText::CursorValueText(e, m_info.timebase, seconds));
    }
}

void CCrsInfoWnd::contextMenuEvent(QContextMenuEvent* event)
{
    if (RunTimeAsSecondsMenu(ID_CURSORINFO_TIME_SEC, CursorInfoTimeSecSetting.GetValue() != 0, event->globalPos())) {
        // Unlike the pack pane, which posts a command to the main frame, this pane flips the
        // setting itself.
        CursorInfoTimeSecSetting.SetValue(CursorInfoTimeSecSetting.GetValue() ? 0 : 1);
        UpdateValues();
    }
}
