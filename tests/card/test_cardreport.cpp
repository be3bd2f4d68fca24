// The printed card and notes of persons of the written house, read as the text export: the
// children of each marriage, the children without a second parent, the sections shown only
// with rows, the picture frame, the event dates, and the ten datasets closed afterwards, also
// when the report fails.
#include "cardfixture.h"
#include "support/fixturedatabase.h"
#include "support/guiapplication.h"

#include "card/cardreport.h"
#include "card/personcard.h"
#include "report/reportexport.h"

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

class CardReportTest : public FixtureDatabaseTest<CardReportTest>
{
public:
    // The house, and Борис with a third marriage (to Мария, 27) without children and a son
    // whose mother code is NULL.
    static void build(LineoFileBuilder &file)
    {
        writeCardFixture(file);
        file.addRow(u"Names01"_s, QVariantMap{{u"Name_ID"_s, 30}, {u"Father_ID"_s, 3}, {u"Mother_ID"_s, QVariant()},
                                              {u"Name1"_s, u"Пётр"_s}, {u"Name2"_s, u"Борисович"_s}, {u"Sex"_s, 1},
                                              {u"Dinasty"_s, 1}, {u"Birth_Year"_s, 1170}});
        const QVariant n;
        file.addRow(u"Spouses"_s, QVariantList{3, 27, n, n, n, n, n, n, 1169, 1169, n, n, false, 0});
    }

protected:
    struct Printed
    {
        QString text;
        report::PreparedReport report;
    };

    Printed print(qint64 code)
    {
        PersonCard card(&m_db);
        card.load(code);
        CardReport reports(card);
        report::PreparedReport r = reports.prepare(CardReport::firstPicture(card));
        expectClosed(card, reports);
        const QString text = report::toText(r);
        return {text, std::move(r)};
    }

    static void expectClosed(PersonCard &card, CardReport &reports)
    {
        const std::pair<const char *, Dataset *> ten[] = {
            {"FatherQuery", &card.FatherQuery()},     {"MotherQuery", &card.MotherQuery()},
            {"FBrothersQuery", &card.FBrothersQuery()}, {"MBrothersQuery", &card.MBrothersQuery()},
            {"SpouseQuery", &card.SpouseQuery()},     {"ChildrenQuery2", &reports.ChildrenQuery2()},
            {"ChildrenNPQuery", &reports.ChildrenNPQuery()}, {"RodnyeQuery", &card.RodnyeQuery()},
            {"DvourQuery", &card.DvourQuery()},       {"EventsQuery", &card.EventsQuery()}};
        for (const auto &[name, dataset] : ten)
            EXPECT_FALSE(dataset->isOpen()) << name;
    }

    // The lines from the one starting with `from` up to the next section header (or the end).
    static QStringList section(const QString &text, const QString &from)
    {
        static const QStringList headers = {u"Титул :"_s, u"Отец :"_s, u"Дяди и тети"_s, u"Супруги :"_s,
                                            u"Дети без второго супруга :"_s, u"Родные братья и сестры :"_s,
                                            u"Двоюродные братья и сестры :"_s, u"Событие"_s};
        QStringList out;
        bool in = false;
        for (const QString &line : text.split(u'\n')) {
            const bool header = std::any_of(headers.begin(), headers.end(), [&](const QString &h) { return line.startsWith(h); });
            if (in && header)
                break;
            if (line.startsWith(from))
                in = true;
            if (in && !line.isEmpty() && line != u"\f"_s && !line.startsWith(u"Страница"_s))
                out << line;
        }
        return out;
    }
};

TEST_F(CardReportTest, EachMarriageListsItsOwnChildren)
{
    const QString text = print(3).text;
    // Ирина (Борис is Own_ID), Яна (Борис is Spouse_ID), Мария without children.
    const QStringList spouses = section(text, u"Супруги :"_s);
    const QString joined = spouses.join(u'\n');
    const qsizetype irina = joined.indexOf(u"Ирина"_s), zoya = joined.indexOf(u"Зоя"_s), yana = joined.indexOf(u"Яна"_s),
                    yuri = joined.indexOf(u"Юрий"_s), maria = joined.indexOf(u"Мария"_s);
    ASSERT_GE(irina, 0) << text.toStdString();
    EXPECT_TRUE(irina < zoya && zoya < yana && yana < yuri && yuri < maria) << joined.toStdString();
    EXPECT_TRUE(joined.contains(u"Зоя  Борисовна Первая,  ,  1150 - 1210"_s)) << joined.toStdString();
    EXPECT_TRUE(joined.endsWith(u"Дети :\tНет"_s)) << joined.toStdString();
    EXPECT_EQ(joined.count(u"Дети :\t(Имя Отчество Фамилия,  Прозвище, Год рождения - Год смерти)"_s), 2);
    for (const QString &name : {u"Кирилл"_s, u"Лев"_s, u"Мирон"_s, u"Пётр"_s})
        EXPECT_FALSE(joined.contains(name)) << name.toStdString();

    const QStringList alone = section(text, u"Дети без второго супруга :"_s);
    ASSERT_EQ(alone.size(), 5) << alone.join(u'\n').toStdString();
    EXPECT_EQ(alone[0], u"Дети без второго супруга :\t(Имя  Отчество  Фамилия,  Прозвище,  Год рождения  -  Год смерти)"_s);
    for (const QString &name : {u"Кирилл"_s, u"Лев"_s, u"Мирон"_s, u"Пётр"_s})
        EXPECT_TRUE(alone.join(u'\n').contains(name)) << name.toStdString();
}

// Андрей married Анна as Own_ID and Дарья as Spouse_ID.
TEST_F(CardReportTest, AManWithMarriagesOnBothSides)
{
    const QString text = print(1).text;
    const QString spouses = section(text, u"Супруги :"_s).join(u'\n');
    const qsizetype anna = spouses.indexOf(u"Анна"_s), boris = spouses.indexOf(u"Борис"_s), vera = spouses.indexOf(u"Вера"_s),
                    darya = spouses.indexOf(u"Дарья"_s), gleb = spouses.indexOf(u"Глеб"_s);
    EXPECT_TRUE(anna >= 0 && anna < boris && anna < vera && vera < darya && boris < darya && darya < gleb)
        << spouses.toStdString();
    EXPECT_FALSE(text.contains(u"Дети без второго супруга"_s));
}

TEST_F(CardReportTest, SectionsOnlyWithRows)
{
    const QString boris = print(3).text;
    EXPECT_TRUE(boris.contains(u"Титул :\tДополнение к титулу :"_s));
    EXPECT_TRUE(boris.contains(u"Великий князь\tТуровский"_s));
    EXPECT_FALSE(boris.contains(u"Двоюродные братья и сестры :"_s));
    const QString andrei = print(1).text;
    EXPECT_FALSE(andrei.contains(u"Титул :"_s));
    EXPECT_FALSE(andrei.contains(u"Дяди и тети"_s));
    EXPECT_FALSE(andrei.contains(u"Родные братья и сестры :"_s));
    // The parents block prints without parents.
    EXPECT_TRUE(andrei.contains(u"Отец :"_s));
    EXPECT_TRUE(andrei.contains(u"Мать  :"_s));
    // Зоя's cousin Нина, daughter of her father's sister Вера, in olive.
    const QString zoya = print(9).text;
    const QStringList cousins = section(zoya, u"Двоюродные братья и сестры :"_s);
    ASSERT_EQ(cousins.size(), 2) << zoya.toStdString();
    EXPECT_TRUE(cousins[1].startsWith(u"Нина  Олеговна"_s)) << cousins[1].toStdString();
}

TEST_F(CardReportTest, PersonBlockPictureAndEvents)
{
    const Printed boris = print(3);
    const QString &text = boris.text;
    EXPECT_TRUE(text.startsWith(u"Имя :\tБорис\nОтчество :\tАндреевич\nФамилия :\tПервый\nПол :\tМужской\n"
                                "Род/Династия/Дом :\tПервые\n"_s))
        << text.toStdString();
    for (const QString &line : {u"Год рождения :  1125"_s, u"Дата рождения : 02.04.1125"_s, u"Место рождения :  Туров"_s,
                                u"Примечание :          по летописи"_s, u"Причина смерти :  Убит"_s,
                                u"Дополнительная информация :  В бою на Немиге"_s, u"Бездетный (ая) :\t[ ]\tОснователь династии :\t[ ]"_s,
                                u"Территория владения или проживания : Берестье"_s, u"Звание (должность) : Князь"_s})
        EXPECT_TRUE(text.contains(line + u'\n')) << line.toStdString();
    // The events, ordered by type; dates day.month.year, also one stored with a time.
    EXPECT_TRUE(text.contains(u"Поход\tТуров\t1140\tПоход\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Правление\tПинск\t1150\t1190\t01.05.1150\t02.06.1190\tПравление\n"_s)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"Страница %1 из %1\n"_s.arg(boris.report.pageCount()))) << text.toStdString();

    const auto pictureOf = [](const report::PreparedReport &r) {
        for (const auto &o : r.pages.front().objects)
            if (o.kind == report::ObjectKind::Picture)
                return &o;
        return static_cast<const report::PreparedObject *>(nullptr);
    };
    const report::PreparedObject *picture = pictureOf(boris.report);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->picture.isNull());
    EXPECT_EQ(picture->picture.image().pixel(5, 5), cardPictureColor(5).rgb());   // the first, Place 5
    // Андрей has no picture: an empty frame, no placeholder.
    const Printed andrei = print(1);
    picture = pictureOf(andrei.report);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->picture.isNull());
    EXPECT_EQ(picture->frames, unsigned(report::FrameAll));
    EXPECT_TRUE(andrei.text.contains(u"Пол :\tМужской\n"_s));
    EXPECT_TRUE(andrei.text.contains(u"Бездетный (ая) :\t[ ]\tОснователь династии :\t[x]\n"_s));
    EXPECT_TRUE(print(2).text.contains(u"Пол :\tЖенский\n"_s));
}

// Datasets the card already shows are used as they are; all ten are closed afterwards, also
// when a statement fails half-way.
TEST_F(CardReportTest, DatasetsClosedAlsoOnFailure)
{
    PersonCard card(&m_db);
    card.load(3);
    card.ShowParents();
    card.ShowSpouse();
    card.DvourQuery().setSql(u"select nonsense from nowhere"_s);
    CardReport reports(card);
    EXPECT_THROW(reports.prepare({}), SqlError);
    expectClosed(card, reports);
    // The card shows its pages again afterwards.
    card.ShowParents();
    EXPECT_EQ(card.FatherQuery().asInteger(u"Name_ID"_s), 1);
}

TEST_F(CardReportTest, NotesReport)
{
    PersonCard card(&m_db);
    card.load(3);
    CardReport reports(card);
    const report::PreparedReport notes = reports.prepareNotes();
    EXPECT_EQ(report::toText(notes), u"Boris ruled in Turov.\n\nСтраница 1 из 1\n"_s);
    EXPECT_TRUE(card.NamesAddInfoTable().isOpen());
    card.load(1);
    EXPECT_EQ(report::toText(reports.prepareNotes()), u"Страница 1 из 1\n"_s);
}

} // namespace
