#pragma once
// One run of the person search, as the search window and lineo-cli both run it: the
// statement of the criteria (or of every person, when the reader asks for everyone), its
// parameters, the order of the rows and the count text.

#include "searchstatement.h"

#include <QString>
#include <QStringList>

namespace lineo {

class Dataset;

class PersonSearch
{
public:
    // Criteria of the panel under calendar style hCal (0 Julian, otherwise Gregorian).
    PersonSearch(const SearchCriteria &criteria, int hCal);

    // No criterion was given: the reader is asked whether to list every person first.
    bool hasCriteria() const { return m_hasCriteria; }
    // The reader's yes: every person whose dynasty code has a row in Dynasty.
    void listEveryone();

    const SearchStatement &statement() const { return m_statement; }
    // The result columns that show the dates: birth year, death year, birth date, death date.
    QStringList dateColumns() const { return SearchStatement::dateColumns(m_hCal); }

    // Sets the result's statement and parameters (closing it) and its order: the column of
    // the last title click first, when there is one ("[Field] ASC" / "[Field] DESC"), then
    // the person code. Throws SqlError for a parameter the statement lacks.
    void prepare(Dataset &result, const QString &titleSort = {}) const;

    static QString runningText();           // "Идет поиск..."
    static QString countText(int rows);     // "Найдено N персон"

private:
    SearchStatement m_statement;
    int m_hCal;
    bool m_hasCriteria;
};

} // namespace lineo
