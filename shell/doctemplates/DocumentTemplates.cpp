/*
 * Builds and registers the program's document templates: the pack template (130), three more pack
 * ids (131 to 133), the online-data template (134), eight firmware templates numbered from 136 in
 * array order, and the parameter template (144). A second template for 130 with the list view is
 * kept by the application but not registered. The application also keeps pointers to the online
 * and parameter templates. Success means the document manager holds exactly 14 templates.
 */
#include "DocumentTemplates.h"
#include "OnlineDoc.h"
#include "OnlineEditView.h"
#include "AkkuDocManager.h"
#include "ShellFrameStringIds.h"
#include "Strings.h"
#include "TessarinApp.h"
#include "TessarinDoc.h"
#include "TessarinListView.h"
#include "TessarinView.h"
#include "VantorSoftDoc.h"

namespace {

CDocTemplate* Make(UINT id, const CDocTemplateClasses& classes)
{
    return new CAkkuMultiDocTemplate(id, classes.document, classes.frame, classes.view);
}

} // namespace

namespace kv::shell {

CDocTemplateClasses PackDocumentClasses()
{
    return {MakeFactoryAs<CTessarinDoc, CDocument>(), MakeFactoryAs<CChildFrame, CFrameWnd>(),
            MakeFactoryAs<CTessarinView, CView>()};
}

CDocTemplateClasses PackListDocumentClasses()
{
    return {MakeFactoryAs<CTessarinDoc, CDocument>(), MakeFactoryAs<CChildFrame, CFrameWnd>(),
            MakeFactoryAs<CTessarinListView, CView>()};
}

CDocTemplateClasses OnlineDocumentClasses()
{
    return {MakeFactoryAs<COnlineDoc, CDocument>(), MakeFactoryAs<COnlineChildFrame, CFrameWnd>(),
            MakeFactoryAs<COnlineEditView, CView>()};
}

bool CreateDocumentTemplates(CTessarinApp& app)
{
    using namespace kv::deviceconfig;
    app.AddDocTemplate(Make(130, PackDocumentClasses()));
    // The list view's template belongs to the application and is not registered.
    app.listTemplate = Make(130, PackListDocumentClasses());
    // The list template never passes through AddDocTemplate, so its document string is loaded here
    // directly.
    app.listTemplate->LoadTemplate();
    for (UINT id : {131u, 132u, 133u})
        app.AddDocTemplate(Make(id, PackDocumentClasses()));
    app.onlineTemplate = Make(134, OnlineDocumentClasses());
    app.AddDocTemplate(app.onlineTemplate);
    const CDocTemplateClasses firmware[] = {ZelmarkDocumentClasses(),   Zelmark2DocumentClasses(),
                                            Dovrinak3DocumentClasses(), VantorValDocumentClasses(),
                                            VantorMDocumentClasses(),   VantorLDocumentClasses(),
                                            VantorXLDocumentClasses(),  VantorXXLDocumentClasses()};
    // The ids follow the array: the first Zelmark classes get 136, the last Vantor classes 143.
    UINT id = 136;
    for (const CDocTemplateClasses& classes : firmware)
        app.AddDocTemplate(Make(id++, classes));
    const CDocTemplateClasses parameters = VantorSoftDocumentClasses();
    // The parameter template is its own class, not the CAkkuMultiDocTemplate that Make builds.
    app.parameterTemplate = new CVantorSoftDocTemplate(144, parameters.document, parameters.frame, parameters.view);
    app.AddDocTemplate(app.parameterTemplate);
    // Expected count: 1 + 3 + 1 + 8 + 1 = 14; any other count, or no document manager, returns
    // false.
    return app.m_pDocManager && app.m_pDocManager->GetTemplates().size() == 14;
}

} // namespace kv::shell
