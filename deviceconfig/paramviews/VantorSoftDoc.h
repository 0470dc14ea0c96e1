#pragma once
// The vantor parameter document: one parameter set kept as a ".vpf" file.
// Its view embeds the parameter page; the document writes the header and
// lets each view write or read the page's lines. At most one exists at a time
// (the frame offers no second one): OpenVantorParameterDocument names it.
// The document, its child window and its view are made by template 144.
#include "DoSaveDocument.h"
#include "DocumentFactories.h"   // OpenVantorParameterDocument

class CVantorArchive;

class CVantorSoftDoc : public CDoSaveDocument
{
public:
    CVantorSoftDoc();
    ~CVantorSoftDoc() override;

    // A new document binds its page and then counts as unchanged.
    BOOL OnNewDocument() override;
    // The whole file is checked before anything changes: a damaged file
    // leaves image and page as they were.
    BOOL OnOpenDocument(const std::string& path) override;
    // Written beside the old file and renamed over it on success.
    BOOL OnSaveDocument(const std::string& path) override;
    // Refused with the stop sound while a parameter transfer runs, once the
    // document has opened: a new or opened document that failed goes at once.
    void OnCloseDocument() override;
    virtual void SerializeParameters(CVantorArchive& archive);

    // The largest file that is read at all.
    static constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;

private:
    // Set once the new-document or open sequence has succeeded.
    bool m_opened = false;
};
