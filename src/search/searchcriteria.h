#pragma once
// What the reader asks of the person search: the fields of the criteria panel as values.

#include <QDate>
#include <QString>
#include <optional>

namespace lineo {

struct SearchCriteria
{
    // Operator lists: index 0 "=", 1 ">", 2 "<".
    enum Operator { Equal = 0, Greater = 1, Less = 2 };

    struct Year
    {
        int op = Equal;
        std::optional<int> year;
    };
    struct Date
    {
        int op = Equal;
        std::optional<QDate> date;
    };

    std::optional<qint64> personCode;
    QString surname;
    QString name1;
    QString name2;
    QString nickname;
    QString origin;
    int dynasty = 0;       // Dynasty.Class_ID; 0: any
    int sex = 0;           // list index: 0 any, 1 male, 2 female
    int noChildren = 0;    // list index: 0 any, 1 childless, 2 not childless
    int title = 0;         // title list index = title code; 0: any
    QString titleText;     // the free part of a title contains it
    QString deathReason;
    bool founder = false;
    bool single = false;
    bool note = false;
    bool photo = false;
    bool except = false;   // negates the four check-box criteria
    Year birthYear;
    Year deathYear;
    Date birthDate;
    Date deathDate;
    // Not a criterion: a given name or patronymic also matches the other forms of that name.
    bool nameForms = false;

    bool titleGiven() const { return !titleText.isEmpty() || title > 0; }
};

} // namespace lineo
