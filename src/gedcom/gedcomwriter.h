#pragma once
// GEDCOM lines in UTF-8 with CRLF line ends: "LEVEL [@XREF@] TAG [VALUE]". A value longer than
// a line takes is continued in CONC lines, never split beside a blank or inside a character;
// a line break in a value starts a CONT line; "@" in a text value is written "@@".

#include <QByteArray>
#include <QString>

class QIODevice;

namespace lineo::gedcom {

class GedcomWriter
{
public:
    // Longest line, its line end included.
    static constexpr int MaxLineBytes = 255;

    explicit GedcomWriter(QIODevice *device) : m_device(device) {}

    // A line with a text value (escaped, continued as needed).
    void text(int level, const QString &tag, const QString &value);
    // A line whose value is written as it is: a DATE with its calendar escape.
    void plain(int level, const QString &tag, const QString &value);
    // A line whose value is a pointer "@X1@" or empty.
    void pointer(int level, const QString &tag, const QString &xref);
    // A record's first line: "0 @XREF@ TAG", or "0 TAG" without xref.
    void record(const QString &xref, const QString &tag);

    // false when the device failed to take a line.
    bool ok() const { return m_ok; }
    qint64 lines() const { return m_lines; }

private:
    void put(const QByteArray &line);
    void continued(int level, const QString &tag, const QString &value);

    QIODevice *m_device;
    bool m_ok = true;
    qint64 m_lines = 0;
};

} // namespace lineo::gedcom
