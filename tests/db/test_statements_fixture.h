#pragma once
// A small family written with LineoFileBuilder, shared by the statement and CLI tests.
//
// Stored order of Names01 (rowid: Name_ID name):
//   1:3 Игорь   2:1 Рюрик   3:2 Ефанда   4:4 Предслава   5:6 Мария   6:5 Святополк   7:7 Олег
//   8:8 Ольга   9:10 Ярослав   10:9 Святослав   11:11 Фёдор   12:12 Алёна   13:14 Николай
//   14:13 Пётр   15:15 Рогволод
// Рюрик (1) married Ефанда (2, row Own 1) and Мария (6, row Own 6 / Spouse 1): children 3, 4 by
// Ефанда, 5 by Мария, 7 with mother 0. Игорь (3) and Ольга (8) are recorded twice: son 9.
// Предслава (4) and Ярослав (10, Father_ID 1000001): son 11. Святополк (5): daughter 12 with no
// mother. Рогволод (15) has dynasty 99, which has no Dynasty row.

#include "db/jetwriter/lineofilebuilder.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <vector>

namespace lineo::test {

using namespace Qt::StringLiterals;

inline QVariant d(int y, int m, int day) { return QDate(y, m, day); }

struct Person
{
    QVariant id, father, mother, name1, name2, surname, nick, geo, origin, dinasty, sex;
    QVariant birthYear, grBirthYear, birthDate, grBirthDate, birthBeforeYear, birthBeforeDate;
    QVariant deathYear, grDeathYear, deathDate, grDeathDate, deathBeforeYear, deathBeforeDate;
    QVariant deathReason, deathId, lastDate, zvanie;
    QVariant noChildren = false, firstInFamily = false, prAddInfo = 0, prFoto = 0, prD = false;

    QVariantMap row() const
    {
        return QVariantMap{
            {u"Name_ID"_s, id}, {u"Father_ID"_s, father}, {u"Mother_ID"_s, mother},
            {u"Name1"_s, name1}, {u"Name2"_s, name2}, {u"Surname"_s, surname}, {u"NickName"_s, nick},
            {u"Geo_Name"_s, geo}, {u"Origin"_s, origin}, {u"Dinasty"_s, dinasty}, {u"Sex"_s, sex},
            {u"Birth_Year"_s, birthYear}, {u"Gr_Birth_Year"_s, grBirthYear},
            {u"Birth_Date"_s, birthDate}, {u"Gr_Birth_Date"_s, grBirthDate},
            {u"Birth_Before_Year"_s, birthBeforeYear}, {u"Birth_Before_Date"_s, birthBeforeDate},
            {u"Death_Year"_s, deathYear}, {u"Gr_Death_Year"_s, grDeathYear},
            {u"Death_Date"_s, deathDate}, {u"Gr_Death_Date"_s, grDeathDate},
            {u"Death_Before_Year"_s, deathBeforeYear}, {u"Death_Before_Date"_s, deathBeforeDate},
            {u"Death_reason"_s, deathReason}, {u"Death_ID"_s, deathId}, {u"Last_Date"_s, lastDate},
            {u"Zvanie"_s, zvanie}, {u"NoChildren"_s, noChildren}, {u"First_In_Family"_s, firstInFamily},
            {u"Pr_AddInfo"_s, prAddInfo}, {u"Pr_Foto"_s, prFoto}, {u"PrD"_s, prD}};
    }
};

// In stored order.
inline const std::vector<Person> &familyPersons()
{
    static const std::vector<Person> persons = {
        {.id = 3, .father = 1, .mother = 2, .name1 = u"Игорь"_s, .name2 = u"Рюрикович"_s,
         .surname = u"Рюрикович"_s, .nick = u"Старый"_s, .geo = u"Киев"_s, .dinasty = 1, .sex = 1,
         .birthYear = 878, .grBirthYear = 878, .deathYear = 945, .grDeathYear = 945,
         .deathDate = d(945, 11, 1), .grDeathDate = d(945, 11, 5), .deathReason = u"Убит древлянами"_s,
         .deathId = 2, .prFoto = 1, .prD = true},
        {.id = 1, .name1 = u"Рюрик"_s, .surname = u"Рюрикович"_s, .nick = u"Варяг"_s, .geo = u"Новгород"_s,
         .origin = u"Варяги"_s, .dinasty = 1, .sex = 1, .birthYear = 830, .grBirthYear = 830,
         .deathYear = 879, .grDeathYear = 879, .deathDate = d(879, 6, 15), .grDeathDate = d(879, 6, 19),
         .deathReason = u"Болезнь"_s, .deathId = 1, .zvanie = u"Князь"_s, .firstInFamily = true,
         .prAddInfo = 1, .prFoto = 2},
        {.id = 2, .father = 0, .mother = 0, .name1 = u"Ефанда"_s, .origin = u"Урманка"_s, .dinasty = 0,
         .sex = 2, .birthYear = 845, .grBirthYear = 845, .birthBeforeYear = 846, .deathBeforeYear = 900,
         .deathBeforeDate = d(900, 1, 1), .prAddInfo = QVariant()},
        {.id = 4, .father = 1, .mother = 2, .name1 = u"Предслава"_s, .name2 = u"Рюриковна"_s, .dinasty = 1,
         .sex = 2, .birthYear = 880, .grBirthYear = 880},
        {.id = 6, .name1 = u"Мария"_s, .dinasty = 0, .sex = 2, .birthYear = 850, .grBirthYear = 850},
        {.id = 5, .father = 1, .mother = 6, .name1 = u"Святополк"_s, .name2 = u"Рюрикович"_s,
         .surname = u"Рюрикович"_s, .nick = u"Окаянный"_s, .dinasty = 1, .sex = 1, .birthYear = 885,
         .grBirthYear = 885, .birthDate = d(885, 3, 1), .grBirthDate = d(885, 3, 5), .deathYear = 920,
         .grDeathYear = 920, .deathReason = u"Убит в бою"_s, .deathId = 2},
        {.id = 7, .father = 1, .mother = 0, .name1 = u"Олег"_s, .name2 = u"Рюрикович"_s, .nick = u"Вещий"_s,
         .dinasty = 1, .sex = 1, .birthYear = 882, .grBirthYear = 882, .deathYear = 912, .grDeathYear = 912,
         .deathReason = u"Укус змеи"_s, .deathId = 1, .noChildren = true, .prAddInfo = 1, .prD = true},
        {.id = 8, .name1 = u"Ольга"_s, .nick = u"Святая"_s, .origin = u"Псков"_s, .dinasty = 0, .sex = 2,
         .birthYear = 890, .grBirthYear = 890, .deathYear = 969, .grDeathYear = 969,
         .deathDate = d(969, 7, 11), .grDeathDate = d(969, 7, 15), .prFoto = 1},
        {.id = 10, .father = 1000001, .name1 = u"Ярослав"_s, .name2 = u"Мстиславич"_s, .surname = u"Ёлкин"_s,
         .dinasty = 0, .sex = 1, .birthYear = 875, .grBirthYear = 875, .deathYear = 930, .grDeathYear = 930},
        {.id = 9, .father = 3, .mother = 8, .name1 = u"Святослав"_s, .name2 = u"Игоревич"_s,
         .surname = u"Рюрикович"_s, .nick = u"Храбрый"_s, .dinasty = 1, .sex = 1, .birthYear = 942,
         .grBirthYear = 942, .birthDate = d(942, 3, 15), .deathYear = 972, .grDeathYear = 972,
         .deathReason = u"Убит печенегами"_s, .deathId = 2},
        {.id = 11, .father = 10, .mother = 4, .name1 = u"Фёдор"_s, .name2 = u"Ярославич"_s, .surname = u"Ёлкин"_s,
         .dinasty = 2, .sex = 1, .birthYear = 905, .grBirthYear = 905, .noChildren = true},
        {.id = 12, .father = 5, .name1 = u"Алёна"_s, .name2 = u"Святополковна"_s, .dinasty = 1, .sex = 2,
         .birthYear = 910, .grBirthYear = 910},
        {.id = 14, .father = 0, .mother = 0, .name1 = u"Николай"_s, .name2 = u"Александрович"_s,
         .surname = u"Романов"_s, .dinasty = 2, .sex = 1, .birthYear = 1868, .grBirthYear = 1868,
         .birthDate = d(1868, 5, 6), .grBirthDate = d(1868, 5, 18), .deathYear = 1918, .grDeathYear = 1918,
         .deathDate = d(1918, 7, 4), .grDeathDate = d(1918, 7, 17), .deathReason = u"Расстрелян"_s,
         .deathId = 2, .lastDate = QDateTime(QDate(1917, 3, 15), QTime(14, 30, 0), Qt::UTC), .prFoto = 1,
         .prD = true},
        {.id = 13, .father = 0, .mother = 0, .name1 = u"Пётр"_s, .name2 = u"Алексеевич"_s, .surname = u"Романов"_s,
         .nick = u"Великий"_s, .geo = u"Россия"_s, .dinasty = 2, .sex = 1, .birthYear = 1672,
         .grBirthYear = 1672, .birthDate = d(1672, 5, 30), .grBirthDate = d(1672, 6, 9), .deathYear = 1725,
         .grDeathYear = 1725, .deathDate = d(1725, 1, 28), .grDeathDate = d(1725, 2, 8),
         .deathReason = u"Болезнь"_s, .deathId = 1, .zvanie = u"Император"_s, .firstInFamily = true,
         .prAddInfo = 1},
        {.id = 15, .name1 = u"Рогволод"_s, .surname = u"Полоцкий"_s, .dinasty = 99, .sex = 1, .birthYear = 920,
         .grBirthYear = 920, .deathYear = 978, .grDeathYear = 978},
    };
    return persons;
}

inline const Person &familyPerson(int id)
{
    for (const Person &p : familyPersons())
        if (p.id.toInt() == id)
            return p;
    static const Person none;
    return none;
}

// Jet date of the catalog's DateUpdate of Names01: 14 March 2021, 10:00.
constexpr double Names01Updated = 44269.0 + 10.0 / 24.0;

inline QByteArray familyNote(int id) { return QByteArray("{\\rtf1 Note ") + QByteArray::number(id) + '}'; }

// Writes the family database to path; returns an error text, empty on success.
inline QString writeFamilyFixture(const QString &path, const QString &password = {})
{
    LineoFileBuilder b(path);
    if (!password.isEmpty())
        b.setPassword(password);
    b.setTableDates(u"Names01"_s, 44000.0, Names01Updated);
    for (const Person &p : familyPersons())
        b.addRow(u"Names01"_s, p.row());

    const auto add = [&b](const QString &table, const QVariantList &values) { b.addRow(table, values); };
    const QVariant n;
    // Own_ID, Spouse_ID, Place, Add_Info, Start_Date, Gr_Start_Date, End_Date, Gr_End_DAte,
    // Start_Year, Gr_Start_Year, End_Year, Gr_End_Year, Morg, PrDel
    add(u"Spouses"_s, {1, 2, u"Новгород"_s, u"Первый брак"_s, d(862, 5, 1), d(862, 5, 5), n, n, 862, 862, 879, 879, false, 0});
    add(u"Spouses"_s, {6, 1, u"Ладога"_s, n, n, n, n, n, 870, 870, n, n, true, 0});
    add(u"Spouses"_s, {3, 8, u"Псков"_s, n, d(903, 9, 1), n, d(945, 11, 1), n, 903, 903, 945, 945, false, 0});
    add(u"Spouses"_s, {4, 10, n, n, n, n, n, n, 900, 900, n, n, false, 0});
    add(u"Spouses"_s, {8, 3, u"Киев"_s, u"Повторная запись"_s, n, n, n, n, 903, 903, n, n, false, 0});

    // Event_ID, Name_ID_1, Event_Type, Start_Year, End_Year, Start_Date, End_Date, Add_Info, Place_ID
    add(u"Events"_s, {10, 1, 3, 862, 879, d(862, 5, 1), d(879, 6, 15), u"Призвание варягов"_s, 1});
    add(u"Events"_s, {11, 1, 1, 830, n, n, n, u"Рождение в Ютландии"_s, 2});
    add(u"Events"_s, {12, 3, 3, 912, 945, n, n, n, 2});
    add(u"Events"_s, {13, 1, 2, 870, n, n, n, u"Поход на Полоцк"_s, n});
    add(u"Events"_s, {14, 9, 3, 945, 972, n, n, n, 2});
    add(u"Events"_s, {15, 1, 3, 879, 879, n, n, u"Переезд в Киев"_s, 2});
    add(u"Events"_s, {16, 13, 3, 1682, 1725, d(1682, 5, 7), d(1725, 1, 28), n, 3});
    add(u"Events"_s, {17, 14, 3, 1894, 1917, d(1894, 10, 20), d(1917, 3, 2), n, 3});
    add(u"Events"_s, {18, 1, 5, 875, n, n, n, u"Неизвестный тип"_s, n});

    add(u"ClassEvents"_s, {3, u"Правление"_s, u"Правление государством"_s});
    add(u"ClassEvents"_s, {1, u"Рождение"_s, u"Рождение"_s});
    add(u"ClassEvents"_s, {2, u"Поход"_s, u"Военный поход"_s});

    // ID (auto), Place, Capital, Add_Info, Foto
    add(u"Events_Place"_s, {n, u"Новгород"_s, u"Новгород"_s, u"Княжество"_s});
    add(u"Events_Place"_s, {n, u"Киев"_s, u"Киев"_s, u"Великое княжество"_s});
    add(u"Events_Place"_s, {n, u"Россия"_s, u"Санкт-Петербург"_s, u"Империя"_s});
    add(u"Events_Place"_s, {n, u"Литва"_s, u"Вильна"_s, u"Великое княжество"_s});

    // ID (auto), Name_id, Place, Memos, Foto
    add(u"Fotos"_s, {n, 1, 1, u"Первый"_s, QByteArray("foto-1-1")});
    add(u"Fotos"_s, {n, 3, 2, u"Игорь"_s, QByteArray("foto-3-2")});
    add(u"Fotos"_s, {n, 1, 5, u"Пятый"_s, QByteArray("foto-1-5")});
    add(u"Fotos"_s, {n, 1, 3, u"Третий"_s, QByteArray("foto-1-3")});

    add(u"Names_AddInfo"_s, {n, 1, familyNote(1)});
    add(u"Names_AddInfo"_s, {n, 13, familyNote(13)});
    add(u"Names_AddInfo"_s, {n, 7, familyNote(7)});

    add(u"BirthPlace"_s, {1, u"Ютландия"_s, u"предположительно"_s});

    add(u"Titles"_s, {1, 1, u"Новгородский"_s});
    add(u"Titles"_s, {3, 2, u"Киевский"_s});
    add(u"Titles"_s, {3, 1, u"Новгородский"_s});
    add(u"Titles"_s, {13, 3, u"Всероссийский"_s});
    add(u"Titles"_s, {9, 2, u"Киевский и Новгородский"_s});

    add(u"ClassTitles"_s, {0, u"Нет"_s, n});
    add(u"ClassTitles"_s, {1, u"Князь"_s, u"Князь"_s});
    add(u"ClassTitles"_s, {2, u"Великий князь"_s, u"Великий князь"_s});
    add(u"ClassTitles"_s, {3, u"Император"_s, u"Император всероссийский"_s});

    add(u"Classifiers"_s, {1, 1, u"Прочее"_s, n});
    add(u"Classifiers"_s, {4, 0, u"Нет титула"_s, n});
    add(u"Classifiers"_s, {4, 1, u"Князь"_s, u"Князь"_s});
    add(u"Classifiers"_s, {2, 5, u"Иное"_s, n});
    add(u"Classifiers"_s, {4, 2, u"Великий князь"_s, u"Великий князь"_s});
    add(u"Classifiers"_s, {4, 3, u"Император"_s, u"Император всероссийский"_s});

    add(u"Dynasty"_s, {1, u"Рюриковичи"_s, u"Династия Рюриковичей"_s});
    add(u"Dynasty"_s, {0, n, n});
    add(u"Dynasty"_s, {2, u"Романовы"_s, u"Дом Романовых"_s});

    add(u"ClassDeath"_s, {0, u"Не указана"_s});
    add(u"ClassDeath"_s, {1, u"Болезнь"_s});
    add(u"ClassDeath"_s, {2, u"Убит"_s});

    // TestPart_ID, Question, Answer1..4, ID_1..4, RightAnswer, RightAnswerText, ID_R, PR_P_D
    add(u"Tests"_s, {1, u"Кто основал династию Рюриковичей?"_s, u"Рюрик"_s, u"Игорь"_s, u"Олег"_s, u"Ольга"_s,
                     1, 3, 7, 8, 1, u"Рюрик — основатель династии"_s, 1, 1});
    add(u"Tests"_s, {2, u"Какой дом правил Россией в 1700 году?"_s, u"Романовы"_s, u"Рюриковичи"_s, u"Ёлкины"_s,
                     u"Никакой"_s, 2, 1, 99, 0, 1, u"Романовы"_s, 2, 2});
    add(u"Tests"_s, {1, u"Чей сын Святослав?"_s, u"Олега"_s, u"Игоря"_s, u"Рюрика"_s, u"Ярослава"_s,
                     7, 3, 1, 10, 2, u"Святослав — сын Игоря\nи Ольги"_s, 3, 1});

    QString error;
    if (!b.finish(&error))
        return error.isEmpty() ? u"finish failed"_s : error;
    return {};
}

// One cell as lineo-cli prints it in TSV.
inline QString tsvCell(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? u"true"_s : u"false"_s;
    case QMetaType::QDate:
        return v.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(u"yyyy-MM-ddThh:mm:ss"_s);
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toBase64());
    default: {
        QString s = v.toString();
        s.replace(u"\\"_s, u"\\\\"_s).replace(u"\t"_s, u"\\t"_s).replace(u"\n"_s, u"\\n"_s);
        return s;
    }
    }
}

// Expected TSV rows of persons: the given columns of each person in the given order.
inline QString personRows(const std::vector<int> &ids, const QStringList &columns)
{
    QString out;
    for (int id : ids) {
        const QVariantMap row = familyPerson(id).row();
        QStringList cells;
        for (const QString &column : columns) {
            // A repeated column is named with its table, as in "Names01.Birth_Year".
            const QString c = column.mid(column.lastIndexOf(u'.') + 1);
            QVariant v;
            for (auto it = row.begin(); it != row.end(); ++it)
                if (it.key().compare(c, Qt::CaseInsensitive) == 0)
                    v = it.value();
            cells << tsvCell(v);
        }
        out += cells.join(u'\t') + u'\n';
    }
    return out;
}

} // namespace lineo::test
