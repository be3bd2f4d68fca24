// libFuzzer harness of the Jet dialect: any text through the translator, over the catalog of
// a small person database. A statement it cannot translate must fail with SqlError only; one
// it translates keeps the parameter occurrences of the cheap first pass, is valid SQLite (short
// of SQLite's own limits) and runs against an in-memory copy with the dialect's functions (a
// bounded number of steps), so faults of the functions on odd values show too.
#include "db/sql/jetsql.h"
#include "db/sql/sqlfunctions.h"

#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace lineo;
using namespace Qt::StringLiterals;
using jet::ColumnType;

namespace {

struct ColumnSpec
{
    const char *name;
    ColumnType type;
    bool foldIndexed = false;
};

struct TableSpec
{
    const char *name;
    std::vector<ColumnSpec> columns;
    const char *rows; // VALUES list in SQLite's text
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

const std::vector<TableSpec> &tables()
{
    constexpr ColumnType L = ColumnType::Long, S = ColumnType::Short, T = ColumnType::Text,
                         B = ColumnType::Bool, D = ColumnType::DateTime, M = ColumnType::Memo,
                         F = ColumnType::Double, Bin = ColumnType::Binary;
    static const std::vector<TableSpec> specs = {
        {"Names01",
         {{"Name_ID", L}, {"Father_ID", L}, {"Mother_ID", L}, {"Name1", T, true}, {"Name2", T, true},
          {"Surname", T, true}, {"NickName", T, true}, {"Origin", T, true}, {"Dinasty", S}, {"Sex", S},
          {"Birth_Year", S}, {"Gr_Birth_Year", S}, {"Birth_Date", D}, {"Gr_Birth_Date", D},
          {"Death_Year", S}, {"Gr_Death_Year", S}, {"Death_Date", D}, {"Gr_Death_Date", D},
          {"Birth_before_Year", S}, {"Birth_before_Date", D}, {"Death_before_Year", S},
          {"Death_before_Date", D}, {"Death_ID", L}, {"NoChildren", B}, {"First_In_Family", B},
          {"Pr_AddInfo", S}, {"Pr_Foto", L}, {"PrD", B}},
         "(1, 0, NULL, 'Рюрик', '', 'рюрик', NULL, 'варяг', 1, 1, 830, 830, NULL, NULL, 879, 879, NULL,"
         " NULL, NULL, NULL, NULL, NULL, 0, 0, -1, 0, 2, 0),"
         "(2, 1, 4, 'Игорь', 'Рюрикович', 'Рюрикович', 'Старый', NULL, 1, 1, 878, 878, 365.5, 365.5,"
         " 945, 945, -700.25, -700.25, NULL, NULL, NULL, NULL, 3, 0, 0, 1, 1, 0),"
         "(4, NULL, 0, 'Ольга', NULL, NULL, 'Святая', 'ё-Ё', 2, 2, -5, -5, 2958465, 2958465, 32767,"
         " 32767, -657434, -657434, 890, 1.0e300, 969, -1.0e300, 1, -1, 0, 0, 0, -1),"
         "(5, 2, 4, 'Святослав', 'Игоревич', '', '%_*?#[', 'x''y', 3, 2, 942, 942, 0.5, 0.5, 972,"
         " 972, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, 0, 0)"},
        {"Dynasty", {{"Class_ID", S}, {"Short_Value", T}, {"Long_Value", M}},
         "(1, 'Рюриковичи', NULL), (2, 'Ольговичи', ''), (3, NULL, 'Прочие')"},
        {"Spouses",
         {{"Own_ID", L}, {"Spouse_ID", L}, {"Place", T}, {"Add_Info", M}, {"Start_Date", D},
          {"End_Date", D}, {"Start_Year", S}, {"End_Year", S}, {"Morg", B}},
         "(2, 4, 'Киев', NULL, NULL, 10.75, 903, 945, 0), (5, 1, NULL, '', NULL, NULL, 955, NULL, -1)"},
        {"Events",
         {{"Event_ID", L}, {"Name_ID_1", L}, {"Event_Type", S}, {"Start_Year", S}, {"End_Year", S},
          {"Start_Date", D}, {"End_Date", D}, {"Add_Info", M}, {"Place_ID", L}},
         "(12, 2, 3, 912, 945, NULL, NULL, 'Киев', 1), (11, 5, 1, 942, NULL, 1.5, NULL, NULL, NULL)"},
        {"ClassEvents", {{"ID", S}, {"Short_Value", T}, {"Long_Value", M}},
         "(3, 'Правление', NULL), (1, 'Рождение', NULL)"},
        {"Titles", {{"Name_ID", L}, {"Title_ID", S}, {"Title_Add", T}, {"Weight", F}},
         "(5, 1, 'Киевский', 0.25), (2, 2, NULL, -3.5e10)"},
        {"Names_AddInfo", {{"Код", L}, {"Name_ID", L}, {"Add_Info", Bin}},
         "(1, 5, X'7B5C727466317D'), (2, 2, NULL)"},
    };
    return specs;
}

struct Database
{
    sqlite3 *db = nullptr;
    SqlCatalog catalog;
};

void must(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "fuzz_jetsql setup: %s: %s\n", qPrintable(sql), error);
        std::abort();
    }
}

const Database &database()
{
    static const Database d = [] {
        Database d;
        if (sqlite3_open(":memory:", &d.db) != SQLITE_OK || !registerJetFunctions(d.db))
            std::abort();
        for (const TableSpec &spec : tables()) {
            SqlTable table;
            table.name = QString::fromUtf8(spec.name);
            QString ddl = u"CREATE TABLE \""_s + table.name + u"\" ("_s;
            for (const ColumnSpec &c : spec.columns) {
                SqlColumn column;
                column.name = QString::fromUtf8(c.name);
                column.type = c.type;
                column.foldIndexed = c.foldIndexed;
                ddl += (table.columns.empty() ? u"\""_s : u", \""_s) + column.name + u"\" "_s
                       + QLatin1String(declaredType(c.type));
                table.columns.push_back(column);
            }
            must(d.db, ddl + u')');
            for (const SqlColumn &c : table.columns)
                if (c.foldIndexed)
                    must(d.db, u"CREATE INDEX \"fold_"_s + c.name + u"\" ON \""_s + table.name
                                   + u"\"(jet_fold(\""_s + c.name + u"\"))"_s);
            must(d.db, u"INSERT INTO \""_s + table.name + u"\" VALUES "_s + QString::fromUtf8(spec.rows));
            table.rowCount = 4;
            d.catalog.tables.push_back(std::move(table));
        }
        return d;
    }();
    return d;
}

// The value bound to parameter occurrence k: a mix of what the windows bind.
QVariant valueOf(int k)
{
    switch (k % 5) {
    case 0: return QVariant(u"Рюр*"_s);
    case 1: return QVariant(qint64(5));
    case 2: return QVariant();
    case 3: return QVariant(u"*[а-я]?#"_s);
    default: return QVariant(-2.5);
    }
}

void bind(sqlite3_stmt *st, int index, const QVariant &v)
{
    if (!v.isValid())
        sqlite3_bind_null(st, index);
    else if (v.typeId() == QMetaType::LongLong)
        sqlite3_bind_int64(st, index, v.toLongLong());
    else if (v.typeId() == QMetaType::Double)
        sqlite3_bind_double(st, index, v.toDouble());
    else
        sqlite3_bind_text(st, index, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
}

int stopLongRuns(void *steps)
{
    return ++*static_cast<int *>(steps) > 2000; // callbacks of 1000 instructions each
}

// SQLite's own limits (parser stack, expression depth, terms of a compound, ...), which a
// translated statement of a deep or long enough Jet text meets; and HAVING without GROUP BY
// over a select list without aggregates, which Jet takes and SQLite does not (known, left).
bool isKnownRefusal(const char *message)
{
    for (const char *limit : {"parser stack overflow", "too large", "too many", "at most",
                              "HAVING clause on a non-aggregate query"})
        if (std::strstr(message, limit))
            return true;
    return false;
}

void run(const Database &d, const TranslatedSql &t)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(d.db, t.sql.constData(), int(t.sql.size()), &st, nullptr) != SQLITE_OK) {
        // The translator checks every name against the catalog: what it writes is valid SQLite.
        const char *message = sqlite3_errmsg(d.db);
        if (!isKnownRefusal(message)) {
            std::fprintf(stderr, "SQLite rejects the translation (%s): %s\n", message, t.sql.constData());
            std::abort();
        }
        sqlite3_finalize(st);
        return;
    }
    // Every ?N the text uses names an occurrence.
    if (sqlite3_bind_parameter_count(st) > int(t.occurrences.size())) {
        std::fprintf(stderr, "?%d in a statement of %zu occurrences: %s\n", sqlite3_bind_parameter_count(st),
                     t.occurrences.size(), t.sql.constData());
        std::abort();
    }
    for (int k = 0; k < int(t.occurrences.size()); ++k)
        bind(st, k + 1, valueOf(k));
    int steps = 0;
    sqlite3_progress_handler(d.db, 1000, stopLongRuns, &steps);
    for (int row = 0; row < 200 && sqlite3_step(st) == SQLITE_ROW; ++row)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_text(st, c);
    sqlite3_progress_handler(d.db, 0, nullptr, nullptr);
    sqlite3_finalize(st);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const Database &d = database();
    std::vector<QString> occurrences;
    bool scanned = false;
    try {
        occurrences = JetSql::parameterOccurrences(text);
        scanned = true;
    } catch (const SqlError &) {
    }
    TranslatedSql t;
    try {
        t = JetSql::translate(text, d.catalog, [](int k) { return valueOf(k); });
    } catch (const SqlError &e) {
        if (e.message().isEmpty())
            std::abort(); // the reader is told why
        return 0;
    }
    // The first pass fails only on an unclosed literal, which the translator rejects too.
    if (!scanned || occurrences != t.occurrences) {
        std::fprintf(stderr, "first pass and translation disagree on the parameters of: %s\n", qPrintable(text));
        std::abort();
    }
    run(d, t);
    return 0;
}
