#pragma once
// The tables of the three reference windows: the states (Events_Place in the order of its
// index Place), the dynasties (Dynasty in stored order) and the causes of death (ClassDeath,
// the rows with ID above 0, in stored order), with the columns the windows show.

#include <QList>
#include <QString>

#include <optional>

namespace lineo {

class Dataset;
class LineoDatabase;

class ReferenceTables
{
public:
    enum Kind { States, Dynasties, Causes };

    struct Column
    {
        QString field;
        QString title;
        int width;
    };

    // The grid's columns of a kind.
    static QList<Column> columns(Kind kind);
    // The key column (the code the person list is opened with) and the name column (the text
    // of its caption).
    static QString keyField(Kind kind);
    static QString nameField(Kind kind);
    // The person list a row opens: 1, 2 or 3 (PersonList::Mode).
    static int personListMode(Kind kind);

    // Opens the table of a kind in its first order. Throws SqlError with the engine's text.
    static void open(Dataset &dataset, Kind kind);

    // The first row (in the dataset's order, which must be the index order) whose place name
    // sorts at or after text by Jet's text order; 0 for an empty text, -1 when every name
    // sorts before it.
    static int findState(const Dataset &states, const QString &text);

    // The name of the row with a code (the whole table, causes at or below 0 too), the text a
    // person list's caption is made of; nothing when no row has it. Throws SqlError.
    static std::optional<QString> nameOf(LineoDatabase *database, Kind kind, qint64 code);
};

} // namespace lineo
