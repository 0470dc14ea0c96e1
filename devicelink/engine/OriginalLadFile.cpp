#include "OriginalLadFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CLadFileException::CLadFileException(int error, const std::string& path, const std::string& what)
    : std::runtime_error(what + ": " + path + " (" + std::strerror(error) + ")"), m_error(error), m_path(path)
{
}

namespace {
int OpenLocked(const std::string& path, int flags)
{
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0)
        throw CLadFileException(errno, path, "Cannot open online-data file");
    // Writer and reader both keep other readers out while they hold the file.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        throw CLadFileException(err == EWOULDBLOCK ? EBUSY : err, path, "Online-data file is in use");
    }
    return fd;
}
}

COriginalLadFile::COriginalLadFile(const std::string& path, int forWriting, int append) : m_path(path)
{
    if (forWriting) {
        // Every write lands at the file's end, wherever another program left
        // it: a file cut short meanwhile (": > rec.lad") goes on from its new
        // end instead of growing a hole of zero bytes up to the old one.
        // Truncate only after the lock is held, so a file in use is left alone.
        // Appending reads the file's last byte, so it opens for reading too.
        m_writeFd = OpenLocked(path, (append ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND);
        if (!append && ::ftruncate(m_writeFd, 0) != 0) {
            int err = errno;
            CloseWriter();
            throw CLadFileException(err, path, "Cannot empty online-data file");
        }
        if (append)
            EndTheLastLine();
    } else {
        m_readFd = OpenLocked(path, O_RDONLY);
        struct stat st {};
        if (::fstat(m_readFd, &st) == 0)
            m_length = static_cast<uint64_t>(st.st_size);
    }
}

COriginalLadFile::~COriginalLadFile()
{
    CloseWriter();
    CloseReader();
}

void COriginalLadFile::CloseWriter()
{
    if (m_writeFd >= 0) {
        ::close(m_writeFd);
        m_writeFd = -1;
    }
}

void COriginalLadFile::CloseReader()
{
    if (m_readFd >= 0) {
        ::close(m_readFd);
        m_readFd = -1;
    }
}

const char* LineEndAfter(int lastByte)
{
    if (lastByte < 0 || lastByte == '\n')
        return "";
    // A CR without its LF: the line is whole, only its end was cut in two.
    return lastByte == '\r' ? "\n" : "\r\n";
}

void COriginalLadFile::EndTheLastLine()
{
    // A recording cut off mid-line (a full disk, a program killed) leaves a
    // line without its end; the new bytes glued to it would turn both lines
    // into one wrong record. The cut line stays as it is and the new
    // recording starts on a line of its own.
    struct stat st {};
    unsigned char last = 0;
    if (::fstat(m_writeFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        ::pread(m_writeFd, &last, 1, st.st_size - 1) != 1)
        return;
    // A disk still full fails here, and the recording does not start.
    WriteText(LineEndAfter(static_cast<int>(last)));
}

void COriginalLadFile::WriteText(const char* text)
{
    if (text)
        Write(text, std::strlen(text));
}

void COriginalLadFile::Write(const void* data, size_t length)
{
    if (m_writeFd < 0 || !data)
        return;
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t w = ::write(m_writeFd, p, length);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            CloseWriter();
            throw CLadFileException(err, m_path, "Cannot write online-data file");
        }
        FollowLineEnds(reinterpret_cast<const unsigned char*>(p), static_cast<size_t>(w));
        p += w;
        length -= static_cast<size_t>(w);
    }
}

void COriginalLadFile::FollowLineEnds(const unsigned char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const unsigned char b = bytes[i];
        if (b == '\r') {
            m_endedLineKnown = m_openLine <= kLongestCutOff;
            m_endedLine.swap(m_openText);
            m_endedLineLfs = 0;
            m_beforeEndedLine = m_openLine > 0 ? m_beforeOpenLine : m_lastByte;
            m_openText.clear();
            m_openLine = 0;
        } else if (m_openLine == 0 && b == '\n') {
            // The LF of a CR LF (or one more) belongs to the line before.
            m_endedLineLfs = std::min(m_endedLineLfs + 1, 2);
        } else {
            if (m_openLine == 0)
                m_beforeOpenLine = m_lastByte;
            // Counted as far as it matters, however long a line without CR runs.
            if (m_openLine <= kLongestCutOff) {
                ++m_openLine;
                if (m_openLine <= kLongestCutOff)
                    m_openText.push_back(static_cast<char>(b));
            }
        }
        m_lastByte = b;
    }
}

bool COriginalLadFile::TakeBack(long long count)
{
    struct stat st {};
    if (::fstat(m_writeFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < count)
        return false;
    return ::ftruncate(m_writeFd, st.st_size - count) == 0;
}

void COriginalLadFile::EndConnection(std::string_view droppedLine)
{
    if (m_writeFd < 0)
        return;
    bool cutOffTakenBack = true;
    if (m_openLine > 0) {
        if (m_openLine <= kLongestCutOff && TakeBack(m_openLine)) {
            m_lastByte = m_beforeOpenLine;
        } else {
            // Not a line the taker could have taken: it stays, ended.
            cutOffTakenBack = false;
            WriteText(LineEndAfter(m_lastByte));
        }
        m_openLine = 0;
        m_openText.clear();
    }
    // Only the line itself with its own end: a line end standing alone, or
    // one that a lone CR ended before it, stays as it came.
    if (cutOffTakenBack && !droppedLine.empty() && m_endedLineKnown && m_endedLine == droppedLine &&
        m_endedLineLfs <= 1 && (m_beforeEndedLine < 0 || m_beforeEndedLine == '\n') &&
        TakeBack(static_cast<long long>(droppedLine.size()) + 1 + m_endedLineLfs)) {
        m_lastByte = m_beforeEndedLine;
        m_endedLineKnown = false;
    }
    // The LF the end of the connection took away.
    if (m_lastByte == '\r')
        WriteText("\n");
}

bool COriginalLadFile::HasLostItsName() const
{
    struct stat st {};
    // An open file outlives its last name: what is written then is gone at the close.
    return m_writeFd >= 0 && ::fstat(m_writeFd, &st) == 0 && st.st_nlink == 0;
}

bool COriginalLadFile::IsNameTakenByAnother() const
{
    struct stat mine {}, named {};
    const int fd = m_writeFd >= 0 ? m_writeFd : m_readFd;
    return fd >= 0 && ::fstat(fd, &mine) == 0 && ::stat(m_path.c_str(), &named) == 0 &&
           (mine.st_ino != named.st_ino || mine.st_dev != named.st_dev);
}

bool COriginalLadFile::FillBuffer()
{
    for (;;) {
        ssize_t r = ::read(m_readFd, m_buf, sizeof m_buf);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            CloseReader();
            throw CLadFileException(err, m_path, "Cannot read online-data file");
        }
        m_bufLen = static_cast<size_t>(r);
        m_bufPos = 0;
        return r > 0;
    }
}

int COriginalLadFile::ReadLine(char* buffer, int count)
{
    if (m_readFd < 0 || !buffer)
        return 0;
    buffer[0] = 0;
    int n = 0;
    while (n < count) {
        if (m_bufPos >= m_bufLen && !FillBuffer()) {
            if (n > 0)
                buffer[n] = 0;
            return 0;
        }
        char c = static_cast<char>(m_buf[m_bufPos++]);
        ++m_position;
        if (c == '\r') {
            buffer[n++] = 0;
        } else if (c == '\n') {
            buffer[n] = 0;
            return 1;
        } else {
            buffer[n++] = c;
        }
    }
    // The line goes on beyond count: the caller's zero behind the buffer ends
    // it, and the rest comes with the following call.
    return 1;
}

uint64_t COriginalLadFile::GetLength() const
{
    return m_readFd >= 0 ? m_length : 0;
}

uint64_t COriginalLadFile::GetPosition() const
{
    return m_readFd >= 0 ? m_position : 0;
}

// ---------------------------------------------------------------------------

int64_t CLadFileReadDlg::Clock::Seconds() const
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t CLadFileReadDlg::Clock::Milliseconds() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CLadFileReadDlg::CLadFileReadDlg(ILadProgressView* view, const Clock* clock, int language)
    : m_view(view), m_clock(clock ? clock : &m_defaultClock), m_language(language)
{
    m_startTime = m_lastSampleTime = m_clock->Seconds();
    m_nextUpdate = m_clock->Milliseconds();
}

void CLadFileReadDlg::SetTotal(uint64_t total)
{
    if (total > 100) {
        m_factor = static_cast<double>(total) / 100.0;
        // total / factor is 100; computed in floating point it can land just
        // below (109 / 1.09) and cut to 99.
        m_rangeUpper = 100;
    } else {
        m_factor = 0.0;
        m_rangeUpper = static_cast<int>(total);
    }
    if (m_view)
        m_view->SetRange(0, m_rangeUpper);
    m_sampleSum = m_sampleCount = m_lastSamplePos = 0;
    m_total = total;
    m_startTime = m_lastSampleTime = m_clock->Seconds();
}

void CLadFileReadDlg::UpdateProgress(uint64_t position)
{
    int64_t nowMs = m_clock->Milliseconds();
    if (nowMs < m_nextUpdate)
        return;
    m_nextUpdate = nowMs + 40;

    int pos = m_factor != 0.0 ? static_cast<int>(static_cast<double>(position) / m_factor) : static_cast<int>(position);
    if (m_view)
        m_view->SetPos(pos);

    char text[160];
    int percent = m_total ? static_cast<int>(position * 100 / m_total) : 0;
    std::snprintf(text, sizeof text,
                  m_language ? "%llu Byte's von %llu gelesen (%d%%)" : "%llu Byte's from %llu read (%d%%)",
                  static_cast<unsigned long long>(position), static_cast<unsigned long long>(m_total), percent);
    if (m_byteText != text) {
        m_byteText = text;
        if (m_view)
            m_view->SetByteText(m_byteText);
    }

    uint64_t perSecond = m_sampleCount ? m_sampleSum / m_sampleCount : 0;
    long left = (perSecond && m_total > position) ? static_cast<long>((m_total - position) / perSecond) : 0;
    int64_t now = m_clock->Seconds();
    if (now != m_lastSampleTime) {
        m_sampleSum += position - m_lastSamplePos;
        ++m_sampleCount;
        m_lastSamplePos = position;
        m_lastSampleTime = now;
    }

    long elapsed = static_cast<long>(now - m_startTime);
    if (elapsed < 3) {
        text[0] = 0;
    } else {
        std::snprintf(text, sizeof text,
                      m_language ? "Zeit:%ld Sek., %llu Byte/Sek. noch %ld Sek." : "Time:%ld Sec., %llu Byte/Sec. still %ld Sec.",
                      elapsed, static_cast<unsigned long long>(perSecond), left);
    }
    if (m_timeText != text) {
        m_timeText = text;
        if (m_view)
            m_view->SetTimeText(m_timeText);
    }
}
