#include "lcagrids.h"

#include "shell/twolevelheader.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

const QColor Maroon(128, 0, 0);

QString optionalText(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

QVariant optionalNumber(const std::optional<int> &number)
{
    return number ? QVariant(QString::number(*number)) : QVariant();
}

// Drawn cells: filled white, their text at 2 pixels right of and below the cell's corner.
class LcaGridDelegate : public QStyledItemDelegate
{
public:
    explicit LcaGridDelegate(LcaGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const LcaGrid::Drawn drawn = m_grid->drawnColumn(index.column());
        const QString own = index.data().toString();
        if (drawn == LcaGrid::Drawn::None || (drawn == LcaGrid::Drawn::YearQuestionMark && own != u"0"_s)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        painter->fillRect(option.rect, Qt::white);
        painter->setFont(option.font);
        painter->setPen(drawn == LcaGrid::Drawn::RowNumber ? QColor(Qt::black) : Maroon);
        const QFontMetrics metrics(option.font);
        painter->drawText(option.rect.left() + 2, option.rect.top() + 2 + metrics.ascent(),
                          m_grid->shownText(index.row(), index.column()));
        painter->restore();
    }

private:
    LcaGrid *m_grid;
};

} // namespace

// --- ResultTable --------------------------------------------------------------------------

void LcaResultModel::setRows(std::vector<LcaAncestorRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int LcaResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LcaResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LcaResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const LcaAncestorRow &row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameId:
            return QString::number(row.nameId);
        case Name1:
            return optionalText(row.name1);
        case Name2:
            return optionalText(row.name2);
        case Surname:
            return optionalText(row.surname);
        case NickName:
            return optionalText(row.nickName);
        case Dynasty:
            return optionalText(row.dynasty);
        case BirthYear:
            return optionalNumber(row.birthYear);
        case DeathYear:
            return optionalNumber(row.deathYear);
        }
        return {};
    case Qt::ForegroundRole:
        return Maroon;
    case Qt::TextAlignmentRole:
        return int((index.column() == Dynasty ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant LcaResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QString titles[ColumnCount] = {u"Код"_s,      u"Имя"_s,           u"Отчество"_s,     u"Фамилия"_s,
                                                u"Прозвище"_s, u"Династия (Дом) "_s, u"Год|Рождения"_s, u"Год|Смерти"_s};
    return section >= 0 && section < ColumnCount ? titles[section] : QString();
}

// --- PathTbl1, PathTbl2 --------------------------------------------------------------------

void LcaPathModel::setRows(std::vector<LcaPathRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int LcaPathModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LcaPathModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LcaPathModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || role != Qt::DisplayRole)
        return {};
    const LcaPathRow &row = m_rows[size_t(index.row())];
    switch (index.column()) {
    case NameId:
        return QString::number(row.nameId);
    case NameFull:
        return row.nameFull;
    }
    return {};
}

QVariant LcaPathModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QString titles[ColumnCount] = {u"Колено"_s, u"Код"_s, u"Персона"_s};
    return section >= 0 && section < ColumnCount ? titles[section] : QString();
}

// --- The view -----------------------------------------------------------------------------

LcaGrid::LcaGrid(QWidget *parent) : QTableView(parent)
{
    m_header = new TwoLevelHeader(this);
    setHorizontalHeader(m_header);
    setItemDelegate(new LcaGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    m_header->setMinimumSectionSize(1);
    // The selection keeps its colour when the grid loses the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

void LcaGrid::setColumns(const QList<int> &widths, const QList<Drawn> &drawn)
{
    m_widths = widths;
    m_drawn = drawn;
    fitColumns();
}

QString LcaGrid::shownText(int row, int column) const
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return {};
    switch (drawnColumn(column)) {
    case Drawn::RowNumber:
        return QString::number(row + 1);
    case Drawn::YearQuestionMark: {
        const QString own = model()->index(row, column).data().toString();
        return own == u"0"_s ? u"?"_s : own;
    }
    case Drawn::None:
        break;
    }
    return model()->index(row, column).data().toString();
}

void LcaGrid::fitColumns()
{
    if (!model() || m_widths.isEmpty())
        return;
    const int room = viewport()->width();
    double total = 0;
    for (const int w : m_widths)
        total += w;
    if (room <= 0 || total <= 0)
        return;
    int used = 0;
    const int columns = std::min<int>(model()->columnCount(), int(m_widths.size()));
    for (int c = 0; c < columns; ++c) {
        const int w = c + 1 == columns ? std::max(1, room - used) : std::max(1, int(m_widths[c] * room / total));
        setColumnWidth(c, w);
        used += w;
    }
}

void LcaGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void LcaGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit rowDoubleClicked();
}

void LcaGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row() || current.isValid() != previous.isValid())
        emit currentRowChanged(current.isValid() ? current.row() : -1);
}

} // namespace lineo
