#pragma once
// A headless online engine for the tests: pack documents are made directly
// (no document templates), the panes and reports are recorded, a host
// records what the frame would show, and the firmware update is installed on
// it as the frame installs one.
#include "CommandStrings.h"
#include "EngineHost.h"
#include "MainAkku.h"
#include "MainFirmUpd.h"
#include "PackGlobals.h"
#include "Strings.h"
#include "TessarinDoc.h"
#include "UiServices.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

// The note the Online Data gives for a received line too long to take.
inline std::string LineDroppedNote()
{
    return kv::LoadString(kv::resources::IDS_LINE_TOO_LONG);
}

struct RecordingHost : CEngineHost
{
    std::string terminal;
    std::vector<std::string> list;
    // The list's notes, and where in the terminal's text the terminal's came.
    std::vector<std::string> notes;
    std::vector<std::size_t> notesAt;   // the list's length when each came
    struct TerminalNote
    {
        std::size_t at;
        std::string text;
        bool afterLoneCr;
    };
    std::vector<TerminalNote> terminalNotes;
    std::vector<std::pair<UINT, LPARAM>> broadcasts;
    bool parameterDocumentOpen = false;
    std::function<void()> onEcho;

    void EchoTerminal(const std::string& text) override
    {
        terminal += text;
        if (onEcho)
            onEcho();
    }
    void EchoList(const std::string& text) override { list.push_back(text); }
    void EchoListNote(const std::string& text) override
    {
        notes.push_back(text);
        notesAt.push_back(list.size());
    }
    void EchoTerminalNote(const std::string& text, bool afterLoneCr) override
    {
        terminalNotes.push_back({terminal.size(), text, afterLoneCr});
    }
    void BroadcastToDocuments(UINT message, LPARAM lParam) override { broadcasts.emplace_back(message, lParam); }
    bool IsParameterDocumentOpen() override { return parameterDocumentOpen; }
};

class TestEngine : public CMainAkku
{
public:
    TestEngine()
    {
        SetEngineHost(&host);
        FirstTickDone = true; // the tests open their port themselves
    }
    ~TestEngine() override
    {
        SetEngineHost(nullptr);
        for (auto& d : docs)
            d->EndOnline(nullptr, FALSE);
    }

    CTessarinDoc* CreatePackDocument(int n) override
    {
        ++created[n - 1];
        outputs.push_back(n);
        auto doc = std::make_unique<CTessarinDoc>();
        doc->OnNewDocument();
        docs.push_back(std::move(doc));
        return docs.back().get();
    }
    void ShowPackValues(int index, const CAkkuDataClw& row) override { ++packValues[index]; }
    void ShowCellValues(const CAkkuDataCellInfoData&) override { ++cellValues; }
    void EchoDatafile(const std::string& text) override { datafile += text; }
    void ShowReport(const std::string& text) override
    {
        reports.push_back(text);
        reportsInTick += IsInTick() ? 1 : 0;
        if (onReport)
            onReport();
    }

    // The charger kind confirmed in the device selection.
    void SelectCharger()
    {
        bool charger[5] = {true, false, false, false, false};
        SetDeviceKindFlags(charger);
        SetDeviceKinds(0, 0);
    }

    // Dispatches lines as the tick does for lines read from the port.
    int Live(const std::string& line)
    {
        LiveLineFlag = 1;
        int r = OnLine(line.c_str(), -1);
        LiveLineFlag = 0;
        return r;
    }
    int Replayed(const std::string& line) { return OnLine(line.c_str(), -1); }
    // The port closed (a hang-up, Disconnect): what follows may be another device.
    void ConnectionEnded() { OnConnectionEnded(); }
    // A read of the port failing with `error`, as the connection layer sees it.
    void FailRead(int error) { OnReadFailure(error); }
    void SetTimerWindow(CWnd* window) { m_window = window; }

    RecordingHost host;
    CMainFirmUpd firmware{*this};
    std::vector<std::unique_ptr<CTessarinDoc>> docs;
    int created[3] = {};
    std::vector<int> outputs; // the output of each of docs
    int packValues[3] = {};
    int cellValues = 0;
    std::string datafile;
    std::vector<std::string> reports;
    int reportsInTick = 0;
    std::function<void()> onReport;
};

// Text of header text 1 of a pack document.
std::string HeaderText(CTessarinDoc* doc);

} // namespace kvtest
