#pragma once
// A dialog from the keyboard as the original platform's dialogs and property
// sheets behave, which Qt leaves otherwise:
//
// - A tabbed dialog's pages turn with Ctrl+Tab and Ctrl+PgDn (forward) and
//   Ctrl+Shift+Tab and Ctrl+PgUp (back), round past the ends and over
//   disabled pages, wherever the focus is in the dialog; Qt's tab widget
//   hears them only while the focus is inside it.
// - Tab goes through a tabbed dialog in reading order: the page tabs, the
//   page, then the dialog's other controls (OK, Cancel, Apply), although a
//   dialog usually builds its buttons before it fills its pages.
// - A dialog that the keyboard opened shows its focus from the start. Some
//   styles (Fusion among them) draw the focus frame only once a window has
//   seen keyboard navigation, so a user who pressed keys to get there could
//   not tell what Space would do until the first Tab.
class QTabWidget;
class QWidget;

namespace kv {

// The page set of a dialog: its outermost visible tab widget, else null.
QTabWidget* DialogPages(QWidget* dialog);

// Turns the dialog's page set one enabled page on (or back), round past the
// ends. False when the dialog has no page set or no other enabled page.
bool TurnDialogPage(QWidget* dialog, bool forward);

// Puts each page set's tab bar and pages together in the dialog's tab chain,
// where its tab bar stands, ahead of the controls that were built before the
// pages were added.
void PutPagesInReadingOrder(QWidget* dialog);

// The keyboard rules above hold for every dialog while a guard lives (the
// application object holds one). Needs the application object.
class DialogKeyboardGuard {
public:
    DialogKeyboardGuard();
    ~DialogKeyboardGuard();
    DialogKeyboardGuard(const DialogKeyboardGuard&) = delete;
    DialogKeyboardGuard& operator=(const DialogKeyboardGuard&) = delete;

private:
    bool m_installed = false;
};

} // namespace kv
