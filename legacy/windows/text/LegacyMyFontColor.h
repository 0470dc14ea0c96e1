#pragma once
// The legacy program's font and colour holder: packdata's holder with the
// legacy rules. Fonts are made with the default pitch, the colour dialog's
// custom colours start as the legacy set, and a dialog that fails to run
// (not a plain cancel) is reported in the legacy program's German box.
#include "MyFontColor.h"
#include "WinTypes.h"

#include <QString>

class QWidget;

namespace legacy {

// The sixteen custom colours the colour dialog starts with.
extern const COLORREF LegacyCustomColors[16];
// Fills the shared custom colours with them (once per run; later calls keep
// what the user chose). The program calls it at start; the first colour
// dialog does so otherwise.
void InstallLegacyCustomColors();
// Forgets that they were filled (tests).
void ResetLegacyCustomColors();

class TMyFontColor : public CMyFontColor {
public:
    TMyFontColor(QWidget* owner = nullptr, const QString& face = QStringLiteral("Terminal"), int height = -9,
                 int width = 0, int escapement = 0, int orientation = 0, int weight = 400);
    ~TMyFontColor() override;

    // Replaces the font (default pitch); the colour goes back to black.
    bool CreateFont(const QString& face, int height, int width, int escapement, int orientation, int weight);
    void SetBold(bool bold);
    // Text height plus external leading.
    int GetLineHeight() const { return GetTextHeight(); }

    // The font dialog (screen fonts up to 32 points, with colour): on OK the
    // chosen font and, unless black was chosen, the chosen colour.
    bool SelectFont();
    // The colour dialog with the current colour; OK sets the colour through
    // the virtual SetColor.
    bool SelectColor();

protected:
    // The owner of dialogs and message boxes; without one a failing dialog
    // is not reported.
    virtual QWidget* DialogOwner() const { return m_owner; }
    virtual bool HasDialogOwner() const { return m_owner != nullptr; }

private:
    void ReportDialogError() const;
};

} // namespace legacy
