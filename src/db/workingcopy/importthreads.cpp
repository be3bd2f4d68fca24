#include "importthreads.h"

#include "importbatches.h"
#include "importprogress.h"
#include "workingcopybuilder.h"

#include "db/jet/jetreader.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>

namespace lineo::import {

namespace {

// Below this the heaviest table is inserted on one thread.
constexpr qint64 MinRowsToSlice = 100000;
// Taking a slice into the main file costs about this share of inserting its rows.
constexpr qint64 AppendDivisor = 4;

} // namespace

ImportThreads::ImportThreads(const jet::JetReader &reader, std::vector<TablePlan> &plans, const QString &path,
                             const QString &buildId)
    : m_reader(reader)
{
    std::vector<TablePlan *> order;
    for (TablePlan &p : plans)
        order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const TablePlan *a, const TablePlan *b) { return a->weight > b->weight; });
    if (path.isEmpty() || order.size() <= 1) {
        m_main = order;
        return;
    }
    const int threads = std::clamp(int(std::thread::hardware_concurrency()) / 2 - 1, 1, WorkingCopyBuilder::MaxParts);
    m_sides.resize(size_t(std::min<qsizetype>(threads, qsizetype(order.size()) - 1)));
    for (size_t i = 0; i < m_sides.size(); ++i) {
        m_sides[i].part = int(i) + 1;
        m_sides[i].path = WorkingCopyBuilder::partPath(path, m_sides[i].part);
        m_sides[i].buildId = buildId;
    }
    m_main.push_back(order.front());
    for (size_t i = 1; i < order.size(); ++i) {
        auto lightest = std::min_element(m_sides.begin(), m_sides.end(), [](const SideJob &a, const SideJob &b) { return a.weight < b.weight; });
        lightest->tables.push_back(order[i]);
        lightest->weight += order[i]->weight;
    }

    if (m_main.front()->def->rowCount >= MinRowsToSlice) {
        const int count = std::clamp(int(std::thread::hardware_concurrency()) / 3, 2, 4);
        for (int i = 0; i < count; ++i) {
            SliceJob job;
            job.path = path + QStringLiteral(".slice%1").arg(i);
            job.plan = m_main.front();
            job.part = i;
            job.parts = count;
            m_slices.push_back(std::move(job));
        }
        m_done.assign(m_slices.size(), false);
    }
}

ImportThreads::~ImportThreads()
{
    join();
    for (const SliceJob &job : m_slices)
        QFile::remove(job.path);
}

void ImportThreads::start()
{
    for (size_t i = 0; i < m_slices.size(); ++i)
        m_threads.emplace_back([this, i] {
            runSliceJob(m_reader, m_slices[i]);
            std::lock_guard lock(m_doneMutex);
            m_done[i] = true;
            m_doneChanged.notify_all();
        });
    for (size_t i = 0; i < m_sides.size(); ++i)
        m_threads.emplace_back([this, i] { runSideJob(m_reader, m_sides[i]); });
}

void ImportThreads::join()
{
    for (std::thread &t : m_threads)
        if (t.joinable())
            t.join();
}

bool ImportThreads::takeSlices(sqlite3 *db, QString *error)
{
    TablePlan &plan = *m_main.front();
    bool ok = sqlite::exec(db, plan.createTable(), error);
    plan.rows = 0;
    for (size_t next = 0; ok && next < m_slices.size(); ++next) {
        {
            std::unique_lock lock(m_doneMutex);
            m_doneChanged.wait(lock, [&] { return bool(m_done[next]); });
        }
        SliceJob &job = m_slices[next];
        plan.scanFailed = plan.scanFailed || job.scanFault;
        if (!job.ok) {
            *error = job.error;
            ok = false;
        }
        ok = ok && appendSlice(db, job, error);
        if (ok && plan.progress)
            plan.progress->advance(plan.weight / qint64(m_slices.size()) / AppendDivisor);
        plan.rows += job.rows;
        QFile::remove(job.path);
    }
    return ok;
}

qint64 ImportThreads::appendUnits() const
{
    return m_slices.empty() ? 0 : m_slices.front().plan->weight / qint64(m_slices.size()) / AppendDivisor * qint64(m_slices.size());
}

bool ImportThreads::finish(bool ok, QString *error)
{
    join();
    for (const SideJob &job : m_sides)
        if (ok && !job.ok) {
            *error = job.error;
            ok = false;
        }
    return ok;
}

void ImportThreads::removeSideFiles()
{
    for (const SideJob &job : m_sides)
        QFile::remove(job.path);
}

// A side file names the build it belongs to, so that a set of files from different builds is
// never taken for a copy.
void ImportThreads::runSideJob(const jet::JetReader &reader, SideJob &job)
{
    sqlite::Connection db = createPrivateFile(job.path, &job.error, job.tables.empty() ? nullptr : job.tables.front()->progress);
    if (!db)
        return;
    if (!sqlite::exec(db.get(), QStringLiteral("BEGIN"), &job.error))
        return;
    for (TablePlan *plan : job.tables) {
        if (!sqlite::exec(db.get(), plan->createTable(), &job.error) || !copyRows(db.get(), reader, *plan, &job.error))
            return;
    }
    if (!prepareForIndexes(db.get(), &job.error))
        return;
    for (TablePlan *plan : job.tables)
        if (!createIndexes(db.get(), *plan, &job.error))
            return;
    if (!sqlite::exec(db.get(), QStringLiteral("CREATE TABLE __lineo_part (key TEXT PRIMARY KEY, value TEXT) WITHOUT ROWID; "
                                               "INSERT INTO __lineo_part VALUES ('build', '%1'), ('part', '%2')")
                                    .arg(job.buildId).arg(job.part), &job.error))
        return;
    job.ok = analyze(db.get(), &job.error) && sqlite::exec(db.get(), QStringLiteral("COMMIT"), &job.error);
    if (job.ok) {
        sqlite3 *raw = db.release();
        if (sqlite3_close(raw) != SQLITE_OK) {
            job.error = job.path + QStringLiteral(": ") + sqlite::errorText(raw);
            sqlite3_close_v2(raw);
            job.ok = false;
        }
    }
}

void ImportThreads::runSliceJob(const jet::JetReader &reader, SliceJob &job)
{
    sqlite::Connection db = createPrivateFile(job.path, &job.error, job.plan->progress);
    if (!db)
        return;
    job.ok = sqlite::exec(db.get(), QStringLiteral("BEGIN"), &job.error)
        && sqlite::exec(db.get(), job.plan->createTable(), &job.error)
        && copyRows(db.get(), reader, *job.plan, &job.error, job.part, job.parts, &job.rows, &job.scanFault)
        && sqlite::exec(db.get(), QStringLiteral("COMMIT"), &job.error);
}

// Appends the rows of a finished slice to the table in the main file. The table has no index
// yet, so SQLite copies the records as they are and numbers them on from the last row.
bool ImportThreads::appendSlice(sqlite3 *db, const SliceJob &job, QString *error)
{
    {
        const sqlite::Statement attach = sqlite::prepare(db, "ATTACH DATABASE ?1 AS slice", error);
        if (!attach)
            return false;
        const QByteArray file = QFile::encodeName(job.path);
        sqlite3_bind_text(attach.get(), 1, file.constData(), int(file.size()), SQLITE_STATIC);
        if (sqlite3_step(attach.get()) != SQLITE_DONE) {
            *error = job.path + QStringLiteral(": ") + sqlite::errorText(db);
            return false;
        }
    }
    const QString table = sqlite::quoted(job.plan->def->name);
    const bool ok = sqlite::exec(db, QStringLiteral("INSERT INTO main.%1 SELECT * FROM slice.%1").arg(table), error);
    QString ignored;
    sqlite::exec(db, QStringLiteral("DETACH DATABASE slice"), ok ? error : &ignored);
    return ok;
}

} // namespace lineo::import
