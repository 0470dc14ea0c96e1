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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QMenu* BuildMenu(const std::vector<CRibbonElement>& items, QWidget* parent);
    void FillMenu(QMenu* menu, const std::vector<CRibbonElement>& items);
    void FillFileMenu(QMenu* menu);
    QWidget* BuildPanel(const CRibbonPanel& panel, QWidget* parent);
    QAbstractButton* BuildElement(const CRibbonElement& e, QWidget* parent);
    void BuildTopRow();
    void BuildPanels();
    QWidget* BuildCollapsedPanel(const CRibbonPanel& panel, QWidget* parent);
    // The fewest folded panels that let the active category fit the width.
    int PanelsToCollapse(int width);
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
    bool popupShown_ = false; // the panels of a minimised ribbon shown for one choice
    std::multimap<UINT, QAbstractButton*> buttons_;
};
