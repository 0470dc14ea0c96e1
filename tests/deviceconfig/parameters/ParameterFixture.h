#pragma once
// A parameter image on a fake port and a fake clock, with an owner that
// records the image's messages: the transfer runs step by step, time moves
// only when a test moves it.
#include "DeviceIdent.h"
#include "VantorBinData.h"
#include "VantorTransfer.h"

#include "Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

struct FakePort : CVantorImagePort
{
    std::deque<unsigned char> incoming;   // bytes the controller sent, read one by one
    std::string sent;
    int lastReadCount = 0;
    bool firmwareSetUp = false;
    CDeviceIdent ident;
    bool hasIdent = true;

    bool IsPortOpen() override { return true; }
    bool IsFirmwareSetUp() override { return firmwareSetUp; }
    int GetBytesAvailable() override { return static_cast<int>(incoming.size()); }
    int ReadChar() override
    {
        if (incoming.empty())
            return 0xFF00;
        const int c = incoming.front();
        incoming.pop_front();
        return c;
    }
    int SendChar(int character) override
    {
        sent += static_cast<char>(character);
        return 1;
    }
    int SendBlock(const char* bytes, int length) override
    {
        sent.append(bytes, static_cast<std::size_t>(length));
        return length;
    }
    int GetLastReadCount() override { return lastReadCount; }
    CDeviceIdent* GetDeviceIdent() override { return hasIdent ? &ident : nullptr; }

    void Identify(const std::string& banner)
    {
        ident.Reset();
        ident.ParseBannerLine(banner.c_str(), static_cast<int>(banner.size()), 0);
    }
};

struct RecordingOwner : CVantorImageOwner
{
    std::vector<std::pair<UINT, LPARAM>> messages;
    bool inStep = false;
    int deliveredInStep = 0;

    LRESULT OnVantorMessage(UINT message, LPARAM lParam) override
    {
        messages.emplace_back(message, lParam);
        deliveredInStep += inStep ? 1 : 0;
        return 0;
    }
    int Count(UINT message) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.first == message ? 1 : 0;
        return n;
    }
};

class TransferFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        vantor::ResetTransferForTest();
        vantor::SetTransferClockForTest([this] { return now; });
        port.Identify("vantor-m-36.120 V2.00");
        image.SetPort(&port);
        image.SetOwner(&owner);
    }
    void TearDown() override
    {
        vantor::SetTransferClockForTest(nullptr);
        vantor::ResetTransferForTest();
    }

    // One engine tick that read `bytes` (none: a tick without a read).
    void Tick(const std::string& bytes = std::string())
    {
        port.lastReadCount = static_cast<int>(bytes.size());
        owner.inStep = true;
        PollParameterTransfer();
        image.RunTransfer(bytes.empty() ? nullptr : bytes.data(), &controllerTimebase);
        owner.inStep = false;
        kv::ProcessMessages();
    }
    void Advance(uint64_t ms) { now += ms; }

    // A controller memory: every pair unset except the given words, and its sum.
    static std::string Memory(const std::vector<std::pair<int, unsigned>>& words, bool goodSum = true)
    {
        std::string m(1025, '\xFF');
        for (const auto& [definition, value] : words) {
            const std::size_t at = static_cast<std::size_t>(definition - 1) * 4;
            const unsigned complement = ~value & 0xFFFF;
            m[at] = static_cast<char>(value & 0xFF);
            m[at + 1] = static_cast<char>(value >> 8);
            m[at + 2] = static_cast<char>(complement & 0xFF);
            m[at + 3] = static_cast<char>(complement >> 8);
        }
        unsigned sum = 0;
        for (int i = 0; i < 1024; ++i)
            sum += static_cast<unsigned char>(m[static_cast<std::size_t>(i)]);
        m[1024] = static_cast<char>((sum + (goodSum ? 0 : 1)) & 0xFF);
        return m;
    }

    // From RequestRead(1) to the 'g': the delay, identification, request.
    void StartRead()
    {
        image.RequestRead(1);
        Advance(501);
        Tick();          // armed -> active; state 0 -> 1
        Tick();          // identified: READSTART, state 2
        Advance(1001);
        Tick();          // 'g', state 3
    }

    // A write up to the controller's sum: the delay, 'p', its
    // acknowledgement, the pause and the 64 chunks.
    void SendWholeWrite()
    {
        image.RequestWrite();
        Advance(501);
        Tick();
        Tick();
        port.incoming = {0x8F};
        Tick();
        Advance(50);
        for (int i = 0; i < 64; ++i)
            Tick();
    }

    uint64_t now = 1000000;
    FakePort port;
    RecordingOwner owner;
    CVantorBinData image;
    CTimebase controllerTimebase;
};

} // namespace kvtest
