#pragma once
// Imports a GEDCOM file into a new person database.
//
//  - Every INDI becomes a Names01 row, Name_ID 1, 2, ... in file order (at most 1000000);
//    its first NAME gives the name columns (PersonName). Sex M 1, F 2, else 9. Texts longer
//    than their column are cut and counted.
//  - Parents from the union of both sides of the file (FamilyLinks).
//  - Spouses: one row per family with both partners (Own_ID husband, Spouse_ID wife); MARR
//    DATE and PLAC are the start and place, DIV DATE (or the DATE of an EVEN of TYPE
//    "Окончание брака", as the exporter writes the end of a marriage) the end.
//  - Dates of BIRT, DEAT, MARR, DIV as DateWriter stores them: a birth takes the date and
//    its "before" bound (BET x AND y: born before y), a death the date, "before"
//    (Death_Before_*) and "after" (Last_*: alive then); a marriage only the date itself.
//    Dates of titles are read, counted and listed, not stored.
//  - TITL: a Titles row per title, its kind (TitleKinds, or its TYPE when given) listed in ClassTitles and in
//    Classifiers class 4 with code 0 for no title; the free part is the rest of the text or,
//    when there is none, the title's PLAC.
//  - BIRT PLAC -> BirthPlace, DEAT CAUS -> Death_reason, OCCU -> Zvanie (joined by "; "),
//    the first RESI PLAC -> Geo_Name.
//  - NOTE (inline or @N@ records) -> Names_AddInfo as rich text, one paragraph a note, and
//    Pr_AddInfo 1.
//  - A dynasty per distinct surname (Dynasty row 0 empty, then codes in alphabetical
//    order); Names01.Dinasty 0 without a surname. A file that names dynasties with _DYNASTY
//    (as the exporter writes them) takes its dynasties from there instead. _ORIGIN -> Origin.
//  - ClassDeath 0 and ClassEvents 3 "Правление" are written for the lists that need them.
// The file is streamed twice, one record at a time: the first reading keeps the links, the
// names of dynasties and kinds of titles, the NOTE records and the marriages; the second
// writes the persons. The database is written beside the target and renamed into place
// when complete.

#include "gedcomimportreport.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace lineo::gedcom {

class GedcomImporter
{
public:
    static constexpr int MaxPersons = 1000000;

    enum class Status { Ok, InputUnreadable, TooManyPersons, OutputFailed, Cancelled };

    // Encoding: the character set is found (bytes of the file); Reading: the first reading
    // (bytes); Links: the links are worked out (0 or 1 of 1); Writing: the second reading
    // with the rows written (bytes).
    enum class Phase { Encoding, Reading, Links, Writing };
    // false stops the import; nothing is left behind.
    using Progress = std::function<bool(Phase phase, qint64 done, qint64 total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // The file is read in pieces of about this many bytes, several at a time by worker
    // threads (0: as many as suit the machine). The output does not depend on either.
    void setPieceSize(qint64 bytes) { m_pieceSize = bytes; }
    void setWorkers(int workers) { m_workers = workers; }

    Status importFile(const QString &inPath, const QString &outPath);
    Status importBytes(const QByteArray &bytes, const QString &outPath);
    // A device that can seek (a file or a buffer); read from its start.
    Status importDevice(QIODevice &device, const QString &outPath);

    const GedcomImportReport &report() const { return m_report; }
    QString errorMessage() const { return m_error; } // in Russian, for the user

private:
    Status run(QIODevice &device, const QString &outPath, const QString &inputName);
    bool progress(Phase phase, qint64 done, qint64 total);

    Progress m_progress;
    qint64 m_pieceSize = 1 << 20;
    int m_workers = 0;
    GedcomImportReport m_report;
    QString m_error;
};

} // namespace lineo::gedcom
