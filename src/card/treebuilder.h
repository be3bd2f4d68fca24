#pragma once
// The ancestor and descendant trees of a person, built into a TreeNodeStore by walking the
// database one person at a time with the card's statements; the window and lineo-cli share
// it. The display text of a node is its marks (code, "[X] ", "[C] ", "[Ф] ", as the boxes
// say), the person caption and the short life-years text; the descendant tree can add the
// spouses of each node. A build reports its progress at every expansion step and honours
// the stop request of its kind between rows and between persons.

#include "treenodes.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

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

// One stop request for descendant builds and one for ancestor builds, program-wide.
class TreeStop
{
public:
    static void request(TreeKind kind) { flag(kind).store(true); }
    static void clear(TreeKind kind) { flag(kind).store(false); }
    static bool isRequested(TreeKind kind) { return flag(kind).load(); }

private:
    static std::atomic<bool> &flag(TreeKind kind);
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

    static QString counterText(TreeKind kind, int count);   // "Всего потомков: 5"
    static QString timeText(qint64 elapsedMs);              // "Всего: 1.25  cек."
    static QString timeTextEmpty();                         // "Всего: "
    static QString stoppedWarning();                        // "Построение дерева было остановлено! "

private:
    struct Queries;
    TreeKind m_kind;
    std::unique_ptr<Queries> m_q;
    std::function<void(const TreeProgress &)> m_progress;
};

} // namespace lineo
