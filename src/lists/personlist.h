#pragma once
// The person list of the reference lists: the rulers of a state (mode 1), the members of a
// dynasty (mode 2) or the persons who died of a cause (mode 3). Caption, statement, columns
// and order of the list; the window and lineo-cli show the same rows.

#include <QList>
#include <QString>

namespace lineo {

class Dataset;

class PersonList
{
public:
    enum Mode { Rulers = 1, Dynasty = 2, Cause = 3 };

    struct Column
    {
        QString field;
        QString title;   // "Год|Начала": two title rows
        int width;
    };

    static bool isMode(int mode) { return mode >= Rulers && mode <= Cause; }

    // "Правители - ", "Род/Динасия/Дом - " or "Причины смерти: " and the trimmed name.
    static QString caption(const QString &name, int mode);
    // The statement of a mode with the code written in decimal.
    static QString statement(int mode, qint64 code);
    // The grid's columns: the four names, then the mode's years and dates.
    static QList<Column> columns(int mode);

    // "Всего персон :  N".
    static QString countLabel(int count);
    // The order a list starts in: ascending by Name1 (the first column).
    static QString initialSort();
    static QString sortText(const QString &field, bool ascending);

    // Runs the statement of the mode and code into the dataset, sorted as a list starts.
    // Throws SqlError with the engine's text.
    static void open(Dataset &dataset, int mode, qint64 code);

    // A row drawn in bold: the founder of the dynasty, in the dynasty mode only.
    static bool isBold(const Dataset &dataset, int row, int mode);
};

} // namespace lineo
