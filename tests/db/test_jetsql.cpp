// The Jet dialect over an SQLite copy laid out as the working copy lays out a person database.

#include "db/sql/jetsql.h"
#include "db/sql/sqlfunctions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QStringList>
#include <map>
#include <memory>

using namespace lineo;
using namespace Qt::StringLiterals;
using jet::ColumnType;

namespace {

struct ColumnSpec
{
    const char16_t *name;
    ColumnType type;
};

struct TableSpec
{
    const char16_t *name;
    std::vector<ColumnSpec> columns;
    std::vector<QVariantList> rows;
};

const char *declaredType(ColumnType t)
{
    switch (t) {
    case ColumnType::Bool: return "BOOLEAN";
    case ColumnType::DateTime: return "DATETIME";
    case ColumnType::Text: return "TEXT COLLATE JET";
    case ColumnType::Memo: return "LONGTEXT COLLATE JET";
    case ColumnType::Binary: return "VARBINARY";
    case ColumnType::Double: return "DOUBLE";
    default: return "INTEGER";
    }
}

const QVariant N; // null

double day(int y, int m, int d) { return jet::toJetDate(y, m, d); }

// Names01 rows are stored deliberately out of Name_ID order.
std::vector<TableSpec> personTables()
{
    const ColumnType L = ColumnType::Long, S = ColumnType::Short, T = ColumnType::Text, B = ColumnType::Bool,
                     D = ColumnType::DateTime;
    std::vector<TableSpec> t;
    t.push_back({u"Names01",
                 {{u"Name_ID", L}, {u"Father_ID", L}, {u"Mother_ID", L}, {u"Name1", T}, {u"Name2", T},
                  {u"Surname", T}, {u"NickName", T}, {u"Geo_Name", T}, {u"Origin", T}, {u"Dinasty", S},
                  {u"Sex", S}, {u"Birth_Year", S}, {u"Birth_Date", D}, {u"Death_Year", S}, {u"Death_reason", T},
                  {u"NoChildren", B}, {u"First_In_Family", B}, {u"Pr_AddInfo", S}, {u"Pr_Foto", L}, {u"PrD", B}},
                 {
                     {5, 1, 0, u"Святослав"_s, u"Игоревич"_s, u"Рюрикович"_s, u"Храбрый"_s, N, N, 1, 1, 942, day(2000, 1, 15), 972, u"убит"_s, 0, 0, 1, 0, 0},
                     {1, 0, N, u"Рюрик"_s, u""_s, u"рюрик"_s, N, N, u"варяг"_s, 1, 1, 830, N, 879, N, 0, -1, 0, 2, 0},
                     {2, 1, 0, u"Игорь"_s, u"Рюрикович"_s, u"Рюрикович"_s, u"Старый"_s, N, N, 1, 1, 878, N, 945, N, 0, 0, 0, 0, 0},
                     {4, 0, 0, u"Ольга"_s, u""_s, N, u"Святая"_s, N, N, 2, 2, 890, N, 969, N, 0, 0, 0, 0, -1},
                     {8, 1000001, N, u"Малуша"_s, u""_s, N, N, N, N, 3, 2, 940, N, N, N, 0, 0, 0, 0, 0},
                     {7, 0, 0, u"Евдокия"_s, u""_s, N, N, N, N, 3, 2, 940, N, N, N, 0, 0, 0, 0, 0},
                     {6, 5, 7, u"Ярополк"_s, u"Святославич"_s, u"Рюрикович"_s, N, N, N, 1, 1, 960, N, 980, N, -1, 0, 0, 0, 0},
                     {3, 5, 8, u"Владимир"_s, u"Святославич"_s, u"РЮРИКОВИЧ"_s, u"Красное Солнышко"_s, N, N, 1, 1, 960, N, 1015, N, 0, 0, 0, 0, 0},
                     {9, 3, N, u"Ефим"_s, u""_s, N, N, N, N, 1, 1, 990, N, N, N, 0, 0, 0, 0, 0},
                     {10, 3, N, u"Ёсиф"_s, u""_s, N, N, N, N, 1, 1, 991, N, N, N, 0, 0, 0, 0, 0},
                     {11, 3, N, u"анастасия"_s, u""_s, N, N, N, N, 1, 2, 992, N, N, N, 0, 0, 0, 0, 0},
                     {12, 2, 4, u"Глеб"_s, u"Игоревич"_s, u"Рюрикович"_s, N, N, N, 1, 1, 920, N, N, N, 0, 0, 0, 0, 0},
                 }});
    t.push_back({u"Dynasty",
                 {{u"Class_ID", S}, {u"Short_Value", T}, {u"Long_Value", T}},
                 {{2, u"Ольговичи"_s, N}, {1, u"Рюриковичи"_s, N}, {3, u"Прочие"_s, N}}});
    t.push_back({u"Spouses",
                 {{u"Own_ID", L}, {u"Spouse_ID", L}, {u"Place", T}, {u"Add_Info", T}, {u"Start_Date", D},
                  {u"Gr_Start_Date", D}, {u"End_Date", D}, {u"Gr_End_DAte", D}, {u"Start_Year", S},
                  {u"Gr_Start_Year", S}, {u"End_Year", S}, {u"Gr_End_Year", S}, {u"Morg", B}, {u"PrDel", S}},
                 {{2, 4, u"Киев"_s, N, N, N, N, day(1999, 12, 31), 903, 903, 945, 945, 0, 0},
                  {5, 7, N, N, N, N, N, N, 955, N, N, N, 0, 0},
                  {8, 5, N, N, N, N, N, N, 958, N, N, N, -1, 0}}});
    t.push_back({u"Events",
                 {{u"Event_ID", L}, {u"Name_ID_1", L}, {u"Event_Type", S}, {u"Start_Year", S}, {u"End_Year", S},
                  {u"Start_Date", D}, {u"End_Date", D}, {u"Add_Info", T}, {u"Place_ID", L}},
                 {{12, 2, 3, 912, 945, N, N, u"Киев"_s, 1},
                  {10, 5, 3, 945, 972, N, N, u"Киев"_s, 1},
                  {11, 5, 1, 942, N, N, N, N, N},
                  {13, 5, 3, 969, 972, N, N, u"Болгария"_s, 2}}});
    t.push_back({u"ClassEvents",
                 {{u"ID", S}, {u"Short_Value", T}, {u"Long_Value", T}},
                 {{3, u"Правление"_s, N}, {1, u"Рождение"_s, N}}});
    t.push_back({u"Classifiers",
                 {{u"Class_Type", S}, {u"Class_ID", S}, {u"Short_Value", T}, {u"Long_Value", T}},
                 {{4, 0, u"НЕ ОПРЕДЕЛЕН"_s, N}, {1, 5, u"прочее"_s, N}, {4, 1, u"Князь"_s, N}, {4, 2, u"Царь"_s, N}}});
    t.push_back({u"BirthPlace",
                 {{u"Name_ID", L}, {u"Pla\u0441e", T}, {u"Add_Info", T}},
                 {{5, u"Киев"_s, u"летопись"_s}}});
    t.push_back({u"Names_AddInfo",
                 {{u"Код", L}, {u"Name_ID", L}, {u"Add_Info", ColumnType::Binary}},
                 {{1, 5, QByteArray("{\\rtf1}")}}});
    t.push_back({u"Titles",
                 {{u"Name_ID", L}, {u"Title_ID", S}, {u"Title_Add", T}},
                 {{5, 1, u"Киевский"_s}, {3, 1, u"Киевский и Новгородский"_s}, {3, 2, u"всея Руси"_s}}});
    return t;
}

const char16_t *const foldIndexedNames01[] = {u"Surname", u"Name1", u"Name2", u"NickName", u"Origin",
                                              u"Death_reason", u"Geo_Name"};

struct DbCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};

class PersonDb
{
public:
    PersonDb()
    {
        sqlite3 *raw = nullptr;
        sqlite3_open(":memory:", &raw);
        m_db.reset(raw);
        QString error;
        if (!registerJetFunctions(raw, &error))
            ADD_FAILURE() << error.toStdString();
        for (const TableSpec &spec : personTables()) {
            SqlTable table;
            table.name = QString::fromUtf16(spec.name);
            QString ddl = u"CREATE TABLE \""_s + table.name + u"\" ("_s;
            for (size_t i = 0; i < spec.columns.size(); ++i) {
                SqlColumn c;
                c.name = QString::fromUtf16(spec.columns[i].name);
                c.type = spec.columns[i].type;
                if (table.name == u"Names01"_s)
                    for (const char16_t *f : foldIndexedNames01)
                        c.foldIndexed |= c.name == QString::fromUtf16(f);
                ddl += (i ? u", \""_s : u"\""_s) + c.name + u"\" "_s + QLatin1String(declaredType(c.type));
                table.columns.push_back(c);
            }
            exec(ddl + u')');
            for (const SqlColumn &c : table.columns) {
                if (c.foldIndexed)
                    exec(u"CREATE INDEX \"fold_"_s + c.name + u"\" ON \""_s + table.name + u"\"(jet_fold(\""_s + c.name + u"\"))"_s);
                if (c.type == ColumnType::Long && c.name.endsWith(u"ID"_s, Qt::CaseInsensitive))
                    exec(u"CREATE INDEX \"ix_"_s + table.name + c.name + u"\" ON \""_s + table.name + u"\"(\""_s + c.name + u"\")"_s);
            }
            for (const QVariantList &row : spec.rows) {
                QString ins = u"INSERT INTO \""_s + table.name + u"\" VALUES ("_s;
                for (qsizetype i = 0; i < row.size(); ++i)
                    ins += i ? u", ?"_s : u"?"_s;
                run(ins + u')', row);
            }
            table.rowCount = qint64(spec.rows.size());
            m_catalog.tables.push_back(std::move(table));
        }
    }

    sqlite3 *handle() const { return m_db.get(); }
    const SqlCatalog &catalog() const { return m_catalog; }

    void exec(const QString &sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(m_db.get(), sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << err;
            sqlite3_free(err);
        }
    }

    struct Result
    {
        QStringList names;
        QStringList rows; // columns joined by '|', NULL for null
        QString error;
    };

    // Runs SQLite text with positional values.
    Result run(const QString &sql, const QVariantList &values) { return run(sql.toUtf8(), values); }

    Result run(const QByteArray &sql, const QVariantList &values)
    {
        Result r;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db.get(), sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            r.error = QString::fromUtf8(sqlite3_errmsg(m_db.get()));
            return r;
        }
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            const int k = int(i) + 1;
            if (v.isNull())
                sqlite3_bind_null(st, k);
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(st, k, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(st, k, v.toDouble());
            else if (v.typeId() == QMetaType::QByteArray)
                sqlite3_bind_blob(st, k, v.toByteArray().constData(), int(v.toByteArray().size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_text(st, k, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            r.names << QString::fromUtf8(sqlite3_column_name(st, c));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_NULL: cells << u"NULL"_s; break;
                case SQLITE_INTEGER: cells << QString::number(sqlite3_column_int64(st, c)); break;
                case SQLITE_FLOAT: cells << QString::number(sqlite3_column_double(st, c), 'g', 15); break;
                default: cells << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
                }
            }
            r.rows << cells.join(u'|');
        }
        if (rc != SQLITE_DONE)
            r.error = QString::fromUtf8(sqlite3_errmsg(m_db.get()));
        sqlite3_finalize(st);
        return r;
    }

    // Translates a Jet statement and runs it, binding every occurrence of a name.
    Result jet(const QString &jetSql, const std::map<QString, QVariant> &params = {}, TranslatedSql *out = nullptr)
    {
        auto valueOf = [&](const QString &name) {
            const auto it = params.find(name);
            return it == params.end() ? QVariant() : it->second;
        };
        std::vector<QString> names;
        TranslatedSql t;
        try {
            // The probe sees the values by occurrence; a first pass learns the names.
            names = JetSql::parameterOccurrences(jetSql);
            t = JetSql::translate(jetSql, m_catalog, [&](int k) { return valueOf(names[size_t(k)]); });
        } catch (const SqlError &e) {
            Result r;
            r.error = e.message();
            return r;
        }
        QVariantList values;
        for (const QString &n : t.occurrences)
            values << valueOf(n);
        if (out)
            *out = t;
        Result r = run(t.sql, values);
        if (!r.error.isEmpty())
            r.error += u" [SQL: "_s + QString::fromUtf8(t.sql) + u']';
        return r;
    }

private:
    std::unique_ptr<sqlite3, DbCloser> m_db;
    SqlCatalog m_catalog;
};

struct QueryCase
{
    const char *what;
    QString jet;
    std::map<QString, QVariant> params;
    QStringList rows;
    QStringList names = {}; // checked when given
};

const QString siblings = u"select n1.name1, n1.nickname, n1.birth_year, n1.death_year, n1.name_id, \n"
                         "n1.name2, n1.surname, n1.PrD\nfrom names01 n1, names01 n2\nwhere\n"
                         "(n2.name_id = :name_id) and (n1.name_id <> :name_id) and\n"
                         "( ((n2.father_id > 0) and (n1.father_id = n2.father_id))\nor\n"
                         "((n2.mother_id > 0) and (n1.mother_id = n2.mother_id)) )"_s;

const QString spouses = u"select n1.name1, n1.name2, n1.surname, n1.birth_year, n1.death_year,\n"
                        "n1.name_id, n1.nickname, n1.origin, n1.dinasty,\n"
                        "s1.Start_Year, s1.End_Year, s1.Start_Date, s1.End_Date, s1.Place,\n"
                        "s1.Add_Info, s1.Morg, s1.Spouse_ID, s1.Own_ID, n1.PrD\nFROM\n names01 n1, spouses s1\nWHERE\n"
                        " ((n1.Name_ID=s1.Own_ID)Or (n1.Name_ID=s1.Spouse_ID))\n  AND\n"
                        " (((s1.Spouse_ID = :Spouse) OR (s1.own_ID = :Spouse))And(n1.Name_ID<>:Spouse))"_s;

const QString events = u"SELECT \n  e.start_year,\n  e.end_year,\n  e.name_id_1,\n  e.Event_Type,\n"
                       "  ClassEvents.Short_Value,\n  ClassEvents.ID,\n  e.Start_Date,\n  e.End_Date,\n"
                       "  e.Add_Info,\n e.Event_ID, e.Place_ID\nFROM\n Events e\n"
                       " INNER JOIN ClassEvents ON (e.Event_Type=ClassEvents.ID)\nWHERE\n  (e.name_id_1 = :id)\n"
                       "ORDER BY\n  e.Event_Type"_s;

QString cousinBlock(const char *id, const char *father, const char *mother, const char *link)
{
    return u"select n2.name1, n2.name2, n2.surname, n2.nickname, n2.birth_year, n2.death_year, n2.name_id, n2.PrD\n"
           "from names01 n1, names01 n2\n"_s
        + u"where (n1.name_id <> :%1) and ((n1.father_id = :%2) or (n1.mother_id = :%3))\n"_s.arg(
               QLatin1String(id), QLatin1String(father), QLatin1String(mother))
        + u"      and (n2.%1 = n1.name_id)"_s.arg(QLatin1String(link));
}

const QString cousins = cousinBlock("id", "father", "mother", "father_id") + u"\nunion\n"_s
    + cousinBlock("id", "father", "mother", "mother_id") + u"\nunion\n"_s
    + cousinBlock("idm", "fatherm", "motherm", "father_id") + u"\nunion\n"_s
    + cousinBlock("idm", "fatherm", "motherm", "mother_id");

const QString searchBase =
    u"SELECT Names01.Name_ID, Names01.Surname, Names01.Name1, Names01.Name2, Names01.Nickname, Names01.Origin, "
    "Dynasty.Short_Value, Names01.Birth_year, Names01.Death_year, Names01.Dinasty, Names01.sex, Names01.PrD "
    "FROM Names01, Dynasty WHERE (Names01.dinasty = Dynasty.Class_ID) "_s;

std::vector<QueryCase> queryCases()
{
    return {
        {"person by code", u"Select * from Names01 Where Name_ID=:HN_ID"_s, {{u"HN_ID"_s, 4}},
         {u"4|0|0|Ольга||NULL|Святая|NULL|NULL|2|2|890|NULL|969|NULL|0|0|0|0|-1"_s}},
        {"lower-case names, repeated parameter, comma join in stored order", siblings, {{u"name_id"_s, 3}},
         {u"Ярополк|NULL|960|980|6|Святославич|Рюрикович|0"_s}},
        {"siblings by father", siblings, {{u"name_id"_s, 5}},
         {u"Игорь|Старый|878|945|2|Рюрикович|Рюрикович|0"_s}},
        {"spouses: Or( And( without blanks, rows in the stored order of names01 first", spouses,
         {{u"Spouse"_s, 5}},
         {u"Малуша||NULL|940|NULL|8|NULL|NULL|3|958|NULL|NULL|NULL|NULL|NULL|-1|5|8|0"_s,
          u"Евдокия||NULL|940|NULL|7|NULL|NULL|3|955|NULL|NULL|NULL|NULL|NULL|0|7|5|0"_s}},
        {"children", u"select name1, birth_year, name_id\nfrom names01\nwhere (father_id = :Father) or (mother_id = :Mother)"_s,
         {{u"Father"_s, 3}, {u"Mother"_s, -1}},
         {u"Ефим|990|9"_s, u"Ёсиф|991|10"_s, u"анастасия|992|11"_s}},
        {"INNER JOIN with ORDER BY: one type keeps the stored order", events, {{u"id"_s, 5}},
         {u"942|NULL|5|1|Рождение|1|NULL|NULL|NULL|11|NULL"_s, u"945|972|5|3|Правление|3|NULL|NULL|Киев|10|1"_s,
          u"969|972|5|3|Правление|3|NULL|NULL|Болгария|13|2"_s}},
        {"INNER JOIN without ORDER BY: first table's stored order",
         u"SELECT Names01.Name_ID, Names01.Father_ID, Names01.Name1,  Names01.Name2, Names01.Surname, Names01.NickName, "
         "Events.Place_ID, Events.Start_Year,Events.End_Year, Events.Start_Date, Events.End_Date FROM Events  INNER JOIN "
         "Names01 ON (Events.Name_ID_1=Names01.Name_ID) WHERE (Events.Event_Type = 3) AND (Events.Place_ID = 1)"_s,
         {},
         {u"2|1|Игорь|Рюрикович|Рюрикович|Старый|1|912|945|NULL|NULL"_s,
          u"5|1|Святослав|Игоревич|Рюрикович|Храбрый|1|945|972|NULL|NULL"_s}},
        {"four-block union of cousins, twelve parameters", cousins,
         {{u"id"_s, 5}, {u"father"_s, 1}, {u"mother"_s, -1}, {u"idm"_s, 7}, {u"fatherm"_s, -1}, {u"motherm"_s, -1}},
         {u"Глеб|Игоревич|Рюрикович|NULL|920|NULL|12|0"_s}},
        {"union removes duplicates and sorts by the result columns",
         u"select Name1, Name_ID from Names01 where Name_ID in (6, 2) union select Name1, Name_ID from Names01 "
         "where Name_ID = 2 union select Name1, Name_ID from Names01 where Name_ID = 10"_s,
         {},
         {u"Ёсиф|10"_s, u"Игорь|2"_s, u"Ярополк|6"_s}},
        {"union all keeps the parts in sequence, each in stored order",
         u"select Name1 from Names01 where Name_ID in (6, 5) union all select Name1 from Names01 where Name_ID = 1 "
         "union all select Name1 from Names01 where Name_ID = 6"_s,
         {},
         {u"Святослав"_s, u"Ярополк"_s, u"Рюрик"_s, u"Ярополк"_s},
         {u"Name1"_s}},
        {"signs before a number in ORDER BY are a value, not a position",
         u"select Name_ID from Names01 where Name_ID < 3 order by - - 9, false, Name_ID desc"_s, {}, {u"2"_s, u"1"_s}},
        {"aggregate in a subquery of WHERE", u"select Name1 from Names01 where Name_ID = (select max(Name_ID) from Names01)"_s,
         {}, {u"Глеб"_s}},
        {"union all of parts without FROM", u"select 3 union all select :n union all select distinct 'а'"_s,
         {{u"n"_s, 4}}, {u"3"_s, u"4"_s, u"а"_s}},
        {"union all of grouped and distinct parts",
         u"select Sex, count(*) from Names01 group by Sex union all select distinct Dinasty, 0 from Names01 where Dinasty > 1"_s,
         {}, {u"1|8"_s, u"2|4"_s, u"2|0"_s, u"3|0"_s}, {u"Sex"_s, u"Expr1000"_s}},
        {"union all with ORDER BY keeps part order among ties",
         u"select Name1, Sex from Names01 where Name_ID in (3, 4) union all select Name1, 2 from Names01 where Name_ID = 1 "
         "order by Sex desc"_s,
         {}, {u"Ольга|2"_s, u"Рюрик|2"_s, u"Владимир|1"_s}},
        {"ORDER BY text: Russian order, Ё with Е, case ignored",
         u"select Name1 from Names01 order by Name1"_s, {},
         {u"анастасия"_s, u"Владимир"_s, u"Глеб"_s, u"Евдокия"_s, u"Ёсиф"_s, u"Ефим"_s, u"Игорь"_s, u"Малуша"_s,
          u"Ольга"_s, u"Рюрик"_s, u"Святослав"_s, u"Ярополк"_s}},
        {"ORDER BY a text expression uses the same order",
         u"select Name1 & '' from Names01 where Dinasty = 1 and Name_ID > 8 order by Name1 & '' desc"_s, {},
         {u"Ефим"_s, u"Ёсиф"_s, u"Глеб"_s, u"анастасия"_s}},
        {"text = is case-insensitive", u"select Name_ID from Names01 where Surname = \"РЮРИКОВИЧ\""_s, {},
         {u"5"_s, u"2"_s, u"6"_s, u"3"_s, u"12"_s}},
        {"text = with a parameter", u"select name_id from names01 where surname = :s"_s, {{u"s"_s, u"Рюрик"_s}},
         {u"1"_s}},
        {"true on a yes/no column", u"select Name_ID from Names01 where Names01.First_In_Family = true"_s, {},
         {u"1"_s}},
        {"not( ) and false", u"select Name_ID from Names01 where not(Names01.NoChildren = false) or (PrD = TRUE)"_s, {},
         {u"4"_s, u"6"_s}},
        {"yes/no words", u"select Own_ID from Spouses where Morg = yes"_s, {}, {u"8"_s}},
        {"single person search criterion",
         u"select Name_ID from Names01 where (Names01.First_In_Family = false and (Names01.father_id = 0 or "
         "Names01.father_id is null or Names01.father_id > 1000000)) "_s,
         {},
         {u"4"_s, u"8"_s, u"7"_s}},
        {"children without second parent, Is Null",
         u"Select n.Name1, n.Father_ID, n.Mother_ID From names01 n Where n.Father_ID = 3 AND ((n.Mother_ID<1) Or "
         "(n.Mother_ID>1000000) Or (n.Mother_ID Is Null))"_s,
         {},
         {u"Ефим|3|NULL"_s, u"Ёсиф|3|NULL"_s, u"анастасия|3|NULL"_s}},
        {"names in any case, canonical result names",
         u"SELECT NAME1, names01.SURNAME, [nickname] FROM NAMES01 WHERE NAME_id = 2"_s, {},
         {u"Игорь|Рюрикович|Старый"_s},
         {u"Name1"_s, u"Surname"_s, u"NickName"_s}},
        {"mixed-case column Gr_End_DAte", u"select gr_end_date from spouses where own_id = 2"_s, {},
         {QString::number(day(1999, 12, 31), 'g', 15)}, {u"Gr_End_DAte"_s}},
        {"Cyrillic с in Plaсe", u"select Pla\u0441e, Add_Info from BirthPlace where Name_ID = 5"_s, {},
         {u"Киев|летопись"_s}, {u"Pla\u0441e"_s, u"Add_Info"_s}},
        {"Cyrillic с in brackets, upper case", u"select [PLA\u0421E] from birthplace"_s, {}, {u"Киев"_s},
         {u"Pla\u0441e"_s}},
        {"Cyrillic column Код", u"select код, Name_ID from Names_AddInfo"_s, {}, {u"1|5"_s}, {u"Код"_s, u"Name_ID"_s}},
        {"notes by parameter", u"Select Name_ID, Add_Info from Names_AddInfo Where Name_ID=:N_ID"_s, {{u"N_ID"_s, 5}},
         {u"5|{\\rtf1}"_s}},
        {"Count, named as Jet names it", u"Select Count(Name_ID)  From Names01"_s, {}, {u"12"_s}, {u"Expr1000"_s}},
        {"Count skips nulls", u"select count(Mother_ID), count(*) from Names01"_s, {}, {u"7|12"_s},
         {u"Expr1000"_s, u"Expr1001"_s}},
        {"max", u"Select max(Name_ID) from Names01"_s, {}, {u"12"_s}, {u"Expr1000"_s}},
        {"Expr names in select-list order, aliases kept",
         u"select Name1 & \" \" & Name2, Name_ID, Birth_Year + 1, Sex as [Пол] from Names01 where Name_ID = 2"_s, {},
         {u"Игорь Рюрикович|2|879|1"_s}, {u"Expr1000"_s, u"Name_ID"_s, u"Expr1001"_s, u"Пол"_s}},
        {"& treats null as empty", u"select NickName & \"!\", Surname & NickName from Names01 where Name_ID = 8"_s, {},
         {u"!|NULL"_s}},
        {"title list, stored order", u"Select * from Classifiers  where class_type = 4"_s, {},
         {u"4|0|НЕ ОПРЕДЕЛЕН|NULL"_s, u"4|1|Князь|NULL"_s, u"4|2|Царь|NULL"_s}},
        {"whole table in stored order", u"Select * from Dynasty"_s, {},
         {u"2|Ольговичи|NULL"_s, u"1|Рюриковичи|NULL"_s, u"3|Прочие|NULL"_s}},
        {"prefix LIKE with a parameter",
         searchBase + u"and (Names01.Surname LIKE :Surname) "_s, {{u"Surname"_s, u"рюр*"_s}},
         {u"5|Рюрикович|Святослав|Игоревич|Храбрый|NULL|Рюриковичи|942|972|1|1|0"_s,
          u"1|рюрик|Рюрик||NULL|варяг|Рюриковичи|830|879|1|1|0"_s,
          u"2|Рюрикович|Игорь|Рюрикович|Старый|NULL|Рюриковичи|878|945|1|1|0"_s,
          u"6|Рюрикович|Ярополк|Святославич|NULL|NULL|Рюриковичи|960|980|1|1|0"_s,
          u"3|РЮРИКОВИЧ|Владимир|Святославич|Красное Солнышко|NULL|Рюриковичи|960|1015|1|1|0"_s,
          u"12|Рюрикович|Глеб|Игоревич|NULL|NULL|Рюриковичи|920|NULL|1|1|0"_s}},
        {"prefix LIKE with a literal and a wildcard inside",
         u"select Name_ID from Names01 where Name1 like \"Я*лк\" or NickName like 'КРАС* сол*'"_s, {},
         {u"6"_s, u"3"_s}},
        {"LIKE anywhere on a title, several criteria",
         QString(searchBase).replace(u"FROM Names01, Dynasty"_s, u"FROM Names01, Dynasty, Titles "_s)
             + u"and (Names01.Dinasty = 1) and (Names01.Sex = 1) and (Names01.Name_id = Titles.Name_id and "
               "Titles.Title_id = 1 and Titles.Title_add LIKE :Title) "_s,
         {{u"Title"_s, u"*НОВГОРОД*"_s}},
         {u"3|РЮРИКОВИЧ|Владимир|Святославич|Красное Солнышко|NULL|Рюриковичи|960|1015|1|1|0"_s}},
        {"NOT LIKE and a bracket pattern", u"select Name_ID from Names01 where Name1 not like '[а-и]*' and Sex = 2"_s,
         {}, {u"4"_s, u"8"_s}},
        {"date literal", u"select Name_ID from Names01 where Birth_Date = #1/15/2000# or Birth_Date = #2000-01-16#"_s,
         {}, {u"5"_s}},
        {"date parameter comparison", u"select Name_ID from Names01 where (Names01.Birth_date > :Start_Date)"_s,
         {{u"Start_Date"_s, day(1990, 1, 1)}}, {u"5"_s}},
        {"GROUP BY orders by its keys",
         u"select Dinasty, count(*) as n from Names01 group by Dinasty"_s, {},
         {u"1|9"_s, u"2|1"_s, u"3|2"_s}},
        {"DISTINCT is case-insensitive and sorted",
         u"select distinct Surname from Names01 where not (Surname is null) and Surname <> 'рюрик'"_s, {},
         {u"Рюрикович"_s}},
        {"TOP n in stored order", u"select top 2 Name_ID from Names01"_s, {}, {u"5"_s, u"1"_s}},
        {"TOP n with ORDER BY keeps the rows tied with the n-th",
         u"select top 5 Name_ID, Birth_Year from Names01 order by Birth_Year"_s, {},
         {u"1|830"_s, u"2|878"_s, u"4|890"_s, u"12|920"_s, u"8|940"_s, u"7|940"_s}},
        {"TOP ties on every key, in stored order", u"select top 2 Name_ID from Names01 where Sex = 1 order by Dinasty desc"_s,
         {}, {u"5"_s, u"1"_s, u"2"_s, u"6"_s, u"3"_s, u"9"_s, u"10"_s, u"12"_s}},
        {"TOP with ORDER BY an alias", u"select top 3 Name1 & '' as n from Names01 order by Birth_Year desc"_s, {},
         {u"анастасия"_s, u"Ёсиф"_s, u"Ефим"_s}},
        {"TOP in each part of UNION ALL",
         u"select top 2 Name_ID from Names01 union all select top 1 Name_ID from Names01 where Sex = 2"_s, {},
         {u"5"_s, u"1"_s, u"4"_s}},
        {"TOP in a part of UNION", u"select top 2 Name1 from Names01 union select top 1 Name1 from Names01 where Sex = 2 order by 1"_s,
         {}, {u"Ольга"_s, u"Рюрик"_s, u"Святослав"_s}},
        {"TOP with ties in a part of a union",
         u"(select top 2 Name_ID from Names01 where Birth_Year < 950 order by Birth_Year desc) union all "
         "select 100 from Names01 where Name_ID = 1"_s,
         {}, {u"5"_s, u"8"_s, u"7"_s, u"100"_s}},
        {"TOP with ties in a subquery",
         u"select Name1 from Names01 where Name_ID in (select top 2 Name_ID from Names01 where Sex = 2 order by Birth_Year)"_s,
         {}, {u"Ольга"_s, u"Малуша"_s, u"Евдокия"_s}},
        {"comparisons as values are -1/0",
         u"select Name_ID = 1, Name_ID from Names01 where Name_ID < 3 order by Name_ID"_s, {},
         {u"-1|1"_s, u"0|2"_s}},
        {"Jet functions",
         u"select IIf(Sex = 1, \"м\", \"ж\"), Nz(Name2, \"-\"), Len(Name1), UCase(Name1), LCase(NickName), Mid(Name1, 2, 2), "
         "Left(Name1, 2), Right(Name1, 2), Trim(\"  x \"), Year(Birth_Date), Nz(Origin) & \"|\" from Names01 where Name_ID = 4 or Name_ID = 5"_s,
         {},
         {u"м|Игоревич|9|СВЯТОСЛАВ|храбрый|вя|Св|ав|x|2000||"_s, u"ж||5|ОЛЬГА|святая|ль|Ол|га|x|NULL||"_s}},
        {"arithmetic as Jet computes it", u"select 7 / 2, 7 \\ 2, 7 mod 3, 2 ^ 3, -Birth_Year, --1, -true from Names01 where Name_ID = 1"_s,
         {}, {u"3.5|3|1|8|-830|1|1"_s}},
        {"IN and BETWEEN", u"select Name_ID from Names01 where Name_ID in (1, 3) or Birth_Year between 989 and 990"_s, {},
         {u"1"_s, u"3"_s, u"9"_s}},
        {"subquery with IN", u"select Name1 from Names01 where Name_ID in (select Own_ID from Spouses where Morg = true)"_s,
         {}, {u"Малуша"_s}},
        {"EXISTS, correlated",
         u"select n.Name1 from Names01 n where exists (select * from Spouses s where s.Own_ID = n.Name_ID)"_s, {},
         {u"Святослав"_s, u"Игорь"_s, u"Малуша"_s}},
        {"alias and table names in any case", u"select N1.Name1 from NAMES01 n1 where n1.Name_ID = 1"_s, {},
         {u"Рюрик"_s}},
        {"two columns of one name", u"select n1.Name1, n2.Name1 from Names01 n1 INNER JOIN Names01 n2 ON n1.Father_ID = n2.Name_ID where n1.Name_ID = 2"_s,
         {}, {u"Игорь|Рюрик"_s}, {u"n1.Name1"_s, u"n2.Name1"_s}},
        {"a plain column named as an alias is told apart",
         u"select n1.Name1, n1.Name1 & '' as NAME1, n1.Name_ID from Names01 n1 where n1.Name_ID = 2"_s,
         {}, {u"Игорь|Игорь|2"_s}, {u"n1.Name1"_s, u"NAME1"_s, u"Name_ID"_s}},
        {"ORDER BY positions of the select list",
         u"select Name_ID, Name1 & '' from Names01 where Name_ID in (9, 10, 11) order by 2 desc, 1"_s, {},
         {u"9|Ефим"_s, u"10|Ёсиф"_s, u"11|анастасия"_s}},
        {"ORDER BY DESC with an alias", u"select Name_ID as k from Names01 where Name_ID < 4 order by k desc"_s, {},
         {u"3"_s, u"2"_s, u"1"_s}},
        {"text comparison of expressions is case-insensitive",
         u"select Name_ID from Names01 where Name1 & '' = 'игорь' or :p = 'ОЛЬГА' and Name_ID = 4"_s,
         {{u"p"_s, u"ольга"_s}}, {u"2"_s, u"4"_s}},
        {"LEFT JOIN keeps unmatched rows",
         u"select d.Short_Value, n.Name1 from Dynasty d LEFT JOIN Names01 n ON (n.Dinasty = d.Class_ID and n.Sex = 2)"_s,
         {}, {u"Ольговичи|Ольга"_s, u"Рюриковичи|анастасия"_s, u"Прочие|Малуша"_s, u"Прочие|Евдокия"_s}},
        {"parenthesized joins as Access writes them",
         u"SELECT Names01.Name1, Dynasty.Short_Value, Titles.Title_Add FROM (Names01 INNER JOIN Dynasty ON "
         "Names01.Dinasty = Dynasty.Class_ID) INNER JOIN Titles ON Titles.Name_ID = Names01.Name_ID"_s,
         {}, {u"Святослав|Рюриковичи|Киевский"_s, u"Владимир|Рюриковичи|Киевский и Новгородский"_s,
              u"Владимир|Рюриковичи|всея Руси"_s}},
        {"join nested on the right",
         u"SELECT d.Short_Value, n.Name1, t.Title_Add FROM Dynasty d LEFT JOIN (Names01 n INNER JOIN Titles t ON "
         "t.Name_ID = n.Name_ID and t.Title_ID = 2) ON n.Dinasty = d.Class_ID"_s,
         {}, {u"Ольговичи|NULL|NULL"_s, u"Рюриковичи|Владимир|всея Руси"_s, u"Прочие|NULL|NULL"_s}},
        {"GROUP BY with HAVING and ORDER BY an aggregate",
         u"select Sex, count(*), min(Name1), max(Birth_Year) from Names01 group by Sex having count(*) > 1 order by count(*) desc"_s,
         {}, {u"1|8|Владимир|991"_s, u"2|4|анастасия|992"_s}},
        {"GROUP BY a text column is case-insensitive",
         u"select Surname, count(*) from Names01 where Surname is not null group by Surname"_s,
         {}, {u"рюрик|1"_s, u"Рюрикович|5"_s}},
        {"text + text joins", u"select Name1 + ' ' + Name2 from Names01 where Name_ID = 2"_s, {}, {u"Игорь Рюрикович"_s}},
    };
}

class JetSqlQuery : public ::testing::TestWithParam<QueryCase>
{
};

TEST_P(JetSqlQuery, GivesJetAnswer)
{
    const QueryCase &c = GetParam();
    PersonDb db;
    const PersonDb::Result r = db.jet(c.jet, c.params);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.rows, c.rows) << r.rows.join(u"\n"_s).toStdString();
    if (!c.names.isEmpty()) {
        EXPECT_EQ(r.names, c.names) << r.names.join(u", "_s).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Statements, JetSqlQuery, ::testing::ValuesIn(queryCases()),
                         [](const ::testing::TestParamInfo<QueryCase> &info) { return "case" + std::to_string(info.index); });

struct ErrorCase
{
    QString jet;
    QString mentions; // the message names the culprit
};

class JetSqlError : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(JetSqlError, IsReadable)
{
    PersonDb db;
    const ErrorCase &c = GetParam();
    try {
        const TranslatedSql t = JetSql::translate(c.jet, db.catalog());
        FAIL() << "translated: " << t.sql.toStdString();
    } catch (const SqlError &e) {
        EXPECT_TRUE(e.message().contains(c.mentions)) << e.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statements, JetSqlError,
    ::testing::Values(ErrorCase{u"select Place from BirthPlace"_s, u"«Place»"_s},
                      ErrorCase{u"select b.Place from BirthPlace b"_s, u"«Place»"_s},
                      ErrorCase{u"select * from Names02"_s, u"«Names02»"_s},
                      ErrorCase{u"select Foo(Name1) from Names01"_s, u"«Foo»"_s},
                      ErrorCase{u"select Name_ID from Names01, Titles"_s, u"неоднозначно"_s},
                      ErrorCase{u"select x.Name1 from Names01 n"_s, u"«x»"_s},
                      ErrorCase{u"select Name1 from Names01 where"_s, u"закончился"_s},
                      ErrorCase{u"select Name1 from Names01 where Name1 = \"abc"_s, u"Незакрытая строка"_s},
                      ErrorCase{u"select Name1 from Names01 where Name1 = 'a"_s + QChar(0) + u"b'"_s, u"кодом 0"_s},
                      ErrorCase{u"select Name1 from Names01 where Name_ID = = 1"_s, u"около «= 1»"_s},
                      ErrorCase{u"select Name1 from Names01 where Birth_Date = #13/45/2000#"_s, u"Неверная дата"_s},
                      ErrorCase{u"select Name1 from Names01 union select Name1, Name2 from Names01"_s, u"UNION"_s},
                      ErrorCase{u"select Name1, Name2 from Names01 order by 3"_s, u"ORDER BY"_s},
                      ErrorCase{u"select Sex, count(*) from Names01 group by 1"_s, u"GROUP BY"_s},
                      ErrorCase{u"select Name1 from Names01 where Sex = 1 or min(Name_ID) > 0"_s, u"В WHERE не допускается агрегатная"_s},
                      ErrorCase{u"select Sex from Names01 group by Sex, count(*)"_s, u"В GROUP BY не допускается агрегатная"_s},
                      ErrorCase{u"select Name1 from Names01 where Name_ID = \u0E53"_s, u"Недопустимый символ «\u0E53»"_s},
                      ErrorCase{u"select Name1 from Names01 where Name_ID = 1e\u0E53"_s, u"около"_s},
                      ErrorCase{u"select Name1 from Names01 where Birth_Date = #2/30/2020#"_s, u"#2/30/2020#"_s},
                      ErrorCase{u"select Name1 from Names01 where Birth_Date = #2021-02-29#"_s, u"#2021-02-29#"_s},
                      ErrorCase{u"select Name1 from Names01 where Birth_Date = #4/31/2000 10:00#"_s, u"Неверная дата"_s},
                      ErrorCase{u"select Name1 from Names01 where Birth_Date = #1/1/2000 10:-5#"_s, u"Неверная дата"_s},
                      ErrorCase{u"select "_s + QString(5000, u'(') + u'1' + QString(5000, u')') + u" from Names01"_s,
                                u"слишком сложен"_s},
                      ErrorCase{u"select "_s + QString(60000, u'-') + u"1 from Names01"_s, u"слишком сложен"_s},
                      ErrorCase{u"select Name1 from Names01 where "_s + u"not "_s.repeated(60000) + u"Sex = 1"_s,
                                u"слишком сложен"_s},
                      ErrorCase{u"select 1"_s + u" + 1"_s.repeated(60000) + u" from Names01"_s, u"слишком сложен"_s},
                      ErrorCase{u"select Name1 from Names01 where Name_ID in "_s
                                    + u"(select Name_ID from Names01 where Name_ID in "_s.repeated(300) + u"(1)"_s
                                    + QString(300, u')'),
                                u"слишком сложен"_s},
                      ErrorCase{u"select Name1"_s + u" & Name1"_s.repeated(127) + u" from Names01"_s, u"слишком сложен"_s},
                      ErrorCase{u"select &HFFFFFFFFFFFFFFFFFFFF from Names01"_s, u"Переполнение: число &HFFFFFFFFFFFFFFFFFFFF"_s},
                      ErrorCase{u"select &H8000000000000000 from Names01"_s, u"Переполнение"_s}));

// Jet's conversions and integer operators stop with an overflow outside their type's range; the
// largest values inside it still work.
TEST(JetSql, NumbersOutsideTheirTypeOverflow)
{
    PersonDb db;
    for (const char16_t *expr : {u"CInt(40000)", u"CInt(1e300)", u"CInt(-32768.6)", u"CLng(2147483648)", u"CLng(-1e300)",
                                 u"3000000000 \\ 2", u"3000000000 mod 7"}) {
        const PersonDb::Result r = db.jet(u"select "_s + QStringView(expr) + u" from Names01 where Name_ID = 1"_s);
        EXPECT_TRUE(r.error.startsWith(u"Переполнение"_s)) << QStringView(expr).toString().toStdString() << ": "
                                                            << r.error.toStdString() << r.rows.join(u',').toStdString();
    }
    const PersonDb::Result r = db.jet(u"select CInt(32767.4), CInt(-32768), CLng(40000), CLng(-2147483648.4), "
                                      u"40000 \\ 3, 40000 mod 7, &H7FFFFFFFFFFFFFFF, Name1"_s + u" & Name1"_s.repeated(126)
                                      + u" = Name1 from Names01 where Name_ID = 1"_s);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.rows, QStringList{u"32767|-32768|40000|-2147483648|13333|2|9223372036854775807|0"_s});
}

// Deep but reasonable statements still translate and run (SQLite's own parser stack takes
// about 50 nested unary minus signs).
TEST(JetSql, NestingBelowTheLimitRuns)
{
    PersonDb db;
    for (const QString &sql : QStringList{u"select "_s + QString(90, u'(') + u"Name_ID"_s + QString(90, u')')
                                   + u" from Names01 where Name_ID = 1"_s,
                               u"select "_s + u"- "_s.repeated(40) + u"Name_ID from Names01 where Name_ID = 1"_s,
                               u"select Name_ID"_s + u" + 0"_s.repeated(90) + u" from Names01 where Name_ID = 1"_s}) {
        const PersonDb::Result r = db.jet(sql);
        EXPECT_TRUE(r.error.isEmpty()) << r.error.left(200).toStdString();
        EXPECT_EQ(r.rows.size(), 1);
    }
}

TEST(JetSql, ValidDatesAndTimesAreAccepted)
{
    PersonDb db;
    const PersonDb::Result r = db.jet(u"select #2/29/2000#, #2000-12-31 23:59:59#, #12:30 PM#, #1/31/99# from Names01 where Name_ID = 1"_s);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const double noon30 = (12 * 60 + 30) / 1440.0;
    EXPECT_EQ(r.rows, QStringList{u"%1|%2|%3|%4"_s.arg(day(2000, 2, 29)).arg(QString::number(day(2000, 12, 31) + 86399 / 86400.0, 'g', 15))
                                      .arg(QString::number(noon30, 'g', 15)).arg(day(1999, 1, 31))});
}

TEST(JetSql, DivisionByZeroIsAnError)
{
    PersonDb db;
    for (const char16_t *expr : {u"1 / 0", u"8 \\ 0", u"8 \\ 0.4", u"7 mod 0", u"Name_ID / (Name_ID - 1)", u"1 / '0'"}) {
        const PersonDb::Result r = db.jet(u"select "_s + QStringView(expr) + u" from Names01 where Name_ID = 1"_s);
        EXPECT_TRUE(r.error.startsWith(u"Деление на ноль"_s)) << QStringView(expr).toString().toStdString() << ": " << r.error.toStdString()
                                                               << r.rows.join(u',').toStdString();
    }
    // A null divisor still gives null; other divisors divide.
    const PersonDb::Result r = db.jet(u"select 1 / Null, 7 \\ Null, 7 mod Null, 9 / 2, 9 \\ 2, 9 mod 4 from Names01 where Name_ID = 1"_s);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.rows, QStringList{u"NULL|NULL|NULL|4.5|4|1"_s});
}

TEST(JetSql, ParameterOccurrencesAreNumberedInOrder)
{
    PersonDb db;
    const TranslatedSql t = JetSql::translate(spouses, db.catalog());
    EXPECT_EQ(t.occurrences, (std::vector<QString>{u"Spouse"_s, u"Spouse"_s, u"Spouse"_s}));
    EXPECT_TRUE(t.sql.contains("?1") && t.sql.contains("?2") && t.sql.contains("?3")) << t.sql.toStdString();
    EXPECT_EQ(JetSql::parameterOccurrences(spouses), t.occurrences);
    const TranslatedSql c = JetSql::translate(cousins, db.catalog());
    EXPECT_EQ(JetSql::parameterOccurrences(cousins), c.occurrences);
    ASSERT_EQ(c.occurrences.size(), 12u);
    EXPECT_EQ(c.occurrences[0], u"id"_s);
    EXPECT_EQ(c.occurrences[5], u"mother"_s);
    EXPECT_EQ(c.occurrences[6], u"idm"_s);
    EXPECT_EQ(c.occurrences[11], u"motherm"_s);
}

QString queryPlan(PersonDb &db, const TranslatedSql &t)
{
    QVariantList values;
    for (size_t i = 0; i < t.occurrences.size(); ++i)
        values << u"рюр*"_s;
    const PersonDb::Result r = db.run("EXPLAIN QUERY PLAN " + t.sql, values);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    return r.rows.join(u'\n');
}

TEST(JetSql, PrefixLikeOnSurnameUsesTheFoldIndex)
{
    PersonDb db;
    const QString byParam = searchBase + u"and (Names01.Surname LIKE :Surname) "_s;
    const TranslatedSql withProbe = JetSql::translate(byParam, db.catalog(), [](int) { return QVariant(u"Рюр*"_s); });
    const QString plan = queryPlan(db, withProbe);
    EXPECT_TRUE(plan.contains(u"fold_Surname"_s)) << plan.toStdString();
    EXPECT_FALSE(plan.contains(u"SCAN Names01"_s)) << plan.toStdString();

    const TranslatedSql literal = JetSql::translate(u"select Name_ID from Names01 where Surname like 'Рюр*'"_s, db.catalog());
    const QString literalPlan = queryPlan(db, literal);
    EXPECT_TRUE(literalPlan.contains(u"fold_Surname"_s)) << literalPlan.toStdString();
    EXPECT_FALSE(literalPlan.contains(u"SCAN Names01"_s)) << literalPlan.toStdString();

    // A pattern that starts with a wildcard has no range to search.
    const TranslatedSql anywhere = JetSql::translate(byParam, db.catalog(), [](int) { return QVariant(u"*ич"_s); });
    EXPECT_FALSE(anywhere.sql.contains("jet_prefix_lo")) << anywhere.sql.toStdString();
}

// The working copy's indexes on code and link columns, and statistics as its sampled ANALYZE
// leaves them on a big file with few dynasties: a million persons in fifty dynasties, where the
// sample of the Dinasty index sees a single value and puts the rows per dynasty at 2001.
void useBigFileStatistics(PersonDb &db)
{
    struct Stat
    {
        const char16_t *table, *column, *stat; // column null: the stat is on the fold index named
        const char16_t *index = nullptr;
    };
    const Stat stats[] = {
        {u"Names01", u"Name_ID", u"1000000 1"},       {u"Names01", u"Father_ID", u"1000000 2001"},
        {u"Names01", u"Mother_ID", u"1000000 6"},     {u"Names01", u"Dinasty", u"1000000 2001"},
        {u"Names01", nullptr, u"1000000 2001", u"fold_Surname"},
        {u"Names01", nullptr, u"1000000 2001", u"fold_Name2"},
        {u"Names01", nullptr, u"1000000 2001", u"fold_Name1"},
        {u"Names01", nullptr, u"1000000 1001", u"fold_NickName"},
        {u"Names01", nullptr, u"1000000 2001", u"fold_Origin"},
        {u"Names01", nullptr, u"1000000 2001", u"fold_Death_reason"},
        {u"Names01", nullptr, u"1000000 2001", u"fold_Geo_Name"},
        {u"Dynasty", u"Class_ID", u"50 1"},           {u"Spouses", u"Own_ID", u"450000 2"},
        {u"Spouses", u"Spouse_ID", u"450000 1"},      {u"Titles", u"Name_ID", u"330000 2"},
        {u"Titles", u"Title_ID", u"330000 2001"},     {u"Events", u"Event_ID", u"520000 1"},
        {u"Events", u"Name_ID_1", u"520000 2"},       {u"Events", u"Event_Type", u"520000 2001"},
        {u"Events", u"Place_ID", u"520000 667"},      {u"ClassEvents", u"ID", u"10 1"},
        {u"Names_AddInfo", u"Name_ID", u"58000 1"},   {u"BirthPlace", u"Name_ID", u"220000 1"},
        {u"Classifiers", u"Class_Type", u"53 14"},
    };
    for (const Stat &st : stats)
        if (st.column)
            db.exec(u"CREATE INDEX IF NOT EXISTS \"ix_%1%2\" ON \"%1\"(\"%2\")"_s.arg(QStringView(st.table), QStringView(st.column)));
    db.exec(u"ANALYZE"_s);
    db.exec(u"DELETE FROM sqlite_stat1"_s);
    for (const Stat &st : stats) {
        const QString index = st.index ? QString::fromUtf16(st.index) : u"ix_"_s + QStringView(st.table) + QStringView(st.column);
        db.exec(u"INSERT INTO sqlite_stat1 VALUES ('%1', '%2', '%3')"_s.arg(QStringView(st.table), index, QStringView(st.stat)));
    }
    db.exec(u"ANALYZE sqlite_schema"_s); // the planner rereads the statistics
}

QString planOf(PersonDb &db, const QByteArray &sql, const QVariantList &values)
{
    const PersonDb::Result r = db.run("EXPLAIN QUERY PLAN " + sql, values);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    QStringList lines;
    for (const QString &row : r.rows)
        lines << row.section(u'|', 3); // the detail column
    return lines.join(u'\n');
}

struct PlanCase
{
    const char *what;
    QString jet;
    std::map<QString, QVariant> params;
    bool fixedOrder;        // the comma join is written as CROSS JOIN
    QString firstStep;      // the plan's first line
    QStringList steps = {}; // further lines the plan holds
    QStringList never = {}; // texts the plan must not hold
};

const QString titleSearch = QString(searchBase).replace(u"FROM Names01, Dynasty"_s, u"FROM Names01, Dynasty, Titles "_s)
    + u"and (Names01.Name_id = Titles.Name_id and Titles.Title_id = 2) "_s;

std::vector<PlanCase> planCases()
{
    const QString noSort = u"TEMP B-TREE"_s;
    return {
        {"all persons: Names01 in stored order, dynasty by its code", searchBase, {}, true, u"SCAN Names01"_s,
         {u"SEARCH Dynasty USING INDEX ix_DynastyClass_ID (Class_ID=?)"_s}, {noSort, u"SCAN Dynasty"_s}},
        {"surname prefix: the fold index, then the dynasty", searchBase + u"and (Names01.Surname LIKE :Surname) "_s,
         {{u"Surname"_s, u"рюр*"_s}}, true, u"SEARCH Names01 USING INDEX fold_Surname (<expr>>? AND <expr><?)"_s,
         {u"SEARCH Dynasty USING INDEX ix_DynastyClass_ID (Class_ID=?)"_s}, {u"SCAN"_s}},
        {"given-name prefix, е for ё: the fold index", searchBase + u"and (Names01.Name1 LIKE :Name1) "_s,
         {{u"Name1"_s, u"Ес*"_s}}, true, u"SEARCH Names01 USING INDEX fold_Name1 (<expr>>? AND <expr><?)"_s,
         {u"SEARCH Dynasty USING INDEX ix_DynastyClass_ID (Class_ID=?)"_s}, {u"SCAN"_s}},
        {"a name in its other forms: the fold index for each",
         searchBase + u"and (Names01.Name1 LIKE :Name1 or Names01.Name1 LIKE :Form1 or Names01.Name1 LIKE :Form1Word) "_s,
         {{u"Name1"_s, u"Ефим*"_s}, {u"Form1"_s, u"Иосиф"_s}, {u"Form1Word"_s, u"Иосиф *"_s}}, true, u"MULTI-INDEX OR"_s,
         {u"SEARCH Names01 USING INDEX fold_Name1 (<expr>>? AND <expr><?)"_s,
          u"SEARCH Dynasty USING INDEX ix_DynastyClass_ID (Class_ID=?)"_s},
         {u"SCAN"_s}},
        {"siblings: the person first", siblings, {{u"name_id"_s, 3}}, false,
         u"SEARCH n2 USING INDEX ix_Names01Name_ID (Name_ID=?)"_s,
         {u"SEARCH n1 USING INDEX ix_Names01Father_ID (Father_ID=?)"_s, u"SEARCH n1 USING INDEX ix_Names01Mother_ID (Mother_ID=?)"_s},
         {u"SCAN"_s}},
        {"spouses: the marriages first", spouses, {{u"Spouse"_s, 5}}, false, u"MULTI-INDEX OR"_s,
         {u"SEARCH s1 USING INDEX ix_SpousesSpouse_ID (Spouse_ID=?)"_s, u"SEARCH s1 USING INDEX ix_SpousesOwn_ID (Own_ID=?)"_s,
          u"SEARCH n1 USING INDEX ix_Names01Name_ID (Name_ID=?)"_s},
         {u"SCAN"_s}},
        {"title kind: the titles first", titleSearch, {}, false, u"SEARCH Titles USING INDEX ix_TitlesTitle_ID (Title_ID=?)"_s,
         {u"SEARCH Names01 USING INDEX ix_Names01Name_ID (Name_ID=?)"_s, u"SEARCH Dynasty USING INDEX ix_DynastyClass_ID (Class_ID=?)"_s},
         {u"SCAN Names01"_s}},
        {"children", u"select name1, birth_year, name_id\nfrom names01\nwhere (father_id = :Father) or (mother_id = :Mother)"_s,
         {{u"Father"_s, 3}, {u"Mother"_s, -1}}, false, u"MULTI-INDEX OR"_s,
         {u"SEARCH Names01 USING INDEX ix_Names01Father_ID (Father_ID=?)"_s}, {u"SCAN Names01"_s}},
        {"cousins: each part from the parents", cousins,
         {{u"id"_s, 5}, {u"father"_s, 1}, {u"mother"_s, -1}, {u"idm"_s, 7}, {u"fatherm"_s, -1}, {u"motherm"_s, -1}}, false,
         u"CO-ROUTINE (subquery-4)"_s, {u"SEARCH n1 USING INDEX ix_Names01Father_ID (Father_ID=?)"_s, u"SEARCH n2 USING INDEX ix_Names01Mother_ID (Mother_ID=?)"_s},
         {u"SCAN n1"_s, u"SCAN n2"_s}},
    };
}

class JetSqlPlan : public ::testing::TestWithParam<PlanCase>
{
};

// On a big file the search over all persons reads Names01 in stored order with no sort; the
// statements whose filters sit on a later table keep their index lookups; rows are the same as
// with SQLite's own join order.
TEST_P(JetSqlPlan, UsesTheIndexesOfABigFile)
{
    const PlanCase &c = GetParam();
    PersonDb db;
    useBigFileStatistics(db);
    const std::vector<QString> names = JetSql::parameterOccurrences(c.jet);
    auto valueOf = [&](const QString &name) {
        const auto it = c.params.find(name);
        return it == c.params.end() ? QVariant() : it->second;
    };
    const TranslatedSql t = JetSql::translate(c.jet, db.catalog(), [&](int k) { return valueOf(names[size_t(k)]); });
    QVariantList values;
    for (const QString &n : t.occurrences)
        values << valueOf(n);
    EXPECT_EQ(t.sql.contains(" CROSS JOIN "), c.fixedOrder) << t.sql.toStdString();

    const QString plan = planOf(db, t.sql, values);
    EXPECT_EQ(plan.section(u'\n', 0, 0).toStdString(), c.firstStep.toStdString()) << plan.toStdString();
    for (const QString &step : c.steps)
        EXPECT_TRUE(plan.split(u'\n').contains(step)) << step.toStdString() << " in\n" << plan.toStdString();
    for (const QString &text : c.never)
        EXPECT_FALSE(plan.contains(text)) << text.toStdString() << " in\n" << plan.toStdString();

    QByteArray free = t.sql;
    free.replace(" CROSS JOIN ", ", ");
    const PersonDb::Result fixed = db.run(t.sql, values);
    const PersonDb::Result own = db.run(free, values);
    ASSERT_TRUE(fixed.error.isEmpty() && own.error.isEmpty()) << fixed.error.toStdString() << own.error.toStdString();
    EXPECT_FALSE(fixed.rows.isEmpty());
    EXPECT_EQ(fixed.rows, own.rows);
    if (c.fixedOrder && c.what == planCases().front().what) {
        // What the fixed order prevents: left to itself, SQLite starts from the small table and
        // sorts every person afterwards.
        const QString ownPlan = planOf(db, free, values);
        EXPECT_TRUE(ownPlan.startsWith(u"SCAN Dynasty"_s) && ownPlan.contains(u"TEMP B-TREE"_s)) << ownPlan.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Statements, JetSqlPlan, ::testing::ValuesIn(planCases()),
                         [](const ::testing::TestParamInfo<PlanCase> &info) { return "case" + std::to_string(info.index); });

// The join order is fixed only for a plain comma join that needs nothing but the stored order
// and whose filters are on the first table.
TEST(JetSql, JoinOrderIsFixedOnlyWhereTheFirstTableDrives)
{
    PersonDb db;
    const struct
    {
        QString jet;
        bool fixed;
    } cases[] = {
        {searchBase, true},
        {searchBase + u"and (Names01.Dinasty = 1) and ((Names01.Sex = 1) or (Dynasty.Short_Value = 'x'))"_s, true},
        {u"select top 3 n.Name1, d.Short_Value from Names01 n, Dynasty d where n.Dinasty = d.Class_ID"_s, true},
        {u"select n.Name1, d.Short_Value from Names01 n, Dynasty d where n.Dinasty = d.Class_ID and :p = 1"_s, true},
        {u"select n.Name1, d.Short_Value from Names01 n, Dynasty d"_s, true},
        {searchBase + u"and (Dynasty.Short_Value = 'Рюриковичи')"_s, false},
        {searchBase + u"and ((Dynasty.Class_ID = 1) and (Names01.Sex = 1))"_s, false},
        {searchBase + u"order by Names01.Name1"_s, false},
        {u"select distinct Dynasty.Short_Value from Names01, Dynasty where Names01.Dinasty = Dynasty.Class_ID"_s, false},
        {u"select Dynasty.Short_Value, count(*) from Names01, Dynasty where Names01.Dinasty = Dynasty.Class_ID group by Dynasty.Short_Value"_s, false},
        {u"select count(*) from Names01, Dynasty where Names01.Dinasty = Dynasty.Class_ID"_s, false},
        {searchBase + u"and Names01.Name_ID in (select Own_ID from Spouses)"_s, false},
        {searchBase + u"union select Names01.Name_ID, Names01.Surname, Names01.Name1, Names01.Name2, Names01.Nickname, Names01.Origin, "
                      "Dynasty.Short_Value, Names01.Birth_year, Names01.Death_year, Names01.Dinasty, Names01.sex, Names01.PrD "
                      "FROM Names01, Dynasty WHERE (Names01.dinasty = Dynasty.Class_ID)"_s,
         false},
        {u"select n.Name1, t.Title_Add from (Names01 n INNER JOIN Titles t ON t.Name_ID = n.Name_ID), Dynasty d where n.Dinasty = d.Class_ID"_s,
         false},
        {u"select Name1 from Names01 where Name_ID in (select n.Father_ID from Names01 n, Dynasty d where n.Dinasty = d.Class_ID)"_s, false},
    };
    for (const auto &c : cases) {
        const TranslatedSql t = JetSql::translate(c.jet, db.catalog());
        EXPECT_EQ(t.sql.contains(" CROSS JOIN "), c.fixed) << c.jet.toStdString() << "\n" << t.sql.toStdString();
        QVariantList values;
        for (size_t k = 0; k < t.occurrences.size(); ++k)
            values << 1;
        const PersonDb::Result r = db.run(t.sql, values);
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString() << "\n" << t.sql.toStdString();
    }
}

TEST(JetSql, PrefixFormStaysExactWhenRebound)
{
    // Translated for a prefix, then bound to a pattern with a leading wildcard: same rows as plain LIKE.
    PersonDb db;
    const QString jet = u"select Name_ID from Names01 where Surname like :s"_s;
    const TranslatedSql t = JetSql::translate(jet, db.catalog(), [](int) { return QVariant(u"Рюр*"_s); });
    ASSERT_TRUE(t.sql.contains("jet_prefix_lo")) << t.sql.toStdString();
    for (const QString &p : {u"*ович"_s, u"р?р*"_s, u"РЮРИК"_s, u"[р]*"_s, u"*"_s}) {
        const PersonDb::Result fast = db.run(t.sql, {p});
        const PersonDb::Result plain = db.run(u"select Name_ID from Names01 where jet_like(?1, Surname) order by rowid"_s, {p});
        EXPECT_EQ(fast.rows, plain.rows) << p.toStdString();
    }
}

} // namespace

namespace {

// Readers tell dates and yes/no values by the declared type of a result column.
TEST(JetSql, ResultColumnsKeepDeclaredTypes)
{
    PersonDb db;
    const QString statements[] = {
        u"select Birth_Date, n.NoChildren from Names01 n"_s,
        u"select distinct Birth_Date, NoChildren from Names01"_s,
        u"select Birth_Date, NoChildren from Names01 union select Start_Date, Morg from Spouses"_s,
        u"select Birth_Date, NoChildren from Names01 union all select Start_Date, Morg from Spouses"_s,
    };
    for (const QString &jet : statements) {
        const TranslatedSql t = JetSql::translate(jet, db.catalog());
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.handle(), t.sql.constData(), -1, &st, nullptr), SQLITE_OK) << t.sql.toStdString();
        const char *d0 = sqlite3_column_decltype(st, 0);
        const char *d1 = sqlite3_column_decltype(st, 1);
        EXPECT_STREQ(d0 ? d0 : "", "DATETIME") << jet.toStdString();
        EXPECT_STREQ(d1 ? d1 : "", "BOOLEAN") << jet.toStdString();
        sqlite3_finalize(st);
    }
}

} // namespace
