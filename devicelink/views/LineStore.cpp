/*
 * Holds a growing text as lines of UTF-8 bytes packed into blocks, with each line's end (CR, LF or
 * CR LF) and the note marks kept in separate sorted vectors. m_starts holds each line's byte
 * offset inside its block and each block records its first line, so BlockOf and LineBytes find a
 * line's bytes by binary search without scanning. Ends are kept as runs: a run sets the end from
 * its line onward, and lines before the first run end in CR LF. Appends go through MakeRoom, which
 * opens a new block when the last is full; Replace rebuilds the whole store around an edit.
 */
#include "LineStore.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

bool IsAscii(QByteArrayView bytes)
{
    // Bytes below 0x80 are one UTF-16 unit each, so an ASCII line's length is its byte count.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

QLatin1StringView CLineStore::EndText(LineEnd end)
{
    switch (end) {
    case LineEnd::Cr: return QLatin1StringView("\r");
    case LineEnd::Lf: return QLatin1StringView("\n");
    case LineEnd::CrLf: break;
    }
    return QLatin1StringView("\r\n");
}

CLineStore::LineEnd CLineStore::EndOf(int index) const
{
    const auto at = std::upper_bound(m_endRuns.begin(), m_endRuns.end(), index,
                                     [](int line, const EndRun& run) { return line < run.line; });
    return at == m_endRuns.begin() ? LineEnd::CrLf : std::prev(at)->end;
}

QLatin1StringView CLineStore::EndTextOf(int index) const
{
    // The last line has no end yet, and neither has an index outside the store, so both give empty
    // text.
    return index >= 0 && index + 1 < Count() ? EndText(EndOf(index)) : QLatin1StringView();
}

void CLineStore::SetEndOf(int index, LineEnd end)
{
    if (index < 0 || EndOf(index) == end)
        return;
    // The lines behind it keep their ends.
    const LineEnd after = EndOf(index + 1);
    const auto first = std::lower_bound(m_endRuns.begin(), m_endRuns.end(), index,
                                        [](const EndRun& run, int line) { return run.line < line; });
    const std::size_t at = std::size_t(first - m_endRuns.begin());
    if (at < m_endRuns.size() && m_endRuns[at].line == index)
        m_endRuns[at].end = end;
    else
        m_endRuns.insert(m_endRuns.begin() + qsizetype(at), EndRun{index, end});
    const std::size_t next = at + 1;
    // A run already starting at index + 1 stays unless it now repeats the new end; without one, a
    // run is added to restore the old end. Example with no runs: SetEndOf(5, Lf) adds {5 Lf}, then
    // {6 CrLf}.
    if (next < m_endRuns.size() && m_endRuns[next].line == index + 1) {
        if (m_endRuns[next].end == end)
            m_endRuns.erase(m_endRuns.begin() + qsizetype(next));
    } else if (after != end) {
        m_endRuns.insert(m_endRuns.begin() + qsizetype(next), EndRun{index + 1, after});
    }
    // A run that ends as the lines before it is no run.
    const LineEnd before = at > 0 ? m_endRuns[at - 1].end : LineEnd::CrLf;
    if (before == end)
        m_endRuns.erase(m_endRuns.begin() + qsizetype(at));
}

void CLineStore::MarkNote(int index)
{
    if (index < 0 || index >= Count() || IsNote(index))
        return;
    // Notes stay sorted and hold no duplicates, which IsNote's binary search needs.
    m_notes.insert(std::upper_bound(m_notes.begin(), m_notes.end(), index), index);
}

bool CLineStore::IsNote(int index) const
{
    return !m_notes.empty() && std::binary_search(m_notes.begin(), m_notes.end(), index);
}

int CLineStore::BlockOf(int line) const
{
    const auto at = std::upper_bound(m_blocks.begin(), m_blocks.end(), line,
                                     [](int l, const Block& b) { return l < b.firstLine; });
    // The last block whose first line is at or before line; -1 when line lies before every block.
    return int(at - m_blocks.begin()) - 1;
}

QByteArrayView CLineStore::LineBytes(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    const int b = BlockOf(index);
    const Block& block = m_blocks[size_t(b)];
    const qsizetype start = m_starts[size_t(index)];
    const bool lastInBlock = size_t(b) + 1 == m_blocks.size() ? index + 1 == Count()
                                                               : index + 1 == m_blocks[size_t(b) + 1].firstLine;
    // A line ends where the next one starts, or at the end of its block when it is the block's
    // last; the break characters are not in the bytes.
    const qsizetype end = lastInBlock ? block.bytes.size() : qsizetype(m_starts[size_t(index) + 1]);
    return QByteArrayView(block.bytes.constData() + start, end - start);
}

QString CLineStore::Line(int index) const
{
    const QByteArrayView bytes = LineBytes(index);
    return QString::fromUtf8(bytes);
}

int CLineStore::LineLength(int index) const
{
    if (index == Count() - 1)
        return m_lastLength;
    const QByteArrayView bytes = LineBytes(index);
    // Lengths are in UTF-16 units, the same units as the columns Text and Replace take.
    return IsAscii(bytes) ? int(bytes.size()) : int(QString::fromUtf8(bytes).size());
}

void CLineStore::MakeRoom(qsizetype more, bool newLine)
{
    if (!m_blocks.empty()) {
        Block& last = m_blocks.back();
        // More bytes fit while the block stays within BlockBytes or within what it already
        // reserved.
        if (last.bytes.size() + more <= std::max(BlockBytes, last.bytes.capacity()))
            return;
        // The last line goes along unless it is the block's only one (a line
        // longer than a block makes its block grow).
        const int moving = newLine ? Count() : Count() - 1;
        // The last line is the block's only line, so it stays and the block grows past BlockBytes.
        if (moving == last.firstLine && !newLine)
            return;
        Block next;
        next.firstLine = moving;
        next.bytes.reserve(std::max(BlockBytes, more + 64));
        // When the last line grows, its bytes move to the head of the new block and its start
        // becomes 0, so a line never spans two blocks.
        if (!newLine && moving < Count()) {
            const qsizetype from = m_starts[size_t(moving)];
            next.bytes.append(last.bytes.constData() + from, last.bytes.size() - from);
            last.bytes.truncate(from);
            m_starts[size_t(moving)] = 0;
        }
        // The full block gives back its spare reserve, as it takes no more bytes.
        last.bytes.squeeze();
        m_blocks.push_back(std::move(next));
        return;
    }
    Block first;
    first.bytes.reserve(std::max(BlockBytes, more + 64));
    m_blocks.push_back(std::move(first));
}

void CLineStore::AppendLine(QStringView text, LineEnd end)
{
    // end is the break between the previous last line and this one, so it is stored on the
    // previous line; on an empty store it is ignored.
    if (!m_starts.empty())
        SetEndOf(Count() - 1, end);
    const QByteArray bytes = text.toUtf8();
    MakeRoom(bytes.size(), true);
    Block& last = m_blocks.back();
    m_starts.push_back(uint32_t(last.bytes.size()));
    last.bytes.append(bytes);
    m_characters += text.size();
    m_lastLength = int(text.size());
    m_longest = std::max(m_longest, m_lastLength);
}

void CLineStore::AppendToLast(QStringView text)
{
    if (text.isEmpty())
        return;
    if (m_starts.empty()) {
        AppendLine(text);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    MakeRoom(bytes.size(), false);
    m_blocks.back().bytes.append(bytes);
    m_characters += text.size();
    // Counted as it grows: a line a device never ends is never read again.
    m_lastLength += int(text.size());
    m_longest = std::max(m_longest, m_lastLength);
}

void CLineStore::AppendText(QStringView text)
{
    qsizetype from = 0;
    bool first = true;
    for (;;) {
        const qsizetype brk = text.indexOf(QChar('\n'), from);
        const QStringView part = text.mid(from, brk < 0 ? text.size() - from : brk - from);
        // An empty store that meets a break starts with AppendLine, since AppendToLast ignores
        // empty text and the leading empty line would be lost. Only '\n' splits here; later parts
        // get AppendLine's default end, and "a\n" leaves "a" plus an empty last line.
        if (first && !(IsEmpty() && brk >= 0))
            AppendToLast(part);
        else
            AppendLine(part);
        first = false;
        if (brk < 0)
            return;
        from = brk + 1;
    }
}

void CLineStore::AppendReceived(QStringView text)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QChar('\r') && c != QChar('\n'))
            continue;
        LineEnd end = LineEnd::Lf;
        qsizetype next = i + 1;
        if (c == QChar('\r')) {
            end = LineEnd::Cr;
            if (next < text.size() && text[next] == QChar('\n')) {
                end = LineEnd::CrLf;
                ++next;
            }
        }
        // What comes before the break ends the last line; the break starts the next.
        const QStringView part = text.mid(from, i - from);
        if (IsEmpty())
            AppendLine(part);
        else
            AppendToLast(part);
        AppendLine(QStringView(), end);
        from = next;
        // i lands on next - 1 so the loop's increment resumes right after the break, skipping the
        // LF of a CR LF; a CR at the very end of the text is taken as a Cr break at once.
        i = next - 1;
    }
    if (from < text.size())
        AppendToLast(text.mid(from));
}

void CLineStore::Clear()
{
    m_blocks.clear();
    m_starts.clear();
    // The index vectors give back their memory, not just their contents, since Bytes counts
    // capacities.
    m_starts.shrink_to_fit();
    m_endRuns.clear();
    m_endRuns.shrink_to_fit();
    m_notes.clear();
    m_notes.shrink_to_fit();
    m_characters = 0;
    m_lastLength = 0;
    m_longest = 0;
}

QString CLineStore::Text(int fromLine, int fromColumn, int toLine, int toColumn, QStringView lineBreak) const
{
    if (IsEmpty())
        return QString();
    fromLine = std::clamp(fromLine, 0, Count() - 1);
    toLine = std::clamp(toLine, 0, Count() - 1);
    if (toLine < fromLine || (toLine == fromLine && toColumn < fromColumn)) {
        std::swap(fromLine, toLine);
        std::swap(fromColumn, toColumn);
    }
    QString out;
    for (int i = fromLine; i <= toLine; ++i) {
        const QString line = Line(i);
        const qsizetype a = i == fromLine ? std::clamp<qsizetype>(fromColumn, 0, line.size()) : 0;
        // On the last line the end column is kept at or after the start column; stored line ends
        // are not used, lineBreak goes between every two lines instead.
        const qsizetype b = i == toLine ? std::clamp<qsizetype>(toColumn, a, line.size()) : line.size();
        if (i > fromLine)
            out += lineBreak;
        out += QStringView(line).mid(a, b - a);
    }
    return out;
}

void CLineStore::Replace(int fromLine, int fromColumn, int toLine, int toColumn, QStringView text)
{
    // On an empty store the positions are ignored and the text is simply appended.
    if (IsEmpty()) {
        AppendText(text);
        return;
    }
    fromLine = std::clamp(fromLine, 0, Count() - 1);
    toLine = std::clamp(toLine, 0, Count() - 1);
    if (toLine < fromLine || (toLine == fromLine && toColumn < fromColumn)) {
        std::swap(fromLine, toLine);
        std::swap(fromColumn, toColumn);
    }
    const QString first = Line(fromLine);
    const QString last = Line(toLine);
    const qsizetype a = std::clamp<qsizetype>(fromColumn, 0, first.size());
    const qsizetype b = std::clamp<qsizetype>(toColumn, 0, last.size());
    // A rare edit by the user: the text is laid down anew around it, the
    // lines on either side with their ends and notes.
    CLineStore result;
    const auto keep = [&](int i) {
        // A line's end is stored with the line that follows it, so keeping line i passes the end
        // of line i - 1.
        result.AppendLine(Line(i), i > 0 ? EndOf(i - 1) : LineEnd::CrLf);
        if (IsNote(i))
            result.MarkNote(result.Count() - 1);
    };
    for (int i = 0; i < fromLine; ++i)
        keep(i);
    result.AppendLine(QStringView(first).left(a), fromLine > 0 ? EndOf(fromLine - 1) : LineEnd::CrLf);
    result.AppendText(text);
    // The text after the edit's end column joins the last line the inserted text produced, and
    // that joined line takes over toLine's end when lines follow.
    result.AppendToLast(QStringView(last).mid(b));
    if (toLine + 1 < Count())
        result.SetEndOf(result.Count() - 1, EndOf(toLine));
    for (int i = toLine + 1; i < Count(); ++i)
        keep(i);
    // An edit that leaves nothing leaves the empty text.
    if (result.Count() == 1 && result.LineBytes(0).isEmpty())
        result.Clear();
    *this = std::move(result);
}

std::size_t CLineStore::Bytes() const
{
    // An estimate of memory in use, counted by capacities rather than sizes, so reserved but
    // unused room counts too.
    std::size_t n = m_starts.capacity() * sizeof(uint32_t) + m_blocks.capacity() * sizeof(Block)
                    + m_endRuns.capacity() * sizeof(EndRun) + m_notes.capacity() * sizeof(int);
    for (const Block& b : m_blocks)
        n += std::size_t(b.bytes.capacity());
    return n;
}
