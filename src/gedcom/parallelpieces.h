#pragma once
// A file read in record pieces (RecordPieces) by worker threads, their results handed on in
// file order. The calling thread reads the file; the workers turn pieces into results (the
// work must not share anything unguarded); at most a few pieces are held at a time. A result
// is destroyed by the worker that made it, so that each thread frees what it allocated.

#include "recordpieces.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QIODevice;

namespace lineo::gedcom {

class ParallelPieces
{
public:
    struct Result
    {
        virtual ~Result() = default;
        qint64 end = 0; // bytes of the file up to the end of its piece
        int worker = 0;
    };
    using Work = std::function<std::unique_ptr<Result>(const RecordPiece &piece)>;

    // Workers for a file read from the device's current position: the machine's cores but
    // one, at most maxWorkers.
    static int defaultWorkers(int maxWorkers = 4);

    ParallelPieces(QIODevice &device, Work work, int workers, qint64 pieceSize = 1 << 20);
    ~ParallelPieces();
    ParallelPieces(const ParallelPieces &) = delete;
    ParallelPieces &operator=(const ParallelPieces &) = delete;

    // The next result in file order, valid until the next call; nullptr at the end, and when
    // the file could not be read (readFailed()) or the work threw (workError()).
    Result *next();
    bool readFailed() const { return m_readFailed; }
    QString workError() const { return m_workError; }

private:
    void run(int worker);
    void fill();

    RecordPieces m_pieces;
    Work m_work;
    size_t m_maxHeld;
    std::vector<std::thread> m_threads;

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::deque<RecordPiece> m_queue;
    std::map<qint64, std::unique_ptr<Result>> m_results;
    std::unique_ptr<Result> m_current;                      // handed on last
    std::vector<std::vector<std::unique_ptr<Result>>> m_trash; // by worker: to destroy
    size_t m_held = 0;     // pieces queued, being worked on or done and not handed on
    qint64 m_next = 0;     // index of the next result to hand on
    qint64 m_read = 0;     // pieces read
    bool m_readAll = false;
    bool m_stopping = false;
    bool m_failed = false; // either of:
    bool m_readFailed = false;
    QString m_workError;
};

} // namespace lineo::gedcom
