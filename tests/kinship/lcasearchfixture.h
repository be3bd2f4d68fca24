#pragma once
// A small written house for the common-ancestor search tests: Rurik (1) and Efanda (2) with
// their sons Igor (3) and Oleg (4), grandsons Svyatoslav (7, mother Olga 11) and Gleb (8, no
// mother), and great-grandsons Vladimir (9) and Yaroslav (10), second cousins. Boris (12) and
// Gleb (13) share a father code 99 that names no row; Anna (200) has no parents.

#include "db/jetwriter/lineofilebuilder.h"

#include <QVariantMap>

namespace lineo::test {

using namespace Qt::StringLiterals;

inline void writeLcaHouse(LineoFileBuilder &file)
{
    file.addRow(u"Dynasty"_s, QVariantMap{{u"Class_ID"_s, 1}, {u"Short_Value"_s, u"Рюриковичи"_s}});
    file.addRow(u"Dynasty"_s, QVariantMap{{u"Class_ID"_s, 2}, {u"Short_Value"_s, u"Гедиминовичи"_s}});
    struct Person
    {
        int code;
        const char16_t *name1;
        const char16_t *name2;
        const char16_t *surname;
        const char16_t *nickName;
        int dinasty;   // 0: none
        int birth;     // 0: none
        int death;
        int father;
        int mother;
    };
    const Person persons[] = {
        {1, u"Рюрик", nullptr, u"Рюрикович", u"Варяг", 1, 830, 879, 0, 0},
        {2, u"Ефанда", nullptr, u"Урманская", nullptr, 5, 0, 900, 0, 0},
        {3, u"Игорь", u"Рюрикович", u"Рюрикович", u"Старый", 1, 877, 945, 1, 2},
        {4, u"Олег", u"Рюрикович", u"Рюрикович", u"", 1, 880, 0, 1, 2},
        {7, u"Святослав", u"Игоревич", u"Рюрикович", nullptr, 1, 942, 972, 3, 11},
        {8, u"Глеб", u"Олегович", u"Рюрикович", nullptr, 1, 0, 0, 4, 0},
        {9, u"Владимир", u"Святославич", u"Рюрикович", u"Красное Солнышко", 1, 960, 1015, 7, 0},
        {10, u"Ярослав", u"Глебович", u"Рюрикович", nullptr, 1, 978, 1054, 8, 0},
        {11, u"Ольга", nullptr, nullptr, u"Святая", 0, 0, 969, 0, 0},
        {12, u"Борис", u"Владимирович", u"Рюрикович", nullptr, 1, 986, 1015, 99, 0},
        {13, u"Глеб", u"Владимирович", u"Рюрикович", nullptr, 1, 987, 1015, 99, 0},
        {200, u"Анна", u"Ярославна", nullptr, nullptr, 2, 1032, 1075, 0, 0},
    };
    for (const Person &p : persons) {
        QVariantMap row{{u"Name_ID"_s, p.code}, {u"Name1"_s, QString::fromUtf16(p.name1)}, {u"Sex"_s, 1}};
        const auto text = [&row](const QString &column, const char16_t *value) {
            if (value)
                row.insert(column, QString::fromUtf16(value));
        };
        text(u"Name2"_s, p.name2);
        text(u"Surname"_s, p.surname);
        text(u"NickName"_s, p.nickName);
        const auto number = [&row](const QString &column, int value) {
            if (value)
                row.insert(column, value);
        };
        number(u"Dinasty"_s, p.dinasty);
        number(u"Birth_Year"_s, p.birth);
        number(u"Death_Year"_s, p.death);
        number(u"Father_ID"_s, p.father);
        number(u"Mother_ID"_s, p.mother);
        file.addRow(u"Names01"_s, row);
    }
}

} // namespace lineo::test
