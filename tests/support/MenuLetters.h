#pragma once
// Access letters of menus as a user meets them: an item whose letter another
// item of its menu shares is only highlighted by the key, in turn with the
// other one, and an item without a letter cannot be chosen by a key at all.
#include "TestSupport.h"
#include "UiServices.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

// The letter the key of a menu text chooses, lower case ("Save A&ll" -> 'l';
// "&&" is an ampersand shown); null when the text has none.
inline QChar AccessLetter(const QString& text)
{
    const QString shown = text.section(QLatin1Char('\t'), 0, 0);
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        if (shown[i] != QLatin1Char('&'))
            continue;
        if (shown[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return shown[i + 1].toLower();
    }
    return QChar();
}

// Items that can never be chosen need no letter (a letter they have still
// takes its turn with the other items' same letter).
using ExemptItem = std::function<bool(const QAction&)>;

// What is wrong with the letters of the items that can be chosen, in the
// menu and the menus below it, as "File > Close All: no letter" lines.
// `shared` names the menus (by their path, "Info") whose letters are kept
// as they are, the menus below them included.
inline std::vector<std::string> MenuLetterProblems(const QList<QAction*>& items, const QString& path,
                                                   const ExemptItem& exempt = {},
                                                   const std::vector<QString>& shared = {})
{
    std::vector<std::string> problems;
    const bool keep = std::any_of(shared.begin(), shared.end(), [&path](const QString& s) {
        return path == s || path.startsWith(s + QStringLiteral(" > "));
    });
    std::map<QChar, QStringList> byLetter;
    for (QAction* a : items) {
        if (!a || a->isSeparator() || !a->isVisible())
            continue;
        const QString name = a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        const QString here = path.isEmpty() ? name : path + QStringLiteral(" > ") + name;
        const QChar letter = AccessLetter(a->text());
        if (!keep) {
            if (letter.isNull() && !(exempt && exempt(*a)))
                problems.push_back(here.toStdString() + ": no letter");
            else if (!letter.isNull())
                byLetter[letter].push_back(name);
        }
        if (QMenu* sub = a->menu()) {
            const std::vector<std::string> below = MenuLetterProblems(sub->actions(), here, exempt, shared);
            problems.insert(problems.end(), below.begin(), below.end());
        }
    }
    for (const auto& [letter, names] : byLetter)
        if (names.size() > 1) {
            problems.push_back((path.isEmpty() ? QStringLiteral("the bar") : path).toStdString() + ": '"
                               + QString(letter).toStdString() + "' is shared by "
                               + names.join(QStringLiteral(", ")).toStdString());
        }
    return problems;
}

inline std::vector<std::string> MenuLetterProblems(const QMenu& menu, const QString& path,
                                                   const ExemptItem& exempt = {},
                                                   const std::vector<QString>& shared = {})
{
    return MenuLetterProblems(menu.actions(), path, exempt, shared);
}

inline std::vector<std::string> MenuLetterProblems(const QMenuBar& bar, const ExemptItem& exempt = {},
                                                   const std::vector<QString>& shared = {})
{
    return MenuLetterProblems(bar.actions(), QString(), exempt, shared);
}

// The problems of the menu that `open` shows through the UI services (it
// closes without a choice): "no menu shown" when it shows none.
inline std::vector<std::string> LettersOfShownMenu(const QString& name, const std::function<void()>& open,
                                                   const ExemptItem& exempt = {})
{
    auto problems = std::make_shared<std::vector<std::string>>(1, name.toStdString() + ": no menu shown");
    Ui().QueueMenu([problems, name, exempt](QMenu& menu) -> QAction* {
        *problems = MenuLetterProblems(menu, name, exempt);
        return nullptr;
    });
    open();
    return *problems;
}

// Asks every menu below the bar (or the menu) for its items' states, as opening it does.
inline void ShowMenuStates(const QList<QAction*>& items)
{
    for (QAction* a : items)
        if (QMenu* sub = a->menu()) {
            Q_EMIT sub->aboutToShow();
            ShowMenuStates(sub->actions());
        }
}

} // namespace kvtest
