#pragma once
// Which of a person's two date column sets a window shows: the Julian columns (Birth_Year,
// ...) when HCal is 0, their Gregorian twins (Gr_Birth_Year, ...) otherwise. Dates are never
// converted: a value present only in the other set shows as empty.

#include <QString>

namespace lineo {

enum class DateRole {
    BirthYear, BirthDate, BirthBeforeYear, BirthBeforeDate,
    DeathYear, DeathDate, DeathBeforeYear, DeathBeforeDate,
    LastYear, LastDate,
};

class CalendarStyle
{
public:
    explicit CalendarStyle(int hCal = 0) : m_hCal(hCal) {}

    int hCal() const { return m_hCal; }
    bool isGregorian() const { return m_hCal != 0; }

    // The column of a role under this style.
    QString column(DateRole role) const;
    // A Julian column named as the caller spells it ("Birth_year") under this style.
    QString column(const QString &julianColumn) const;
    // The Julian column of a role (the plain name).
    static QString julianColumn(DateRole role);

private:
    int m_hCal;
};

} // namespace lineo
