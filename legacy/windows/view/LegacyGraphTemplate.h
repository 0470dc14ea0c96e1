#pragma once
// The program's pack documents shown as diagrams: the graph template with
// the graph view, the chart of every pack header, and font and colour
// dialogs on Qt. The windows of the info, online and printing parts add to
// this when they come.
#include "LegacyWindowsHooks.h"

namespace legacy {

class TGraphTemplateWindows : public TLegacyWindows {
public:
    bool AddDocTemplates(TMirelApp& app) override;
};

// Installs the chart factory, the graph template and the dialogs. Call once
// before the application object is made.
void InstallLegacyDiagramWindows();

} // namespace legacy
