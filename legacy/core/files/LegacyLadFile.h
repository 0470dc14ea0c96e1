#pragma once
// The legacy online-data file (.lad): the received bytes exactly as they came,
// written while a recording runs and read back line by line for a replay.
// The writer is the one all the programs share; the reader reads text lines:
// CR LF reads as LF, a lone CR stays in the line, a line ends at LF.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class COriginalLadFile;

namespace legacy {

class TOriginalLadFile {
public:
    // A writer creates the file anew (replacing one); a reader opens it.
    TOriginalLadFile(const std::string& path, bool write);
    ~TOriginalLadFile();
    TOriginalLadFile(const TOriginalLadFile&) = delete;
    TOriginalLadFile& operator=(const TOriginalLadFile&) = delete;

    bool IsOpen() const;
    bool IsWriter() const { return m_write; }
    // Why the file could not be opened or written (errno), 0 when it could.
    int GetError() const { return m_error; }
    const std::string& GetPath() const { return m_path; }

    // Appends the bytes; false (and the file closed) when the write failed.
    bool Write(const char* data, int length);
    // The connection whose bytes are written ended: the line it cut off
    // goes out of the file as it went out of the receive FIFO, and so does
    // `droppedLine` (null: none), a line the engine took and dropped unused
    // with the connection; a CR whose LF never came gets it
    // (COriginalLadFile::EndConnection). False (and the file closed) when
    // that failed.
    bool EndConnection(const char* droppedLine = nullptr);
    // A writer whose file was removed (or its folder) while it was open: what
    // it writes is gone at the close. A moved file keeps a name.
    bool HasLostItsName() const;
    // The name now belongs to another file (saved over by another program).
    bool IsNameTakenByAnother() const;
    // One line of at most capacity - 1 characters into `buffer`, the LF taken
    // from the file but not stored; 1 when at least one character (the LF
    // included) was taken, 0 at the end of the file or without a reader. A
    // longer line comes in pieces.
    int ReadLine(char* buffer, int capacity);
    // The file size for a reader, 0 for a writer; the read position.
    uint64_t GetSize() const;
    uint64_t GetPosition() const { return m_position; }

private:
    int NextByte();
    int PeekByte();

    std::string m_path;
    bool m_write;
    int m_error = 0;
    std::unique_ptr<COriginalLadFile> m_writer;
    std::FILE* m_reader = nullptr;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
};

} // namespace legacy
