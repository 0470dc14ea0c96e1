// The controller's parameter-memory transfer from the program's side, with
// the fuzz input as everything the controller answers: the first byte picks a
// read or a write, then each tick takes a pause (which may pass a deadline)
// and a piece of the answer. After the answer the clock runs on without one,
// and the transfer must end, the image's memory untouched outside its bounds.
#include "FuzzSupport.h"

#include "AkkuData.h"
#include "DeviceIdent.h"
#include "VantorBinData.h"
#include "VantorTransfer.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>

namespace {

struct Port : CVantorImagePort
{
    std::deque<unsigned char> incoming;
    std::string sent;
    int lastReadCount = 0;
    CDeviceIdent ident;

    bool IsPortOpen() override { return true; }
    bool IsFirmwareSetUp() override { return false; }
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
    CDeviceIdent* GetDeviceIdent() override { return &ident; }
};

// As the parameter page does: a write the controller confirmed is read back.
struct Owner : CVantorImageOwner
{
    CVantorBinData* image = nullptr;
    LRESULT OnVantorMessage(UINT message, LPARAM lParam) override
    {
        if (message == WM_VANTOR_WRITTEN && lParam == 1 && image)
            image->RequestRead(1);
        return 0;
    }
};

uint64_t now = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Init();
    if (size < 1)
        return 0;
    vantor::ResetTransferForTest();
    vantor::SetTransferClockForTest([] { return now; });
    now = 1000000;
    {
        Port port;
        const std::string banner = "vantor-m-36.120 V2.00";
        port.ident.ParseBannerLine(banner.c_str(), static_cast<int>(banner.size()), 0);
        Owner owner;
        CVantorBinData image(nullptr, 0, &port);
        image.SetOwner(&owner);
        owner.image = &image;
        CTimebase timebase;
        const bool write = data[0] & 1;
        if (write)
            image.RequestWrite();
        else
            image.RequestRead(1);

        auto tick = [&](const std::string& bytes) {
            port.lastReadCount = static_cast<int>(bytes.size());
            PollParameterTransfer();
            image.RunTransfer(bytes.empty() ? nullptr : bytes.data(), &timebase);
            kvfuzz::ProcessEvents();
        };
        // The answer: a control byte (pause and piece length), then the piece.
        std::size_t at = 1;
        while (at < size) {
            const unsigned control = data[at++];
            static const uint64_t pauses[] = {0, 1, 20, 60, 501, 1001, 2001, 9001};
            now += pauses[control & 7];
            const std::size_t length = std::min<std::size_t>(control >> 3, size - at);
            tick(std::string(reinterpret_cast<const char*>(data + at), length));
            at += length;
        }
        // No more answers: every deadline passes, the retries run out.
        const auto idle = [] {
            const vantor::TransferStatus s = vantor::GetTransferStatus();
            return s.state == 0 && !s.readActive && !s.readArmed && !s.writePending;
        };
        for (int i = 0; i < 64 && !idle(); ++i) {
            now += 2500;
            tick(std::string());
        }
        kvfuzz::Check(idle(), "the transfer does not end when the controller stops answering");
        // A controller that sends past the sum byte takes the count beyond a
        // complete image (the read then ends through its retries), but never
        // beyond the bytes the image holds.
        kvfuzz::Check(image.GetReceivedCount() >= 0 && image.GetReceivedCount() <= CVantorBinData::kImageSize,
                      "more parameter bytes received than the image holds");
    }
    vantor::SetTransferClockForTest(nullptr);
    vantor::ResetTransferForTest();
    return 0;
}
