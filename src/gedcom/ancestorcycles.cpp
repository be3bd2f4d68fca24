#include "ancestorcycles.h"

#include <algorithm>
#include <array>
#include <deque>

namespace lineo::gedcom {

namespace {

// Tarjan's strongly connected components without recursion: ancestries may be a million
// generations deep.
class Components
{
public:
    Components(const std::vector<int> &father, const std::vector<int> &mother)
        : m_father(father), m_mother(mother), m_index(father.size(), -1), m_low(father.size(), 0),
          m_onStack(father.size(), 0), m_component(father.size(), -1)
    {
        for (size_t p = 0; p < father.size(); ++p)
            if (m_index[p] < 0)
                visit(int(p));
    }

    // Component of each person; components of more than one person or with a self link,
    // each as its members in ascending order.
    const std::vector<int> &component() const { return m_component; }
    const std::vector<std::vector<int>> &cyclic() const { return m_cyclic; }

    std::array<int, 2> parents(int p) const { return {m_father[size_t(p)], m_mother[size_t(p)]}; }

private:
    struct Frame
    {
        int person;
        int next; // the parent to look at next: 0 father, 1 mother, 2 done
    };

    void visit(int root)
    {
        std::vector<Frame> calls{{root, 0}};
        open(root);
        while (!calls.empty()) {
            Frame &f = calls.back();
            const int p = f.person;
            if (f.next < 2) {
                const int q = parents(p)[size_t(f.next++)];
                if (q < 0 || size_t(q) >= m_index.size())
                    continue;
                if (m_index[size_t(q)] < 0) {
                    open(q);
                    calls.push_back({q, 0});
                } else if (m_onStack[size_t(q)]) {
                    m_low[size_t(p)] = std::min(m_low[size_t(p)], m_index[size_t(q)]);
                }
                continue;
            }
            calls.pop_back();
            if (!calls.empty()) {
                const int caller = calls.back().person;
                m_low[size_t(caller)] = std::min(m_low[size_t(caller)], m_low[size_t(p)]);
            }
            if (m_low[size_t(p)] == m_index[size_t(p)])
                close(p);
        }
    }

    void open(int p)
    {
        m_index[size_t(p)] = m_low[size_t(p)] = m_next++;
        m_stack.push_back(p);
        m_onStack[size_t(p)] = 1;
    }

    void close(int root)
    {
        std::vector<int> members;
        int q;
        do {
            q = m_stack.back();
            m_stack.pop_back();
            m_onStack[size_t(q)] = 0;
            m_component[size_t(q)] = m_components;
            members.push_back(q);
        } while (q != root);
        const auto links = parents(root);
        if (members.size() > 1 || links[0] == root || links[1] == root) {
            std::sort(members.begin(), members.end());
            m_cyclic.push_back(std::move(members));
        }
        ++m_components;
    }

    const std::vector<int> &m_father, &m_mother;
    std::vector<int> m_index, m_low;
    std::vector<char> m_onStack;
    std::vector<int> m_component;
    std::vector<int> m_stack;
    std::vector<std::vector<int>> m_cyclic;
    int m_next = 0, m_components = 0;
};

} // namespace

std::vector<AncestorCycle> findAncestorCycles(const std::vector<int> &father, const std::vector<int> &mother)
{
    const Components components(father, mother);
    std::vector<AncestorCycle> cycles;
    std::vector<int> before(father.size(), -1); // the child through which the search reached p
    for (const std::vector<int> &members : components.cyclic()) {
        // Breadth first from the first person through parents in the group, back to them.
        const int start = members.front(), group = components.component()[size_t(start)];
        std::deque<int> queue{start};
        int last = -1;
        while (!queue.empty() && last < 0) {
            const int p = queue.front();
            queue.pop_front();
            for (const int q : components.parents(p)) {
                if (q < 0 || size_t(q) >= father.size() || components.component()[size_t(q)] != group)
                    continue;
                if (q == start) {
                    last = p;
                    break;
                }
                if (before[size_t(q)] < 0) {
                    before[size_t(q)] = p;
                    queue.push_back(q);
                }
            }
        }
        AncestorCycle c;
        c.groupSize = int(members.size());
        c.path.push_back(start);
        for (int p = last; p != start; p = before[size_t(p)])
            c.path.push_back(p);
        std::reverse(c.path.begin() + 1, c.path.end());
        c.path.push_back(start);
        cycles.push_back(std::move(c));
    }
    std::sort(cycles.begin(), cycles.end(),
              [](const AncestorCycle &a, const AncestorCycle &b) { return a.path.front() < b.path.front(); });
    return cycles;
}

} // namespace lineo::gedcom
