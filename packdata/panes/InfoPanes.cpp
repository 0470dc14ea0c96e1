#include "InfoPanes.h"
#include "CrsInfoWnd.h"
#include "Strings.h"

CAkkuInfoWnd* PackInfoPanes[3] = {nullptr, nullptr, nullptr};
CCellInfoWnd* CellInfoPane = nullptr;
CCrsInfoWnd* CursorInfoPane = nullptr;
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
    if (!CursorInfoPane)
        return;
    const QString caption = kv::LanguageIndex() == 1 ? QStringLiteral("Diagramm") : QStringLiteral("Diagram");
    CursorInfoPane->SetCaption(&caption);
    CursorInfoPane->SetInfo(info);
}

bool CursorInfoPaneShown()
{
    return CursorInfoPane && CursorInfoPane->isVisible();
}
