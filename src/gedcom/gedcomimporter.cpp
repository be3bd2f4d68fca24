#include "gedcomimporter.h"

#include "datewriter.h"
#include "familylinks.h"
#include "gedcommodel.h"
#include "gedcomreader.h"
#include "outputfile.h"
#include "personname.h"
#include "tablerow.h"
#include "titlekinds.h"

#include "db/base/error.h"
#include "db/richtext/rtfwriter.h"
#include "db/jetwriter/lineofilebuilder.h"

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
};

// The dynasty name of each person: its _DYNASTY where the file gives them (as this program
// writes them), else its surname.
QStringList dynastyNamesOf(const GedcomModel &model, const std::vector<PersonName> &names)
{
    const bool tagged = std::any_of(model.individuals.begin(), model.individuals.end(),
                                    [](const GedcomIndividual &g) { return !g.dynasty.isEmpty(); });
    QStringList out;
    out.reserve(qsizetype(names.size()));
    for (size_t p = 0; p < names.size(); ++p)
        out << (tagged ? model.individuals[p].dynasty : names[p].surname);
    return out;
}

Dynasties dynastiesOf(const QStringList &names, GedcomImportReport &report)
{
    Dynasties d;
    for (const QString &n : names)
        if (!n.isEmpty() && !d.spelling.contains(Dynasties::key(n)))
            d.spelling.insert(Dynasties::key(n), n.left(SurnameWidth));
    QStringList keys = d.spelling.keys();
    std::sort(keys.begin(), keys.end());
    for (const QString &k : keys) {
        if (d.keys.size() >= MaxShortCode) {
            report.warnings << u"фамилий больше %1: остальные персоны записаны без династии"_s.arg(MaxShortCode);
            break;
        }
        d.keys << k;
        d.codes.insert(k, int(d.keys.size()));
    }
    report.dynasties = int(d.keys.size());
    return d;
}

// The notes of a person, one paragraph each: inline texts and NOTE records it points to.
QStringList noteParagraphs(const GedcomIndividual &person, const GedcomModel &model, const QString &record,
                           GedcomImportReport &report)
{
    QStringList paragraphs;
    for (const QString &v : person.notes) {
        QString text = v;
        if (GedcomNode::isPointer(text)) {
            const auto it = model.notes.constFind(text);
            if (it == model.notes.cend()) {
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

// Names01 and the tables that hang on a person: Titles, BirthPlace, Names_AddInfo.
void writePersons(LineoFileBuilder &builder, const GedcomModel &model, const FamilyLinks &links,
                  const std::vector<PersonName> &names, const QStringList &dynastyNames, const Dynasties &dynasties, const TitleKinds &kinds,
                  int kindCount, DateWriter &dates, GedcomImportReport &rep)
{
    TableRow person(builder, u"Names01"_s, rep);
    const int cId = person.column(u"Name_ID"_s), cFather = person.column(u"Father_ID"_s),
              cMother = person.column(u"Mother_ID"_s), cName1 = person.column(u"Name1"_s),
              cName2 = person.column(u"Name2"_s), cSurname = person.column(u"Surname"_s),
              cNick = person.column(u"NickName"_s), cGeo = person.column(u"Geo_Name"_s),
              cOrigin = person.column(u"Origin"_s),
              cDyn = person.column(u"Dinasty"_s), cSex = person.column(u"Sex"_s),
              cReason = person.column(u"Death_reason"_s), cDeathId = person.column(u"Death_ID"_s),
              cZvanie = person.column(u"Zvanie"_s), cNoChildren = person.column(u"NoChildren"_s),
              cFirst = person.column(u"First_In_Family"_s), cAddInfo = person.column(u"Pr_AddInfo"_s),
              cFoto = person.column(u"Pr_Foto"_s), cPrD = person.column(u"PrD"_s);
    const DateTargets birthTargets{DateSlot::of(person, u"Birth"_s), DateSlot::of(person, u"Birth_Before"_s), {}};
    const DateTargets deathTargets{DateSlot::of(person, u"Death"_s), DateSlot::of(person, u"Death_Before"_s),
                                   DateSlot::of(person, u"Last"_s)};

    TableRow title(builder, u"Titles"_s, rep);
    const int tPerson = title.column(u"Name_ID"_s), tKind = title.column(u"Title_ID"_s), tFree = title.column(u"Title_Add"_s);
    TableRow birthPlace(builder, u"BirthPlace"_s, rep);
    const int bPerson = birthPlace.column(u"Name_ID"_s), bPlace = birthPlace.column(u"Pla\u0441e"_s);
    TableRow note(builder, u"Names_AddInfo"_s, rep);
    const int nPerson = note.column(u"Name_ID"_s), nText = note.column(u"Add_Info"_s);

    const auto &people = model.individuals;
    for (size_t p = 0; p < people.size(); ++p) {
        const GedcomIndividual &g = people[p];
        const PersonName &n = names[p];
        const qint64 id = qint64(p) + 1;
        const QString record = g.xref.isEmpty() ? u"INDI"_s : g.xref;
        person.setInt(cId, id);
        person.setInt(cFather, links.father(p) + 1);
        person.setInt(cMother, links.mother(p) + 1);
        person.setText(cName1, n.name1);
        person.setText(cName2, n.name2);
        person.setText(cSurname, n.surname);
        person.setText(cNick, n.nick);
        person.setText(cGeo, g.residence);
        person.setText(cOrigin, g.origin);
        person.setInt(cDyn, dynasties.codeOf(dynastyNames[qsizetype(p)]));
        person.setInt(cSex, g.sex == u"M"_s ? 1 : g.sex == u"F"_s ? 2 : 9);
        dates.write(person, birthTargets, {g.birth.date, g.birth.dateLine, record, u"BIRT"_s});
        dates.write(person, deathTargets, {g.death.date, g.death.dateLine, record, u"DEAT"_s});
        person.setText(cReason, g.death.cause);
        person.setInt(cDeathId, 0);
        person.setText(cZvanie, g.occupations.join(u"; "_s));
        person.setBool(cNoChildren, false);
        person.setBool(cFirst, false);
        person.setInt(cFoto, 0); // no Fotos rows: pictures are not imported
        person.setBool(cPrD, false);
        const QStringList paragraphs = noteParagraphs(g, model, record, rep);
        person.setInt(cAddInfo, paragraphs.isEmpty() ? 0 : 1);
        person.add();

        if (!paragraphs.isEmpty()) {
            note.setInt(nPerson, id);
            note.set(nText, jet::Value::fromBytes(RtfWriter::fromParagraphs(paragraphs)));
            note.add();
            ++rep.notes;
        }
        if (!g.birth.place.isEmpty()) {
            birthPlace.setInt(bPerson, id);
            birthPlace.setText(bPlace, g.birth.place);
            birthPlace.add();
            ++rep.birthPlaces;
        }
        for (const GedcomTitle &t : g.titles) {
            dates.readOnly({t.date, t.dateLine, record, u"TITL"_s}, u"даты титулов не хранятся"_s);
            const TitleKinds::Split s = kinds.split(t.text, t.kind);
            if (s.code <= 0 || s.code >= kindCount)
                continue;
            title.setInt(tPerson, id);
            title.setInt(tKind, s.code);
            title.setText(tFree, s.free.isEmpty() ? t.place : s.free);
            title.add();
            ++rep.titles;
        }
    }
}

// One Spouses row per family with both partners.
void writeMarriages(LineoFileBuilder &builder, const GedcomModel &model, const FamilyLinks &links, DateWriter &dates,
                    GedcomImportReport &rep)
{
    TableRow spouse(builder, u"Spouses"_s, rep);
    const int sOwn = spouse.column(u"Own_ID"_s), sSpouse = spouse.column(u"Spouse_ID"_s),
              sPlace = spouse.column(u"Place"_s), sMorg = spouse.column(u"Morg"_s), sDel = spouse.column(u"PrDel"_s);
    const DateTargets startTargets{DateSlot::of(spouse, u"Start"_s), {}, {}};
    const DateTargets endTargets{DateSlot::of(spouse, u"End"_s), {}, {}};
    for (size_t f = 0; f < model.families.size(); ++f) {
        const FamilyLinks::Couple &family = links.families()[f];
        const GedcomFamily &g = model.families[f];
        const QString record = g.xref.isEmpty() ? u"FAM"_s : g.xref;
        const DateSource marriage{g.marriage.date, g.marriage.dateLine, record, u"MARR"_s};
        // The end of a marriage: a divorce, or the ending this program writes.
        const GedcomEvent &end = g.divorce.present ? g.divorce : g.ending;
        const DateSource divorce{end.date, end.dateLine, record, g.divorce.present ? u"DIV"_s : u"EVEN"_s};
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
        spouse.setText(sPlace, g.marriage.place);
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

GedcomImporter::Status GedcomImporter::importFile(const QString &inPath, const QString &outPath)
{
    QFile in(inPath);
    if (!in.open(QIODevice::ReadOnly)) {
        m_report = {};
        m_error = u"Не удалось открыть файл %1: %2"_s.arg(inPath, in.errorString());
        return Status::InputUnreadable;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        m_report = {};
        m_error = u"Не удалось прочитать файл %1: %2"_s.arg(inPath, in.errorString());
        return Status::InputUnreadable;
    }
    return importBytes(bytes, outPath);
}

GedcomImporter::Status GedcomImporter::importBytes(const QByteArray &bytes, const QString &outPath)
{
    m_report = {};
    m_error.clear();
    const GedcomReader::Result read = GedcomReader::readBytes(bytes);
    m_report.encoding = GedcomEncoding::describe(read.encoding);
    if (read.records.empty()) {
        m_error = u"В файле нет записей GEDCOM"_s;
        return Status::InputUnreadable;
    }
    for (const GedcomWarning &w : read.warnings)
        m_report.warnings << u"строка %1: %2"_s.arg(w.line).arg(w.text);
    if (read.records.front().tag != u"HEAD"_s)
        m_report.warnings << u"файл начинается не с заголовка HEAD"_s;
    const GedcomModel model = GedcomModel::fromRecords(read.records);
    for (const GedcomWarning &w : model.warnings)
        m_report.warnings << u"строка %1: %2"_s.arg(w.line).arg(w.text);
    if (model.individuals.size() > size_t(MaxPersons)) {
        m_error = u"В файле %1 персон, а база вмещает не более %2"_s.arg(model.individuals.size()).arg(MaxPersons);
        return Status::TooManyPersons;
    }
    return write(model, outPath);
}

GedcomImporter::Status GedcomImporter::write(const GedcomModel &model, const QString &outPath)
{
    GedcomImportReport &rep = m_report;
    rep.persons = int(model.individuals.size());
    rep.families = int(model.families.size());
    rep.noteRecords = int(model.notes.size());

    const FamilyLinks links(model, rep);

    std::vector<PersonName> names;
    names.reserve(model.individuals.size());
    for (const GedcomIndividual &g : model.individuals) {
        names.push_back(PersonName::of(g.name));
        rep.otherNames += g.otherNames;
        rep.pictures += g.pictures;
    }
    const QStringList dynastyNames = dynastyNamesOf(model, names);
    const Dynasties dynasties = dynastiesOf(dynastyNames, rep);

    TitleKinds kinds;
    for (const GedcomIndividual &g : model.individuals)
        for (const GedcomTitle &t : g.titles)
            kinds.add(t.text, t.kind);
    kinds.finish();
    QStringList kindNames = kinds.kinds();
    if (kindNames.size() > MaxShortCode + 1) {
        rep.warnings << u"видов титулов больше %1: титулы остальных видов не записаны"_s.arg(MaxShortCode);
        kindNames = kindNames.mid(0, MaxShortCode + 1);
    }
    rep.titleKinds = int(kindNames.size()) - 1;

    OutputFile out(outPath);
    QString error;
    if (!out.create(&error)) {
        m_error = error;
        return Status::OutputFailed;
    }
    try {
        LineoFileBuilder builder(out.writePath());
        DateWriter dates(rep);
        writePersons(builder, model, links, names, dynastyNames, dynasties, kinds, int(kindNames.size()), dates, rep);
        writeMarriages(builder, model, links, dates, rep);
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
    return Status::Ok;
}

} // namespace lineo::gedcom
