#include "personlist.h"

#include "db/dataset/dataset.h"

using namespace Qt::StringLiterals;

namespace lineo {

QString PersonList::caption(const QString &name, int mode)
{
    switch (mode) {
    case Rulers:
        return u"Правители - "_s + name.trimmed();
    case Dynasty:
        return u"Род/Динасия/Дом - "_s + name.trimmed();
    case Cause:
        return u"Причины смерти: "_s + name.trimmed();
    default:
        return name.trimmed();
    }
}

QString PersonList::statement(int mode, qint64 code)
{
    const QString number = QString::number(code);
    switch (mode) {
    case Rulers:
        return u"SELECT Names01.Name_ID, Names01.Father_ID, Names01.Name1,  Names01.Name2, Names01.Surname, "
               "Names01.NickName, Events.Place_ID, Events.Start_Year,Events.End_Year, Events.Start_Date, "
               "Events.End_Date FROM Events  INNER JOIN Names01 ON (Events.Name_ID_1=Names01.Name_ID) "
               "WHERE (Events.Event_Type = 3) AND (Events.Place_ID = "_s
               + number + u")"_s;
    case Dynasty:
        return u"SELECT Name_ID, Name1,  Name2, Surname, NickName, Dinasty, Birth_Year,Death_Year, Birth_Date, "
               "Death_Date, First_in_family FROM Names01 WHERE Dinasty = "_s
               + number;
    case Cause:
        return u"SELECT Name_ID, Name1,  Name2, Surname, NickName, Dinasty, Birth_Year,Death_Year, Birth_Date, "
               "Death_Date FROM Names01 WHERE Death_ID = "_s
               + number;
    default:
        return {};
    }
}

QList<PersonList::Column> PersonList::columns(int mode)
{
    QList<Column> columns{
        {u"Name1"_s, u"Имя"_s, 110},
        {u"Name2"_s, u"Отчество"_s, 110},
        {u"Surname"_s, u"Фамилия"_s, 120},
        {u"NickName"_s, u"Прозвище"_s, 120},
    };
    if (mode == Rulers)
        columns += {{u"Start_Year"_s, u"Год|Начала"_s, 55},
                    {u"End_Year"_s, u"Год|Конца"_s, 55},
                    {u"Start_Date"_s, u"Дата|Начала"_s, 80},
                    {u"End_Date"_s, u"Дата|Конца"_s, 80}};
    else
        columns += {{u"Birth_Year"_s, u"Год|Рожд."_s, 55},
                    {u"Death_Year"_s, u"Год|Смерти"_s, 55},
                    {u"Birth_Date"_s, u"Дата|Рожд."_s, 80},
                    {u"Death_Date"_s, u"Дата|Смерти"_s, 80}};
    return columns;
}

QString PersonList::countLabel(int count)
{
    return u"Всего персон :  "_s + QString::number(count);
}

QString PersonList::initialSort()
{
    return sortText(u"Name1"_s, true);
}

QString PersonList::sortText(const QString &field, bool ascending)
{
    return u"["_s + field + (ascending ? u"] ASC"_s : u"] DESC"_s);
}

void PersonList::open(Dataset &dataset, int mode, qint64 code)
{
    dataset.close();
    dataset.setSql(statement(mode, code));
    dataset.setSort(initialSort());
    dataset.open();
}

bool PersonList::isBold(const Dataset &dataset, int row, int mode)
{
    if (mode != Dynasty)
        return false;
    const int field = dataset.fieldIndex(u"First_in_family"_s);
    if (field < 0)
        return false;
    const QVariant value = dataset.valueAt(row, field);
    return !value.isNull() && value.toBool();
}

} // namespace lineo
