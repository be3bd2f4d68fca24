// What a Russian reader types: е for ё in every text criterion, and a name in its church and
// everyday forms (the table of name forms), on a small database of such names.
#include "search/nameforms.h"
#include "search/searchstatement.h"

#include "db/connection/lineodatabase.h"
#include "db/dataset/dataset.h"
#include "db/test_statements_fixture.h"
#include "support/oracle.h"
#include "support/statementtexts.h"
#include "searchrun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

// Name_ID: name1 name2 (surname, by-name, origin, cause of death, title)
//  1 Фёдор Иоаннович (Ёлкин)     2 Федор Иванович (Елкин; title Белозерский)   3 Феодор
//  4 Семён Фёдорович             5 Иван Семёнович (by-name Тёмный, cause Казнён)
//  6 Иоанн (origin Белозёрские; title Белозёрский)   7 Иоанна Иоанновна   8 Иоанн Асень
//  9 Ольга (by-name Щедрая_%)   10 Иванко   11 Иоанникий   12 Мария Ивановна   13 Марья Иоанновна
QString writeNamesFixture(const QString &path)
{
    LineoFileBuilder b(path);
    const auto person = [&b](int id, const QString &name1, const QString &name2, int sex, const QVariantMap &more = {}) {
        Person p{.id = id, .name1 = name1, .name2 = name2, .dinasty = 0, .sex = sex};
        QVariantMap row = p.row();
        row.insert(more);
        b.addRow(u"Names01"_s, row);
    };
    person(1, u"Фёдор"_s, u"Иоаннович"_s, 1, {{u"Surname"_s, u"Ёлкин"_s}});
    person(2, u"Федор"_s, u"Иванович"_s, 1, {{u"Surname"_s, u"Елкин"_s}});
    person(3, u"Феодор"_s, {}, 1);
    person(4, u"Семён"_s, u"Фёдорович"_s, 1);
    person(5, u"Иван"_s, u"Семёнович"_s, 1, {{u"NickName"_s, u"Тёмный"_s}, {u"Death_reason"_s, u"Казнён"_s}});
    person(6, u"Иоанн"_s, {}, 1, {{u"Origin"_s, u"Белозёрские"_s}});
    person(7, u"Иоанна"_s, u"Иоанновна"_s, 2);
    person(8, u"Иоанн Асень"_s, {}, 1);
    person(9, u"Ольга"_s, {}, 2, {{u"NickName"_s, u"Щедрая_%"_s}});
    person(10, u"Иванко"_s, {}, 1);
    person(11, u"Иоанникий"_s, {}, 1);
    person(12, u"Мария"_s, u"Ивановна"_s, 2);
    person(13, u"Марья"_s, u"Иоанновна"_s, 2);
    b.addRow(u"Titles"_s, QVariantList{2, 1, u"Белозерский"_s});
    b.addRow(u"Titles"_s, QVariantList{6, 1, u"Белозёрский"_s});
    b.addRow(u"Dynasty"_s, QVariantList{0, QVariant(), QVariant()});
    QString error;
    b.finish(&error);
    return error;
}

class SearchNamesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        qputenv("LINEO_CACHE_DIR", s_dir->filePath(u"cache"_s).toUtf8());
        ASSERT_EQ(writeNamesFixture(fixture()), QString());
    }
    static void TearDownTestSuite() { delete s_dir; }
    static QString fixture() { return s_dir->filePath(u"Names.mdb"_s); }

    static QList<qint64> run(const SearchStatement &s) { return runSearch(fixture(), s); }

    static inline QTemporaryDir *s_dir = nullptr;
};

struct TextCase
{
    const char *what;
    QString SearchCriteria::*field;
    QString typed;
    QString condition; // the criterion as the statement holds it
    bool titles;
    QList<qint64> found;
};

// Е and Ё are one letter whichever is typed and whichever is stored; the statement and its
// parameter stay as typed; % and _ are letters like any other.
TEST_F(SearchNamesTest, eAndYoAreOneLetterInEveryTextCriterion)
{
    const QString name1 = u"and (Names01.Name1 LIKE :pName1) "_s;
    const QString nick = u"and (Names01.Nickname LIKE :pNickname) "_s;
    const TextCase cases[] = {
        {"stored ё, typed е", &SearchCriteria::name1, u"Федор"_s, name1, false, {1, 2}},
        {"typed ё", &SearchCriteria::name1, u"Фёдор"_s, name1, false, {1, 2}},
        {"typed capital Ё", &SearchCriteria::name1, u"ФЁДОР"_s, name1, false, {1, 2}},
        {"typed lower case", &SearchCriteria::name1, u"федор"_s, name1, false, {1, 2}},
        {"Семен finds Семён", &SearchCriteria::name1, u"Семен"_s, name1, false, {4}},
        {"a prefix", &SearchCriteria::name1, u"Фе"_s, name1, false, {1, 2, 3}},
        {"? stays one letter", &SearchCriteria::name1, u"Ф?дор"_s, name1, false, {1, 2}},
        {"_ is no wildcard", &SearchCriteria::name1, u"Ф_дор"_s, name1, false, {}},
        {"patronymic", &SearchCriteria::name2, u"Семенович"_s, u"and (Names01.Name2 LIKE :pName2) "_s, false, {5}},
        {"surname", &SearchCriteria::surname, u"ЁЛКИН"_s, u"and (Names01.Surname LIKE :pSurname) "_s, false, {1, 2}},
        {"surname typed with е", &SearchCriteria::surname, u"елкин"_s, u"and (Names01.Surname LIKE :pSurname) "_s, false, {1, 2}},
        {"by-name", &SearchCriteria::nickname, u"темн"_s, nick, false, {5}},
        {"by-name with _ and %", &SearchCriteria::nickname, u"Щедрая_%"_s, nick, false, {9}},
        {"% is no wildcard", &SearchCriteria::nickname, u"Щедрая%"_s, nick, false, {}},
        {"% alone", &SearchCriteria::nickname, u"%"_s, nick, false, {}},
        {"origin", &SearchCriteria::origin, u"Белозер"_s, u"and (Names01.Origin LIKE :pOrigin) "_s, false, {6}},
        {"title text anywhere", &SearchCriteria::titleText, u"озер"_s,
         u"and (Names01.Name_id = Titles.Name_id and Titles.Title_add LIKE :pTitle) "_s, true, {2, 6}},
        {"title text typed with ё", &SearchCriteria::titleText, u"озёр"_s,
         u"and (Names01.Name_id = Titles.Name_id and Titles.Title_add LIKE :pTitle) "_s, true, {2, 6}},
        {"cause of death", &SearchCriteria::deathReason, u"Казнен"_s, u"and (Names01.Death_reason LIKE :pDeathReason) "_s,
         false, {5}},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.what);
        SearchCriteria criteria;
        criteria.*c.field = c.typed;
        const SearchStatement s = SearchStatement::build(criteria, 0);
        EXPECT_EQ(s.text().toStdString(), search(c.condition, c.titles).toStdString());
        ASSERT_EQ(s.parameters().size(), 1);
        const QString value = s.parameters().front().second.toString();
        const QString pattern = c.field == &SearchCriteria::titleText ? QString(u'*' + c.typed + u'*') : QString(c.typed + u'*');
        EXPECT_EQ(value, pattern);
        EXPECT_EQ(run(s), c.found);
    }
}

// A small table for the statement cases: it is the table, not the shipped one, that decides.
const char16_t *const SmallTable = u"# comment\n"
                                   "Иоанн, Иван | Иоаннович, Иванович | Иоанновна, Ивановна\n"
                                   "Феодор, Фёдор | Феодорович, Фёдорович\n"
                                   "\n"
                                   "Мария, Марья\n";

struct FormsCase
{
    const char *what;
    std::function<void(SearchCriteria &)> fill;
    QString condition;                     // empty: the statement of the same criteria without name forms
    SearchStatement::Parameters parameters;
    QList<qint64> found;
};

TEST_F(SearchNamesTest, nameFormsAddTheOtherFormsAsParameters)
{
    const NameForms table = NameForms::parse(QString::fromUtf16(SmallTable));
    const QString name1Forms = u"and (Names01.Name1 LIKE :pName1 or Names01.Name1 LIKE :pName1Form1 or "
                               "Names01.Name1 LIKE :pName1Form1Word) "_s;
    const QString name2Forms = u"and (Names01.Name2 LIKE :pName2 or Names01.Name2 LIKE :pName2Form1 or "
                               "Names01.Name2 LIKE :pName2Form1Word) "_s;
    const FormsCase cases[] = {
        // The other forms count as the whole name or its first word: not Иоанна, not Иоанникий.
        {"Иван finds Иоанн", [](auto &c) { c.name1 = u"Иван"_s; }, name1Forms,
         {{u"pName1"_s, u"Иван*"_s}, {u"pName1Form1"_s, u"Иоанн"_s}, {u"pName1Form1Word"_s, u"Иоанн *"_s}}, {5, 6, 8, 10}},
        {"Иоанн finds Иван", [](auto &c) { c.name1 = u"иоанн"_s; }, name1Forms,
         {{u"pName1"_s, u"иоанн*"_s}, {u"pName1Form1"_s, u"Иван"_s}, {u"pName1Form1Word"_s, u"Иван *"_s}}, {5, 6, 7, 8, 11}},
        {"Федор finds Феодор", [](auto &c) { c.name1 = u"Федор"_s; }, name1Forms,
         {{u"pName1"_s, u"Федор*"_s}, {u"pName1Form1"_s, u"Феодор"_s}, {u"pName1Form1Word"_s, u"Феодор *"_s}}, {1, 2, 3}},
        {"Марья finds Мария", [](auto &c) { c.name1 = u"Марья"_s; }, name1Forms,
         {{u"pName1"_s, u"Марья*"_s}, {u"pName1Form1"_s, u"Мария"_s}, {u"pName1Form1Word"_s, u"Мария *"_s}}, {12, 13}},
        {"a son's patronymic", [](auto &c) { c.name2 = u"Иванович"_s; }, name2Forms,
         {{u"pName2"_s, u"Иванович*"_s}, {u"pName2Form1"_s, u"Иоаннович"_s}, {u"pName2Form1Word"_s, u"Иоаннович *"_s}},
         {1, 2}},
        {"a daughter's patronymic", [](auto &c) { c.name2 = u"ИВАНОВНА"_s; }, name2Forms,
         {{u"pName2"_s, u"ИВАНОВНА*"_s}, {u"pName2Form1"_s, u"Иоанновна"_s}, {u"pName2Form1Word"_s, u"Иоанновна *"_s}},
         {7, 12, 13}},
        {"a patronymic is no given name", [](auto &c) { c.name1 = u"Иванович"_s; }, {}, {{u"pName1"_s, u"Иванович*"_s}}, {}},
        {"a prefix is no form", [](auto &c) { c.name1 = u"Фе"_s; }, {}, {{u"pName1"_s, u"Фе*"_s}}, {1, 2, 3}},
        {"a pattern is no form", [](auto &c) { c.name1 = u"Иван*"_s; }, {}, {{u"pName1"_s, u"Иван**"_s}}, {5, 10}},
        {"other criteria keep their place",
         [](auto &c) {
             c.surname = u"Ел"_s;
             c.name1 = u"Федор"_s;
             c.name2 = u"Иоаннович"_s;
             c.sex = 1;
         },
         u"and (Names01.Surname LIKE :pSurname) "_s + name1Forms + name2Forms + u"and (Names01.Sex = 1) "_s,
         {{u"pSurname"_s, u"Ел*"_s},
          {u"pName1"_s, u"Федор*"_s},
          {u"pName1Form1"_s, u"Феодор"_s},
          {u"pName1Form1Word"_s, u"Феодор *"_s},
          {u"pName2"_s, u"Иоаннович*"_s},
          {u"pName2Form1"_s, u"Иванович"_s},
          {u"pName2Form1Word"_s, u"Иванович *"_s}},
         {1, 2}},
    };
    for (const FormsCase &c : cases) {
        SCOPED_TRACE(c.what);
        SearchCriteria off;
        c.fill(off);
        SearchCriteria on = off;
        on.nameForms = true;
        const SearchStatement part = SearchStatement::build(off, 0, table);
        const SearchStatement widened = SearchStatement::build(on, 0, table);
        // The box off: the statement as it always was, byte for byte.
        EXPECT_EQ(part.text(), SearchStatement::build(off, 0, NameForms()).text());
        if (c.condition.isEmpty()) {
            EXPECT_EQ(widened.text(), part.text());
        } else {
            EXPECT_EQ(widened.text().toStdString(), search(c.condition).toStdString());
        }
        EXPECT_EQ(widened.parameters(), c.parameters);
        // No typed text and no form reaches the statement: its text holds no Cyrillic letter.
        EXPECT_FALSE(std::any_of(widened.text().begin(), widened.text().end(),
                                 [](QChar ch) { return ch.unicode() >= 0x400 && ch.unicode() < 0x530; }));
        EXPECT_EQ(run(widened), c.found);
    }
    // The box off finds the typed name only.
    SearchCriteria ivan;
    ivan.name1 = u"Иван"_s;
    EXPECT_EQ(run(SearchStatement::build(ivan, 0, table)), (QList<qint64>{5, 10}));
}

struct BadLine
{
    const char16_t *text;
    const char16_t *error;
};

TEST(NameForms, readsTheTableAndReportsTheLinesItCannotTake)
{
    const BadLine bad[] = {
        {u"Иоанн, Иван | Иоаннович | Иоанновна | Иоанновичи", u"строка 1: больше трёх частей через «|»"},
        {u"Иоанн, , Иван", u"строка 1: пустая форма"},
        {u"Иоанн, Иван |", u"строка 1: пустая форма"},
        {u"| Иоаннович, Иванович", u"строка 1: пустая форма"},
        {u"Иоанн, Ив*н", u"строка 1: знак шаблона в форме «Ив*н»"},
        {u"Иоанн, Ив[а]н", u"строка 1: знак шаблона в форме «Ив[а]н»"},
        {u"Иоанн, Иван, ИОАНН", u"строка 1: форма «ИОАНН» повторена"},
        {u"Фёдор, Феодор\nФедор, Федя", u"строка 2: форма «Федор» уже есть в другой строке"},
    };
    for (const BadLine &b : bad) {
        QStringList errors;
        NameForms::parse(QString::fromUtf16(b.text), &errors);
        EXPECT_EQ(errors, QStringList{QString::fromUtf16(b.error)}) << QString::fromUtf16(b.text).toStdString();
    }
    // A line that fails is left out; the others stay.
    QStringList errors;
    const NameForms t = NameForms::parse(u"Иоанн, Иван\nИоанн, Ivan\n  Мария ,Марья  \n"_s, &errors);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(t.nameCount(), 2);
    EXPECT_EQ(t.otherForms(NameForms::GivenName, u"ivan"_s), QStringList());
    EXPECT_EQ(t.otherForms(NameForms::GivenName, u"МАРЬЯ"_s), QStringList{u"Мария"_s});

    const NameForms small = NameForms::parse(QString::fromUtf16(SmallTable), &errors);
    EXPECT_EQ(small.otherForms(NameForms::GivenName, u"федор"_s), QStringList{u"Феодор"_s});
    EXPECT_EQ(small.otherForms(NameForms::Patronymic, u"ФЕДОРОВИЧ"_s), QStringList{u"Феодорович"_s});
    EXPECT_EQ(small.otherForms(NameForms::Patronymic, u"Федоровна"_s), QStringList());
    EXPECT_EQ(small.otherForms(NameForms::GivenName, u"Иоаннович"_s), QStringList());
    EXPECT_EQ(small.otherForms(NameForms::Patronymic, u"Иоанн"_s), QStringList());
    EXPECT_EQ(small.otherForms(NameForms::GivenName, u"Иван "_s), QStringList());
    EXPECT_EQ(small.nameWithPatronymicsCount(), 2);
}

// The table built into the program reads without a fault and knows the usual pairs.
TEST(NameForms, theShippedTableHoldsTheUsualPairs)
{
    QFile file(u":/search/nameforms.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList errors;
    NameForms::parse(QString::fromUtf8(file.readAll()), &errors);
    EXPECT_EQ(errors, QStringList());
    const NameForms &table = NameForms::shipped();
    EXPECT_GE(table.nameWithPatronymicsCount(), 40);
    const std::pair<const char16_t *, const char16_t *> names[] = {
        {u"Иоанн", u"Иван"},         {u"Феодор", u"Фёдор"},       {u"Димитрий", u"Дмитрий"}, {u"Симеон", u"Семён"},
        {u"Алексий", u"Алексей"},    {u"Иаков", u"Яков"},         {u"Даниил", u"Данила"},    {u"Гавриил", u"Гаврила"},
        {u"Евфросиния", u"Ефросинья"}, {u"Евдокия", u"Авдотья"}, {u"София", u"Софья"},      {u"Мария", u"Марья"},
        {u"Анастасия", u"Настасья"}, {u"Ксения", u"Аксинья"},     {u"Феодосия", u"Федосья"}, {u"Георгий", u"Юрий"},
    };
    for (const auto &[church, everyday] : names) {
        const QString a = QString::fromUtf16(church), b = QString::fromUtf16(everyday);
        EXPECT_TRUE(table.otherForms(NameForms::GivenName, a).contains(b)) << a.toStdString();
        EXPECT_TRUE(table.otherForms(NameForms::GivenName, b).contains(a)) << b.toStdString();
    }
    EXPECT_EQ(table.otherForms(NameForms::Patronymic, u"Иванович"_s), QStringList{u"Иоаннович"_s});
    EXPECT_EQ(table.otherForms(NameForms::Patronymic, u"Иоанновна"_s), QStringList{u"Ивановна"_s});
    EXPECT_EQ(table.otherForms(NameForms::Patronymic, u"Димитриевич"_s), QStringList{u"Дмитриевич"_s});
}

// lineo-cli search --name-forms: the same statement and the same persons.
TEST_F(SearchNamesTest, commandLineTakesTheNameForms)
{
    auto cli = [&](const QStringList &args, QString *out) {
        QByteArray o, e;
        const int rc = runProgram(cliPath(), QStringList{u"search"_s, u"--db"_s, fixture()} + args, &o, &e);
        *out = QString::fromUtf8(o);
        return rc;
    };
    QString out;
    ASSERT_EQ(cli({u"--name1"_s, u"Иван"_s, u"--name-forms"_s, u"--sql"_s}, &out), 0);
    SearchCriteria c;
    c.name1 = u"Иван"_s;
    c.nameForms = true;
    EXPECT_EQ(out, SearchStatement::build(c, 0).text() + u"\n:pName1\tИван*\n:pName1Form1\tИоанн\n:pName1Form1Word\tИоанн *\n"_s);
    auto ids = [&](const QStringList &args) {
        QStringList found;
        EXPECT_EQ(cli(args, &out), 0);
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts).mid(1))
            found << line.section(u'\t', 0, 0);
        return found;
    };
    EXPECT_EQ(ids({u"--name1"_s, u"Иван"_s, u"--name-forms"_s}), (QStringList{u"5"_s, u"6"_s, u"8"_s, u"10"_s}));
    EXPECT_EQ(ids({u"--name1"_s, u"Иван"_s}), (QStringList{u"5"_s, u"10"_s}));
    EXPECT_EQ(ids({u"--name1"_s, u"Федор"_s}), (QStringList{u"1"_s, u"2"_s}));
}

} // namespace
