#pragma once
// The nodes of an ancestor or descendant tree in one compact store: a fixed record per node
// and every text in one shared buffer. A node's children are added together, so they lie
// next to each other; the root is node 0.

#include <QString>
#include <QtGlobal>

#include <vector>

namespace lineo {

// A node of the descendant tree.
struct TPersonRec
{
    qint32 code = 0;
    qint32 sex = 0;
    QString caption;        // opens the person's card
    QString displayText;    // column "Персона"
    QString spousesText;    // column "Супруги"
};

// A node of the ancestor tree.
struct TParentsRec
{
    qint32 code = 0;
    qint32 fatherCode = 0;
    qint32 motherCode = 0;
    qint32 sex = 0;
    QString caption;
    QString displayText;
};

class TreeNodeStore
{
public:
    static constexpr int NoNode = -1;

    struct NodeTexts
    {
        QString display;
        qsizetype captionStart = 0;    // the caption is display.mid(captionStart, captionLength)
        qsizetype captionLength = 0;
        QString spouses;
    };

    void clear();
    bool isEmpty() const { return m_nodes.empty(); }
    int size() const { return int(m_nodes.size()); }

    // Adds the root (when empty) or a child of parent; returns the new node.
    int add(int parent, qint32 code, qint32 sex, qint32 fatherCode, qint32 motherCode, const NodeTexts &texts);

    int parent(int node) const { return m_nodes[size_t(node)].parent; }
    int childCount(int node) const { return m_nodes[size_t(node)].childCount; }
    int child(int node, int row) const { return m_nodes[size_t(node)].firstChild + row; }
    int row(int node) const;                       // among its parent's children; 0 for the root
    int level(int node) const { return m_nodes[size_t(node)].level; }
    qint32 code(int node) const { return m_nodes[size_t(node)].code; }
    qint32 sex(int node) const { return m_nodes[size_t(node)].sex; }
    qint32 fatherCode(int node) const { return m_nodes[size_t(node)].father; }
    qint32 motherCode(int node) const { return m_nodes[size_t(node)].mother; }
    QString displayText(int node) const;
    QString caption(int node) const;
    QString spousesText(int node) const;

    TPersonRec personRec(int node) const;
    TParentsRec parentsRec(int node) const;

    // The nodes in the order the expanded tree shows them: each node before its children.
    std::vector<int> displayOrder() const;

private:
    struct Node
    {
        qint32 code;
        qint32 sex;
        qint32 father;
        qint32 mother;
        qint32 parent;
        qint32 firstChild;
        qint32 childCount;
        qint32 level;
        qint64 text;            // start of the display text in m_text; the spouses text follows
        qint32 displayLength;
        qint32 captionStart;
        qint32 captionLength;
        qint32 spousesLength;
    };
    std::vector<Node> m_nodes;
    QString m_text;
};

} // namespace lineo
