#pragma once
// A push button filled with its colour: a rounded rectangle in the colour,
// the caption in black or white, whichever reads better, and a click that
// opens the colour chooser on it.
#include "MyFontColor.h"
#include "WinTypes.h"

#include <QPushButton>

class CColorButton : public QPushButton, public CMyFontColor
{
public:
    explicit CColorButton(COLORREF color = 0, QWidget* parent = nullptr);

    void SetColor(COLORREF color) override;
    // Black on a light colour (the average of red, green and blue above 85),
    // white on a dark one.
    static COLORREF TextColorFor(COLORREF color);

    // Opens the colour chooser with the button's colour; true when one was taken.
    bool OnChooseColor();

protected:
    void paintEvent(QPaintEvent* event) override;
};
