#pragma once
// The child frames of the firmware container documents: plain MDI children
// that cannot be made smaller than 235 x 260 pixels.
#include "DocView.h"

class CZelmarkChildFrame : public CMDIChildWnd
{
public:
    static constexpr int kMinWidth = 235;
    static constexpr int kMinHeight = 260;

    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible = TRUE) override;
    void ActivateFrame(int showCommand = -1) override;

protected:
    // The minimum tracking size on the frame's window (or on the view's
    // widget where no MDI frame holds it).
    void ApplyMinimumSize();
};

// The card charger's frame.
class CDovrinak3ChildFrame : public CZelmarkChildFrame
{
};
