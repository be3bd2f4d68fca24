#pragma once
// The item model of a card's tree over its compact node store: node k of the store is the
// item whose internal id is k; nothing is kept per item. Columns: "Персона" (display text,
// the icon by sex), "Супруги" (descendants only) and "Колено" (the level, root 0). The root
// draws maroon, the spouses column purple for the root and RGB(128, 128, 255) below it.
//
// While a build fills the store the model shows no rows (beginBuild .. endBuild), so that the
// views never read a store that grows under them.

#include "card/treebuilder.h"

#include <QAbstractItemModel>
#include <QIcon>

namespace lineo {

class TreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { PersonColumn, SpousesColumn, LevelColumn };
    enum Role {
        CodeRole = Qt::UserRole + 1,    // the person code
        CaptionRole,                    // the caption that opens the person's card
        SexRole,
        NodeRole,                       // the node in the store
        HotIconRole,                    // the icon of the node under the mouse
    };

    explicit TreeModel(TreeKind kind, QObject *parent = nullptr);

    TreeKind kind() const { return m_kind; }
    TreeNodeStore &store() { return m_store; }
    const TreeNodeStore &store() const { return m_store; }

    void beginBuild();
    void endBuild();
    bool isBuilding() const { return m_building; }

    // The model column of a logical column; -1 when the tree has none.
    int column(Column c) const;
    int nodeOf(const QModelIndex &index) const;      // TreeNodeStore::NoNode for the invisible top
    QModelIndex indexOf(int node, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The icons by sex (1 man, 2 woman; none for other values), normal and hot.
    static QIcon sexIcon(int sex, bool hot);

private:
    Column logical(int modelColumn) const;

    TreeKind m_kind;
    TreeNodeStore m_store;
    bool m_building = false;
};

} // namespace lineo
