#pragma once
// The block format of the data folder: a header line "<kind> <key>" at the left margin,
// then indented "field: value" lines; '#' starts a comment line. The parser knows no kinds
// or fields; it only splits the text and reports lines that fit no form.

#include "diagnostics.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace lineo::mksample {

struct SourceField
{
    QString name;
    QString value; // trimmed; empty when nothing follows the colon
    SourcePos pos;
};

struct SourceBlock
{
    QString kind;
    QString key;   // empty for kinds without one (question)
    SourcePos pos;
    std::vector<SourceField> fields;
};

class BlockParser
{
public:
    // Blocks of one file, in order. Problems go to diagnostics; the lines in question are
    // left out and parsing goes on, so that one run lists every problem.
    static std::vector<SourceBlock> parse(const QString &fileName, const QByteArray &bytes,
                                          Diagnostics &diagnostics);

    // Keys: lower-case Latin letters, digits and hyphens.
    static bool isKey(const QString &text);
};

} // namespace lineo::mksample
