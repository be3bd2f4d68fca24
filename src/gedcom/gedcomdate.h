#pragma once
// A GEDCOM date value: "12 MAR 1054", "MAR 1054", "1054", "1699/00", "44 B.C.", with the
// calendar escapes @#DGREGORIAN@ (the default) and @#DJULIAN@, and the forms ABT, CAL, EST,
// BEF, AFT, BET x AND y, FROM x TO y, FROM x, TO y and INT x (phrase). Anything else (other
// calendars, a phrase alone, "1161B.C.", a day without a month, words that are not GEDCOM
// months, a day the calendar lacks, a range whose end precedes its start) is unreadable:
// nothing is guessed.

#include "db/dates/juliancalendar.h"

#include <QString>
#include <QStringView>

namespace lineo::gedcom {

class GedcomDate
{
public:
    enum class Calendar { Gregorian, Julian };
    enum class Form { Empty, Exact, About, Calculated, Estimated, Interpreted, Before, After, Between, FromTo, From, To, Unreadable };

    // One date: a year, perhaps with a month, perhaps with a day. Years are astronomical
    // (44 B.C. is -43); of a dual year "1699/00" the later one.
    struct Point
    {
        Calendar calendar = Calendar::Gregorian;
        int year = 0;
        int month = 0; // 0: not given
        int day = 0;   // 0: not given
        bool isFull() const { return day > 0; }
        CalendarDate label() const { return {year, month, day}; }
    };

    static GedcomDate parse(QStringView text);
    // "12 MAR 1054": a day as a date value writes it (month 1 to 12).
    static QString dayText(int day, int month, int year);

    Form form() const { return m_form; }
    bool isReadable() const { return m_form != Form::Unreadable && m_form != Form::Empty; }
    // Exact .. Interpreted, Before, After, From, To: first(); Between and FromTo: both.
    const Point &first() const { return m_first; }
    const Point &second() const { return m_second; }
    QString phrase() const { return m_phrase; } // the text of INT ... (phrase)
    QString error() const { return m_error; }   // why it is unreadable

private:
    Form m_form = Form::Empty;
    Point m_first;
    Point m_second;
    QString m_phrase;
    QString m_error;
};

} // namespace lineo::gedcom
