#include "lcatreenodes.h"

namespace lineo {

std::vector<LcaTreeNode> buildLcaTree(const LcaTreeSource &source)
{
    std::vector<LcaTreeNode> nodes;
    nodes.push_back({source.rootText, LcaTreeNode::Ancestor, 0, -1});
    const auto branch = [&](const QStringList &path, LcaTreeNode::Kind pathKind, const QString &person,
                            LcaTreeNode::Kind personKind) {
        int parent = 0;
        for (const QString &text : path) {
            nodes.push_back({text, pathKind, nodes[size_t(parent)].level + 1, parent});
            parent = int(nodes.size()) - 1;
        }
        if (source.rootText != person)
            nodes.push_back({person, personKind, nodes[size_t(parent)].level + 1, parent});
    };
    branch(source.path1, LcaTreeNode::Path1, source.text1, LcaTreeNode::Person1);
    branch(source.path2, LcaTreeNode::Path2, source.text2, LcaTreeNode::Person2);
    return nodes;
}

QColor lcaNodeColor(LcaTreeNode::Kind kind)
{
    switch (kind) {
    case LcaTreeNode::Ancestor:
        return QColor(128, 0, 0);   // maroon
    case LcaTreeNode::Path1:
    case LcaTreeNode::Person1:
        return QColor(0, 0, 255);   // blue
    case LcaTreeNode::Path2:
    case LcaTreeNode::Person2:
        return QColor(0, 128, 128); // teal
    }
    return {};
}

bool lcaNodeBold(LcaTreeNode::Kind kind)
{
    return kind == LcaTreeNode::Ancestor || kind == LcaTreeNode::Person1 || kind == LcaTreeNode::Person2;
}

} // namespace lineo
