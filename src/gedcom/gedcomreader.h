#pragma once
// Reads the lines of a GEDCOM file into records: "level [@xref@] tag [value]", any line
// ending (CR LF, LF, CR), leading blanks and blank lines tolerated, lines of any length.
// CONT lines join their parent's value with a line break, CONC lines without one; "@@" in a
// value is one "@". A line that is not a GEDCOM line continues the value of the line
// before it (editors wrap long lines) and is reported.

#include "gedcomencoding.h"
#include "gedcomnode.h"

#include <QByteArray>
#include <QString>
#include <vector>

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
};

} // namespace lineo::gedcom
