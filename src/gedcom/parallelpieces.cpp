#include "parallelpieces.h"

#include "db/base/error.h"

#include <QThread>

#include <algorithm>
#include <exception>

namespace lineo::gedcom {

using namespace Qt::StringLiterals;

int ParallelPieces::defaultWorkers(int maxWorkers)
{
    return std::clamp(QThread::idealThreadCount() - 1, 1, std::max(maxWorkers, 1));
}

ParallelPieces::ParallelPieces(QIODevice &device, Work work, int workers, qint64 pieceSize)
    : m_pieces(device, pieceSize), m_work(std::move(work)), m_maxHeld(size_t(std::max(workers, 1)) * 2),
      m_trash(size_t(std::max(workers, 1)))
{
    for (int i = 0; i < std::max(workers, 1); ++i)
        m_threads.emplace_back([this, i] { run(i); });
}

ParallelPieces::~ParallelPieces()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

void ParallelPieces::run(int worker)
{
    auto &trash = m_trash[size_t(worker)];
    for (;;) {
        RecordPiece piece;
        std::vector<std::unique_ptr<Result>> done;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty() || !trash.empty(); });
            done.swap(trash);
            if (m_stopping)
                return;
            if (m_queue.empty())
                continue;
            piece = std::move(m_queue.front());
            m_queue.pop_front();
        }
        done.clear();
        std::unique_ptr<Result> result;
        QString error;
        try {
            result = m_work(piece);
            if (!result)
                result = std::make_unique<Result>();
            result->end = piece.end;
            result->worker = worker;
        } catch (const std::exception &e) {
            error = exceptionText(e);
        }
        {
            const std::lock_guard lock(m_mutex);
            if (!error.isEmpty() && !m_failed) {
                m_failed = true;
                m_workError = error;
            }
            m_results[piece.index] = std::move(result);
        }
        m_done.notify_all();
    }
}

void ParallelPieces::fill()
{
    // Reading happens here, on the calling thread, while the workers run.
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_readAll || m_failed || m_held >= m_maxHeld)
                return;
        }
        RecordPiece piece;
        const bool got = m_pieces.next(&piece);
        const std::lock_guard lock(m_mutex);
        if (!got) {
            m_readAll = true;
            if (m_pieces.failed()) {
                m_failed = true;
                m_readFailed = true;
            }
            return;
        }
        ++m_read;
        ++m_held;
        m_queue.push_back(std::move(piece));
        m_wake.notify_one();
    }
}

ParallelPieces::Result *ParallelPieces::next()
{
    if (m_current) {
        {
            const std::lock_guard lock(m_mutex);
            m_trash[size_t(m_current->worker)].push_back(std::move(m_current));
        }
        m_wake.notify_all();
    }
    fill();
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_failed)
            return nullptr;
        const auto it = m_results.find(m_next);
        if (it != m_results.end()) {
            m_current = std::move(it->second);
            m_results.erase(it);
            ++m_next;
            --m_held;
            lock.unlock();
            fill();
            return m_current.get();
        }
        if (m_readAll && m_next >= m_read)
            return nullptr;
        if (!m_readAll && m_held < m_maxHeld) {
            lock.unlock();
            fill();
            lock.lock();
            continue;
        }
        m_done.wait(lock);
    }
}

} // namespace lineo::gedcom
