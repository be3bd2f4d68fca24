#include "treemodel.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>

static void initTreeIconResources()
{
    Q_INIT_RESOURCE(treeicons);
}

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

const QColor RootColor(128, 0, 0);          // maroon
const QColor RootSpousesColor(128, 0, 128); // purple
const QColor SpousesColor(128, 128, 255);

// Made once for the run, like the card's other icons.
class TreeIcons : public QObject
{
public:
    using QObject::QObject;
    QIcon icon(const QString &name)
    {
        auto it = m_icons.find(name);
        if (it == m_icons.end())
            it = m_icons.insert(name, QIcon(u":/tree/"_s + name + u".svg"_s));
        return *it;
    }

private:
    QHash<QString, QIcon> m_icons;
};

} // namespace

QIcon TreeModel::sexIcon(int sex, bool hot)
{
    if (sex != 1 && sex != 2)
        return {};
    static QPointer<TreeIcons> icons;
    if (!icons) {
        initTreeIconResources();
        icons = new TreeIcons(QCoreApplication::instance());
    }
    return icons->icon(QString(sex == 1 ? u"man"_s : u"woman"_s) + (hot ? u"-hot"_s : u""_s));
}

TreeModel::TreeModel(TreeKind kind, QObject *parent) : QAbstractItemModel(parent), m_kind(kind) {}

// Two short resets rather than one across the build: between them the views know an empty
// model and hold no index into the store.
void TreeModel::beginBuild()
{
    if (m_building)
        return;
    beginResetModel();
    m_building = true;
    endResetModel();
}

void TreeModel::endBuild()
{
    if (!m_building)
        return;
    beginResetModel();
    m_building = false;
    endResetModel();
}

int TreeModel::column(Column c) const
{
    if (m_kind == TreeKind::Descendants)
        return int(c);
    return c == PersonColumn ? 0 : c == LevelColumn ? 1 : -1;
}

TreeModel::Column TreeModel::logical(int modelColumn) const
{
    if (m_kind == TreeKind::Descendants)
        return Column(modelColumn);
    return modelColumn == 0 ? PersonColumn : LevelColumn;
}

int TreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? int(index.internalId()) : TreeNodeStore::NoNode;
}

QModelIndex TreeModel::indexOf(int node, int column) const
{
    if (m_building || node < 0 || node >= m_store.size())
        return {};
    return createIndex(m_store.row(node), column, quintptr(node));
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (m_building || row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row == 0 && !m_store.isEmpty() ? createIndex(0, column, quintptr(0)) : QModelIndex();
    const int p = nodeOf(parent);
    if (row >= m_store.childCount(p))
        return {};
    return createIndex(row, column, quintptr(m_store.child(p, row)));
}

QModelIndex TreeModel::parent(const QModelIndex &child) const
{
    if (m_building || !child.isValid())
        return {};
    const int p = m_store.parent(nodeOf(child));
    return p == TreeNodeStore::NoNode ? QModelIndex() : createIndex(m_store.row(p), 0, quintptr(p));
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    if (m_building)
        return 0;
    if (!parent.isValid())
        return m_store.isEmpty() ? 0 : 1;
    return parent.column() == 0 ? m_store.childCount(nodeOf(parent)) : 0;
}

int TreeModel::columnCount(const QModelIndex &) const
{
    return m_kind == TreeKind::Descendants ? 3 : 2;
}

bool TreeModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    if (m_building || !index.isValid())
        return {};
    const int node = nodeOf(index);
    const Column c = logical(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (c == PersonColumn)
            return m_store.displayText(node);
        if (c == SpousesColumn)
            return m_store.spousesText(node);
        return QString::number(m_store.level(node));
    case Qt::ToolTipRole:
        // The whole text where the column cuts it.
        if (c == PersonColumn)
            return m_store.displayText(node);
        if (c == SpousesColumn && m_store.spousesText(node).size() > 0)
            return m_store.spousesText(node);
        return {};
    case Qt::ForegroundRole:
        if (c == PersonColumn && node == 0)
            return QBrush(RootColor);
        if (c == SpousesColumn)
            return QBrush(node == 0 ? RootSpousesColor : SpousesColor);
        return {};
    case Qt::DecorationRole:
        return c == PersonColumn ? QVariant(sexIcon(m_store.sex(node), false)) : QVariant();
    case HotIconRole:
        return c == PersonColumn ? QVariant(sexIcon(m_store.sex(node), true)) : QVariant();
    case CodeRole:
        return m_store.code(node);
    case CaptionRole:
        return m_store.caption(node);
    case SexRole:
        return m_store.sex(node);
    case NodeRole:
        return node;
    default:
        return {};
    }
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    switch (logical(section)) {
    case PersonColumn: return u"Персона"_s;
    case SpousesColumn: return u"Супруги"_s;
    case LevelColumn: return u"Колено"_s;
    }
    return {};
}

} // namespace lineo
