#include "SerFifo.h"

#include <cstring>

CSerFifo::CSerFifo(char skipByte, char endByte, int size)
    : m_skipByte(skipByte), m_endByte(endByte), m_size(size)
{
    // A ring needs two places at least (one always stays free); a smaller one is
    // treated as having no buffer, so every operation fails instead of dividing by 0.
    if (m_size >= 2) {
        m_buffer = std::make_unique<unsigned char[]>(static_cast<std::size_t>(m_size) + 2);
        std::memset(m_buffer.get(), 0, static_cast<std::size_t>(m_size));
    }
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

bool CSerFifo::Put(const void* bytes, int length)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_buffer || !bytes || length <= 0)
        return false;
    const auto* src = static_cast<const unsigned char*>(bytes);
    const int freeSpace = m_size - CountLocked(); // at least 1
    if (length < freeSpace) {
        for (int i = 0; i < length; ++i) {
            m_buffer[static_cast<std::size_t>(m_writePos)] = src[i];
            if (++m_writePos >= m_size)
                m_writePos = 0;
        }
        return true;
    }
    // Overflow: filling the free space brings the write position onto the read position,
    // so the ring reads as empty; what it held and the block are lost. A block exactly as
    // long as the free space ends the same way and is reported as the overflow it is.
    for (int i = 0; i < freeSpace; ++i) {
        m_buffer[static_cast<std::size_t>(m_writePos)] = src[i];
        if (++m_writePos >= m_size)
            m_writePos = 0;
    }
    m_readPos = m_writePos;
    return false;
}

bool CSerFifo::GetLine(char* dest, int maximum, char secondSkipByte, bool lineMode)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_buffer || !dest || maximum <= 0)
        return false;
    const int count = CountLocked();
    const int n = count < maximum ? count : maximum;
    const int savedRead = m_readPos;
    int out = 0;
    for (int i = 0; i < n; ++i) {
        const char c = static_cast<char>(m_buffer[static_cast<std::size_t>(m_readPos)]);
        if (++m_readPos >= m_size)
            m_readPos = 0;
        if (!lineMode) {
            dest[0] = c;
            dest[1] = '\0';
            return true;
        }
        if ((m_skipByte != 0 && c == m_skipByte) || (secondSkipByte != 0 && c == secondSkipByte))
            continue;
        dest[out++] = c;
        if (c == '\n' || c == m_endByte) {
            dest[out] = '\0';
            return true;
        }
    }
    m_readPos = savedRead;
    dest[0] = '\0';
    return false;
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
