#pragma once
// The receive FIFO of the legacy engine: received blocks go in as they come,
// complete lines (ended by the end byte, with the skip byte dropped) come out
// one at a time; an unfinished line waits for the rest.
#include <memory>

namespace legacy {

class TSerFifo {
public:
    TSerFifo(char skipByte, char endByte, int size);

    // Stores as much of the block as fits (one byte stays free, so a full
    // FIFO is never taken for an empty one); true when all of it fitted.
    bool Put(const char* block, int length);
    // Set above half the size, cleared below a quarter, else unchanged.
    bool IsHigh();
    // One line into `out` (capacity + 1 bytes), its end byte included and a
    // terminator behind it; false (and `out` empty) while no line is complete.
    // A FIFO that is full without any line end can never yield one: that line
    // is dropped so that reception goes on, up to and including its line end,
    // those bytes of later blocks too, and the line after it is taken in the
    // same call. No piece of it is ever taken as a line.
    bool TakeLine(char* out, int capacity, char extraSkip);
    // How many lines TakeLine dropped as too long since the last call.
    int TakeDroppedLines();
    // Ends the text at the first `byte` within `length`; its position + 1, or 0.
    static int CutAt(char* text, int length, char byte);

    int Fill() const;
    int Size() const { return m_size; }
    bool High() const { return m_high; }
    void Clear()
    {
        m_read = m_write = 0;
        m_dropping = false;
    }

private:
    char m_skip;
    char m_end;
    int m_size;
    int m_write = 0;
    int m_read = 0;
    std::unique_ptr<char[]> m_buffer;
    bool m_high = false;
    // The bytes up to the next line end belong to a line dropped as too long.
    bool m_dropping = false;
    int m_droppedLines = 0;
};

} // namespace legacy
