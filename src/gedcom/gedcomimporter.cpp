#include "gedcomimporter.h"

#include "datewriter.h"
#include "familylinks.h"
#include "gedcommodel.h"
#include "gedcomreader.h"
#include "linksource.h"
#include "outputfile.h"
#include "parallelpieces.h"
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
#include <variant>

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
    // The key is key(name), found beforehand.
    void add(const QString &name, const QString &k)
    {
        if (!name.isEmpty() && !spelling.contains(k))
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

// A record of the first reading, mapped on a worker thread.
struct SurveyRecord
{
    QString tag, xref;
    int line = 0;
    std::variant<std::monostate, GedcomIndividual, GedcomFamily, QString> content; // INDI, FAM, NOTE text
    QString surname, surnameKey, dynastyKey; // of a person
    std::vector<TitleKinds::Entry> titles;

    static SurveyRecord of(const GedcomNode &r)
    {
        SurveyRecord s{r.tag, r.xref, r.line, {}, {}, {}, {}, {}};
        if (r.tag == u"INDI"_s) {
            GedcomIndividual g = GedcomModel::individual(r);
            s.surname = PersonName::of(g.name).surname;
            s.surnameKey = s.surname.isEmpty() ? QString() : Dynasties::key(s.surname);
            s.dynastyKey = g.dynasty.isEmpty() ? QString() : Dynasties::key(g.dynasty);
            for (const GedcomTitle &t : g.titles)
                s.titles.push_back(TitleKinds::entry(t.text, t.kind));
            s.content = std::move(g);
        } else if (r.tag == u"FAM"_s) {
            s.content = GedcomModel::family(r);
        } else if (r.tag == u"NOTE"_s) {
            s.content = r.value;
        }
        return s;
    }
};

// The records of one piece of the file, with the reader's warnings.
template<typename Record>
struct PieceRecords : ParallelPieces::Result
{
    std::vector<Record> records;
    std::vector<GedcomWarning> warnings;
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

    void take(const SurveyRecord &r)
    {
        if (records++ == 0)
            firstTag = r.tag;
        const bool note = std::holds_alternative<QString>(r.content);
        if (std::holds_alternative<std::monostate>(r.content))
            return;
        int xref = -1;
        if (!r.xref.isEmpty()) {
            xref = links.symbol(r.xref);
            const size_t s = size_t(xref);
            if (seen.size() <= s)
                seen.resize(links.symbolCount(), 0);
            if (seen[s])
                warnings.push_back({r.line, u"идентификатор %1 повторяется; ссылки ведут к первой записи"_s.arg(r.xref)});
            seen[s] = 1;
        } else if (!note) {
            warnings.push_back({r.line, u"запись %1 без идентификатора"_s.arg(r.tag)});
        }
        if (const auto *g = std::get_if<GedcomIndividual>(&r.content)) {
            // Beyond the limit the persons are only counted.
            if (++persons > GedcomImporter::MaxPersons)
                return;
            links.addPerson(*g, xref);
            otherNames += g->otherNames;
            pictures += g->pictures;
            bySurname.add(r.surname, r.surnameKey);
            byTag.add(g->dynasty, r.dynastyKey);
            tagged = tagged || !g->dynasty.isEmpty();
            for (const TitleKinds::Entry &t : r.titles)
                kinds.add(t);
        } else if (const auto *f = std::get_if<GedcomFamily>(&r.content)) {
            links.addFamily(*f, xref);
            const GedcomEvent &end = f->divorce.present ? f->divorce : f->ending;
            marriages.push_back({f->marriage.date, f->marriage.place, f->marriage.dateLine, end.date, end.dateLine,
                                 f->divorce.present});
        } else if (!r.xref.isEmpty() && !notes.contains(r.xref)) {
            notes.insert(r.xref, std::get<QString>(r.content));
        }
    }
};

// A person of the second reading, mapped on a worker thread with all that needs no order:
// the name columns, the dynasty code, the note and the kinds of the titles.
struct PersonRecord
{
    GedcomIndividual person;
    PersonName name;
    QString record; // the xref, or INDI
    int dynasty = 0;
    QByteArray note; // rich text, empty without notes
    QStringList noteWarnings;
    std::vector<TitleKinds::Split> titles;
};

// Where the pieces come from: a device with the character set of its file. markDropped: a
// mark at the start was dropped already.
struct Source
{
    QIODevice *device = nullptr;
    GedcomEncoding::Kind kind = GedcomEncoding::Utf8;
    bool markDropped = false;
};

// The records of a piece, each mapped by of(); only records of the tag when one is given.
template<typename Record, typename Map>
std::unique_ptr<ParallelPieces::Result> readPiece(const RecordPiece &piece, const Source &source, const QString &only, Map of)
{
    auto out = std::make_unique<PieceRecords<Record>>();
    const bool fileStart = piece.fileStart && !source.markDropped;
    GedcomReader reader([&](GedcomNode &record) {
        if (only.isEmpty() || record.tag == only)
            out->records.push_back(of(record));
        return true;
    });
    if (!only.isEmpty())
        reader.setWholeRecords({only});
    reader.startAt(piece.firstLine, fileStart);
    reader.read(GedcomEncoding::decode(piece.bytes, source.kind, fileStart));
    reader.finish();
    out->warnings = reader.warnings();
    return out;
}

// The notes of a person, one paragraph each: inline texts and NOTE records it points to.
QStringList noteParagraphs(const GedcomIndividual &person, const QHash<QString, QString> &notes, const QString &record,
                           QStringList &warnings)
{
    QStringList paragraphs;
    for (const QString &v : person.notes) {
        QString text = v;
        if (GedcomNode::isPointer(text)) {
            const auto it = notes.constFind(text);
            if (it == notes.cend()) {
                warnings << u"%1 ссылается на отсутствующее примечание %2"_s.arg(record, text);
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
    PersonWriter(LineoFileBuilder &builder, const FamilyLinks &links, int kindCount, DateWriter &dates,
                 GedcomImportReport &rep)
        : m_links(links), m_kindCount(kindCount), m_dates(dates), m_rep(rep),
          m_person(builder, u"Names01"_s, rep), m_title(builder, u"Titles"_s, rep),
          m_birthPlace(builder, u"BirthPlace"_s, rep), m_note(builder, u"Names_AddInfo"_s, rep)
    {
    }

    // On a worker thread: reads only what the first reading left.
    static PersonRecord prepare(const GedcomNode &record, const Survey &survey, const Dynasties &dynasties);
    void write(size_t p, const PersonRecord &record);

private:
    const FamilyLinks &m_links;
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

PersonRecord PersonWriter::prepare(const GedcomNode &r, const Survey &survey, const Dynasties &dynasties)
{
    PersonRecord out;
    out.person = GedcomModel::individual(r);
    const GedcomIndividual &g = out.person;
    out.name = PersonName::of(g.name);
    out.record = g.xref.isEmpty() ? u"INDI"_s : g.xref;
    out.dynasty = dynasties.codeOf(survey.tagged ? g.dynasty : out.name.surname);
    const QStringList paragraphs = noteParagraphs(g, survey.notes, out.record, out.noteWarnings);
    if (!paragraphs.isEmpty())
        out.note = RtfWriter::fromParagraphs(paragraphs);
    for (const GedcomTitle &t : g.titles)
        out.titles.push_back(survey.kinds.split(t.text, t.kind));
    return out;
}

void PersonWriter::write(size_t p, const PersonRecord &r)
{
    TableRow &person = m_person;
    const GedcomIndividual &g = r.person;
    const PersonName &n = r.name;
    const qint64 id = qint64(p) + 1;
    const QString &record = r.record;
    person.setInt(cId, id);
    person.setInt(cFather, m_links.father(p) + 1);
    person.setInt(cMother, m_links.mother(p) + 1);
    person.setText(cName1, n.name1);
    person.setText(cName2, n.name2);
    person.setText(cSurname, n.surname);
    person.setText(cNick, n.nick);
    person.setText(cGeo, g.residence);
    person.setText(cOrigin, g.origin);
    person.setInt(cDyn, r.dynasty);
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
    m_rep.warnings << r.noteWarnings;
    person.setInt(cAddInfo, r.note.isEmpty() ? 0 : 1);
    person.add();

    if (!r.note.isEmpty()) {
        m_note.setInt(nPerson, id);
        m_note.set(nText, jet::Value::fromBytes(r.note));
        m_note.add();
        ++m_rep.notes;
    }
    if (!g.birth.place.isEmpty()) {
        m_birthPlace.setInt(bPerson, id);
        m_birthPlace.setText(bPlace, g.birth.place);
        m_birthPlace.add();
        ++m_rep.birthPlaces;
    }
    for (size_t i = 0; i < g.titles.size(); ++i) {
        const GedcomTitle &t = g.titles[i];
        m_dates.readOnly({t.date, t.dateLine, record, u"TITL"_s}, u"даты титулов не хранятся"_s);
        const TitleKinds::Split &s = r.titles[i];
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
    const auto changedFile = [&] {
        m_error = u"Файл %1 изменился во время импорта"_s.arg(inputName);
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
    if (!progress(Phase::Encoding, size, size))
        return Status::Cancelled;

    // UTF-16 is read whole and goes on as UTF-8, its mark dropped as the reader drops it.
    QBuffer wide;
    Source source{&device, encoding.kind, false};
    if (encoding.kind == GedcomEncoding::Utf16LE || encoding.kind == GedcomEncoding::Utf16BE) {
        if (!device.seek(0))
            return unreadable();
        const QByteArray bytes = device.readAll();
        if (const auto *file = qobject_cast<QFileDevice *>(&device); file && file->error() != QFileDevice::NoError)
            return unreadable();
        QString text = GedcomEncoding::decode(bytes, encoding.kind);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        wide.setData(text.toUtf8());
        wide.open(QIODevice::ReadOnly);
        source = {&wide, GedcomEncoding::Utf8, true};
    }
    const qint64 total = source.device->size(); // of what the readings read
    const qint64 pieceSize = qMax<qint64>(m_pieceSize, 1);
    const int workers = m_workers > 0 ? m_workers : total > pieceSize ? ParallelPieces::defaultWorkers() : 1;

    // The first reading.
    Survey survey;
    std::vector<GedcomWarning> readerWarnings;
    {
        if (!source.device->seek(0))
            return unreadable();
        ParallelPieces pieces(*source.device, [&source](const RecordPiece &piece) {
            return readPiece<SurveyRecord>(piece, source, {}, SurveyRecord::of);
        }, workers, pieceSize);
        while (const ParallelPieces::Result *result = pieces.next()) {
            const auto &piece = static_cast<const PieceRecords<SurveyRecord> &>(*result);
            readerWarnings.insert(readerWarnings.end(), piece.warnings.begin(), piece.warnings.end());
            for (const SurveyRecord &r : piece.records)
                survey.take(r);
            if (!progress(Phase::Reading, piece.end, total))
                return Status::Cancelled;
        }
        if (pieces.readFailed())
            return unreadable();
        if (!pieces.workError().isEmpty()) {
            m_error = u"Не удалось прочитать файл %1: %2"_s.arg(inputName, pieces.workError());
            return Status::InputUnreadable;
        }
    }
    if (survey.records == 0) {
        m_error = u"В файле нет записей GEDCOM"_s;
        return Status::InputUnreadable;
    }
    for (const GedcomWarning &w : readerWarnings)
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
        PersonWriter persons(builder, links, int(kindNames.size()), dates, rep);
        size_t written = 0;
        if (!source.device->seek(0))
            return unreadable();
        ParallelPieces pieces(*source.device, [&](const RecordPiece &piece) {
            return readPiece<PersonRecord>(piece, source, u"INDI"_s, [&](const GedcomNode &r) {
                return PersonWriter::prepare(r, survey, dynasties);
            });
        }, workers, pieceSize);
        while (const ParallelPieces::Result *result = pieces.next()) {
            const auto &piece = static_cast<const PieceRecords<PersonRecord> &>(*result);
            if (written + piece.records.size() > size_t(survey.persons))
                return changedFile();
            for (const PersonRecord &r : piece.records)
                persons.write(written++, r);
            if (!progress(Phase::Writing, piece.end, total))
                return Status::Cancelled;
        }
        if (pieces.readFailed())
            return unreadable();
        if (!pieces.workError().isEmpty()) {
            m_error = u"Не удалось прочитать файл %1: %2"_s.arg(inputName, pieces.workError());
            return Status::InputUnreadable;
        }
        if (written != size_t(survey.persons))
            return changedFile();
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
    progress(Phase::Writing, total, total);
    return Status::Ok;
}

} // namespace lineo::gedcom
