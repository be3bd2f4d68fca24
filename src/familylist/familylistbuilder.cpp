#include "familylistbuilder.h"

#include "db/dataset/dataset.h"
#include "db/person/lifedates.h"
#include "db/connection/lineodatabase.h"
#include "db/person/personcaption.h"

#include <QHash>

#include <array>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

const QString Crlf = u"\r\n"_s;

const QString SpouseSql = u"select n1.name1, n1.name2, n1.surname, n1.birth_year, n1.death_year,\r\n"
                          "n1.name_id, n1.nickname, n1.origin, n1.dinasty, n1.Birth_date, n1.Death_date,\r\n"
                          "n1.BIRTH_before_Date, n1.Birth_before_year, n1.Death_before_year,n1.Death_before_date,\r\n"
                          "s1.Start_Year, s1.End_Year, s1.Start_Date, s1.End_Date, s1.Place,\r\n"
                          "s1.Add_Info, s1.Morg, s1.Spouse_ID, s1.Own_ID, n1.PrD\r\n"
                          "FROM\r\n"
                          " names01 n1, spouses s1\r\n"
                          "WHERE\r\n"
                          " ((n1.Name_ID=s1.Own_ID)Or (n1.Name_ID=s1.Spouse_ID))\r\n"
                          "  AND\r\n"
                          " (((s1.Spouse_ID = :Spouse) OR (s1.own_ID = :Spouse))And(n1.Name_ID<>:Spouse))"_s;

const QString TitlesSql = u"select Title_ID, Title_Add from Titles where Name_ID = :Person"_s;

const QString ChildrenSql = u"select name1, birth_year, name_id, name2, surname, nickname,\r\n"
                            "father_id, mother_id, sex, Birth_Year, Death_Year,Birth_Date, Death_Date,\r\n"
                            "Birth_before_Date,Birth_before_Year, Death_before_Date,Death_before_Year\r\n"
                            "from names01\r\n"
                            "where (father_id = :Father) or (mother_id = :Mother)"_s;

// Caption and full life dates of the current row.
QString rowText(const Dataset &row)
{
    return personCaption(row) + u' ' + calculateLifeDatesFull(row);
}

QString link(qint64 code, const QString &text)
{
    return u"<a href="_s + QString::number(code) + u'>' + text;
}

struct Son
{
    int parent = 0;   // the running number of the father
    qint64 code = 0;
};

// The data sets of one build.
class Build
{
public:
    explicit Build(LineoDatabase *database)
        : m_names(database), m_parents(database), m_titles(database),
          m_spouses(database), m_children(database)
    {
    }

    bool start(qint64 code)
    {
        m_names.openTable(u"Names01"_s);
        if (!m_names.locate(u"Name_ID"_s, code))
            return false;
        m_parents.openTable(u"Names01"_s);
        // Title classes by code, the first row of a code winning.
        Dataset classTitles(m_names.database());
        classTitles.openTable(u"ClassTitles"_s);
        for (classTitles.first(); !classTitles.eof(); classTitles.next())
            if (!classTitles.isNull(u"CLASS_ID"_s) && !m_classTitles.contains(classTitles.asInteger(u"CLASS_ID"_s)))
                m_classTitles.insert(classTitles.asInteger(u"CLASS_ID"_s), classTitles.asText(u"SHORT_VALU"_s));
        m_titles.setSql(TitlesSql);
        m_spouses.setSql(SpouseSql);
        m_children.setSql(ChildrenSql);
        return true;
    }

    Dataset &names() { return m_names; }

    // The person text of the row for `code`. Every source row carries the same name and
    // life-date columns, so a text once made serves all later mentions: a listed man's father
    // is the man listed before, his mother that man's wife.
    const QString &personText(qint64 code, const Dataset &row)
    {
        auto it = m_texts.find(code);
        if (it == m_texts.end())
            it = m_texts.insert(code, rowText(row));
        return *it;
    }

    // The person text for a mention that is not expected to come again.
    QString passingText(qint64 code, const Dataset &row) const
    {
        const auto it = m_texts.constFind(code);
        return it != m_texts.cend() ? *it : rowText(row);
    }

    // The entry lines after a person's head; `names` stands on the person. His sons join
    // `sons` under `number`.
    void details(int number, std::vector<Son> &sons, QString &out)
    {
        const qint64 code = m_names.asInteger(u"Name_ID"_s);
        const bool man = m_names.asInteger(u"Sex"_s) == 1;
        static const std::array<std::pair<QString, QString>, 3> notes = {{
            {u"Death_Reason"_s, u" Причина смерти: "_s},
            {u"Geo_Name"_s, u" Территория владения или проживания: "_s},
            {u"Zvanie"_s, u" Звание: "_s},
        }};
        for (const auto &[column, label] : notes) {
            const QString text = m_names.asText(column);
            if (!text.isEmpty())
                out += label + text + u"<br>"_s + Crlf;
        }
        m_titles.close();
        m_titles.setParam(u"Person"_s, code);
        m_titles.open();
        if (!m_titles.isEmpty()) {
            out += u"Титулы:<br>"_s + Crlf;
            for (m_titles.first(); !m_titles.eof(); m_titles.next())
                out += classTitle() + u",  "_s + Crlf + m_titles.asText(u"Title_Add"_s) + u"<br>"_s + Crlf;
        }
        parent(m_names.asInteger(u"Father_ID"_s), u"Отец: "_s, out);
        parent(m_names.asInteger(u"Mother_ID"_s), u"Мать: "_s, out);

        m_spouses.close();
        m_spouses.setParam(u"Spouse"_s, code);
        m_spouses.open();
        const QString spouseLabel = man ? u"<LI> Жена: "_s : u"<LI> Муж: "_s;
        for (m_spouses.first(); !m_spouses.eof(); m_spouses.next())
            out += spouseLabel + link(m_spouses.asInteger(u"Name_ID"_s), personText(m_spouses.asInteger(u"Name_ID"_s), m_spouses)) + u"</a><br>"_s + Crlf;

        // The statement also matches the other parent's column against -1; a row counts only
        // when the person is the parent it was asked for.
        Dataset &children = m_children;
        children.close();
        children.setParam(u"Father"_s, man ? code : qint64(-1));
        children.setParam(u"Mother"_s, man ? qint64(-1) : code);
        children.open();
        const QString ownColumn = man ? u"Father_ID"_s : u"Mother_ID"_s;
        for (children.first(); !children.eof(); children.next()) {
            if (children.asInteger(ownColumn) != code)
                continue;
            const qint64 child = children.asInteger(u"Name_ID"_s);
            const bool son = children.asInteger(u"Sex"_s) == 1;
            if (son)
                sons.push_back({number, child});
            // A son is named again in his own entry, a daughter is not: her text is not kept.
            if (son)
                out += u"<LI> Сын : "_s + link(child, personText(child, children)) + u"</a><br>"_s + Crlf;
            else
                out += u"<LI> Дочь: "_s + link(child, passingText(child, children)) + u"</a><br>"_s + Crlf;
        }
    }

private:
    // The class of the current title row; empty when it has none or an unknown one.
    QString classTitle() const
    {
        return m_titles.isNull(u"Title_ID"_s) ? QString() : m_classTitles.value(m_titles.asInteger(u"Title_ID"_s));
    }

    void parent(qint64 code, const QString &label, QString &out)
    {
        if (code <= 0) {
            out += u"<LI>"_s + label + u"Неизвестно<br>"_s + Crlf;
            return;
        }
        auto it = m_texts.constFind(code);
        if (it == m_texts.cend() && m_parents.locate(u"Name_ID"_s, code))
            it = m_texts.insert(code, rowText(m_parents));
        if (it != m_texts.cend())
            out += u"<LI>"_s + label + link(code, *it) + u"</a><br>"_s + Crlf;
        else
            out += u"<LI>"_s + label + u"Неизвестно<br>"_s + Crlf;
    }

    Dataset m_names;
    Dataset m_parents;   // father and mother, so that `m_names` stays on the person
    Dataset m_titles;
    QHash<qint64, QString> m_classTitles;   // SHORT_VALU by CLASS_ID
    Dataset m_spouses;
    Dataset m_children;
    QHash<qint64, QString> m_texts;   // person texts by code
};

} // namespace

FamilyListBuilder::FamilyListBuilder(LineoDatabase *database) : m_database(database) {}

std::optional<QString> FamilyListBuilder::build(const FamilyListRequest &request) const
{
    Build b(m_database);
    if (!b.start(request.personCode))
        return std::nullopt;
    Dataset &names = b.names();

    QString out;
    out += u"<html>"_s + Crlf + u"<head>"_s + Crlf + u"<title>Родовая роспись</title>"_s + Crlf + u"</head>"_s + Crlf
           + u"<body>"_s + Crlf + u"<b>Поколение I  </b>    (Династия:  "_s + request.dynasty + u")<p>"_s + Crlf
           + u"<b> 1. "_s + link(request.personCode, request.caption + u' ' + calculateLifeDatesFull(names))
           + u"</a></b><br>"_s + Crlf;

    std::vector<Son> sons;
    b.details(1, sons, out);
    int counter = 1;
    for (int k = 2; !sons.empty() && k <= request.generations; ++k) {
        out += u"<p><b>Поколение "_s + roman(unsigned(k)) + u"</b><p>"_s + Crlf;
        std::vector<Son> next;
        for (const Son &son : sons) {
            if (son.code <= 0 || !names.locate(u"Name_ID"_s, son.code))
                continue;
            if (names.asBool(u"First_In_Family"_s))
                continue;
            const int number = ++counter;
            out += u"<b>"_s + QString::number(number) + u" - "_s + QString::number(son.parent) + u". "_s
                   + link(son.code, b.personText(son.code, names) + u' ') + u"</a></b><br>"_s + Crlf;
            b.details(number, next, out);
        }
        sons = std::move(next);
        if (m_progress)
            m_progress(int((qint64(k) * 200 + request.generations) / (qint64(request.generations) * 2)));
    }
    out += u"</body>"_s + Crlf + u"</html>"_s;
    return out;
}

QString FamilyListBuilder::roman(unsigned n)
{
    static const std::array<std::pair<unsigned, const char16_t *>, 13> table = {{
        {1, u"I"}, {4, u"IV"}, {5, u"V"}, {9, u"IX"}, {10, u"X"}, {40, u"XL"}, {50, u"L"},
        {90, u"XC"}, {100, u"C"}, {400, u"CD"}, {500, u"D"}, {900, u"CM"}, {1000, u"M"},
    }};
    QString result;
    size_t i = table.size() - 1;
    while (n > 0) {
        while (table[i].first > n)
            --i;
        result += QStringView(table[i].second);
        n -= table[i].first;
    }
    return result;
}

} // namespace lineo
