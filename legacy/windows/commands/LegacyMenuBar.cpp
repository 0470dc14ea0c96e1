#include "LegacyMenuBar.h"

#include "CommandMenu.h"
#include "DocView.h"
#include "Strings.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>

#include <algorithm>

namespace legacy {

namespace {

constexpr UINT CmExit = 24310;
const char RecentFileProperty[] = "recentFile";

// Commands running from an item or a key, and the popups a rebuild took out
// of the bar meanwhile. A command's question or dialog runs its own event
// loop, where the engine opens pack windows and so rebuilds the bar; a popup
// let go of there would be deleted in that loop, under the item whose
// command is still running. Such popups go once the outermost command has
// returned to its event loop.
int commandDepth = 0;
std::vector<QPointer<QMenu>> retiredPopups;

void Retire(QMenu* popup)
{
    if (commandDepth > 0)
        retiredPopups.emplace_back(popup);
    else
        popup->deleteLater();
}

QAction* FindItem(QMenu& menu, UINT id)
{
    for (QAction* a : menu.actions())
        if (!a->isSeparator() && !a->menu() && a->data().toUInt() == id)
            return a;
    return nullptr;
}

// The recent files go above "Exit", each with its number, and a separator
// below them keeps them apart from "Exit"; without files nothing is added.
void ShowRecentFiles(QMenu& menu, CFrameWnd& frame, const std::vector<std::string>& files)
{
    for (QAction* a : menu.actions())
        if (a->property(RecentFileProperty).toBool()) {
            menu.removeAction(a);
            delete a;
        }
    QAction* exit = FindItem(menu, CmExit);
    if (!exit || files.empty())
        return;
    const int count = std::min<int>(int(files.size()), int(ID_FILE_MRU_FILE16 - ID_FILE_MRU_FILE1 + 1));
    for (int i = 0; i < count; ++i) {
        auto* a = new QAction(RecentFileText(i, files[std::size_t(i)]), &menu);
        const UINT id = ID_FILE_MRU_FILE1 + UINT(i);
        a->setData(id);
        a->setStatusTip(QString::fromStdString(files[std::size_t(i)]));
        a->setProperty(RecentFileProperty, true);
        QObject::connect(a, &QAction::triggered, a, [&frame, id] { RunEnabledCommand(frame, id); });
        menu.insertAction(exit, a);
    }
    auto* separator = new QAction(&menu);
    separator->setSeparator(true);
    separator->setProperty(RecentFileProperty, true);
    menu.insertAction(exit, separator);
}

void AddEntries(QMenu& menu, CFrameWnd& frame, const TMenuResource& entries)
{
    for (const TMenuEntry& e : entries) {
        switch (e.kind) {
        case TMenuEntry::Separator:
            menu.addSeparator();
            break;
        case TMenuEntry::Popup: {
            QMenu* sub = menu.addMenu(QString::fromUtf8(e.text.c_str()));
            AddEntries(*sub, frame, e.entries);
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, &frame] { UpdateMenuStates(*sub, frame); });
            break;
        }
        case TMenuEntry::Item: {
            QAction* a = menu.addAction(QString::fromUtf8(e.text.c_str()));
            a->setData(e.id);
            std::string tip;
            if (kv::LoadString(e.id, 0, tip))
                a->setStatusTip(QString::fromUtf8(tip.c_str()));
            const UINT id = e.id;
            QObject::connect(a, &QAction::triggered, a, [&frame, id] { RunEnabledCommand(frame, id); });
            break;
        }
        }
    }
}

void Lines(QMenu& menu, CFrameWnd& frame, const std::string& indent, std::vector<std::string>& out)
{
    // As when the user opens it: its items and states made ready.
    Q_EMIT menu.aboutToShow();
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            out.push_back(indent + "-");
        } else if (a->menu()) {
            out.push_back(indent + a->text().toStdString());
            Lines(*a->menu(), frame, indent + "  ", out);
        } else {
            std::string line = indent + std::to_string(a->data().toUInt()) + " " + a->text().toStdString();
            if (a->isChecked())
                line += " [x]";
            if (!a->isEnabled())
                line += " (grey)";
            out.push_back(line);
        }
    }
}

} // namespace

bool MenuInUse(const QWidget* window)
{
    if (QApplication::activePopupWidget())
        return true;
    auto* main = qobject_cast<const QMainWindow*>(window);
    const QWidget* bar = main ? main->menuWidget() : nullptr;
    return bar && bar->hasFocus();
}

void WhenMenusFree(QWidget* window, QObject* context, std::function<void()> work)
{
    QPointer<QWidget> held(window);
    auto busy = [held] {
        return (held && MenuInUse(held)) || commandDepth > 0 || QApplication::activeModalWidget() != nullptr;
    };
    if (!busy()) {
        work();
        return;
    }
    // Looked at again after the menu's item has run: a popup closes before
    // its item's command starts, and a command with a question runs a
    // dialog of its own.
    auto* timer = new QTimer(context);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, busy, work = std::move(work)] {
        if (busy())
            return;
        timer->stop();
        timer->deleteLater();
        work();
    });
    timer->start();
}

void UpdateMenuStates(QMenu& menu, CFrameWnd& frame)
{
    for (QAction* a : menu.actions()) {
        if (a->isSeparator() || a->menu())
            continue;
        CCmdUI ui(a->data().toUInt(), true);
        frame.UpdateCommandUI(ui);
        a->setEnabled(ui.m_enabled);
        a->setCheckable(ui.m_checkChanged);
        a->setChecked(ui.m_checkChanged && ui.m_check != 0);
    }
}

bool RunEnabledCommand(CFrameWnd& frame, UINT id)
{
    CCmdUI ui(id);
    frame.UpdateCommandUI(ui);
    if (!ui.m_enabled)
        return false;
    struct Depth {
        Depth() { ++commandDepth; }
        ~Depth()
        {
            if (--commandDepth > 0)
                return;
            // Posted from the loop the item runs in: deleted after the menu
            // has finished with its item.
            std::vector<QPointer<QMenu>> popups;
            popups.swap(retiredPopups);
            for (const QPointer<QMenu>& popup : popups)
                if (popup)
                    popup->deleteLater();
        }
    } depth;
    return frame.ExecuteCommand(id) != FALSE;
}

QString RecentFileText(int index, const std::string& path)
{
    QString number = QString::number(index + 1);
    if (index < 9)
        number.prepend(QLatin1Char('&'));
    else if (index == 9)
        number = QStringLiteral("1&0");
    // A long path is shortened so that the menu stays narrow; an ampersand
    // of the path is shown, not taken as the item's key.
    return number + QLatin1Char(' ') + kv::LiteralMenuText(kv::AbbreviatedPath(QString::fromStdString(path)));
}

void BuildMenuBar(QMainWindow& window, CFrameWnd& frame, const TMenuResource& menu, const TMenuResource* viewMenu,
                  RecentFileSource recentFiles)
{
    // The bar is filled anew rather than replaced: a maximised document
    // window keeps its buttons in the bar's corners, and through them its
    // name in the main window's title.
    auto* bar = qobject_cast<QMenuBar*>(window.menuWidget());
    const bool reused = bar && bar->objectName() == QLatin1String("MainMenu");
    if (reused) {
        const QList<QAction*> old = bar->actions();
        bar->clear();
        // Later: the rebuild may run from an item of one of these menus.
        for (QAction* a : old)
            if (QMenu* popup = a->menu(); popup && popup->parent() == bar)
                Retire(popup);
    } else {
        bar = new QMenuBar(&window);
        bar->setObjectName(QStringLiteral("MainMenu"));
    }
    bool first = true;
    auto addPopups = [&](const TMenuResource& popups) {
        for (const TMenuEntry& e : popups) {
            if (e.kind != TMenuEntry::Popup)
                continue;
            QMenu* popup = bar->addMenu(QString::fromUtf8(e.text.c_str()));
            AddEntries(*popup, frame, e.entries);
            // The recent files first, so that their states are asked with the others.
            if (recentFiles && FindItem(*popup, CmExit))
                QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, &frame, recentFiles] {
                    ShowRecentFiles(*popup, frame, recentFiles());
                });
            QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, &frame] { UpdateMenuStates(*popup, frame); });
        }
    };
    for (const TMenuEntry& e : menu) {
        addPopups({e});
        // The view's own menu stands after "File".
        if (first && viewMenu)
            addPopups(*viewMenu);
        first = false;
    }
    if (!reused)
        window.setMenuBar(bar);
}

void InstallAccelerators(QMainWindow& window, CFrameWnd& frame)
{
    for (const TAccelerator& a : MainAccelerators()) {
        auto* shortcut = new QShortcut(a.key, &window);
        shortcut->setContext(Qt::WindowShortcut);
        const UINT id = a.id;
        QObject::connect(shortcut, &QShortcut::activated, &window, [&frame, id] { RunEnabledCommand(frame, id); });
    }
}

QAction* FindMenuAction(QMenuBar* bar, UINT id)
{
    if (!bar)
        return nullptr;
    std::vector<QMenu*> menus;
    for (QAction* a : bar->actions())
        if (a->menu())
            menus.push_back(a->menu());
    while (!menus.empty()) {
        QMenu* m = menus.back();
        menus.pop_back();
        for (QAction* a : m->actions()) {
            if (a->menu())
                menus.push_back(a->menu());
            else if (!a->isSeparator() && a->data().toUInt() == id)
                return a;
        }
    }
    return nullptr;
}

std::vector<std::string> MenuBarLines(QMenuBar* bar, CFrameWnd& frame)
{
    std::vector<std::string> out;
    if (!bar)
        return out;
    for (QAction* a : bar->actions()) {
        if (!a->menu())
            continue;
        out.push_back(a->text().toStdString());
        Lines(*a->menu(), frame, "  ", out);
    }
    return out;
}

} // namespace legacy
