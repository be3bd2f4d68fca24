#pragma once
// The state of one open of a working copy as the threads that import report it and whoever
// watches reads it: how much of the estimated work is done, and a request to stop.

#include <QtGlobal>

#include <algorithm>
#include <atomic>

namespace lineo {

class ImportProgress
{
public:
    // Units of work an import counts: a row copied costs as many units as its columns and
    // four more (RowUnits); an index built or a slice taken in is counted when it is done.
    static constexpr qint64 RowUnits = 4;

    // Asks the open to stop as soon as it can; an import stopped so leaves no file behind.
    // Any thread.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // Whether an import runs (the copy was not in the cache).
    bool importing() const { return m_total.load(std::memory_order_relaxed) > 0; }
    // Share of the estimated work done, 0 to 1; 0 until an import starts.
    double fraction() const
    {
        const qint64 total = m_total.load(std::memory_order_relaxed);
        if (total <= 0)
            return 0;
        return std::clamp(double(m_done.load(std::memory_order_relaxed)) / double(total), 0.0, 1.0);
    }

    // Set by the import.
    void begin(qint64 totalUnits)
    {
        m_done.store(0, std::memory_order_relaxed);
        m_total.store(std::max<qint64>(totalUnits, 1), std::memory_order_relaxed);
    }
    void advance(qint64 units) { m_done.fetch_add(units, std::memory_order_relaxed); }
    const std::atomic<bool> *cancelFlag() const { return &m_cancelled; }

private:
    std::atomic<qint64> m_total{0};
    std::atomic<qint64> m_done{0};
    std::atomic<bool> m_cancelled{false};
};

} // namespace lineo
