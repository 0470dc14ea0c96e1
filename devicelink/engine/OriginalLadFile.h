#pragma once
// Online-data files (.lad): the bytes a device sent, kept for a later replay.
//
// A COriginalLadFile is either a writer (recording) or a reader (replay). Both
// hold an exclusive lock on the file while open, so a file being recorded
// cannot be replayed at the same time.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Raised when a .lad file cannot be opened, written or read. `error` is the
// errno value of the failing call.
class CLadFileException : public std::runtime_error
{
public:
    CLadFileException(int error, const std::string& path, const std::string& what);
    int m_error;
    std::string m_path;
};

// What goes behind a file's last byte (-1: the file is empty) so that bytes
// written after it start on a line of their own: nothing behind a line end,
// LF behind a lone CR, CR LF behind a line cut off.
const char* LineEndAfter(int lastByte);

class COriginalLadFile
{
public:
    // forWriting 1: create for writing (truncating unless append; with append
    // new bytes go behind the existing ones, on a line of their own: a last
    // line without its end gets one first). forWriting 0: open for reading.
    // Throws CLadFileException when the file cannot be opened or is in use.
    COriginalLadFile(const std::string& path, int forWriting, int append);
    ~COriginalLadFile();
    COriginalLadFile(const COriginalLadFile&) = delete;
    COriginalLadFile& operator=(const COriginalLadFile&) = delete;

    // One write of the bytes. On failure the file is closed and the exception
    // passed on; later writes do nothing. Without a writer nothing happens.
    void WriteText(const char* text);
    void Write(const void* data, size_t length);

    // Reads one line of at most `count` bytes into `buffer` (which must hold
    // more than count bytes, zero behind them). CR becomes a zero byte and
    // reading goes on; LF becomes a zero byte and ends the line. Returns 1
    // when the last read delivered a byte, 0 at the end of the file. On a read
    // error the reader is closed and the exception passed on.
    int ReadLine(char* buffer, int count);

    uint64_t GetLength() const;
    uint64_t GetPosition() const;

    void SetShortAsAscii(int flag) { m_shortAsAscii = flag; }
    int IsShortAsAscii() const { return m_shortAsAscii; }

    // True when the file being written has no name left in its file system:
    // it was removed, or the folder it was in, while it was open. A file
    // moved elsewhere keeps a name. False without a writer.
    bool HasLostItsName() const;
    // True when the name the file was opened under now belongs to another
    // file: a program saved over it by writing a new file (as editors do).
    bool IsNameTakenByAnother() const;
    // Ends the writing: later writes do nothing, as after a failed write.
    void StopWriting() { CloseWriter(); }

    // The connection whose received bytes are written here has ended. The
    // line taker takes a line at its CR only, and drops the line the end cut
    // off; so the file drops it too: the bytes behind the last CR (but the
    // LF that ends that line) are taken back out, and a lone CR gets its LF,
    // so that a replay reads the lines the program took live, and the next
    // connection's first line on a line of its own. A cut-off part longer
    // than any line taken (a stream without CRs) is left and ended instead.
    // `droppedLine` is a line the taker took but the program dropped with
    // the connection unused (an output-1 line held for its partner): when
    // it is the last line written, its bytes, its CR and an LF behind that
    // CR, and follows a LF (or nothing), it goes out of the file too, so
    // that a replay does not use it either. Otherwise the file keeps it.
    // On failure the file is closed and the exception passed on.
    void EndConnection(std::string_view droppedLine = {});
    // The most bytes EndConnection takes back out.
    static constexpr long long kLongestCutOff = 4096;

    bool IsWriter() const { return m_writeFd >= 0; }
    bool IsReader() const { return m_readFd >= 0; }
    const std::string& GetPath() const { return m_path; }

private:
    bool FillBuffer();
    void EndTheLastLine();
    // Follows where the lines end in bytes just written.
    void FollowLineEnds(const unsigned char* bytes, size_t length);
    // Takes the last count bytes back out of the file; false when it cannot
    // (no regular file, or shorter than that: cut short meanwhile).
    bool TakeBack(long long count);
    void CloseWriter();
    void CloseReader();

    int m_writeFd = -1;
    int m_readFd = -1;
    int m_shortAsAscii = 0;
    std::string m_path;
    // The reader hands out one byte at a time; a block buffer keeps that cheap.
    unsigned char m_buf[65536];
    size_t m_bufLen = 0;
    size_t m_bufPos = 0;
    uint64_t m_position = 0;
    uint64_t m_length = 0;
    // What was written, as the line taker sees it: the last byte (-1: none),
    // the bytes of the line begun behind the last CR (the LFs right behind
    // that CR not counted) with their text as far as a line taken could
    // run, and the byte written before that line (-1: none).
    int m_lastByte = -1;
    long long m_openLine = 0;
    std::string m_openText;
    int m_beforeOpenLine = -1;
    // The last line a CR ended: its text before the CR (known only when a
    // line taken could be that long), the LFs right behind the CR (counted
    // up to 2), and the byte written before it (-1: none).
    bool m_endedLineKnown = false;
    std::string m_endedLine;
    int m_endedLineLfs = 0;
    int m_beforeEndedLine = -1;
};

// What the replay progress shows; the frame implements it with a modeless
// window, tests with a recorder. Texts are UTF-8.
class ILadProgressView
{
public:
    virtual ~ILadProgressView() = default;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int pos) = 0;
    virtual void SetByteText(const std::string& text) = 0;
    virtual void SetTimeText(const std::string& text) = 0;
};

// The replay progress: bar, byte count and transfer rate, refreshed at most
// every 40 ms with one rate sample per calendar second. Headless; the view and
// the clocks are handed in.
class CLadFileReadDlg
{
public:
    struct Clock
    {
        virtual ~Clock() = default;
        virtual int64_t Seconds() const;       // calendar clock, seconds
        virtual int64_t Milliseconds() const;  // monotonic tick counter
    };

    explicit CLadFileReadDlg(ILadProgressView* view = nullptr, const Clock* clock = nullptr, int language = 0);

    void SetTotal(uint64_t total);
    void UpdateProgress(uint64_t position);
    bool IsCancelled() const { return m_cancel != 0; }
    // The Cancel button.
    void Cancel() { m_cancel = 1; }

    double GetScaleFactor() const { return m_factor; }
    int GetRangeUpper() const { return m_rangeUpper; }
    const std::string& GetByteText() const { return m_byteText; }
    const std::string& GetTimeText() const { return m_timeText; }

private:
    ILadProgressView* m_view;
    const Clock* m_clock;
    Clock m_defaultClock;
    int m_language;
    unsigned char m_cancel = 0;
    double m_factor = 1.0;
    uint64_t m_total = 0;
    uint64_t m_sampleSum = 0;
    uint64_t m_sampleCount = 0;
    uint64_t m_lastSamplePos = 0;
    int64_t m_startTime = 0;
    int64_t m_lastSampleTime = 0;
    int64_t m_nextUpdate = 0;
    int m_rangeUpper = 0;
    std::string m_byteText;
    std::string m_timeText;
};
