#include "linepieces.h"

#include <QIODevice>

namespace lineo::gedcom {

namespace {

bool isBreak(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

LinePieces::LinePieces(QIODevice &device, qint64 pieceSize) : m_device(device), m_pieceSize(qMax<qint64>(pieceSize, 1))
{
}

qsizetype LinePieces::cut(QByteArrayView bytes)
{
    for (qsizetype p = bytes.size() - 1; p > 0; --p)
        if (!isBreak(bytes[p]) && isBreak(bytes[p - 1]))
            return p;
    return 0;
}

bool LinePieces::next(QByteArray *piece)
{
    if (m_failed)
        return false;
    for (;;) {
        qsizetype searched = 0; // the rest held no cut up to here
        if (!m_atEnd) {
            const qsizetype had = m_rest.size();
            m_rest.resize(had + qsizetype(m_pieceSize));
            const qint64 got = m_device.read(m_rest.data() + had, m_pieceSize);
            if (got < 0) {
                m_failed = true;
                m_rest.clear();
                return false;
            }
            m_rest.resize(had + qsizetype(got));
            if (got == 0)
                m_atEnd = true;
            // A cut needs the byte after a break: it may lie one byte before the new bytes.
            searched = qMax<qsizetype>(had - 1, 0);
        }
        qsizetype at = m_atEnd ? m_rest.size() : cut(QByteArrayView(m_rest).sliced(searched)) ;
        if (!m_atEnd && at > 0)
            at += searched;
        if (at == 0) {
            if (m_atEnd)
                return false;
            continue;
        }
        *piece = m_rest.left(at);
        m_rest.remove(0, at);
        m_position += at;
        return true;
    }
}

} // namespace lineo::gedcom
