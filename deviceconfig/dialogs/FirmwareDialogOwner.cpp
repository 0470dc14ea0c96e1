/*
 * Keeps the modeless firmware update dialog alive only while the engine has a firmware path or a
 * loaded image. It wires the dialog's close and proceed messages to the engine and passes the
 * engine's progress slots on to the dialog. Every forwarder does nothing while no dialog exists,
 * so callers need not check.
 */
#include "FirmwareDialogOwner.h"

#include "FirmwareUpdateDlg.h"
#include "MainFirmUpd.h"
#include "Window.h"

CFirmwareDialogOwner::CFirmwareDialogOwner(CWnd* frame, QWidget* parent) : m_frame(frame), m_parent(parent)
{
}

CFirmwareDialogOwner::~CFirmwareDialogOwner() = default;

void CFirmwareDialogOwner::UpdateLifetime(const CMainFirmUpd& engine)
{
    const bool wanted = !engine.GetFirmwarePath().empty() || engine.GetLoadedImage() != nullptr;
    if (wanted && !m_dialog) {
        // The clock is handed over before CreateModeless so the new dialog starts with it.
        m_dialog = std::make_unique<CFirmwareUpdateDlg>(m_frame, m_parent);
        m_dialog->SetClock(m_clock);
        m_dialog->CreateModeless();
    } else if (!wanted && m_dialog) {
        // The dialog is hidden before it is destroyed, as soon as neither a path nor an image
        // remains.
        m_dialog->hide();
        m_dialog.reset();
    }
}

void CFirmwareDialogOwner::InstallMessageHandlers(CWnd& frame, CMainFirmUpd& engine)
{
    // The handlers keep a reference to the engine, so the engine must outlive the frame's handling
    // of these messages.
    frame.OnMessage(WM_FIRMWARE_CLOSE, [&engine](WPARAM, LPARAM) { return engine.Cancel(); });
    frame.OnMessage(WM_FIRMWARE_PROCEED, [&engine](WPARAM wParam, LPARAM) { return engine.OnProceed(wParam); });
}

void CFirmwareDialogOwner::OnUpdateAnimate(int flag)
{
    if (m_dialog)
        m_dialog->StartAnimation(flag);
}

void CFirmwareDialogOwner::OnUpdateFinished()
{
    // The end of an update stops the animation that OnUpdateAnimate started.
    if (m_dialog)
        m_dialog->StopAnimation();
}

void CFirmwareDialogOwner::OnUpdateTotalCounts(int pages, int lines, int bytes)
{
    if (m_dialog)
        m_dialog->SetTotals(pages, lines, bytes);
}

void CFirmwareDialogOwner::OnUpdateSentCounts(int pages, int lines, int bytes)
{
    if (m_dialog)
        m_dialog->SetSent(pages, lines, bytes);
}

void CFirmwareDialogOwner::OnUpdateLanguage(const std::string& text)
{
    if (m_dialog)
        m_dialog->SetLanguageText(text);
}

void CFirmwareDialogOwner::OnUpdateStatus(const std::string& text)
{
    if (m_dialog)
        m_dialog->SetStatusText(text);
}

void CFirmwareDialogOwner::OnUpdateInfoText(const std::string& text, int from, int to)
{
    if (m_dialog)
        m_dialog->SetInfoText(text, from, to);
}

void CFirmwareDialogOwner::OnUpdateListTitle(const std::string& text)
{
    if (m_dialog)
        m_dialog->SetListTitle(text);
}

void CFirmwareDialogOwner::OnUpdateCountdown(long seconds, bool closing)
{
    // The countdown goes to the dialog's close button text.
    if (m_dialog)
        m_dialog->SetCloseButtonText(seconds, closing);
}
