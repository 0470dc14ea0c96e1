/*
 * Opens the main frame's modal dialogs and sheets; each wrapper builds one dialog from the
 * caller's data, runs it and reports whether it ended with OK, or returns the raw result.
 * FrameDialogs returns the object installed by SetFrameDialogs, or a function-local default when
 * none is installed.
 */
#include "FrameDialogs.h"
#include "AxisDefinition.h"
#include "CellColorDlg.h"
#include "ChkUpdSheet.h"
#include "CrvDesSheet.h"
#include "CrvSelDlg.h"
#include "CurveSelection.h"
#include "DialogStrings.h"
#include "GraphDrawModeDlg.h"
#include "MainAkku.h"
#include "OptionsPropSheet.h"
#include "PenSizeDlg.h"
#include "ProgramVariant.h"
#include "Settings.h"
#include "Strings.h"
#include "UCLevelDlg.h"
#include "UiServices.h"
#include <QDialog>

#include <algorithm>

namespace kv::shell {

namespace {

// Lowest and highest pen width offered by both pen-size dialogs.
constexpr int MinPenSize = 1;
constexpr int MaxPenSize = 4;

// Tessarin brings the colour dialogs' titles along, in English and German.
const char* const TessarinCurveColorsTitle[2] = {"Graph Colors", "Diagramm-Farben"};
// Indexed by language: 1 picks the German title, any other value the English one.
const char* const TessarinCellColorsTitle[2] = {"Cell Colors", "Zellen-Farben"};

CFrameDialogs& ProgramDialogs()
{
    static CFrameDialogs dialogs;
    return dialogs;
}

// A reference to the pointer, so SetFrameDialogs can replace it; the object it points to is not
// owned here.
CFrameDialogs*& Installed()
{
    static CFrameDialogs* dialogs = nullptr;
    return dialogs;
}

} // namespace

int RunFrameDialog(QDialog& dialog)
{
    return kv::Ui().RunModal(dialog);
}

bool CFrameDialogs::SelectCurves(CCrvSelDlgXfer& record, int output, bool speedController, QWidget* parent)
{
    CCrvSelDlg dialog(parent, record, output, speedController);
    return dialog.DoModal() == IDOK;
}

// Returns IDCANCEL without showing anything for a null array or an output outside
// 0..CurveOutputCount-1; otherwise the sheet's own result.
int CFrameDialogs::EditGraphRanges(int* rangeIndices, int output, QWidget* parent)
{
    if (!rangeIndices || output < 0 || output >= CurveOutputCount)
        return IDCANCEL;
    CCrvDesSheet sheet(kv::resources::IDS_GRAPH_RANGE_CAPTION, parent);
    // The callers name twelve quantities; the page shows the rows it has and
    // stores only the ten the selection keeps.
    sheet.SetData(rangeIndices, AxisDefinitionTable.data(), 12, AxisRangeCount, output);
    return sheet.DoModal();
}

bool CFrameDialogs::EditCellThreshold(CUcellMin& setting, QWidget* parent)
{
    CUCLevelDlg dialog(parent, &setting, kv::resources::IDS_THRESHOLD_CAPTION, kv::resources::IDS_THRESHOLD_LABEL);
    return dialog.DoModal() == IDOK;
}

bool CFrameDialogs::EditColors(CColorList& colors, int count, bool cells, QWidget* parent)
{
    // The diagram tables follow the list, so both change together on OK.
    COLORREF* table = cells ? DiagramCellColors.data() : DiagramCurveColors.data();
    const int tableSize = int(cells ? DiagramCellColors.size() : DiagramCurveColors.size());
    // The count handed on never exceeds the diagram table, e.g. 20 requested with a 12-entry table
    // gives 12.
    count = std::min(count, tableSize);
    std::string title;
    // Only Tessarin sets a title; Corvane passes an empty one.
    if (kv::CurrentProgram().IsTessarin()) {
        const int language = kv::LanguageIndex() == 1 ? 1 : 0;
        title = (cells ? TessarinCellColorsTitle : TessarinCurveColorsTitle)[language];
    }
    CCellColorDlg dialog(parent, &colors, 0, table, count, title);
    return dialog.DoModal() == IDOK;
}

bool CFrameDialogs::EditPenSizes(int* widths, int count, bool cells, QWidget* parent)
{
    if (cells) {
        CPenSizeDlg dialog(parent, widths, count, MinPenSize, MaxPenSize);
        return dialog.DoModal() == IDOK;
    }
    // Curve widths get their own caption and row label; cell widths use the dialog's defaults.
    CPenSizeDlg dialog(parent, widths, count, MinPenSize, MaxPenSize, "Pensize", "Axis ");
    return dialog.DoModal() == IDOK;
}

bool CFrameDialogs::EditGraphDrawMode(CGraphDrawMode& setting, QWidget* parent)
{
    CGraphDrawModeDlg dialog(parent, &setting);
    return dialog.DoModal() == IDOK;
}

bool CFrameDialogs::ShowOptions(CMainAkku& engine, QWidget* parent)
{
    return RunOptionsSheet(parent, engine.GetOptionsSettings()) == IDOK;
}

void CFrameDialogs::CheckForUpdates(kv::update::CUpdateHost& host, QWidget* parent)
{
    CChkUpdSheet sheet(host, parent);
    RunFrameDialog(sheet);
}

CFrameDialogs& FrameDialogs()
{
    return Installed() ? *Installed() : ProgramDialogs();
}

// Returns the previous object so a caller can restore it; null brings back the default, and the
// installed object is never deleted here.
CFrameDialogs* SetFrameDialogs(CFrameDialogs* dialogs)
{
    CFrameDialogs* previous = Installed();
    Installed() = dialogs;
    return previous;
}

} // namespace kv::shell
