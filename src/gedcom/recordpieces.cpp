#include "recordpieces.h"

#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace lineo::gedcom {

namespace {

bool isBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isTagStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// "0", blanks, an optional "@...@" and blanks, and the first letter of a tag: a line any
// reading takes as a record, whatever the character set (all these bytes are ASCII).
bool startsRecord(QByteArrayView b, qsizetype i)
{
    const qsizetype n = b.size();
    if (i + 2 >= n || b[i] != '0' || !isBlank(b[i + 1]))
        return false;
    i += 2;
    while (i < n && isBlank(b[i]))
        ++i;
    if (i < n && b[i] == '@') {
        qsizetype close = i + 1;
        while (close < n && b[close] != '@' && !isBreak(b[close]))
            ++close;
        if (close >= n || b[close] != '@' || close + 1 >= n || !isBlank(b[close + 1]))
            return false;
        i = close + 1;
        while (i < n && isBlank(b[i]))
            ++i;
    }
    return i < n && isTagStart(b[i]);
}

} // namespace

RecordPieces::RecordPieces(QIODevice &device, qint64 pieceSize) : m_device(device), m_pieceSize(qMax<qint64>(pieceSize, 1))
{
}

qsizetype RecordPieces::recordStart(QByteArrayView b, qsizetype from)
{
    for (qsizetype i = qMax<qsizetype>(from, 1); i < b.size(); ++i) {
        const char *p = static_cast<const char *>(std::memchr(b.data() + i, '0', size_t(b.size() - i)));
        if (!p)
            return -1;
        i = p - b.data();
        if (isBreak(b[i - 1]) && startsRecord(b, i))
            return i;
    }
    return -1;
}

qint64 RecordPieces::lineBreaks(QByteArrayView b)
{
    if (!std::memchr(b.data(), '\r', size_t(b.size())))
        return std::count(b.begin(), b.end(), '\n');
    // Eight bytes at a time up to the next line break.
    constexpr uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;
    const auto hasByte = [](uint64_t word, uint64_t pattern) {
        const uint64_t x = word ^ pattern;
        return ((x - Ones) & ~x & Highs) != 0;
    };
    qint64 breaks = 0;
    const qsizetype n = b.size();
    qsizetype i = 0;
    while (i < n) {
        while (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, b.data() + i, 8);
            if (hasByte(word, Ones * '\n') || hasByte(word, Ones * '\r'))
                break;
            i += 8;
        }
        while (i < n && !isBreak(b[i]))
            ++i;
        if (i == n)
            break;
        ++breaks;
        if (i + 1 < n && isBreak(b[i + 1]) && b[i + 1] != b[i])
            ++i;
        ++i;
    }
    return breaks;
}

bool RecordPieces::next(RecordPiece *piece)
{
    if (m_failed)
        return false;
    // Where the last line of what is held begins: it may have been too short to tell
    // whether it starts a record, and is looked at again when more is read.
    const auto lastLineStart = [this](qsizetype from) {
        qsizetype p = m_rest.size();
        while (p > from && !isBreak(m_rest[p - 1]))
            --p;
        return p;
    };
    qsizetype lineStart = lastLineStart(0);
    qsizetype searched = 0; // no record starts between the piece size and here
    for (;;) {
        const qsizetype at = m_rest.size() > m_pieceSize ? recordStart(m_rest, qMax<qsizetype>(qsizetype(m_pieceSize), searched)) : -1;
        if (at < 0 && !m_atEnd) {
            searched = lineStart;
            const qsizetype had = m_rest.size();
            m_rest.resize(had + qsizetype(m_pieceSize));
            const qint64 got = m_device.read(m_rest.data() + had, m_pieceSize);
            if (got < 0) {
                m_failed = true;
                m_rest.clear();
                return false;
            }
            m_rest.resize(had + qsizetype(got));
            m_atEnd = got == 0;
            if (const qsizetype p = lastLineStart(had); p > had || (p == had && had > 0 && isBreak(m_rest[had - 1])))
                lineStart = p;
            continue;
        }
        const qsizetype length = at < 0 ? m_rest.size() : at;
        if (length == 0)
            return false;
        piece->bytes = m_rest.left(length);
        m_rest.remove(0, length);
        piece->index = m_index++;
        piece->fileStart = piece->index == 0;
        if (m_line > std::numeric_limits<int>::max())
            m_line = std::numeric_limits<int>::max();
        piece->firstLine = int(m_line);
        m_position += length;
        piece->end = m_position;
        if (at >= 0)
            m_line += lineBreaks(piece->bytes);
        return true;
    }
}

} // namespace lineo::gedcom
