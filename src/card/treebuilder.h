#pragma once
// The ancestor and descendant trees of a person, built into a TreeNodeStore by walking the
// database one person at a time with the card's statements; the window and lineo-cli share
// it. The display text of a node is its marks (code, "[X] ", "[C] ", "[Ф] ", as the boxes
// say), the person caption and the short life-years text; the descendant tree can add the
// spouses of each node. A build reports its progress at every expansion step and honours
// the stop request of its kind between rows and between persons.

#include "treenodes.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace lineo {

class LineoDatabase;

enum class TreeKind { Descendants, Ancestors };

struct TreeOptions
{
    int depth = 1;              // levels below the root; 0 or less is 1
    bool code = false;          // "Код"
    bool dates = true;          // "Даты"
    bool notes = true;          // "Статьи"
    bool childless = true;      // "Бездетность"
    bool photo = true;          // "Фото"
    bool femaleLine = true;     // "Потомки по женской линии" (descendants only)
    bool spouses = false;       // "Супруги потомков" (descendants only)

    static TreeOptions initial(TreeKind kind);   // the page's initial states
    static int depthFromEdit(qint64 value) { return value < 1 ? 1 : int(qMin<qint64>(value, 0x7fffffff)); }
};

// One stop request for descendant builds and one for ancestor builds, program-wide: a request
// stops every build of its kind that runs. It is cleared when the last build of its kind ends;
// set while none runs, it stays until cleared.
class TreeStop
{
public:
    static void request(TreeKind kind) { state(kind).flag.store(true); }
    static void clear(TreeKind kind) { state(kind).flag.store(false); }
    static bool isRequested(TreeKind kind) { return state(kind).flag.load(); }
    // Builds of the kind running now (a stepped build counts from begin to its end).
    static int running(TreeKind kind) { return state(kind).running.load(); }

private:
    friend class TreeBuilder;
    struct State
    {
        std::atomic<bool> flag{false};
        std::atomic<int> running{0};
    };
    static State &state(TreeKind kind);
    static void enter(TreeKind kind) { ++state(kind).running; }
    static void leave(TreeKind kind)
    {
        if (--state(kind).running == 0)
            clear(kind);
    }
};

struct TreeProgress
{
    qint64 elapsedMs = 0;
    int count = 0;
};

struct TreeResult
{
    bool started = false;       // false: a stop request was set before the build
    bool rootFound = false;     // the root's code has a row
    bool stopped = false;
    int count = 0;              // the root, every node and every spouse listed
    qint64 elapsedMs = 0;
};

class TreeBuilder
{
public:
    TreeBuilder(LineoDatabase *database, TreeKind kind);
    ~TreeBuilder();

    TreeKind kind() const { return m_kind; }
    // Called at every expansion step (the window lets its messages through there); it may
    // request the stop.
    void setProgress(std::function<void(const TreeProgress &)> progress) { m_progress = std::move(progress); }

    // Clears store and fills it; a stop request set beforehand leaves everything as it is.
    // The stop request is cleared at the end, also when a failure (SqlError) interrupts it.
    TreeResult build(qint64 rootCode, const TreeOptions &options, TreeNodeStore &store);

    // The same build in slices, for a window that goes on with its events in between: begin()
    // clears store and adds the root (false, and nothing done, when a stop request is set);
    // each resume() goes on for about sliceMs (below 0: to the end) and returns true when the
    // build is over. The store must stay alive and unchanged by others until then. A failure
    // (SqlError) ends the build and is thrown on. Destroying a running builder ends its build.
    bool begin(qint64 rootCode, const TreeOptions &options, TreeNodeStore &store);
    bool resume(qint64 sliceMs);
    bool isRunning() const { return m_running; }
    const TreeResult &result() const { return m_result; }
    // Since the build began; while it runs, the time so far.
    qint64 elapsedMs() const { return m_running ? m_timer.elapsed() : m_result.elapsedMs; }

    static QString counterText(TreeKind kind, int count);   // "Всего потомков: 5"
    static QString timeText(qint64 elapsedMs);              // "Всего: 1.25  cек."
    static QString timeTextEmpty();                         // "Всего: "
    static QString stoppedWarning();                        // "Построение дерева было остановлено! "

private:
    struct Queries;
    struct Row;
    struct Frame
    {
        int first, count, next;
    };
    Row rowOf(int which, int r, bool root);
    QString spousesOf(qint32 code);
    bool addRows(int node, int which);
    bool stopRequested();
    bool step();
    void finish();

    TreeKind m_kind;
    std::unique_ptr<Queries> m_q;
    std::function<void(const TreeProgress &)> m_progress;

    // The build under way.
    bool m_running = false;
    TreeNodeStore *m_store = nullptr;
    TreeOptions m_options;
    TreeResult m_result;
    QElapsedTimer m_timer;
    std::vector<Frame> m_frames;
};

} // namespace lineo
