#pragma once
// The firmware engine headless: the controller link with the firmware update
// installed on it. Its port is a script (a simulated boot loader answers
// every byte sent, and its answer is there with the following tick, as on a
// line; tests may queue bytes and make reads or sends fail), its clock a fake
// that only moves when told, and a host records everything the firmware
// dialog would show.
#include "BootLoaderDevice.h"
#include "EngineHost.h"
#include "MainFirmUpd.h"
#include "SerFifo.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

// One more part of `banks` banks of `size` bytes each, every part closed.
inline void AddPart(CFirmwareContainer& c, const std::string& name, int banks, int size = 68)
{
    const int p = c.partCount++;
    c.partName[p] = name;
    c.bankCount[p] = banks;
    for (int b = 0; b < banks; ++b) {
        c.bankSize[p][b] = size;
        c.bankData[p][b].assign(static_cast<std::size_t>(size), static_cast<unsigned char>(p * 4 + b));
    }
    c.closedPartCount = c.partCount;
}

struct FakeClock : CFirmwareClock
{
    int64_t seconds = 1000;
    uint32_t tick = 5000;
    std::vector<int> sleeps;
    int64_t Seconds() override { return seconds; }
    uint32_t TickCount() override { return tick; }
    void Sleep(int ms) override { sleeps.push_back(ms); }
};

struct FirmwareHost : CEngineHost
{
    std::vector<std::string> status;
    std::vector<CFirmUpdInfo> infos;
    std::vector<std::string> titles;
    std::vector<std::string> languages;
    std::vector<FlashCounters> totals;
    std::vector<FlashCounters> sent;
    std::vector<long> countdowns;
    std::vector<int> animations;
    std::vector<std::pair<int, int>> errors;
    std::vector<UINT> broadcasts;
    int finished = 0;

    void OnUpdateAnimate(int flag) override { animations.push_back(flag); }
    void OnUpdateFinished() override { ++finished; }
    void OnUpdateTotalCounts(int pages, int lines, int bytes) override { totals.push_back({pages, lines, bytes}); }
    void OnUpdateSentCounts(int pages, int lines, int bytes) override { sent.push_back({pages, lines, bytes}); }
    void OnUpdateErrors(int w, int r) override { errors.emplace_back(w, r); }
    void OnUpdateLanguage(const std::string& text) override { languages.push_back(text); }
    void OnUpdateStatus(const std::string& text) override { status.push_back(text); }
    void OnUpdateInfoText(const std::string& text, int from, int to) override { infos.push_back({text, from, to}); }
    void OnUpdateListTitle(const std::string& text) override { titles.push_back(text); }
    void OnUpdateCountdown(long seconds, bool) override { countdowns.push_back(seconds); }
    void BroadcastToDocuments(UINT message, LPARAM) override { broadcasts.push_back(message); }

    std::string LastStatus() const { return status.empty() ? std::string() : status.back(); }
    std::string LastInfo() const { return infos.empty() ? std::string() : infos.back().text; }
};

class ScriptedFirmwareEngine : public CMainVantor, public CMainFirmUpd
{
public:
    // Both have these; the engine's forms ask the installed update.
    using CMainVantor::IsBusy;
    using CMainVantor::SendBlock;
    using CMainVantor::SendChar;

    ScriptedFirmwareEngine() : CMainFirmUpd(static_cast<CMainVantor&>(*this))
    {
        SetEngineHost(&host);
        SetClock(&clock);
    }
    ~ScriptedFirmwareEngine() override { SetEngineHost(nullptr); }

    // A boot loader behind the port; its banner lines reach the line
    // dispatch as the tick would hand them on, the rest waits at the port.
    void Attach(kvsim::BootRow row, kvsim::BootFaults faults = {}, std::string banner = std::string())
    {
        device = std::make_unique<kvsim::BootLoaderDevice>(row, faults, std::move(banner));
        answers.clear();
    }
    void PowerOn() { Deliver(device->PowerOn()); }

    // One timer tick as the online engine runs it: what the device answered
    // since the last tick arrives, the step runs, then (while no image holds
    // the port) the lines that arrived go to the dispatch.
    void Tick()
    {
        Deliver(answers);
        answers.clear();
        BootLoaderStep(9600, 0);
        if (!GetLoadedImage() || IsFinished()) {
            while (!lines.empty()) {
                const std::string line = lines.front();
                lines.pop_front();
                OnLine(line.c_str(), -1);
            }
        }
        ShowFirmwareReports();
    }
    // Ticks until pred() holds; false after maxTicks.
    template <class Pred>
    bool TickUntil(Pred pred, int maxTicks = 20000)
    {
        for (int i = 0; i < maxTicks; ++i) {
            if (pred())
                return true;
            Tick();
        }
        return pred();
    }
    bool RunToState(int state, int maxTicks = 20000)
    {
        return TickUntil([&] { return GetBootState() == state; }, maxTicks);
    }

    void ShowFirmwareReport(const std::string& text, UINT type) override { reports.emplace_back(text, type); }

    // Starts an update as the firmware command does.
    void Start(int target, const std::string& path)
    {
        SetTargetId(target);
        SetFirmwarePath(path);
    }
    void Proceed() { OnProceed(1); }
    void Close() { Cancel(); }
    CSerFifo& Ring() { return *GetLineRing(); }

    FirmwareHost host;
    FakeClock clock;
    std::unique_ptr<kvsim::BootLoaderDevice> device;
    std::string sentBytes;
    std::deque<int> incoming;      // bytes, or 0xFF00 for a read error
    std::deque<std::string> lines; // banner lines for the dispatch
    std::string answers;           // the device's answers on their way
    bool answersAtOnce = false;    // answers there while the byte is sent
    bool portOpen = true;
    bool failSends = false;
    std::vector<int> waits;        // each wait for bytes asked of the port (ms)
    std::vector<std::pair<std::string, UINT>> reports;

protected:
    void Deliver(const std::string& answer)
    {
        std::size_t start = 0;
        for (std::size_t i = 0; i + 1 < answer.size(); ++i) {
            if (answer[i] == '\r' && answer[i + 1] == '\n') {
                lines.push_back(answer.substr(start, i - start));
                start = i + 2;
                ++i;
            }
        }
        for (std::size_t i = start; i < answer.size(); ++i)
            incoming.push_back(static_cast<unsigned char>(answer[i]));
    }
    bool FwIsPortOpen() override { return portOpen; }
    int FwBytesAvailable() override { return portOpen ? static_cast<int>(incoming.size()) : 0; }
    // The answers come with the following tick whatever the engine waits.
    void FwWaitForBytes(int milliseconds) override { waits.push_back(milliseconds); }
    int FwReadByte() override
    {
        if (incoming.empty())
            return 0xFF00;
        const int c = incoming.front();
        incoming.pop_front();
        return c;
    }
    int FwSendByte(unsigned char byte) override
    {
        if (failSends)
            return 0;
        sentBytes += static_cast<char>(byte);
        if (device) {
            if (answersAtOnce)
                Deliver(device->Receive(byte));
            else
                answers += device->Receive(byte);
        }
        return 1;
    }
    int FwSend(const void* bytes, int length, int) override
    {
        int result = 0;
        for (int i = 0; i < length; ++i)
            result = FwSendByte(static_cast<const unsigned char*>(bytes)[i]);
        return result ? length : 0;
    }
};

} // namespace kvtest
