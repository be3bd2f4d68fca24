#pragma once
// One GEDCOM line with the lines below it: a record (level 0) or a part of one.

#include <QString>
#include <vector>

namespace lineo::gedcom {

struct GedcomNode
{
    int level = 0;
    int line = 0;       // 1-based line of the file
    QString xref;       // "@I1@" on a record, else empty
    QString tag;        // upper case
    QString value;      // CONC and CONT lines joined; a pointer keeps its "@...@"
    std::vector<GedcomNode> children;

    const GedcomNode *child(QStringView tag) const; // the first child with this tag
    QString childValue(QStringView tag) const;      // its value, empty when absent
    bool isPointer() const { return isPointer(value); }
    // "@I1@"; not "@@..." (an escaped at sign) nor "@#D...@" (a calendar escape).
    static bool isPointer(QStringView value)
    {
        return value.size() > 2 && value.startsWith(u'@') && value.endsWith(u'@') && !value.startsWith(u"@@")
               && !value.startsWith(u"@#");
    }
};

} // namespace lineo::gedcom
