#include "workingcopybuilder.h"

#include "bulkindexes.h"
#include "importbatches.h"
#include "importplan.h"
#include "importprogress.h"
#include "importthreads.h"

#include "db/sql/sqlfunctions.h"
#include "db/sql/sqliteutil.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace lineo {

using jet::ColumnDef;
using jet::ColumnType;
using jet::TableDef;
using jet::Value;
using sqlite::Connection;
using sqlite::Statement;
using sqlite::exec;
using sqlite::quoted;

// ---- table layout ----------------------------------------------------------------------------

namespace import {

bool isIntegerType(ColumnType t)
{
    return t == ColumnType::Byte || t == ColumnType::Short || t == ColumnType::Long;
}

QString TablePlan::createTable() const
{
    QString sql = QStringLiteral("CREATE TABLE ") + quoted(def->name) + QStringLiteral(" (");
    for (size_t i = 0; i < def->columns.size(); ++i) {
        const ColumnDef &c = def->columns[i];
        if (i)
            sql += QStringLiteral(", ");
        sql += quoted(c.name) + u' ' + WorkingCopyBuilder::declaredType(c.type);
    }
    return sql + u')';
}

std::vector<IndexPlan> TablePlan::indexes() const
{
    std::vector<IndexPlan> out;
    for (size_t i = 0; i < def->columns.size(); ++i) {
        const ColumnDef &c = def->columns[i];
        const QString suffix = QStringLiteral("%1_%2").arg(ordinal).arg(i);
        // Code indexes are whole: max(Name_ID) and count(Name_ID) read them instead of the
        // table, which a partial index does not allow.
        if (WorkingCopyBuilder::isCodeColumn(def->name, c)) {
            const QString name = QStringLiteral("__lineo_ix_") + suffix;
            out.push_back({name, QStringLiteral("CREATE INDEX %1 ON %2(%3)").arg(quoted(name), quoted(def->name), quoted(c.name)),
                           c.name, false});
        }
        // Fold indexes are partial, only rows with a value are sorted: many persons have
        // no patronymic or nickname. SQLite derives "jet_fold(c) IS NOT NULL"
        // from any comparison of jet_fold(c), so the prefix form the dialect emits and a
        // hand-written range both find the index.
        if (WorkingCopyBuilder::isFoldColumn(def->name, c)) {
            const QString name = QStringLiteral("__lineo_fx_") + suffix;
            out.push_back({name,
                           QStringLiteral("CREATE INDEX %1 ON %2(jet_fold(%3)) WHERE jet_fold(%3) IS NOT NULL")
                               .arg(quoted(name), quoted(def->name), quoted(c.name)),
                           c.name, true});
        }
    }
    return out;
}

// ---- connections that write a copy -------------------------------------------------------------

// Nobody reads a copy before it is complete, and a crash leaves a build file that is thrown
// away: there is nothing to journal or sync.
bool prepareForBuild(sqlite3 *db, QString *error, const ImportProgress *progress)
{
    if (!registerJetFunctions(db, error))
        return false;
    if (progress)
        sqlite3_progress_handler(db, 1000, [](void *p) { return static_cast<const ImportProgress *>(p)->cancelled() ? 1 : 0; },
                                 const_cast<ImportProgress *>(progress));
    return exec(db, QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; "
                                   "PRAGMA locking_mode=EXCLUSIVE; PRAGMA cache_size=-8192; "
                                   "PRAGMA foreign_keys=OFF"), error);
}

// CREATE INDEX sorts through SQLite's external merge sorter; with a small page cache it cuts
// the keys into runs and sorts them on worker threads, which is several times faster for
// large tables than one in-memory sort. Runs of about 1 MB (the sorter's least) keep the worker
// threads busiest: measured on the million-person file, 1 MB beats 4 MB by some 5 % of the
// whole import, and more threads do not help.
bool prepareForIndexes(sqlite3 *db, QString *error)
{
    return exec(db, QStringLiteral("PRAGMA cache_size=-1024; PRAGMA threads=4"), error);
}

// Build connections are used by one thread each: no locking per call.
Connection openForWriting(const QString &path, QString *error, const ImportProgress *progress)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection connection(db);
    if (rc != SQLITE_OK) {
        *error = db ? path + QStringLiteral(": ") + sqlite::errorText(db) : QStringLiteral("%1: cannot open").arg(path);
        return {};
    }
    if (!prepareForBuild(db, error, progress))
        return {};
    return connection;
}

// Like the main file: the copy holds the data of a file that may be protected by a password.
Connection createPrivateFile(const QString &path, QString *error, const ImportProgress *progress)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("%1: cannot create").arg(path);
        return {};
    }
    ::close(fd);
    return openForWriting(path, error, progress);
}

QString cancelledText()
{
    return QStringLiteral("the import was cancelled");
}

bool cancelled(const TablePlan &plan)
{
    return plan.progress && plan.progress->cancelled();
}

// An index costs about as much as copying its rows with this many units a row, built by
// SQLite or in bulk (measured on the million-person file).
constexpr qint64 IndexRowUnits = 12;
constexpr qint64 BulkIndexRowUnits = 4;

qint64 unitsPerIndex(const TablePlan &plan)
{
    return qint64(plan.def->rowCount) * (plan.bulkIndexes ? BulkIndexRowUnits : IndexRowUnits);
}

qint64 indexUnits(const TablePlan &plan)
{
    return qint64(plan.indexes().size()) * unitsPerIndex(plan);
}

bool createIndexes(sqlite3 *db, const TablePlan &plan, QString *error)
{
    for (const IndexPlan &index : plan.indexes()) {
        if (!exec(db, index.sql, error)) {
            if (cancelled(plan))
                *error = cancelledText();
            return false;
        }
        if (plan.progress)
            plan.progress->advance(unitsPerIndex(plan));
    }
    return true;
}

// Statistics for the query planner, so that a prefix search on a surname is not planned
// through a code index that narrows little. A sampled ANALYZE is enough for that and costs little.
bool analyze(sqlite3 *db, QString *error)
{
    return exec(db, QStringLiteral("PRAGMA analysis_limit=2000; ANALYZE"), error);
}

} // namespace import

namespace {

using import::TablePlan;
using import::isIntegerType;

bool isTextType(ColumnType t)
{
    return t == ColumnType::Text || t == ColumnType::Memo;
}

QString sqliteError(sqlite3 *db, const QString &what)
{
    return what + QStringLiteral(": ") + sqlite::errorText(db);
}

Statement prepare(sqlite3 *db, const QString &sql, QString *error)
{
    return sqlite::prepare(db, sql.toUtf8(), error, SQLITE_PREPARE_PERSISTENT);
}

// ---- bookkeeping -----------------------------------------------------------------------------

bool writeBookkeeping(sqlite3 *db, const std::vector<TablePlan> &plans,
                      const WorkingCopyBuilder::Meta &meta, QString *error)
{
    if (!exec(db, QStringLiteral(
                      "CREATE TABLE __lineo (key TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID;"
                      "CREATE TABLE __lineo_tables (ord INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                      "date_create REAL, date_update REAL, row_count INTEGER NOT NULL);"
                      "CREATE TABLE __lineo_columns (table_ord INTEGER, ord INTEGER, name TEXT NOT NULL, "
                      "type INTEGER NOT NULL, fold_indexed INTEGER NOT NULL, PRIMARY KEY (table_ord, ord)) "
                      "WITHOUT ROWID"), error))
        return false;
    Statement m = prepare(db, QStringLiteral("INSERT INTO __lineo VALUES (?1, ?2)"), error);
    Statement t = m ? prepare(db, QStringLiteral("INSERT INTO __lineo_tables VALUES (?1, ?2, ?3, ?4, ?5)"), error) : Statement();
    Statement c = t ? prepare(db, QStringLiteral("INSERT INTO __lineo_columns VALUES (?1, ?2, ?3, ?4, ?5)"), error) : Statement();
    if (!c)
        return false;
    auto text = [](sqlite3_stmt *s, int i, const QString &v) {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    };
    auto step = [&](sqlite3_stmt *s) {
        const bool ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
        if (!ok)
            *error = sqliteError(db, QStringLiteral("bookkeeping"));
        return ok;
    };
    WorkingCopyBuilder::Meta all = meta;
    all.emplace_back(QStringLiteral("format"), QString::number(WorkingCopyBuilder::FormatVersion));
    all.emplace_back(QStringLiteral("fold"), WorkingCopyBuilder::foldFingerprint());
    for (const auto &[key, value] : all) {
        text(m.get(), 1, key);
        text(m.get(), 2, value);
        if (!step(m.get()))
            return false;
    }
    for (const TablePlan &p : plans) {
        sqlite3_bind_int(t.get(), 1, p.ordinal);
        text(t.get(), 2, p.def->name);
        sqlite3_bind_double(t.get(), 3, p.def->dateCreate);
        sqlite3_bind_double(t.get(), 4, p.def->dateUpdate);
        sqlite3_bind_int64(t.get(), 5, p.rows);
        if (!step(t.get()))
            return false;
        for (size_t i = 0; i < p.columns.size(); ++i) {
            sqlite3_bind_int(c.get(), 1, p.ordinal);
            sqlite3_bind_int(c.get(), 2, int(i));
            text(c.get(), 3, p.columns[i].name);
            sqlite3_bind_int(c.get(), 4, int(p.columns[i].type));
            sqlite3_bind_int(c.get(), 5, p.columns[i].foldIndexed ? 1 : 0);
            if (!step(c.get()))
                return false;
        }
    }
    return true;
}

// Closes a connection that wrote the file at path, reporting what the close finds.
bool closeBuilt(Connection &connection, const QString &path, QString *error)
{
    sqlite3 *raw = connection.release();
    if (sqlite3_close(raw) == SQLITE_OK)
        return true;
    *error = path + QStringLiteral(": ") + sqlite::errorText(raw);
    sqlite3_close_v2(raw);
    return false;
}

// Completes a file whose main tables' indexes were written in bulk: enters them into its
// schema, then, on a new connection that sees them, writes the bookkeeping and gathers the
// planner's statistics.
bool finishBulkFile(const QString &path, const std::vector<std::unique_ptr<import::BulkIndexes>> &bulk,
                    const std::vector<TablePlan> &plans, const WorkingCopyBuilder::Meta &meta,
                    const ImportProgress *progress, QString *error)
{
    {
        Connection db = import::openForWriting(path, error, progress);
        if (!db)
            return false;
        for (const auto &b : bulk)
            if (!b->enterIntoSchema(db.get(), error))
                return false;
        if (!closeBuilt(db, path, error))
            return false;
    }
    Connection db = import::openForWriting(path, error, progress);
    return db && exec(db.get(), QStringLiteral("BEGIN"), error) && writeBookkeeping(db.get(), plans, meta, error)
        && import::analyze(db.get(), error) && exec(db.get(), QStringLiteral("COMMIT"), error)
        && closeBuilt(db, path, error);
}

} // namespace

// ---- public ----------------------------------------------------------------------------------

void WorkingCopyBuilder::configureSqlite()
{
    // SQLite counts every allocation under one global mutex unless told not to; with several
    // import threads that mutex, not the work, sets the pace. The setting is only accepted
    // before SQLite is first used in the process, and refused harmlessly after.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

QString WorkingCopyBuilder::declaredType(ColumnType type)
{
    switch (type) {
    case ColumnType::Bool: return QStringLiteral("BOOLEAN");
    case ColumnType::Byte:
    case ColumnType::Short:
    case ColumnType::Long: return QStringLiteral("INTEGER");
    case ColumnType::Money: return QStringLiteral("CURRENCY");
    case ColumnType::Float:
    case ColumnType::Double: return QStringLiteral("DOUBLE");
    case ColumnType::DateTime: return QStringLiteral("DATETIME");
    case ColumnType::Text: return QStringLiteral("TEXT COLLATE JET");
    case ColumnType::Memo: return QStringLiteral("LONGTEXT COLLATE JET");
    case ColumnType::Binary: return QStringLiteral("VARBINARY");
    case ColumnType::OLE: return QStringLiteral("LONGBINARY");
    case ColumnType::Guid: return QStringLiteral("GUID");
    case ColumnType::Numeric: return QStringLiteral("NUMERIC");
    }
    return QStringLiteral("BLOB");
}

bool WorkingCopyBuilder::isCodeColumn(const QString &table, const ColumnDef &column)
{
    if (!isIntegerType(column.type))
        return false;
    if (column.name.endsWith(QLatin1String("id"), Qt::CaseInsensitive))
        return true;
    static const std::pair<const char *, const char *> links[] = {
        {"Names01", "Dinasty"},    {"Events", "Event_Type"},
        {"Events", "Name_ID_1"},   {"Titles", "Title_ID"},    {"Classifiers", "Class_Type"},
        {"Fotos", "Place"},
    };
    for (const auto &[t, c] : links)
        if (table.compare(QLatin1String(t), Qt::CaseInsensitive) == 0
            && column.name.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool WorkingCopyBuilder::isFoldColumn(const QString &table, const ColumnDef &column)
{
    if (!isTextType(column.type) || table.compare(QLatin1String("Names01"), Qt::CaseInsensitive) != 0)
        return false;
    // The name columns that the person search matches by prefix; the rarer origin and
    // cause-of-death criteria scan the table instead of paying for an index on every import.
    static const char *const names[] = {"Surname", "Name1", "Name2", "NickName"};
    for (const char *n : names)
        if (column.name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString WorkingCopyBuilder::foldFingerprint()
{
    // The prefix indexes hold jet_fold values and every index on a text column is ordered by
    // the JET collation: a change of either rule makes them wrong, so both go into the key.
    static const QString fingerprint = [] {
        const QString sample = QStringLiteral(
            "AZaz09 _-*?#[]!ЁёЕеЙйАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"
            "ІіЇїЄєЎўҐґ ÀÉÎÕÜàéîõüßẞİıŠšŽžĄąŁłÆæØøÅå ΑΩαωΣσς ǅǈǋ ﬁﬀ Ωℵ 𐐀𐐨");
        const QString words[] = {
            QString(), QStringLiteral(" "), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("9"),
            QStringLiteral("Z"), QStringLiteral("a"), QStringLiteral("co-op"), QStringLiteral("coop"),
            QStringLiteral("O'Neil"), QStringLiteral("oneil"), QStringLiteral("а"), QStringLiteral("Анна"),
            QStringLiteral("анна"), QStringLiteral("Анна-Мария"), QStringLiteral("Аннамария"), QStringLiteral("Аннабель"),
            QStringLiteral("Евдокия"), QStringLiteral("елка"), QStringLiteral("ёлка"), QStringLiteral("Ёлка"),
            QStringLiteral("ель"), QStringLiteral("Ефим"), QStringLiteral("Йорк"), QStringLiteral("Иван"),
            QStringLiteral("Ъ"), QStringLiteral("Ь"), QStringLiteral("Ы"), QStringLiteral("Ярослав"),
            QStringLiteral("Ѐ"), QStringLiteral("Ђ"), QStringLiteral("Ґ"), QStringLiteral("Ї"), QStringLiteral("É"),
            QStringLiteral("e"), QStringLiteral("ß"), QStringLiteral("ss"), QStringLiteral("Ω"), QStringLiteral("𐐀"),
        };
        QByteArray key = jetFold(sample).toUtf8();
        key += jetFoldUtf8(sample.toUtf8());
        for (const QString &a : words) {
            key += jetFold(a).toUtf8() + '\0';
            for (const QString &b : words) {
                const int c = jetCompare(a, b);
                key += c < 0 ? '<' : c > 0 ? '>' : '=';
            }
        }
        return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    }();
    return fingerprint;
}

QString WorkingCopyBuilder::partPath(const QString &path, int part)
{
    return path + u'.' + QString::number(part);
}

bool WorkingCopyBuilder::build(const jet::JetReader &reader, const QString &path, sqlite3 *memoryDb,
                               const Meta &meta, SqlCatalog *catalog, QString *error, bool *sourceFault,
                               ImportProgress *progress)
{
    bool dummyFault = false;
    if (!sourceFault)
        sourceFault = &dummyFault;
    *sourceFault = false;
    std::vector<TablePlan> plans;
    const QStringList names = reader.tableNames();
    for (int i = 0; i < names.size(); ++i) {
        const TableDef *def = reader.table(names[i]);
        if (!def) {
            *error = QStringLiteral("table %1 is listed but has no definition").arg(names[i]);
            return false;
        }
        TablePlan plan;
        plan.ordinal = i;
        plan.def = def;
        plan.weight = qint64(def->rowCount) * qint64(def->columns.size() + ImportProgress::RowUnits);
        plan.progress = progress;
        for (const ColumnDef &c : def->columns)
            plan.columns.push_back({c.name, c.type, isFoldColumn(def->name, c)});
        plans.push_back(std::move(plan));
    }

    Connection owned;
    sqlite3 *db = memoryDb;
    if (!path.isEmpty()) {
        owned = import::openForWriting(path, error, progress);
        if (!owned)
            return false;
        db = owned.get();
    } else if (!import::prepareForBuild(db, error, progress)) {
        return false;
    }
    // The connection in memory outlives the build and the progress it reports to.
    struct ProgressRelease
    {
        sqlite3 *memory;
        ~ProgressRelease()
        {
            if (memory)
                sqlite3_progress_handler(memory, 0, nullptr, nullptr);
        }
    } release{path.isEmpty() ? db : nullptr};

    const QString buildId = QString::number(QRandomGenerator::global()->generate64(), 16);
    import::ImportThreads threads(reader, plans, path, buildId);
    // The indexes of a file's main tables are written in bulk once the file is closed.
    for (TablePlan *plan : threads.mainTables())
        plan->bulkIndexes = !path.isEmpty();
    if (progress) {
        qint64 total = threads.appendUnits();
        for (const TablePlan &p : plans)
            total += p.weight + import::indexUnits(p);
        progress->begin(total);
    }
    threads.start();
    bool ok = true;
    if (threads.sliced()) {
        ok = threads.takeSlices(db, error) && exec(db, QStringLiteral("BEGIN"), error);
    } else {
        ok = exec(db, QStringLiteral("BEGIN"), error);
        for (TablePlan *plan : threads.mainTables())
            ok = ok && exec(db, plan->createTable(), error) && import::copyRows(db, reader, *plan, error);
    }
    ok = ok && import::prepareForIndexes(db, error);
    std::vector<std::unique_ptr<import::BulkIndexes>> bulk;
    for (TablePlan *plan : threads.mainTables()) {
        if (plan->bulkIndexes)
            bulk.push_back(std::make_unique<import::BulkIndexes>(plan->def->name, plan->indexes(), progress,
                                                                 import::unitsPerIndex(*plan)));
        else
            ok = ok && import::createIndexes(db, *plan, error);
    }
    // A file is closed with the rows of its main tables, whose indexes are then written while
    // the side threads finish.
    if (!path.isEmpty()) {
        ok = ok && exec(db, QStringLiteral("COMMIT"), error) && closeBuilt(owned, path, error);
        for (const auto &b : bulk)
            ok = ok && b->write(path, error);
    }
    // Their row counts go into the catalog.
    ok = threads.finish(ok, error);
    WorkingCopyBuilder::Meta all = meta;
    all.emplace_back(QStringLiteral("build"), buildId);
    all.emplace_back(QStringLiteral("parts"), QString::number(threads.parts()));
    if (!path.isEmpty())
        ok = ok && finishBulkFile(path, bulk, plans, all, progress, error);
    else
        ok = ok && writeBookkeeping(db, plans, all, error) && import::analyze(db, error)
            && exec(db, QStringLiteral("COMMIT"), error);
    if (!ok && progress && progress->cancelled())
        *error = import::cancelledText();
    if (!ok) {
        threads.removeSideFiles();
        for (const TablePlan &p : plans)
            *sourceFault = *sourceFault || p.scanFailed;
        return false;
    }

    catalog->tables.clear();
    for (const TablePlan &p : plans)
        catalog->tables.push_back({p.def->name, p.columns, p.def->dateCreate, p.def->dateUpdate, p.rows});
    return true;
}

bool WorkingCopyBuilder::readMeta(sqlite3 *db, const QString &key, QString *value)
{
    QString error;
    Statement s = prepare(db, QStringLiteral("SELECT value FROM main.__lineo WHERE key = ?1"), &error);
    if (!s)
        return false;
    const QByteArray k = key.toUtf8();
    sqlite3_bind_text(s.get(), 1, k.constData(), int(k.size()), SQLITE_STATIC);
    if (sqlite3_step(s.get()) != SQLITE_ROW)
        return false;
    *value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 0)),
                               sqlite3_column_bytes(s.get(), 0));
    return true;
}

WorkingCopyBuilder::Meta WorkingCopyBuilder::readAllMeta(sqlite3 *db, QString *error)
{
    Meta out;
    Statement s = prepare(db, QStringLiteral("SELECT key, value FROM main.__lineo ORDER BY key"), error);
    if (!s)
        return out;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
        out.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 0))),
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s.get(), 1))));
    if (rc != SQLITE_DONE)
        *error = sqliteError(db, QStringLiteral("__lineo"));
    return out;
}

bool WorkingCopyBuilder::readCatalog(sqlite3 *db, SqlCatalog *catalog, QString *error)
{
    auto text = [](sqlite3_stmt *s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    };
    // What the files really hold, to check the bookkeeping against: the main file and every
    // attached part. A name held twice would resolve to whichever file comes first.
    QHash<QString, int> objects; // name -> 1 table, 2 index
    {
        std::vector<QString> schemas;
        Statement list = prepare(db, QStringLiteral("PRAGMA database_list"), error);
        if (!list)
            return false;
        while (sqlite3_step(list.get()) == SQLITE_ROW)
            schemas.push_back(text(list.get(), 1));
        for (const QString &schema : schemas) {
            if (schema == QLatin1String("temp"))
                continue;
            Statement s = prepare(db, QStringLiteral("SELECT type, name FROM %1.sqlite_schema "
                                                     "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'").arg(quoted(schema)), error);
            if (!s)
                return false;
            int rc;
            while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
                const QString name = text(s.get(), 1);
                if (name == QLatin1String("__lineo_part"))
                    continue; // each part's own; read by schema name
                if (objects.contains(name)) {
                    *error = QStringLiteral("catalog: %1 is held twice").arg(name);
                    return false;
                }
                objects.insert(name, text(s.get(), 0) == QLatin1String("index") ? 2 : 1);
            }
            if (rc != SQLITE_DONE) {
                *error = sqliteError(db, QStringLiteral("schema"));
                return false;
            }
        }
    }
    std::vector<SqlTable> tables;
    {
        Statement s = prepare(db, QStringLiteral("SELECT ord, name, date_create, date_update, row_count "
                                                 "FROM main.__lineo_tables ORDER BY ord"), error);
        if (!s)
            return false;
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            if (sqlite3_column_int(s.get(), 0) != int(tables.size())) {
                *error = QStringLiteral("catalog: table numbers have gaps");
                return false;
            }
            SqlTable t;
            t.name = text(s.get(), 1);
            t.dateCreate = sqlite3_column_double(s.get(), 2);
            t.dateUpdate = sqlite3_column_double(s.get(), 3);
            t.rowCount = sqlite3_column_int64(s.get(), 4);
            if (objects.value(t.name) != 1) {
                *error = QStringLiteral("catalog: table %1 is missing").arg(t.name);
                return false;
            }
            tables.push_back(std::move(t));
        }
        if (rc != SQLITE_DONE) {
            *error = sqliteError(db, QStringLiteral("__lineo_tables"));
            return false;
        }
    }
    {
        Statement s = prepare(db, QStringLiteral("SELECT table_ord, ord, name, type, fold_indexed "
                                                 "FROM main.__lineo_columns ORDER BY table_ord, ord"), error);
        if (!s)
            return false;
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            const int t = sqlite3_column_int(s.get(), 0);
            if (t < 0 || t >= int(tables.size()) || sqlite3_column_int(s.get(), 1) != int(tables[size_t(t)].columns.size())) {
                *error = QStringLiteral("catalog: columns out of order");
                return false;
            }
            SqlColumn c;
            c.name = text(s.get(), 2);
            c.type = ColumnType(sqlite3_column_int(s.get(), 3));
            c.foldIndexed = sqlite3_column_int(s.get(), 4) != 0;
            tables[size_t(t)].columns.push_back(std::move(c));
        }
        if (rc != SQLITE_DONE) {
            *error = sqliteError(db, QStringLiteral("__lineo_columns"));
            return false;
        }
    }
    // Every table's columns as SQLite declares them, and every index the layout promises.
    for (size_t t = 0; t < tables.size(); ++t) {
        const SqlTable &table = tables[t];
        Statement s = prepare(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table.name)), error);
        if (!s)
            return false;
        size_t n = 0;
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            if (n >= table.columns.size() || text(s.get(), 1) != table.columns[n].name) {
                *error = QStringLiteral("catalog: columns of %1 differ").arg(table.name);
                return false;
            }
            ++n;
        }
        if (n != table.columns.size()) {
            *error = QStringLiteral("catalog: columns of %1 differ").arg(table.name);
            return false;
        }
        // Rows are numbered 1..n in stored order: the last row number is the row count. This
        // walks the table's b-tree from its root down to its last leaf, a few pages. NOT INDEXED:
        // otherwise SQLite reads the rowids from end to end of the smallest index instead.
        Statement last = prepare(db, QStringLiteral("SELECT max(rowid) FROM %1 NOT INDEXED").arg(quoted(table.name)), error);
        if (!last)
            return false;
        if (sqlite3_step(last.get()) != SQLITE_ROW) {
            *error = sqliteError(db, table.name);
            return false;
        }
        if (sqlite3_column_int64(last.get(), 0) != table.rowCount) {
            *error = QStringLiteral("catalog: row count of %1 differs").arg(table.name);
            return false;
        }
        for (size_t i = 0; i < table.columns.size(); ++i) {
            ColumnDef def;
            def.name = table.columns[i].name;
            def.type = table.columns[i].type;
            const QString suffix = QStringLiteral("%1_%2").arg(t).arg(i);
            if ((isCodeColumn(table.name, def) && objects.value(QStringLiteral("__lineo_ix_") + suffix) != 2)
                || (table.columns[i].foldIndexed && objects.value(QStringLiteral("__lineo_fx_") + suffix) != 2)) {
                *error = QStringLiteral("catalog: an index of %1 is missing").arg(table.name);
                return false;
            }
        }
    }
    catalog->tables = std::move(tables);
    return true;
}

} // namespace lineo
