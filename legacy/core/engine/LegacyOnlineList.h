#pragma once
// A pack's online list: the records the engine made of the pack's received
// lines since the last header, for the online-data export and the saving as a
// pack file. A record is kept as its kind and its line (at most 172
// characters), back to back in blocks, and made again from them when the
// list is read: about the line's own size per record, where a whole record
// took a kilobyte. What only the running pack knows (the integrated row and
// cell info) is not kept: the export and the saving read the values.
#include "LegacyOnlineObj.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace legacy {

class TOnlineList {
public:
    static constexpr std::size_t BlockBytes = 64 * 1024;

    std::size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    // Data records among them.
    std::size_t DataCount() const { return m_dataCount; }
    void Clear();
    void Add(const TOnlineObj& record);
    // The first record (the header's text, which the status summary rewrites).
    TOnlineObj Front() const;
    void SetFront(const TOnlineObj& record);
    // Every record in order, each made again from its line.
    void ForEach(const std::function<void(const TOnlineObj&)>& visit) const;

    // Bytes held, for the checks.
    std::size_t MemoryBytes() const;

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t used = 0;
    };
    static TOnlineObj Make(int kind, const std::string& text);

    // The first record lies apart, as it alone is ever replaced.
    int m_firstKind = 0;
    std::string m_firstText;
    // Then each record as its kind, its length and its bytes.
    std::vector<Block> m_blocks;
    std::size_t m_size = 0;
    std::size_t m_dataCount = 0;
};

} // namespace legacy
