#pragma once
// The document classes of the firmware containers (templates 136-143) and of
// the vantor parameter files (template 144), one factory set per template.
#include "DocView.h"
#include <QLabel>
#include <QPointer>

// The classes a document template makes: document, child frame (empty: a
// plain MDI child) and view.
struct CDocTemplateClasses {
    DocumentFactory document;
    FrameFactory frame;
    ViewFactory view;
};

// The open vantor parameter document (at most one); null when none.
extern CDocument* OpenVantorParameterDocument;

// A placeholder view: a label that names its document (title and path).
class CStandInView : public CView {
public:
    CStandInView();
    ~CStandInView() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

protected:
    // The label's text for the document.
    virtual std::string Describe(CDocument& doc) const;

private:
    QPointer<QLabel> label_; // goes with its sub-window
};

namespace kv::deviceconfig {

CDocTemplateClasses ZelmarkDocumentClasses();    // 136, .zmx
CDocTemplateClasses Zelmark2DocumentClasses();   // 137, .zx2
CDocTemplateClasses Dovrinak3DocumentClasses();  // 138, .dq3
CDocTemplateClasses VantorValDocumentClasses();  // 139, .val
CDocTemplateClasses VantorMDocumentClasses();    // 140, .m
CDocTemplateClasses VantorLDocumentClasses();    // 141, .l
CDocTemplateClasses VantorXLDocumentClasses();   // 142, .xl
CDocTemplateClasses VantorXXLDocumentClasses();  // 143, .xxl
CDocTemplateClasses VantorSoftDocumentClasses(); // 144, .vpf

} // namespace kv::deviceconfig
