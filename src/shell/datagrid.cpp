#include "datagrid.h"

#include "gridfinddialog.h"

#include "db/dataset/datasetmodel.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <vector>

using namespace Qt::StringLiterals;

namespace lineo {

// Paints the grid's row colours and the icons of value columns; the current row is drawn
// in the active highlight, the other selected rows in a lighter tone of it.
class DataGridDelegate : public QStyledItemDelegate
{
public:
    explicit DataGridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_grid->isIconColumn(index.column())) {
            option->text.clear();
            option->icon = m_grid->iconFor(index.column(), index.data(Qt::EditRole));
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationAlignment = Qt::AlignCenter;
            option->decorationPosition = QStyleOptionViewItem::Top;
            option->displayAlignment = Qt::AlignCenter;
        }
        const QColor back = m_grid->rowBackground(index.row());
        if (back.isValid())
            option->backgroundBrush = back;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool selected = opt.state & QStyle::State_Selected;
        if (selected) {
            const QColor highlight = m_grid->palette().color(QPalette::Active, QPalette::Highlight);
            const bool current = index.row() == m_grid->currentRowIndex();
            const QColor fill = current ? highlight : highlight.lighter(160);
            painter->fillRect(opt.rect, fill);
            opt.state &= ~QStyle::State_Selected;
            opt.backgroundBrush = Qt::NoBrush;
            opt.palette.setColor(QPalette::Text, current ? m_grid->palette().color(QPalette::Active, QPalette::HighlightedText)
                                                         : m_grid->palette().color(QPalette::Text));
        } else if (opt.backgroundBrush.style() != Qt::NoBrush) {
            painter->fillRect(opt.rect, opt.backgroundBrush);
            opt.backgroundBrush = Qt::NoBrush;
        }
        opt.state &= ~QStyle::State_HasFocus;
        if (m_grid->isIconColumn(index.column())) {
            if (!opt.icon.isNull()) {
                const int side = std::min({opt.rect.height() - 2, opt.rect.width() - 2, 16});
                const QRect r(opt.rect.center().x() - side / 2 + 1, opt.rect.center().y() - side / 2 + 1, side, side);
                opt.icon.paint(painter, r);
            }
            return;
        }
        // Drawn from the prepared option: the base class would prepare it again and bring
        // the row colour back over the highlight.
        const QWidget *view = opt.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view);
    }

    // The text of a cell when the style elides it in its room (the style's text margins
    // inside its text rectangle), else empty.
    QString clippedText(const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (opt.text.isEmpty() || !(opt.features & QStyleOptionViewItem::HasDisplay))
            return {};
        const QWidget *view = opt.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        return opt.fontMetrics.horizontalAdvance(opt.text) > textRect.width() - 2 * margin ? opt.text : QString();
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip || index.data(Qt::ToolTipRole).isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = clippedText(option, index);
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
        return true;
    }

private:
    DataGrid *m_grid;
};

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    m_header = new TwoLevelHeader(this);
    setHorizontalHeader(m_header);
    m_delegate = new DataGridDelegate(this);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Always there, so that fitting the columns does not change the room it takes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    // The fitted widths are the widths: the style's minimum would widen narrow columns past
    // the grid's width.
    m_header->setMinimumSectionSize(1);
    m_alternate = palette().color(QPalette::Midlight);

    // The selection keeps its colour when the grid loses the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    applyFont();

    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
}

DataGrid::~DataGrid() = default;

void DataGrid::applyFont()
{
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 2);
}

void DataGrid::setDatasetModel(DatasetModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    if (model) {
        connect(model, &DatasetModel::currentRowChanged, this, &DataGrid::onModelRowChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    }
    onModelReset();
}

void DataGrid::onModelReset()
{
    fitColumns();
    m_header->updateGeometry();
    if (m_model)
        onModelRowChanged(m_model->currentRow());
}

void DataGrid::onModelRowChanged(int row)
{
    if (m_syncing || !m_model)
        return;
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount()) {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex index = m_model->index(row, std::max(0, column));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_syncing = false;
    emit currentRowChanged(row);
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !m_model || !current.isValid() || current.row() == previous.row())
        return;
    m_syncing = true;
    m_model->setCurrentRow(current.row());
    m_syncing = false;
    emit currentRowChanged(current.row());
}

void DataGrid::setSortMark(int column, SortMark mark)
{
    m_header->setSortMark(column, mark);
    // The mark takes room from its title.
    fitColumns();
}

QString DataGrid::clippedText(const QModelIndex &index) const
{
    if (!index.isValid() || isIconColumn(index.column()))
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return m_delegate->clippedText(option, index);
}

int DataGrid::currentRowIndex() const
{
    return m_model ? m_model->currentRow() : -1;
}

void DataGrid::setCurrentRowIndex(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    // Through the dataset, so that its followers (details, previews) move along.
    if (!m_model->setCurrentRow(row))
        return;
    if (currentIndex().row() != row)
        onModelRowChanged(row);
}

void DataGrid::setColumnWidths(const QList<int> &widths)
{
    m_widths = widths;
    fitColumns();
}

// The width a column needs at least: a date column its "dd.mm.yyyy" text with the cell's
// margins, any other a sliver.
int DataGrid::minimumColumnWidth(int column) const
{
    constexpr int Sliver = 12;
    if (!m_model || !m_model->dataset())
        return Sliver;
    const Dataset *data = m_model->dataset();
    const int field = m_model->fieldOfColumn(column);
    if (field < 0 || field >= data->fieldCount() || data->field(field).kind != Dataset::FieldKind::Date)
        return Sliver;
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return fontMetrics().horizontalAdvance(u"00.00.0000"_s) + 2 * margin + 4;
}

void DataGrid::fitColumns()
{
    if (!model() || m_widths.isEmpty())
        return;
    const int columns = model()->columnCount();
    std::vector<int> shown;
    double total = 0;
    for (int c = 0; c < columns; ++c)
        if (!isColumnHidden(c)) {
            shown.push_back(c);
            total += c < m_widths.size() ? m_widths[c] : 64;
        }
    const int room = viewport()->width();
    if (total <= 0 || room <= 0 || shown.empty())
        return;

    // The given widths scaled to the room. A date column's minimum is its whole date; the
    // titles' widths are minimums too as far as the room allows: when it does not, each column
    // gets the same share of what its title needs beyond its own minimum.
    std::vector<double> width(shown.size());
    std::vector<double> least(shown.size());
    double hardTotal = 0, titleTotal = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const int c = shown[i];
        width[i] = (c < m_widths.size() ? m_widths[c] : 64) * room / total;
        least[i] = minimumColumnWidth(c);
        hardTotal += least[i];
        titleTotal += std::max<double>(least[i], m_header->titleWidth(c));
    }
    if (titleTotal > hardTotal && hardTotal < room) {
        const double share = std::min(1.0, (room - hardTotal) / (titleTotal - hardTotal));
        for (size_t i = 0; i < shown.size(); ++i)
            least[i] += std::max(0.0, m_header->titleWidth(shown[i]) - least[i]) * share;
    }
    // Columns below their minimum get it, taken from the others in proportion to what they
    // have above theirs.
    double deficit = 0, excess = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (width[i] < least[i])
            deficit += least[i] - width[i];
        else
            excess += width[i] - least[i];
    }
    if (deficit > 0) {
        const double share = excess > 0 ? std::min(1.0, deficit / excess) : 0;
        for (size_t i = 0; i < shown.size(); ++i)
            width[i] = width[i] < least[i] ? least[i] : width[i] - (width[i] - least[i]) * share;
    }

    // Whole pixels that add up to the room exactly; the rounding goes to the last column.
    int used = 0;
    std::vector<int> pixels(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        pixels[i] = std::max(1, int(width[i]));
        used += pixels[i];
    }
    pixels.back() = std::max(1, pixels.back() + room - used);
    for (size_t i = 0; i < shown.size(); ++i)
        setColumnWidth(shown[i], pixels[i]);
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

bool DataGrid::viewportEvent(QEvent *event)
{
    const bool handled = QTableView::viewportEvent(event);
    // The viewport narrows when the scroll bars come: the columns follow it.
    if (event->type() == QEvent::Resize)
        fitColumns();
    return handled;
}

void DataGrid::setColumnIcons(int column, const QHash<qint64, QIcon> &icons)
{
    m_icons.insert(column, icons);
    viewport()->update();
}

QIcon DataGrid::iconFor(int column, const QVariant &value) const
{
    const auto it = m_icons.constFind(column);
    if (it == m_icons.cend() || value.isNull())
        return {};
    bool ok = false;
    const qint64 v = value.toLongLong(&ok);
    return ok ? it->value(v) : QIcon();
}

void DataGrid::setAlternateColor(const QColor &color)
{
    m_alternate = color;
    viewport()->update();
}

void DataGrid::setAlternateRows(bool on)
{
    m_alternateOn = on;
    viewport()->update();
}

QColor DataGrid::rowBackground(int row) const
{
    if (!m_alternateOn)
        return {};
    return (row + 1) % 2 == 1 ? m_alternate : QColor(Qt::white);
}

GridFindDialog *DataGrid::findDialog()
{
    if (!m_find)
        m_find = new GridFindDialog(this);
    return m_find;
}

void DataGrid::showFindDialog()
{
    GridFindDialog *d = findDialog();
    d->prepare();
    d->show();
    d->raise();
    d->activateWindow();
}

bool DataGrid::event(QEvent *event)
{
    // Ctrl+F belongs to the grid even where a window's shortcut would take it.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Find)) {
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Find)
        || (event->key() == Qt::Key_F && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier)) {
        showFindDialog();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (indexAt(event->position().toPoint()).isValid())
        emit rowDoubleClicked();
}

} // namespace lineo
