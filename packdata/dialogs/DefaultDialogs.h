#pragma once
// The main frame's dialogs on what new diagrams start with: curve and cell
// colours, line widths, the cell threshold, the drawing mode and the
// predefined ranges of each output. Each changes its object only on OK and
// answers whether the dialog ended with OK.
class QWidget;

bool EditDefaultCurveColors(QWidget* parent);
bool EditDefaultCellColors(QWidget* parent);
bool EditDefaultCurvePenSizes(QWidget* parent);
bool EditDefaultCellPenSizes(QWidget* parent);
bool EditCellThreshold(QWidget* parent);
// After OK every view of every pack document redraws.
bool EditGraphDrawMode(QWidget* parent);
// The range sheet on a copy of output's range indices, written back when the
// sheet ends (the copy changes only on OK); the limits it edits are the
// process-wide axis definitions, changed at once.
bool EditDefaultRanges(int output, QWidget* parent);
