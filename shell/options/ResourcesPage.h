#pragma once
// "Resources": the program's version and the buttons for the update check
// and the about box, which run the main frame's Check for Updates command
// and the application's About command (or the actions the opener gives).
#include <QWidget>

#include <functional>
#include <string>

class CVantorStatic;
class QLabel;
class QPushButton;

class CResourcesPage : public QWidget
{
public:
    struct Actions {
        std::function<void()> checkForUpdates;
        std::function<void()> about;
    };
    // The product name and version of the program's version block; false
    // when it cannot be read.
    using VersionSource = std::function<bool(std::string& name, std::string& version)>;

    static constexpr int LabelPoints = 11;

    explicit CResourcesPage(QWidget* parent = nullptr);
    ~CResourcesPage() override;

    // An empty action runs the program's command.
    void SetActions(Actions actions) { m_actions = std::move(actions); }
    // Empty: the running program's own version block.
    void SetVersionSource(VersionSource source) { m_version = std::move(source); }

    void OnInitDialog();
    // A second press while the update check of this page runs only beeps.
    void OnCheckForUpdates();
    void OnAbout();
    bool IsBusy() const { return m_busy != 0; }

    // "%s%s (%s %s)": name, architecture, "Version", version.
    static QString FormatVersionLine(const std::string& name, const std::string& version);

    CVantorStatic* UpdatesLabel() const { return m_updatesLabel; }
    CVantorStatic* AboutLabel() const { return m_aboutLabel; }
    QLabel* VersionLine() const { return m_versionLine; }
    QPushButton* CheckButton() const { return m_check; }
    QPushButton* AboutButton() const { return m_about; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void ApplyLabelFonts();
    void EnableButtons(bool enable);

    int m_busy = 0;
    Actions m_actions;
    VersionSource m_version;
    CVantorStatic* m_updatesLabel = nullptr;
    CVantorStatic* m_aboutLabel = nullptr;
    QLabel* m_versionLine = nullptr;
    QPushButton* m_check = nullptr;
    QPushButton* m_about = nullptr;
};
