/*
 * Keeps a pack's records compactly and remakes them on demand. The first record lies apart as its
 * kind and text, and each later one is appended to 64 KiB blocks as a kind byte, a length byte and
 * the line's bytes. Front and ForEach parse each record again through Make. Add keeps the order of
 * arrival, and SetFront replaces only the first record while keeping the data count right.
 */
#include "LegacyOnlineList.h"

#include <cstring>

namespace legacy {

void TOnlineList::Clear()
{
    m_firstKind = 0;
    m_firstText.clear();
    // shrink_to_fit hands the memory back, so MemoryBytes falls after a clear, not only Size.
    m_firstText.shrink_to_fit();
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_size = 0;
    m_dataCount = 0;
}

TOnlineObj TOnlineList::Make(int kind, const std::string& text)
{
    if (kind == TOnlineObj::KindEmpty) {
        TOnlineObj record;
        record.SetText(text.c_str());
        return record;
    }
    // The same line makes the same record: parsing is all a record is made of
    // before the pack integrates it.
    return TOnlineObj(text.c_str(), kind);
}

void TOnlineList::Add(const TOnlineObj& record)
{
    const int kind = record.GetKind();
    const char* text = record.GetText();
    if (m_size == 0) {
        m_firstKind = kind;
        m_firstText = text;
    } else {
        const std::size_t length = std::strlen(text);
        const std::size_t bytes = 2 + length;
        // A block is begun when the entry would not fit in the last one, so an entry never spans
        // two blocks, which ForEach relies on. For example, with 65530 bytes used, a 10-character
        // line needs 12 bytes while only 6 are left, so it goes to a new block.
        if (m_blocks.empty() || BlockBytes - m_blocks.back().used < bytes) {
            Block& block = m_blocks.emplace_back();
            block.bytes = std::make_unique_for_overwrite<char[]>(BlockBytes);
        }
        Block& block = m_blocks.back();
        char* at = block.bytes.get() + block.used;
        at[0] = char(kind);
        // One byte holds the length, enough for lines of up to 255 characters.
        at[1] = char(uint8_t(length));
        std::memcpy(at + 2, text, length);
        block.used += bytes;
    }
    ++m_size;
    if (kind == TOnlineObj::KindData)
        ++m_dataCount;
}

TOnlineObj TOnlineList::Front() const
{
    return m_size ? Make(m_firstKind, m_firstText) : TOnlineObj();
}

void TOnlineList::SetFront(const TOnlineObj& record)
{
    if (m_size == 0)
        return;
    if (m_firstKind == TOnlineObj::KindData)
        --m_dataCount;
    m_firstKind = record.GetKind();
    m_firstText = record.GetText();
    if (m_firstKind == TOnlineObj::KindData)
        ++m_dataCount;
}

void TOnlineList::ForEach(const std::function<void(const TOnlineObj&)>& visit) const
{
    if (m_size == 0)
        return;
    visit(Front());
    std::string text;
    for (const Block& block : m_blocks) {
        for (std::size_t at = 0; at < block.used;) {
            const char* entry = block.bytes.get() + at;
            const std::size_t length = uint8_t(entry[1]);
            text.assign(entry + 2, length);
            visit(Make(int(uint8_t(entry[0])), text));
            at += 2 + length;
        }
    }
}

std::size_t TOnlineList::MemoryBytes() const
{
    return m_firstText.capacity() + m_blocks.capacity() * sizeof(Block) + m_blocks.size() * BlockBytes;
}

} // namespace legacy
