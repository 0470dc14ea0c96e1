#include "DocumentTemplates.h"
#include "OnlineDoc.h"
#include "OnlineEditView.h"
#include "AkkuDocManager.h"
#include "ShellFrameStringIds.h"
#include "Strings.h"
#include "TessarinApp.h"
#include "TessarinDoc.h"

namespace {

// Until the diagram, list and online views are plugged in: the stand-in
// view, which for a pack counts its records too.
class CDocumentViewStandIn : public CStandInView {
protected:
    std::string Describe(CDocument& doc) const override
    {
        const std::string name = doc.GetPathName().empty() ? doc.GetTitle() : doc.GetPathName();
        auto* pack = dynamic_cast<CTessarinDoc*>(&doc);
        return kv::FormatMessageText(kv::LoadString(kv::resources::IDS_PACK_PLACEHOLDER), name,
                                     std::to_string(pack ? pack->GetRecordCount() : 0));
    }
};

CDocTemplate* Make(UINT id, const CDocTemplateClasses& classes)
{
    return new CAkkuMultiDocTemplate(id, classes.document, classes.frame, classes.view);
}

} // namespace

namespace kv::shell {

CDocTemplateClasses PackDocumentClasses()
{
    return {MakeFactoryAs<CTessarinDoc, CDocument>(), MakeFactoryAs<CChildFrame, CFrameWnd>(),
            MakeFactoryAs<CDocumentViewStandIn, CView>()};
}

CDocTemplateClasses PackListDocumentClasses()
{
    return PackDocumentClasses();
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
    app.listTemplate->LoadTemplate();
    for (UINT id : {131u, 132u, 133u})
        app.AddDocTemplate(Make(id, PackDocumentClasses()));
    app.onlineTemplate = Make(134, OnlineDocumentClasses());
    app.AddDocTemplate(app.onlineTemplate);
    const CDocTemplateClasses firmware[] = {ZelmarkDocumentClasses(),   Zelmark2DocumentClasses(),
                                            Dovrinak3DocumentClasses(), VantorValDocumentClasses(),
                                            VantorMDocumentClasses(),   VantorLDocumentClasses(),
                                            VantorXLDocumentClasses(),  VantorXXLDocumentClasses()};
    UINT id = 136;
    for (const CDocTemplateClasses& classes : firmware)
        app.AddDocTemplate(Make(id++, classes));
    app.parameterTemplate = Make(144, VantorSoftDocumentClasses());
    app.AddDocTemplate(app.parameterTemplate);
    return app.m_pDocManager && app.m_pDocManager->GetTemplates().size() == 14;
}

} // namespace kv::shell
