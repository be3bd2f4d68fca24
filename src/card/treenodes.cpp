#include "treenodes.h"

#include <limits>
#include <stdexcept>

namespace lineo {

void TreeNodeStore::clear()
{
    m_nodes.clear();
    m_nodes.shrink_to_fit();
    m_text = QString();
}

int TreeNodeStore::add(int parent, qint32 code, qint32 sex, qint32 fatherCode, qint32 motherCode, const NodeTexts &texts)
{
    if (m_nodes.size() >= size_t(std::numeric_limits<qint32>::max()))
        throw std::length_error("tree too large");
    const int index = int(m_nodes.size());
    int level = 0;
    if (!m_nodes.empty()) {
        Node &p = m_nodes[size_t(parent)];
        // Children of one node are added together: a new first child starts the run.
        if (p.childCount == 0)
            p.firstChild = index;
        else if (p.firstChild + p.childCount != index)
            throw std::logic_error("tree children must be added together");
        ++p.childCount;
        level = p.level + 1;
    } else {
        parent = NoNode;
    }
    const qsizetype captionStart = qBound<qsizetype>(0, texts.captionStart, texts.display.size());
    const qsizetype captionLength = qBound<qsizetype>(0, texts.captionLength, texts.display.size() - captionStart);
    m_nodes.push_back(Node{code, sex, fatherCode, motherCode, parent, NoNode, 0, level, m_text.size(),
                           qint32(texts.display.size()), qint32(captionStart), qint32(captionLength),
                           qint32(texts.spouses.size())});
    m_text += texts.display;
    m_text += texts.spouses;
    return index;
}

int TreeNodeStore::row(int node) const
{
    const int p = parent(node);
    return p == NoNode ? 0 : node - m_nodes[size_t(p)].firstChild;
}

QString TreeNodeStore::displayText(int node) const
{
    const Node &n = m_nodes[size_t(node)];
    return m_text.mid(n.text, n.displayLength);
}

QString TreeNodeStore::caption(int node) const
{
    const Node &n = m_nodes[size_t(node)];
    return m_text.mid(n.text + n.captionStart, n.captionLength);
}

QString TreeNodeStore::spousesText(int node) const
{
    const Node &n = m_nodes[size_t(node)];
    return m_text.mid(n.text + n.displayLength, n.spousesLength);
}

TPersonRec TreeNodeStore::personRec(int node) const
{
    return TPersonRec{code(node), sex(node), caption(node), displayText(node), spousesText(node)};
}

TParentsRec TreeNodeStore::parentsRec(int node) const
{
    return TParentsRec{code(node), fatherCode(node), motherCode(node), sex(node), caption(node), displayText(node)};
}

std::vector<int> TreeNodeStore::displayOrder() const
{
    std::vector<int> order;
    if (m_nodes.empty())
        return order;
    order.reserve(m_nodes.size());
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        order.push_back(node);
        const Node &n = m_nodes[size_t(node)];
        for (int c = n.childCount - 1; c >= 0; --c)
            stack.push_back(n.firstChild + c);
    }
    return order;
}

} // namespace lineo
