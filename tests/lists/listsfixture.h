#pragma once
// A small database of the reference lists: three states (one with blanks round its name, one
// without reigns), reigns and an event of another kind, five persons of two dynasties with
// their founders, causes of death with codes 0 and below.

#include "db/jetwriter/lineofilebuilder.h"

#include <QBuffer>
#include <QDate>
#include <QImage>

namespace lineo::test {

inline QByteArray bmpBytes(const QSize &size, QRgb color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

inline void writeListsDatabase(LineoFileBuilder &file)
{
    using M = QVariantMap;
    const auto s = [](const char16_t *text) { return QString::fromUtf16(text); };
    file.addRow(s(u"Events_Place"), M{{s(u"ID"), 1}, {s(u"Place"), s(u"Русь")}, {s(u"Capital"), s(u"Киев")},
                                      {s(u"Add_Info"), s(u"Великое княжество")}, {s(u"Foto"), bmpBytes(QSize(4, 2), qRgb(255, 0, 0))}});
    file.addRow(s(u"Events_Place"), M{{s(u"ID"), 2}, {s(u"Place"), s(u"  Польша ")}, {s(u"Capital"), s(u"Краков")}});
    file.addRow(s(u"Events_Place"), M{{s(u"ID"), 3}, {s(u"Place"), s(u"англия")}, {s(u"Capital"), s(u"Лондон")}});
    file.addRow(s(u"Events_Place"), M{{s(u"ID"), 4}, {s(u"Place"), s(u"Ёмское княжество")}});

    struct Person
    {
        int id;
        const char16_t *name1, *name2, *surname, *nick;
        int dynasty, death, born, died;
        bool founder;
    };
    const Person persons[] = {
        {1, u"Иван", u"Васильевич", u"Рюрикович", u"Грозный", 1, 2, 1530, 1584, false},
        {2, u"Рюрик", u"", u"Ладожский", u"", 1, 0, 0, 879, true},
        {3, u"Фёдор", u"Иванович", u"Рюрикович", u"Блаженный", 1, 2, 1557, 1598, false},
        {4, u"Ярослав", u"Владимирович", u"Киевский", u"Мудрый", 1, 1, 978, 1054, false},
        {5, u"Михаил", u"Фёдорович", u"Романов", u"", 2, 2, 1596, 1645, true},
    };
    for (const Person &p : persons) {
        M row{{s(u"Name_ID"), p.id},     {s(u"Name1"), s(p.name1)},       {s(u"Surname"), s(p.surname)},
              {s(u"Dinasty"), p.dynasty}, {s(u"Death_ID"), p.death},      {s(u"Death_Year"), p.died},
              {s(u"First_in_family"), p.founder}};
        if (*p.name2)
            row.insert(s(u"Name2"), s(p.name2));
        if (*p.nick)
            row.insert(s(u"NickName"), s(p.nick));
        if (p.born)
            row.insert(s(u"Birth_Year"), p.born);
        file.addRow(s(u"Names01"), row);
    }
    struct Reign
    {
        int person, place, type, start, end;
        QDate endDate;
    };
    const Reign reigns[] = {
        {2, 1, 3, 862, 879, {}},
        {4, 1, 3, 1019, 1054, QDate(1054, 2, 20)},
        {1, 1, 3, 1533, 1584, QDate(1584, 3, 18)},
        {5, 1, 5, 1613, 1645, {}},   // not a reign
        {3, 3, 3, 1584, 1598, {}},
    };
    int event = 1;
    for (const Reign &r : reigns) {
        M row{{s(u"Event_ID"), event++}, {s(u"Name_ID_1"), r.person}, {s(u"Event_Type"), r.type},
              {s(u"Place_ID"), r.place},  {s(u"Start_Year"), r.start}, {s(u"End_Year"), r.end}};
        if (r.endDate.isValid())
            row.insert(s(u"End_Date"), r.endDate);
        file.addRow(s(u"Events"), row);
    }
    file.addRow(s(u"Dynasty"), M{{s(u"Class_ID"), 1}, {s(u"Short_Value"), s(u"Рюриковичи ")}});
    file.addRow(s(u"Dynasty"), M{{s(u"Class_ID"), 2}, {s(u"Short_Value"), s(u"Романовы")}});
    file.addRow(s(u"Dynasty"), M{{s(u"Class_ID"), 3}, {s(u"Short_Value"), s(u"Ольговичи")}});
    file.addRow(s(u"ClassDeath"), M{{s(u"ID"), 0}, {s(u"Reason"), s(u"")}});
    file.addRow(s(u"ClassDeath"), M{{s(u"ID"), -1}, {s(u"Reason"), s(u"Неизвестно")}});
    file.addRow(s(u"ClassDeath"), M{{s(u"ID"), 1}, {s(u"Reason"), s(u"Убит в бою")}});
    file.addRow(s(u"ClassDeath"), M{{s(u"ID"), 2}, {s(u"Reason"), s(u"Умер")}});
    file.addRow(s(u"ClassDeath"), M{{s(u"ID"), 3}, {s(u"Reason"), s(u"Утонул")}});
}

} // namespace lineo::test
