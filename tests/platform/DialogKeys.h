#pragma once
// A dialog as a user meets it under a window manager: shown, framed and
// active, its title bar asked for the close box only, its labels' letters
// typed with Alt on the keyboard.
#include "DialogTitle.h"
#include "XSession.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace dialogkeys {

// Shows the dialog (a modal one as the UI seam hands it over) and waits until
// the window manager has framed it and it is active; a window manager that
// leaves a new window behind the one in use gets the click on its title bar
// that a user would give.
inline ::testing::AssertionResult ShowFramed(QDialog& dialog)
{
    // Modal, as the program's own showing makes it.
    dialog.setModal(true);
    dialog.show();
    if (!kvx::WaitUntil([&] { return kvx::IsFramed(&dialog); }))
        return ::testing::AssertionFailure() << dialog.windowTitle().toStdString() << " was not framed";
    if (!kvx::WaitUntil([&] { return dialog.isActiveWindow(); }, 2000)) {
        kvx::Current()->Activate(dialog.winId());
        if (!kvx::WaitUntil([&] { return dialog.isActiveWindow(); }))
            return ::testing::AssertionFailure() << dialog.windowTitle().toStdString() << " did not become active";
    }
    return ::testing::AssertionSuccess();
}

// The minimise and maximise requests of the window's _MOTIF_WM_HINTS (the
// boxes a window manager that honours them shows): "" when it asks for none.
inline std::string BoxesAskedFor(const QWidget& window)
{
    const QString out = kvx::Current()->Tool("xprop", {"-id", QString::number(window.winId()), "_MOTIF_WM_HINTS"});
    // "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x26, 0x1e, 0x0, 0x0": flags, functions, decorations.
    const QStringList values = out.section('=', 1).split(',', Qt::SkipEmptyParts);
    if (values.size() < 3)
        return "no hints: " + out.toStdString();
    const uint flags = values[0].trimmed().toUInt(nullptr, 16);
    const uint functions = values[1].trimmed().toUInt(nullptr, 16);
    const uint decorations = values[2].trimmed().toUInt(nullptr, 16);
    // Without a field the window manager's default holds (everything); a
    // field with its "all" bit lists what is taken away.
    auto asks = [](bool given, uint field, uint bit) { return !given || ((field & 1) ? !(field & bit) : (field & bit)); };
    std::string asked;
    if (asks(flags & 1, functions, 0x08))
        asked += " minimise";
    if (asks(flags & 1, functions, 0x10))
        asked += " maximise";
    if (asks(flags & 2, decorations, 0x20))
        asked += " minimise-box";
    if (asks(flags & 2, decorations, 0x40))
        asked += " maximise-box";
    return asked;
}

// Alt with the letter, as the keyboard sends it, while the focus is on
// `from`; true when the focus then reaches `control`.
inline bool AltMovesFocusTo(char letter, QWidget* control, QWidget* from)
{
    from->setFocus();
    if (!kvx::WaitUntil([&] { return from->hasFocus(); }, 5000))
        return false;
    kvx::SendKeys(QStringLiteral("alt+%1").arg(QChar(letter)));
    return kvx::WaitUntil([&] { return control->hasFocus(); }, 5000);
}

// The dialog's frame holds its whole title beside the window manager's boxes.
inline bool TitleHasRoom(const QDialog& dialog)
{
    return dialog.width() >= kv::TitleRoomWidth(dialog);
}

} // namespace dialogkeys
