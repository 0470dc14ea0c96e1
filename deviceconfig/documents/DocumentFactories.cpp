#include "DocumentFactories.h"
#include "DoSaveDocument.h"
#include <QLabel>
#include <QPointer>
#include <filesystem>

CDocument* OpenVantorParameterDocument = nullptr;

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

// A plain view that names its document.
class CStandInFormView : public CView {
public:
    CStandInFormView() : label_(new QLabel)
    {
        label_->setAlignment(Qt::AlignCenter);
        label_->setMinimumSize(320, 200);
        SetWidget(label_);
    }
    ~CStandInFormView() override
    {
        // The label normally goes with its sub-window; one never placed is ours.
        if (label_ && !label_->parent())
            delete label_.data();
    }
    void OnUpdate(CView*, LPARAM, CObject*) override
    {
        if (!label_)
            return;
        CDocument* doc = GetDocument();
        std::string text = doc ? doc->GetTitle() : std::string();
        if (doc && !doc->GetPathName().empty())
            text += "\n" + doc->GetPathName();
        label_->setText(QString::fromStdString(text));
    }

private:
    QPointer<QLabel> label_;
};

CDocTemplateClasses FirmwareClasses()
{
    return {MakeFactoryAs<CStandInFileDocument, CDocument>(), FrameFactory(),
            MakeFactoryAs<CStandInFormView, CView>()};
}

} // namespace

namespace kv::deviceconfig {

CDocTemplateClasses ZelmarkDocumentClasses() { return FirmwareClasses(); }
CDocTemplateClasses Zelmark2DocumentClasses() { return FirmwareClasses(); }
CDocTemplateClasses Dovrinak3DocumentClasses() { return FirmwareClasses(); }
CDocTemplateClasses VantorValDocumentClasses() { return FirmwareClasses(); }
CDocTemplateClasses VantorMDocumentClasses() { return FirmwareClasses(); }
CDocTemplateClasses VantorLDocumentClasses() { return FirmwareClasses(); }
CDocTemplateClasses VantorXLDocumentClasses() { return FirmwareClasses(); }
CDocTemplateClasses VantorXXLDocumentClasses() { return FirmwareClasses(); }

CDocTemplateClasses VantorSoftDocumentClasses()
{
    return {MakeFactoryAs<CStandInParameterDocument, CDocument>(), FrameFactory(),
            MakeFactoryAs<CStandInFormView, CView>()};
}

} // namespace kv::deviceconfig
