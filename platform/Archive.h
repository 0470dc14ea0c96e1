#pragma once
// Files and binary archives in the window library's style: CFile over a POSIX
// file, CMemFile in memory, CArchive reading and writing little-endian values,
// and the exception types that carry their cause. Reading past the end of an
// archive raises CArchiveException::endOfFile; it never yields silent zeros.
#include "Object.h"
#include "WinTypes.h"
#include <exception>
#include <string>
#include <vector>

class CException : public std::exception {
public:
    CException() = default;
    ~CException() override = default;
    // The text the error report shows.
    virtual std::string GetErrorMessage() const = 0;
    const char* what() const noexcept override;
    // Shows the error text in a message box (through the UI services).
    virtual int ReportError(UINT type = MB_OK | MB_ICONEXCLAMATION) const;
private:
    mutable std::string what_;
};

class CFileException : public CException {
public:
    enum Cause {
        none, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied,
        invalidFile, removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation,
        lockViolation, diskFull, endOfFile
    };
    explicit CFileException(int cause = none, LONG osError = -1, std::string fileName = std::string())
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}
    std::string GetErrorMessage() const override;
    // Maps an errno value to a cause.
    static int OsErrorToException(int osError);
    [[noreturn]] static void ThrowOsError(int osError, const std::string& fileName = std::string());
    [[noreturn]] static void Throw(int cause, const std::string& fileName = std::string());

    int m_cause;
    LONG m_lOsError;
    std::string m_strFileName;
};

class CArchiveException : public CException {
public:
    enum Cause { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = none, std::string fileName = std::string())
        : m_cause(cause), m_strFileName(std::move(fileName)) {}
    std::string GetErrorMessage() const override;
    [[noreturn]] static void Throw(int cause, const std::string& fileName = std::string());

    int m_cause;
    std::string m_strFileName;
};

// An argument outside what an operation accepts.
class CInvalidArgException : public CException {
public:
    explicit CInvalidArgException(std::string detail = std::string()) : detail_(std::move(detail)) {}
    std::string GetErrorMessage() const override;
private:
    std::string detail_;
};

class CMemoryException : public CException {
public:
    std::string GetErrorMessage() const override;
};

class CFile : public CObject {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002,
        shareCompat = 0x0000, shareExclusive = 0x0010, shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030, shareDenyNone = 0x0040,
        typeText = 0x4000, typeBinary = 0x8000,
        modeCreate = 0x1000, modeNoTruncate = 0x2000
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile();
    // Opens or throws CFileException.
    CFile(const std::string& path, UINT openFlags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Returns FALSE and fills *error (when given) instead of throwing.
    virtual BOOL Open(const std::string& path, UINT openFlags, CFileException* error = nullptr);
    virtual void Close();   // throws on a failing close
    virtual void Abort();   // closes, never throws
    virtual BOOL IsOpen() const { return fd_ >= 0; }

    // Reads up to count bytes; returns the count read (less at the end of the file).
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);
    virtual void Flush();

    std::string GetFilePath() const { return path_; }
    std::string GetFileName() const;     // last path component
    std::string GetFileTitle() const;    // file name without extension

    static void Remove(const std::string& path);                       // throws CFileException
    static void Rename(const std::string& from, const std::string& to); // throws CFileException
    static bool Exists(const std::string& path);

protected:
    int fd_ = -1;
    std::string path_;
};

// A file in memory (tests, and formats built before they are written).
class CMemFile : public CFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::vector<BYTE> data) : data_(std::move(data)) {}
    BOOL Open(const std::string&, UINT, CFileException* = nullptr) override { return TRUE; }
    void Close() override {}
    void Abort() override {}
    BOOL IsOpen() const override { return TRUE; }
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override { return pos_; }
    ULONGLONG GetLength() const override { return data_.size(); }
    void SetLength(ULONGLONG length) override;
    void Flush() override {}
    const std::vector<BYTE>& Data() const { return data_; }
private:
    std::vector<BYTE> data_;
    std::size_t pos_ = 0;
};

class CDocument;

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    CArchive(CFile* file, UINT mode, int bufferSize = 4096);
    ~CArchive(); // flushes a storing archive (errors dropped; call Close to see them)
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return mode_ == load; }
    bool IsStoring() const { return mode_ == store; }
    CFile* GetFile() const { return file_; }

    // Bytes: Read returns the count read (less at the end); ReadExact throws endOfFile.
    UINT Read(void* buffer, UINT count);
    void ReadExact(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);

    // One text line of 8-bit text without its line end; FALSE at the end of the file.
    BOOL ReadString(std::string& line);
    void WriteString(const std::string& text);

    void Flush();
    void Close(); // flushes; the archive is unusable afterwards

    // Little-endian values.
    CArchive& operator<<(BYTE v);
    CArchive& operator<<(char v) { return *this << BYTE(v); }
    CArchive& operator<<(std::int8_t v) { return *this << BYTE(v); }
    CArchive& operator<<(bool v) { return *this << BYTE(v ? 1 : 0); }
    CArchive& operator<<(WORD v);
    CArchive& operator<<(std::int16_t v) { return *this << WORD(v); }
    CArchive& operator<<(DWORD v);
    CArchive& operator<<(std::int32_t v) { return *this << DWORD(v); }
    CArchive& operator<<(ULONGLONG v);
    CArchive& operator<<(LONGLONG v) { return *this << ULONGLONG(v); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);

    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(char& v);
    CArchive& operator>>(std::int8_t& v);
    CArchive& operator>>(bool& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(std::int16_t& v);
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(std::int32_t& v);
    CArchive& operator>>(ULONGLONG& v);
    CArchive& operator>>(LONGLONG& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);

    // The document being serialised (set by the document's open and save).
    CDocument* m_pDocument = nullptr;

private:
    void FillBuffer();
    void CheckMode(Mode wanted) const;
    CFile* file_;
    Mode mode_;
    std::vector<BYTE> buf_;
    std::size_t pos_ = 0;  // next byte in buf_
    std::size_t len_ = 0;  // valid bytes in buf_ (loading)
    bool closed_ = false;
    bool eof_ = false;
};

#include <functional>
namespace kv {
// Writes `path` through a temporary file beside it (PendingFile.h: unnamed
// where the file system allows, so a killed writer leaves nothing): the
// writer fills the temporary file; on success it is synced and renamed over
// `path`; when the writer throws, the temporary file is dropped, `path` is
// untouched and the exception passes on. An existing file is never truncated
// or removed.
// A read-only target (no write permission bit, or not writable by this
// process) is refused with CFileException::accessDenied before anything is written.
void WriteFileSafely(const std::string& path, const std::function<void(CFile&)>& writer);
// True when `path` is an existing file that must not be written: it carries no
// write permission bit, or this process may not write it.
bool IsReadOnlyFile(const std::string& path);
} // namespace kv
