#include "QtFontColorDialogs.h"
#include "UiServices.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>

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
    QFontDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    QFontDialog::FontDialogOptions options;
    if (fixedPitchOnly)
        options |= QFontDialog::MonospacedFonts;
    // The dialog lists its families when it is given a font, by the options
    // it has then: the options first. The font goes in by the family it is
    // drawn with, so that a face the machine does not have shows as the one
    // that stands in for it, not as the first of the list.
    dialog.setOptions(options);
    QFont font = DialogFontOf(description);
    font.setFamilies({QFontInfo(font).family()});
    dialog.setCurrentFont(font);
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
