#pragma once
// The common-ancestor walk of the window, run on a worker thread so that the window stays live:
// the parent links are read there once per working copy, the walk reports its statistics into
// atomics that the window reads on its own timer (nothing per entry reaches the UI thread), and
// the trace comes back as a queued signal. Runs are numbered; a stop ends the running one at its
// next entry and drops any run queued behind it, and their traces are reported as stopped.

#include "kinship/kinshipnames.h"
#include "kinship/lcatrace.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

namespace lineo {

class Pedigree;
class WorkingCopy;

class LcaSearchRunner : public QObject
{
    Q_OBJECT
public:
    explicit LcaSearchRunner(QObject *parent = nullptr);
    // Stops the run and waits for the worker (reading the parent links cannot be interrupted).
    ~LcaSearchRunner() override;

    // Starts the walk of p1 and p2 over the parent links of copy; returns the run's number.
    quint64 start(std::shared_ptr<WorkingCopy> copy, qint32 p1, qint32 p2);
    // The same over given parent links (benchmarks, tests).
    quint64 start(std::shared_ptr<const Pedigree> links, qint32 p1, qint32 p2);
    // Stops every run started so far.
    void stop();
    // The generations from ancestor down to p1 and p2 on the links of the last run, counted on
    // the worker (over both whole ancestries); reported by kinshipCounted with the tag.
    void countKinship(quint64 tag, qint32 p1, qint32 p2, qint32 ancestor);

    // The statistics of the run in progress (of the last one after it ended).
    LcaStatistics statistics() const;
    // Runs started and not yet reported.
    int pending() const { return m_pending; }

signals:
    void finished(quint64 run, const lineo::LcaTrace &trace);
    // The parent links could not be read: the database's error text.
    void failed(quint64 run, const QString &message);
    // Nothing when the ancestor is not one of both.
    void kinshipCounted(quint64 tag, const std::optional<lineo::KinshipDegree> &degree);

private:
    quint64 enqueue(std::shared_ptr<WorkingCopy> copy, std::shared_ptr<const Pedigree> links, qint32 p1, qint32 p2);
    // On the worker.
    void work(quint64 run, const std::shared_ptr<WorkingCopy> &copy, std::shared_ptr<const Pedigree> links, qint32 p1,
              qint32 p2);
    bool stopped(quint64 run) const { return m_stopThrough.load(std::memory_order_relaxed) >= run; }

    QThread m_thread;
    QObject *m_worker = nullptr;   // lives on m_thread
    quint64 m_lastRun = 0;
    int m_pending = 0;
    std::atomic<quint64> m_stopThrough{0};
    std::atomic<qint64> m_g1{0}, m_g2{0}, m_v1{0}, m_v2{0};

    // Worker only: the links read last, and the copy they were read from; the links of the last run.
    std::shared_ptr<const Pedigree> m_links;
    std::shared_ptr<const Pedigree> m_runLinks;
    std::weak_ptr<WorkingCopy> m_linksCopy;
};

} // namespace lineo
