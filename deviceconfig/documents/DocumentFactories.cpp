#include "DocumentFactories.h"
#include "DoSaveDocument.h"
#include "ZelmarkChildFrame.h"
#include "ZelmarkDoc.h"
#include "ZelmarkFormView.h"
#include <QLabel>
#include <filesystem>

CDocument* OpenVantorParameterDocument = nullptr;

CStandInView::CStandInView() : label_(new QLabel)
{
    label_->setAlignment(Qt::AlignCenter);
    label_->setMinimumSize(320, 200);
    label_->setWordWrap(true);
    SetWidget(label_);
}

CStandInView::~CStandInView()
{
    // The label normally goes with its sub-window; one never placed is ours.
    if (label_ && !label_->parent())
        delete label_.data();
}

void CStandInView::OnUpdate(CView*, LPARAM, CObject*)
{
    if (CDocument* doc = GetDocument(); doc && label_)
        label_->setText(QString::fromStdString(Describe(*doc)));
}

std::string CStandInView::Describe(CDocument& doc) const
{
    std::string text = doc.GetTitle();
    if (!doc.GetPathName().empty())
        text += "\n" + doc.GetPathName();
    return text;
}

namespace {

// A document that keeps its file's bytes as they are.
class CStandInFileDocument : public CDoSaveDocument {
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            if (!bytes_.empty())
                ar.Write(bytes_.data(), UINT(bytes_.size()));
            return;
        }
        bytes_.clear();
        char block[4096];
        for (UINT n; (n = ar.Read(block, sizeof block)) > 0;)
            bytes_.insert(bytes_.end(), block, block + n);
    }
    void DeleteContents() override { bytes_.clear(); }
    std::size_t GetSize() const { return bytes_.size(); }

private:
    std::vector<char> bytes_;
};

class CStandInParameterDocument : public CStandInFileDocument {
public:
    CStandInParameterDocument() { OpenVantorParameterDocument = this; }
    ~CStandInParameterDocument() override
    {
        if (OpenVantorParameterDocument == this)
            OpenVantorParameterDocument = nullptr;
    }
};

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
    return {MakeFactoryAs<CStandInParameterDocument, CDocument>(), FrameFactory(),
            MakeFactoryAs<CStandInView, CView>()};
}

} // namespace kv::deviceconfig
