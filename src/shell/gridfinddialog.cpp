/*
 * Searches a data grid for a typed text and moves the grid's current row to the match. prepare()
 * refills the column list from the grid before the dialog is shown. The find button runs
 * FindNextBtnClick(), which gets a row from findNext(); that walks the rows in the chosen
 * direction and tests them through rowMatches() and cellMatches(). The starting point is the
 * grid's current row, not a position kept here, so repeated presses go on from the last hit or
 * from wherever the user has moved since.
 */
#include "gridfinddialog.h"

#include "datagrid.h"
#include "messageboxes.h"

#include "db/dataset/datasetmodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lineo {

GridFindDialog::GridFindDialog(DataGrid *grid) : QDialog(grid), m_grid(grid)
{
    setObjectName(u"GridFindDialog"_s);
    setWindowTitle(u"Поиск"_s);

    m_pattern = new QComboBox(this);
    m_pattern->setObjectName(u"cbText"_s);
    m_pattern->setEditable(true);
    // Enter in the field adds nothing to the list by itself; FindNextBtnClick() stores the
    // patterns.
    m_pattern->setInsertPolicy(QComboBox::NoInsert);
    m_pattern->setMinimumWidth(260);
    m_columns = new QComboBox(this);
    m_columns->setObjectName(u"cbFindIn"_s);
    m_match = new QComboBox(this);
    m_match->setObjectName(u"cbMatchType"_s);
    // The order counts: cellMatches() compares the list index with WholeField and StartOfField.
    m_match->addItems({u"С любой части поля"_s, u"Поля целиком"_s, u"С начала поля"_s});
    m_direction = new QComboBox(this);
    m_direction->setObjectName(u"cbFindDirection"_s);
    // The order must agree with Up, Down and All, since findNext() switches on the index.
    m_direction->addItems({u"Вверх"_s, u"Вниз"_s, u"Все"_s});
    m_direction->setCurrentIndex(All);
    m_case = new QCheckBox(u"С учетом ре&гистра"_s, this);
    m_case->setObjectName(u"cbCaseSensitive"_s);
    m_format = new QCheckBox(u"С у&четом формата"_s, this);
    m_format->setObjectName(u"cbMatchFormat"_s);
    m_findNext = new QPushButton(u"На&йти далее"_s, this);
    m_findNext->setObjectName(u"bFindNext"_s);
    m_findNext->setDefault(true);
    m_close = new QPushButton(u"Закрыть"_s, this);
    m_close->setObjectName(u"bCancel"_s);

    auto *fields = new QGridLayout;
    const auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    fields->addWidget(label(u"&Образец:"_s, m_pattern), 0, 0);
    fields->addWidget(m_pattern, 0, 1, 1, 3);
    fields->addWidget(label(u"&Поиск в:"_s, m_columns), 1, 0);
    fields->addWidget(m_columns, 1, 1, 1, 3);
    fields->addWidget(label(u"&Совпадение:"_s, m_match), 2, 0);
    fields->addWidget(m_match, 2, 1);
    fields->addWidget(label(u"Прос&мотр:"_s, m_direction), 2, 2);
    fields->addWidget(m_direction, 2, 3);
    fields->addWidget(m_case, 3, 1);
    fields->addWidget(m_format, 3, 2, 1, 2);
    fields->setColumnStretch(1, 1);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_findNext);
    buttons->addWidget(m_close);
    buttons->addStretch();

    auto *top = new QHBoxLayout(this);
    top->addLayout(fields, 1);
    top->addLayout(buttons);

    connect(m_findNext, &QPushButton::clicked, this, &GridFindDialog::FindNextBtnClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

void GridFindDialog::prepare()
{
    const QString chosen = m_columns->currentText();
    m_columns->clear();
    // The item data is the grid column to search; -1 stands for all of them.
    m_columns->addItem(u"Все поля"_s, -1);
    if (QAbstractItemModel *model = m_grid->model())
        for (int c = 0; c < model->columnCount(); ++c) {
            if (m_grid->isColumnHidden(c) || m_grid->isIconColumn(c))
                continue;
            QString title = model->headerData(c, Qt::Horizontal).toString();
            // Two-row titles become one line: "Год|Рождения" is listed as "Год Рождения".
            title.replace(u'|', u' ');
            m_columns->addItem(title, c);
        }
    // The earlier choice is found again by its title, as column numbers may have shifted; a title
    // no longer listed gives -1 and falls back to all fields.
    const int again = m_columns->findText(chosen);
    m_columns->setCurrentIndex(again > 0 ? again : 0);
    m_pattern->setFocus();
    m_pattern->lineEdit()->selectAll();
}

bool GridFindDialog::cellMatches(const QString &text, const QString &pattern) const
{
    const Qt::CaseSensitivity cs = m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // For the cell "Иван" the pattern "ван" matches only in the default case, which accepts it
    // anywhere in the text.
    switch (m_match->currentIndex()) {
    case WholeField: return text.compare(pattern, cs) == 0;
    case StartOfField: return text.startsWith(pattern, cs);
    default: return text.contains(pattern, cs);
    }
}

bool GridFindDialog::rowMatches(int row, const QString &pattern) const
{
    const QAbstractItemModel *model = m_grid->model();
    const int only = m_columns->currentData().isValid() ? m_columns->currentData().toInt() : -1;
    // The shown text (dates dd.MM.yyyy, numbers as shown) or the stored value's own text.
    const int role = m_format->isChecked() ? Qt::DisplayRole : Qt::EditRole;
    for (int c = 0; c < model->columnCount(); ++c) {
        // A chosen column is the only one tested; with -1, hidden and icon columns are skipped, so
        // a hit is in a column that shows text.
        if (only >= 0 ? c != only : (m_grid->isColumnHidden(c) || m_grid->isIconColumn(c)))
            continue;
        const QVariant v = model->index(row, c).data(role);
        if (cellMatches(v.toString(), pattern))
            return true;
    }
    return false;
}

// Returns the row of the next match or -1, and leaves the grid as it is.
int GridFindDialog::findNext(const QString &pattern) const
{
    const QAbstractItemModel *model = m_grid->model();
    // An empty pattern is contained in every text and would match at once.
    if (!model || pattern.isEmpty())
        return -1;
    const int rows = model->rowCount();
    const int from = m_grid->currentRowIndex();
    switch (m_direction->currentIndex()) {
    case Up:
        // Without a current row the walk starts at the last one; with current row 4 it tests 3
        // down to 0.
        for (int r = (from < 0 ? rows : from) - 1; r >= 0; --r)
            if (rowMatches(r, pattern))
                return r;
        return -1;
    case Down:
        for (int r = from + 1; r < rows; ++r)
            if (rowMatches(r, pattern))
                return r;
        return -1;
    default:
        // Down from the current row, then on from the top up to it.
        for (int k = 1; k <= rows; ++k) {
            // With 5 rows and current row 3 this gives 4, 0, 1, 2, 3: the current row comes last,
            // so it is found again only when no other row matches. Without a current row, -1 + 1
            // starts at row 0.
            const int r = (std::max(from, -1) + k) % rows;
            if (rowMatches(r, pattern))
                return r;
        }
        return -1;
    }
}

QString GridFindDialog::notFoundText(const QString &pattern)
{
    return u"Образец «%1» не найден."_s.arg(pattern);
}

bool GridFindDialog::FindNextBtnClick()
{
    const QString pattern = m_pattern->currentText();
    if (pattern.isEmpty())
        return false;
    // Patterns differing only in case are kept as separate entries, the newest first.
    if (m_pattern->findText(pattern, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        m_pattern->insertItem(0, pattern);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int row = findNext(pattern);
    // Restored before the message box opens, which would otherwise show the wait cursor.
    QApplication::restoreOverrideCursor();
    if (row < 0) {
        showInformation(this, notFoundText(pattern), u"Поиск"_s);
        return false;
    }
    m_grid->setCurrentRowIndex(row);
    return true;
}

} // namespace lineo
