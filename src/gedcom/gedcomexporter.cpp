#include "gedcomexporter.h"

#include "gedcomdate.h"
#include "gedcomwriter.h"
#include "outputfile.h"

#include "db/base/error.h"
#include "db/connection/lineodatabase.h"
#include "db/dataset/dataset.h"
#include "db/picture/imgdb.h"
#include "db/richtext/rtfreader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

namespace {

// A code of no person in the parent columns.
constexpr qint64 NoPersonCode = 1000001;
constexpr int ProgressStep = 1000;

const QString Julian = u"@#DJULIAN@ "_s;

QString pointText(const QDate &d)
{
    return GedcomDate::dayText(d.day(), d.month(), d.year());
}

// One date role: its Julian and Gregorian year and date.
struct StoredDate
{
    qint64 year = 0, grYear = 0;
    QDate date, grDate;

    static StoredDate of(const Dataset &ds, const QString &stem)
    {
        return {ds.asInteger(stem + u"_Year"_s), ds.asInteger(u"Gr_"_s + stem + u"_Year"_s),
                ds.asDate(stem + u"_Date"_s), ds.asDate(u"Gr_"_s + stem + u"_Date"_s)};
    }
    // A role with Julian columns only (events).
    static StoredDate julianOf(const Dataset &ds, const QString &stem)
    {
        return {ds.asInteger(stem + u"_Year"_s), 0, ds.asDate(stem + u"_Date"_s), {}};
    }

    QString text() const
    {
        if (date.isValid() && date.year() >= 1)
            return grDate.isValid() && grDate == date ? pointText(date) : Julian + pointText(date);
        if (grDate.isValid() && grDate.year() >= 1)
            return pointText(grDate);
        if (year > 0)
            return grYear == year ? QString::number(year) : Julian + QString::number(year);
        if (grYear > 0)
            return QString::number(grYear);
        return {};
    }
};

QString birthText(const Dataset &ds)
{
    const QString exact = StoredDate::of(ds, u"Birth"_s).text();
    if (!exact.isEmpty())
        return exact;
    const QString before = StoredDate::of(ds, u"Birth_Before"_s).text();
    return before.isEmpty() ? QString() : u"BEF "_s + before;
}

QString deathText(const Dataset &ds)
{
    const QString exact = StoredDate::of(ds, u"Death"_s).text();
    if (!exact.isEmpty())
        return exact;
    const QString before = StoredDate::of(ds, u"Death_Before"_s).text();
    const QString last = StoredDate::of(ds, u"Last"_s).text();
    if (!before.isEmpty() && !last.isEmpty())
        return u"BET %1 AND %2"_s.arg(last, before);
    if (!before.isEmpty())
        return u"BEF "_s + before;
    return last.isEmpty() ? QString() : u"AFT "_s + last;
}

QString periodText(const QString &start, const QString &end)
{
    if (!start.isEmpty() && !end.isEmpty())
        return u"FROM %1 TO %2"_s.arg(start, end);
    return start.isEmpty() && !end.isEmpty() ? u"TO "_s + end : start;
}

QString personXref(qint64 code)
{
    return u"@I%1@"_s.arg(code);
}

QString familyXref(size_t index)
{
    return u"@F%1@"_s.arg(index + 1);
}

struct Person
{
    qint64 code = 0;
    int sex = 0;
    qint64 father = 0, mother = 0;
};

struct Marriage
{
    QString date, place, note, end;
    bool morganatic = false;
};

struct Family
{
    qint64 husband = 0, wife = 0;
    int marriage = -1;   // index into the marriages; -1 for parents without a marriage row
    std::vector<qint64> children;
};

struct Event
{
    QString type, date, place, note;
};

struct MediaFile
{
    QString file;   // relative to the GEDCOM file
    QString title;
};

// The rows of a whole table, in an order; the callback sees each row.
template<typename F>
void forEachRow(LineoDatabase &database, const QString &table, const QString &sort, F &&row)
{
    Dataset ds(&database);
    ds.openTable(table, sort);
    for (ds.first(); !ds.eof(); ds.next())
        row(ds);
}

class Export
{
public:
    Export(LineoDatabase &database, GedcomExportReport &report, const GedcomExporter::Progress &progress)
        : m_db(database), m_report(report), m_progress(progress)
    {
    }

    void readPersons();
    void readFamilies();
    void readSideTables();
    // Pictures into folder, named relative to the GEDCOM file by prefix; false when cancelled.
    bool writePictures(const QString &folder, const QString &prefix, QString *error);
    // false when cancelled.
    bool write(GedcomWriter &out);

    bool hasPictures() const { return m_hasPictures; }
    bool cancelled() const { return m_cancelled; }

private:
    bool isPerson(qint64 code) const { return code > 0 && code != NoPersonCode && m_index.contains(code); }
    int sexOf(qint64 code) const { return isPerson(code) ? m_persons[size_t(m_index.value(code))].sex : 0; }
    size_t familyOf(qint64 father, qint64 mother);
    void writeHeader(GedcomWriter &out);
    void writePerson(GedcomWriter &out, const Dataset &ds);
    void writeFamilies(GedcomWriter &out);
    bool tick(int done);

    LineoDatabase &m_db;
    GedcomExportReport &m_report;
    const GedcomExporter::Progress &m_progress;
    bool m_cancelled = false;
    bool m_hasPictures = false;

    std::vector<Person> m_persons;
    QHash<qint64, int> m_index;                 // code -> index into m_persons
    std::vector<Marriage> m_marriages;
    std::vector<Family> m_families;
    std::map<std::pair<qint64, qint64>, size_t> m_couples;   // (smaller, larger code) -> first family
    QHash<qint64, std::vector<size_t>> m_spouseIn, m_childIn;

    QHash<qint64, QString> m_birthPlace, m_birthNote, m_note;
    QHash<qint64, std::vector<std::pair<QString, QString>>> m_titles;   // (text, kind)
    QHash<qint64, std::vector<Event>> m_events;
    QHash<qint64, std::vector<MediaFile>> m_media;
    QHash<qint64, QString> m_deathClass, m_dynasty;
};

bool Export::tick(int done)
{
    if (m_progress && (done % ProgressStep == 0 || done == int(m_persons.size())))
        m_cancelled = !m_progress(done, int(m_persons.size()));
    return !m_cancelled;
}

void Export::readPersons()
{
    forEachRow(m_db, u"Names01"_s, u"[Name_ID] ASC"_s, [this](const Dataset &ds) {
        const qint64 code = ds.asInteger(u"Name_ID"_s);
        if (code <= 0 || m_index.contains(code))
            return;
        m_index.insert(code, int(m_persons.size()));
        m_persons.push_back({code, int(ds.asInteger(u"Sex"_s)), ds.asInteger(u"Father_ID"_s), ds.asInteger(u"Mother_ID"_s)});
    });
    m_report.persons = int(m_persons.size());
}

size_t Export::familyOf(qint64 father, qint64 mother)
{
    if (father > 0 && mother > 0)
        if (const auto it = m_couples.find({qMin(father, mother), qMax(father, mother)}); it != m_couples.end())
            return it->second;
    // Parents without a marriage row, or one parent alone: a family of their own.
    const std::pair<qint64, qint64> key{-father, -mother};
    if (const auto it = m_couples.find(key); it != m_couples.end())
        return it->second;
    Family family;
    family.husband = father;
    family.wife = mother;
    m_families.push_back(family);
    const size_t index = m_families.size() - 1;
    m_couples.emplace(key, index);
    for (qint64 parent : {father, mother})
        if (parent > 0)
            m_spouseIn[parent].push_back(index);
    return index;
}

void Export::readFamilies()
{
    // A marriage recorded from both sides, with the same start, is one family.
    QHash<QString, bool> seen;
    forEachRow(m_db, u"Spouses"_s, {}, [this, &seen](const Dataset &ds) {
        qint64 a = ds.asInteger(u"Own_ID"_s), b = ds.asInteger(u"Spouse_ID"_s);
        if (!isPerson(a) || !isPerson(b) || a == b)
            return;
        const StoredDate start = StoredDate::of(ds, u"Start"_s);
        const QString key = u"%1/%2/%3"_s.arg(qMin(a, b)).arg(qMax(a, b)).arg(start.text());
        if (seen.contains(key))
            return;
        seen.insert(key, true);
        // The husband by sex; the row's own person when the sexes do not tell.
        if (sexOf(a) == 2 || (sexOf(b) == 1 && sexOf(a) != 1))
            std::swap(a, b);
        Marriage m;
        m.date = start.text();
        m.place = ds.asText(u"Place"_s).trimmed();
        m.note = ds.asText(u"Add_Info"_s).trimmed();
        m.end = StoredDate::of(ds, u"End"_s).text();
        m.morganatic = ds.asBool(u"Morg"_s);
        m_marriages.push_back(m);
        Family family;
        family.husband = a;
        family.wife = b;
        family.marriage = int(m_marriages.size()) - 1;
        m_families.push_back(family);
        const size_t index = m_families.size() - 1;
        m_couples.emplace(std::pair{qMin(a, b), qMax(a, b)}, index);
        m_spouseIn[a].push_back(index);
        m_spouseIn[b].push_back(index);
    });
    m_report.marriages = int(m_marriages.size());
    for (const Person &p : m_persons) {
        const qint64 father = isPerson(p.father) && p.father != p.code ? p.father : 0;
        const qint64 mother = isPerson(p.mother) && p.mother != p.code ? p.mother : 0;
        if (father == 0 && mother == 0)
            continue;
        const size_t index = familyOf(father, mother);
        m_families[index].children.push_back(p.code);
        m_childIn[p.code].push_back(index);
    }
    m_report.families = int(m_families.size());
}

void Export::readSideTables()
{
    QHash<qint64, QString> titleKinds, eventKinds, places;
    forEachRow(m_db, u"ClassTitles"_s, {}, [&](const Dataset &ds) {
        titleKinds.insert(ds.asInteger(u"CLASS_ID"_s), ds.asText(u"SHORT_VALU"_s).trimmed());
    });
    forEachRow(m_db, u"Titles"_s, {}, [&](const Dataset &ds) {
        const qint64 code = ds.asInteger(u"Name_ID"_s);
        const QString kind = titleKinds.value(ds.asInteger(u"Title_ID"_s));
        const QString free = ds.asText(u"Title_Add"_s).trimmed();
        if (!isPerson(code) || (kind.isEmpty() && free.isEmpty()))
            return;
        m_titles[code].push_back({kind.isEmpty() ? free : free.isEmpty() ? kind : kind + u", "_s + free, kind});
        ++m_report.titles;
    });
    forEachRow(m_db, u"BirthPlace"_s, {}, [&](const Dataset &ds) {
        const qint64 code = ds.asInteger(u"Name_ID"_s);
        if (!isPerson(code) || m_birthPlace.contains(code) || m_birthNote.contains(code))
            return;
        if (const QString place = ds.asText(u"Pla\u0441e"_s).trimmed(); !place.isEmpty())
            m_birthPlace.insert(code, place);
        if (const QString note = ds.asText(u"Add_Info"_s).trimmed(); !note.isEmpty())
            m_birthNote.insert(code, note);
    });
    forEachRow(m_db, u"Names_AddInfo"_s, {}, [&](const Dataset &ds) {
        const qint64 code = ds.asInteger(u"Name_ID"_s);
        if (!isPerson(code) || m_note.contains(code) || ds.isNull(u"Add_Info"_s))
            return;
        const QString text = RtfReader::plainText(ds.asBytes(u"Add_Info"_s)).trimmed();
        if (text.isEmpty())
            return;
        m_note.insert(code, text);
        ++m_report.notes;
    });
    forEachRow(m_db, u"ClassDeath"_s, {}, [&](const Dataset &ds) {
        m_deathClass.insert(ds.asInteger(u"ID"_s), ds.asText(u"Reason"_s).trimmed());
    });
    forEachRow(m_db, u"Dynasty"_s, {}, [&](const Dataset &ds) {
        m_dynasty.insert(ds.asInteger(u"Class_ID"_s), ds.asText(u"Short_Value"_s).trimmed());
    });
    forEachRow(m_db, u"ClassEvents"_s, {}, [&](const Dataset &ds) {
        eventKinds.insert(ds.asInteger(u"ID"_s), ds.asText(u"Short_Value"_s).trimmed());
    });
    forEachRow(m_db, u"Events_Place"_s, {}, [&](const Dataset &ds) {
        places.insert(ds.asInteger(u"ID"_s), ds.asText(u"Place"_s).trimmed());
    });
    forEachRow(m_db, u"Events"_s, u"[Name_ID_1] ASC, [Start_Year] ASC"_s, [&](const Dataset &ds) {
        const qint64 code = ds.asInteger(u"Name_ID_1"_s);
        if (!isPerson(code))
            return;
        Event e;
        e.type = eventKinds.value(ds.asInteger(u"Event_Type"_s));
        if (e.type.isEmpty())
            e.type = u"Событие"_s;
        e.date = periodText(StoredDate::julianOf(ds, u"Start"_s).text(), StoredDate::julianOf(ds, u"End"_s).text());
        e.place = places.value(ds.asInteger(u"Place_ID"_s));
        e.note = ds.asText(u"Add_Info"_s).trimmed();
        m_events[code].push_back(e);
        ++m_report.events;
    });
}

bool Export::writePictures(const QString &folder, const QString &prefix, QString *error)
{
    QHash<qint64, int> counts;
    bool ok = true;
    Dataset ds(&m_db);
    ds.openTable(u"Fotos"_s, u"[ID] ASC"_s);
    for (ds.first(); !ds.eof() && ok; ds.next()) {
        const qint64 code = ds.asInteger(u"Name_id"_s);
        if (!isPerson(code) || ds.isNull(u"Foto"_s))
            continue;
        const Picture picture = ImgDB::decode(ds.asBytes(u"Foto"_s));
        if (picture.isNull()) {
            ++m_report.picturesUnreadable;
            continue;
        }
        const QString name = u"I%1-%2.png"_s.arg(code).arg(++counts[code]);
        if (!picture.image().save(folder + u'/' + name, "PNG")) {
            *error = u"Не удалось записать картинку %1"_s.arg(QDir::toNativeSeparators(folder + u'/' + name));
            ok = false;
            break;
        }
        m_media[code].push_back({prefix + name, ds.asText(u"Memos"_s).trimmed()});
        ++m_report.pictures;
        m_hasPictures = true;
        if (m_progress && m_report.pictures % 100 == 0 && !m_progress(0, int(m_persons.size()))) {
            m_cancelled = true;
            return false;
        }
    }
    return ok;
}

void Export::writeHeader(GedcomWriter &out)
{
    out.record({}, u"HEAD"_s);
    out.text(1, u"SOUR"_s, u"LINEON"_s);
    out.text(2, u"VERS"_s, QStringLiteral(LINEO_VERSION));
    out.text(2, u"NAME"_s, u"Линеон"_s);
    out.plain(1, u"DATE"_s, pointText(QDate::currentDate()));
    out.pointer(1, u"SUBM"_s, u"@U1@"_s);
    out.pointer(1, u"GEDC"_s, {});
    out.text(2, u"VERS"_s, u"5.5.1"_s);
    out.text(2, u"FORM"_s, u"LINEAGE-LINKED"_s);
    out.text(1, u"CHAR"_s, u"UTF-8"_s);
    out.text(1, u"LANG"_s, u"Russian"_s);
    out.record(u"@U1@"_s, u"SUBM"_s);
    out.text(1, u"NAME"_s, u"Линеон"_s);
}

void Export::writePerson(GedcomWriter &out, const Dataset &ds)
{
    const qint64 code = ds.asInteger(u"Name_ID"_s);
    const QString name1 = ds.asText(u"Name1"_s).simplified(), name2 = ds.asText(u"Name2"_s).simplified();
    const QString surname = ds.asText(u"Surname"_s).simplified(), nick = ds.asText(u"NickName"_s).simplified();
    const QString given = QString(name1 + u' ' + name2).trimmed();
    out.record(personXref(code), u"INDI"_s);
    QString name = given;
    if (!surname.isEmpty())
        name += (given.isEmpty() ? u"/"_s : u" /"_s) + QString(surname).replace(u'/', u' ') + u'/';
    out.text(1, u"NAME"_s, name);
    if (!given.isEmpty())
        out.text(2, u"GIVN"_s, given);
    if (!surname.isEmpty())
        out.text(2, u"SURN"_s, surname);
    if (!nick.isEmpty())
        out.text(2, u"NICK"_s, nick);
    const int sex = int(ds.asInteger(u"Sex"_s));
    out.text(1, u"SEX"_s, sex == 1 ? u"M"_s : sex == 2 ? u"F"_s : u"U"_s);

    const QString birth = birthText(ds);
    const QString place = m_birthPlace.value(code), placeNote = m_birthNote.value(code);
    if (!birth.isEmpty() || !place.isEmpty() || !placeNote.isEmpty()) {
        out.pointer(1, u"BIRT"_s, {});
        if (!birth.isEmpty())
            out.plain(2, u"DATE"_s, birth);
        if (!place.isEmpty())
            out.text(2, u"PLAC"_s, place);
        if (!placeNote.isEmpty())
            out.text(2, u"NOTE"_s, placeNote);
    }
    const QString death = deathText(ds);
    // The cause: the text of Death_reason, else the kind of Death_ID (then a note when both).
    const QString reason = ds.asText(u"Death_reason"_s).trimmed();
    const qint64 kindId = ds.asInteger(u"Death_ID"_s);
    const QString kind = kindId > 0 ? m_deathClass.value(kindId) : QString();
    if (!death.isEmpty() || !reason.isEmpty() || !kind.isEmpty()) {
        out.pointer(1, u"DEAT"_s, {});
        if (!death.isEmpty())
            out.plain(2, u"DATE"_s, death);
        if (!reason.isEmpty() || !kind.isEmpty())
            out.text(2, u"CAUS"_s, reason.isEmpty() ? kind : reason);
        if (!reason.isEmpty() && !kind.isEmpty() && kind != reason)
            out.text(2, u"NOTE"_s, u"Причина смерти: "_s + kind);
    }
    for (const auto &[title, kind] : m_titles.value(code)) {
        out.text(1, u"TITL"_s, title);
        if (!kind.isEmpty())
            out.text(2, u"TYPE"_s, kind);
    }
    if (const QString rank = ds.asText(u"Zvanie"_s).trimmed(); !rank.isEmpty())
        out.text(1, u"OCCU"_s, rank);
    if (const QString geo = ds.asText(u"Geo_Name"_s).trimmed(); !geo.isEmpty()) {
        out.pointer(1, u"RESI"_s, {});
        out.text(2, u"PLAC"_s, geo);
    }
    if (const QString origin = ds.asText(u"Origin"_s).trimmed(); !origin.isEmpty())
        out.text(1, u"_ORIGIN"_s, origin);
    if (const QString dynasty = m_dynasty.value(ds.asInteger(u"Dinasty"_s)); !dynasty.isEmpty())
        out.text(1, u"_DYNASTY"_s, dynasty);
    for (const Event &e : m_events.value(code)) {
        out.pointer(1, u"EVEN"_s, {});
        out.text(2, u"TYPE"_s, e.type);
        if (!e.date.isEmpty())
            out.plain(2, u"DATE"_s, e.date);
        if (!e.place.isEmpty())
            out.text(2, u"PLAC"_s, e.place);
        if (!e.note.isEmpty())
            out.text(2, u"NOTE"_s, e.note);
    }
    for (const MediaFile &m : m_media.value(code)) {
        out.pointer(1, u"OBJE"_s, {});
        out.text(2, u"FILE"_s, m.file);
        out.text(3, u"FORM"_s, u"png"_s);
        if (!m.title.isEmpty())
            out.text(2, u"TITL"_s, m.title);
    }
    if (const QString note = m_note.value(code); !note.isEmpty())
        out.text(1, u"NOTE"_s, note);
    for (size_t f : m_childIn.value(code))
        out.pointer(1, u"FAMC"_s, familyXref(f));
    for (size_t f : m_spouseIn.value(code))
        out.pointer(1, u"FAMS"_s, familyXref(f));
}

void Export::writeFamilies(GedcomWriter &out)
{
    for (size_t f = 0; f < m_families.size(); ++f) {
        const Family &family = m_families[f];
        out.record(familyXref(f), u"FAM"_s);
        if (family.husband > 0)
            out.pointer(1, u"HUSB"_s, personXref(family.husband));
        if (family.wife > 0)
            out.pointer(1, u"WIFE"_s, personXref(family.wife));
        for (qint64 child : family.children)
            out.pointer(1, u"CHIL"_s, personXref(child));
        if (family.marriage < 0)
            continue;
        const Marriage &m = m_marriages[size_t(family.marriage)];
        out.pointer(1, u"MARR"_s, {});
        if (m.morganatic)
            out.text(2, u"TYPE"_s, u"морганатический"_s);
        if (!m.date.isEmpty())
            out.plain(2, u"DATE"_s, m.date);
        if (!m.place.isEmpty())
            out.text(2, u"PLAC"_s, m.place);
        if (!m.note.isEmpty())
            out.text(2, u"NOTE"_s, m.note);
        if (!m.end.isEmpty()) {
            out.pointer(1, u"EVEN"_s, {});
            out.text(2, u"TYPE"_s, u"Окончание брака"_s);
            out.plain(2, u"DATE"_s, m.end);
        }
    }
}

bool Export::write(GedcomWriter &out)
{
    writeHeader(out);
    Dataset ds(&m_db);
    ds.openTable(u"Names01"_s, u"[Name_ID] ASC"_s);
    int done = 0;
    QHash<qint64, bool> written;
    for (ds.first(); !ds.eof(); ds.next()) {
        const qint64 code = ds.asInteger(u"Name_ID"_s);
        if (!isPerson(code) || written.contains(code))
            continue;
        written.insert(code, true);
        writePerson(out, ds);
        if (!tick(++done))
            return false;
    }
    writeFamilies(out);
    out.record({}, u"TRLR"_s);
    return true;
}

// Moves a finished picture folder into place, replacing an earlier one.
bool placeFolder(const QString &from, const QString &to, QString *error)
{
    const QString old = to + u".old"_s;
    QDir().rename(to, old);   // fails harmlessly when there is none
    if (!QDir().rename(from, to)) {
        QDir().rename(old, to);
        *error = u"Не удалось переименовать папку картинок в %1"_s.arg(QDir::toNativeSeparators(to));
        return false;
    }
    QDir(old).removeRecursively();
    return true;
}

} // namespace

QString GedcomExportReport::text() const
{
    return u"Персон: %1\nСемей: %2 (браков: %3)\nТитулов: %4\nСобытий: %5\nПримечаний: %6\nКартинок: %7%8\n"_s
        .arg(persons).arg(families).arg(marriages).arg(titles).arg(events).arg(notes).arg(pictures)
        .arg(picturesUnreadable > 0 ? u" (не прочитано: %1)"_s.arg(picturesUnreadable) : QString());
}

QString GedcomExporter::mediaFolderOf(const QString &outPath)
{
    const QFileInfo info(outPath);
    return info.absolutePath() + u'/' + info.completeBaseName() + u"_media"_s;
}

GedcomExporter::Status GedcomExporter::exportDatabase(LineoDatabase &database, const QString &outPath)
{
    m_report = {};
    m_error.clear();
    const QFileInfo target(outPath);
    const QString media = mediaFolderOf(outPath);
    if (!m_replace && target.exists()) {
        m_error = u"Файл %1 уже существует"_s.arg(QDir::toNativeSeparators(outPath));
        return Status::TargetExists;
    }
    if (target.isDir()) {
        m_error = u"%1 - это папка, а не файл"_s.arg(QDir::toNativeSeparators(outPath));
        return Status::OutputFailed;
    }
    if (!m_replace && QFileInfo::exists(media)) {
        m_error = u"Папка %1 уже существует"_s.arg(QDir::toNativeSeparators(media));
        return Status::TargetExists;
    }
    OutputFile file(outPath);
    QString error;
    if (!file.create(&error)) {
        m_error = error;
        return Status::OutputFailed;
    }
    QTemporaryDir pictures(target.absolutePath() + u"/."_s + target.completeBaseName() + u"_media-XXXXXX"_s);
    if (!pictures.isValid()) {
        m_error = u"Не удалось создать папку картинок рядом с %1"_s.arg(QDir::toNativeSeparators(outPath));
        return Status::OutputFailed;
    }
    Export job(database, m_report, m_progress);
    try {
        job.readPersons();
        job.readFamilies();
        job.readSideTables();
        const QString prefix = QFileInfo(media).fileName() + u'/';
        if (!job.writePictures(pictures.path(), prefix, &error)) {
            if (job.cancelled())
                return Status::Cancelled;
            m_error = error;
            return Status::OutputFailed;
        }
        QFile out(file.writePath());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_error = u"Не удалось записать файл %1: %2"_s.arg(QDir::toNativeSeparators(outPath), out.errorString());
            return Status::OutputFailed;
        }
        GedcomWriter writer(&out);
        if (!job.write(writer))
            return Status::Cancelled;
        out.close();
        if (!writer.ok() || out.error() != QFileDevice::NoError) {
            m_error = u"Не удалось записать файл %1: %2"_s.arg(QDir::toNativeSeparators(outPath), out.errorString());
            return Status::OutputFailed;
        }
    } catch (const SqlError &e) {
        m_error = e.message();
        return Status::DatabaseFailed;
    }
    if (job.hasPictures()) {
        // A temporary folder is the owner's alone; the pictures are as readable as the file.
        QFile::setPermissions(pictures.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther);
        if (!placeFolder(pictures.path(), media, &m_error))
            return Status::OutputFailed;
        pictures.setAutoRemove(false);
    }
    if (!file.commit(&error)) {
        m_error = error;
        return Status::OutputFailed;
    }
    return Status::Ok;
}

} // namespace lineo::gedcom
