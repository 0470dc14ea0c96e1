/*
 * Stores appended lines as bytes packed into a deque of blocks, each block with a vector of end
 * offsets. Every line is numbered from the first line ever kept, so DropFirst only advances
 * m_dropped and pops blocks whose lines are all gone. Line checks the map of replaced lines first
 * and only then finds the block with BlockOf. AppendToLast grows the newest line in place or moves
 * it into a larger block of its own. Line ends and notes are kept beside the blocks under the same
 * absolute numbers: m_ends holds the runs where the end changes, with CR LF before its first
 * entry, and m_notes is a sorted vector.
 */
#include "LegacyTextLines.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace legacy {

const TTextLines::Block& TTextLines::BlockOf(long long n, std::size_t& at) const
{
    // The last block first: the lines in view and the newest are asked for most.
    std::size_t b = m_blocks.size() - 1;
    // Callers pass only the number of a kept line, so m_blocks is not empty here. A number before
    // the last block is searched for: upper_bound finds the first block that starts after n, and
    // the block before it holds n. For example, with blocks starting at 0, 900 and 1800 and n =
    // 1000, upper_bound stops at 1800 and b becomes 1.
    if (n < m_blocks[b].firstLine) {
        const auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), n,
                                         [](long long line, const Block& block) { return line < block.firstLine; });
        b = std::size_t(it - m_blocks.begin()) - 1;
    }
    const Block& block = m_blocks[b];
    at = std::size_t(n - block.firstLine);
    return block;
}

std::string_view TTextLines::Line(long long index) const
{
    if (index < 0 || index >= m_count)
        return {};
    // n is the absolute number that blocks, replacements, ends and notes are keyed by; index
    // counts from the first kept line.
    const long long n = m_dropped + index;
    if (!m_replaced.empty())
        if (const auto it = m_replaced.find(n); it != m_replaced.end())
            return it->second;
    std::size_t at = 0;
    const Block& block = BlockOf(n, at);
    const uint32_t begin = at == 0 ? 0 : block.ends[at - 1];
    return std::string_view(block.bytes.get() + begin, block.ends[at] - begin);
}

QString TTextLines::LineText(long long index) const
{
    const std::string_view bytes = Line(index);
    // Latin-1 turns each byte into exactly one character.
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

TTextLines::Block& TTextLines::NewBlock(std::size_t bytes)
{
    Block& block = m_blocks.emplace_back();
    // A line longer than BlockBytes gets a block of exactly its own size.
    block.capacity = uint32_t(std::max(BlockBytes, bytes));
    block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
    // The new block starts at the number the next appended line will get; AppendToLast sets this
    // afresh for the line it moves.
    block.firstLine = m_dropped + m_count;
    return block;
}

TTextLines::Block& TTextLines::Room(std::size_t bytes)
{
    if (!m_blocks.empty()) {
        Block& last = m_blocks.back();
        // Only the last block is ever written to, so room left in earlier blocks stays unused.
        if (last.capacity - last.used >= bytes)
            return last;
        // A full block keeps no room for lines it will never take.
        last.ends.shrink_to_fit();
    }
    return NewBlock(bytes);
}

void TTextLines::Append(std::string_view bytes)
{
    Block& block = Room(bytes.size());
    if (!bytes.empty())
        std::memcpy(block.bytes.get() + block.used, bytes.data(), bytes.size());
    block.used += uint32_t(bytes.size());
    // An empty line still gets an end entry, equal to the previous end.
    block.ends.push_back(block.used);
    ++m_count;
}

void TTextLines::AppendToLast(std::string_view bytes)
{
    if (m_count == 0) {
        Append(bytes);
        return;
    }
    const long long n = m_dropped + m_count - 1;
    if (const auto it = m_replaced.find(n); it != m_replaced.end()) {
        // A replaced last line grows inside its replacement string, and its bytes in the block
        // stay as they were.
        it->second += bytes;
        return;
    }
    Block* block = &m_blocks.back();
    if (block->capacity - block->used < bytes.size()) {
        // The line moves to a block of its own with room to grow: a line that
        // never ends is copied a few times, not at every piece.
        const uint32_t begin = block->ends.size() > 1 ? block->ends[block->ends.size() - 2] : 0;
        // begin is where the last line starts in its block, and length is how much of it is
        // already there.
        const std::size_t length = block->used - begin;
        const std::size_t needed = length + bytes.size();
        // The new block gets twice the needed size, and at least BlockBytes: a 40 KB line gaining
        // 30 KB gets a 140 KB block, so later pieces fit without another move.
        Block& moved = NewBlock(std::max(BlockBytes, 2 * needed));
        block = &m_blocks[m_blocks.size() - 2];
        std::memcpy(moved.bytes.get(), block->bytes.get() + begin, length);
        moved.used = uint32_t(length);
        moved.ends.push_back(moved.used);
        // NewBlock numbered the block for a line yet to come (n + 1); the moved line is still line
        // n.
        moved.firstLine = n;
        block->used = begin;
        block->ends.pop_back();
        block->ends.shrink_to_fit();
        if (block->ends.empty()) {
            // The line was all the block held.
            m_blocks.erase(m_blocks.end() - 2);
        }
        // Erasing a block from the middle of a deque invalidates references into it, so block is
        // taken again from back().
        block = &m_blocks.back();
    }
    if (!bytes.empty())
        std::memcpy(block->bytes.get() + block->used, bytes.data(), bytes.size());
    block->used += uint32_t(bytes.size());
    // The end offset moves forward and no new entry is pushed, because the bytes join the same
    // line.
    block->ends.back() = block->used;
}

void TTextLines::Replace(long long index, std::string_view bytes)
{
    // An index out of range is ignored; the line's bytes in its block stay there, shadowed by the
    // replacement.
    if (index >= 0 && index < m_count)
        m_replaced[m_dropped + index] = std::string(bytes);
}

void TTextLines::DropFirst(long long count)
{
    // count is capped at the number of kept lines, and a count of zero or less changes nothing.
    count = std::min(count, m_count);
    if (count <= 0)
        return;
    m_dropped += count;
    m_count -= count;
    // Blocks whose lines are all gone go with them.
    while (m_blocks.size() > 1 && m_blocks[1].firstLine <= m_dropped)
        m_blocks.pop_front();
    // With no lines left every block goes, so the next Append starts a new block numbered from
    // m_dropped.
    if (m_count == 0)
        m_blocks.clear();
    // Replacements and notes of the dropped lines go; both are keyed by absolute number, so the
    // entries that are kept stay valid.
    m_replaced.erase(m_replaced.begin(), m_replaced.lower_bound(m_dropped));
    m_notes.erase(m_notes.begin(), std::lower_bound(m_notes.begin(), m_notes.end(), m_dropped));
    // The ends of the lines let go: the run the first line kept lies on it.
    if (const auto first = m_ends.upper_bound(m_dropped); first != m_ends.begin()) {
        const LineEnd kept = std::prev(first)->second;
        m_ends.erase(m_ends.begin(), first);
        if (kept != LineEnd::CrLf)
            m_ends.emplace(m_dropped, kept);
    }
}

std::string_view TTextLines::EndText(LineEnd end)
{
    switch (end) {
    case LineEnd::Cr: return "\r";
    case LineEnd::Lf: return "\n";
    case LineEnd::CrLf: break;
    }
    // Reached for CrLf and for any value outside the enum.
    return "\r\n";
}

TTextLines::LineEnd TTextLines::EndOf(long long index) const
{
    // The line's end is that of the last run starting at or before it; no such run means CR LF.
    const auto after = m_ends.upper_bound(m_dropped + index);
    return after == m_ends.begin() ? LineEnd::CrLf : std::prev(after)->second;
}

void TTextLines::SetEndOf(long long index, LineEnd end)
{
    // Nothing changes for an index out of range or for the end the line already has.
    if (index < 0 || index >= m_count || EndOf(index) == end)
        return;
    const long long n = m_dropped + index;
    // The next line's end is read before the change, so that it can keep that end afterwards.
    const LineEnd next = EndOf(index + 1);
    m_ends[n] = end;
    // The lines behind it keep theirs.
    if (const auto following = m_ends.find(n + 1); following == m_ends.end()) {
        if (next != end)
            m_ends.emplace(n + 1, next);
    } else if (following->second == end) {
        m_ends.erase(following);
    }
    // A change to what the lines before it end with is none.
    const auto at = m_ends.find(n);
    const LineEnd before = at == m_ends.begin() ? LineEnd::CrLf : std::prev(at)->second;
    if (before == end)
        m_ends.erase(at);
}

void TTextLines::MarkNote(long long index)
{
    if (index < 0 || index >= m_count || IsNote(index))
        return;
    const long long n = m_dropped + index;
    // Inserting at the sorted place keeps the binary searches of IsNote and DropFirst valid.
    m_notes.insert(std::upper_bound(m_notes.begin(), m_notes.end(), n), n);
}

bool TTextLines::IsNote(long long index) const
{
    return !m_notes.empty() && std::binary_search(m_notes.begin(), m_notes.end(), m_dropped + index);
}

void TTextLines::Clear()
{
    m_blocks.clear();
    m_replaced.clear();
    m_ends.clear();
    m_notes.clear();
    m_dropped = 0;
    m_count = 0;
}

std::size_t TTextLines::MemoryBytes() const
{
    std::size_t bytes = 0;
    // An estimate: blocks are counted by their capacity and end vectors by their allocated
    // capacity.
    for (const Block& b : m_blocks)
        bytes += sizeof b + b.capacity + b.ends.capacity() * sizeof(uint32_t);
    for (const auto& [n, text] : m_replaced)
        bytes += sizeof n + text.capacity();
    // Each m_ends entry is reckoned as its key plus four pointers of map node overhead.
    bytes += m_ends.size() * (sizeof(long long) + 4 * sizeof(void*)) + m_notes.capacity() * sizeof(long long);
    return bytes;
}

} // namespace legacy
