#include "personsearch.h"

#include "db/dataset/dataset.h"

using namespace Qt::StringLiterals;

namespace lineo {

PersonSearch::PersonSearch(const SearchCriteria &criteria, int hCal)
    : m_statement(SearchStatement::build(criteria, hCal)), m_hCal(hCal), m_hasCriteria(m_statement.hasCriteria())
{
}

void PersonSearch::listEveryone()
{
    m_statement = SearchStatement::allPersons();
}

void PersonSearch::prepare(Dataset &result, const QString &titleSort) const
{
    result.close();
    // The code order comes from the statement, so that the first rows can be shown before
    // the rest is read; a title's order needs the whole result and is the dataset's.
    result.setSort(titleSort.isEmpty() ? QString() : titleSort + u", [Name_ID]"_s);
    result.setSql(m_statement.text() + u" ORDER BY Names01.Name_ID"_s);
    for (const auto &[name, value] : m_statement.parameters())
        result.setParam(name, value);
}

QString PersonSearch::runningText()
{
    return u"Идет поиск..."_s;
}

QString PersonSearch::countText(int rows)
{
    return u"Найдено "_s + QString::number(rows) + u" персон"_s;
}

} // namespace lineo
