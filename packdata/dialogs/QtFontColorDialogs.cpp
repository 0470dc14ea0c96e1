#include "QtFontColorDialogs.h"
#include "UiServices.h"

#include <QColorDialog>
#include <QFontDialog>

#include <cmath>
#include <cstdlib>

FontDescription QtFontColorDialogs::DescriptionOf(const QFont& font)
{
    FontDescription d;
    d.faceName = font.family();
    double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    if (points > MaxPointSize)
        points = MaxPointSize;
    // A character height of the chosen points at 96 dots per inch.
    d.height = -static_cast<int>(std::lround(points * 96.0 / 72.0));
    d.weight = static_cast<int>(font.weight());
    d.italic = font.italic();
    d.underline = font.underline();
    d.strikeOut = font.strikeOut();
    d.fixedPitch = font.fixedPitch();
    return d;
}

QFont QtFontColorDialogs::DialogFontOf(const FontDescription& description)
{
    QFont f = CMyFontColor::MakeFont(description);
    if (description.height != 0)
        f.setPointSizeF(std::abs(description.height) * 72.0 / 96.0);
    return f;
}

bool QtFontColorDialogs::ChooseFont(QWidget* parent, FontDescription& description, COLORREF&, bool fixedPitchOnly)
{
    QFontDialog dialog(DialogFontOf(description), parent);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    QFontDialog::FontDialogOptions options;
    if (fixedPitchOnly)
        options |= QFontDialog::MonospacedFonts;
    dialog.setOptions(options);
    if (kv::Ui().RunModal(dialog) != QDialog::Accepted)
        return false;
    description = DescriptionOf(dialog.currentFont());
    return true;
}

bool QtFontColorDialogs::ChooseColor(QWidget* parent, COLORREF& color)
{
    COLORREF* custom = CustomColorTable();
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, ColorFromRef(custom[i]));
    QColorDialog dialog(ColorFromRef(color), parent);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    const bool ok = kv::Ui().RunModal(dialog) == QDialog::Accepted;
    // The custom colours the user defined stay for every later dialog.
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
        custom[i] = RefFromColor(QColorDialog::customColor(i));
    if (!ok)
        return false;
    color = RefFromColor(dialog.currentColor());
    return true;
}
