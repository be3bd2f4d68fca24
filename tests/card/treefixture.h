#pragma once
// The written houses of the tree tests.
//
//   1 Адам x 2 Ева: 3 Борис, 4 Вера          3 Борис x 5 Галина: 6 Денис, 7 Елена
//   4 Вера x 8 Жорж: 9 Зиновий               9 Зиновий x 7 Елена (cousins): 10 Игорь
//   11 Кирилл: childless, notes and pictures, married to 12 Лада and 13 Мила (by-name Тихая)
//   5 Галина: father 1000001, mother -1; a row 1000001 exists and names nobody's parent
//
// The long house (writeLongHouse): generations 0 to LongGenerations - 1 of one man and one
// woman each (codes LongFirst + 2g and LongFirst + 2g + 1), both children of the pair before
// them; every tree through it doubles with each level, so a deep build runs until stopped.

#include "db/jetwriter/lineofilebuilder.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace lineo::test {

using namespace Qt::StringLiterals;

struct TreePerson
{
    int id;
    QVariant father, mother;
    QString name1, nick;
    int sex;
    QVariant birth, death;
    bool noChildren = false;
    int foto = 0, addInfo = 0;
};

inline void writeTreeHouse(LineoFileBuilder &b)
{
    const QVariant n;
    const TreePerson persons[] = {
        {1, n, n, u"Адам"_s, {}, 1, 1000, 1070},
        {2, n, n, u"Ева"_s, {}, 2, 1005, n},
        {3, 1, 2, u"Борис"_s, {}, 1, 1030, 1090},
        {4, 1, 2, u"Вера"_s, {}, 2, 1032, n},
        {5, 1000001, -1, u"Галина"_s, {}, 2, n, n},
        {6, 3, 5, u"Денис"_s, {}, 1, 1060, n},
        {7, 3, 5, u"Елена"_s, {}, 2, 1062, n},
        {8, n, n, u"Жорж"_s, {}, 1, n, n},
        {9, 8, 4, u"Зиновий"_s, {}, 1, 1058, n},
        {10, 9, 7, u"Игорь"_s, {}, 1, 1085, n},
        {11, n, n, u"Кирилл"_s, {}, 1, 1100, 1150, true, 2, 1},
        {12, n, n, u"Лада"_s, {}, 2, 1105, n},
        {13, n, n, u"Мила"_s, u"Тихая"_s, 2, n, 1160},
        {1000001, n, n, u"Чужой"_s, {}, 1, n, n},
    };
    for (const TreePerson &p : persons)
        b.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, p.id}, {u"Father_ID"_s, p.father}, {u"Mother_ID"_s, p.mother},
                                           {u"Name1"_s, p.name1}, {u"NickName"_s, p.nick}, {u"Sex"_s, p.sex},
                                           {u"Birth_Year"_s, p.birth}, {u"Death_Year"_s, p.death},
                                           {u"NoChildren"_s, p.noChildren}, {u"Pr_Foto"_s, p.foto},
                                           {u"Pr_AddInfo"_s, p.addInfo}});
    // Own_ID, Spouse_ID, Place, Add_Info, Start_Date, Gr_Start_Date, End_Date, Gr_End_DAte,
    // Start_Year, Gr_Start_Year, End_Year, Gr_End_Year, Morg, PrDel
    const auto marriage = [&](int own, int spouse) {
        b.addRow(u"Spouses"_s, QVariantList{own, spouse, n, n, n, n, n, n, n, n, n, n, false, 0});
    };
    marriage(1, 2);
    marriage(11, 12);
    marriage(13, 11);
}

constexpr int LongFirst = 100;
constexpr int LongGenerations = 40;
constexpr int longMan(int generation) { return LongFirst + 2 * generation; }
constexpr int longWoman(int generation) { return LongFirst + 2 * generation + 1; }

inline void writeLongHouse(LineoFileBuilder &b)
{
    for (int g = 0; g < LongGenerations; ++g)
        for (int sex : {1, 2}) {
            const int code = sex == 1 ? longMan(g) : longWoman(g);
            b.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, code},
                                               {u"Father_ID"_s, g > 0 ? QVariant(longMan(g - 1)) : QVariant()},
                                               {u"Mother_ID"_s, g > 0 ? QVariant(longWoman(g - 1)) : QVariant()},
                                               {u"Name1"_s, QString((sex == 1 ? u"Сын"_s : u"Дочь"_s) + QString::number(g))},
                                               {u"Sex"_s, sex}, {u"Birth_Year"_s, QVariant(1000 + 20 * g)}});
        }
}

} // namespace lineo::test
