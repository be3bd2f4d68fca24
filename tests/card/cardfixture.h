#pragma once
// A small house written with LineoFileBuilder for the card's tests: one person per case of
// the relatives rules.
//
//   1 Андрей (m, no parents)  x  2 Анна (f, parents 0)       children 3 Борис, 4 Вера
//   1 Андрей                  x  6 Дарья (f, parents null)   child 5 Глеб
//   8 Жорж (m, father 1000001) x 2 Анна                      child 7 Евгений: half-brother
//                                                            of 3 and 4 through the mother
//   3 Борис x 10 Ирина (f, parents -1 and -1): child 9 Зоя; 3 Борис x 22 Яна: child 23 Юрий;
//   children of Борис with a mother code of 0, -1, 1000001: 11 Кирилл, 12 Лев, 13 Мирон
//   4 Вера x 15 Олег, recorded twice: child 14 Нина
//   16 Павел (sex 9): child 17 Роман by Mother_ID
//   18 Сергей, son of 8 Жорж; 19 Тарас also has father 1000001, 21 Фёдор is his son
//   20 Ульяна, daughter of 12 Лев (whose mother code is -1)
//   24 Фаина: five pictures; 25 Харитон, 26 Цветана: notes of 5 and 4 characters
//   27 and 28: two persons named "Мария" with no patronymic or surname
//
// Борис (3) also carries titles, a birth place, events and three pictures (Place 1, 5, 3).
// Андрей's year of birth is 1100 in the Julian columns, 1101 in the Gregorian. No row holds
// the code 999.

#include "db/jetwriter/lineofilebuilder.h"

#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QImage>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace lineo::test {

using namespace Qt::StringLiterals;

struct CardPerson
{
    int id;
    QVariant father, mother;
    QString name1, name2, surname, nick;
    int sex;
    QVariant birthYear, deathYear;
    int dinasty = 1;
};

inline const std::vector<CardPerson> &cardPersons()
{
    const QVariant null;
    static const std::vector<CardPerson> persons = {
        {1, null, null, u"Андрей"_s, QString(), u"Первый"_s, u"Старый"_s, 1, 1100, 1170},
        {2, 0, 0, u"Анна"_s, QString(), QString(), QString(), 2, 1105, 1180, 0},
        {3, 1, 2, u"Борис"_s, u"Андреевич"_s, u"Первый"_s, QString(), 1, 1125, 1190},
        {4, 1, 2, u"Вера"_s, u"Андреевна"_s, u"Первая"_s, QString(), 2, 1127, null},
        {5, 1, 6, u"Глеб"_s, u"Андреевич"_s, u"Первый"_s, QString(), 1, 1140, 1199},
        {6, null, null, u"Дарья"_s, QString(), QString(), QString(), 2, null, null, 0},
        {7, 8, 2, u"Евгений"_s, u"Жоржевич"_s, QString(), QString(), 1, 1150, null},
        {8, 1000001, null, u"Жорж"_s, QString(), QString(), u"Заморский"_s, 1, 1110, 1160, 0},
        {9, 3, 10, u"Зоя"_s, u"Борисовна"_s, u"Первая"_s, QString(), 2, 1150, 1210},
        {10, -1, -1, u"Ирина"_s, QString(), QString(), QString(), 2, 1130, null, 0},
        {11, 3, 0, u"Кирилл"_s, u"Борисович"_s, u"Первый"_s, QString(), 1, 1152, null},
        {12, 3, -1, u"Лев"_s, u"Борисович"_s, u"Первый"_s, QString(), 1, 1153, null},
        {13, 3, 1000001, u"Мирон"_s, u"Борисович"_s, u"Первый"_s, QString(), 1, 1154, null},
        {14, 15, 4, u"Нина"_s, u"Олеговна"_s, QString(), QString(), 2, 1150, null},
        {15, null, null, u"Олег"_s, QString(), u"Второй"_s, QString(), 1, 1120, null, 2},
        {16, null, null, u"Павел"_s, QString(), QString(), QString(), 9, null, null},
        {17, 0, 16, u"Роман"_s, u"Павлович"_s, QString(), QString(), 1, null, null},
        {18, 8, null, u"Сергей"_s, u"Жоржевич"_s, QString(), QString(), 1, 1140, null},
        {19, 1000001, null, u"Тарас"_s, QString(), QString(), QString(), 1, 1112, null},
        {20, 12, null, u"Ульяна"_s, u"Львовна"_s, QString(), QString(), 2, 1180, null},
        {21, 19, null, u"Фёдор"_s, u"Тарасович"_s, QString(), QString(), 1, 1140, null},
        {22, null, null, u"Яна"_s, QString(), QString(), QString(), 2, 1130, null, 0},
        {23, 3, 22, u"Юрий"_s, u"Борисович"_s, u"Первый"_s, QString(), 1, 1160, null},
        {24, null, null, u"Фаина"_s, QString(), QString(), QString(), 2, null, null},
        {25, null, null, u"Харитон"_s, QString(), QString(), QString(), 1, null, null},
        {26, null, null, u"Цветана"_s, QString(), QString(), QString(), 2, null, null},
        {27, null, null, u"Мария"_s, QString(), QString(), QString(), 2, 1200, 1250, 0},
        {28, null, null, u"Мария"_s, QString(), QString(), QString(), 2, 1300, null, 0},
    };
    return persons;
}

// A small bitmap of one colour, as a picture of the database.
inline QByteArray cardPicture(const QColor &color, QSize size = {40, 30})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The colour of a picture: Place p is drawn in colour(p).
inline QColor cardPictureColor(int place)
{
    return QColor::fromHsv((place * 47) % 360, 200, 220);
}

inline const QByteArray FiveCharacterNote = QByteArrayLiteral("{\\rtf1\\ansi Hello}");
inline const QByteArray FourCharacterNote = QByteArrayLiteral("{\\rtf1\\ansi Four}");

inline void writeCardFixture(LineoFileBuilder &b)
{
    const QVariant n;
    for (const CardPerson &p : cardPersons())
        b.addRow(u"Names01"_s,
                 QVariantMap{{u"Name_ID"_s, p.id}, {u"Father_ID"_s, p.father}, {u"Mother_ID"_s, p.mother},
                             {u"Name1"_s, p.name1}, {u"Name2"_s, p.name2}, {u"Surname"_s, p.surname},
                             {u"NickName"_s, p.nick}, {u"Sex"_s, p.sex}, {u"Birth_Year"_s, p.birthYear},
                             {u"Gr_Birth_Year"_s, p.id == 1 ? QVariant(1101) : p.birthYear},
                             {u"Death_Year"_s, p.deathYear},
                             {u"Gr_Death_Year"_s, p.deathYear}, {u"Dinasty"_s, p.dinasty},
                             {u"Death_ID"_s, p.id == 3 ? 2 : 0}, {u"Pr_Foto"_s, p.id == 3 || p.id == 24 ? 1 : 0},
                             {u"Geo_Name"_s, p.id == 3 ? u"Берестье"_s : QString()},
                             {u"Birth_Date"_s, p.id == 3 ? QVariant(QDate(1125, 4, 2)) : n},
                             {u"Gr_Birth_Date"_s, p.id == 3 ? QVariant(QDate(1125, 4, 9)) : n},
                             {u"Death_reason"_s, p.id == 3 ? u"В бою на Немиге"_s : QString()},
                             {u"First_In_Family"_s, p.id == 1}, {u"NoChildren"_s, p.id == 5},
                             {u"Zvanie"_s, p.id == 3 ? u"Князь"_s : QString()}});

    // Own_ID, Spouse_ID, Place, Add_Info, Start_Date, Gr_Start_Date, End_Date, Gr_End_DAte,
    // Start_Year, Gr_Start_Year, End_Year, Gr_End_Year, Morg, PrDel
    const auto marriage = [&b, &n](int own, int spouse, const QVariant &place, const QVariant &year, bool morg) {
        b.addRow(u"Spouses"_s, QVariantList{own, spouse, place, n, n, n, n, n, year, year, n, n, morg, 0});
    };
    marriage(1, 2, u"Полоцк"_s, 1122, false);
    marriage(6, 1, n, 1138, true);
    marriage(2, 8, n, 1148, false);
    marriage(3, 10, u"Туров"_s, 1149, false);
    marriage(22, 3, n, 1159, false);
    marriage(15, 4, u"Киев"_s, 1148, false);
    marriage(4, 15, u"Киев"_s, 1149, false);

    // Event_ID, Name_ID_1, Event_Type, Start_Year, End_Year, Start_Date, End_Date, Add_Info, Place_ID
    b.addRow(u"Events"_s, QVariantList{1, 3, 3, 1150, 1190, QDate(1150, 5, 1), QDateTime(QDate(1190, 6, 2), QTime(10, 30)),
                                       u"Правление"_s, 2});
    b.addRow(u"Events"_s, QVariantList{2, 3, 1, 1140, n, n, n, u"Поход"_s, 1});
    b.addRow(u"Events"_s, QVariantList{3, 3, 3, 1145, 1149, n, n, n, 99});
    b.addRow(u"ClassEvents"_s, QVariantList{1, u"Поход"_s, u"Военный поход"_s});
    b.addRow(u"ClassEvents"_s, QVariantList{3, u"Правление"_s, u"Правление государством"_s});
    b.addRow(u"Events_Place"_s, QVariantList{n, u"Туров"_s, u"Туров"_s, u"Княжество"_s});
    b.addRow(u"Events_Place"_s, QVariantList{n, u"Пинск"_s, u"Пинск"_s, u"Удел"_s});

    // ID (auto), Name_id, Place, Memos, Foto
    for (int place : {1, 5, 3})
        b.addRow(u"Fotos"_s, QVariantList{n, 3, place, u"Борис, картинка %1"_s.arg(place), cardPicture(cardPictureColor(place))});
    for (int place = 1; place <= 5; ++place)
        b.addRow(u"Fotos"_s, QVariantList{n, 24, place, u"Фаина %1"_s.arg(place), cardPicture(cardPictureColor(place))});

    b.addRow(u"Names_AddInfo"_s, QVariantList{n, 25, FiveCharacterNote});
    b.addRow(u"Names_AddInfo"_s, QVariantList{n, 26, FourCharacterNote});
    b.addRow(u"Names_AddInfo"_s, QVariantList{n, 3, QByteArrayLiteral("{\\rtf1\\ansi Boris ruled in Turov.}")});

    b.addRow(u"BirthPlace"_s, QVariantList{3, u"Туров"_s, u"по летописи"_s});
    b.addRow(u"Titles"_s, QVariantList{3, 2, u"Туровский"_s});
    b.addRow(u"Titles"_s, QVariantList{3, 1, u"Пинский"_s});
    b.addRow(u"ClassTitles"_s, QVariantList{0, u"Нет"_s, n});
    b.addRow(u"ClassTitles"_s, QVariantList{1, u"Князь"_s, u"Князь"_s});
    b.addRow(u"ClassTitles"_s, QVariantList{2, u"Великий князь"_s, u"Великий князь"_s});
    b.addRow(u"Dynasty"_s, QVariantList{0, n, n});
    b.addRow(u"Dynasty"_s, QVariantList{1, u"Первые"_s, u"Дом Первых"_s});
    b.addRow(u"Dynasty"_s, QVariantList{2, u"Вторые"_s, u"Дом Вторых"_s});
    b.addRow(u"ClassDeath"_s, QVariantList{0, u"Не указана"_s});
    b.addRow(u"ClassDeath"_s, QVariantList{2, u"Убит"_s});
}

} // namespace lineo::test
