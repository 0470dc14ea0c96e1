/*
 * Keeps received bytes in a ring buffer with separate read and write indices. Put appends behind
 * the write index and Fill derives the byte count from the two indices. TakeLine scans from the
 * read index for the end byte and moves the read index only once a whole line is found. When the
 * buffer is full with no line end, everything held is discarded, and a dropping state keeps
 * consuming later bytes until the next line end; TakeDroppedLines reports how many lines were
 * lost.
 */
#include "LegacySerFifo.h"

#include <cstring>

namespace legacy {

// The size is at least 2, so one free slot still leaves room for one byte.
TSerFifo::TSerFifo(char skipByte, char endByte, int size)
    : m_skip(skipByte), m_end(endByte), m_size(size > 1 ? size : 2), m_buffer(new char[std::size_t(m_size) + 2])
{
    std::memset(m_buffer.get(), 0, std::size_t(m_size));
}

int TSerFifo::Fill() const
{
    // Example: size 8, write 2, read 6 gives -4, and adding 8 gives 4 bytes held (slots 6, 7, 0,
    // 1).
    int fill = m_write - m_read;
    return fill < 0 ? fill + m_size : fill;
}

bool TSerFifo::Put(const char* block, int length)
{
    if (!m_buffer || !block || length <= 0)
        return false;
    // Example: size 8 with 4 held leaves 3 free, because write reaching read must only ever mean
    // empty.
    const int space = m_size - Fill() - 1;
    if (space <= 0)
        return false;
    const int n = length < space ? length : space;
    for (int i = 0; i < n; ++i) {
        m_buffer[m_write] = block[i];
        if (++m_write >= m_size)
            m_write = 0;
    }
    return n == length;
}

bool TSerFifo::IsHigh()
{
    const int fill = Fill();
    if (fill > m_size / 2)
        m_high = true;
    else if (fill < m_size / 4)
        m_high = false;
    return m_high;
}

bool TSerFifo::TakeLine(char* out, int capacity, char extraSkip)
{
    out[0] = 0;
    // Without a skip byte the line end is LF, whatever the end byte is.
    const char end = m_skip == 0 ? '\n' : m_end;
    for (;;) {
        const int fill = Fill();
        if (m_dropping) {
            // The rest of the line too long, up to its line end, or all there is of it.
            int pos = m_read;
            bool ended = false;
            // The end byte itself is consumed too; without one, every held byte is consumed and
            // the state stays on for the next call.
            for (int i = 0; i < fill && !ended; ++i) {
                ended = m_buffer[pos] == end;
                if (++pos >= m_size)
                    pos = 0;
            }
            m_read = pos;
            if (!ended)
                return false;
            m_dropping = false;
            continue;
        }
        // At most capacity bytes are scanned, so out gets at most capacity characters plus the
        // terminator; skipped bytes count towards this but are not copied.
        const int examine = fill < capacity ? fill : capacity;
        int pos = m_read;
        int copied = 0;
        for (int i = 0; i < examine; ++i) {
            const char c = m_buffer[pos];
            if (++pos >= m_size)
                pos = 0;
            if ((m_skip != 0 && c == m_skip) || (extraSkip != 0 && c == extraSkip))
                continue;
            out[copied++] = c;
            if (c == end) {
                out[copied] = 0;
                m_read = pos;
                return true;
            }
        }
        out[0] = 0;
        // The line is dropped only when the buffer is full and all of it was scanned.
        if (fill < m_size - 1 || examine < fill)
            return false;
        // Full without a line end: the line is dropped whole, never taken in pieces.
        m_read = m_write;
        m_dropping = true;
        ++m_droppedLines;
    }
}

int TSerFifo::TakeDroppedLines()
{
    const int dropped = m_droppedLines;
    m_droppedLines = 0;
    return dropped;
}

int TSerFifo::CutAt(char* text, int length, char byte)
{
    for (int i = 0; i < length && text[i]; ++i) {
        if (text[i] == byte) {
            text[i] = 0;
            return i + 1;
        }
    }
    return 0;
}

} // namespace legacy
