#pragma once
// An online-data file (.lad) opened as a document: its bytes in a text view
// (one byte a character, 0 to 255 both ways) and, where the main frame runs,
// its replay as if the device were attached. The child window opens
// minimised. The program hands .lad files to the frame's replay directly;
// this document arises where the online-data template opens a file itself.
#include "DoSaveDocument.h"
#include "Window.h"

#include <functional>
#include <string>

// The main frame's replay start while the frame exists (it installs it);
// empty: no main frame. Answers TRUE when the replay was set up.
extern std::function<BOOL(const std::string& path)> OnlineReplayStarter;

class COnlineDoc : public CDoSaveDocument {
public:
    COnlineDoc();
    ~COnlineDoc() override;

    // Hands the archive to the first view's raw text serialisation.
    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
    // The file's text, then the frame's replay of it: FALSE when the replay
    // is refused (a pack records online), and the document is dropped.
    BOOL OnOpenDocument(const std::string& path) override;
    // A load the view cancelled has told the user already.
    void ReportSaveLoadException(const std::string& path, const CException* e, BOOL saving,
                                 UINT defaultPromptId) override;
};

// The child window of the online document: it opens minimised.
class COnlineChildFrame : public CMDIChildWnd {
public:
    void ActivateFrame(int showCommand = -1) override;
};
