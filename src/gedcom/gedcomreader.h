#pragma once
// Reads the lines of a GEDCOM file into records: "level [@xref@] tag [value]", any line
// ending (CR LF, LF, CR), leading blanks and blank lines tolerated, lines of any length.
// CONT lines join their parent's value with a line break, CONC lines without one; "@@" in a
// value is one "@". A line that is not a GEDCOM line continues the value of the line
// before it (editors wrap long lines) and is reported.
//
// A file is read whole (readBytes, readText) or streamed: each record goes to a sink as soon
// as its last line is read, so that only one record is held at a time.

#include "gedcomencoding.h"
#include "gedcomnode.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QIODevice;

namespace lineo::gedcom {

struct GedcomWarning
{
    int line = 0;
    QString text;
};

class GedcomReader
{
public:
    struct Result
    {
        std::vector<GedcomNode> records;
        std::vector<GedcomWarning> warnings;
        GedcomEncoding::Detection encoding;
    };

    // Bytes of a file: character set detected and decoded, then read.
    static Result readBytes(const QByteArray &bytes);
    // Text already decoded.
    static Result readText(QStringView text);

    // A complete record with the lines below it; false stops the reading.
    using Sink = std::function<bool(GedcomNode &record)>;
    // Bytes of the device read so far; false stops the reading.
    using Progress = std::function<bool(qint64 bytesRead)>;

    explicit GedcomReader(Sink sink);

    // Records of other tags reach the sink without the lines below them, which are not
    // checked either; all records are read whole when the list is empty.
    void setWholeRecords(const QStringList &tags) { m_wholeRecords = tags; }

    // Reading a piece of a file (RecordPieces) on its own: the number of its first line, and
    // whether it begins the file (where a byte-order mark is dropped).
    void startAt(int firstLine, bool fileStart);
    // Whole lines of decoded text; a file may come in pieces cut after its line breaks.
    void read(QStringView text);
    // The end of the file: the last record goes to the sink.
    void finish();

    enum class Status { Ok, ReadFailed, Stopped };
    // The device from its start, decoded piece by piece (LinePieces) and read to its end.
    Status readDevice(QIODevice &device, GedcomEncoding::Kind kind, const Progress &progress = {},
                      qint64 pieceSize = 0);

    bool stopped() const { return m_stopped; }
    const std::vector<GedcomWarning> &warnings() const { return m_warnings; }

private:
    void warn(int line, const QString &text);
    void emitRecord();

    Sink m_sink;
    QStringList m_wholeRecords;
    std::vector<GedcomWarning> m_warnings;
    GedcomNode m_record;                // the record being read
    bool m_open = false;                // m_record holds a record
    bool m_skipping = false;            // its lines are passed over
    std::vector<GedcomNode *> m_path;   // m_path[k]: the open node of level k
    GedcomNode *m_last = nullptr;       // the node of the last line read
    int m_lineNo = 0;
    bool m_atStart = true;
    bool m_stopped = false;
};

} // namespace lineo::gedcom
