#include "lcasearchrunner.h"

#include "kinship/commonancestorsearch.h"
#include "kinship/lcawalk.h"
#include "kinship/pedigree.h"

#include "db/base/error.h"
#include "db/workingcopy/workingcopy.h"

#include <QMetaObject>

namespace lineo {

LcaSearchRunner::LcaSearchRunner(QObject *parent) : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("LcaSearch"));
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

LcaSearchRunner::~LcaSearchRunner()
{
    stop();
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

quint64 LcaSearchRunner::start(std::shared_ptr<WorkingCopy> copy, qint32 p1, qint32 p2)
{
    return enqueue(std::move(copy), nullptr, p1, p2);
}

quint64 LcaSearchRunner::start(std::shared_ptr<const Pedigree> links, qint32 p1, qint32 p2)
{
    return enqueue(nullptr, std::move(links), p1, p2);
}

quint64 LcaSearchRunner::enqueue(std::shared_ptr<WorkingCopy> copy, std::shared_ptr<const Pedigree> links, qint32 p1,
                                 qint32 p2)
{
    const quint64 run = ++m_lastRun;
    ++m_pending;
    QMetaObject::invokeMethod(
        m_worker, [this, run, copy = std::move(copy), links = std::move(links), p1, p2] { work(run, copy, links, p1, p2); },
        Qt::QueuedConnection);
    return run;
}

void LcaSearchRunner::stop()
{
    m_stopThrough.store(m_lastRun, std::memory_order_relaxed);
}

void LcaSearchRunner::countKinship(quint64 tag, qint32 p1, qint32 p2, qint32 ancestor)
{
    ++m_pending;
    QMetaObject::invokeMethod(
        m_worker,
        [this, tag, p1, p2, ancestor] {
            std::optional<KinshipDegree> degree;
            if (m_runLinks)
                degree = CommonAncestorSearch::kinshipDegree(*m_runLinks, p1, p2, ancestor);
            QMetaObject::invokeMethod(
                this,
                [this, tag, degree] {
                    --m_pending;
                    emit kinshipCounted(tag, degree);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

LcaStatistics LcaSearchRunner::statistics() const
{
    return {m_g1.load(std::memory_order_relaxed), m_g2.load(std::memory_order_relaxed),
            m_v1.load(std::memory_order_relaxed), m_v2.load(std::memory_order_relaxed)};
}

void LcaSearchRunner::work(quint64 run, const std::shared_ptr<WorkingCopy> &copy, std::shared_ptr<const Pedigree> links,
                           qint32 p1, qint32 p2)
{
    const auto report = [this, run](auto signal, auto value) {
        QMetaObject::invokeMethod(
            this,
            [this, run, signal, value] {
                --m_pending;
                emit(this->*signal)(run, value);
            },
            Qt::QueuedConnection);
    };
    m_g1 = m_g2 = m_v1 = m_v2 = 0;
    LcaTrace trace;
    trace.outcome = LcaOutcome::Stopped;
    if (stopped(run)) {
        report(&LcaSearchRunner::finished, trace);
        return;
    }
    if (!links) {
        try {
            if (!m_links || m_linksCopy.lock() != copy) {
                m_links.reset();
                if (!copy)
                    throw SqlError(QStringLiteral("База данных не открыта"));
                m_links = std::make_shared<const Pedigree>(Pedigree::load(*copy));
                m_linksCopy = copy;
            }
        } catch (const std::exception &e) {
            report(&LcaSearchRunner::failed, exceptionText(e));
            return;
        }
        links = m_links;
    }
    m_runLinks = links;
    LcaWalk walk(*links);
    // Every 64th entry: often enough for the window's repaints and a stop within microseconds,
    // rarely enough to cost the walk nothing measurable.
    walk.setProgress([this, run, &walk, entries = quint32(0)](const LcaStatistics &s) mutable {
        if ((++entries & 63) != 1)
            return;
        m_g1.store(s.g1, std::memory_order_relaxed);
        m_g2.store(s.g2, std::memory_order_relaxed);
        m_v1.store(s.v1, std::memory_order_relaxed);
        m_v2.store(s.v2, std::memory_order_relaxed);
        if (stopped(run))
            walk.requestStop();
    });
    if (stopped(run))
        walk.requestStop();
    trace = walk.run(p1, p2);
    m_g1 = trace.statistics.g1;
    m_g2 = trace.statistics.g2;
    m_v1 = trace.statistics.v1;
    m_v2 = trace.statistics.v2;
    report(&LcaSearchRunner::finished, trace);
}

} // namespace lineo
