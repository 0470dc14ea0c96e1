/*
 * Builds one test world per test: an application with a registry key, an engine that is both the
 * online engine and the firmware update, and a frame that is the engine's host. SetUp wires them
 * in a fixed order, and TearDown undoes that order before it destroys frame, engine and
 * application. The frame passes every update callback to the firmware dialog owner, and it keeps
 * the broadcasts, status texts and info texts so the tests can check them. The free helpers build
 * container file texts: header lines, then hex bank lines, each line ended by CR LF.
 */
#pragma once
// A main frame for the firmware container documents in the tests: an MDI
// frame with the engine chain, templates 136 to 143 with the container
// documents, frames and views, and the firmware dialog's owner; every
// WM_TIMER runs what the frame's timer runs (the dialog's lifetime, then the
// engine's tick).
#include "DocView.h"
#include "EngineHost.h"
#include "FirmwareDialogOwner.h"
#include "FirmwareUpdateDlg.h"
#include "MainAkku.h"
#include "MainFirmUpd.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "ZelmarkChildFrame.h"
#include "ZelmarkDoc.h"
#include "ZelmarkFormView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMainWindow>
#include <QMdiArea>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

// The online engine with the firmware update installed on it, as the frame has them.
class ViewTestEngine : public CMainAkku, public CMainFirmUpd
{
public:
    // Both have these; the engine's forms ask the installed update.
    using CMainAkku::IsBusy;
    using CMainAkku::SendBlock;
    using CMainAkku::SendChar;

    // Bases are built in declaration order, so the CMainAkku part already exists when its
    // reference is given to the CMainFirmUpd part; both parts are the same object.
    ViewTestEngine() : CMainFirmUpd(static_cast<CMainAkku&>(*this)) {}
    // Reports are collected rather than shown. A plain report is stored with type 0 so the two
    // kinds share one list.
    void ShowFirmwareReport(const std::string& text, UINT type) override { reports.emplace_back(text, type); }
    void ShowReport(const std::string& text) override { reports.emplace_back(text, 0); }
    std::vector<std::pair<std::string, UINT>> reports;
};

class ContainerTestFrame : public CMDIFrameWnd, public CEngineHost
{
public:
    // The frame hands itself to the dialog owner. The message handlers are installed here, so they
    // exist before SetUp or any test sends the frame a message.
    explicit ContainerTestFrame(CMainFirmUpd& engine) : m_engine(engine), owner(this)
    {
        CFirmwareDialogOwner::InstallMessageHandlers(*this, engine);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_TIMER is handled here and never reaches the base frame. The dialog's lifetime is
        // updated before the engine's tick, and ticks counts the calls.
        if (message == WM_TIMER) {
            ++ticks;
            owner.UpdateLifetime(m_engine);
            // A cross-cast from the update part to the online part. It succeeds for
            // ViewTestEngine; for an engine without CMainAkku it gives null and the tick is
            // skipped.
            if (auto* akku = dynamic_cast<CMainAkku*>(&m_engine))
                akku->OnTimer();
            return 0;
        }
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
    void BroadcastToDocuments(UINT message, LPARAM lParam) override
    {
        // The message is stored before the views get it, so a test can find WM_DEVICE_VIEW_REFRESH
        // here even if no view reacts.
        broadcasts.push_back(message);
        BroadcastToContainerViews(message, lParam);
    }
    void OnUpdateAnimate(int flag) override { owner.OnUpdateAnimate(flag); }
    void OnUpdateFinished() override { owner.OnUpdateFinished(); }
    void OnUpdateTotalCounts(int p, int l, int b) override { owner.OnUpdateTotalCounts(p, l, b); }
    void OnUpdateSentCounts(int p, int l, int b) override { owner.OnUpdateSentCounts(p, l, b); }
    void OnUpdateLanguage(const std::string& t) override { owner.OnUpdateLanguage(t); }
    void OnUpdateStatus(const std::string& t) override
    {
        // Stored first, then passed on, so the list keeps every status text in the order it came.
        status.push_back(t);
        owner.OnUpdateStatus(t);
    }
    void OnUpdateInfoText(const std::string& t, int f, int to) override
    {
        // Only the text is stored; the two numbers go only to the dialog owner.
        infos.push_back(t);
        owner.OnUpdateInfoText(t, f, to);
    }
    void OnUpdateListTitle(const std::string& t) override { owner.OnUpdateListTitle(t); }
    void OnUpdateCountdown(long s, bool c) override { owner.OnUpdateCountdown(s, c); }

    // A reference, so the engine must outlive the frame; TearDown destroys the frame first.
    CMainFirmUpd& m_engine;
    // Holds the firmware dialog; tests read GetDialog() after a timer message.
    CFirmwareDialogOwner owner;
    std::vector<UINT> broadcasts;
    std::vector<std::string> status;
    std::vector<std::string> infos;
    int ticks = 0;
};

// The application with the container templates, the frame and its engine.
class ContainerViews : public ::testing::Test
{
protected:
    // Clears the recorded UI events and admin mode, and deletes the profile root, so no state
    // carries over between tests. The engine is made before the frame because the frame keeps a
    // reference to it. The host and main engine are set only after the frame has its widgets.
    void SetUp() override
    {
        kvtest::Ui().Clear();
        AdminMode = 0;
        kv::Profile::DeleteRoot("KvFirmwareViews");
        app = std::make_unique<CWinApp>("Corvane");
        app->SetRegistryKey("KvFirmwareViews");
        engine = std::make_unique<ViewTestEngine>();
        frame = std::make_unique<ContainerTestFrame>(*engine);
        frame->CreateWidgets("Corvane");
        engine->SetEngineHost(frame.get());
        app->m_pMainWnd = frame.get();
        CMainFirmUpd::SetMainEngine(engine.get());
        AddTemplate<CZelmarkDoc, CZelmarkChildFrame, CZelmarkFormView>(136);
        AddTemplate<CZelmark2Doc, CZelmarkChildFrame, CZelmark2FormView>(137);
        AddTemplate<CDovrinak3Doc, CDovrinak3ChildFrame, CDovrinak3FormView>(138);
        AddTemplate<CVantorValDoc, CZelmarkChildFrame, CVantorValFormView>(139);
        AddTemplate<CVantorMDoc, CZelmarkChildFrame, CVantorMFormView>(140);
        AddTemplate<CVantorLDoc, CZelmarkChildFrame, CVantorLFormView>(141);
        AddTemplate<CVantorXLDoc, CZelmarkChildFrame, CVantorXLFormView>(142);
        AddTemplate<CVantorXXLDoc, CZelmarkChildFrame, CVantorXXLFormView>(143);
        // One folder per test, named after the running test, so files of different tests never
        // meet.
        folder = kvtest::TempPath(QString::fromStdString(
                                      std::string("views-") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .toStdString();
    }
    // Stops the engine while the frame still exists, closes the documents, clears every global
    // pointer, then destroys frame, engine and application in the reverse of their creation. The
    // profile key is set back at the end.
    void TearDown() override
    {
        engine->Stop(frame.get());
        app->CloseAllDocuments(TRUE);
        CMainFirmUpd::SetMainEngine(nullptr);
        engine->SetEngineHost(nullptr);
        app->m_pMainWnd = nullptr;
        frame.reset();
        engine.reset();
        app.reset();
        AdminMode = 0;
        kv::Profile::DeleteRoot("KvFirmwareViews");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }

    template <class Doc, class Frame, class View>
    void AddTemplate(UINT id)
    {
        // Each template maps one resource id to a document, child frame and view type, built
        // through factories that return the MFC base types.
        app->AddDocTemplate(new CMultiDocTemplate(id, MakeFactoryAs<Doc, CDocument>(),
                                                  MakeFactoryAs<Frame, CFrameWnd>(), MakeFactoryAs<View, CView>()));
    }

    std::string WriteFile(const std::string& name, const std::string& text)
    {
        // Binary mode writes the CR LF endings from CrLf byte for byte.
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    CDocument* Open(const std::string& path) { return app->OpenDocumentFile(path); }

    template <class V = CZelmarkFormView>
    V* ViewOf(CDocument* doc)
    {
        // A null document gives null, and so does a first view that is not a V.
        return doc ? dynamic_cast<V*>(doc->GetFirstView()) : nullptr;
    }

    // The widget as a PNG under the build folder, for a look.
    static std::string SaveShot(QWidget* widget, const std::string& name)
    {
        // The file name gets the prefix "firmware-" and the suffix ".png"; the path is printed so
        // the picture can be found after a run.
        const QString path = kvtest::ArtifactPath("firmware-" + QString::fromStdString(name) + ".png");
        widget->grab().save(path);
        std::printf("picture: %s\n", qPrintable(path));
        return path.toStdString();
    }

    std::unique_ptr<CWinApp> app;
    std::unique_ptr<ViewTestEngine> engine;
    std::unique_ptr<ContainerTestFrame> frame;
    std::string folder;
};

// Texts of container files.

inline std::string HexLine(const std::string& bytes)
{
    // A '*' and then two uppercase hex digits per byte, high digit first. For example, the bytes
    // 0x0A 0xFF give "*0AFF".
    static const char hex[] = "0123456789ABCDEF";
    std::string line = "*";
    for (unsigned char b : bytes) {
        line += hex[b >> 4];
        line += hex[b & 15];
    }
    return line;
}

inline std::string TestImage(int size, int seed)
{
    // Gives the same bytes for the same size and seed, so tests can compare an exported file with
    // TestImage. For example, with seed 1, byte 0 is 5, and byte 17 is 187+5+1 = 193.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (int i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((i * 11 + seed * 5 + i / 17) & 0xFF);
    return bytes;
}

inline std::string CrLf(std::initializer_list<std::string> lines)
{
    // Every line ends in CR LF, the last one too. An empty string gives a blank separator line.
    std::string text;
    for (const auto& l : lines)
        text += l + "\r\n";
    return text;
}


} // namespace kvtest
