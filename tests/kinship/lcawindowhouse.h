#pragma once
// The house of the common-ancestor window tests: Ярослав (1) and Ингигерда (2, birth year
// stored as 0) with their sons Изяслав (3), Всеволод (4) and daughter Анна (5); Святослав (7),
// son of Ярослав and Ода (6), a half-brother of theirs; Святополк (8, of Изяслав and Гертруда 9)
// and Евпраксия (14, his sister); Владимир (10, of Всеволод and Анастасия 11); Мстислав (12, of
// Владимир); Ярополк (15, of Святополк) and Мария (16, of Мстислав), second cousins once removed;
// Эмма (200) without parents.

#include "db/jetwriter/lineofilebuilder.h"

#include <QVariantMap>

namespace lineo::test {

using namespace Qt::StringLiterals;

struct LcaHousePerson
{
    int code;
    const char16_t *name1;
    const char16_t *name2;
    const char16_t *nickName;
    int sex;      // 1 man, 2 woman
    int birth;    // -1: none; 0 is stored as 0
    int death;
    int father;
    int mother;
};

inline const LcaHousePerson LcaHouse[] = {
    {1, u"Ярослав", u"Владимирович", u"Мудрый", 1, 978, 1054, 0, 0},
    {2, u"Ингигерда", u"Олафовна", nullptr, 2, 0, 1050, 0, 0},
    {3, u"Изяслав", u"Ярославич", nullptr, 1, 1024, 1078, 1, 2},
    {4, u"Всеволод", u"Ярославич", nullptr, 1, 1030, 1093, 1, 2},
    {5, u"Анна", u"Ярославна", nullptr, 2, 1032, 1075, 1, 2},
    {6, u"Ода", nullptr, nullptr, 2, -1, -1, 0, 0},
    {7, u"Святослав", u"Ярославич", nullptr, 1, 1027, 1076, 1, 6},
    {8, u"Святополк", u"Изяславич", nullptr, 1, 1050, 1113, 3, 9},
    {9, u"Гертруда", nullptr, nullptr, 2, 1025, 1108, 0, 0},
    {10, u"Владимир", u"Всеволодович", u"Мономах", 1, 1053, 1125, 4, 11},
    {11, u"Анастасия", nullptr, nullptr, 2, -1, 1067, 0, 0},
    {12, u"Мстислав", u"Владимирович", u"Великий", 1, 1076, 1132, 10, 0},
    {14, u"Евпраксия", u"Изяславна", nullptr, 2, 1046, 1089, 3, 9},
    {15, u"Ярополк", u"Святополчич", nullptr, 1, 1080, 1118, 8, 0},
    {16, u"Мария", u"Мстиславна", nullptr, 2, 1105, 1179, 12, 0},
    {200, u"Эмма", nullptr, nullptr, 2, 1000, 1052, 0, 0},
};

inline void writeLcaWindowHouse(LineoFileBuilder &file)
{
    file.addRow(u"Dynasty"_s, QVariantMap{{u"Class_ID"_s, 1}, {u"Short_Value"_s, u"Рюриковичи"_s}});
    for (const LcaHousePerson &p : LcaHouse) {
        QVariantMap row{{u"Name_ID"_s, p.code}, {u"Name1"_s, QString::fromUtf16(p.name1)}, {u"Sex"_s, p.sex}};
        if (p.name2)
            row.insert(u"Name2"_s, QString::fromUtf16(p.name2));
        if (p.nickName)
            row.insert(u"NickName"_s, QString::fromUtf16(p.nickName));
        if (p.code != 200 && p.code != 2 && p.code != 6 && p.code != 9 && p.code != 11) {
            row.insert(u"Surname"_s, u"Рюрикович"_s);
            row.insert(u"Dinasty"_s, 1);
        }
        if (p.birth >= 0)
            row.insert(u"Birth_Year"_s, p.birth);
        if (p.death >= 0)
            row.insert(u"Death_Year"_s, p.death);
        if (p.father)
            row.insert(u"Father_ID"_s, p.father);
        if (p.mother)
            row.insert(u"Mother_ID"_s, p.mother);
        file.addRow(u"Names01"_s, row);
    }
}

} // namespace lineo::test
