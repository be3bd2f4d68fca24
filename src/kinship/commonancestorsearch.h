#pragma once
// The common-ancestor search on the person database: the person lookup of the entry fields,
// the walk (LcaWalk) over the parent links of Names01, and the rows it reports: ResultTable
// with the names and dynasty of each common ancestor, the two kinship paths with the person
// caption and life years of each step, the elapsed-time text and the warning.

#include "kinshipnames.h"
#include "lcatrace.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lineo {

class Dataset;
class LineoDatabase;
class LcaWalk;
class Pedigree;
class WorkingCopy;

// The person of an entry field (Kod1/Kod2 and the read-only edits beside it).
struct LcaPersonEntry
{
    qint32 code = 0;
    QString surname;        // Family1
    QString name1;          // Name1
    QString name2;          // Otch1
    QString nickName;       // NickName1
    QString dynasty;        // Dynasty1: Short_Value of the person's dynasty, or empty
    std::optional<int> birthYear;   // GodR1
    std::optional<int> deathYear;   // GodSm1
    QString text;           // person caption + calculateLifeDatesT: the first/second person text
};

// A row of ResultTable; only nameId is set when the person is not in Names01.
struct LcaAncestorRow
{
    qint32 nameId = 0;
    std::optional<QString> name1;
    std::optional<QString> name2;
    std::optional<QString> surname;
    std::optional<QString> nickName;
    std::optional<int> dinasty;
    std::optional<int> birthYear;
    std::optional<int> deathYear;
    std::optional<QString> dynasty;   // looked up from Dinasty
};

// A row of PathTbl1/PathTbl2; nameFull is empty when the person is not in Names01.
struct LcaPathRow
{
    qint32 nameId = 0;
    QString nameFull;
};

struct LcaResult
{
    LcaOutcome outcome = LcaOutcome::None;
    LcaStatistics statistics;
    qint64 elapsedMs = 0;
    QString elapsedText;            // PTimeLabel
    QString warning;                // PVarningLabel; empty when found
    std::vector<LcaAncestorRow> resultTable;
    std::vector<LcaPathRow> pathTbl1;
    std::vector<LcaPathRow> pathTbl2;
};

// How two persons are related through one common ancestor.
struct LcaKinship
{
    KinshipDegree degree;
    KinshipNames names;
    QString line;   // kinshipLine(names)
};

class CommonAncestorSearch
{
public:
    // elapsedText is the PTimeLabel text; called between entries of the walk.
    using Progress = std::function<void(const QString &elapsedText, const LcaStatistics &)>;

    explicit CommonAncestorSearch(LineoDatabase *database);
    ~CommonAncestorSearch();

    void setProgress(Progress progress);
    // Stops the running search before its next entry. Any thread.
    void requestStop();

    // Step A's lookup; nothing when the code is not in Names01 (the caller shows
    // notFoundMessage()). Throws SqlError when the database fails.
    std::optional<LcaPersonEntry> lookup(qint32 code);

    // The search for p1 and p2, both greater than 0 (see missingPersonMessage()). The parent
    // links are read once per working copy and kept. Throws SqlError when the database fails.
    LcaResult run(qint32 p1, qint32 p2);

    // Step D on a walk's trace: a found trace's rows filled from Names01 and the two paths
    // completed with their texts; otherwise the warning and no rows. Elapsed time left 0.
    // Throws SqlError when the database fails.
    LcaResult describe(const LcaTrace &trace);

    // The kinship of p1 and p2 through the common ancestor ancestorId (a ResultTable nameId of
    // the last run); nothing when either is unknown. n1, n2 are the fewest generations by any
    // line of descent. Throws SqlError when the database fails.
    std::optional<LcaKinship> kinship(qint32 p1, qint32 p2, qint32 ancestorId);
    // The degree alone, on the parent links; nothing when the ancestor is not one of both.
    static std::optional<KinshipDegree> kinshipDegree(const Pedigree &links, qint32 p1, qint32 p2,
                                                      qint32 ancestorId);

    // "Всего: 3.25  cек." for 3250 ms, whatever the locale.
    static QString elapsedText(qint64 milliseconds);
    // "Задайте 1-ю персону!" / "Задайте 2-ю персону!".
    static QString missingPersonMessage(int side);
    static QString notFoundMessage();
    static QString noneWarning();
    static QString stoppedWarning();
    // The path text of a person: caption + calculateLifeDatesT, at most 250 characters.
    static QString pathText(const QString &caption, const QString &lifeDates);

private:
    const Pedigree &pedigree();
    // Names01 and Dynasty opened as whole tables on the database's current working copy.
    void openTables();
    // Short_Value of the Dynasty row of the current person's Dinasty; nothing when none.
    std::optional<QString> dynastyOf(const Dataset &person);
    KinSex sexOf(qint32 code);

    LineoDatabase *m_database;
    std::shared_ptr<WorkingCopy> m_pedigreeCopy;   // the copy m_pedigree was read from
    std::unique_ptr<Pedigree> m_pedigree;
    std::unique_ptr<LcaWalk> m_walk;
    Progress m_progress;
    std::atomic<bool> m_stop{false};
    std::shared_ptr<WorkingCopy> m_tablesCopy;     // the copy m_names and m_dynasty were opened on
    std::unique_ptr<Dataset> m_names;              // LCATable
    std::unique_ptr<Dataset> m_dynasty;            // DynastyTbl
};

} // namespace lineo
