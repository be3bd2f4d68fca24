#pragma once
// The content of the data folder with every reference resolved: indexes into the lists
// below instead of keys, codes assigned as the tables store them.

#include "armsblazon.h"
#include "diagnostics.h"
#include "sourcedate.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace lineo::mksample {

// Title kinds, causes, event types and dynasties.
struct ClassEntry
{
    QString key;
    int code = 0;
    QString name;
    QString longName;
    SourcePos pos;
    std::map<QString, SourcePos> at;

    SourcePos posOf(const QString &field) const;
};

struct PlaceEntry
{
    QString key;
    int id = 0;          // Events_Place.ID
    QString name;
    QString capital;
    QString status;
    std::optional<ArmsBlazon> arms;
    SourcePos pos;
    std::map<QString, SourcePos> at;

    SourcePos posOf(const QString &field) const;
};

struct TitleEntry
{
    int kind = 0;        // title code
    QString free;        // Title_Add
    SourcePos pos;
};

struct EventEntry
{
    int person = -1;     // index into persons
    int type = 0;        // event type code
    SourceDate start;
    SourceDate end;
    int place = -1;      // index into places; -1: none
    QString info;
    SourcePos pos;
};

struct MarriageEntry
{
    int own = -1;        // index of the partner in whose block it was written
    int spouse = -1;
    SourceDate start;
    SourceDate end;
    QString place;
    QString info;
    bool morganatic = false;
    SourcePos pos;
};

struct PersonEntry
{
    QString key;
    int id = 0;          // Name_ID
    SourcePos pos;
    QString name, patronymic, surname, nick;
    int sex = 0;         // 1 male, 2 female
    int dynasty = 0;     // dynasty code; 0 none
    int father = -1, mother = -1;
    SourceDate born, bornBefore, died, diedBefore, last;
    int cause = 0;
    QString deathInfo, territory, origin, rank;
    std::vector<TitleEntry> titles;
    bool hasBirthPlace = false;
    QString birthPlace, birthPlaceNote;
    bool founder = false;
    bool childless = false;
    QStringList notes;
    std::vector<int> children; // indexes, in file order
    std::map<QString, SourcePos> at; // line of each single field, by field name

    SourcePos posOf(const QString &field) const;

    // "Имя Отчество Фамилия"
    QString fullName() const;
    // Life years as a scheme shows them: "978 – 1054", "род. 1100", "† 1054", "упом. 1070"
    QString lifeYears() const;
};

struct QuizAnswer
{
    int target = -1;     // index into persons or dynasties (by refers); -1: none
    QString text;
};

struct QuizEntry
{
    int chapter = 0;
    int refers = 1;      // PR_P_D: 1 persons, 2 dynasties
    QString text;
    std::vector<QuizAnswer> answers;
    int right = 0;
    QString explanation;
    SourcePos pos;
    std::vector<SourcePos> answerPos;
    std::map<QString, SourcePos> at;

    SourcePos posOf(const QString &field) const;
};

class SampleModel
{
public:
    QDate updated;       // edition date (catalog dates, file creation)
    std::vector<ClassEntry> titleKinds;   // codes 1..; code 0 is written by the build
    std::vector<ClassEntry> causes;       // codes 1..
    std::vector<ClassEntry> eventTypes;   // their own codes
    std::vector<ClassEntry> dynasties;    // codes 1..
    std::vector<PlaceEntry> places;
    std::vector<PersonEntry> persons;
    std::vector<MarriageEntry> marriages; // one per marriage
    std::vector<EventEntry> events;       // in person order, Event_ID = index + 1
    std::vector<QuizEntry> questions;     // in file order

    static constexpr int ReignType = 3;

    const ClassEntry *dynasty(int code) const; // null for 0 or unknown
    int quizCode(const QuizEntry &q, const QuizAnswer &a) const; // ID_k
};

} // namespace lineo::mksample
