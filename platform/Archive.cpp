/*
 * Implements the platform's file layer: exceptions that turn a cause and an OS error number into a
 * message, a POSIX file wrapper, a file kept in memory, a buffered archive that reads and writes
 * little-endian values, and a save that replaces a file only once its new contents are written.
 * CFile throws CFileException on every failure and CArchive lets those pass, adding
 * CArchiveException for wrong-mode access and short reads. An archive holds a CFile pointer it
 * never deletes and buffers in both directions, so stored bytes reach the file only at Flush,
 * Close or destruction. WriteFileSafely hands its writer a CFile on a pending temporary file and
 * commits it over the target, reporting errors under the user's file name.
 */
#include "Archive.h"
#include "PendingFile.h"
#include "UiServices.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- exceptions ------------------------------------------------------------------

const char* CException::what() const noexcept
{
    // The message is kept in what_ so the returned pointer stays valid until the next call on this
    // object.
    try {
        what_ = GetErrorMessage();
    } catch (...) {
        // Building the message can throw (allocation), so a fixed literal keeps what() noexcept.
        return "error";
    }
    return what_.c_str();
}

int CException::ReportError(UINT type) const
{
    return AfxMessageBox(GetErrorMessage(), type);
}

namespace {
// An empty name reads as "an unnamed file" so every message stays a whole sentence.
std::string Quoted(const std::string& name) { return name.empty() ? std::string("an unnamed file") : name; }
} // namespace

std::string CFileException::GetErrorMessage() const
{
    std::string f = Quoted(m_strFileName);
    std::string text;
    switch (m_cause) {
    case none: text = "No error occurred."; break;
    case fileNotFound: text = f + " was not found."; break;
    case badPath: text = f + " contains an invalid path."; break;
    case tooManyOpenFiles: text = f + " could not be opened because there are too many open files."; break;
    case accessDenied: text = "Access to " + f + " was denied."; break;
    case invalidFile: text = "An unsupported operation was attempted on " + f + "."; break;
    case removeCurrentDir: text = f + " could not be removed because it is the current directory."; break;
    case directoryFull: text = f + " could not be created because the directory is full."; break;
    case badSeek: text = "Seek failed on " + f + "."; break;
    case hardIO: text = "A hardware I/O error was reported while accessing " + f + "."; break;
    case sharingViolation: text = "A sharing violation occurred while accessing " + f + "."; break;
    case lockViolation: text = "A locking violation occurred while accessing " + f + "."; break;
    case diskFull: text = "Disk full while accessing " + f + "."; break;
    case endOfFile: text = "An attempt was made to access " + f + " past its end."; break;
    default: text = "An unexpected error occurred while accessing " + f + "."; break;
    }
    // Only a positive OS error adds the system's text; Throw stores -1, so those messages end at
    // the sentence.
    if (m_lOsError > 0)
        text += std::string(" (") + std::strerror(int(m_lOsError)) + ")";
    return text;
}

// Unlisted numbers become genericException, which GetErrorMessage words through its default
// branch; EISDIR counts as access denied, matching Open's own directory check.
int CFileException::OsErrorToException(int osError)
{
    switch (osError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF:
    case EINVAL: return invalidFile;
    case EBUSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT: return diskFull;
    case ESPIPE: return badSeek;
    case EIO: return hardIO;
    default: return genericException;
    }
}

void CFileException::ThrowOsError(int osError, const std::string& fileName)
{
    throw CFileException(OsErrorToException(osError), osError, fileName);
}

void CFileException::Throw(int cause, const std::string& fileName)
{
    // -1 means no OS error, so the message carries no system text.
    throw CFileException(cause, -1, fileName);
}

std::string CArchiveException::GetErrorMessage() const
{
    std::string f = Quoted(m_strFileName);
    switch (m_cause) {
    case none: return "No error occurred.";
    case readOnly: return "Tried to write to an archive opened for loading (" + f + ").";
    case endOfFile: return "Unexpected end of file while reading " + f + ".";
    case writeOnly: return "Tried to read from an archive opened for storing (" + f + ").";
    case badIndex: return "Invalid file format in " + f + ".";
    case badClass: return "Unexpected object in " + f + ".";
    case badSchema: return "Unsupported file version in " + f + ".";
    default: return "An unexpected error occurred while reading or writing " + f + ".";
    }
}

void CArchiveException::Throw(int cause, const std::string& fileName)
{
    throw CArchiveException(cause, fileName);
}

std::string CInvalidArgException::GetErrorMessage() const
{
    return detail_.empty() ? std::string("Invalid argument.") : "Invalid argument: " + detail_;
}

std::string CMemoryException::GetErrorMessage() const
{
    return "Out of memory.";
}

// ---- CFile -------------------------------------------------------------------------

CFile::CFile() = default;

// The constructor has no failure return, so a failed Open throws the exception Open filled in.
CFile::CFile(const std::string& path, UINT openFlags)
{
    CFileException e;
    if (!Open(path, openFlags, &e))
        throw e;
}

CFile::~CFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

BOOL CFile::Open(const std::string& path, UINT openFlags, CFileException* error)
{
    // A file still open is dropped with Abort, which ignores any close error.
    if (fd_ >= 0)
        Abort();
    // O_CLOEXEC keeps the descriptor from passing to programs this process executes.
    int flags = O_CLOEXEC;
    // Only modeWrite and modeReadWrite in the low two bits give write access; every other value
    // opens read-only.
    switch (openFlags & 3) {
    case modeWrite: flags |= O_WRONLY; break;
    case modeReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }
    // Without modeCreate a missing file fails (ENOENT, fileNotFound); with it the file is
    // truncated unless modeNoTruncate is also given.
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    // The 0644 mode applies only when the file is created, and the umask reduces it further.
    int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        if (error) {
            error->m_cause = CFileException::OsErrorToException(errno);
            error->m_lOsError = errno;
            error->m_strFileName = path;
        }
        return FALSE;
    }
    struct stat st;
    // Opening a directory read-only succeeds, so it is rejected here as accessDenied with EISDIR.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (error) {
            error->m_cause = CFileException::accessDenied;
            error->m_lOsError = EISDIR;
            error->m_strFileName = path;
        }
        return FALSE;
    }
    fd_ = fd;
    path_ = path;
    return TRUE;
}

void CFile::Close()
{
    if (fd_ < 0)
        return;
    // fd_ is cleared before closing, so a close that fails throws but leaves the object closed and
    // the destructor never closes the number again.
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        CFileException::ThrowOsError(errno, path_);
}

void CFile::Abort()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (fd_ < 0)
        CFileException::Throw(CFileException::invalidFile, path_);
    char* p = static_cast<char*>(buffer);
    UINT done = 0;
    // Loops until count bytes arrive, retrying after EINTR; fewer come back only at end of file,
    // and 0 means the position was already at the end.
    while (done < count) {
        ssize_t n = ::read(fd_, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowOsError(errno, path_);
        }
        if (n == 0)
            break;
        done += UINT(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (fd_ < 0)
        CFileException::Throw(CFileException::invalidFile, path_);
    const char* p = static_cast<const char*>(buffer);
    UINT done = 0;
    // A short write carries on with the rest, so either all count bytes are written or an
    // exception is thrown.
    while (done < count) {
        ssize_t n = ::write(fd_, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowOsError(errno, path_);
        }
        done += UINT(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    if (fd_ < 0)
        CFileException::Throw(CFileException::invalidFile, path_);
    // Any value of from other than current or end seeks from the start.
    int whence = from == current ? SEEK_CUR : (from == end ? SEEK_END : SEEK_SET);
    off_t r = ::lseek(fd_, off_t(offset), whence);
    // Every lseek failure is reported as badSeek, with errno kept for the system's text.
    if (r < 0)
        throw CFileException(CFileException::badSeek, errno, path_);
    return ULONGLONG(r);
}

ULONGLONG CFile::GetPosition() const
{
    if (fd_ < 0)
        CFileException::Throw(CFileException::invalidFile, path_);
    off_t r = ::lseek(fd_, 0, SEEK_CUR);
    if (r < 0)
        throw CFileException(CFileException::badSeek, errno, path_);
    return ULONGLONG(r);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        CFileException::Throw(CFileException::invalidFile, path_);
    return ULONGLONG(st.st_size);
}

void CFile::SetLength(ULONGLONG length)
{
    // A closed file reports EBADF, which maps to invalidFile.
    if (fd_ < 0 || ::ftruncate(fd_, off_t(length)) != 0)
        CFileException::ThrowOsError(fd_ < 0 ? EBADF : errno, path_);
}

void CFile::Flush()
{
    // EINVAL and EROFS mean the file cannot be synced at all, so they pass as success; a closed
    // file is not an error here.
    if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        CFileException::ThrowOsError(errno, path_);
}

std::string CFile::GetFileName() const
{
    std::size_t slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

std::string CFile::GetFileTitle() const
{
    std::string n = GetFileName();
    std::size_t dot = n.find_last_of('.');
    // A leading dot is not an extension: ".profile" stays whole, "run.b.pk" gives "run.b".
    return dot == std::string::npos || dot == 0 ? n : n.substr(0, dot);
}

void CFile::Remove(const std::string& path)
{
    if (::unlink(path.c_str()) != 0)
        CFileException::ThrowOsError(errno, path);
}

void CFile::Rename(const std::string& from, const std::string& to)
{
    // The error names the source path, the file the caller asked to move.
    if (::rename(from.c_str(), to.c_str()) != 0)
        CFileException::ThrowOsError(errno, from);
}

bool CFile::Exists(const std::string& path)
{
    struct stat st;
    // Any stat failure, a missing permission as well as a missing file, reads as absent.
    return ::stat(path.c_str(), &st) == 0;
}

// ---- CMemFile ----------------------------------------------------------------------

UINT CMemFile::Read(void* buffer, UINT count)
{
    // A position at or past the end, which Seek allows, reads 0 bytes.
    std::size_t n = pos_ < data_.size() ? std::min<std::size_t>(count, data_.size() - pos_) : 0;
    if (n)
        std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return UINT(n);
}

void CMemFile::Write(const void* buffer, UINT count)
{
    // A write past the end grows data_ to pos_ + count before copying.
    if (pos_ + count > data_.size())
        data_.resize(pos_ + count);
    if (count)
        std::memcpy(data_.data() + pos_, buffer, count);
    pos_ += count;
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base = from == current ? LONGLONG(pos_) : (from == end ? LONGLONG(data_.size()) : 0);
    // Only a position before the start is refused; a position past the end is kept and later reads
    // return 0.
    if (base + offset < 0)
        throw CFileException(CFileException::badSeek);
    pos_ = std::size_t(base + offset);
    return pos_;
}

void CMemFile::SetLength(ULONGLONG length)
{
    data_.resize(std::size_t(length));
    // Shrinking below the position moves it back to the new end.
    if (pos_ > data_.size())
        pos_ = data_.size();
}

// ---- CArchive ----------------------------------------------------------------------

CArchive::CArchive(CFile* file, UINT mode, int bufferSize)
    : file_(file), mode_(mode & load ? load : store), buf_(std::size_t(std::max(bufferSize, 16)))
{
}

CArchive::~CArchive()
{
    // Pending stored bytes are flushed here with errors swallowed; call Close first to see a
    // failed write.
    if (!closed_ && IsStoring()) {
        try {
            Flush();
        } catch (...) {
        }
    }
}

void CArchive::CheckMode(Mode wanted) const
{
    // After Close every read or write throws genericException; a wrong direction throws writeOnly
    // on a read of a storing archive and readOnly on a write to a loading one.
    if (closed_)
        CArchiveException::Throw(CArchiveException::genericException, file_ ? file_->GetFilePath() : "");
    if (mode_ != wanted)
        CArchiveException::Throw(wanted == load ? CArchiveException::writeOnly : CArchiveException::readOnly,
                                 file_ ? file_->GetFilePath() : "");
}

void CArchive::FillBuffer()
{
    // The buffer is refilled only once it is used up; once eof_ is set no further read of the file
    // is tried.
    if (pos_ < len_ || eof_)
        return;
    pos_ = 0;
    len_ = file_->Read(buf_.data(), UINT(buf_.size()));
    if (len_ == 0)
        eof_ = true;
}

UINT CArchive::Read(void* buffer, UINT count)
{
    CheckMode(load);
    BYTE* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        // What the buffer held is taken; a block longer than the buffer goes
        // from the file straight to the caller (a pack of a million records
        // is not copied through 4 KiB at a time).
        if (pos_ >= len_ && !eof_ && count - done >= buf_.size()) {
            // Example with a 4096-byte buffer holding 100 unread bytes and count 10000: the loop
            // first copies the 100, then reads the remaining 9900 straight into the caller's
            // memory.
            const UINT n = file_->Read(out + done, count - done);
            if (n == 0)
                eof_ = true;
            done += n;
            continue;
        }
        FillBuffer();
        // End of file: the short count goes back to the caller; ReadExact turns it into endOfFile.
        if (pos_ >= len_)
            break;
        std::size_t n = std::min<std::size_t>(count - done, len_ - pos_);
        std::memcpy(out + done, buf_.data() + pos_, n);
        pos_ += n;
        done += UINT(n);
    }
    return done;
}

void CArchive::ReadExact(void* buffer, UINT count)
{
    // Every typed extraction goes through here, so a truncated file throws rather than yielding
    // partial values.
    if (Read(buffer, count) != count)
        CArchiveException::Throw(CArchiveException::endOfFile, file_->GetFilePath());
}

void CArchive::Write(const void* buffer, UINT count)
{
    CheckMode(store);
    const BYTE* in = static_cast<const BYTE*>(buffer);
    // Flushing first keeps the byte order: bytes waiting in the buffer precede the long block in
    // the file.
    if (count >= buf_.size()) {
        // A long block goes to the file in one piece, after what waits.
        Flush();
        file_->Write(in, count);
        return;
    }
    while (count > 0) {
        // A full buffer goes to the file before more is copied, so blocks shorter than the buffer
        // may be split across two writes.
        if (pos_ == buf_.size())
            Flush();
        std::size_t n = std::min<std::size_t>(count, buf_.size() - pos_);
        std::memcpy(buf_.data() + pos_, in, n);
        pos_ += n;
        in += n;
        count -= UINT(n);
    }
}

// Reads up to a newline, which is not stored; a final line without one still returns TRUE, and
// FALSE comes only when end of file gives no byte at all.
BOOL CArchive::ReadString(std::string& line)
{
    CheckMode(load);
    line.clear();
    bool any = false;
    for (;;) {
        FillBuffer();
        if (pos_ >= len_)
            return any ? TRUE : FALSE;
        any = true;
        char c = char(buf_[pos_++]);
        if (c == '\n')
            break;
        line += c;
    }
    // A CR right before the newline is dropped too, so "\r\n" gives an empty line.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return TRUE;
}

void CArchive::WriteString(const std::string& text)
{
    // No line end is added; the caller supplies the newline that ReadString splits on.
    Write(text.data(), UINT(text.size()));
}

void CArchive::Flush()
{
    if (IsStoring() && pos_ > 0) {
        std::size_t n = pos_;
        // The buffer is emptied before the write, so a write that throws leaves nothing to be
        // written again.
        pos_ = 0;
        file_->Write(buf_.data(), UINT(n));
    }
}

void CArchive::Close()
{
    // A second Close does nothing; the CFile itself stays open and belongs to the caller.
    if (closed_)
        return;
    if (IsStoring())
        Flush();
    closed_ = true;
}

namespace {
// Lowest byte first whatever the host's byte order: WORD 0x1234 is stored as 0x34 then 0x12.
template <class U>
void PutLE(CArchive& ar, U v)
{
    BYTE b[sizeof(U)];
    for (std::size_t i = 0; i < sizeof(U); ++i)
        b[i] = BYTE((v >> (8 * i)) & 0xFF);
    ar.Write(b, sizeof b);
}
template <class U>
U GetLE(CArchive& ar)
{
    BYTE b[sizeof(U)];
    // A short read throws endOfFile, so a value is never built from part of its bytes.
    ar.ReadExact(b, sizeof b);
    U v = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i)
        v |= U(b[i]) << (8 * i);
    return v;
}
} // namespace

CArchive& CArchive::operator<<(BYTE v) { Write(&v, 1); return *this; }
CArchive& CArchive::operator<<(WORD v) { PutLE<WORD>(*this, v); return *this; }
CArchive& CArchive::operator<<(DWORD v) { PutLE<DWORD>(*this, v); return *this; }
CArchive& CArchive::operator<<(ULONGLONG v) { PutLE<ULONGLONG>(*this, v); return *this; }
// A float is stored as the DWORD with its bit pattern, a double as the ULONGLONG, both through the
// little-endian path.
CArchive& CArchive::operator<<(float v)
{
    DWORD d;
    std::memcpy(&d, &v, 4);
    return *this << d;
}
CArchive& CArchive::operator<<(double v)
{
    ULONGLONG d;
    std::memcpy(&d, &v, 8);
    return *this << d;
}

CArchive& CArchive::operator>>(BYTE& v) { v = GetLE<BYTE>(*this); return *this; }
CArchive& CArchive::operator>>(char& v) { v = char(GetLE<BYTE>(*this)); return *this; }
// Signed values are read through their unsigned width and converted, so on two's-complement the
// byte 0xFF gives -1.
CArchive& CArchive::operator>>(std::int8_t& v) { v = std::int8_t(GetLE<BYTE>(*this)); return *this; }
// Any nonzero byte reads as true.
CArchive& CArchive::operator>>(bool& v) { v = GetLE<BYTE>(*this) != 0; return *this; }
CArchive& CArchive::operator>>(WORD& v) { v = GetLE<WORD>(*this); return *this; }
CArchive& CArchive::operator>>(std::int16_t& v) { v = std::int16_t(GetLE<WORD>(*this)); return *this; }
CArchive& CArchive::operator>>(DWORD& v) { v = GetLE<DWORD>(*this); return *this; }
CArchive& CArchive::operator>>(std::int32_t& v) { v = std::int32_t(GetLE<DWORD>(*this)); return *this; }
CArchive& CArchive::operator>>(ULONGLONG& v) { v = GetLE<ULONGLONG>(*this); return *this; }
CArchive& CArchive::operator>>(LONGLONG& v) { v = LONGLONG(GetLE<ULONGLONG>(*this)); return *this; }
CArchive& CArchive::operator>>(float& v)
{
    DWORD d = GetLE<DWORD>(*this);
    std::memcpy(&v, &d, 4);
    return *this;
}
CArchive& CArchive::operator>>(double& v)
{
    ULONGLONG d = GetLE<ULONGLONG>(*this);
    std::memcpy(&v, &d, 8);
    return *this;
}

// ---- safe file writing -------------------------------------------------------------

namespace kv {

namespace {
// 0666 less the umask, read without changing it (umask() would briefly
// change it for every thread).
mode_t NewFileMode()
{
    // The process's mask comes from the Umask line; without the file or the line it falls back to
    // 022.
    std::FILE* f = std::fopen("/proc/self/status", "r");
    unsigned long mask = 022;
    if (f) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, "Umask:", 6) == 0) {
                // The field is octal: a umask of 027 gives 0666 & ~027 = 0640.
                mask = std::strtoul(line + 6, nullptr, 8);
                break;
            }
        }
        std::fclose(f);
    }
    return mode_t(0666 & ~mask);
}

// The writer's file: the pending file's data under the user's file name.
class PendingFileWriter : public CFile {
public:
    // The CFile takes over the descriptor and its destructor closes it; path_ is the user's path
    // so errors name that file.
    PendingFileWriter(int fd, const std::string& path)
    {
        fd_ = fd;
        path_ = path;
    }
};
} // namespace

bool IsReadOnlyFile(const std::string& path)
{
    struct stat st;
    // A missing path or a directory is never read-only; a file is when it has no write bit or this
    // process may not write it.
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    // No write bit at all counts as read-only even for a process that could
    // write it anyway (root): the user marked the file as not to be changed.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

void WriteFileSafely(const std::string& userPath, const std::function<void(CFile&)>& writer)
{
    // A file reached through a symbolic link is saved where the link points:
    // renaming over the link itself would leave the real file stale.
    std::string path = userPath;
    struct stat lst;
    if (::lstat(userPath.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        // When realpath fails, for a broken link, path stays the link itself.
        if (char* real = ::realpath(userPath.c_str(), nullptr)) {
            path = real;
            ::free(real);
        }
    }
    // The rename would replace a file that could not be opened for writing.
    if (IsReadOnlyFile(path))
        CFileException::ThrowOsError(EACCES, userPath);
    // Keep the permissions of the file being replaced; a new file gets what
    // open() would have given it under the process's umask.
    struct stat st;
    // 07777 keeps the set-id and sticky bits along with the permission bits of the file being
    // replaced.
    PendingFile pending(path, ".save", ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode());
    if (pending.Fd() < 0)
        CFileException::ThrowOsError(pending.Error(), userPath);
    // A duplicate goes to the writer, which closes its copy, while pending keeps its own
    // descriptor for Commit.
    const int fd = ::fcntl(pending.Fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        CFileException::ThrowOsError(errno, userPath);
    // The user knows the file by its own name, not by the temporary one.
    PendingFileWriter file(fd, userPath);
    // An exception from the writer leaves this function before Commit is reached.
    writer(file);
    // Closing before Commit lets a failed close throw before the target is replaced.
    file.Close();
    // Commit syncs the data before the file takes the target's place.
    if (const int error = pending.Commit())
        CFileException::ThrowOsError(error, userPath);
}

} // namespace kv
