#include "PersistentDialog.h"
#include "Profile.h"
#include "ScreenFit.h"
#include "ScreenKeeper.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>

#include <algorithm>

namespace {
std::vector<std::string>& KeptTogether()
{
    static std::vector<std::string> sections;
    return sections;
}
} // namespace

void CPersistentDialog::SetKeptTogether(std::vector<std::string> sections)
{
    KeptTogether() = std::move(sections);
}

CPersistentDialog::CPersistentDialog(UINT templateId, QWidget* parent)
    : QDialog(parent), templateId_(templateId)
{
    // Modeless and never a help or context button in the caption.
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

CPersistentDialog::~CPersistentDialog()
{
    StorePlacement();
}

void CPersistentDialog::SetPersistence(const char* section, int left, int top, int width, int height)
{
    section_ = section ? section : "Window sizeD";
    if (left > 0 || top > 0 || width > 0 || height > 0)
        defaultRect_ = QRect(left, top, width, height);
}

bool CPersistentDialog::Create()
{
    if (created_)
        return false;
    created_ = true;
    OnInitDialog();
    return true;
}

BOOL CPersistentDialog::OnInitDialog()
{
    if (section_.empty())
        SetPersistence(nullptr, 0, 0, 0, 0);
    if (!restorePending_)
        return TRUE;
    restorePending_ = false;
    using namespace kv::placement;
    const SectionPlacement stored = ReadPlacement(section_);
    const bool visible = GetProfileInt(section_, "Visible", 0) != 0;
    // A place stored on a larger or another monitor comes back on this
    // screen, beside the dialogs that were beside it; a default place keeps
    // off the program's menus where the screen has room.
    place_ = stored.rect ? FitTogetherOntoScreens(*this, *stored.rect, section_, KeptTogether())
                         : FitTogetherOntoScreens(*this, defaultRect_, section_, KeptTogether(), true);
    kept_.Placed(stored.rect, place_.client);
    // Also while the program runs: a monitor that goes away takes them
    // with it, and they come back together.
    const std::vector<std::string>& together = KeptTogether();
    if (std::find(together.begin(), together.end(), section_) != together.end())
        kv::KeepTogetherOnScreens(this);
    else
        kv::KeepWindowsOnScreens();
    ApplyPlacement(*this, place_.client, DialogRestorePlan(stored.state.icon != 0, stored.state.max != 0, visible));
    return TRUE;
}

void CPersistentDialog::setVisible(bool visible)
{
    // Its first showing, now or when the frame shows it later, keeps its
    // frame on the screen; later the places are the user's.
    if (visible && created_ && !shownOnce_ && !isVisible()) {
        shownOnce_ = true;
        if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
            kv::placement::KeepOnScreen(*this, place_);
        else
            kv::KeepFrameOnScreen(this); // once it is restored
        kept_.Shown(*this);
    }
    QDialog::setVisible(visible);
}

void CPersistentDialog::StorePlacement()
{
    // Once, when the window goes (a later destruction has nothing new to say).
    if (!created_ || stored_)
        return;
    stored_ = true;
    if (!section_.empty())
        kv::placement::WritePlacement(section_, *this, kept_);
}

void CPersistentDialog::done(int)
{
    hide();
}

void CPersistentDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

// ---- CWhiteDialog ----------------------------------------------------------------------

CWhiteDialog::CWhiteDialog(UINT templateId, QWidget* parent) : CPersistentDialog(templateId, parent)
{
    UpdateBackgroundBrush();
}

BOOL CWhiteDialog::OnInitDialog()
{
    CPersistentDialog::OnInitDialog();
    UpdateBackgroundBrush();
    return TRUE;
}

void CWhiteDialog::UpdateBackgroundBrush()
{
    background_ = QApplication::palette().color(QPalette::Base);
    QPalette p = palette();
    p.setColor(QPalette::Window, background_);
    setPalette(p);
    setAutoFillBackground(true);
}

void CWhiteDialog::changeEvent(QEvent* event)
{
    CPersistentDialog::changeEvent(event);
    // New system colours reach a window as a change of its palette; the
    // change the brush makes itself leaves the colour as it is.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        && background_ != QApplication::palette().color(QPalette::Base))
        UpdateBackgroundBrush();
}
