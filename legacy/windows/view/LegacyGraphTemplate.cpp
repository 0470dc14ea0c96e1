/*
 * Provides the Qt font and colour dialogs behind FontColorDialogService, and a windows hook whose
 * AddDocTemplates registers the pack template pairing TDrawDocument with TMirelWindowView. Both
 * are file-level objects that exist for the whole run, and InstallLegacyDiagramWindows hands their
 * addresses to the services together with the diagram install.
 */
#include "LegacyGraphTemplate.h"

#include "LegacyDrawDocument.h"
#include "LegacyMirelApp.h"
#include "LegacyMirelWindowView.h"
#include "LegacyModalRunner.h"
#include "LegacyPackChart.h"
#include "MyFontColor.h"

#include <QColorDialog>
#include <QFontDialog>

namespace legacy {

namespace {

// The font and colour dialogs on Qt, run through the modal runner.
class QtFontColorDialogs : public FontColorDialogs {
public:
    // The colour argument is left untouched because this dialog does not choose colours.
    // SelectFont therefore keeps its current colour.
    bool ChooseFont(QWidget* parent, FontDescription& description, COLORREF&, bool fixedPitchOnly) override
    {
        QFontDialog dialog(CMyFontColor::MakeFont(description), parent);
        // With fixedPitchOnly the dialog lists monospaced fonts only.
        if (fixedPitchOnly)
            dialog.setOptions(QFontDialog::MonospacedFonts);
        if (RunModal(dialog) != QDialog::Accepted)
            return false;
        const QFont font = dialog.selectedFont();
        description.faceName = font.family();
        // Sizes up to 32 points, as the dialog offered them.
        const int points = font.pointSize() > 0 ? std::min(font.pointSize(), 32) : 0;
        const int pixels = font.pixelSize() > 0 ? font.pixelSize() : points * 4 / 3;
        description.height = -std::max(1, pixels);
        description.weight = font.weight();
        description.italic = font.italic();
        description.underline = font.underline();
        description.strikeOut = font.strikeOut();
        return true;
    }
    bool ChooseColor(QWidget* parent, COLORREF& color) override
    {
        // The shared table is loaded into Qt's custom colours before the dialog and read back
        // afterwards even on cancel, so custom colours the user edited are kept either way. At
        // most 16 are copied, fewer if Qt offers fewer.
        COLORREF* custom = CustomColorTable();
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, ColorFromRef(custom[i]));
        QColorDialog dialog(ColorFromRef(color), parent);
        const bool ok = RunModal(dialog) == QDialog::Accepted;
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            custom[i] = RefFromColor(QColorDialog::customColor(i));
        if (!ok)
            return false;
        color = RefFromColor(dialog.selectedColor());
        return true;
    }
};

// These have static storage because only their addresses are installed, and those must stay valid
// while the services use them.
QtFontColorDialogs Dialogs;
TGraphTemplateWindows Windows;

} // namespace

bool TGraphTemplateWindows::AddDocTemplates(TMirelApp& app)
{
    auto* graph = new CMultiDocTemplate(0, MakeFactoryAs<TDrawDocument, CDocument>(), FrameFactory(),
                                        MakeFactoryAs<TMirelWindowView, CView>());
    graph->SetDocString("\nPack File\nPack\nPack File (*.ak?)\n.ak1;.ak2;.ak3\nTessarin.Document.1\nPack File");
    app.AddDocTemplate(graph);
    return true;
}

void InstallLegacyDiagramWindows()
{
    // The diagram part is installed first, then the dialogs and then the windows hook that adds
    // the template.
    InstallLegacyDiagram();
    SetFontColorDialogService(&Dialogs);
    SetLegacyWindows(&Windows);
}

} // namespace legacy
