#pragma once
// The modal dialogs that the frame's commands open, each behind one call that
// edits its arguments only when the dialog ends with OK. Every dialog runs
// through the UI seam, so tests script them; tests may also install dialogs
// of their own.
#include "WinTypes.h"

#include <string>

class CCrvSelDlgXfer;
class CColorList;
class CGraphDrawMode;
class CMainAkku;
class CUcellMin;
class QDialog;
class QWidget;

namespace kv::update {
class CUpdateHost;
}

namespace kv::shell {

// Runs a modal dialog through the UI seam; QDialog::Accepted or the result it ended with.
int RunFrameDialog(QDialog& dialog);

class CFrameDialogs {
public:
    virtual ~CFrameDialogs() = default;

    // "Graph Selection" of output k (0..2); speedController offers the controller quantities.
    virtual bool SelectCurves(CCrvSelDlgXfer& record, int output, bool speedController, QWidget* parent);
    // The range sheet ("Graph Range Properties") on the ten range indices of output k.
    // Returns the sheet's result: IDOK, or IDCANCEL.
    virtual int EditGraphRanges(int rangeIndices[10], int output, QWidget* parent);
    // The cell threshold voltage.
    virtual bool EditCellThreshold(CUcellMin& setting, QWidget* parent);
    // `count` colours of a colour list (21 curve or 14 cell colours); the
    // diagram's curve or cell colour table changes with it.
    virtual bool EditColors(CColorList& colors, int count, bool cells, QWidget* parent);
    // `count` line widths from 1 to 4; cells: the cell widths with the dialog's own texts.
    virtual bool EditPenSizes(int* widths, int count, bool cells, QWidget* parent);
    virtual bool EditGraphDrawMode(CGraphDrawMode& setting, QWidget* parent);
    // The Options sheet on the engine's settings.
    virtual bool ShowOptions(CMainAkku& engine, QWidget* parent);
    // The update check and download wizard.
    virtual void CheckForUpdates(kv::update::CUpdateHost& host, QWidget* parent);
};

// The installed dialogs (the program's own until something else is installed).
CFrameDialogs& FrameDialogs();
// Installs dialogs (not owned); returns the previous ones; null restores the program's own.
CFrameDialogs* SetFrameDialogs(CFrameDialogs* dialogs);

} // namespace kv::shell
