#pragma once
// Lines of received text kept as their bytes (one byte a character, the byte
// the device sent), back to back in blocks of a fixed size, with four bytes
// of index per line: a day's million lines take about their own size, where
// a string or a widget item per line took several times that. A line is
// read as a view of its bytes; lines are appended at the end, the first ones
// may be let go, and a line may be replaced (rarely: the user edits it).
// Each line end is kept as it came (CR LF, a lone CR or a lone LF), as runs
// of lines that end alike, so that the text is saved as it was received; a
// line may be a note of the program's own (rare; kept as a list).
#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace legacy {

class TTextLines {
public:
    // Bytes per block; a longer line gets a block of its own.
    static constexpr std::size_t BlockBytes = 64 * 1024;
    enum class LineEnd : uint8_t { CrLf, Cr, Lf };
    static std::string_view EndText(LineEnd end);

    TTextLines() = default;
    TTextLines(const TTextLines&) = delete;
    TTextLines& operator=(const TTextLines&) = delete;

    long long Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    std::string_view Line(long long index) const;
    QString LineText(long long index) const;

    void Append(std::string_view bytes);
    // Adds bytes to the last line (a new first line when there is none).
    void AppendToLast(std::string_view bytes);
    void Replace(long long index, std::string_view bytes);
    // Lets the first `count` lines go.
    void DropFirst(long long count);
    void Clear();

    // The line end behind line `index` (CR LF unless set otherwise).
    LineEnd EndOf(long long index) const;
    void SetEndOf(long long index, LineEnd end);
    // Line `index` is a note of the program's own.
    void MarkNote(long long index);
    bool IsNote(long long index) const;

    // The bytes of all lines but the notes, `separator` between them (and after
    // the last with `separatorAfterLast`), handed to `write` a block at a time.
    template <class Write>
    void WriteAll(std::string_view separator, bool separatorAfterLast, Write&& write) const
    {
        WritePieces(write, [&](long long i, std::string& piece) {
            if (IsNote(i))
                return;
            piece += Line(i);
            if (i + 1 < m_count || separatorAfterLast)
                piece += separator;
        });
    }
    // The bytes of all lines, each with its own line end (the last line has
    // none), as received.
    template <class Write>
    void WriteAsReceived(Write&& write) const
    {
        WritePieces(write, [&](long long i, std::string& piece) {
            piece += Line(i);
            if (i + 1 < m_count)
                piece += EndText(EndOf(i));
        });
    }

    // Bytes held for the lines (blocks and index), for the checks.
    std::size_t MemoryBytes() const;

private:
    template <class Write, class Add>
    void WritePieces(Write& write, const Add& add) const
    {
        std::string piece;
        for (long long i = 0; i < m_count; ++i) {
            add(i, piece);
            if (piece.size() >= BlockBytes) {
                write(piece);
                piece.clear();
            }
        }
        if (!piece.empty())
            write(piece);
    }

    struct Block {
        std::unique_ptr<char[]> bytes;
        uint32_t capacity = 0;
        uint32_t used = 0;
        long long firstLine = 0;     // the number of its first line, counted from the first line ever kept
        std::vector<uint32_t> ends;  // where each of its lines ends
    };
    // The block holding line number `n` (counted as firstLine is).
    const Block& BlockOf(long long n, std::size_t& at) const;
    Block& NewBlock(std::size_t bytes);
    // Room for `bytes` more at the end of the last block; a new block otherwise.
    Block& Room(std::size_t bytes);

    std::deque<Block> m_blocks;
    // Lines replaced by the user, by their number.
    std::map<long long, std::string> m_replaced;
    // From the line of that number on, lines end so (up to the next change);
    // before the first, with CR LF.
    std::map<long long, LineEnd> m_ends;
    // Note lines, by their number, in order.
    std::vector<long long> m_notes;
    long long m_dropped = 0; // lines let go from the front
    long long m_count = 0;
};

} // namespace legacy
