#include "DocumentFactories.h"
#include <QLabel>
#include "VantorSoftChildWnd.h"
#include "VantorSoftDoc.h"
#include "VantorSoftView.h"
#include "ZelmarkChildFrame.h"
#include "ZelmarkDoc.h"
#include "ZelmarkFormView.h"

CDocument* OpenVantorParameterDocument = nullptr;

CStandInView::CStandInView() : label_(new QLabel)
{
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignCenter);
    label_->setMinimumSize(320, 200);
    label_->setWordWrap(true);
    SetWidget(label_);
}

// The QPointer becomes null once its sub-window has deleted the label, so this check never deletes
// it a second time.
CStandInView::~CStandInView()
{
    // The label normally goes with its sub-window; one never placed is ours.
    if (label_ && !label_->parent())
        delete label_.data();
}

void CStandInView::OnUpdate(CView*, LPARAM, CObject*)
{
    // Without a document, or after the label is gone, the text stays as it was.
    if (CDocument* doc = GetDocument(); doc && label_)
        label_->setText(QString::fromStdString(Describe(*doc)));
}

std::string CStandInView::Describe(CDocument& doc) const
{
    std::string text = doc.GetTitle();
    // The path goes on a second line only when it is not empty, so a document with no path shows
    // its title alone.
    if (!doc.GetPathName().empty())
        text += "\n" + doc.GetPathName();
    return text;
}

namespace {

template <class Doc, class Frame, class View>
CDocTemplateClasses Classes()
{
    return {MakeFactoryAs<Doc, CDocument>(), MakeFactoryAs<Frame, CFrameWnd>(), MakeFactoryAs<View, CView>()};
}

} // namespace

namespace kv::deviceconfig {

CDocTemplateClasses ZelmarkDocumentClasses() { return Classes<CZelmarkDoc, CZelmarkChildFrame, CZelmarkFormView>(); }
CDocTemplateClasses Zelmark2DocumentClasses() { return Classes<CZelmark2Doc, CZelmarkChildFrame, CZelmark2FormView>(); }
CDocTemplateClasses Dovrinak3DocumentClasses()
{
    return Classes<CDovrinak3Doc, CDovrinak3ChildFrame, CDovrinak3FormView>();
}
CDocTemplateClasses VantorValDocumentClasses() { return Classes<CVantorValDoc, CZelmarkChildFrame, CVantorValFormView>(); }
CDocTemplateClasses VantorMDocumentClasses() { return Classes<CVantorMDoc, CZelmarkChildFrame, CVantorMFormView>(); }
CDocTemplateClasses VantorLDocumentClasses() { return Classes<CVantorLDoc, CZelmarkChildFrame, CVantorLFormView>(); }
CDocTemplateClasses VantorXLDocumentClasses() { return Classes<CVantorXLDoc, CZelmarkChildFrame, CVantorXLFormView>(); }
CDocTemplateClasses VantorXXLDocumentClasses() { return Classes<CVantorXXLDoc, CZelmarkChildFrame, CVantorXXLFormView>(); }

CDocTemplateClasses VantorSoftDocumentClasses()
{
    return Classes<CVantorSoftDoc, CVantorSoftChildWnd, CVantorSoftView>();
}

} // namespace kv::deviceconfig
