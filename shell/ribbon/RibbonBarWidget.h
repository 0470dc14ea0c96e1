#pragma once
// A small ribbon of our own, drawn from CRibbonBarModel: a row with the File
// button (the File menu with the recent files), the quick access bar, the
// category tabs, the tab row's elements and the minimise button; below it the
// panels of the active category with tool buttons, check boxes and menus.
// Commands go to the host; element states come from the host's update
// routing, on a short timer and before a menu opens.
#include "RibbonModel.h"
#include "Window.h"
#include <QColor>
#include <QRect>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QHBoxLayout;
class QMenu;
class QTabBar;
class QTimer;
class QToolButton;

class CRibbonKeyTips;

// An element the keyboard reaches by its key tip, and what the tip does.
struct CRibbonKeyTipTarget {
    enum class Action {
        RunCommand,   // runs the element's command (when it is enabled)
        OpenMenu,     // opens the element's menu with the tips of its items
        OpenCategory, // makes the category active and shows its elements' tips
        OpenFileMenu, // the application button's File menu
    };
    std::string keys;           // as the texts give them (lower case)
    QWidget* widget = nullptr;  // where the tip is shown
    QRect area;                 // the element's rectangle in widget (the whole widget when empty)
    Action action = Action::RunCommand;
    UINT id = 0;
    int category = -1;
    bool large = false;         // a large button: the tip sits on its bottom edge
};

class CRibbonBarWidget : public QWidget {
public:
    struct Host {
        std::function<void(UINT id)> runCommand;
        std::function<void(CCmdUI& cmdUI)> updateCommand;
        std::function<std::vector<std::string>()> recentFiles;
    };

    CRibbonBarWidget(CRibbonBarModel& model, Host host, QWidget* parent = nullptr);
    ~CRibbonBarWidget() override;

    // Builds the widgets anew from the model (the model's onChanged does it).
    void Rebuild();
    // Asks the host for the state of every element now.
    void UpdateStates();
    void SetLookColor(const QColor& color);

    // Tests look inside.
    std::vector<QAbstractButton*> FindButtons(UINT id) const;
    QToolButton* GetFileButton() const { return fileButton_; }
    QTabBar* GetTabBar() const { return tabs_; }
    QWidget* GetPanelArea() const { return panelArea_; }
    // The File menu as it is built when it opens.
    QMenu* BuildFileMenu();

    // Panels shown as one button with a menu, counted from the right (a
    // narrow window folds panels up instead of shortening their texts).
    int GetCollapsedPanels() const { return collapsed_; }

    // --- keyboard use (key tips) ---
    // The tips of the top row (File button, quick access bar, category tabs,
    // the tab row's elements) and those of the active category's panels.
    std::vector<CRibbonKeyTipTarget> TopKeyTipTargets() const;
    const std::vector<CRibbonKeyTipTarget>& CategoryKeyTipTargets() const { return panelTargets_; }
    // Asks the update routing whether the command may run now.
    bool IsCommandEnabled(UINT id) const;
    // Runs the command when it is enabled; false when it is not.
    bool RunIfEnabled(UINT id);
    // Makes the category active; a minimised ribbon shows its panels for one choice.
    void OpenCategory(int index);
    // A minimised ribbon hides the panels it showed for one choice.
    void ClosePanelPopup();
    // Opens a button's menu, or the File menu, without waiting for it to close.
    QMenu* PopupMenuOf(QWidget* button);
    QMenu* PopupFileMenu();
    CRibbonKeyTips* GetKeyTips() const { return keyTips_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QMenu* BuildMenu(const std::vector<CRibbonElement>& items, QWidget* parent);
    void FillMenu(QMenu* menu, const std::vector<CRibbonElement>& items);
    void FillFileMenu(QMenu* menu);
    QWidget* BuildPanel(const CRibbonPanel& panel, QWidget* parent);
    // True when the tip `keys` of an element of `panel` begins a longer tip
    // of the panel's category (it then waits for Enter and shows its mark).
    bool TipBeginsAnother(const CRibbonPanel& panel, const std::string& keys) const;
    QAbstractButton* BuildElement(const CRibbonElement& e, QWidget* parent);
    void AddKeyTipTargets(const CRibbonElement& e, QAbstractButton* button);
    void BuildTopRow();
    void BuildPanels();
    QWidget* BuildCollapsedPanel(const CRibbonPanel& panel, QWidget* parent);
    // The fewest folded panels that let the active category fit the width.
    int PanelsToCollapse(int width);
    // The height of the tallest panel of any category, folded or not.
    int TallestPanel();
    void UpdateMenu(QMenu* menu);
    void Run(UINT id);
    void UpdateVisibility();

    CRibbonBarModel& model_;
    Host host_;
    QColor lookColor_;
    QHBoxLayout* topRow_ = nullptr;
    QToolButton* fileButton_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QWidget* topBar_ = nullptr;
    QWidget* panelArea_ = nullptr;
    QToolButton* minimizeButton_ = nullptr;
    QTimer* stateTimer_ = nullptr;
    int collapsed_ = 0;
    std::vector<int> fullWidths_, foldedWidths_; // of the active category's panels; empty: not measured
    int tallestPanel_ = 0; // 0: not measured
    bool popupShown_ = false; // the panels of a minimised ribbon shown for one choice
    std::multimap<UINT, QAbstractButton*> buttons_;
    std::vector<CRibbonKeyTipTarget> panelTargets_;
    std::vector<CRibbonKeyTipTarget> topTargets_; // the tab row's elements
    bool probing_ = false; // panels built only to be measured
    CRibbonKeyTips* keyTips_ = nullptr;
};
