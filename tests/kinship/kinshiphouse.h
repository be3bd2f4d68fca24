#pragma once
// A written house for naming kinships. Пётр (1) has Иван (10) and Ольга (11) with Мария (2),
// Борис (12) with Анна (3); Мария has Глеб (13) with Фёдор (4). Иван and Елена (20) have
// Сергей (30) and Вера (31); Иван has Павел (35), mother not recorded; Ольга and Олег (21)
// have Дарья (32). Сергей and Нина (33) have Николай (40) and Саша (42, sex not set); Борис
// has Роман (34); Дарья has Софья (41), Софья has Андрей (50). Two brothers of Лев (60) and
// Зоя (61) married two sisters of Яков (64) and Ида (65): their children Антон (70) and
// Алла (71) are first cousins by two lines. Кай (80) and Тор (81) are recorded as each
// other's father.

#include "db/jetwriter/lineofilebuilder.h"
#include "kinship/pedigree.h"

#include <QVariantMap>

#include <vector>

namespace lineo::test {

using namespace Qt::StringLiterals;

struct KinshipHousePerson
{
    int code;
    const char16_t *name1;
    int sex;   // 1 man, 2 woman, 0 not set
    int father;
    int mother;
};

inline const std::vector<KinshipHousePerson> &kinshipHouse()
{
    static const std::vector<KinshipHousePerson> persons = {
        {1, u"Пётр", 1, 0, 0},     {2, u"Мария", 2, 0, 0},    {3, u"Анна", 2, 0, 0},
        {4, u"Фёдор", 1, 0, 0},    {10, u"Иван", 1, 1, 2},    {11, u"Ольга", 2, 1, 2},
        {12, u"Борис", 1, 1, 3},   {13, u"Глеб", 1, 4, 2},    {20, u"Елена", 2, 0, 0},
        {21, u"Олег", 1, 0, 0},    {30, u"Сергей", 1, 10, 20}, {31, u"Вера", 2, 10, 20},
        {32, u"Дарья", 2, 21, 11}, {33, u"Нина", 2, 0, 0},    {34, u"Роман", 1, 12, 0},
        {35, u"Павел", 1, 10, 0},  {40, u"Николай", 1, 30, 33}, {41, u"Софья", 2, 0, 32},
        {42, u"Саша", 0, 30, 33},  {50, u"Андрей", 1, 0, 41}, {60, u"Лев", 1, 0, 0},
        {61, u"Зоя", 2, 0, 0},     {62, u"Юрий", 1, 60, 61},  {63, u"Марк", 1, 60, 61},
        {64, u"Яков", 1, 0, 0},    {65, u"Ида", 2, 0, 0},     {66, u"Лиза", 2, 64, 65},
        {67, u"Рита", 2, 64, 65},  {70, u"Антон", 1, 62, 66}, {71, u"Алла", 2, 63, 67},
        {80, u"Кай", 1, 81, 0},    {81, u"Тор", 1, 80, 0},
    };
    return persons;
}

inline Pedigree kinshipHousePedigree()
{
    std::vector<PedigreeLink> links;
    for (const KinshipHousePerson &p : kinshipHouse())
        links.push_back({p.code, p.father, p.mother});
    return Pedigree(links);
}

inline void writeKinshipHouse(LineoFileBuilder &file)
{
    for (const KinshipHousePerson &p : kinshipHouse()) {
        QVariantMap row{{u"Name_ID"_s, p.code}, {u"Name1"_s, QString::fromUtf16(p.name1)}};
        if (p.sex)
            row.insert(u"Sex"_s, p.sex);
        if (p.father)
            row.insert(u"Father_ID"_s, p.father);
        if (p.mother)
            row.insert(u"Mother_ID"_s, p.mother);
        file.addRow(u"Names01"_s, row);
    }
}

} // namespace lineo::test
