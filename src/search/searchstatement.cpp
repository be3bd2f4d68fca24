#include "searchstatement.h"

#include "db/person/calendarstyle.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace lineo {

namespace {

const QString Columns =
    u"SELECT Names01.Name_ID, Names01.Surname, Names01.Name1, Names01.Name2, Names01.Nickname, "
    "Names01.Origin, Dynasty.Short_Value, Names01.Birth_year, Names01.Gr_Birth_year, Names01.Death_year, "
    "Names01.Gr_Death_year, Names01.Birth_date, Names01.Gr_Birth_date, Names01.Death_date, "
    "Names01.Gr_Death_date, Names01.Dinasty, Names01.sex, Names01.Pr_AddInfo, Names01.Pr_Foto, "
    "Names01.Father_ID, Names01.Mother_ID, Names01.PrD "_s;

const QString From = u"FROM Names01, Dynasty"_s;
const QString FromTitles = u", Titles "_s;
const QString Where = u" WHERE (Names01.dinasty = Dynasty.Class_ID) "_s;
const QString WhereAll = u" WHERE (Names01.dinasty = Dynasty.class_id) "_s;
const QString And = u"and "_s;

QString operatorText(int op)
{
    switch (op) {
    case SearchCriteria::Greater: return u"> "_s;
    case SearchCriteria::Less: return u"< "_s;
    default: return u"= "_s;
    }
}

} // namespace

SearchStatement SearchStatement::build(const SearchCriteria &c, int hCal, const NameForms &forms)
{
    const CalendarStyle style(hCal);
    SearchStatement s;
    QString criteria;
    auto add = [&](const QString &condition) {
        criteria += And + condition;
        s.m_hasCriteria = true;
    };
    // A text criterion: the column begins with (or contains) the typed text, as a parameter.
    auto like = [&](const QString &column, const QString &parameter, const QString &value) -> QString {
        s.m_parameters.append({parameter, value});
        return column + u" LIKE :"_s + parameter;
    };
    auto prefix = [&](const QString &column, const QString &parameter, const QString &typed) {
        if (!typed.isEmpty())
            add(u"("_s + like(column, parameter, typed + u'*') + u") "_s);
    };
    // A name criterion: the typed text as a beginning, as always; with the name forms also each
    // other form of that name, as the whole name or its first word ("Иоанн", "Иоанн Асень"),
    // so that Иван finds Иоанн but not Иоанна.
    auto name = [&](const QString &column, const QString &parameter, const QString &typed, NameForms::Field field) {
        const QStringList others = c.nameForms && !typed.isEmpty() ? forms.otherForms(field, typed) : QStringList();
        if (others.isEmpty())
            return prefix(column, parameter, typed);
        QString condition = u"("_s + like(column, parameter, typed + u'*');
        for (qsizetype i = 0; i < others.size(); ++i) {
            const QString form = parameter + u"Form"_s + QString::number(i + 1);
            condition += u" or "_s + like(column, form, others[i]);
            condition += u" or "_s + like(column, form + u"Word"_s, others[i] + u" *"_s);
        }
        add(condition + u") "_s);
    };

    if (c.personCode)
        add(u"(Names01.Name_id = "_s + QString::number(*c.personCode) + u") "_s);
    prefix(u"Names01.Surname"_s, u"pSurname"_s, c.surname);
    name(u"Names01.Name1"_s, u"pName1"_s, c.name1, NameForms::GivenName);
    name(u"Names01.Name2"_s, u"pName2"_s, c.name2, NameForms::Patronymic);
    prefix(u"Names01.Nickname"_s, u"pNickname"_s, c.nickname);
    prefix(u"Names01.Origin"_s, u"pOrigin"_s, c.origin);
    if (c.dynasty > 0)
        add(u"(Names01.Dinasty = "_s + QString::number(c.dynasty) + u") "_s);
    if (c.sex > 0)
        add(u"(Names01.Sex = "_s + QString::number(c.sex) + u") "_s);
    if (c.noChildren > 0)
        add(u"(Names01.NoChildren = "_s + (c.noChildren == 1 ? u"true) "_s : u"false) "_s));
    if (c.founder)
        add(c.except ? u"not(Names01.First_In_Family = true) "_s : u"(Names01.First_In_Family = true) "_s);
    if (c.single) {
        const QString single = u"Names01.First_In_Family = false and (Names01.father_id = 0 or "
                               "Names01.father_id is null or Names01.father_id > 1000000)"_s;
        add(c.except ? u"(not("_s + single + u")) "_s : u"("_s + single + u") "_s);
    }
    if (c.note)
        add(c.except ? u"((Names01.Pr_Addinfo is null) OR (Names01.Pr_Addinfo <1)) "_s : u"(Names01.Pr_Addinfo >0) "_s);
    if (c.photo)
        add(c.except ? u"((Names01.Pr_Foto is null) OR (Names01.Pr_Foto <1)) "_s : u"(Names01.Pr_Foto >0) "_s);
    // "(Names01.Birth_year > " and the like, of the calendar style's column.
    const auto compare = [&style](const QString &julianColumn, int op) -> QString {
        return u"(Names01."_s + style.column(julianColumn) + u' ' + operatorText(op);
    };
    if (c.birthYear.year)
        add(compare(u"Birth_year"_s, c.birthYear.op) + QString::number(*c.birthYear.year) + u")"_s);
    if (c.deathYear.year)
        add(compare(u"Death_year"_s, c.deathYear.op) + QString::number(*c.deathYear.year) + u") "_s);
    if (c.birthDate.date) {
        add(compare(u"Birth_date"_s, c.birthDate.op) + u":Start_Date)"_s);
        s.m_parameters.append({u"Start_Date"_s, *c.birthDate.date});
    }
    if (c.deathDate.date) {
        add(compare(u"Death_date"_s, c.deathDate.op) + u":End_Date)"_s);
        s.m_parameters.append({u"End_Date"_s, *c.deathDate.date});
    }
    if (c.titleGiven()) {
        QString title = u"(Names01.Name_id = Titles.Name_id and "_s;
        if (c.title > 0)
            title += u"Titles.Title_id = "_s + QString::number(c.title);
        if (!c.titleText.isEmpty()) {
            if (c.title > 0)
                title += u" and "_s;
            title += like(u"Titles.Title_add"_s, u"pTitle"_s, u'*' + c.titleText + u'*');
        }
        add(title + u") "_s);
    }
    prefix(u"Names01.Death_reason"_s, u"pDeathReason"_s, c.deathReason);

    s.m_text = Columns + From + (c.titleGiven() ? FromTitles : QString()) + Where + criteria;
    return s;
}

SearchStatement SearchStatement::allPersons()
{
    SearchStatement s;
    s.m_text = Columns + From + WhereAll;
    return s;
}

QString SearchStatement::titleListStatement()
{
    return u"Select * from Classifiers  where class_type = 4"_s;
}

QString SearchStatement::dynastyListStatement()
{
    return u"Select * from Dynasty"_s;
}

QStringList SearchStatement::dateColumns(int hCal)
{
    const CalendarStyle style(hCal);
    return {style.column(u"Birth_year"_s), style.column(u"Death_year"_s), style.column(u"Birth_date"_s),
            style.column(u"Death_date"_s)};
}

} // namespace lineo
