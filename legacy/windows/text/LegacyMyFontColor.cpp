/*
 * Puts the legacy rules on top of CMyFontColor. Every font is rebuilt with fixedPitch cleared. The
 * font and colour dialogs are reached through FontColorDialogService, and a failure is reported in
 * a message box only when a dialog owner exists. The shared custom colour table is filled from
 * LegacyCustomColors once, under a flag that ResetLegacyCustomColors clears. SelectFont and
 * SelectColor work on copies and change the held font or colour only when the dialog returns OK.
 */
#include "LegacyMyFontColor.h"

#include "LegacyMessages.h"

#include <memory>

namespace legacy {

// InstallLegacyCustomColors copies these into CustomColorTable, index for index.
const COLORREF LegacyCustomColors[16] = {0xFF0000, 0x0000FF, 0x00FF00, 0xFF00FF, 0x0080FF, 0xFFFF00,
                                         0x00FFFF, 0x004080, 0xFFFFFF, 0xE0E0E0, 0xC0C0C0, 0xA0A0A0,
                                         0x808080, 0x606060, 0x404040, 0x000000};

namespace {
// Set by the first InstallLegacyCustomColors. While it stays set, later calls leave the table
// alone and whatever the user picked is kept.
bool CustomColorsFilled = false;
}

void InstallLegacyCustomColors()
{
    if (CustomColorsFilled)
        return;
    // The flag is set before the copy, so a second call returns at once.
    CustomColorsFilled = true;
    COLORREF* table = CustomColorTable();
    for (int i = 0; i < 16; ++i)
        table[i] = LegacyCustomColors[i];
}

void ResetLegacyCustomColors()
{
    CustomColorsFilled = false;
}

TMyFontColor::TMyFontColor(QWidget* owner, const QString& face, int height, int width, int escapement,
                           int orientation, int weight)
    : CMyFontColor(owner, face, height, width, escapement, orientation, weight)
{
    // Builds the font again through this class's CreateFont, so the starting font also has
    // fixedPitch cleared.
    CreateFont(face, height, width, escapement, orientation, weight);
}

TMyFontColor::~TMyFontColor() = default;

bool TMyFontColor::CreateFont(const QString& face, int height, int width, int escapement, int orientation,
                              int weight)
{
    CMyFontColor::CreateFont(face, height, width, escapement, orientation, weight);
    // The base call fills m_description. Only the pitch is then cleared, and m_font is rebuilt
    // from the changed description, replacing the font the base made. The result is true in every
    // case.
    m_description.fixedPitch = false;
    m_font = std::make_unique<QFont>(MakeFont(m_description));
    return true;
}

void TMyFontColor::SetBold(bool bold)
{
    // Copied first because CreateFont overwrites m_description. Only face, height, width,
    // escapement and orientation are carried over, and the weight becomes 700 or 400.
    const FontDescription d = m_description;
    CreateFont(d.faceName, d.height, d.width, d.escapement, d.orientation, bold ? 700 : 400);
}

void TMyFontColor::ReportDialogError() const
{
    // A cancelled dialog also makes ChooseFont or ChooseColor return false. The box appears only
    // when the service says the last dialog failed and an owner exists.
    if (HasDialogOwner() && FontColorDialogService().LastDialogFailed())
        MessageBox("Fehler beim Ausf\xC3\xBChren des Dialoges!", "Meldung", MB_OK);
}

bool TMyFontColor::SelectFont()
{
    // Copies are edited, so a cancel or failure leaves the held font and colour as they were. The
    // false argument lets the dialog offer all fonts, not only monospaced ones.
    FontDescription chosen = m_description;
    COLORREF chosenColor = m_color;
    if (!FontColorDialogService().ChooseFont(DialogOwner(), chosen, chosenColor, false)) {
        ReportDialogError();
        return false;
    }
    // The new font is built from the chosen description before that description replaces
    // m_description.
    m_font = std::make_unique<QFont>(MakeFont(chosen));
    m_description = chosen;
    // Black from the font dialog means no colour was chosen.
    if (chosenColor != 0)
        m_color = chosenColor;
    return m_font != nullptr;
}

bool TMyFontColor::SelectColor()
{
    // Fills the table here in case the program did not do so at start.
    InstallLegacyCustomColors();
    COLORREF color = m_color;
    if (!FontColorDialogService().ChooseColor(DialogOwner(), color)) {
        ReportDialogError();
        return false;
    }
    // The colour goes through the virtual SetColor, so a derived class sees the change.
    SetColor(color);
    return true;
}

} // namespace legacy
