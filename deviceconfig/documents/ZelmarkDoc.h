#pragma once
// The firmware container documents, one class per file type: .zmx (the
// first charger generation with its display), .zx2 (the second generation),
// .dq3 (the card charger) and the vantor series .val, .m, .l, .xl, .xxl.
// Each holds the container read from its file; its view hands it to the
// firmware engine. Only .zmx and the vantor files can be saved; in admin mode
// a .zmx exports one raw image file per bank.
#include "DoSaveDocument.h"
#include "FirmwareContainerFile.h"

class CZelmarkDoc : public CDoSaveDocument, public CContainerRules
{
public:
    static constexpr UINT ID_FILE_EXPORT = 32771; // "&Export...\tCtrl+E"

    CZelmarkDoc();
    ~CZelmarkDoc() override;

    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
    // A file that breaks its format is reported as the library reports one:
    // "Unexpected file format." A file refused while it is opened is said
    // with nothing of it on the screen: its half-made window goes first (the
    // framework then drops the document with it).
    void ReportSaveLoadException(const std::string& path, const CException* e, BOOL saving,
                                 UINT defaultPromptId) override;

    // CContainerRules
    Reader GetReaderKind() const override { return Reader::Zmx; }
    int GetBanksPerPart() const override { return 4; }
    std::string GetPartPrefix() const override { return "zelm"; }
    int GetMaxParts() const override { return 10; }
    bool IsValidPartName(const std::string&) const override { return true; }

    const CFirmwareContainer& GetContainer() const { return m_container; }
    const CContainerFileInfo& GetFileInfo() const { return m_info; }

    // The raw export (admin mode only): one file per bank, each asked for.
    void OnExport(CWnd* parent);
    void OnExportCommand() { OnExport(nullptr); }
    void OnUpdateExport(CCmdUI* cmdUI);

protected:
    // Save and Save As greyed out in every state (types that cannot be written).
    void DisableSave();
    // Export handled by nothing and greyed out.
    void DisableExport();

    CFirmwareContainer m_container;
    CContainerFileInfo m_info;
};

class CZelmark2Doc : public CZelmarkDoc
{
public:
    CZelmark2Doc();
    Reader GetReaderKind() const override { return Reader::Zx2; }
    int GetBanksPerPart() const override { return 1; }
    std::string GetPartPrefix() const override { return "zelmarkion II"; }
    int GetMaxParts() const override { return 1; }
    bool IsValidPartName(const std::string&) const override { return false; }
};

class CDovrinak3Doc : public CZelmark2Doc
{
public:
    Reader GetReaderKind() const override { return Reader::Dq3; }
    std::string GetPartPrefix() const override { return "Dovrinak 3"; }
};

class CVantorValDoc : public CZelmarkDoc
{
public:
    CVantorValDoc();
    Reader GetReaderKind() const override { return Reader::Vantor; }
    int GetBanksPerPart() const override { return 1; }
    std::string GetPartPrefix() const override { return "vantor-value-"; }
    int GetMaxParts() const override { return 9; }
    bool IsValidPartName(const std::string& name) const override;
};

class CVantorMDoc : public CVantorValDoc
{
public:
    std::string GetPartPrefix() const override { return "vantor-m-"; }
};

class CVantorLDoc : public CVantorValDoc
{
public:
    std::string GetPartPrefix() const override { return "vantor-l-"; }
};

class CVantorXLDoc : public CVantorValDoc
{
public:
    std::string GetPartPrefix() const override { return "vantor-xl-"; }
};

class CVantorXXLDoc : public CVantorValDoc
{
public:
    std::string GetPartPrefix() const override { return "vantor-xxl-"; }
};

// The frame's broadcast: message with lParam to every view of every open
// firmware container document (through SendToViews); the last answer.
LRESULT BroadcastToContainerViews(UINT message, LPARAM lParam);
