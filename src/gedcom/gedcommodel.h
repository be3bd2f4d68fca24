#pragma once
// The records a person database takes from a GEDCOM file: individuals (INDI), families
// (FAM) and notes (NOTE), in file order. Only what the mapper uses is kept.

#include "gedcomnode.h"
#include "gedcomreader.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace lineo::gedcom {

struct GedcomEvent
{
    bool present = false;
    int line = 0;
    QString date;      // the DATE value, trimmed
    int dateLine = 0;
    QString place;     // PLAC
    QString cause;     // CAUS
};

struct GedcomName
{
    QString text;      // the NAME value
    QString given;     // GIVN
    QString surname;   // SURN
    QString nickname;  // NICK
    QString prefix;    // NPFX
    QString suffix;    // NSFX
};

struct GedcomTitle
{
    int line = 0;
    QString text;
    QString kind;      // TYPE
    QString place;
    QString date;
    int dateLine = 0;
};

struct GedcomChildLink
{
    QString family;    // the FAM xref
    QString pedigree;  // PEDI, upper case; empty when not given
    int line = 0;
};

struct GedcomIndividual
{
    QString xref;
    int line = 0;
    GedcomName name;             // the first NAME
    int otherNames = 0;          // further NAME lines
    QString sex;                 // upper case
    GedcomEvent birth;           // the first BIRT
    GedcomEvent death;           // the first DEAT
    QString residence;           // PLAC of the first RESI that has one
    QString origin;              // _ORIGIN (this program's tag)
    QString dynasty;             // _DYNASTY (this program's tag)
    QStringList occupations;     // OCCU values
    std::vector<GedcomTitle> titles;
    std::vector<GedcomChildLink> childOf; // FAMC
    QStringList spouseOf;        // FAMS
    QStringList notes;           // inline texts, or "@N1@" pointers
    int pictures = 0;            // OBJE lines
};

struct GedcomFamily
{
    QString xref;
    int line = 0;
    QString husband;
    QString wife;
    QStringList children;
    GedcomEvent marriage;  // the first MARR
    GedcomEvent divorce;   // the first DIV
    GedcomEvent ending;    // the first EVEN of TYPE "Окончание брака" (how this program writes it)
};

class GedcomModel
{
public:
    static GedcomModel fromRecords(const std::vector<GedcomNode> &records);
    // One INDI or FAM record, as fromRecords reads it.
    static GedcomIndividual individual(const GedcomNode &record);
    static GedcomFamily family(const GedcomNode &record);

    std::vector<GedcomIndividual> individuals;
    std::vector<GedcomFamily> families;
    QHash<QString, QString> notes;        // NOTE records: xref -> text
    std::vector<GedcomWarning> warnings;  // records without xref, repeated xrefs
};

} // namespace lineo::gedcom
