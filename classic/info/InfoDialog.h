#pragma once
// What the pack, cell and cursor dialogs share: rows of statics at fixed
// positions (in 96-dpi units, scaled to the screen), a "Time as &sec" menu
// whose command goes to the dialog's parent window (the main frame), and the
// screen's logical dots per inch for their size limits.
#include "PersistentDialog.h"

class CColorStatic;
class QContextMenuEvent;

class CInfoDialog : public CWhiteDialog {
public:
    using CWhiteDialog::CWhiteDialog;

    int DpiX() const;
    int DpiY() const;
    // The pack and cell dialogs keep one width: that of their rows and frame.
    void FixTrackingWidth();

protected:
    // A static at (x, y), `width` wide and one row high, in 96-dpi units.
    CColorStatic* MakeStatic(const QString& text, int alignment, int x, int y, int width);
    // The menu with its one checked item; the chosen command goes to the
    // parent window. Keyboard requests open at the client's top left corner.
    void RunTimeAsSecondsMenu(UINT commandId, bool checked, QContextMenuEvent* event);
    // Sends a command to the parent window (the main frame).
    void RouteToParent(UINT commandId);
};
