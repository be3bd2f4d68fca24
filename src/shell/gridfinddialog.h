#pragma once
// The find dialog of a data grid, "Поиск": a pattern, all columns or one, the match (any
// part, whole field, start of field), the direction (up, down, all: down from the current row
// and on from the top), letter case and whether the shown text or the stored value's text is
// compared. "Найти далее" moves the grid's current row to the next matching row; when there
// is none, a message says so and the grid stays where it was.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace lineo {

class DataGrid;

class GridFindDialog : public QDialog
{
    Q_OBJECT
public:
    enum Match { AnyPart = 0, WholeField = 1, StartOfField = 2 };
    enum Direction { Up = 0, Down = 1, All = 2 };

    explicit GridFindDialog(DataGrid *grid);

    // Refreshes the column list from the grid's titles; called before each show.
    void prepare();

    QComboBox *patternBox() const { return m_pattern; }
    QComboBox *columnBox() const { return m_columns; }
    QComboBox *matchBox() const { return m_match; }
    QComboBox *directionBox() const { return m_direction; }
    QCheckBox *caseBox() const { return m_case; }
    QCheckBox *formatBox() const { return m_format; }

    // The row of the next match from the grid's current row, or -1.
    int findNext(const QString &pattern) const;
    // "На&йти далее": moves the current row, or tells that nothing was found. True when found.
    bool FindNextBtnClick();

    static QString notFoundText(const QString &pattern);

private:
    bool rowMatches(int row, const QString &pattern) const;
    bool cellMatches(const QString &text, const QString &pattern) const;

    DataGrid *m_grid;
    QComboBox *m_pattern = nullptr;
    QComboBox *m_columns = nullptr;
    QComboBox *m_match = nullptr;
    QComboBox *m_direction = nullptr;
    QCheckBox *m_case = nullptr;
    QCheckBox *m_format = nullptr;
    QPushButton *m_findNext = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace lineo
