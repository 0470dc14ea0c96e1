#include "LegacyGraphTemplate.h"

#include "LegacyDrawDocument.h"
#include "LegacyMirelApp.h"
#include "LegacyMirelWindowView.h"
#include "LegacyPackChart.h"

namespace legacy {

namespace {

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
    InstallLegacyDiagram();
    SetLegacyWindows(&Windows);
}

} // namespace legacy
