#pragma once
// Keyboard use of the ribbon. Alt pressed and let go on its own, or F10,
// shows the key tips of the top row (File button, the quick access bar's
// buttons by their places 1 to 9, category tabs, the tab row's elements);
// the letters of a tip run its element, make its category active and show
// the tips of the category's elements, or open its menu with the tips of the
// menu's items. Esc goes back one step, Alt or F10 again or a click ends it.
// Alt held with a letter goes straight to the top row's element with that
// tip (Alt+F opens the File menu).
//
// Two elements of one step with the same tip get a digit each ("c1", "c2");
// a tip that begins a longer one ("p" and "p1") waits for the next letter,
// and Enter takes the shorter one: its tip shows the Enter mark after its
// letters ("P↵"), so that the user sees what to press.
#include "RibbonBarWidget.h"
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTimer;

class CRibbonKeyTips : public QObject {
public:
    enum class Level { Off, Top, Category, Menu };

    explicit CRibbonKeyTips(CRibbonBarWidget* ribbon);
    ~CRibbonKeyTips() override;

    Level GetLevel() const { return level_; }
    // The innermost menu that the tips opened (null when none).
    QMenu* GetMenu() const;
    // Ends the keyboard use: tips gone, menus the tips opened closed.
    void Leave();

    // The tips shown now, as a user sees them.
    struct Shown {
        QString text;
        QLabel* badge = nullptr;
        QRect badgeRect;  // global
        QRect targetRect; // global: the element the tip belongs to
    };
    std::vector<Shown> ShownTips() const;
    // The text of the tip `keys` as it is shown; `waits` when it begins
    // another tip of its step (Enter then takes it).
    static QString TipText(const QString& keys, bool waits = false);
    // The size of the tip `keys` as it is shown.
    static QSize TipSize(const QString& keys, bool waits = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tip {
        QString keys;
        CRibbonKeyTipTarget target;
        QPointer<QWidget> widget;
        QPointer<QAction> action; // a menu item
        bool openSubMenu = false; // the item's tip opens its sub-menu
        bool runsOwn = false;     // the item's tip runs its own command (it leads a sub-menu)
        bool menuPart = false;    // the tip of the item's menu part (it sits on the arrow)
        bool inText = false;      // the item's text shows the tip: no badge
        bool waits = false;       // the tip begins another: Enter takes it
        QLabel* badge = nullptr;
    };

    QWidget* Window() const;
    void EnterTop();
    void EnterCategory();
    void EnterMenu(QMenu* menu);
    void ShowMenuTips(QMenu* menu);
    void ShowTips(std::vector<Tip> tips, QWidget* badgeParent);
    // The tips of a row of the ribbon's elements, on the window.
    void ShowTargetTips(const std::vector<CRibbonKeyTipTarget>& targets);
    void ClearTips();
    void Place();
    QRect TargetRect(const Tip& tip) const; // global
    // A button of the row with the File button and the tabs.
    bool InTopRow(const QWidget* widget) const;
    bool HasTopTip(QChar c) const;
    void Type(QChar c);
    void TakeExact();
    void Back();
    void Act(const Tip& tip);
    void CloseMenus();
    void OnMenuHidden(QMenu* menu);

    CRibbonBarWidget* ribbon_;
    Level level_ = Level::Off;
    Level menuBack_ = Level::Off; // where Esc in the outermost menu returns to
    std::vector<Tip> tips_;
    QPointer<QWidget> badgeParent_;
    QString typed_;
    std::vector<QPointer<QMenu>> menus_; // opened by the tips, outermost first
    bool backing_ = false;                // a menu is being closed by Esc
    bool closing_ = false;                // the menus are being closed by Leave
    bool altDown_ = false;
    bool altAlone_ = false;
    QTimer* placeTimer_ = nullptr;
};
