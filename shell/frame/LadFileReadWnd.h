#pragma once
// The replay's progress window ("Read Online Data from File"): a modeless
// window with the bar, the byte count, the transfer rate and a Cancel button.
// The engine's replay progress (CLadFileReadDlg) computes what it shows; the
// Cancel button sets that progress's cancel flag, and the replay ends at its
// following step.
#include "OriginalLadFile.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class CLadFileReadWnd : public QDialog, public ILadProgressView
{
public:
    explicit CLadFileReadWnd(QWidget* parent = nullptr);
    ~CLadFileReadWnd() override;

    // What the Cancel button tells (the replay's progress Cancel).
    void SetCancelHandler(std::function<void()> cancel) { m_cancel = std::move(cancel); }

    // ILadProgressView
    void SetRange(int lower, int upper) override;
    void SetPos(int pos) override;
    void SetByteText(const std::string& text) override;
    void SetTimeText(const std::string& text) override;

    QProgressBar* Bar() const { return m_bar; }
    QLabel* ByteLabel() const { return m_bytes; }
    QLabel* TimeLabel() const { return m_time; }
    QPushButton* CancelButton() const { return m_cancelButton; }

protected:
    // Escape and the close box act as Cancel; the window only hides, the
    // frame deletes it when the replay has ended.
    void reject() override;

private:
    QProgressBar* m_bar;
    QLabel* m_bytes;
    QLabel* m_time;
    QPushButton* m_cancelButton;
    std::function<void()> m_cancel;
};
