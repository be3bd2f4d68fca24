#pragma once
// The descendant tree of a common ancestor (TFLCATree): created once and shown modally from the
// common-ancestor window; every activation rebuilds the tree from that window's current result
// row and paths. "Печать дерева" prints it with its column header through the system print
// dialog; the preview shows the same pages and saves them as PDF.

#include "lcatreenodes.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QToolButton;
class QPushButton;
class QTreeWidget;

namespace lineo {

class TFLCATree : public QDialog
{
    Q_OBJECT
public:
    // What to build from: asked at every activation; nothing leaves the tree empty.
    using Source = std::function<std::optional<LcaTreeSource>()>;

    explicit TFLCATree(QWidget *parent = nullptr);

    // The one tree window, created on first use as a child of parent's top-level window.
    static TFLCATree *instance(QWidget *parent);

    void setSource(Source source) { m_source = std::move(source); }
    // Clears the tree and builds it again from the source, every node expanded.
    void rebuild();

    QTreeWidget *tree() const { return LCATree; }
    const std::vector<LcaTreeNode> &nodes() const { return m_nodes; }

    void PrintChldBtnClick();
    void PreviewBtnClick();

    static QString caption();   // "Дерево потомков общего предка до заданных персон"

protected:
    bool event(QEvent *event) override;

private:
    Source m_source;
    std::vector<LcaTreeNode> m_nodes;

    QTreeWidget *LCATree = nullptr;
    QToolButton *PrintChldBtn = nullptr;
    QToolButton *PreviewBtn = nullptr;
    QPushButton *ExitBtn = nullptr;
};

} // namespace lineo
