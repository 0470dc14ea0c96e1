#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "SerFifo.h"

namespace {

std::string Take(CSerFifo& ring, int maximum = 4096)
{
    std::string buf(static_cast<std::size_t>(maximum) + 1, '\0');
    if (!ring.GetLine(buf.data(), maximum, 0, true))
        return "<none>";
    return std::string(buf.c_str());
}

TEST(SerFifo, LinesEndAtCarriageReturnAndDropLineFeeds)
{
    CSerFifo ring('\n', '\r', 131072);
    ASSERT_TRUE(ring.Put("ABC\r\nDEF", 8));
    EXPECT_EQ(Take(ring), "ABC\r");
    EXPECT_EQ(Take(ring), "<none>");
    EXPECT_EQ(ring.GetCount(), 4); // LF D E F stay
    ASSERT_TRUE(ring.Put("\r", 1));
    EXPECT_EQ(Take(ring), "DEF\r");
    EXPECT_EQ(ring.GetCount(), 0);
}

TEST(SerFifo, UnendedBytesAreKeptWhileTheyCanStillBecomeALine)
{
    CSerFifo ring('\n', '\r', 131072);
    std::string noEnd(4095, 'x');
    ASSERT_TRUE(ring.Put(noEnd.data(), 4095));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Take(ring), "<none>");
    EXPECT_EQ(ring.GetCount(), 4095);
    EXPECT_EQ(ring.TakeDroppedLines(), 0);
    // Its end byte makes it a line of the longest length taken.
    ASSERT_TRUE(ring.Put("\r", 1));
    EXPECT_EQ(Take(ring), noEnd + "\r");

    CSerFifo small('\n', '\r', 64);
    ASSERT_TRUE(small.Put("\n\n\nAB\r", 6));
    EXPECT_EQ(Take(small, 6), "AB\r"); // the line feeds count toward the maximum
    ASSERT_TRUE(small.Put("\n\n\nAB\r", 6));
    EXPECT_EQ(Take(small, 5), "<none>"); // ... and make the line too long for 5
    EXPECT_EQ(small.TakeDroppedLines(), 1);
    EXPECT_EQ(small.GetCount(), 0);
    // A second skip byte and a bare line feed (when it is not the skip byte) end lines too.
    CSerFifo other(0, '\r', 64);
    ASSERT_TRUE(other.Put("a#b\nc\r", 6));
    std::string buf(65, '\0');
    ASSERT_TRUE(other.GetLine(buf.data(), 64, '#', true));
    EXPECT_STREQ(buf.c_str(), "ab\n");
}

// A line longer than the longest taken (line noise, a device in the wrong
// mode) can never be taken. Left in the ring it would hold back every line
// behind it until an overflow emptied the ring, good lines too; it is dropped
// up to its end byte instead, and the following line is taken at once.
TEST(SerFifo, ALineTooLongIsDroppedUpToItsEndByteAndTheNextLineIsTakenAtOnce)
{
    const std::string good = "1:00001:12000:+01000:C025i\r\n";
    const std::string goodLine = "1:00001:12000:+01000:C025i\r";
    struct Case {
        const char* what;
        std::vector<std::string> blocks; // stored one after the other, a take after each
        std::vector<std::string> lines;  // every line taken, in order
        int dropped;
    };
    const std::string x4096(4096, 'x');
    const Case cases[] = {
        {"whole in one block", {std::string(100000, 'x') + "\r\n" + good + good}, {goodLine, goodLine}, 1},
        {"one byte too long", {x4096 + "\r\n" + good}, {goodLine}, 1},
        {"arriving in pieces", {x4096, std::string(16384, 'y'), std::string(16384, 'y'), "yy\r\n" + good}, {goodLine}, 1},
        {"its end byte alone", {x4096 + "yyyy", "\r", "\n" + good}, {goodLine}, 1},
        {"two in a row", {x4096 + "\r\n" + x4096 + "\r\n" + good}, {goodLine}, 2},
        {"lines before it stay", {good + x4096, "\r\n" + good}, {goodLine, goodLine}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSerFifo ring('\n', '\r', 131072);
        std::vector<std::string> lines;
        int dropped = 0;
        for (const std::string& block : c.blocks) {
            ASSERT_TRUE(ring.Put(block.data(), static_cast<int>(block.size())));
            for (std::string line = Take(ring); line != "<none>"; line = Take(ring))
                lines.push_back(line);
            dropped += ring.TakeDroppedLines();
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_LE(ring.GetCount(), 1); // at most the line feed behind the last line
        EXPECT_EQ(ring.TakeDroppedLines(), 0) << "each dropped line is told once";
    }

    // Emptied (a connection ended) in the middle of a long line, the ring
    // takes the next connection's first line whole.
    CSerFifo ring('\n', '\r', 131072);
    ASSERT_TRUE(ring.Put(x4096.data(), 4096));
    EXPECT_EQ(Take(ring), "<none>");
    ring.Clear();
    ASSERT_TRUE(ring.Put(good.data(), static_cast<int>(good.size())));
    EXPECT_EQ(Take(ring), goodLine);
    // The byte takes of the boot loader see every byte (here the line feed
    // left behind the line), whatever a line take would drop.
    ASSERT_TRUE(ring.Put(x4096.data(), 4096));
    EXPECT_EQ(ring.ReadByte(), '\n');
    EXPECT_EQ(ring.ReadByte(), 'x');
}

// Told the longest line its taker asks for, the ring says as each block is
// stored where in it a line ends that the take will drop: the terminal shows
// every block as it comes and says there, after the line's end, that the
// line was dropped. Lines of every length about the limit, ended by CR LF or
// by a CR alone, in blocks cut anywhere: the places it tells are exactly the
// ends of the lines the takes drop.
TEST(SerFifo, EachBlockTellsWhereTheLinesThatTheTakeDropsEnd)
{
    constexpr int Longest = 4096;
    std::mt19937 random(4095);
    // Each line begins with its number; its length decides whether it is taken.
    std::string stream;
    std::vector<std::size_t> endOf;     // each line's end byte in the stream
    std::vector<std::string> taken;     // the lines a take gives, in order
    std::vector<std::size_t> droppedEnds;
    std::size_t lineStart = 0;          // counted as the take counts: from the byte after the last CR
    for (int n = 0; n < 400; ++n) {
        const bool crLf = n % 3 != 0;
        static const int lengths[] = {10, 4093, 4094, 4095, 4096, 4097, 5000, 9000, 60};
        const int length = lengths[random() % std::size(lengths)] + int(random() % 3) - 1;
        char number[16];
        std::snprintf(number, sizeof number, "L%05d:", n);
        std::string line = number;
        line.resize(std::size_t(std::max<int>(length, int(line.size()))), char('a' + n % 26));
        stream += line + '\r';
        endOf.push_back(stream.size() - 1);
        if (stream.size() - lineStart > std::size_t(Longest))
            droppedEnds.push_back(endOf.back());
        else
            taken.push_back(line + '\r');
        lineStart = stream.size();
        if (crLf)
            stream += '\n';
    }
    // Cut anywhere, up to the most the tick reads at once, and byte by byte.
    for (const std::size_t blockMax : {std::size_t(1), std::size_t(700), std::size_t(16384)}) {
        SCOPED_TRACE(blockMax);
        CSerFifo ring('\n', '\r', 131072);
        ring.SetLongestLine(Longest);
        std::vector<std::string> lines;
        std::vector<std::size_t> told;
        int dropped = 0;
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t n = std::min(stream.size() - at, 1 + random() % blockMax);
            ASSERT_TRUE(ring.Put(stream.data() + at, int(n)));
            for (const int end : ring.TakeLongLineEnds())
                told.push_back(at + std::size_t(end));
            EXPECT_TRUE(ring.TakeLongLineEnds().empty()) << "told once";
            for (std::string line = Take(ring, Longest); line != "<none>"; line = Take(ring, Longest))
                lines.push_back(line);
            dropped += ring.TakeDroppedLines();
            at += n;
        }
        EXPECT_EQ(lines, taken);
        EXPECT_EQ(told, droppedEnds);
        EXPECT_EQ(dropped, int(droppedEnds.size()));
    }
    // The limit a device ending its lines with CR LF meets: the line feed
    // before a line counts towards it, so 4094 characters are taken and 4095
    // are not.
    CSerFifo ring('\n', '\r', 131072);
    ring.SetLongestLine(Longest);
    const std::string crLf = "before\r\n" + std::string(4094, 'y') + "\r\n" + std::string(4095, 'z') + "\r\nafter\r\n";
    ASSERT_TRUE(ring.Put(crLf.data(), int(crLf.size())));
    EXPECT_EQ(ring.TakeLongLineEnds(), std::vector<int>{int(crLf.size()) - 9});
    EXPECT_EQ(Take(ring), "before\r");
    EXPECT_EQ(Take(ring), std::string(4094, 'y') + "\r");
    EXPECT_EQ(Take(ring), "after\r");
    EXPECT_EQ(ring.TakeDroppedLines(), 1);
    // Without the limit, or emptied, it tells nothing.
    CSerFifo untold('\n', '\r', 131072);
    ASSERT_TRUE(untold.Put(crLf.data(), int(crLf.size())));
    EXPECT_TRUE(untold.TakeLongLineEnds().empty());
}

TEST(SerFifo, OverflowEmptiesTheRingAndReportsIt)
{
    struct Case {
        int blockLength;
        bool stored;
        int fillAfter;
    };
    // A 16-byte ring holding 10 bytes has 6 free places (one always stays free).
    const Case cases[] = {{5, true, 15}, {7, false, 0}, {6, false, 0}};
    for (const Case& c : cases) {
        CSerFifo ring('\n', '\r', 16);
        ASSERT_TRUE(ring.Put("0123456789", 10));
        const std::string block(static_cast<std::size_t>(c.blockLength), 'z');
        EXPECT_EQ(ring.Put(block.data(), c.blockLength), c.stored) << c.blockLength;
        EXPECT_EQ(ring.GetCount(), c.fillAfter) << c.blockLength;
    }
    CSerFifo ring('\n', '\r', 16);
    EXPECT_FALSE(ring.Put(nullptr, 3));
    EXPECT_FALSE(ring.Put("a", 0));
    EXPECT_FALSE(ring.Put("a", -1));
    char dest[4];
    EXPECT_FALSE(ring.GetLine(nullptr, 3, 0, true));
    EXPECT_FALSE(ring.GetLine(dest, 0, 0, true));
    CSerFifo none('\n', '\r', 0); // no buffer: everything fails, nothing divides by zero
    EXPECT_FALSE(none.Put("a", 1));
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.ReadByte(), 0xFF00);
}

// The block an overflow loses may end inside a line: the rest of that line,
// in the blocks that follow, is never taken as a line of its own (here it
// would read as a data line of output 1 at 26047 ticks).
TEST(SerFifo, AfterAnOverflowTheRestOfALineItBrokeIsDropped)
{
    struct Case
    {
        const char* what;
        std::string held; // in the ring before the block that overflows it
        std::string lost; // that block
        std::string next; // the following blocks, one by one
        std::vector<std::string> lines;
    };
    const std::string twenty = "1:00030:26040:+1510\r";
    const Case cases[] = {
        {"a line broken off", twenty, "2:00030:26077:+1510\r\n1:0003", "1:26047:+1510\r\n2:00031:2\r\n", {"2:00031:2\r"}},
        {"and its rest in two blocks", twenty, "2:00030:26077:+1510\r\n1:0003", "1:260|47:+1510\r\n2:00031:2\r\n",
         {"2:00031:2\r"}},
        {"lost bytes that end a line", twenty, "2:00030:26077:+1510\r\n", "2:00031:2\r\n", {"2:00031:2\r"}},
        {"lost bytes that end at CR", twenty, "2:00030:26077:+1510\r", "\n2:00031:2\r\n", {"2:00031:2\r"}},
        {"a lost LF after a CR", std::string(30, 'x') + "\r", "\n", "2:00031:2\r\n", {"2:00031:2\r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSerFifo ring('\n', '\r', 32);
        ASSERT_TRUE(ring.Put(c.held.data(), int(c.held.size())));
        EXPECT_FALSE(ring.Put(c.lost.data(), int(c.lost.size())));
        std::vector<std::string> taken;
        std::size_t from = 0;
        while (from <= c.next.size()) {
            std::size_t to = c.next.find('|', from);
            if (to == std::string::npos)
                to = c.next.size();
            const std::string block = c.next.substr(from, to - from);
            ASSERT_TRUE(ring.Put(block.data(), int(block.size())));
            for (std::string l; (l = Take(ring)) != "<none>";)
                taken.push_back(l);
            from = to + 1;
        }
        EXPECT_EQ(taken, c.lines);
        EXPECT_EQ(ring.TakeDroppedLines(), 0) << "no line was too long";
    }
}

TEST(SerFifo, ReadByteWrapsAroundAndReportsEmpty)
{
    CSerFifo ring('\n', '\r', 8);
    EXPECT_EQ(ring.ReadByte(), 0xFF00);
    ASSERT_TRUE(ring.Put("abcde", 5));
    EXPECT_EQ(ring.ReadByte(), 'a');
    EXPECT_EQ(ring.ReadByte(), 'b');
    ASSERT_TRUE(ring.Put("\n\xff" "gh", 4)); // wraps past the end
    for (int want : {int('c'), int('d'), int('e'), int('\n'), 0xFF, int('g'), int('h')})
        EXPECT_EQ(ring.ReadByte(), want);
    EXPECT_EQ(ring.ReadByte(), 0xFF00);
}

TEST(SerFifo, HighFlagHysteresis)
{
    CSerFifo ring('\n', '\r', 131072);
    std::string chunk(65536, 'x');
    ASSERT_TRUE(ring.Put(chunk.data(), 65536));
    EXPECT_FALSE(ring.IsHigh()); // 65536 keeps it as it was
    ASSERT_TRUE(ring.Put("x", 1));
    EXPECT_TRUE(ring.IsHigh()); // 65537 sets it
    const auto drainTo = [&](int fill) {
        while (ring.GetCount() > fill)
            ring.ReadByte();
    };
    drainTo(16384);
    EXPECT_TRUE(ring.IsHigh());
    drainTo(16383);
    EXPECT_FALSE(ring.IsHigh());
}

TEST(SerFifo, ProducerThreadAndConsumerSeeEveryLine)
{
    CSerFifo ring('\n', '\r', 4096);
    constexpr int kLines = 20000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < kLines; ++i) {
            const std::string line = std::to_string(i) + "\r\n";
            while (ring.GetCount() > 3000)
                std::this_thread::yield();
            ASSERT_TRUE(ring.Put(line.data(), static_cast<int>(line.size())));
        }
        done = true;
    });
    int expected = 0;
    char buf[64];
    while (expected < kLines) {
        if (ring.GetLine(buf, 63, 0, true)) {
            ASSERT_EQ(std::string(buf), std::to_string(expected) + "\r");
            ++expected;
        } else if (done && ring.GetCount() == 0) {
            break;
        }
    }
    producer.join();
    EXPECT_EQ(expected, kLines);
}

TEST(SerFifo, TruncateAtChar)
{
    char text[] = "AB\rC";
    EXPECT_EQ(TruncateAtChar(text, 4, '\r'), 3);
    EXPECT_STREQ(text, "AB");
    char other[] = "ABC";
    EXPECT_EQ(TruncateAtChar(other, 3, '\r'), 0);
    EXPECT_STREQ(other, "ABC");
    char shortLen[] = "AB\r";
    EXPECT_EQ(TruncateAtChar(shortLen, 2, '\r'), 0); // only the first length characters
    EXPECT_EQ(TruncateAtChar(nullptr, 3, '\r'), 0);
}

// The ring's rules written out byte by byte, as plainly as they can be: the model the
// block copies of the ring must agree with, the dropping of lines too long included.
class ByteRing
{
public:
    ByteRing(char skip, char end, int size) : m_skip(skip), m_end(end), m_size(size), m_buf(size) {}
    int Count() const { return (m_write - m_read + m_size) % m_size; }
    bool Put(const char* bytes, int length)
    {
        const int freeSpace = m_size - Count();
        // An overflow loses what was stored and the block; when the last byte of them
        // that is no skip byte ends no line, the rest of its line is dropped as it comes.
        if (length >= freeSpace) {
            std::string lost(m_buf.begin(), m_buf.end());
            lost = lost.substr(static_cast<std::size_t>(m_read)) + lost.substr(0, static_cast<std::size_t>(m_read));
            lost = lost.substr(0, static_cast<std::size_t>(Count())) + std::string(bytes, static_cast<std::size_t>(length));
            const auto last = std::find_if(lost.rbegin(), lost.rend(), [&](char c) { return m_skip == 0 || c != m_skip; });
            if (last != lost.rend())
                m_dropping = !(*last == m_end || *last == '\n');
        }
        const int n = length < freeSpace ? length : freeSpace;
        for (int i = 0; i < n; ++i) {
            m_buf[m_write] = bytes[i];
            m_write = (m_write + 1) % m_size;
        }
        if (length < freeSpace)
            return true;
        m_read = m_write;
        return false;
    }
    bool GetLine(char* dest, int maximum, char secondSkip, bool lineMode)
    {
        if (!lineMode) {
            if (Count() == 0) {
                dest[0] = '\0';
                return false;
            }
            dest[0] = m_buf[m_read];
            dest[1] = '\0';
            m_read = (m_read + 1) % m_size;
            return true;
        }
        const auto skipped = [&](char c) { return (m_skip != 0 && c == m_skip) || (secondSkip != 0 && c == secondSkip); };
        const auto ends = [&](char c) { return !skipped(c) && (c == '\n' || c == m_end); };
        const bool canEnd = !skipped('\n') || !skipped(m_end);
        for (;;) {
            if (m_dropping) {
                bool ended = false;
                while (!ended && Count() > 0) {
                    ended = ends(m_buf[m_read]);
                    m_read = (m_read + 1) % m_size;
                }
                if (!ended) {
                    dest[0] = '\0';
                    return false;
                }
                m_dropping = false;
            }
            const int n = Count() < maximum ? Count() : maximum;
            const int saved = m_read;
            std::string line;
            for (int i = 0; i < n; ++i) {
                const char c = m_buf[m_read];
                m_read = (m_read + 1) % m_size;
                if (skipped(c))
                    continue;
                line += c;
                if (ends(c)) {
                    std::copy(line.begin(), line.end(), dest);
                    dest[line.size()] = '\0';
                    return true;
                }
            }
            m_read = saved;
            if (Count() < maximum || !canEnd) {
                dest[0] = '\0';
                return false;
            }
            m_dropping = true;
            ++m_dropped;
        }
    }
    int TakeDropped()
    {
        const int d = m_dropped;
        m_dropped = 0;
        return d;
    }

private:
    char m_skip, m_end;
    int m_size;
    std::vector<char> m_buf;
    int m_write = 0, m_read = 0;
    bool m_dropping = false;
    int m_dropped = 0;
};

TEST(SerFifo, BlockCopiesAgreeWithTheByteRulesAcrossTheWrap)
{
    struct Shape {
        char skip, end;
        int size;
    };
    // The line ring's shape, no skip byte, a skip byte equal to the end byte, a NUL end byte.
    const Shape shapes[] = {{'\n', '\r', 16}, {'\n', '\r', 7}, {0, '\r', 16}, {'\r', '\r', 9},
                            {0, 0, 12},       {'#', '\n', 5},  {'\n', '\r', 2}, {'\n', '\r', 300}};
    const char alphabet[] = {'a', 'b', '\r', '\n', '#', '\0', '\xff'};
    std::mt19937 random(20261212);
    for (const Shape& shape : shapes) {
        CSerFifo ring(shape.skip, shape.end, shape.size);
        ByteRing model(shape.skip, shape.end, shape.size);
        for (int step = 0; step < 4000; ++step) {
            SCOPED_TRACE(testing::Message() << "size " << shape.size << " step " << step);
            const int op = static_cast<int>(random() % 3);
            if (op == 0) {
                std::string block(random() % static_cast<unsigned>(shape.size + 3), 'a');
                for (char& c : block)
                    c = alphabet[random() % sizeof alphabet];
                const int length = static_cast<int>(block.size());
                ASSERT_EQ(ring.Put(block.data(), length), length > 0 && model.Put(block.data(), length));
            } else {
                const int maximum = 1 + static_cast<int>(random() % static_cast<unsigned>(shape.size + 2));
                const char secondSkip = (random() % 3 == 0) ? '#' : '\0';
                const bool lineMode = random() % 4 != 0;
                std::vector<char> got(static_cast<std::size_t>(maximum) + 1, '\x55');
                std::vector<char> want = got;
                const bool ok = ring.GetLine(got.data(), maximum, secondSkip, lineMode);
                ASSERT_EQ(ok, model.GetLine(want.data(), maximum, secondSkip, lineMode));
                if (ok)
                    ASSERT_EQ(got, want); // the line, its terminating zero, nothing behind it
                else
                    ASSERT_EQ(got[0], '\0');
            }
            ASSERT_EQ(ring.GetCount(), model.Count());
            ASSERT_EQ(ring.TakeDroppedLines(), model.TakeDropped());
        }
    }
}

} // namespace
