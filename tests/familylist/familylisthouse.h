#pragma once
// A small written house and its family list written out by hand, shared by the family-list
// tests.

#include "db/jetwriter/lineofilebuilder.h"
#include "familylist/familylistbuilder.h"

#include <QDate>
#include <QStringList>
#include <QVariantMap>

namespace lineo::test {

using namespace Qt::StringLiterals;

// Expected texts are written as lines; the document joins them with CRLF and has no line end
// after "</html>".
inline QString doc(const QStringList &lines)
{
    return lines.join(u"\r\n"_s);
}

inline const QStringList Head = {
    u"<html>"_s, u"<head>"_s, u"<title>Родовая роспись</title>"_s, u"</head>"_s, u"<body>"_s,
};
inline const QStringList End = {u"</body>"_s, u"</html>"_s};

// Ivan's own entry: generation I of the list of person 1.
inline const QStringList IvanGeneration = {
    u"<b>Поколение I  </b>    (Династия:  Рюриковичи)<p>"_s,
    u"<b> 1. <a href=1>Иван Васильевич Рюрикович (Грозный)  (1530 - 1584)</a></b><br>"_s,
    u" Причина смерти: отравление<br>"_s,
    u" Территория владения или проживания: Москва<br>"_s,
    u" Звание: царь<br>"_s,
    u"Титулы:<br>"_s,
    u"князь,  "_s,
    u"Московский<br>"_s,
    u"царь,  "_s,
    u"всея Руси<br>"_s,
    u"<LI>Отец: <a href=10>Василий Иванович Рюрикович  (1479 - 03.12.1533)</a><br>"_s,
    u"<LI>Мать: Неизвестно<br>"_s,
    u"<LI> Жена: <a href=20>Анастасия Романовна Захарьина  (Родился до 1532 - 1560)</a><br>"_s,
    u"<LI> Дочь: <a href=3>Анна Ивановна Рюрикович  (1549 - ?)</a><br>"_s,
    u"<LI> Сын : <a href=2>Дмитрий Иванович Рюрикович  (1552 - 1553)</a><br>"_s,
    u"<LI> Сын : <a href=4>Фёдор Иванович Рюрикович (Блаженный)  (1557 - 1598)</a><br>"_s,
    u"<LI> Сын : <a href=5>Иван Иванович Рюрикович  (1554 - 1581)</a><br>"_s,
};

// Dmitry (2) founded a house of his own: neither he nor his son Vasily (7) is listed.
inline const QStringList SecondGeneration = {
    u"<p><b>Поколение II</b><p>"_s,
    u"<b>2 - 1. <a href=4>Фёдор Иванович Рюрикович (Блаженный)  (1557 - 1598) </a></b><br>"_s,
    u"Титулы:<br>"_s,
    u"царь,  "_s,
    u"всея Руси<br>"_s,
    u"<LI>Отец: <a href=1>Иван Васильевич Рюрикович (Грозный)  (1530 - 1584)</a><br>"_s,
    u"<LI>Мать: <a href=20>Анастасия Романовна Захарьина  (Родился до 1532 - 1560)</a><br>"_s,
    u"<LI> Жена: <a href=21>Ирина Фёдоровна Годунова  (1557 - 1603)</a><br>"_s,
    u"<LI> Сын : <a href=6>Михаил Фёдорович Рюрикович  (1580 - ?)</a><br>"_s,
    u"<b>3 - 1. <a href=5>Иван Иванович Рюрикович  (1554 - 1581) </a></b><br>"_s,
    u" Звание: царевич<br>"_s,
    u"<LI>Отец: <a href=1>Иван Васильевич Рюрикович (Грозный)  (1530 - 1584)</a><br>"_s,
    u"<LI>Мать: <a href=20>Анастасия Романовна Захарьина  (Родился до 1532 - 1560)</a><br>"_s,
};

inline const QStringList ThirdGeneration = {
    u"<p><b>Поколение III</b><p>"_s,
    u"<b>4 - 2. <a href=6>Михаил Фёдорович Рюрикович  (1580 - ?) </a></b><br>"_s,
    u"<LI>Отец: <a href=4>Фёдор Иванович Рюрикович (Блаженный)  (1557 - 1598)</a><br>"_s,
    u"<LI>Мать: <a href=21>Ирина Фёдоровна Годунова  (1557 - 1603)</a><br>"_s,
    u"<LI> Сын : <a href=8>Пётр Михайлович Рюрикович  (? - ?)</a><br>"_s,
};

// Peter's father code 99 is nowhere in the table.
inline const QStringList FourthGeneration = {
    u"<p><b>Поколение IV</b><p>"_s,
    u"<b>5 - 4. <a href=8>Пётр Михайлович Рюрикович  (? - ?) </a></b><br>"_s,
    u"<LI>Отец: <a href=6>Михаил Фёдорович Рюрикович  (1580 - ?)</a><br>"_s,
    u"<LI>Мать: Неизвестно<br>"_s,
};

inline FamilyListRequest ivan(int generations)
{
    return {1, generations, u"Рюриковичи"_s, u"Иван Васильевич Рюрикович (Грозный)"_s};
}

// The house: Ivan (1) with his wife Anastasia (20), his father Vasily (10), a daughter and
// three sons of whom Dmitry (2) founded a house of his own; then Fedor's son Mikhail and
// Mikhail's son Peter.
inline void writeHouse(LineoFileBuilder &file)
{
    const auto person = [&file](int code, const QString &name1, const QString &name2, const QString &surname,
                                int sex, int father, int mother, QVariantMap more = {}) {
        more.insert(u"Name_ID"_s, code);
        more.insert(u"Name1"_s, name1);
        more.insert(u"Name2"_s, name2);
        more.insert(u"Surname"_s, surname);
        more.insert(u"Sex"_s, sex);
        more.insert(u"Father_ID"_s, father);
        more.insert(u"Mother_ID"_s, mother);
        file.addRow(u"Names01"_s, more);
    };
    const auto years = [](int birth, int death) {
        QVariantMap m;
        if (birth)
            m.insert(u"Birth_Year"_s, birth);
        if (death)
            m.insert(u"Death_Year"_s, death);
        return m;
    };
    QVariantMap ivanRow = years(1530, 1584);
    ivanRow.insert(u"NickName"_s, u"Грозный"_s);
    ivanRow.insert(u"Death_reason"_s, u"отравление"_s);
    ivanRow.insert(u"Geo_Name"_s, u"Москва"_s);
    ivanRow.insert(u"Zvanie"_s, u"царь"_s);
    ivanRow.insert(u"Dinasty"_s, 1);
    person(1, u"Иван"_s, u"Васильевич"_s, u"Рюрикович"_s, 1, 10, 0, ivanRow);
    QVariantMap vasily = years(1479, 1533);
    vasily.insert(u"Death_Date"_s, QDate(1533, 12, 3));
    person(10, u"Василий"_s, u"Иванович"_s, u"Рюрикович"_s, 1, 0, 0, vasily);
    person(20, u"Анастасия"_s, u"Романовна"_s, u"Захарьина"_s, 2, 0, 0,
           {{u"Birth_Before_Year"_s, 1532}, {u"Death_Year"_s, 1560}});
    person(3, u"Анна"_s, u"Ивановна"_s, u"Рюрикович"_s, 2, 1, 20, years(1549, 0));
    QVariantMap dmitry = years(1552, 1553);
    dmitry.insert(u"First_In_Family"_s, true);
    person(2, u"Дмитрий"_s, u"Иванович"_s, u"Рюрикович"_s, 1, 1, 20, dmitry);
    QVariantMap fedor = years(1557, 1598);
    fedor.insert(u"NickName"_s, u"Блаженный"_s);
    person(4, u"Фёдор"_s, u"Иванович"_s, u"Рюрикович"_s, 1, 1, 20, fedor);
    QVariantMap ivanJunior = years(1554, 1581);
    ivanJunior.insert(u"Zvanie"_s, u"царевич"_s);
    person(5, u"Иван"_s, u"Иванович"_s, u"Рюрикович"_s, 1, 1, 20, ivanJunior);
    person(6, u"Михаил"_s, u"Фёдорович"_s, u"Рюрикович"_s, 1, 4, 21, years(1580, 0));
    person(7, u"Василий"_s, u"Дмитриевич"_s, u"Рюрикович"_s, 1, 2, 0);
    person(8, u"Пётр"_s, u"Михайлович"_s, u"Рюрикович"_s, 1, 6, 99);
    person(21, u"Ирина"_s, u"Фёдоровна"_s, u"Годунова"_s, 2, 0, 0, years(1557, 1603));
    // Mother -1: the children statement asks for it as "no mother" when it looks for a
    // man's children; this son of nobody listed must not turn up under every man.
    person(30, u"Пётр"_s, {}, {}, 1, 99, -1);
    // A house whose only son founded his own.
    person(40, u"Олег"_s, {}, {}, 1, 0, 0);
    person(41, u"Игорь"_s, {}, {}, 1, 40, 0, {{u"First_In_Family"_s, true}});

    file.addRow(u"Spouses"_s, QVariantMap{{u"Own_ID"_s, 1}, {u"Spouse_ID"_s, 20}});
    // Stored from the wife's side.
    file.addRow(u"Spouses"_s, QVariantMap{{u"Own_ID"_s, 21}, {u"Spouse_ID"_s, 4}});
    file.addRow(u"ClassTitles"_s, QVariantMap{{u"CLASS_ID"_s, 1}, {u"SHORT_VALU"_s, u"князь"_s}});
    file.addRow(u"ClassTitles"_s, QVariantMap{{u"CLASS_ID"_s, 2}, {u"SHORT_VALU"_s, u"царь"_s}});
    file.addRow(u"Titles"_s, QVariantMap{{u"Name_ID"_s, 1}, {u"Title_ID"_s, 1}, {u"Title_Add"_s, u"Московский"_s}});
    file.addRow(u"Titles"_s, QVariantMap{{u"Name_ID"_s, 4}, {u"Title_ID"_s, 2}, {u"Title_Add"_s, u"всея Руси"_s}});
    file.addRow(u"Titles"_s, QVariantMap{{u"Name_ID"_s, 1}, {u"Title_ID"_s, 2}, {u"Title_Add"_s, u"всея Руси"_s}});
    file.addRow(u"Dynasty"_s, QVariantMap{{u"Class_ID"_s, 1}, {u"Short_Value"_s, u"Рюриковичи"_s}});
}

} // namespace lineo::test
