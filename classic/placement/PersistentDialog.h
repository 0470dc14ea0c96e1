#pragma once
// The bases of Tessarin's modeless dialogs. A CPersistentDialog keeps its
// size, position and state in a profile section of its own: it restores them
// once, when its window is created, and stores them when the window goes at
// the end of the run; the caption's close box only hides it. A CWhiteDialog
// is painted in the system's window colour (the info dialogs), and Enter and
// Escape never close it.
#include "Window.h"
#include "WindowPlacement.h"

#include <QDialog>
#include <QRect>

#include <string>
#include <vector>

class CPersistentDialog : public QDialog, public CWnd {
public:
    // templateId names the dialog's layout; the window is made by Create().
    explicit CPersistentDialog(UINT templateId, QWidget* parent = nullptr);
    ~CPersistentDialog() override;

    // The profile section (null: "Window sizeD") and, when one of the four
    // numbers is above 0, the rectangle used while nothing is stored.
    virtual void SetPersistence(const char* section, int left, int top, int width, int height);
    // Makes the window: OnInitDialog, once. False when it was made before.
    bool Create();
    bool IsCreated() const { return created_; }
    // The window's initialisation: restores the placement the first time.
    virtual BOOL OnInitDialog();
    // Stores "Rect", "icon" and "max" (when the section is named); the end of
    // the window does so by itself.
    void StorePlacement();

    // The sections of the dialogs a user arranges together: a stored place
    // off the screen comes back moved as one with theirs.
    static void SetKeptTogether(std::vector<std::string> sections);

    UINT GetTemplateId() const { return templateId_; }
    const std::string& GetSection() const { return section_; }
    QRect GetDefaultRect() const { return defaultRect_; }

    // Dialog results mean nothing to a window that lives for the whole run.
    void done(int result) override;
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    UINT templateId_;
    std::string section_;
    bool restorePending_ = true;
    bool created_ = false;
    bool stored_ = false;
    bool shownOnce_ = false;
    kv::placement::ScreenPlace place_;
    kv::placement::KeptPlace kept_;
    QRect defaultRect_{10, 10, 630, 470};
};

class CWhiteDialog : public CPersistentDialog {
public:
    explicit CWhiteDialog(UINT templateId, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    // Takes the system's window colour again.
    virtual void UpdateBackgroundBrush();
    QColor GetBackgroundColor() const { return background_; }

    // Enter and Escape do nothing.
    void accept() override {}
    void reject() override {}

protected:
    void changeEvent(QEvent* event) override;

private:
    QColor background_;
};
