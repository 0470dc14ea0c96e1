/*
 * Implements the default dialog service: each operation builds the matching program dialog on the
 * stack, runs it modally and reports whether it closed with IDOK. ViewDialogService hands out
 * either an installed replacement or the file-local default instance.
 */
#include "ViewDialogs.h"
#include "CellColorDlg.h"
#include "CrvDesSheet.h"
#include "CrvInfoDlg.h"
#include "DialogStrings.h"
#include "InputTextDlg.h"
#include "MinMaxDlg.h"
#include "NormDlg.h"
#include "TessarinDoc.h"

namespace {
ViewDialogs ProgramDialogs;
// Null until SetViewDialogService installs a replacement.
ViewDialogs* Installed = nullptr;
} // namespace

bool ViewDialogs::EditPackInfo(CTessarinDoc& doc, QWidget* parent)
{
    CAkkuDataHd* header = doc.GetHeader();
    // A document without a header shows no dialog and counts as cancelled.
    if (!header)
        return false;
    CCrvInfoDlg dialog(parent, header);
    return dialog.DoModal() == IDOK;
}

bool ViewDialogs::EditStandardization(double& value, QWidget* parent)
{
    CNormDlg dialog(parent, &value);
    return dialog.DoModal() == IDOK;
}

bool ViewDialogs::EditCellColors(COLORREF* colors, int count, const std::string& title, const std::string& rowLabel,
                                 QWidget* parent)
{
    CCellColorDlg dialog(parent, colors, count, title, rowLabel);
    return dialog.DoModal() == IDOK;
}

bool ViewDialogs::EditMinMax(double& low, double& high, double divisor, QWidget* parent)
{
    CMinMaxDlg dialog(parent, &low, &high, divisor);
    return dialog.DoModal() == IDOK;
}

int ViewDialogs::EditRanges(int* rangeIndices, AxisDefinition* definitions, int quantities, int ranges, int output,
                            bool& asDefault, QWidget* parent)
{
    CCrvDesSheet sheet(kv::resources::IDS_GRAPH_RANGE_CAPTION, parent);
    sheet.SetData(rangeIndices, definitions, quantities, ranges, output, true, true);
    const int result = sheet.DoModal();
    // The default choice is read from the sheet's page after it closes, whether it closed with OK
    // or with cancel.
    asDefault = sheet.Page()->SetToDefault();
    return result;
}

bool ViewDialogs::EditText(QString& text, int maxLength, QWidget* parent)
{
    CInputTextDlg dialog(parent, text, maxLength);
    // The caller's text is only overwritten when the dialog closes with OK.
    if (dialog.DoModal() != IDOK)
        return false;
    text = dialog.GetText();
    return true;
}

ViewDialogs& ViewDialogService()
{
    return Installed ? *Installed : ProgramDialogs;
}

ViewDialogs* SetViewDialogService(ViewDialogs* dialogs)
{
    ViewDialogs* previous = Installed;
    Installed = dialogs;
    return previous;
}
