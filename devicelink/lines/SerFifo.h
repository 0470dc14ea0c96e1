#pragma once
// The byte ring between the serial port and the line dispatcher.
//
// Received blocks are stored as they come; complete lines (ended by the end byte,
// with the skip byte dropped) are taken out one at a time, and bytes of a line that
// has not ended yet stay until a later block brings the rest. A line longer than the
// taker's maximum is dropped up to its end byte, however long it goes on, so that it
// never holds back the lines behind it. Given that maximum beforehand, the ring also
// tells, as each block is stored, where in the block such a line ends: the terminal shows
// the block as it comes and says there, between whole lines, that the line was dropped.
// Every operation takes the ring's own recursive lock, so a producer on another thread
// may store while the UI thread takes lines.

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class CSerFifo
{
public:
    CSerFifo(char skipByte, char endByte, int size);
    ~CSerFifo();
    CSerFifo(const CSerFifo&) = delete;
    CSerFifo& operator=(const CSerFifo&) = delete;

    // Bytes stored and not yet taken: 0 to size - 1.
    int GetCount() const;

    // Stores a received block. True when all of it was kept. A block that does not fit
    // the free space (including one exactly as long as it) overflows the ring: the ring
    // is emptied, the block is lost and the answer is false; when the block ended inside
    // a line, the rest of that line in the blocks that follow is dropped too. Also false
    // for a null pointer or a length of 0 or less.
    bool Put(const void* bytes, int length);

    // Line mode: takes one complete line (at most maximum bytes, the end byte included
    // and last) into dest, which must hold maximum + 1 bytes; false and nothing consumed
    // while no complete line is there. A line whose first maximum bytes hold no line end
    // can never be taken: its bytes are dropped up to and including its line end, those
    // of later blocks too until the line end arrives, and the following line is taken
    // in the same call. Byte mode: takes the oldest byte as it is.
    bool GetLine(char* dest, int maximum, char secondSkipByte, bool lineMode);

    // How many lines GetLine dropped as too long since the last call (0 when none).
    int TakeDroppedLines();

    // The maximum the line taker asks GetLine for (0: none). With it, Put finds the
    // lines that GetLine will drop as too long, as their line ends arrive.
    void SetLongestLine(int maximum);
    // The places, in the block the last Put stored, of the line ends of lines too long
    // for that maximum (each the end byte's index), in order; taken once.
    std::vector<int> TakeLongLineEnds();

    // The oldest byte (0 to 255), or 0xFF00 when the ring is empty.
    int ReadByte();

    // Backlog flag with hysteresis: set above half full, cleared below an eighth.
    bool IsHigh();

    // Drops everything stored, complete lines and an unfinished one alike, and
    // clears the backlog flag (and the dropping of a line too long).
    void Clear();

    int GetSize() const { return m_size; }

private:
    int CountLocked() const;
    // Copies length bytes (less than size) to the write position and advances it.
    void StoreLocked(const unsigned char* src, int length);
    // How many of the n oldest bytes lead up to and include the first of the line
    // ends; 0 when none of them is one.
    std::size_t FindLineEndLocked(int n, const int* ends, int endCount) const;
    // Takes count stored bytes (at most the fill level) away.
    void ConsumeLocked(std::size_t count);
    // The bytes that end a line (the end byte, and the line feed unless a skip byte
    // drops it) into ends; their count.
    int LineEndsLocked(char secondSkipByte, int* ends) const;
    // Whether a block ends at a line end (skip bytes after it aside).
    bool EndsAtLineEndLocked(const unsigned char* src, int length) const;
    // Follows the length of the open line over a block just stored.
    void MeasureLinesLocked(const unsigned char* src, int length);

    char m_skipByte;
    char m_endByte;
    int m_size;
    int m_writePos = 0;
    int m_readPos = 0;
    std::unique_ptr<unsigned char[]> m_buffer;
    bool m_high = false;
    // The stored bytes up to the next line end belong to a line that was too long, or
    // to one whose start an overflow lost.
    bool m_dropping = false;
    int m_droppedLines = 0;
    // GetLine's maximum as the line taker asks it, the bytes stored since the last
    // line end, and the line ends of lines too long in the block stored last.
    int m_longestLine = 0;
    long long m_openLine = 0;
    std::vector<int> m_longLineEnds;
    mutable std::recursive_mutex m_lock;
};

// In the first length characters of a terminated text, replaces the first occurrence of
// ch by a terminating zero and returns its index + 1; 0 when it does not occur there.
int TruncateAtChar(char* text, int length, char ch);
