#pragma once
// The MDI child window of a parameter document. It opens maximised when it
// was closed maximised (profile "Settings"/"VantorSoftChildWndMaxmized"),
// otherwise in normal size, fitted once to the page.
#include "DocView.h"

class CVantorSoftChildWnd : public CMDIChildWnd
{
public:
    CVantorSoftChildWnd();
    ~CVantorSoftChildWnd() override;

    void ActivateFrame(int showCommand = -1) override;
    bool IsMaximisedSetting() const { return m_maximised; }

private:
    bool m_maximised = true;
    bool m_fitted = false;
    bool m_watching = false;
};
