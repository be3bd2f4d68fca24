#include "gedcomimporter.h"

#include "datewriter.h"
#include "familylinks.h"
#include "gedcommodel.h"
#include "gedcomreader.h"
#include "linksource.h"
#include "outputfile.h"
#include "personname.h"
#include "tablerow.h"
#include "titlekinds.h"

#include "db/base/error.h"
#include "db/richtext/rtfwriter.h"
#include "db/jetwriter/lineofilebuilder.h"

#include <QBuffer>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <limits>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

namespace {

// Codes of the short columns Dinasty, Title_ID and Class_ID.
constexpr int MaxShortCode = std::numeric_limits<qint16>::max();
// Dynasty names are keyed by the part of the surname the Surname column holds.
constexpr int SurnameWidth = 64;

// Dynasty codes by surname: 1, 2, ... in alphabetical order, compared without regard to
// case, each shown in its first spelling.
struct Dynasties
{
    QStringList keys;                 // folded, in code order
    QHash<QString, QString> spelling; // folded -> first spelling
    QHash<QString, int> codes;        // folded -> code

    static QString key(const QString &surname) { return surname.left(SurnameWidth).toCaseFolded(); }
    int codeOf(const QString &surname) const { return surname.isEmpty() ? 0 : codes.value(key(surname), 0); }
    void add(const QString &name)
    {
        if (name.isEmpty())
            return;
        const QString k = key(name);
        if (!spelling.contains(k))
            spelling.insert(k, name.left(SurnameWidth));
    }
    void number(GedcomImportReport &report)
    {
        QStringList sorted = spelling.keys();
        std::sort(sorted.begin(), sorted.end());
        for (const QString &k : sorted) {
            if (keys.size() >= MaxShortCode) {
                report.warnings << u"фамилий больше %1: остальные персоны записаны без династии"_s.arg(MaxShortCode);
                break;
            }
            keys << k;
            codes.insert(k, int(keys.size()));
        }
        report.dynasties = int(keys.size());
    }
};

// What the second reading needs of a marriage.
struct Marriage
{
    QString date, place; // MARR
    int dateLine = 0;
    QString endDate;     // DIV, or else the ending this program writes
    int endLine = 0;
    bool divorce = false;
};

// What the first reading keeps: the links, the names of dynasties and kinds of titles, the
// NOTE records and the marriages.
struct Survey
{
    LinkSource links;
    std::vector<Marriage> marriages; // by family
    QHash<QString, QString> notes;   // NOTE records: xref -> text
    std::vector<char> seen;          // by symbol: the xref of a record read
    Dynasties bySurname, byTag;      // the dynasty names of surnames and of _DYNASTY
    bool tagged = false;             // a person has _DYNASTY
    TitleKinds kinds;
    qint64 records = 0;
    QString firstTag;
    qint64 persons = 0;
    int otherNames = 0, pictures = 0;
    std::vector<GedcomWarning> warnings; // records without xref, repeated xrefs

    void take(const GedcomNode &r)
    {
        if (records++ == 0)
            firstTag = r.tag;
        const bool indi = r.tag == u"INDI"_s, fam = r.tag == u"FAM"_s, note = r.tag == u"NOTE"_s;
        if (!indi && !fam && !note)
            return;
        if (!r.xref.isEmpty()) {
            const size_t s = size_t(links.symbol(r.xref));
            if (seen.size() <= s)
                seen.resize(links.symbolCount(), 0);
            if (seen[s])
                warnings.push_back({r.line, u"идентификатор %1 повторяется; ссылки ведут к первой записи"_s.arg(r.xref)});
            seen[s] = 1;
        } else if (!note) {
            warnings.push_back({r.line, u"запись %1 без идентификатора"_s.arg(r.tag)});
        }
        if (indi) {
            // Beyond the limit the persons are only counted.
            if (++persons > GedcomImporter::MaxPersons)
                return;
            const GedcomIndividual g = GedcomModel::individual(r);
            links.addPerson(g);
            otherNames += g.otherNames;
            pictures += g.pictures;
            bySurname.add(PersonName::of(g.name).surname);
            byTag.add(g.dynasty);
            tagged = tagged || !g.dynasty.isEmpty();
            for (const GedcomTitle &t : g.titles)
                kinds.add(t.text, t.kind);
        } else if (fam) {
            const GedcomFamily g = GedcomModel::family(r);
            links.addFamily(g);
            const GedcomEvent &end = g.divorce.present ? g.divorce : g.ending;
            marriages.push_back({g.marriage.date, g.marriage.place, g.marriage.dateLine, end.date, end.dateLine,
                                 g.divorce.present});
        } else if (!r.xref.isEmpty() && !notes.contains(r.xref)) {
            notes.insert(r.xref, r.value);
        }
    }
};

// The notes of a person, one paragraph each: inline texts and NOTE records it points to.
QStringList noteParagraphs(const GedcomIndividual &person, const QHash<QString, QString> &notes, const QString &record,
                           GedcomImportReport &report)
{
    QStringList paragraphs;
    for (const QString &v : person.notes) {
        QString text = v;
        if (GedcomNode::isPointer(text)) {
            const auto it = notes.constFind(text);
            if (it == notes.cend()) {
                report.warnings << u"%1 ссылается на отсутствующее примечание %2"_s.arg(record, text);
                continue;
            }
            text = *it;
        }
        // Blank lines around a note are an artefact of CONT right after an empty value.
        text = text.trimmed();
        if (!text.isEmpty())
            paragraphs << text;
    }
    return paragraphs;
}

// Names01 and the tables that hang on a person: Titles, BirthPlace, Names_AddInfo, a row
// each as the persons come.
class PersonWriter
{
public:
    PersonWriter(LineoFileBuilder &builder, const Survey &survey, const FamilyLinks &links, const Dynasties &dynasties,
                 int kindCount, DateWriter &dates, GedcomImportReport &rep)
        : m_survey(survey), m_links(links), m_dynasties(dynasties), m_kindCount(kindCount), m_dates(dates), m_rep(rep),
          m_person(builder, u"Names01"_s, rep), m_title(builder, u"Titles"_s, rep),
          m_birthPlace(builder, u"BirthPlace"_s, rep), m_note(builder, u"Names_AddInfo"_s, rep)
    {
    }

    void write(size_t p, const GedcomIndividual &g);

private:
    const Survey &m_survey;
    const FamilyLinks &m_links;
    const Dynasties &m_dynasties;
    const int m_kindCount;
    DateWriter &m_dates;
    GedcomImportReport &m_rep;

    TableRow m_person;
    const int cId = m_person.column(u"Name_ID"_s), cFather = m_person.column(u"Father_ID"_s),
              cMother = m_person.column(u"Mother_ID"_s), cName1 = m_person.column(u"Name1"_s),
              cName2 = m_person.column(u"Name2"_s), cSurname = m_person.column(u"Surname"_s),
              cNick = m_person.column(u"NickName"_s), cGeo = m_person.column(u"Geo_Name"_s),
              cOrigin = m_person.column(u"Origin"_s), cDyn = m_person.column(u"Dinasty"_s),
              cSex = m_person.column(u"Sex"_s), cReason = m_person.column(u"Death_reason"_s),
              cDeathId = m_person.column(u"Death_ID"_s), cZvanie = m_person.column(u"Zvanie"_s),
              cNoChildren = m_person.column(u"NoChildren"_s), cFirst = m_person.column(u"First_In_Family"_s),
              cAddInfo = m_person.column(u"Pr_AddInfo"_s), cFoto = m_person.column(u"Pr_Foto"_s),
              cPrD = m_person.column(u"PrD"_s);
    const DateTargets birthTargets{DateSlot::of(m_person, u"Birth"_s), DateSlot::of(m_person, u"Birth_Before"_s), {}};
    const DateTargets deathTargets{DateSlot::of(m_person, u"Death"_s), DateSlot::of(m_person, u"Death_Before"_s),
                                   DateSlot::of(m_person, u"Last"_s)};
    TableRow m_title;
    const int tPerson = m_title.column(u"Name_ID"_s), tKind = m_title.column(u"Title_ID"_s),
              tFree = m_title.column(u"Title_Add"_s);
    TableRow m_birthPlace;
    const int bPerson = m_birthPlace.column(u"Name_ID"_s), bPlace = m_birthPlace.column(u"Pla\u0441e"_s);
    TableRow m_note;
    const int nPerson = m_note.column(u"Name_ID"_s), nText = m_note.column(u"Add_Info"_s);
};

void PersonWriter::write(size_t p, const GedcomIndividual &g)
{
    TableRow &person = m_person;
    const PersonName n = PersonName::of(g.name);
    const qint64 id = qint64(p) + 1;
    const QString record = g.xref.isEmpty() ? u"INDI"_s : g.xref;
    person.setInt(cId, id);
    person.setInt(cFather, m_links.father(p) + 1);
    person.setInt(cMother, m_links.mother(p) + 1);
    person.setText(cName1, n.name1);
    person.setText(cName2, n.name2);
    person.setText(cSurname, n.surname);
    person.setText(cNick, n.nick);
    person.setText(cGeo, g.residence);
    person.setText(cOrigin, g.origin);
    person.setInt(cDyn, m_dynasties.codeOf(m_survey.tagged ? g.dynasty : n.surname));
    person.setInt(cSex, g.sex == u"M"_s ? 1 : g.sex == u"F"_s ? 2 : 9);
    m_dates.write(person, birthTargets, {g.birth.date, g.birth.dateLine, record, u"BIRT"_s});
    m_dates.write(person, deathTargets, {g.death.date, g.death.dateLine, record, u"DEAT"_s});
    person.setText(cReason, g.death.cause);
    person.setInt(cDeathId, 0);
    person.setText(cZvanie, g.occupations.join(u"; "_s));
    person.setBool(cNoChildren, false);
    person.setBool(cFirst, false);
    person.setInt(cFoto, 0); // no Fotos rows: pictures are not imported
    person.setBool(cPrD, false);
    const QStringList paragraphs = noteParagraphs(g, m_survey.notes, record, m_rep);
    person.setInt(cAddInfo, paragraphs.isEmpty() ? 0 : 1);
    person.add();

    if (!paragraphs.isEmpty()) {
        m_note.setInt(nPerson, id);
        m_note.set(nText, jet::Value::fromBytes(RtfWriter::fromParagraphs(paragraphs)));
        m_note.add();
        ++m_rep.notes;
    }
    if (!g.birth.place.isEmpty()) {
        m_birthPlace.setInt(bPerson, id);
        m_birthPlace.setText(bPlace, g.birth.place);
        m_birthPlace.add();
        ++m_rep.birthPlaces;
    }
    for (const GedcomTitle &t : g.titles) {
        m_dates.readOnly({t.date, t.dateLine, record, u"TITL"_s}, u"даты титулов не хранятся"_s);
        const TitleKinds::Split s = m_survey.kinds.split(t.text, t.kind);
        if (s.code <= 0 || s.code >= m_kindCount)
            continue;
        m_title.setInt(tPerson, id);
        m_title.setInt(tKind, s.code);
        m_title.setText(tFree, s.free.isEmpty() ? t.place : s.free);
        m_title.add();
        ++m_rep.titles;
    }
}

// One Spouses row per family with both partners.
void writeMarriages(LineoFileBuilder &builder, const Survey &survey, const FamilyLinks &links, DateWriter &dates,
                    GedcomImportReport &rep)
{
    TableRow spouse(builder, u"Spouses"_s, rep);
    const int sOwn = spouse.column(u"Own_ID"_s), sSpouse = spouse.column(u"Spouse_ID"_s),
              sPlace = spouse.column(u"Place"_s), sMorg = spouse.column(u"Morg"_s), sDel = spouse.column(u"PrDel"_s);
    const DateTargets startTargets{DateSlot::of(spouse, u"Start"_s), {}, {}};
    const DateTargets endTargets{DateSlot::of(spouse, u"End"_s), {}, {}};
    for (size_t f = 0; f < survey.marriages.size(); ++f) {
        const FamilyLinks::Couple &family = links.families()[f];
        const Marriage &g = survey.marriages[f];
        const QString &xref = survey.links.text(survey.links.family(f).xref);
        const QString record = xref.isEmpty() ? u"FAM"_s : xref;
        const DateSource marriage{g.date, g.dateLine, record, u"MARR"_s};
        // The end of a marriage: a divorce, or the ending this program writes.
        const DateSource divorce{g.endDate, g.endLine, record, g.divorce ? u"DIV"_s : u"EVEN"_s};
        if (family.husband < 0 || family.wife < 0) {
            ++(family.husband < 0 && family.wife < 0 ? rep.familiesWithoutPartners : rep.familiesWithOnePartner);
            // The dates are still read, so that the report lists what it could not read.
            const QString why = u"брак не записан: в семье нет пары супругов"_s;
            dates.readOnly(marriage, why);
            dates.readOnly(divorce, why);
            continue;
        }
        spouse.setInt(sOwn, family.husband + 1);
        spouse.setInt(sSpouse, family.wife + 1);
        dates.write(spouse, startTargets, marriage);
        spouse.setText(sPlace, g.place);
        dates.write(spouse, endTargets, divorce);
        spouse.setBool(sMorg, false);
        spouse.setInt(sDel, 0);
        spouse.add();
        ++rep.marriages;
    }
}

// ClassTitles and Classifiers class type 4 (title kinds, in code order: the search takes a
// row's position as its code), Dynasty with its empty row 0, ClassDeath 0 and ClassEvents 3.
void writeClassifiers(LineoFileBuilder &builder, const QStringList &kindNames, const Dynasties &dynasties,
                      GedcomImportReport &rep)
{
    TableRow titles(builder, u"ClassTitles"_s, rep);
    const int id = titles.column(u"CLASS_ID"_s), shortValue = titles.column(u"SHORT_VALU"_s),
              longValue = titles.column(u"LONG_VALUE"_s);
    TableRow classes(builder, u"Classifiers"_s, rep);
    const int type = classes.column(u"Class_Type"_s), cid = classes.column(u"Class_ID"_s),
              cShort = classes.column(u"Short_Value"_s), cLong = classes.column(u"Long_Value"_s);
    for (int i = 0; i < kindNames.size(); ++i) {
        const QString name = i == 0 ? u"(нет)"_s : kindNames[i];
        titles.setInt(id, i);
        titles.setText(shortValue, name);
        titles.setText(longValue, name);
        titles.add();
        classes.setInt(type, 4);
        classes.setInt(cid, i);
        classes.setText(cShort, name);
        classes.setText(cLong, name);
        classes.add();
    }

    TableRow dynasty(builder, u"Dynasty"_s, rep);
    const int dId = dynasty.column(u"Class_ID"_s), dShort = dynasty.column(u"Short_Value"_s),
              dLong = dynasty.column(u"Long_Value"_s);
    dynasty.setInt(dId, 0);
    dynasty.add();
    for (int i = 0; i < dynasties.keys.size(); ++i) {
        const QString name = dynasties.spelling.value(dynasties.keys[i]);
        dynasty.setInt(dId, i + 1);
        dynasty.setText(dShort, name);
        dynasty.setText(dLong, name);
        dynasty.add();
    }

    TableRow death(builder, u"ClassDeath"_s, rep);
    death.setInt(death.column(u"ID"_s), 0);
    death.setText(death.column(u"Reason"_s), u"Не указана"_s);
    death.add();
    TableRow events(builder, u"ClassEvents"_s, rep);
    events.setInt(events.column(u"ID"_s), 3);
    events.setText(events.column(u"Short_Value"_s), u"Правление"_s);
    events.setText(events.column(u"Long_Value"_s), u"Правление"_s);
    events.add();
}

} // namespace

bool GedcomImporter::progress(Phase phase, qint64 done, qint64 total)
{
    if (!m_progress || m_progress(phase, done, total))
        return true;
    m_error = u"Импорт прерван"_s;
    return false;
}

GedcomImporter::Status GedcomImporter::importFile(const QString &inPath, const QString &outPath)
{
    m_report = {};
    QFile in(inPath);
    if (!in.open(QIODevice::ReadOnly)) {
        m_error = u"Не удалось открыть файл %1: %2"_s.arg(inPath, in.errorString());
        return Status::InputUnreadable;
    }
    if (!in.isSequential())
        return run(in, outPath, inPath);
    // A pipe is read twice: from memory.
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        m_error = u"Не удалось прочитать файл %1: %2"_s.arg(inPath, in.errorString());
        return Status::InputUnreadable;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return run(buffer, outPath, inPath);
}

GedcomImporter::Status GedcomImporter::importBytes(const QByteArray &bytes, const QString &outPath)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return run(buffer, outPath, u"GEDCOM"_s);
}

GedcomImporter::Status GedcomImporter::importDevice(QIODevice &device, const QString &outPath)
{
    const auto *file = qobject_cast<QFileDevice *>(&device);
    return run(device, outPath, file ? file->fileName() : u"GEDCOM"_s);
}

GedcomImporter::Status GedcomImporter::run(QIODevice &device, const QString &outPath, const QString &inputName)
{
    m_report = {};
    m_error.clear();
    const auto unreadable = [&] {
        m_error = u"Не удалось прочитать файл %1: %2"_s.arg(inputName, device.errorString());
        return Status::InputUnreadable;
    };
    const qint64 size = device.size();
    GedcomImportReport &rep = m_report;

    if (!progress(Phase::Encoding, 0, size))
        return Status::Cancelled;
    GedcomEncoding::Detection encoding;
    if (!GedcomEncoding::detect(device, &encoding))
        return unreadable();
    rep.encoding = GedcomEncoding::describe(encoding);

    // The first reading.
    Survey survey;
    GedcomReader first([&survey](GedcomNode &record) {
        survey.take(record);
        return true;
    });
    const auto readingProgress = [&](qint64 done) { return progress(Phase::Reading, done, size); };
    switch (first.readDevice(device, encoding.kind, readingProgress)) {
    case GedcomReader::Status::Ok:
        break;
    case GedcomReader::Status::ReadFailed:
        return unreadable();
    case GedcomReader::Status::Stopped:
        return Status::Cancelled;
    }
    if (survey.records == 0) {
        m_error = u"В файле нет записей GEDCOM"_s;
        return Status::InputUnreadable;
    }
    for (const GedcomWarning &w : first.warnings())
        rep.warnings << u"строка %1: %2"_s.arg(w.line).arg(w.text);
    if (survey.firstTag != u"HEAD"_s)
        rep.warnings << u"файл начинается не с заголовка HEAD"_s;
    for (const GedcomWarning &w : survey.warnings)
        rep.warnings << u"строка %1: %2"_s.arg(w.line).arg(w.text);
    if (survey.persons > MaxPersons) {
        m_error = u"В файле %1 персон, а база вмещает не более %2"_s.arg(survey.persons).arg(MaxPersons);
        return Status::TooManyPersons;
    }

    rep.persons = int(survey.persons);
    rep.families = int(survey.links.familyCount());
    rep.noteRecords = int(survey.notes.size());
    if (!progress(Phase::Links, 0, 1))
        return Status::Cancelled;
    const FamilyLinks links(survey.links, rep);
    rep.otherNames = survey.otherNames;
    rep.pictures = survey.pictures;
    Dynasties &dynasties = survey.tagged ? survey.byTag : survey.bySurname;
    dynasties.number(rep);
    survey.kinds.finish();
    QStringList kindNames = survey.kinds.kinds();
    if (kindNames.size() > MaxShortCode + 1) {
        rep.warnings << u"видов титулов больше %1: титулы остальных видов не записаны"_s.arg(MaxShortCode);
        kindNames = kindNames.mid(0, MaxShortCode + 1);
    }
    rep.titleKinds = int(kindNames.size()) - 1;
    if (!progress(Phase::Links, 1, 1))
        return Status::Cancelled;

    OutputFile out(outPath);
    QString error;
    if (!out.create(&error)) {
        m_error = error;
        return Status::OutputFailed;
    }
    try {
        LineoFileBuilder builder(out.writePath());
        DateWriter dates(rep);
        // The second reading: the persons, as they come.
        PersonWriter persons(builder, survey, links, dynasties, int(kindNames.size()), dates, rep);
        size_t written = 0;
        bool changed = false;
        GedcomReader second([&](GedcomNode &record) {
            if (record.tag != u"INDI"_s)
                return true;
            if (written >= size_t(survey.persons)) {
                changed = true;
                return false;
            }
            persons.write(written++, GedcomModel::individual(record));
            return true;
        });
        second.setWholeRecords({u"INDI"_s});
        const auto writingProgress = [&](qint64 done) { return progress(Phase::Writing, done, size); };
        const GedcomReader::Status read = second.readDevice(device, encoding.kind, writingProgress);
        if (read == GedcomReader::Status::ReadFailed)
            return unreadable();
        if (changed || (read == GedcomReader::Status::Ok && written != size_t(survey.persons))) {
            m_error = u"Файл %1 изменился во время импорта"_s.arg(inputName);
            return Status::InputUnreadable;
        }
        if (read == GedcomReader::Status::Stopped)
            return Status::Cancelled;
        writeMarriages(builder, survey, links, dates, rep);
        writeClassifiers(builder, kindNames, dynasties, rep);
        if (!builder.finish(&error)) {
            m_error = u"Не удалось записать файл %1: %2"_s.arg(outPath, error);
            return Status::OutputFailed;
        }
    } catch (const std::exception &e) {
        m_error = u"Не удалось записать файл %1: %2"_s.arg(outPath, exceptionText(e));
        return Status::OutputFailed;
    }
    if (!out.commit(&error)) {
        m_error = error;
        return Status::OutputFailed;
    }
    progress(Phase::Writing, size, size);
    return Status::Ok;
}

} // namespace lineo::gedcom
