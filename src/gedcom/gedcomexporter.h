#pragma once
// Writes the person database as a GEDCOM 5.5.1 file in UTF-8.
//
//  - INDI @I<Name_ID>@ per Names01 row in code order. NAME "Name1 Name2 /Surname/" with
//    GIVN (the given name and the patronymic), SURN and NICK; SEX M (1), F (2), U otherwise.
//  - BIRT: DATE, PLAC and NOTE from BirthPlace. DEAT: DATE and CAUS (the ClassDeath reason of
//    Death_ID > 0 and the text of Death_reason, joined by "; ").
//  - Dates in the calendar they are stored in: the Julian columns with @#DJULIAN@ where the
//    Gregorian ones are empty or differ, a date without escape where both say the same or
//    only the Gregorian one is stored; a date wins over its year. A birth is its date, else
//    BEF the born-before value; a death its date, else BET the last mention AND the
//    died-before value, BEF the one or AFT the other.
//  - TITL "<kind>, <free part>" per Titles row (the kind alone when there is no free part);
//    OCCU Zvanie; RESI PLAC Geo_Name; _ORIGIN Origin; _DYNASTY the dynasty's short name (a
//    tag of this program: dynasties are not surnames); NOTE the note as plain text.
//  - EVEN per Events row: TYPE its ClassEvents name, DATE (FROM start TO end), PLAC the
//    place's name, NOTE Add_Info.
//  - OBJE per Fotos row: the picture written as PNG into the folder "<file name>_media" beside
//    the file (a metafile drawn), FILE its path relative to the file, FORM png, TITL the
//    description.
//  - FAM per marriage (a Spouses row; one recorded from both sides is one family): HUSB and
//    WIFE by sex, MARR with DATE, PLAC, TYPE "морганатический" and NOTE Add_Info, the end of
//    the marriage as EVEN with TYPE "Окончание брака". Children join the family of their two
//    parents; parents without a marriage row, or a single known parent, get a family of
//    their own. A parent code that is no person (0, 1000001, a missing code) is no parent.
//
// The file and the picture folder are written under temporary names beside the target and
// renamed when complete; an existing target is replaced only when asked.

#include <QString>

#include <functional>

namespace lineo {
class LineoDatabase;
}

namespace lineo::gedcom {

struct GedcomExportReport
{
    int persons = 0;
    int families = 0;
    int marriages = 0;
    int pictures = 0;
    int picturesUnreadable = 0;
    int notes = 0;
    int events = 0;
    int titles = 0;
    QString text() const;   // in Russian, for the user
};

class GedcomExporter
{
public:
    enum class Status { Ok, TargetExists, DatabaseFailed, OutputFailed, Cancelled };

    // done of total persons written; false stops the export (nothing is left behind).
    using Progress = std::function<bool(int done, int total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // Replace an existing file and picture folder.
    void setReplace(bool replace) { m_replace = replace; }

    Status exportDatabase(LineoDatabase &database, const QString &outPath);

    const GedcomExportReport &report() const { return m_report; }
    QString errorMessage() const { return m_error; }   // in Russian, for the user

    // The picture folder of a target: "<folder>/<complete base name>_media".
    static QString mediaFolderOf(const QString &outPath);

private:
    Progress m_progress;
    bool m_replace = false;
    GedcomExportReport m_report;
    QString m_error;
};

} // namespace lineo::gedcom
