#pragma once
// Pack files built byte by byte from the file layout, for the reader's tests,
// and the plain file reads and writes around them.
#include "Archive.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace packfix {

using Bytes = std::vector<BYTE>;

inline void Put(Bytes& b, size_t at, const void* src, size_t n)
{
    if (b.size() < at + n)
        b.resize(at + n);
    std::memcpy(b.data() + at, src, n);
}
inline void PutText(Bytes& b, size_t at, const std::string& s) { Put(b, at, s.data(), s.size()); }
inline void PutI16(Bytes& b, size_t at, int16_t v)
{
    BYTE x[2] = {BYTE(v & 0xFF), BYTE((uint16_t(v) >> 8) & 0xFF)};
    Put(b, at, x, 2);
}
inline void PutI32(Bytes& b, size_t at, int32_t v)
{
    BYTE x[4];
    for (int i = 0; i < 4; ++i)
        x[i] = BYTE((uint32_t(v) >> (8 * i)) & 0xFF);
    Put(b, at, x, 4);
}
inline void PutDouble(Bytes& b, size_t at, double d)
{
    uint64_t u;
    std::memcpy(&u, &d, 8);
    BYTE x[8];
    for (int i = 0; i < 8; ++i)
        x[i] = BYTE((u >> (8 * i)) & 0xFF);
    Put(b, at, x, 8);
}

// Common head: magic with version text, reserved bytes, time base bytes, date, time.
inline Bytes Head(const std::string& magic, size_t size, BYTE whole = 0, BYTE perSecond = 0)
{
    Bytes b(size, 0);
    PutText(b, 0, magic);
    for (size_t i = 10; i < 30; ++i)
        b[i] = 0x5A;   // reserved bytes that a conversion must clear
    b[30] = whole;
    b[31] = perSecond;
    PutText(b, 32, "01.02.2003");
    PutText(b, 44, "04:05:06");
    return b;
}

// Version 83 header with value count n.
inline Bytes HeaderV83(int16_t valueCount, BYTE whole = 0, BYTE perSecond = 0,
                       const std::string& text1 = "first", const std::string& text2 = "second")
{
    Bytes b = Head("qz ozb 83", 766, whole, perSecond);
    b[9] = 0;
    PutText(b, 64, text1);
    PutText(b, 190, text2);
    PutI16(b, 316, valueCount);
    PutText(b, 318, "s");
    PutDouble(b, 638, 1.0);
    return b;
}

// Version 82 header: 596 bytes, 10 unit tags at 316, 10 scale factors at 516.
inline Bytes HeaderV82()
{
    Bytes b = Head("qz ozb 82", 596, 3, 7);
    PutText(b, 64, "text one 82");
    PutText(b, 190, "text two 82");
    for (int i = 0; i < 10; ++i) {
        PutText(b, 316 + 20 * i, "tag" + std::to_string(i));
        PutDouble(b, 516 + 8 * i, 0.5 + i);
    }
    return b;
}

// Version 8 header: 444 bytes, text 1 of 100 bytes at 64, tags at 164, factors at 364.
inline Bytes HeaderV8()
{
    Bytes b = Head("qz ozb 8", 444, 2, 0);
    PutText(b, 64, std::string(99, 'x'));   // fills text 1 up to its last byte
    for (int i = 0; i < 10; ++i) {
        PutText(b, 164 + 20 * i, "u" + std::to_string(i));
        PutDouble(b, 364 + 8 * i, 2.0 * i);
    }
    return b;
}

// A record of n values: value k of record r is r * 100 + k.
inline Bytes Record(int valueCount, int r)
{
    Bytes b;
    for (int k = 0; k < valueCount; ++k)
        PutI32(b, b.size(), r * 100 + k);
    return b;
}

inline void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }
// The first `size` bytes: a file cut short.
inline Bytes Cut(Bytes b, size_t size)
{
    b.resize(size);
    return b;
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

} // namespace packfix
