#pragma once
// The lines of a long session, kept in about their own size: the text of
// each line as UTF-8 bytes (one byte per character for what a device
// sends), the lines packed one after the other into blocks of a few hundred
// kilobytes, and one 32-bit place per line. A line of a million-line session
// held as a QString of its own took three times its size and an allocation
// of its own; a text document took more still. Appending (a new line, or
// more text for the last one) never moves the lines before it.
//
// The text as a whole is the lines joined by line breaks: no lines is the
// empty text, and a text that ends in a line break ends in an empty line.
// Each break is kept as it came (CR LF, a lone CR or a lone LF), for saving
// the text as it was received; kept as runs of lines that end alike, a text
// whose lines all end the same way holds nothing for it. A line may be a
// note of the program's own rather than text it was given; notes are rare
// and kept as a list of their lines.
#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

class CLineStore
{
public:
    enum class LineEnd : uint8_t { CrLf, Cr, Lf };
    static QLatin1StringView EndText(LineEnd end);

    int Count() const { return int(m_starts.size()); }
    bool IsEmpty() const { return m_starts.empty(); }
    // The characters of the whole text, the line breaks counted.
    qsizetype CharacterCount() const { return m_characters + (m_starts.empty() ? 0 : Count() - 1); }
    // The characters of the longest line (as the lines came; a removal does
    // not make it shorter until the text is cleared).
    int LongestLine() const { return m_longest; }

    QString Line(int index) const;
    // The line's bytes (UTF-8), valid until the store changes.
    QByteArrayView LineBytes(int index) const;
    int LineLength(int index) const;

    // A new line at the end; `end` is the break between it and the line before.
    void AppendLine(QStringView text, LineEnd end = LineEnd::CrLf);
    // Text for the end of the last line (a new line when there is none).
    void AppendToLast(QStringView text);
    // Text with line breaks ('\n') at the end: its first part continues the
    // last line, each break starts a new one.
    void AppendText(QStringView text);
    // Received text at the end, its first part continuing the last line: a CR
    // LF, a lone CR and a lone LF each break the line, kept as they came.
    void AppendReceived(QStringView text);
    // The break behind line `index` (the last line has none yet).
    LineEnd EndOf(int index) const;
    void SetEndOf(int index, LineEnd end);
    // The break behind the line as text: empty for the last line.
    QLatin1StringView EndTextOf(int index) const;
    // Line `index` is a note of the program's own.
    void MarkNote(int index);
    bool IsNote(int index) const;
    void Clear();
    // The text between (line, column) positions `from` and `to` replaced by
    // `text` (line breaks '\n'); positions are clamped into the text.
    void Replace(int fromLine, int fromColumn, int toLine, int toColumn, QStringView text);
    // The text between two positions, its line breaks `lineBreak`.
    QString Text(int fromLine, int fromColumn, int toLine, int toColumn, QStringView lineBreak = u"\n") const;

    // Memory held, for the checks.
    std::size_t Bytes() const;

private:
    struct Block
    {
        QByteArray bytes;
        int firstLine = 0;
    };
    static constexpr qsizetype BlockBytes = 256 * 1024;

    int BlockOf(int line) const;
    // Room for `more` bytes at the end of the last block; the last line moves
    // along to a new block when it does not fit, so a line never spans two.
    void MakeRoom(qsizetype more, bool newLine);

    // From `line` on, lines end with `end` (up to the next run); before the
    // first run, with CR LF.
    struct EndRun
    {
        int line;
        LineEnd end;
    };

    std::vector<Block> m_blocks;
    std::vector<uint32_t> m_starts;   // each line's place in its block
    std::vector<EndRun> m_endRuns;
    std::vector<int> m_notes;         // in order
    qsizetype m_characters = 0;
    int m_lastLength = 0;   // characters of the last line
    int m_longest = 0;
};
