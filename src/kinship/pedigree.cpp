#include "pedigree.h"

#include "db/sql/jetsql.h"
#include "db/workingcopy/workingcopy.h"

#include <sqlite3.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

struct Statement
{
    sqlite3_stmt *handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

QString columnName(const SqlTable &table, QStringView name)
{
    const SqlColumn *column = table.column(name);
    if (!column)
        throw SqlError(u"В таблице %1 нет поля %2."_s.arg(table.name, name.toString()));
    return column->name;
}

QByteArray quoted(const QString &name)
{
    return '"' + name.toUtf8().replace('"', "\"\"") + '"';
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
    const QByteArray id = quoted(columnName(*table, u"Name_ID"));
    const QByteArray select = "SELECT " + id + ", " + quoted(columnName(*table, u"Father_ID")) + ", "
                              + quoted(columnName(*table, u"Mother_ID")) + " FROM " + quoted(table->name);
    sqlite3 *db = copy.handle();
    auto fail = [db] { throw SqlError(QString::fromUtf8(sqlite3_errmsg(db))); };

    Pedigree pedigree;
    {
        Statement max;
        const QByteArray q = "SELECT max(" + id + ") FROM " + quoted(table->name);
        if (sqlite3_prepare_v2(db, q.constData(), int(q.size()), &max.handle, nullptr) != SQLITE_OK)
            fail();
        if (sqlite3_step(max.handle) != SQLITE_ROW)
            fail();
        const qint64 largest = sqlite3_column_int64(max.handle, 0);
        pedigree.reserve(qint32(std::clamp<qint64>(largest, 0, std::numeric_limits<qint32>::max() - 1)));
    }
    Statement rows;
    if (sqlite3_prepare_v2(db, select.constData(), int(select.size()), &rows.handle, nullptr) != SQLITE_OK)
        fail();
    int rc;
    while ((rc = sqlite3_step(rows.handle)) == SQLITE_ROW) {
        const qint64 code = sqlite3_column_int64(rows.handle, 0);
        if (code > 0 && code <= pedigree.m_largest)
            pedigree.set(qint32(code), sqlite3_column_int64(rows.handle, 1), sqlite3_column_int64(rows.handle, 2));
    }
    if (rc != SQLITE_DONE)
        fail();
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
