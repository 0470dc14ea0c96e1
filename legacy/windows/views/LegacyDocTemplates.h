#pragma once
// The three document templates of the pack document: the graph view first
// (it opens files), then the list and the info view, which serve only for
// further views of an open document and stay out of the file dialogs. All
// take "*.ak?" without regard to case, the pack folder as it is when they
// are asked, and the shared default extension. Every view sits in its own
// MDI child frame with icon 1002.
#include "DocView.h"

#include <cstdint>
#include <string>
#include <vector>

class QDialog;
class QListWidget;

namespace legacy {

class TMirelApp;

enum TemplateFlag : uint32_t {
    dtAutoDelete = 0x40000000,
    dtUpdateDir = 0x04000000,
    dtHidden = 0x02000000,
    dtOverwritePrompt = 0x00000002,
};

class TMirelDocTemplate : public CMultiDocTemplate {
public:
    TMirelDocTemplate(const char* viewName, ViewFactory view, uint32_t flags);

    const std::string& ViewName() const { return m_viewName; }
    uint32_t Flags() const { return m_flags; }
    bool IsHidden() const { return (m_flags & dtHidden) != 0; }
    // The flags as the registration table keeps them ("0x%lX").
    std::string FlagsText() const;
    // "Pack File" / "Akku Datei" as at start-up, "*.ak?".
    const std::string& Description() const { return m_description; }
    static const char* Filter() { return "*.ak?"; }
    // The folder and extension as they are now.
    static std::string DefaultFolder();
    static std::string DefaultExtension();
    // Whether a file name matches "*.ak?" (without regard to case).
    static bool MatchesFilter(const std::string& path);

    Confidence MatchDocType(const std::string& path, CDocument*& match) override;
    // A file is read before its window is made, so that a refused one leaves
    // no window behind its message; the busy cursor shows until the window
    // has drawn the pack.
    CDocument* OpenDocumentFile(const std::string& path, BOOL makeVisible = TRUE) override;
    // A further view of an open document, in its own child frame.
    CView* CreateView(CDocument* document);

private:
    std::string m_viewName;
    uint32_t m_flags;
    std::string m_description;
};

// The child frame of every view: the document's title (with ":n" when the
// document has several views), icon 1002; its close box closes the view.
class TMirelMDIChild : public CMDIChildWnd {
public:
    TMirelMDIChild();
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible = TRUE) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    // While the user has a menu open, the window shows without taking the
    // activation; it takes it once the menu is done with, unless another
    // window was made active meanwhile.
    void ActivateFrame(int showCommand = -1) override;

private:
    void WatchCloseBox();
    bool m_watching = false;
    bool m_placed = false;
};

// Registers the three templates with the application (graph, list, info).
void AddPackTemplates(TMirelApp& app);

// "Add View": offers the view names of the templates for the document and
// opens the chosen one; false when cancelled or no template fits.
bool AddViewFor(CWinApp& app, CDocument* document);

// The chooser itself, unshown (the names in template order).
QDialog* BuildViewChooser(const std::vector<std::string>& names, QListWidget** list);

} // namespace legacy
