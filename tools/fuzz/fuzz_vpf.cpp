// Vantor parameter files (.vpf) opened as the user opens them: the document
// template makes the document, its child window and the view with the
// parameter page, whose controls read the file's lines. A file the document
// takes must save and open again.
#include "FuzzSupport.h"

#include "DocumentFactories.h"
#include "DocView.h"
#include "EngineHost.h"
#include "MainAkku.h"
#include "Profile.h"
#include "VantorPage.h"
#include "VantorSoftChildWnd.h"
#include "VantorSoftDoc.h"
#include "VantorSoftView.h"
#include "VantorTransfer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace {

// The main window with the engine chain, as the page finds it.
class Frame : public CMDIFrameWnd, public CMainAkku
{
public:
    Frame()
    {
        SetEngineHost(&host);
        FirstTickDone = true;
        CWnd::SetMainWnd(this);
    }
    ~Frame() override
    {
        if (CWnd::GetMainWnd() == this)
            CWnd::SetMainWnd(nullptr);
        SetEngineHost(nullptr);
    }
    CEngineHost host;
};

struct Program
{
    Program()
    {
        CVantorPage::ModelPrompt() = [](QWidget*) -> std::optional<std::string> { return std::nullopt; };
        app = std::make_unique<CWinApp>("Corvane");
        frame = std::make_unique<Frame>();
        frame->CreateWidgets("Corvane");
        app->m_pMainWnd = frame.get();
        tmpl = new CMultiDocTemplate(144, MakeFactoryAs<CVantorSoftDoc, CDocument>(),
                                     MakeFactoryAs<CVantorSoftChildWnd, CFrameWnd>(),
                                     MakeFactoryAs<CVantorSoftView, CView>());
        tmpl->LoadTemplate();
        app->AddDocTemplate(tmpl);
        // Once before the inputs: the caches a first page fills (fonts,
        // styles) are not taken for leaks of an input.
        const std::string warm = kvfuzz::WriteFile("warm.vpf", std::string("[Parameter]\r\n"));
        Open(warm);
        CloseAll();
    }
    CVantorSoftDoc* Open(const std::string& path)
    {
        return dynamic_cast<CVantorSoftDoc*>(tmpl->OpenDocumentFile(path));
    }
    void CloseAll()
    {
        CancelParameterTransfer();
        app->CloseAllDocuments(FALSE);
        kvfuzz::ProcessEvents();
    }
    std::unique_ptr<CWinApp> app;
    std::unique_ptr<Frame> frame;
    CDocTemplate* tmpl = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    static Program* program = new Program;
    kvfuzz::Ui().Clear();
    // What the page and its window remember goes to the profile in one replacement.
    kv::Profile::Batch batch;
    const std::string path = kvfuzz::WriteFile("parameters.vpf", data, size);
    if (CVantorSoftDoc* doc = program->Open(path)) {
        const std::string copy = kvfuzz::Scratch() + "/copy.vpf";
        const bool saved = doc->OnSaveDocument(copy);
        program->CloseAll();
        if (saved) {
            kvfuzz::Check(program->Open(copy) != nullptr, "a saved parameter file does not open again");
            program->CloseAll();
        }
    }
    program->CloseAll();
    kvfuzz::Ui().Clear();
    return 0;
}
