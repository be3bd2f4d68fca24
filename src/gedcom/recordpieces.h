#pragma once
// A file read in pieces that begin with a record: each piece but the first starts with a
// line "0 TAG ..." or "0 @XREF@ TAG ..." right after a line break, a line every reading of
// the file takes as the start of a record. Such a piece reads the same on its own as within
// the file, given the number of its first line, so pieces can be read side by side.

#include <QByteArray>

class QIODevice;

namespace lineo::gedcom {

struct RecordPiece
{
    QByteArray bytes;
    qint64 index = 0;      // 0, 1, ... in file order
    int firstLine = 1;     // the number of its first line in the file
    bool fileStart = true; // the first piece
    qint64 end = 0;        // bytes of the file up to its end
};

class RecordPieces
{
public:
    // Pieces of about pieceSize bytes, longer when records are.
    explicit RecordPieces(QIODevice &device, qint64 pieceSize);

    // false at the end of the file or when the device fails.
    bool next(RecordPiece *piece);
    bool failed() const { return m_failed; }

    // The first record start at or after from (a line that starts at a line break); -1 when none.
    static qsizetype recordStart(QByteArrayView bytes, qsizetype from);
    // The line breaks of bytes that begin a line, counted as the reader counts them (CR LF and
    // LF CR are one).
    static qint64 lineBreaks(QByteArrayView bytes);

private:
    QIODevice &m_device;
    qint64 m_pieceSize;
    QByteArray m_rest;
    qint64 m_index = 0;
    qint64 m_position = 0;
    qint64 m_line = 1;
    bool m_atEnd = false;
    bool m_failed = false;
};

} // namespace lineo::gedcom
