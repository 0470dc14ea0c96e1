/*
 * Routes the diagram's cursor values to the hook when one is set, otherwise to the target window
 * if there is one, else to the cursor pane. Calls made while neither target nor pane exists do
 * nothing.
 */
#include "InfoPanes.h"
#include "CrsInfoWnd.h"
#include "Strings.h"

CAkkuInfoWnd* PackInfoPanes[3] = {nullptr, nullptr, nullptr};
CCellInfoWnd* CellInfoPane = nullptr;
CCrsInfoWnd* CursorInfoPane = nullptr;
CCursorInfoTarget* CursorInfoTarget = nullptr;
std::function<void(const CAkkuInfo&)> CursorInfoHook;

void ShowCursorInfo(const CAkkuInfo& info)
{
    if (CursorInfoHook)
        CursorInfoHook(info);
    else
        ShowCursorInfoInPane(info);
}

void ShowCursorInfoInPane(const CAkkuInfo& info)
{
    if (!CursorInfoPane && !CursorInfoTarget)
        return;
    // German caption when the language index is 1.
    const QString caption = kv::LanguageIndex() == 1 ? QStringLiteral("Diagramm") : QStringLiteral("Diagram");
    SetCursorPaneCaption(&caption);
    SetCursorPaneInfo(info);
}

bool CursorInfoPaneShown()
{
    // A target window takes precedence over the pane here too, as in the setters below.
    if (CursorInfoTarget)
        return CursorInfoTarget->IsCursorInfoShown();
    return CursorInfoPane && CursorInfoPane->isVisible();
}

void SetCursorPaneCaption(const QString* caption)
{
    if (CursorInfoTarget)
        CursorInfoTarget->SetCursorCaption(caption);
    else if (CursorInfoPane)
        CursorInfoPane->SetCaption(caption);
}

void SetCursorPaneInfo(const CAkkuInfo& info)
{
    if (CursorInfoTarget)
        CursorInfoTarget->SetCursorInfo(info);
    else if (CursorInfoPane)
        CursorInfoPane->SetInfo(info);
}
