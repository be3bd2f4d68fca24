#pragma once
// The descendant tree of a common ancestor as TFLCATree shows and prints it: the selected
// common ancestor as the only top-level node, under it branch 1 (the rows of path 1, then the
// first person unless the ancestor is that person) and branch 2 (path 2, then the second person
// likewise), each node the child of the one before it in its branch.

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace lineo {

// What the tree is built from: the common-ancestor window's current result row and paths and
// the shared first and second person texts.
struct LcaTreeSource
{
    QString rootText;     // person caption + calculateLifeDatesT of the selected result row
    QStringList path1;    // NameFull of the rows of PathTbl1, first to last
    QStringList path2;
    QString text1;        // the first person text
    QString text2;
};

struct LcaTreeNode
{
    // 0 the common ancestor, 1 a person of path 1, 2 the first person, 3 a person of path 2,
    // 4 the second person.
    enum Kind : quint8 { Ancestor, Path1, Person1, Path2, Person2 };

    QString text;
    Kind kind = Ancestor;
    int level = 0;     // the "Колено" column: 0 for the ancestor, 1 for its children, ...
    int parent = -1;   // index of the parent node, -1 for the ancestor
};

// In display order: the ancestor, branch 1 top down, branch 2 top down.
std::vector<LcaTreeNode> buildLcaTree(const LcaTreeSource &source);

// The colour and weight of a node's "Персона" cell.
QColor lcaNodeColor(LcaTreeNode::Kind kind);
bool lcaNodeBold(LcaTreeNode::Kind kind);

} // namespace lineo
