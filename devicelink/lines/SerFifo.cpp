#include "SerFifo.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

CSerFifo::CSerFifo(char skipByte, char endByte, int size)
    : m_skipByte(skipByte), m_endByte(endByte), m_size(size)
{
    // A ring needs two places at least (one always stays free); a smaller one is
    // treated as having no buffer, so every operation fails instead of dividing by 0.
    if (m_size >= 2)
        m_buffer = std::make_unique<unsigned char[]>(static_cast<std::size_t>(m_size));
}

CSerFifo::~CSerFifo() = default;

int CSerFifo::CountLocked() const
{
    if (!m_buffer)
        return 0;
    const int diff = m_writePos - m_readPos;
    return diff >= 0 ? diff : diff + m_size;
}

int CSerFifo::GetCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return CountLocked();
}

namespace {

// The first of the given bytes in [p, p + len), or null; the search for each further
// byte stops at the best hit so far.
const unsigned char* FindFirstOf(const unsigned char* p, std::size_t len, const int* bytes, int byteCount)
{
    const unsigned char* best = nullptr;
    for (int i = 0; i < byteCount; ++i) {
        const std::size_t limit = best ? static_cast<std::size_t>(best - p) : len;
        if (const void* hit = std::memchr(p, bytes[i], limit))
            best = static_cast<const unsigned char*>(hit);
    }
    return best;
}

// Copies len bytes to dest without the drop bytes (-1: none); returns the count written.
std::size_t CopyDropping(char* dest, const unsigned char* src, std::size_t len, int drop1, int drop2)
{
    if (drop1 < 0 && drop2 < 0) {
        std::memcpy(dest, src, len);
        return len;
    }
    if (drop1 >= 0 && drop2 >= 0 && drop1 != drop2) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < len; ++i)
            if (src[i] != drop1 && src[i] != drop2)
                dest[out++] = static_cast<char>(src[i]);
        return out;
    }
    const int drop = drop1 >= 0 ? drop1 : drop2;
    std::size_t out = 0;
    while (len > 0) {
        const auto* hit = static_cast<const unsigned char*>(std::memchr(src, drop, len));
        const std::size_t run = hit ? static_cast<std::size_t>(hit - src) : len;
        std::memcpy(dest + out, src, run);
        out += run;
        if (!hit)
            break;
        src += run + 1;
        len -= run + 1;
    }
    return out;
}

} // namespace

void CSerFifo::StoreLocked(const unsigned char* src, int length)
{
    // length < size, so the block wraps at most once.
    const int first = length < m_size - m_writePos ? length : m_size - m_writePos;
    std::memcpy(&m_buffer[static_cast<std::size_t>(m_writePos)], src, static_cast<std::size_t>(first));
    std::memcpy(&m_buffer[0], src + first, static_cast<std::size_t>(length - first));
    m_writePos += length;
    if (m_writePos >= m_size)
        m_writePos -= m_size;
}

bool CSerFifo::Put(const void* bytes, int length)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_buffer || !bytes || length <= 0)
        return false;
    const auto* src = static_cast<const unsigned char*>(bytes);
    const int freeSpace = m_size - CountLocked(); // at least 1
    m_longLineEnds.clear();
    if (length < freeSpace) {
        StoreLocked(src, length);
        MeasureLinesLocked(src, length);
        return true;
    }
    // Overflow: filling the free space brings the write position onto the read position,
    // so the ring reads as empty; what it held and the block are lost. A block exactly as
    // long as the free space ends the same way and is reported as the overflow it is.
    const bool brokeLine = !EndsAtLineEndLocked(src, length);
    StoreLocked(src, freeSpace);
    m_readPos = m_writePos;
    // The bytes that come next start the line GetLine sees.
    m_openLine = 0;
    // Unless the lost bytes ended a line, those that come next are the rest of a line
    // whose start was lost: taken, that piece would pass for a line of its own (a data
    // line with the digits of some other field as its time). It is dropped up to its end.
    m_dropping = brokeLine;
    return false;
}

bool CSerFifo::EndsAtLineEndLocked(const unsigned char* src, int length) const
{
    int ends[2];
    const int endCount = LineEndsLocked(0, ends);
    const int skip = m_skipByte != 0 ? static_cast<unsigned char>(m_skipByte) : -1;
    auto endsLine = [&](int byte) {
        for (int e = 0; e < endCount; ++e)
            if (byte == ends[e])
                return true;
        return false;
    };
    // A skip byte after the line end (the LF of CR LF) leaves the line ended.
    for (int i = length - 1; i >= 0; --i)
        if (src[i] != skip)
            return endsLine(src[i]);
    // Skip bytes only: the bytes stored before them tell.
    for (int i = 0, at = m_writePos; i < CountLocked(); ++i) {
        at = at > 0 ? at - 1 : m_size - 1;
        if (m_buffer[static_cast<std::size_t>(at)] != skip)
            return endsLine(m_buffer[static_cast<std::size_t>(at)]);
    }
    // Or the bytes taken before them: whole lines, unless a line too long is being dropped.
    return !m_dropping;
}

int CSerFifo::LineEndsLocked(char secondSkipByte, int* ends) const
{
    // Skipped bytes are dropped before the line-end test, so a skip byte never ends a line.
    const int skip1 = m_skipByte != 0 ? static_cast<unsigned char>(m_skipByte) : -1;
    const int skip2 = secondSkipByte != 0 ? static_cast<unsigned char>(secondSkipByte) : -1;
    int endCount = 0;
    for (const int e : {int('\n'), static_cast<int>(static_cast<unsigned char>(m_endByte))})
        if (e != skip1 && e != skip2 && (endCount == 0 || ends[0] != e))
            ends[endCount++] = e;
    return endCount;
}

void CSerFifo::MeasureLinesLocked(const unsigned char* src, int length)
{
    if (m_longestLine <= 0)
        return;
    // GetLine drops a line whose first maximum bytes, counted from the byte after the
    // previous line end (skipped bytes too), hold no line end: a line longer than that.
    int ends[2];
    const int endCount = LineEndsLocked(0, ends);
    const std::size_t len = static_cast<std::size_t>(length);
    std::size_t at = 0;
    while (const unsigned char* end = FindFirstOf(src + at, len - at, ends, endCount)) {
        const std::size_t index = static_cast<std::size_t>(end - src);
        if (m_openLine + static_cast<long long>(index - at + 1) > m_longestLine)
            m_longLineEnds.push_back(static_cast<int>(index));
        m_openLine = 0;
        at = index + 1;
    }
    // An endless line is counted only as far as it matters.
    m_openLine = std::min<long long>(m_openLine + static_cast<long long>(len - at), m_longestLine + 1LL);
}

void CSerFifo::SetLongestLine(int maximum)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_longestLine = maximum > 0 ? maximum : 0;
}

std::vector<int> CSerFifo::TakeLongLineEnds()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::vector<int> ends;
    ends.swap(m_longLineEnds);
    return ends;
}

std::size_t CSerFifo::FindLineEndLocked(int n, const int* ends, int endCount) const
{
    // The n bytes lie in at most two contiguous pieces.
    const unsigned char* buffer = m_buffer.get();
    const std::size_t firstLen = static_cast<std::size_t>(n < m_size - m_readPos ? n : m_size - m_readPos);
    const std::size_t secondLen = static_cast<std::size_t>(n) - firstLen;
    const unsigned char* first = buffer + m_readPos;
    if (const unsigned char* end = FindFirstOf(first, firstLen, ends, endCount))
        return static_cast<std::size_t>(end - first) + 1;
    if (const unsigned char* end2 = FindFirstOf(buffer, secondLen, ends, endCount))
        return firstLen + static_cast<std::size_t>(end2 - buffer) + 1;
    return 0;
}

void CSerFifo::ConsumeLocked(std::size_t count)
{
    m_readPos += static_cast<int>(count);
    if (m_readPos >= m_size)
        m_readPos -= m_size;
}

bool CSerFifo::GetLine(char* dest, int maximum, char secondSkipByte, bool lineMode)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_buffer || !dest || maximum <= 0)
        return false;
    const unsigned char* buffer = m_buffer.get();
    if (!lineMode) {
        if (CountLocked() == 0) {
            dest[0] = '\0';
            return false;
        }
        dest[0] = static_cast<char>(buffer[m_readPos]);
        dest[1] = '\0';
        if (++m_readPos >= m_size)
            m_readPos = 0;
        return true;
    }

    const int skip1 = m_skipByte != 0 ? static_cast<unsigned char>(m_skipByte) : -1;
    const int skip2 = secondSkipByte != 0 ? static_cast<unsigned char>(secondSkipByte) : -1;
    int ends[2];
    const int endCount = LineEndsLocked(secondSkipByte, ends);

    for (;;) {
        if (m_dropping) {
            // The rest of a line too long, up to its line end, or all there is of it.
            const std::size_t rest = FindLineEndLocked(CountLocked(), ends, endCount);
            if (rest == 0) {
                m_readPos = m_writePos;
                dest[0] = '\0';
                return false;
            }
            ConsumeLocked(rest);
            m_dropping = false;
        }
        const int count = CountLocked();
        const int n = count < maximum ? count : maximum;
        // Bytes consumed up to and including the line end.
        const std::size_t taken = FindLineEndLocked(n, ends, endCount);
        if (taken == 0) {
            if (count < maximum || endCount == 0) {
                // The rest of the line may still come.
                dest[0] = '\0';
                return false;
            }
            // No taker could ever get this line; left in the ring it would hold back
            // every line behind it until an overflow emptied the ring, good lines too.
            m_dropping = true;
            ++m_droppedLines;
            continue;
        }
        const std::size_t firstLen = static_cast<std::size_t>(m_size - m_readPos);
        std::size_t out = CopyDropping(dest, buffer + m_readPos, taken < firstLen ? taken : firstLen, skip1, skip2);
        if (taken > firstLen)
            out += CopyDropping(dest + out, buffer, taken - firstLen, skip1, skip2);
        dest[out] = '\0';
        ConsumeLocked(taken);
        return true;
    }
}

int CSerFifo::TakeDroppedLines()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int dropped = m_droppedLines;
    m_droppedLines = 0;
    return dropped;
}

int CSerFifo::ReadByte()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    char b[2] = {0, 0};
    const bool got = GetLine(b, 1, 0, false);
    const int value = static_cast<unsigned char>(b[0]);
    return got ? value : (value | 0xFF00);
}

bool CSerFifo::IsHigh()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int fill = CountLocked();
    if (fill > m_size / 2)
        m_high = true;
    else if (fill < m_size / 8)
        m_high = false;
    return m_high;
}

void CSerFifo::Clear()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_readPos = 0;
    m_writePos = 0;
    m_high = false;
    m_dropping = false;
    m_openLine = 0;
    m_longLineEnds.clear();
}

int TruncateAtChar(char* text, int length, char ch)
{
    if (!text)
        return 0;
    for (int i = 0; i < length && text[i] != '\0'; ++i) {
        if (text[i] == ch) {
            text[i] = '\0';
            return i + 1;
        }
    }
    return 0;
}
