// The card's datasets for a table of persons of the written house: every relatives list, the
// mended parent rules, the children's marks, the go-to requests, the box texts, events,
// pictures and the picture counter, the notes icon and the caption of a new card.
#include "cardfixture.h"
#include "support/fixturedatabase.h"

#include "card/cardcaption.h"
#include "card/cardstatements.h"
#include "card/personcard.h"

#include <QSet>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

using Codes = std::vector<qint64>;

// Loads cards for persons of the fixture database and compares their datasets, texts and marks
// with values that follow from the rows of writeCardFixture. card() loads a person and shows the
// pages, and the tests then read that one PersonCard object; relatives go through codesOf(), which
// sorts the codes so that row order does not matter, and text(), which makes a failed comparison
// readable. Some results depend on the current row of a dataset, so those tests move it with
// locate() first. One test runs the statements directly with parameters of its own, and the
// caption test needs no database.
Codes codesOf(const Dataset &ds)
{
    Codes codes;
    // A closed dataset counts as no codes, so a list the card leaves closed and one opened without
    // rows both compare equal to {}.
    if (!ds.isOpen())
        return codes;
    const int f = ds.fieldIndex(u"Name_ID"_s);
    for (int r = 0; r < ds.recordCount(); ++r)
        codes.push_back(ds.valueAt(r, f).toLongLong());
    // Sorting keeps duplicates, which a set would lose: person 4 has to give {15, 15} for two
    // marriage records.
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::string text(const Codes &codes)
{
    std::string s = "{";
    // The size is above 1 once a code has been added to the opening brace, so the comma comes
    // before every code but the first: {3, 4}.
    for (qint64 c : codes)
        s += (s.size() > 1 ? ", " : "") + std::to_string(c);
    return s + "}";
}

class PersonCardTest : public FixtureDatabaseTest<PersonCardTest>
{
public:
    static void build(LineoFileBuilder &file) { writeCardFixture(file); }

protected:
    // The card of a person with every page shown, in the order the pages show them.
    std::unique_ptr<PersonCard> card(qint64 code)
    {
        auto c = std::make_unique<PersonCard>(&m_db);
        // Must come first: the Show calls take no code and work on the person loaded here.
        c->load(code);
        c->ShowParents();
        c->ShowChildren();
        c->ShowSpouse();
        c->ShowBrothers();
        c->ShowEvents();
        return c;
    }
};

TEST_F(PersonCardTest, RelativesOfEachPersonOfTheTable)
{
    struct Case
    {
        const char *what;
        qint64 code;
        // The order of these fields is the order of the braces in each row below and of the checks
        // in the loop, so a new list has to be added in the same position in all three.
        Codes father, mother, fatherSiblings, motherSiblings, spouses, children, siblings, cousins;
    };
    // Person 11 shows how the lists hang together. The father is 3, whose siblings are 4, 5 and 7;
    // 14 is a child of 4 and so a cousin. The father's other children 9, 12, 13 and 23 are the
    // siblings, and 11 itself is left out.
    const Case cases[] = {
        // A stored -1 names nobody: Ирина (father -1) and Лев (mother -1) are no one's
        // siblings for want of a parent, nor children of every man.
        {"no parents", 1, {}, {}, {}, {}, {2, 6}, {3, 4, 5}, {}, {}},
        {"father only: the father's other children, none through a mother", 11, {3}, {}, {4, 5, 7}, {}, {}, {},
         {9, 12, 13, 23}, {14}},
        {"half-siblings through either parent, unmarked", 3, {1}, {2}, {}, {}, {10, 22}, {9, 11, 12, 13, 23},
         {4, 5, 7}, {}},
        // Жорж's father code 1000001 names nobody: Тарас (also 1000001) is no uncle, his son
        // Фёдор no cousin.
        {"a grandfather code above 1000000", 7, {8}, {2}, {}, {}, {}, {}, {3, 4, 18}, {}},
        {"father only, the father's father above 1000000", 18, {8}, {}, {}, {}, {}, {}, {7}, {}},
        {"a woman recorded twice with one husband", 4, {1}, {2}, {}, {}, {15, 15}, {14}, {3, 5, 7}, {}},
        {"a woman whose parent codes are -1", 10, {}, {}, {}, {}, {3}, {9}, {}, {}},
        {"unset sex: children by Mother_ID", 16, {}, {}, {}, {}, {}, {17}, {}, {}},
        // The mother's parent codes are -1: no cousins through Лев, whose mother code is -1.
        {"cousins on the father's side only", 9, {3}, {10}, {4, 5, 7}, {}, {}, {}, {11, 12, 13, 23}, {14}},
        {"a mother code above 1000000", 13, {3}, {}, {4, 5, 7}, {}, {}, {}, {9, 11, 12, 23}, {14}},
        {"a code no row holds", 999, {}, {}, {}, {}, {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = card(c.code);
        EXPECT_EQ(text(codesOf(p->FatherQuery())), text(c.father));
        EXPECT_EQ(text(codesOf(p->MotherQuery())), text(c.mother));
        EXPECT_EQ(text(codesOf(p->FBrothersQuery())), text(c.fatherSiblings));
        EXPECT_EQ(text(codesOf(p->MBrothersQuery())), text(c.motherSiblings));
        EXPECT_EQ(text(codesOf(p->SpouseQuery())), text(c.spouses));
        EXPECT_EQ(text(codesOf(p->ChildrenQuery())), text(c.children));
        EXPECT_EQ(text(codesOf(p->RodnyeQuery())), text(c.siblings));
        EXPECT_EQ(text(codesOf(p->DvourQuery())), text(c.cousins));
    }
}

// The faults the null parameters mend, shown with the -1 and the sibling statement without
// the upper bound: what the lists would hold.
TEST_F(PersonCardTest, MinusOneAndCodesAbove1000000WouldMatchStoredCodes)
{
    Dataset children(&m_db);
    children.setSql(CardStatements::children());
    children.setParam(u"Father"_s, 1);
    // Person 1 really has the children 3, 4 and 5. With -1 as the mother, the statement also takes
    // 10 and 12, whose stored mother code is -1.
    children.setParam(u"Mother"_s, -1);
    children.open();
    EXPECT_EQ(text(codesOf(children)), text({3, 4, 5, 10, 12}));

    Dataset siblings(&m_db);
    siblings.setSql(CardStatements::siblings());
    // The card of person 1 lists no siblings. Here -1 matches the stored -1 of 10 and 12, though
    // neither shares a known parent with 1.
    siblings.setParam(u"id"_s, 1);
    siblings.setParam(u"father"_s, -1);
    siblings.setParam(u"mother"_s, -1);
    siblings.open();
    EXPECT_EQ(text(codesOf(siblings)), text({10, 12}));

    QString unbounded = CardStatements::siblingsOf();
    // Takes the upper bound out of the statement text. replace() changes nothing if the wording
    // differs, so a reworded statement keeps its bound, 19 is not found and the check below fails.
    unbounded.replace(u"(n2.father_id <= 1000000) and "_s, QString());
    Dataset uncles(&m_db);
    uncles.setSql(unbounded);
    uncles.setParam(u"name_id"_s, 8);
    uncles.open();
    EXPECT_EQ(text(codesOf(uncles)), text({19}));
}

TEST_F(PersonCardTest, ChildrenAreMarkedByTheirSecondParentAndTheSelectedSpouse)
{
    const auto p = card(3);
    Dataset &children = p->ChildrenQuery();
    Dataset &spouses = p->SpouseQuery();
    // childMark() takes a row number, so the child's row is looked up by code first. The datasets
    // are captured by reference, so each call works with the spouse row current at that moment.
    const auto markOf = [&](qint64 code) {
        const int f = children.fieldIndex(u"Name_ID"_s);
        for (int r = 0; r < children.recordCount(); ++r)
            if (children.valueAt(r, f).toLongLong() == code)
                return p->childMark(r);
        // ADD_FAILURE records the failure without returning, so it can be used in a lambda that
        // returns a value; the return after it only completes the function.
        ADD_FAILURE() << "no child " << code;
        return PersonCard::ChildMark::Plain;
    };
    using M = PersonCard::ChildMark;
    // Makes 10 the current spouse row. The marks are worked out from that row, so the children
    // need not be loaded again when it changes.
    ASSERT_TRUE(spouses.locate(u"Name_ID"_s, 10));
    // Mother codes 0, -1 and 1000001 name nobody: light red whatever the spouse.
    const struct
    {
        qint64 child;
        // The expected mark with spouse 10 selected, then with 22. Child 9 belongs to 10 and child
        // 23 to 22, so the two swap marks.
        M withIrina, withYana;
    } cases[] = {
        {9, M::OfSelectedSpouse, M::Plain},
        {23, M::Plain, M::OfSelectedSpouse},
        {11, M::NoSecondParent, M::NoSecondParent},
        {12, M::NoSecondParent, M::NoSecondParent},
        {13, M::NoSecondParent, M::NoSecondParent},
    };
    for (const auto &c : cases)
        EXPECT_EQ(markOf(c.child), c.withIrina) << c.child;
    // Only the spouse row moves here, and the same children now have to give the second column.
    ASSERT_TRUE(spouses.locate(u"Name_ID"_s, 22));
    for (const auto &c : cases)
        EXPECT_EQ(markOf(c.child), c.withYana) << c.child;
}

TEST_F(PersonCardTest, GoToRequestsTakeTheCurrentRowsCaptionAndCode)
{
    const auto p = card(11);
    using R = PersonCard::Relative;
    const auto father = p->relative(R::Father);
    // Stops the test before the dereferences below if there is no father row.
    ASSERT_TRUE(father);
    EXPECT_EQ(father->caption, u"Борис Андреевич Первый"_s);
    EXPECT_EQ(father->code, 3);
    EXPECT_FALSE(p->relative(R::Mother));      // no mother row: the command is off
    // relative() reads the current row of the siblings list, which holds four persons, so it is
    // placed on 13 first.
    ASSERT_TRUE(p->RodnyeQuery().locate(u"Name_ID"_s, 13));
    EXPECT_EQ(p->relative(R::Sibling)->code, 13);
    EXPECT_EQ(p->relative(R::Sibling)->caption, u"Мирон Борисович Первый"_s);
    const auto cousin = p->relative(R::Cousin);
    ASSERT_TRUE(cousin);
    EXPECT_EQ(cousin->code, 14);
    // The closing space is left by the empty last name part, as captions are not trimmed.
    EXPECT_EQ(cousin->caption, u"Нина Олеговна "_s);

    const auto grandfather = card(3);
    // The two spaces stand around an empty middle part, and the text in brackets follows the last
    // name.
    EXPECT_EQ(grandfather->relative(R::Father)->caption, u"Андрей  Первый (Старый)"_s);
}

TEST_F(PersonCardTest, PageZeroOfARichPersonAndOfAnEmptyCard)
{
    const auto p = card(3);
    EXPECT_TRUE(p->hasPerson());
    EXPECT_EQ(p->caption(), u"Борис Андреевич Первый"_s);
    // Begins with a space, so it can be put straight after a caption.
    EXPECT_EQ(p->lifeYears(), u" (1125 - 1190)"_s);
    EXPECT_EQ(p->dynastyText(), u"Первые"_s);
    EXPECT_EQ(p->deathReasonText(), u"Убит"_s);
    EXPECT_EQ(p->birthPlace(), u"Туров"_s);
    EXPECT_EQ(p->birthPlaceNote(), u"по летописи"_s);
    Dataset &titles = p->TitlesTable();
    ASSERT_EQ(titles.recordCount(), 2);
    titles.first();
    EXPECT_EQ(titles.asText(u"ClassTitle"_s), u"Великий князь"_s);
    EXPECT_EQ(titles.asText(u"Title_Add"_s), u"Туровский"_s);
    titles.next();
    EXPECT_EQ(titles.asText(u"ClassTitle"_s), u"Князь"_s);
    ASSERT_TRUE(p->noteBytes());

    // A dynasty code of 0 has a row with no name; a person with no row shows nothing.
    EXPECT_EQ(card(2)->dynastyText(), QString());
    const auto none = card(999);
    EXPECT_FALSE(none->hasPerson());
    EXPECT_EQ(none->caption(), u"  "_s);
    EXPECT_EQ(none->sex(), 0);
    // Being unset does not mean that the row is missing: person 16, checked at the end, has a row
    // and gives false as well.
    EXPECT_FALSE(none->sexIsSet());
    EXPECT_EQ(none->dynastyText(), QString());
    EXPECT_EQ(none->deathReasonText(), QString());
    EXPECT_FALSE(none->hasBirthPlace());
    EXPECT_EQ(none->TitlesTable().recordCount(), 0);
    EXPECT_EQ(none->FotoTbl().count(), 0);
    EXPECT_FALSE(none->noteBytes());
    EXPECT_EQ(none->EventsQuery().recordCount(), 0);
    EXPECT_FALSE(card(16)->sexIsSet());
}

TEST_F(PersonCardTest, EventsInTypeOrderWithTheirPlaces)
{
    const auto p = card(3);
    Dataset &events = p->EventsQuery();
    ASSERT_EQ(events.recordCount(), 3);
    const struct
    {
        qint64 id;
        // The rows go by type and not by code, so event 2, Поход, precedes event 1. An event
        // without a place reads as empty text.
        QString type, place;
    } expected[] = {{2, u"Поход"_s, u"Туров"_s}, {1, u"Правление"_s, u"Пинск"_s}, {3, u"Правление"_s, QString()}};
    // The count asserted above keeps r within the three expected rows.
    int r = 0;
    for (events.first(); !events.eof(); events.next(), ++r) {
        EXPECT_EQ(events.asInteger(u"Event_ID"_s), expected[r].id);
        EXPECT_EQ(events.asText(u"Short_Value"_s), expected[r].type);
        EXPECT_EQ(events.asText(u"Place"_s), expected[r].place);
    }
}

TEST_F(PersonCardTest, PicturesComeLargestPlaceFirstAndTheCounterReadsThem)
{
    const auto p = card(3);
    PersonPictures &pictures = p->FotoTbl();
    ASSERT_EQ(pictures.count(), 3);
    // Record numbers start at 1, and a newly loaded card stands on the first picture, the one with
    // the largest Place.
    EXPECT_EQ(pictures.dataset().recNo(), 1);
    EXPECT_EQ(pictures.dataset().asInteger(u"Place"_s), 5);
    // caption() also counts from 1, so 2 and 3 are the last two of the three pictures.
    EXPECT_EQ(pictures.caption(2), u"Борис, картинка 3"_s);
    EXPECT_EQ(pictures.caption(3), u"Борис, картинка 1"_s);

    // The two counter texts differ in their leading spaces, two on activation and one after a
    // move. With no pictures the text is empty and not 0 / 0.
    EXPECT_EQ(PersonCard::pictureCounterOnActivation(1, 3), u"  № 1 / 3"_s);
    EXPECT_EQ(PersonCard::pictureCounterOnActivation(0, 0), QString());
    EXPECT_EQ(PersonCard::pictureCounterAfterMove(2, 3), u" № 2 / 3"_s);
}

TEST_F(PersonCardTest, NotesIconNeedsMoreThanFourCharacters)
{
    EXPECT_TRUE(PersonCard::notesPresent(5));
    // The limit itself is not enough: four characters give no icon, five do.
    EXPECT_FALSE(PersonCard::notesPresent(4));
    EXPECT_FALSE(PersonCard::notesPresent(0));
    EXPECT_EQ(*card(25)->noteBytes(), FiveCharacterNote);
    // The note of four characters is still returned in full, as the limit concerns the icon and
    // not the stored bytes.
    EXPECT_EQ(*card(26)->noteBytes(), FourCharacterNote);
    // A person without a note gives no value at all, which differs from an empty note.
    EXPECT_FALSE(card(24)->noteBytes());
}

TEST(CardCaption, TheFirstFreeOfCaptionYearsCodeAndNumber)
{
    const QString mary = u"Мария  "_s;
    struct Case
    {
        // The captions already in use; the callback below answers from this set.
        QSet<QString> taken;
        QString expected;
    };
    // Each row adds the previous answer to the taken set, which forces the next longer form: first
    // the years, then the code 27, then a number that starts at 2.
    const Case cases[] = {
        {{}, mary},
        {{mary}, mary + u" (1200 - 1250)"_s},
        {{mary, mary + u" (1200 - 1250)"_s}, mary + u" (1200 - 1250) [код 27]"_s},
        {{mary, mary + u" (1200 - 1250)"_s, mary + u" (1200 - 1250) [код 27]"_s},
         mary + u" (1200 - 1250) [код 27] (2)"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(distinctCardCaption(mary, u" (1200 - 1250)"_s, 27, [&](const QString &t) { return c.taken.contains(t); }),
                  c.expected);
}

} // namespace
