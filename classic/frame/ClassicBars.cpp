/*
 * Builds the classic tool bars from a fixed table and the classic status bar from a fixed list of
 * panes. Each CClassicToolBar turns its table row into actions whose data holds the command id. A
 * triggered action hands that id to the run callback given at construction, and UpdateButtons
 * later reads the same id back to enable and check the action. Drop-down buttons are registered by
 * id after construction; the bar's event filter catches presses on them and passes them to a
 * single shared open callback. The status bar adds one sunken label per pane, sized to a sample
 * text, and redraws the activity pane only when its state changes.
 */
#include "ClassicBars.h"
#include "ClassicCommandIds.h"
#include "ClassicIcons.h"
#include "Strings.h"
#include "Window.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace {

// The caption comes from the string table when the lookup succeeds and gives non-empty text;
// otherwise the spec's built-in English caption is used.
std::string CaptionOf(const ClassicBarSpec& spec)
{
    std::string text;
    return kv::LoadString(spec.captionId, text) && !text.empty() ? text : std::string(spec.caption);
}

// The width a pane needs for a sample text.
int PaneWidth(const QWidget& w, const char* sample)
{
    // Measured with the label's own font, so the width follows the font the pane actually gets; 10
    // pixels are added on top of the sample's advance.
    return w.fontMetrics().horizontalAdvance(QString::fromLatin1(sample)) + 10;
}

} // namespace

const std::vector<ClassicBarSpec>& ClassicBarTable()
{
    // Built once on the first call and returned by reference afterwards. An entry {0, nullptr}
    // becomes a separator, and ID_RANGE_A + n gives the consecutive range commands.
    static const std::vector<ClassicBarSpec> bars = {
        {ID_BAR_STANDARD, 128, 124, "Standard",
         {{ID_FILE_NEW, "New"}, {ID_FILE_OPEN, "Open"}, {ID_FILE_SAVE, "Save"}, {0, nullptr},
          {ID_FILE_PRINT, "Print"}, {0, nullptr}, {ID_CONNECT, "Connect"}, {ID_DISCONNECT, "Disconnect"},
          {0, nullptr}, {ID_APP_ABOUT, "About"}}},
        {ID_BAR_WINDOW, 165, 327, "Window",
         {{ID_WINDOW_NEW, "New Window"}, {ID_NEW_LIST_WINDOW, "New List Window"}, {0, nullptr},
          {ID_WINDOW_CASCADE, "Cascade"}, {ID_WINDOW_TILE_HORZ, "Tile Horizontally"},
          {ID_WINDOW_TILE_VERT, "Tile Vertically"}}},
        {ID_BAR_DIAGRAM, 199, 328, "Diagram area",
         {{ID_DIAGRAM_FIT_ALL, "Fit all"}, {ID_RANGE_A, "Range A"}, {ID_RANGE_A + 1, "Range B"}, {ID_RANGE_A + 2, "Range C"},
          {ID_RANGE_A + 3, "Range D"}, {ID_RANGE_A + 4, "Range E"}, {ID_RANGE_A + 5, "Range F"}, {0, nullptr},
          {ID_GRAPH_SELECTION1, "Graph Selection"}, {ID_DIAGRAM_PROPERTIES, "Graph Properties"}}},
        {ID_BAR_VANTOR, 167, 329, "vantor-value, -l, -xl, -xxl",
         {{ID_READOUT_ASCII, "Read out ASCII"}, {ID_READOUT_SHORT, "Read out SHORT"}, {0, nullptr},
          {ID_VANTOR_PROPERTIES, "Properties"}, {ID_NEW_VANTOR_PARAMETER, "vantor parameter"}, {0, nullptr},
          {ID_SET_DATE_TIME, "Set Date and Time"}, {ID_DEVICE_IDENTIFICATION, "Identification"}}},
    };
    return bars;
}

// ---- tool bars ------------------------------------------------------------------------------

CClassicToolBar::CClassicToolBar(const ClassicBarSpec& spec, QWidget* parent, std::function<void(UINT)> run)
    : QToolBar(QString::fromStdString(CaptionOf(spec)), parent), id_(spec.id), run_(std::move(run))
{
    // The bar's id names it in the saved layout.
    setObjectName(QStringLiteral("Bar%1").arg(spec.id));
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ClassicButton& b : spec.buttons) {
        // A zero id makes a separator with no data, so code that later reads actions() back sees
        // it as id 0 and skips it.
        if (!b.id) {
            addSeparator();
            continue;
        }
        const QString text = QString::fromUtf8(b.text);
        QAction* a = addAction(kv::classic::CommandIcon(b.id, text), text);
        // Stored as an int; Button and UpdateButtons read it back with toInt() and cast it to
        // UINT.
        a->setData(int(b.id));
        a->setStatusTip(text);
        // The id is captured by value per button, and run_ is checked at each press, so an empty
        // callback just ignores clicks.
        connect(a, &QAction::triggered, this, [this, id = b.id] {
            if (run_)
                run_(id);
        });
    }
}

QToolButton* CClassicToolBar::Button(UINT commandId) const
{
    // A linear search over the bar's actions. The result is null when no action carries the id or
    // when its widget is not a QToolButton.
    for (QAction* a : actions())
        if (UINT(a->data().toInt()) == commandId)
            return qobject_cast<QToolButton*>(widgetForAction(a));
    return nullptr;
}

void CClassicToolBar::SetDropDownButton(UINT commandId, DropDown kind, std::function<void(UINT, QToolButton*)> open)
{
    // An unknown id changes nothing, not even open_.
    QToolButton* button = Button(commandId);
    if (!button)
        return;
    // A bar holds one open callback, so a second drop-down on the same bar replaces it for every
    // drop-down the bar has.
    open_ = std::move(open);
    // An empty menu only makes the button draw its arrow: the menu itself is
    // made and shown by `open` when the button is pressed.
    button->setMenu(new QMenu(button));
    // Whole opens on any press; MenuButtonPopup keeps the main part as a normal button that runs
    // its command.
    button->setPopupMode(kind == DropDown::Whole ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    // The filter sees the press before the button itself, so the empty menu never gets shown.
    button->installEventFilter(this);
    // Keyed by button: registering the same button again overwrites its id and kind.
    dropDowns_[button] = {commandId, kind};
}

bool CClassicToolBar::eventFilter(QObject* watched, QEvent* event)
{
    auto it = dropDowns_.find(qobject_cast<QToolButton*>(watched));
    if (it != dropDowns_.end() && event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        QToolButton* button = it->first;
        bool menuPart = it->second.second == DropDown::Whole;
        // For an Arrow button, the arrow's rectangle is worked out from a style option built like
        // a MenuButtonPopup button with a menu, and the press point is tested against it. A press
        // on the main part falls through to the normal handling.
        if (!menuPart) {
            QStyleOptionToolButton option;
            option.initFrom(button);
            option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
            option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
            const QRect arrow =
                button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button);
            menuPart = arrow.contains(e->position().toPoint());
        }
        if (menuPart && e->button() == Qt::LeftButton) {
            if (open_)
                open_(it->second.first, button);
            // Swallowing the press stops the button from opening its empty menu or triggering its
            // action. Presses with other buttons in the menu part are not swallowed.
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

void CClassicToolBar::UpdateButtons(const std::function<void(CCmdUI&)>& update)
{
    for (QAction* a : actions()) {
        const UINT id = UINT(a->data().toInt());
        if (!id)
            continue;
        // A fresh CCmdUI per action, so one handler's check state cannot leak into the next
        // button.
        CCmdUI ui(id);
        update(ui);
        a->setEnabled(ui.m_enabled);
        // An action is made checkable only once its handler reports a check, so buttons whose
        // handlers never do stay plain.
        if (ui.m_checkChanged) {
            a->setCheckable(true);
            a->setChecked(ui.m_check != 0);
        }
    }
}

// ---- status bar -----------------------------------------------------------------------------

const std::vector<UINT>& CClassicStatusBar::PaneIds()
{
    // The panes in left-to-right order; the constructor adds them in the same order.
    static const std::vector<UINT> ids = {ID_STATUS_DETECTED_DEVICE, ID_STATUS_CONNECTION, ID_STATUS_ACTIVITY,
                                          ID_STATUS_DATE_TIME};
    return ids;
}

// The base class starts with no panes of its own, and the loop below adds each one with AddPane.
CClassicStatusBar::CClassicStatusBar(QWidget* parent) : CFrameStatusBar(parent, NoPanes())
{
    setObjectName(QStringLiteral("StatusBar"));
    // Each pane as wide as its widest text: a controller's model and version,
    // an automatic port name, the activity picture, the date and time.
    const std::pair<UINT, const char*> panes[] = {{ID_STATUS_DETECTED_DEVICE, "vantor-value V655.35"},
                                                  {ID_STATUS_CONNECTION, "auto[COM256]"},
                                                  {ID_STATUS_ACTIVITY, "_____"},
                                                  {ID_STATUS_DATE_TIME, "dd.mm.yyyy hh:mm:ss"}};
    for (const auto& [id, sample] : panes) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Pane%1").arg(id));
        // This is only a minimum: the layout may still widen the pane.
        label->setMinimumWidth(PaneWidth(*label, sample));
        label->setAlignment(id == ID_STATUS_ACTIVITY ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        addPermanentWidget(label);
        AddPane(id, label);
    }
    // activity_ starts at -1, so this first call passes the equality check and draws the quiet
    // picture.
    SetActivity(0);
}

void CClassicStatusBar::SetActivity(int state)
{
    // Called on every timer tick, so an unchanged state skips making the pixmap again.
    if (state == activity_)
        return;
    activity_ = state;
    // Without an activity pane, only activity_ is updated.
    if (QLabel* pane = GetPane(ID_STATUS_ACTIVITY))
        pane->setPixmap(kv::classic::ActivityIcon(state).pixmap(16, 16));
}
