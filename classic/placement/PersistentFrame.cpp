#include "PersistentFrame.h"
#include "CNumber.h"
#include "Profile.h"

#include <QByteArray>
#include <QMainWindow>
#include <QToolBar>

using namespace kv::placement;

std::string CPersistentFramePlacement::SummarySection()
{
    return kv::FormatC("%s-Summary", kv::Profile::Current().ProfileName().c_str());
}

void CPersistentFramePlacement::ActivateFrame(ShowCommand show, int layoutRevision)
{
    if (!firstActivation_) {
        ApplyPlacement(window_, std::nullopt, RestorePlan{show, (window_.windowState() & Qt::WindowMaximized) != 0});
        return;
    }
    firstActivation_ = false;
    const SectionPlacement stored = ReadPlacement(WindowSection);
    const RestorePlan plan = FrameRestorePlan(stored.state.icon != 0, stored.state.max != 0);

    const std::string summary = SummarySection();
    if (int(GetProfileInt(summary, RevisionEntry, 0)) == layoutRevision) {
        const std::string text = GetProfileString(summary, BarStateEntry, std::string());
        if (!text.empty() && window_.restoreState(QByteArray::fromBase64(QByteArray::fromStdString(text)),
                                                  layoutRevision)) {
            // A bar left floating (it has no frame of its own) comes back on
            // the screen as the windows do.
            for (QToolBar* bar : window_.findChildren<QToolBar*>())
                if (bar->isFloating())
                    bar->setGeometry(FitOntoScreens(bar->geometry(), QMargins(), ScreenAreas()).client);
        }
    }
    // Without a stored rectangle the window keeps the size it has, and the
    // place the window manager gives it, as far as they fit the screen.
    const ScreenPlace place = FitOntoScreens(window_, stored.rect ? *stored.rect : NormalRect(window_));
    const bool placed = stored.rect || !place.frame.isEmpty();
    kept_.Placed(stored.rect, place.client);
    ApplyPlacement(window_, placed ? std::optional<QRect>(place.client) : std::nullopt, plan,
                   [&] { KeepOnScreen(window_, place); });
    if (plan.show != ShowCommand::Hide)
        kept_.Shown(window_);
}

void CPersistentFramePlacement::SavePlacement(int layoutRevision)
{
    kv::Profile::Batch batch;
    WritePlacement(WindowSection, window_, kept_);
    const std::string summary = SummarySection();
    WriteProfileString(summary, BarStateEntry, window_.saveState(layoutRevision).toBase64().toStdString());
    WriteProfileInt(summary, RevisionEntry, layoutRevision);
}
