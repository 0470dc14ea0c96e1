/*
 * Keeps the MDI child window of a parameter document in the state it was last left in. The
 * constructor reads the maximised setting from the profile, a window-state watch set up on first
 * activation keeps it current, and the destructor writes it back. Each activation shows the
 * sub-window maximised or normal, and fits a normal one to its content only once.
 */
#include "VantorSoftChildWnd.h"

#include "Profile.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
const char* const kSection = "Settings";
const char* const kEntry = "VantorSoftChildWndMaxmized";
} // namespace

// A missing entry reads as 1, so the first such window ever opened is maximised.
CVantorSoftChildWnd::CVantorSoftChildWnd() : m_maximised(static_cast<int>(GetProfileInt(kSection, kEntry, 1)) != 0)
{
    OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
        OnClose();
        return 0;
    });
}

CVantorSoftChildWnd::~CVantorSoftChildWnd()
{
    WriteProfileSetting(kSection, kEntry, m_maximised ? 1 : 0, 1);
}

void CVantorSoftChildWnd::ActivateFrame(int showCommand)
{
    CMDIChildWnd::ActivateFrame(showCommand);
    auto* sub = qobject_cast<QMdiSubWindow*>(GetWidget());
    if (!sub)
        return;
    // Connected only once per window; without the flag, each activation would add another handler.
    if (!m_watching) {
        m_watching = true;
        QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                         [this](Qt::WindowStates, Qt::WindowStates now) {
                             // A minimised state leaves the setting alone, so a window closed
                             // while minimised reopens as it was before minimising.
                             if (!(now & Qt::WindowMinimized))
                                 m_maximised = (now & Qt::WindowMaximized) != 0;
                         });
    }
    if (m_maximised) {
        sub->showMaximized();
        return;
    }
    sub->showNormal();
    // Fitted only on the first normal showing, so later activations keep any size the user has
    // given it.
    if (!m_fitted) {
        m_fitted = true;
        // Fitted to the page as far as the document area has room; the page
        // scrolls in what is left.
        QSize size = sub->sizeHint();
        if (QMdiArea* area = sub->mdiArea())
            size = size.boundedTo(area->viewport()->size());
        sub->resize(size);
    }
}
