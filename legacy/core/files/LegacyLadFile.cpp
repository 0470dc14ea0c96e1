/*
 * Wraps either a COriginalLadFile writer or a stdio reader, chosen by the write flag. The writer's
 * failures arrive as CLadFileException and are stored as an errno-style code. Write and
 * EndConnection also release the writer on failure, so later calls return false and IsOpen reports
 * closed. The reader counts consumed bytes for GetPosition and folds CR LF into LF while reading
 * lines.
 */
#include "LegacyLadFile.h"

#include "OriginalLadFile.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>

namespace legacy {

TOriginalLadFile::TOriginalLadFile(const std::string& path, bool write) : m_path(path), m_write(write)
{
    if (write) {
        try {
            m_writer = std::make_unique<COriginalLadFile>(path, 1, 0);
        } catch (const CLadFileException& e) {
            // An exception without a code is stored as EIO, so GetError is nonzero after any
            // failure.
            m_error = e.m_error ? e.m_error : EIO;
        }
        return;
    }
    m_reader = std::fopen(path.c_str(), "rb");
    if (!m_reader) {
        m_error = errno;
        return;
    }
    struct stat st;
    // If fstat fails the size stays 0.
    if (::fstat(fileno(m_reader), &st) == 0)
        m_size = uint64_t(st.st_size);
}

TOriginalLadFile::~TOriginalLadFile()
{
    if (m_reader)
        std::fclose(m_reader);
}

bool TOriginalLadFile::IsOpen() const
{
    return m_write ? m_writer != nullptr : m_reader != nullptr;
}

bool TOriginalLadFile::Write(const char* data, int length)
{
    if (!m_writer)
        return false;
    // A zero or negative length writes nothing and counts as success.
    if (length <= 0)
        return true;
    try {
        m_writer->Write(data, std::size_t(length));
    } catch (const CLadFileException& e) {
        m_error = e.m_error ? e.m_error : EIO;
        m_writer.reset();
        return false;
    }
    return true;
}

bool TOriginalLadFile::EndConnection(const char* droppedLine)
{
    if (!m_writer)
        return false;
    try {
        // A null line is passed on as an empty view.
        m_writer->EndConnection(droppedLine ? std::string_view(droppedLine) : std::string_view());
    } catch (const CLadFileException& e) {
        m_error = e.m_error ? e.m_error : EIO;
        m_writer.reset();
        return false;
    }
    return true;
}

bool TOriginalLadFile::HasLostItsName() const
{
    return m_writer && m_writer->HasLostItsName();
}

bool TOriginalLadFile::IsNameTakenByAnother() const
{
    return m_writer && m_writer->IsNameTakenByAnother();
}

int TOriginalLadFile::NextByte()
{
    // The position counts only bytes really returned, so EOF leaves it unchanged.
    const int c = getc_unlocked(m_reader);
    if (c != EOF)
        ++m_position;
    return c;
}

int TOriginalLadFile::PeekByte()
{
    // The byte is pushed back, so the position is not advanced.
    const int c = getc_unlocked(m_reader);
    if (c != EOF)
        std::ungetc(c, m_reader);
    return c;
}

int TOriginalLadFile::ReadLine(char* buffer, int capacity)
{
    if (!m_reader || !buffer || capacity <= 0)
        return 0;
    int n = 0;
    bool took = false;
    // One byte of the buffer is kept for the terminator.
    while (n < capacity - 1) {
        int c = NextByte();
        if (c == EOF)
            break;
        took = true;
        // Example: with "a\r\nb" the first call returns "a" and the position becomes 3; a CR not
        // followed by LF is stored.
        if (c == '\r' && PeekByte() == '\n')
            c = NextByte();
        if (c == '\n')
            break;
        buffer[n++] = char(c);
    }
    buffer[n] = 0;
    // A line holding only LF returns 1 with an empty buffer, which tells an empty line apart from
    // the end of the file.
    return took ? 1 : 0;
}

uint64_t TOriginalLadFile::GetSize() const
{
    return m_reader ? m_size : 0;
}

} // namespace legacy
