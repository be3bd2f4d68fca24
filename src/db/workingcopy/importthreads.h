#pragma once
// The tables of one build spread over threads. The heaviest table goes into the main file, its
// rows inserted in slices on several threads when it is big; the others go into side files on
// side threads, which stay files of their own (parts of the copy, attached on open), so that
// nothing is copied twice.

#include "importplan.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace lineo::jet {
class JetReader;
}

namespace lineo::import {

// Tables imported on a side thread into a side file of the copy.
struct SideJob
{
    QString path;
    int part = 0;
    QString buildId;
    std::vector<TablePlan *> tables;
    qint64 weight = 0;
    QString error;
    bool ok = false;
};

// One part of the rows of the heaviest table, inserted on its own thread into its own file:
// inserting is the slow part of the import, and the parts are joined in order afterwards.
struct SliceJob
{
    QString path;
    TablePlan *plan = nullptr;
    int part = 0;  // of the table's data pages (JetReader::scanPart)
    int parts = 1;
    qint64 rows = 0;
    QString error;
    bool ok = false;
    bool scanFault = false;
};

class ImportThreads
{
public:
    // Plans the work of a build into the file `path`; with an empty path (a copy in memory)
    // every table is imported on the calling thread. Side file n is
    // WorkingCopyBuilder::partPath(path, n) and names the build buildId.
    ImportThreads(const jet::JetReader &reader, std::vector<TablePlan> &plans, const QString &path,
                  const QString &buildId);
    ~ImportThreads(); // waits for the threads
    ImportThreads(const ImportThreads &) = delete;
    ImportThreads &operator=(const ImportThreads &) = delete;

    // The tables for the main file, which the calling thread imports (unless they come in
    // slices).
    const std::vector<TablePlan *> &mainTables() const { return m_main; }
    // Number of side files.
    int parts() const { return int(m_sides.size()); }
    bool sliced() const { return !m_slices.empty(); }
    // Units of work (ImportProgress) of taking the slices into the main file.
    qint64 appendUnits() const;

    void start();
    // Creates the sliced table in db and appends its slices in order as they are done.
    bool takeSlices(sqlite3 *db, QString *error);
    // Waits for the side threads; false with the first failure when ok is still true.
    bool finish(bool ok, QString *error);
    // Removes the side files (after a failed build).
    void removeSideFiles();

private:
    static void runSideJob(const jet::JetReader &reader, SideJob &job);
    static void runSliceJob(const jet::JetReader &reader, SliceJob &job);
    static bool appendSlice(sqlite3 *db, const SliceJob &job, QString *error);
    void join();

    const jet::JetReader &m_reader;
    std::vector<TablePlan *> m_main;
    std::vector<SideJob> m_sides;
    std::vector<SliceJob> m_slices;
    std::vector<std::thread> m_threads;
    // Slices report when they are done, so that the main connection takes each in as soon as
    // it and those before it are ready.
    std::mutex m_doneMutex;
    std::condition_variable m_doneChanged;
    std::vector<bool> m_done;
};

} // namespace lineo::import
