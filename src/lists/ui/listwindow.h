#pragma once
// What the windows of the reference lists share: the manual's topic of the window (F1 itself
// opens the start page, as in every child window), the navigator of four moving buttons and
// the sorting by a click on a column title.

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace lineo {

class DataGrid;
class Dataset;
class LineoDatabase;

class ListWindow : public QWidget
{
    Q_OBJECT
public:
    int helpTopic() const { return m_helpTopic; }

    // The sort a title click gives a column: ascending when its title shows the descending
    // mark, descending in every other case. Does nothing on an empty or closed list; the
    // dataset is read again in the new order, its first row current. Throws SqlError.
    static void sortByTitle(DataGrid *grid, Dataset &dataset, int column);

protected:
    ListWindow(int helpTopic, LineoDatabase *database, QWidget *parent);

    LineoDatabase *database() const { return m_database; }
    // First, previous, next and last, named <prefix>First ... <prefix>Last.
    void addNavigator(QHBoxLayout *row, Dataset &dataset, const QString &prefix);
    // The title click of the grid, with a failure shown in the error box.
    void titleClicked(DataGrid *grid, Dataset &dataset, int column);

private:
    int m_helpTopic;
    LineoDatabase *m_database;
};

} // namespace lineo
