#include "listwindow.h"

#include "lists/personlist.h"
#include "shell/datagrid.h"
#include "shell/mainoperations.h"
#include "shell/messageboxes.h"
#include "db/dataset/dataset.h"
#include "db/dataset/datasetmodel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

// The compiled-in pictures live in a static library: their registration has to be referenced.
static void initListsUiResources()
{
    Q_INIT_RESOURCE(lists_ui);
}

using namespace Qt::StringLiterals;

namespace lineo {

ListWindow::ListWindow(int helpTopic, LineoDatabase *database, QWidget *parent)
    : QWidget(parent), m_helpTopic(helpTopic), m_database(database)
{
    initListsUiResources();
    if (!m_database)
        if (MainOperations *main = MainOperations::instance())
            m_database = main->database();
}

void ListWindow::addNavigator(QHBoxLayout *row, Dataset &dataset, const QString &prefix)
{
    struct Move
    {
        const char16_t *name, *icon, *hint;
        void (Dataset::*move)();
    };
    static const Move moves[] = {
        {u"First", u"nav-first", u"Первая запись", &Dataset::first},
        {u"Prior", u"nav-prior", u"Предыдущая запись", &Dataset::prior},
        {u"Next", u"nav-next", u"Следующая запись", &Dataset::next},
        {u"Last", u"nav-last", u"Последняя запись", &Dataset::last},
    };
    row->setSpacing(1);
    for (const Move &m : moves) {
        auto *button = new QToolButton(this);
        button->setObjectName(prefix + QString::fromUtf16(m.name));
        button->setIcon(QIcon(u":/lists/"_s + QString::fromUtf16(m.icon) + u".svg"_s));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(QString::fromUtf16(m.hint));
        button->setFocusPolicy(Qt::NoFocus);
        const auto move = m.move;
        connect(button, &QToolButton::clicked, this, [&dataset, move] {
            if (dataset.isOpen() && !dataset.isEmpty())
                (dataset.*move)();
        });
        row->addWidget(button);
    }
}

void ListWindow::sortByTitle(DataGrid *grid, Dataset &dataset, int column)
{
    if (!dataset.isOpen() || dataset.isEmpty() || !grid->datasetModel())
        return;
    const int field = grid->datasetModel()->fieldOfColumn(column);
    if (field < 0)
        return;
    const bool ascending = grid->sortMark(column) == DataGrid::SortMark::Descending;
    dataset.sortBy(PersonList::sortText(dataset.field(field).name, ascending));
    dataset.first();
    // One key at a time: the other titles lose their marks.
    grid->titleHeader()->clearSortMarks();
    grid->setSortMark(column, ascending ? DataGrid::SortMark::Ascending : DataGrid::SortMark::Descending);
}

void ListWindow::titleClicked(DataGrid *grid, Dataset &dataset, int column)
{
    try {
        sortByTitle(grid, dataset, column);
    } catch (const SqlError &e) {
        showErrorBox(this, e.message());
    }
}

} // namespace lineo
