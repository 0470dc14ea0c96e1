// libFuzzer target over what a device can send: the bytes go through the line ring, every
// line through the comment parsers, the identification and the online record parser
// (with the settings the stream itself announces, or forced by the first input bytes),
// and every parsed record's normalised line is read back as an ASCII record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "DeviceIdent.h"
#include "DeviceList.h"
#include "FieldScan.h"
#include "OnlineObj.h"
#include "PackGlobals.h"
#include "ProgramVariant.h"
#include "SerFifo.h"
#include "VantorCmt.h"

namespace {

void CheckRecord(COnlineObj& obj, const CCellcount& cells, const CTimebase* tb, const CCurrentbase& cb)
{
    // The parser must never leave the fixed buffers unterminated.
    if (std::strlen(obj.GetLineText()) > static_cast<std::size_t>(COnlineObj::LineTextLength))
        __builtin_trap();
    const char* normalised = obj.FormatNormalisedLine();
    if (std::strlen(normalised) > static_cast<std::size_t>(COnlineObj::NormalisedLength))
        __builtin_trap();
    int32_t block[PackRecord::ValueCount];
    obj.GetValues(block);
    (void)obj.GetRecordLength();
    CVantorOutput ascii(CVantorOutput::Ascii);
    COnlineObj prev;
    COnlineObj back(normalised, cells, tb, ascii, cb, nullptr, prev);
    (void)back.IsParsed();
}

struct Engine {
    CVantorCmtParsers parsers;
    CDeviceIdent ident;
    CDeviceObjects devices;
    CDeviceList list;
    COnlineObj last[3];

    Engine() { devices.Fill(list); }

    void OnLine(const char* line, int length, int lenient)
    {
        if (length < 2)
            return;
        if (line[0] == '*' && line[1] == ' ') {
            const char* text = line + 2;
            const int n = length - 2;
            if (parsers.Offer(text, n) == CVantorCmtParsers::Item::None) {
                if (ident.ParseBannerLine(text, n, lenient))
                    list.ResetAllExcept(nullptr);
                if (list.OfferLine(text, n))
                    list.ResetAllExcept(list.GetCurrent());
            }
            QString s;
            ident.GetModelName(s);
            (void)ident.BuildDisplayName();
            if (CDeviceBase* d = list.GetCurrent()) {
                (void)d->GetVersionText();
                (void)d->GetTypeText();
                (void)d->IsIdentified();
            }
            return;
        }
        if (line[0] == '(' && std::strstr(line, "Akku_ab")) {
            parsers.ResetParsersExcept(nullptr);
            ShortRecordClock = 0.0;
            return;
        }
        const int out = (line[0] >= '1' && line[0] <= '3') ? line[0] - '1' : 0;
        COnlineObj obj(line, parsers.cellcount, &parsers.timebase, parsers.output, parsers.currentbase,
                       &parsers.suppressedLines, last[out]);
        last[out].CopyRecordFrom(obj);
        CheckRecord(obj, parsers.cellcount, &parsers.timebase, parsers.currentbase);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    // The first bytes choose settings the stream may not announce itself.
    const int32_t mode = static_cast<int32_t>(data[0] % 3) - 1;
    const int32_t cellCount = data[1] % 16;
    const double timebases[] = {0.0, 0.05, 0.1, 0.5, 10.0};
    const double tb = timebases[data[2] % 5];
    const int flags = data[3];
    // A short longest line lets the input reach the dropping of lines too long.
    const int maximum = (flags & 0x40) ? 1 + data[1] / 16 * 8 : 4096;
    AdminMode = flags & 1;
    kv::SetCurrentProgram((flags & 2) ? kv::ProgramVariant::Tessarin() : kv::ProgramVariant::Corvane());
    ShortRecordClock = (flags & 4) ? 1e300 : 0.0;
    data += 4;
    size -= 4;

    Engine engine;
    engine.parsers.output.SetIntValue(mode);
    engine.parsers.cellcount.SetIntValue(cellCount);
    engine.parsers.timebase.SetSeconds(tb);
    engine.parsers.currentbase.SetIntValue((flags & 8) ? 65535 : 100);

    // The whole input as one line, as a replayed file might hand it over.
    std::string whole(reinterpret_cast<const char*>(data), size);
    engine.OnLine(whole.c_str(), static_cast<int>(std::strlen(whole.c_str())), (flags >> 4) & 1);

    // The same bytes as a received stream, in blocks, through the line ring.
    CSerFifo ring('\n', '\r', 512);
    ring.SetLongestLine(maximum);
    static char line[4097];
    std::size_t pos = 0;
    // The line ends of lines too long that the blocks told, and the lines the takes dropped.
    int told = 0, dropped = 0;
    bool overflowed = false;
    while (pos < size) {
        const std::size_t block = 1 + (data[pos] % 97);
        const std::size_t n = block < size - pos ? block : size - pos;
        overflowed = !ring.Put(data + pos, static_cast<int>(n)) || overflowed;
        for (const int end : ring.TakeLongLineEnds()) {
            // A place in the block, at a line end.
            if (end < 0 || static_cast<std::size_t>(end) >= n || data[pos + static_cast<std::size_t>(end)] != '\r')
                __builtin_trap();
            ++told;
        }
        pos += n;
        for (;;) {
            const bool taken = ring.GetLine(line, maximum, 0, true);
            dropped += ring.TakeDroppedLines();
            if (!taken)
                break;
            // Never more than the longest line asked for, however long the line sent.
            const int length = static_cast<int>(std::strlen(line));
            if (length > maximum)
                __builtin_trap();
            const int cut = TruncateAtChar(line, 4096, '\r');
            engine.OnLine(line, cut > 0 ? cut - 1 : length, (flags >> 5) & 1);
        }
        ring.IsHigh();
    }
    // Every line told was dropped; only the last, whose end has not come, may be dropped untold.
    if (!overflowed && (told > dropped || dropped > told + 1))
        __builtin_trap();
    while (ring.ReadByte() != 0xFF00) {
    }

    // The scanner on its own over the raw text.
    int32_t a = 0, b = 0;
    uint32_t u = 0;
    double d = 0;
    char c = 0, w[8] = {};
    ScanFields(whole, "%l1d:%ld%c%lf%7s%02X%u%*lf%n", a, b, c, d, w, u, a);
    FormatString("%8.2f:%5ld0:%g:%s", d, b, d, w);

    AdminMode = 0;
    ShortRecordClock = 0.0;
    return 0;
}
