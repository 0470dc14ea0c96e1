#pragma once
// The diagram view's dialogs: pack information, the standardisation factor,
// the cell colours, an axis's minimum and maximum, the range sheet and the
// text input. The view reaches them all through this one seam; the default
// runs the program's dialogs (through the UI seam), tests may install others.
//
// Each operation edits its arguments only when it returns OK.
#include "WinTypes.h"

#include <QString>

#include <string>

class CTessarinDoc;
class QWidget;
struct AxisDefinition;

class ViewDialogs
{
public:
    virtual ~ViewDialogs() = default;

    // Pack information of the document (its header texts and values); true on OK.
    virtual bool EditPackInfo(CTessarinDoc& doc, QWidget* parent);
    // The standardisation value (shown as 1 / factor; 0 stays 0); true on OK.
    virtual bool EditStandardization(double& value, QWidget* parent);
    // `count` cell colours under the title with rows named rowLabel + number; true on OK.
    virtual bool EditCellColors(COLORREF* colors, int count, const std::string& title,
                                const std::string& rowLabel, QWidget* parent);
    // An axis's minimum and maximum in raw units, shown divided by the divisor; true on OK.
    virtual bool EditMinMax(double& low, double& high, double divisor, QWidget* parent);
    // The range sheet on the range indices and definitions: its result (IDOK
    // or IDCANCEL; the caller applies both, as "Edit" changes the definitions
    // at once) and whether the choice becomes the default.
    virtual int EditRanges(int* rangeIndices, AxisDefinition* definitions, int quantities, int ranges, int output,
                           bool& asDefault, QWidget* parent);
    // A text of at most maxLength characters; true on OK.
    virtual bool EditText(QString& text, int maxLength, QWidget* parent);
};

// The installed dialogs (the program's own unless others are installed).
ViewDialogs& ViewDialogService();
// Installs dialogs (not owned); returns the previous ones; null restores the default.
ViewDialogs* SetViewDialogService(ViewDialogs* dialogs);
