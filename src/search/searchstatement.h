#pragma once
// The statement of the person search, built from fixed fragments in a fixed order. Typed
// texts reach it only as parameter values; codes, list indexes and years are numbers.

#include "nameforms.h"
#include "searchcriteria.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace lineo {

class SearchStatement
{
public:
    using Parameters = QList<QPair<QString, QVariant>>;

    // The statement for the criteria under calendar style hCal (0 Julian, otherwise
    // Gregorian). When no criterion is given, hasCriteria() is false and the text is the
    // filtered base alone; the window then asks whether to list everyone (allPersons()).
    // With criteria.nameForms the given name and the patronymic also match the other forms
    // the table knows of the typed text, each bound as a further parameter.
    static SearchStatement build(const SearchCriteria &criteria, int hCal,
                                 const NameForms &forms = NameForms::shipped());
    // Every person whose dynasty code has a row in Dynasty.
    static SearchStatement allPersons();

    const QString &text() const { return m_text; }
    const Parameters &parameters() const { return m_parameters; }
    bool hasCriteria() const { return m_hasCriteria; }

    // The statements that fill the title and dynasty lists of the criteria panel.
    static QString titleListStatement();
    static QString dynastyListStatement();

    // The result columns that show the dates of calendar style hCal: birth year, death year,
    // birth date, death date.
    static QStringList dateColumns(int hCal);

private:
    QString m_text;
    Parameters m_parameters;
    bool m_hasCriteria = false;
};

} // namespace lineo
