/*
 * Puts the minimum size on the frame's widget, or on the active view's widget when the frame has
 * none. It does this before the initial update and before each activation, so the limit holds
 * whichever of the two runs first.
 */
#include "ZelmarkChildFrame.h"

#include <QWidget>

void CZelmarkChildFrame::ApplyMinimumSize()
{
    QWidget* widget = GetWidget();
    if (!widget && GetActiveView())
        widget = GetActiveView()->GetWidget();
    if (widget)
        widget->setMinimumSize(kMinWidth, kMinHeight);
}

void CZelmarkChildFrame::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    ApplyMinimumSize();
    CMDIChildWnd::InitialUpdateFrame(doc, makeVisible);
}

void CZelmarkChildFrame::ActivateFrame(int showCommand)
{
    ApplyMinimumSize();
    CMDIChildWnd::ActivateFrame(showCommand);
}
