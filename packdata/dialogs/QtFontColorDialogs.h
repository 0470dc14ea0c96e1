#pragma once
// The font and colour dialogs on Qt's own: the font dialog changes the font
// only (it has no colour), lists fixed-pitch fonts only when asked and keeps
// sizes at 32 points at most; the colour dialog shares the 16 custom colours
// of the process. Both run through the UI seam.
#include "MyFontColor.h"

class QtFontColorDialogs : public FontColorDialogs
{
public:
    bool ChooseFont(QWidget* parent, FontDescription& description, COLORREF& color, bool fixedPitchOnly) override;
    bool ChooseColor(QWidget* parent, COLORREF& color) override;

    static constexpr int MaxPointSize = 32;
    // The description of a chosen font (pixel height at 96 dots per inch).
    static FontDescription DescriptionOf(const QFont& font);
    // The font a description stands for in the dialog.
    static QFont DialogFontOf(const FontDescription& description);
};
