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
    // A set that has never been saved has nothing on disk it could differ
    // from, so it never asks to be saved; only one with a file can change.
    void SetModifiedFlag(BOOL modified = TRUE) override;
    // The question before the set goes (its window closed, the program
    // ended, another file opened into it): a modified set asks as any
    // document does; one never saved, whose flag never rises, asks all the
    // same while its page holds changes nobody saved or wrote. TRUE when
    // the set may go.
    BOOL SaveModified() override;
    virtual void SerializeParameters(CVantorArchive& archive);
    // Takes another file into this document, as the one parameter document
    // must: its own changes first (the usual question), then the file. Not
    // while a parameter transfer runs (the stop sound). A file that cannot be
    // read leaves the document as it was. TRUE when the file is shown.
    BOOL OpenInPlace(const std::string& path);

    // The largest file that is read at all.
    static constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;

private:
    // Set once the new-document or open sequence has succeeded.
    bool m_opened = false;
    // Set while an open has begun to read lines into the page.
    bool m_pageTouched = false;
};

// The template of the parameter files. There is never a second parameter
// document: a file opened while one is open goes into that one (its window
// stays), and a new one is not made beside it.
class CVantorSoftDocTemplate : public CMultiDocTemplate
{
public:
    using CMultiDocTemplate::CMultiDocTemplate;
    CDocument* OpenDocumentFile(const std::string& path, BOOL makeVisible = TRUE) override;
};
