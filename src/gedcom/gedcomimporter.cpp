#include "gedcomimporter.h"

#include "gedcomdate.h"
#include "gedcommodel.h"
#include "gedcomreader.h"
#include "titlekinds.h"

#include "db/jet/jetformat.h"
#include "db/juliancalendar.h"
#include "db/richtext/rtfwriter.h"
#include "db/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;
using jet::Value;

namespace {

// Examples of one kind of disagreement shown in the warnings; the rest only counted.
constexpr int MaxExamples = 20;

// One row of a table of the person database, filled by column index.
class TableRow
{
public:
    TableRow(LineoFileBuilder &builder, const QString &table, GedcomImportReport &report)
        : m_builder(builder), m_table(*schema::table(table)), m_handle(builder.tableHandle(table)),
          m_values(m_table.columns.size()), m_report(report)
    {
    }
    int column(const QString &name) const
    {
        const int i = m_table.columnIndex(name);
        if (i < 0)
            throw std::logic_error("no such column");
        return i;
    }
    void set(int column, const Value &v) { m_values[size_t(column)] = v; }
    void setInt(int column, qint64 v) { m_values[size_t(column)] = Value::fromInt(v); }
    void setDate(int column, const QDate &d)
    {
        m_values[size_t(column)] = Value::fromDate(jet::toJetDate(d.year(), d.month(), d.day()));
    }
    // Text cut to the column's width; a cut is counted.
    void setText(int column, const QString &text)
    {
        if (text.isEmpty())
            return;
        const int width = m_table.columns[size_t(column)].maxChars;
        if (width > 0 && text.size() > width) {
            ++m_report.cutFields[m_table.name + u'.' + m_table.columns[size_t(column)].name];
            m_values[size_t(column)] = Value::fromText(text.left(width).trimmed());
        } else {
            m_values[size_t(column)] = Value::fromText(text);
        }
    }
    void add()
    {
        m_builder.writer().addRow(m_handle, m_values);
        std::fill(m_values.begin(), m_values.end(), Value());
    }

private:
    LineoFileBuilder &m_builder;
    const schema::Table &m_table;
    int m_handle;
    std::vector<Value> m_values;
    GedcomImportReport &m_report;
};

// The four columns of one date: years and dates, Julian and Gregorian; -1 when absent.
struct Slot
{
    int year = -1, grYear = -1, date = -1, grDate = -1;
    bool exists() const { return year >= 0; }
};

Slot slotOf(const TableRow &row, const QString &year, const QString &grYear, const QString &date, const QString &grDate)
{
    return {row.column(year), row.column(grYear), row.column(date), row.column(grDate)};
}

// Where the forms of a date go: the date itself, an upper bound, a lower bound.
struct DateSlots
{
    Slot exact, before, after;
};

bool storableDate(const std::optional<QDate> &d)
{
    return d && d->year() >= 100 && d->year() <= 9999;
}

QString cleanName(const QString &s)
{
    QString t = s;
    t.replace(u'_', u' ');
    return t.simplified();
}

bool isPatronymic(const QString &word)
{
    static const QRegularExpression re(u"^[А-ЯЁ][а-яё]+(ович|евич|овна|евна|ична|инична)$|^[А-ЯЁ][а-яё]{3,}ич$"_s);
    return re.match(word).hasMatch();
}

struct PersonName
{
    QString name1, name2, surname, nick;
};

PersonName personName(const GedcomName &n)
{
    PersonName p;
    const QString text = n.text;
    QString given = text, surname, suffix;
    const qsizetype slash = text.indexOf(u'/');
    if (slash >= 0) {
        given = text.left(slash);
        const qsizetype close = text.indexOf(u'/', slash + 1);
        if (close >= 0) {
            surname = text.mid(slash + 1, close - slash - 1);
            suffix = text.mid(close + 1);
        } else {
            surname = text.mid(slash + 1);
        }
    }
    if (!n.given.isEmpty())
        given = n.given;
    if (!n.surname.isEmpty())
        surname = n.surname;
    if (!n.suffix.isEmpty())
        suffix = n.suffix;
    // A by-name in quotes among the given names: "Alexandra of_Denmark \"Alix\"".
    QString nick = n.nickname;
    static const QRegularExpression quoted(u"\"([^\"]*)\""_s);
    const QRegularExpressionMatch q = quoted.match(given);
    if (q.hasMatch()) {
        if (nick.isEmpty())
            nick = q.captured(1);
        given.remove(q.capturedStart(), q.capturedLength());
    }
    QStringList words = cleanName(given).split(u' ', Qt::SkipEmptyParts);
    if (words.size() >= 2 && isPatronymic(words.last()))
        p.name2 = words.takeLast();
    QStringList first;
    if (!n.prefix.isEmpty())
        first << cleanName(n.prefix);
    first << words.join(u' ');
    first << cleanName(suffix);
    first.removeAll(QString());
    p.name1 = first.join(u' ');
    p.surname = cleanName(surname);
    p.nick = cleanName(nick);
    return p;
}

QString fold(const QString &s)
{
    return s.toCaseFolded();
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
        m_error = u"В файле %1 персон; база вмещает не более %2"_s.arg(model.individuals.size()).arg(MaxPersons);
        return Status::TooManyPersons;
    }
    return write(model, outPath);
}

GedcomImporter::Status GedcomImporter::write(const GedcomModel &model, const QString &outPath)
{
    GedcomImportReport &rep = m_report;
    const auto &people = model.individuals;
    const auto &families = model.families;
    rep.persons = int(people.size());
    rep.families = int(families.size());
    rep.noteRecords = int(model.notes.size());

    QHash<QString, int> personIndex, familyIndex;
    for (int i = 0; i < int(people.size()); ++i)
        if (!people[size_t(i)].xref.isEmpty() && !personIndex.contains(people[size_t(i)].xref))
            personIndex.insert(people[size_t(i)].xref, i);
    for (int i = 0; i < int(families.size()); ++i)
        if (!families[size_t(i)].xref.isEmpty() && !familyIndex.contains(families[size_t(i)].xref))
            familyIndex.insert(families[size_t(i)].xref, i);

    int examples = 0;
    auto example = [&](const QString &text) {
        if (examples < MaxExamples)
            rep.warnings << text;
        else if (examples == MaxExamples)
            rep.warnings << u"(дальнейшие расхождения связей только подсчитаны)"_s;
        ++examples;
    };
    auto missing = [&](int line, const QString &from, const QString &pointer) {
        rep.warnings << u"строка %1: %2 ссылается на отсутствующую запись %3"_s.arg(line).arg(from, pointer);
    };

    // Partners and children of each family: the family's own lines, completed by the persons'.
    struct Family
    {
        int husband = -1, wife = -1;
        std::vector<int> children;
    };
    std::vector<Family> fam(families.size());
    std::vector<std::vector<int>> listedAsChild(people.size()); // families naming the person in CHIL
    for (size_t f = 0; f < families.size(); ++f) {
        const GedcomFamily &g = families[f];
        auto partner = [&](const QString &x) {
            if (x.isEmpty())
                return -1;
            const int p = personIndex.value(x, -1);
            if (p < 0)
                missing(g.line, g.xref, x);
            return p;
        };
        fam[f].husband = partner(g.husband);
        fam[f].wife = partner(g.wife);
        for (const QString &c : g.children) {
            const int p = personIndex.value(c, -1);
            if (p < 0) {
                missing(g.line, g.xref, c);
                ++rep.unwrittenLinks[u"ребёнок - отсутствующая запись"_s];
                continue;
            }
            if (std::find(fam[f].children.begin(), fam[f].children.end(), p) != fam[f].children.end())
                continue;
            fam[f].children.push_back(p);
            listedAsChild[size_t(p)].push_back(int(f));
        }
    }
    // The persons' side.
    struct Candidate
    {
        int family;
        QString pedigree;
    };
    std::vector<std::vector<Candidate>> childOf(people.size());
    for (size_t p = 0; p < people.size(); ++p) {
        const GedcomIndividual &g = people[p];
        for (const GedcomChildLink &link : g.childOf) {
            const int f = familyIndex.value(link.family, -1);
            if (f < 0) {
                missing(link.line, g.xref, link.family);
                ++rep.unwrittenLinks[u"семья - отсутствующая запись"_s];
                continue;
            }
            if (std::any_of(childOf[p].begin(), childOf[p].end(), [&](const Candidate &c) { return c.family == f; }))
                continue;
            childOf[p].push_back({f, link.pedigree});
            auto &kids = fam[size_t(f)].children;
            if (std::find(kids.begin(), kids.end(), int(p)) == kids.end()) {
                kids.push_back(int(p));
                ++rep.oneSidedLinks;
                example(u"строка %1: %2 указывает FAMC %3, а семья не называет его ребёнком; связь взята"_s
                            .arg(link.line).arg(g.xref, link.family));
            }
        }
        for (const int f : listedAsChild[p]) {
            if (std::none_of(childOf[p].begin(), childOf[p].end(), [&](const Candidate &c) { return c.family == f; })) {
                childOf[p].push_back({f, QString()});
                ++rep.oneSidedLinks;
                example(u"строка %1: семья %2 называет ребёнком %3 без FAMC; связь взята"_s
                            .arg(families[size_t(f)].line).arg(families[size_t(f)].xref, g.xref));
            }
        }
        for (const QString &x : g.spouseOf) {
            const int f = familyIndex.value(x, -1);
            if (f < 0) {
                missing(g.line, g.xref, x);
                continue;
            }
            Family &family = fam[size_t(f)];
            if (family.husband == int(p) || family.wife == int(p))
                continue;
            const bool female = g.sex == u"F"_s;
            const bool male = g.sex == u"M"_s;
            int *side = nullptr;
            if (family.husband < 0 && !female && (male || family.wife >= 0))
                side = &family.husband;
            else if (family.wife < 0 && !male)
                side = &family.wife;
            else if (family.husband < 0 && !female)
                side = &family.husband;
            if (side) {
                *side = int(p);
                ++rep.oneSidedLinks;
                example(u"%1 указывает FAMS %2, а семья не называет его супругом; связь взята"_s.arg(g.xref, x));
            } else {
                rep.warnings << u"%1 указывает FAMS %2, но в семье нет свободного места супруга; связь не записана"_s
                                    .arg(g.xref, x);
            }
        }
    }
    // Partners named by the family only.
    for (size_t f = 0; f < families.size(); ++f) {
        for (const int p : {fam[f].husband, fam[f].wife}) {
            if (p >= 0 && !people[size_t(p)].spouseOf.contains(families[f].xref)) {
                ++rep.oneSidedLinks;
                example(u"семья %1 называет супругом %2 без FAMS; связь взята"_s.arg(families[f].xref, people[size_t(p)].xref));
            }
        }
    }

    // Parents of each person.
    std::vector<int> father(people.size(), -1), mother(people.size(), -1);
    const QString noParents = u"в семье нет родителей (дети остаются только братьями и сёстрами)"_s;
    const QString notBirth = u"только не кровные семьи (PEDI adopted, foster ...)"_s;
    for (size_t p = 0; p < people.size(); ++p) {
        const auto &cands = childOf[p];
        if (cands.empty())
            continue;
        auto isBirth = [](const Candidate &c) { return c.pedigree.isEmpty() || c.pedigree == u"BIRTH"_s; };
        auto hasParent = [&](const Candidate &c) { return fam[size_t(c.family)].husband >= 0 || fam[size_t(c.family)].wife >= 0; };
        int chosen = -1;
        for (size_t i = 0; i < cands.size() && chosen < 0; ++i)
            if (isBirth(cands[i]) && hasParent(cands[i]))
                chosen = int(i);
        for (size_t i = 0; i < cands.size() && chosen < 0; ++i)
            if (isBirth(cands[i]))
                chosen = int(i);
        if (chosen < 0) {
            ++rep.unwrittenLinks[notBirth];
        } else {
            const Family &f = fam[size_t(cands[size_t(chosen)].family)];
            if (f.husband < 0 && f.wife < 0)
                ++rep.unwrittenLinks[noParents];
            if (f.husband >= 0 && f.husband != int(p)) {
                father[p] = f.husband;
                ++rep.fatherLinks;
            }
            if (f.wife >= 0 && f.wife != int(p)) {
                mother[p] = f.wife;
                ++rep.motherLinks;
            }
        }
        for (size_t i = 0; i < cands.size(); ++i) {
            if (int(i) == chosen)
                continue;
            ++rep.otherFamilies;
            const QString pedi = cands[i].pedigree.isEmpty() ? QString() : u" (PEDI %1)"_s.arg(cands[i].pedigree.toLower());
            rep.warnings << u"%1: семья %2%3 не записана как родители%4"_s.arg(
                people[p].xref, families[size_t(cands[i].family)].xref, pedi,
                chosen >= 0 ? u", родители из семьи %1"_s.arg(families[size_t(cands[size_t(chosen)].family)].xref) : QString());
        }
    }

    // Names and dynasties.
    std::vector<PersonName> names(people.size());
    QHash<QString, QString> surnameSpelling; // folded -> first spelling
    for (size_t p = 0; p < people.size(); ++p) {
        names[p] = personName(people[p].name);
        rep.otherNames += people[p].otherNames;
        const QString s = names[p].surname.left(64);
        if (!s.isEmpty() && !surnameSpelling.contains(fold(s)))
            surnameSpelling.insert(fold(s), s);
    }
    QStringList dynastyKeys = surnameSpelling.keys();
    std::sort(dynastyKeys.begin(), dynastyKeys.end());
    QHash<QString, int> dynastyCode;
    constexpr int MaxShortCode = std::numeric_limits<qint16>::max();
    for (const QString &k : dynastyKeys) {
        if (dynastyCode.size() >= MaxShortCode) {
            rep.warnings << u"фамилий больше %1: остальные персоны без династии"_s.arg(MaxShortCode);
            break;
        }
        dynastyCode.insert(k, int(dynastyCode.size()) + 1);
    }

    // Title kinds.
    TitleKinds kinds;
    for (const GedcomIndividual &g : people)
        for (const GedcomTitle &t : g.titles)
            kinds.add(t.text);
    kinds.finish();
    QStringList kindNames = kinds.kinds();
    if (kindNames.size() > MaxShortCode + 1) {
        rep.warnings << u"видов титулов больше %1: остальные не записаны"_s.arg(MaxShortCode);
        kindNames = kindNames.mid(0, MaxShortCode + 1);
    }
    rep.titleKinds = int(kindNames.size()) - 1;

    const QString tmpPath = outPath + u".part"_s;
    struct Cleanup
    {
        QString path;
        bool keep = false;
        ~Cleanup()
        {
            if (!keep)
                QFile::remove(path);
        }
    } cleanup{tmpPath};

    try {
        LineoFileBuilder builder(tmpPath);

        // Dates: parse, count, store.
        auto readDate = [&](const QString &text, int line, const QString &record, const QString &tag) -> std::optional<GedcomDate> {
            if (text.isEmpty())
                return std::nullopt;
            GedcomDate d = GedcomDate::parse(text);
            switch (d.form()) {
            case GedcomDate::Form::Empty:
                return std::nullopt;
            case GedcomDate::Form::Unreadable:
                ++rep.datesUnreadable;
                rep.unreadableDates.push_back({line, record, tag, text, d.error()});
                return std::nullopt;
            case GedcomDate::Form::Exact:
                ++rep.datesExact;
                break;
            case GedcomDate::Form::About:
            case GedcomDate::Form::Calculated:
            case GedcomDate::Form::Estimated:
            case GedcomDate::Form::Interpreted:
                ++rep.datesApproximate;
                break;
            default:
                ++rep.datesBounds;
            }
            return d;
        };
        // One point into one slot; false with the reason when not stored whole.
        auto putPoint = [&](TableRow &row, const Slot &slot, const GedcomDate::Point &pt, QString *why) {
            CalendarDate julian{pt.year, pt.month, pt.day}, gregorian = julian;
            if (pt.isFull()) {
                if (pt.calendar == GedcomDate::Calendar::Julian)
                    gregorian = JulianCalendar::toGregorian(julian);
                else
                    julian = JulianCalendar::fromGregorian(gregorian);
            }
            constexpr int Low = std::numeric_limits<qint16>::min(), High = std::numeric_limits<qint16>::max();
            if (julian.year < Low || julian.year > High || gregorian.year < Low || gregorian.year > High) {
                *why = u"год вне диапазона %1..%2"_s.arg(Low).arg(High);
                return false;
            }
            row.setInt(slot.year, julian.year);
            row.setInt(slot.grYear, gregorian.year);
            if (!pt.isFull())
                return true;
            const std::optional<QDate> jd = storedDate(julian), gd = storedDate(gregorian);
            if (storableDate(jd))
                row.setDate(slot.date, *jd);
            if (storableDate(gd))
                row.setDate(slot.grDate, *gd);
            if (!storableDate(jd) || !storableDate(gd)) {
                *why = u"дату нельзя хранить в файле Jet; записан год"_s;
                return false;
            }
            return true;
        };
        auto storeDate = [&](TableRow &row, const DateSlots &targets, const QString &text, int line,
                             const QString &record, const QString &tag,
                             const QString &noColumn = u"нет столбца для такой даты"_s) {
            const std::optional<GedcomDate> d = readDate(text, line, record, tag);
            if (!d)
                return;
            using F = GedcomDate::Form;
            const Slot *a = nullptr, *b = nullptr; // first point, second point
            switch (d->form()) {
            case F::Exact: case F::About: case F::Calculated: case F::Estimated: case F::Interpreted:
                a = &targets.exact;
                break;
            case F::Before: case F::To:
                a = &targets.before;
                break;
            case F::After: case F::From:
                a = &targets.after;
                break;
            case F::Between: case F::FromTo:
                a = &targets.after;
                b = &targets.before;
                break;
            default:
                break;
            }
            const bool anySlot = (a && a->exists()) || (b && b->exists());
            if (!anySlot) {
                rep.unstoredDates.push_back({line, record, tag, text, noColumn});
                return;
            }
            QString why;
            bool whole = true;
            if (a && a->exists())
                whole = putPoint(row, *a, d->first(), &why) && whole;
            if (b && b->exists())
                whole = putPoint(row, *b, d->second(), &why) && whole;
            if (!whole)
                rep.unstoredDates.push_back({line, record, tag, text, why});
        };

        TableRow person(builder, u"Names01"_s, rep);
        const int cId = person.column(u"Name_ID"_s), cFather = person.column(u"Father_ID"_s),
                  cMother = person.column(u"Mother_ID"_s), cName1 = person.column(u"Name1"_s),
                  cName2 = person.column(u"Name2"_s), cSurname = person.column(u"Surname"_s),
                  cNick = person.column(u"NickName"_s), cGeo = person.column(u"Geo_Name"_s),
                  cDyn = person.column(u"Dinasty"_s), cSex = person.column(u"Sex"_s),
                  cReason = person.column(u"Death_reason"_s), cDeathId = person.column(u"Death_ID"_s),
                  cZvanie = person.column(u"Zvanie"_s), cNoChildren = person.column(u"NoChildren"_s),
                  cFirst = person.column(u"First_In_Family"_s), cAddInfo = person.column(u"Pr_AddInfo"_s),
                  cFoto = person.column(u"Pr_Foto"_s), cPrD = person.column(u"PrD"_s);
        const DateSlots birthSlots{
            slotOf(person, u"Birth_Year"_s, u"Gr_Birth_Year"_s, u"Birth_Date"_s, u"Gr_Birth_Date"_s),
            slotOf(person, u"Birth_Before_Year"_s, u"Gr_Birth_Before_Year"_s, u"Birth_Before_Date"_s, u"Gr_Birth_Before_Date"_s),
            {}};
        const DateSlots deathSlots{
            slotOf(person, u"Death_Year"_s, u"Gr_Death_Year"_s, u"Death_Date"_s, u"Gr_Death_Date"_s),
            slotOf(person, u"Death_Before_Year"_s, u"Gr_Death_Before_Year"_s, u"Death_Before_Date"_s, u"Gr_Death_Before_Date"_s),
            slotOf(person, u"Last_Year"_s, u"Gr_Last_Year"_s, u"Last_Date"_s, u"Gr_Last_Date"_s)};
        const DateSlots noSlots;

        TableRow title(builder, u"Titles"_s, rep);
        const int tPerson = title.column(u"Name_ID"_s), tKind = title.column(u"Title_ID"_s), tFree = title.column(u"Title_Add"_s);
        TableRow birthPlace(builder, u"BirthPlace"_s, rep);
        const int bPerson = birthPlace.column(u"Name_ID"_s), bPlace = birthPlace.column(u"Pla\u0441e"_s);
        TableRow note(builder, u"Names_AddInfo"_s, rep);
        const int nPerson = note.column(u"Name_ID"_s), nText = note.column(u"Add_Info"_s);

        for (size_t p = 0; p < people.size(); ++p) {
            const GedcomIndividual &g = people[p];
            const PersonName &n = names[p];
            const qint64 id = qint64(p) + 1;
            const QString record = g.xref.isEmpty() ? u"INDI"_s : g.xref;
            person.setInt(cId, id);
            person.setInt(cFather, father[p] >= 0 ? father[p] + 1 : 0);
            person.setInt(cMother, mother[p] >= 0 ? mother[p] + 1 : 0);
            person.setText(cName1, n.name1);
            person.setText(cName2, n.name2);
            person.setText(cSurname, n.surname);
            person.setText(cNick, n.nick);
            person.setText(cGeo, g.residence);
            person.setInt(cDyn, n.surname.isEmpty() ? 0 : dynastyCode.value(fold(n.surname.left(64)), 0));
            person.setInt(cSex, g.sex == u"M"_s ? 1 : g.sex == u"F"_s ? 2 : 9);
            storeDate(person, birthSlots, g.birth.date, g.birth.dateLine, record, u"BIRT"_s);
            storeDate(person, deathSlots, g.death.date, g.death.dateLine, record, u"DEAT"_s);
            person.setText(cReason, g.death.cause);
            person.setInt(cDeathId, 0);
            person.setText(cZvanie, g.occupations.join(u"; "_s));
            person.set(cNoChildren, Value::fromBool(false));
            person.set(cFirst, Value::fromBool(false));
            person.setInt(cFoto, 0);
            person.set(cPrD, Value::fromBool(false));

            QStringList paragraphs;
            for (const QString &v : g.notes) {
                QString text = v;
                if (text.size() > 2 && text.startsWith(u'@') && text.endsWith(u'@')) {
                    const auto it = model.notes.constFind(text);
                    if (it == model.notes.cend()) {
                        rep.warnings << u"%1 ссылается на отсутствующее примечание %2"_s.arg(record, text);
                        continue;
                    }
                    text = *it;
                }
                // Blank lines around a note are an artefact of CONT right after an empty value.
                while (text.startsWith(u'\n'))
                    text.remove(0, 1);
                text = text.trimmed();
                if (!text.isEmpty())
                    paragraphs << text;
            }
            person.setInt(cAddInfo, paragraphs.isEmpty() ? 0 : 1);
            person.add();

            if (!paragraphs.isEmpty()) {
                note.setInt(nPerson, id);
                note.set(nText, Value::fromBytes(RtfWriter::fromParagraphs(paragraphs)));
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
                if (!t.date.isEmpty())
                    storeDate(title, noSlots, t.date, t.dateLine, record, u"TITL"_s, u"даты титулов не хранятся"_s);
                const TitleKinds::Split s = kinds.split(t.text);
                if (s.code <= 0 || s.code >= kindNames.size())
                    continue;
                title.setInt(tPerson, id);
                title.setInt(tKind, s.code);
                title.setText(tFree, s.free.isEmpty() ? t.place : s.free);
                title.add();
                ++rep.titles;
            }
        }

        TableRow spouse(builder, u"Spouses"_s, rep);
        const int sOwn = spouse.column(u"Own_ID"_s), sSpouse = spouse.column(u"Spouse_ID"_s),
                  sPlace = spouse.column(u"Place"_s), sMorg = spouse.column(u"Morg"_s), sDel = spouse.column(u"PrDel"_s);
        const DateSlots startSlots{slotOf(spouse, u"Start_Year"_s, u"Gr_Start_Year"_s, u"Start_Date"_s, u"Gr_Start_Date"_s), {}, {}};
        const DateSlots endSlots{slotOf(spouse, u"End_Year"_s, u"Gr_End_Year"_s, u"End_Date"_s, u"Gr_End_DAte"_s), {}, {}};
        for (size_t f = 0; f < families.size(); ++f) {
            const Family &family = fam[f];
            const GedcomFamily &g = families[f];
            const QString record = g.xref.isEmpty() ? u"FAM"_s : g.xref;
            if (family.husband < 0 || family.wife < 0) {
                ++(family.husband < 0 && family.wife < 0 ? rep.familiesWithoutPartners : rep.familiesWithOnePartner);
                // The dates are still read, so that the report lists what it could not read.
                const QString why = u"брак не записан: в семье нет пары супругов"_s;
                storeDate(spouse, noSlots, g.marriage.date, g.marriage.dateLine, record, u"MARR"_s, why);
                storeDate(spouse, noSlots, g.divorce.date, g.divorce.dateLine, record, u"DIV"_s, why);
                continue;
            }
            spouse.setInt(sOwn, family.husband + 1);
            spouse.setInt(sSpouse, family.wife + 1);
            storeDate(spouse, startSlots, g.marriage.date, g.marriage.dateLine, record, u"MARR"_s);
            spouse.setText(sPlace, g.marriage.place);
            storeDate(spouse, endSlots, g.divorce.date, g.divorce.dateLine, record, u"DIV"_s);
            spouse.set(sMorg, Value::fromBool(false));
            spouse.setInt(sDel, 0);
            spouse.add();
            ++rep.marriages;
        }

        // Classifiers.
        {
            TableRow titles(builder, u"ClassTitles"_s, rep);
            const int id = titles.column(u"CLASS_ID"_s), shortValue = titles.column(u"SHORT_VALU"_s),
                      longValue = titles.column(u"LONG_VALUE"_s);
            TableRow classes(builder, u"Classifiers"_s, rep);
            const int type = classes.column(u"Class_Type"_s), cid = classes.column(u"Class_ID"_s),
                      cShort = classes.column(u"Short_Value"_s), cLong = classes.column(u"Long_Value"_s);
            // Class type 4 in code order: its position is its code.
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
        }
        {
            TableRow dynasty(builder, u"Dynasty"_s, rep);
            const int id = dynasty.column(u"Class_ID"_s), shortValue = dynasty.column(u"Short_Value"_s),
                      longValue = dynasty.column(u"Long_Value"_s);
            dynasty.setInt(id, 0);
            dynasty.add();
            for (const QString &k : dynastyKeys) {
                const int code = dynastyCode.value(k, 0);
                if (code == 0)
                    continue;
                dynasty.setInt(id, code);
                dynasty.setText(shortValue, surnameSpelling.value(k));
                dynasty.setText(longValue, surnameSpelling.value(k));
                dynasty.add();
            }
            rep.dynasties = int(dynastyCode.size());
        }
        {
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

        QString error;
        if (!builder.finish(&error)) {
            m_error = u"Не удалось записать файл %1: %2"_s.arg(outPath, error);
            return Status::OutputFailed;
        }
    } catch (const std::exception &e) {
        m_error = u"Не удалось записать файл %1: %2"_s.arg(outPath, QString::fromLocal8Bit(e.what()));
        return Status::OutputFailed;
    }

    if (QFileInfo::exists(outPath) && !QFile::remove(outPath)) {
        m_error = u"Не удалось заменить файл %1"_s.arg(outPath);
        return Status::OutputFailed;
    }
    if (!QFile::rename(tmpPath, outPath)) {
        m_error = u"Не удалось записать файл %1"_s.arg(outPath);
        return Status::OutputFailed;
    }
    cleanup.keep = true;
    return Status::Ok;
}

} // namespace lineo::gedcom
