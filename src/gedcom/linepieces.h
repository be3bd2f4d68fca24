#pragma once
// A file read in pieces of whole lines: each piece ends after a run of line-break bytes
// (CR, LF) that a byte other than a line break follows, or at the end of the file. Cut so, the
// pieces of a file in an ASCII-compatible character set decode and split into lines as the
// whole file does, and a CR LF pair is never parted. A line longer than a piece makes that
// piece longer.

#include <QByteArray>

class QIODevice;

namespace lineo::gedcom {

class LinePieces
{
public:
    static constexpr qint64 DefaultPieceSize = 4 << 20;

    // Reads from the device's current position.
    explicit LinePieces(QIODevice &device, qint64 pieceSize = DefaultPieceSize);

    // The next piece; false at the end of the file or when the device fails.
    bool next(QByteArray *piece);
    bool failed() const { return m_failed; }
    // Bytes handed out so far.
    qint64 position() const { return m_position; }

    // Where the last whole piece of bytes ends: after the last run of line breaks that is
    // followed by another byte; 0 when there is none.
    static qsizetype cut(QByteArrayView bytes);

private:
    QIODevice &m_device;
    qint64 m_pieceSize;
    QByteArray m_rest; // read, not yet handed out
    qint64 m_position = 0;
    bool m_atEnd = false;
    bool m_failed = false;
};

} // namespace lineo::gedcom
