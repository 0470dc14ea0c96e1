#pragma once
// The ribbon as data: the application button with its File menu, the
// categories with their panels and elements, the quick access bar and the
// elements of the tab row. The frame builds it; RibbonBarWidget draws it and
// asks the frame's update routing for the state of every element.
#include "WinTypes.h"
#include <functional>
#include <string>
#include <vector>

enum class RibbonElementKind {
    Button,      // small image and text
    LargeButton, // large image above the text
    TextButton,  // text only; without an id of its own it opens its menu
    CheckBox,
    Separator,
};

struct CRibbonElement {
    UINT id = 0;
    std::string text;       // without the key tip
    std::string keyTip;     // "c" of "Connect\nc"
    std::string menuKeyTip; // key tip of the element's menu part
    std::string description;
    std::string toolTip;
    RibbonElementKind kind = RibbonElementKind::Button;
    int image = -1;              // index in the category's image strip (small or large by kind)
    bool defaultCommand = false; // with a menu: a click runs the element's own command
    bool rightAligned = false;
    std::vector<CRibbonElement> menu;

    bool HasMenu() const { return !menu.empty(); }
};

struct CRibbonPanel {
    std::string name;
    std::string keyTip;
    int image = -1; // panel icon (panel image strip) shown when the panel is collapsed
    std::vector<CRibbonElement> elements;
};

struct CRibbonCategory {
    std::string name; // as given, with its '&' (compared without it, see RibbonCompareName)
    std::string keyTip;
    int smallImages = 0; // image strip resources
    int largeImages = 0;
    std::vector<CRibbonPanel> panels;

    CRibbonPanel& AddPanel(const std::string& textWithKeyTip, int image = -1);
    const CRibbonPanel* FindPanel(const std::string& name) const;
};

// The File menu of the application button.
struct CRibbonMainCategory {
    std::string name;
    int smallImages = 0;
    int largeImages = 0;
    std::vector<CRibbonElement> elements; // separators included
    std::string recentLabel;              // "Recent Documents"; empty: no recent list
    int recentWidth = 0;
    std::vector<CRibbonElement> bottomButtons;
};

struct CRibbonApplicationButton {
    int image = -1;
    std::string keyTip;
    std::string toolTip;
    int width = 0;
    int height = 0;
};

class CRibbonBarModel {
public:
    CRibbonApplicationButton applicationButton;
    CRibbonMainCategory mainCategory;
    std::vector<CRibbonCategory> categories;
    std::vector<UINT> quickAccess;
    std::vector<CRibbonElement> tabElements; // on the tab row, right-aligned

    // Inserts a category at `position` (-1 or past the end: appended).
    CRibbonCategory& AddCategory(const std::string& textWithKeyTip, int smallImages, int largeImages,
                                 int position = -1);
    // Removes the first category with that name (compared without '&' and key tip).
    bool RemoveCategory(const std::string& name);
    int FindCategory(const std::string& name) const;
    const CRibbonCategory* GetCategory(const std::string& name) const;

    int GetActiveCategory() const { return active_; }
    void SetActiveCategory(int index);
    bool IsMinimized() const { return minimized_; }
    void SetMinimized(bool minimized);
    bool IsHidden() const { return hidden_; }
    void SetHidden(bool hidden);

    // The layout has to be made anew (categories or panels changed).
    void RecalcLayout();
    int GetLayoutCount() const { return layoutCount_; }
    // Called after RecalcLayout and after a change of the active category,
    // the minimised or the hidden state.
    std::function<void()> onChanged;

    // Every command id of the model (elements, menus, quick access, tab row), once each.
    std::vector<UINT> CommandIds() const;
    // The element with the id, searched in menus too; null when none.
    const CRibbonElement* FindElement(UINT id) const;

private:
    void Changed();
    int active_ = 0;
    bool minimized_ = false;
    bool hidden_ = false;
    int layoutCount_ = 0;
};

// "Connect\nc" -> text "Connect", key tip "c"; the text keeps its '&'.
void SplitKeyTip(const std::string& textWithKeyTip, std::string& text, std::string& keyTip);
// The name as categories are compared: every '&' removed, cut at the first line break.
std::string RibbonCompareName(const std::string& text);
// An element from a text with an optional key tip.
CRibbonElement MakeRibbonElement(UINT id, const std::string& textWithKeyTip, RibbonElementKind kind,
                                 int image = -1);
CRibbonElement MakeRibbonSeparator();
// The key tip the keyboard uses: the given one, else the letter after the
// text's '&' (as "&Home" gives "h"); lower case, empty when there is neither.
std::string RibbonKeyTip(const std::string& keyTip, const std::string& text);
