#include "pedigree.h"

#include "db/sql/jetsql.h"
#include "db/sql/sqliteutil.h"
#include "db/workingcopy/workingcopy.h"

#include <sqlite3.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

QString columnName(const SqlTable &table, QStringView name)
{
    const SqlColumn *column = table.column(name);
    if (!column)
        throw SqlError(u"В таблице %1 нет поля %2."_s.arg(table.name, name.toString()));
    return column->name;
}

} // namespace

Pedigree::Pedigree(const std::vector<PedigreeLink> &persons)
{
    qint32 largest = 0;
    for (const PedigreeLink &p : persons)
        largest = std::max(largest, p.code);
    reserve(largest);
    for (const PedigreeLink &p : persons)
        if (p.code > 0)
            set(p.code, p.father, p.mother);
}

Pedigree Pedigree::load(const WorkingCopy &copy)
{
    const SqlTable *table = copy.catalog().table(u"Names01");
    if (!table)
        throw SqlError(u"В базе нет таблицы Names01."_s);
    using sqlite::quotedUtf8;
    const QByteArray id = quotedUtf8(columnName(*table, u"Name_ID"));
    const QByteArray from = " FROM " + quotedUtf8(table->name);
    sqlite3 *db = copy.handle();
    QString error;
    auto prepare = [&](const QByteArray &sql) {
        sqlite::Statement s = sqlite::prepare(db, sql, &error);
        if (!s)
            throw SqlError(sqlite::errorText(db));
        return s;
    };

    Pedigree pedigree;
    {
        const sqlite::Statement max = prepare("SELECT max(" + id + ")" + from);
        if (sqlite3_step(max.get()) != SQLITE_ROW)
            throw SqlError(sqlite::errorText(db));
        const qint64 largest = sqlite3_column_int64(max.get(), 0);
        pedigree.reserve(qint32(std::clamp<qint64>(largest, 0, std::numeric_limits<qint32>::max() - 1)));
    }
    const sqlite::Statement rows = prepare("SELECT " + id + ", " + quotedUtf8(columnName(*table, u"Father_ID")) + ", "
                                           + quotedUtf8(columnName(*table, u"Mother_ID")) + from);
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        const qint64 code = sqlite3_column_int64(rows.get(), 0);
        if (code > 0 && code <= pedigree.m_largest)
            pedigree.set(qint32(code), sqlite3_column_int64(rows.get(), 1), sqlite3_column_int64(rows.get(), 2));
    }
    if (rc != SQLITE_DONE)
        throw SqlError(sqlite::errorText(db));
    return pedigree;
}

void Pedigree::reserve(qint32 largest)
{
    m_largest = std::max<qint32>(largest, 0);
    const size_t n = size_t(m_largest) + 1;
    m_father.assign(n, 0);
    m_mother.assign(n, 0);
    m_present.assign((n + 63) / 64, 0);
    m_size = 0;
}

void Pedigree::set(qint32 code, qint64 father, qint64 mother)
{
    auto parent = [this](qint64 p) { return p > 0 && p <= m_largest ? qint32(p) : 0; };
    m_father[size_t(code)] = parent(father);
    m_mother[size_t(code)] = parent(mother);
    quint64 &word = m_present[size_t(code) >> 6];
    const quint64 bit = quint64(1) << (code & 63);
    if (!(word & bit))
        ++m_size;
    word |= bit;
}

} // namespace lineo
