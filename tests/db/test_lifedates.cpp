// The two life-date texts over rows of a written Jet file, and the calendar column chooser.
#include "support/fixturedatabase.h"

#include "db/person/calendarstyle.h"
#include "db/dataset/dataset.h"
#include "db/person/lifedates.h"
#include "db/jetwriter/lineofilebuilder.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

struct Case
{
    QVariantMap columns;      // of Names01, besides Name_ID
    QString shortText;
    QString fullText;
};

QVariant date(int y, int m, int d) { return QDate(y, m, d); }

const std::vector<Case> &cases()
{
    static const std::vector<Case> c = {
        {{{u"Birth_Year"_s, 1547}, {u"Death_Year"_s, 1584}}, u" (1547 - 1584)"_s, u" (1547 - 1584)"_s},
        {{{u"Birth_Year"_s, 0}, {u"Death_Year"_s, 1584}}, u" (? - 1584)"_s, u" (? - 1584)"_s},
        {{{u"Birth_Year"_s, 1547}}, u" (1547 - ?)"_s, u" (1547 - ?)"_s},
        {{}, u" (? - ?)"_s, u" (? - ?)"_s},
        {{{u"Birth_Year"_s, -5}, {u"Death_Year"_s, -1}}, u" (? - ?)"_s, u" (? - ?)"_s},
        // A date without its year, and a death known only by a died-before year.
        {{{u"Birth_Date"_s, date(1547, 3, 12)}, {u"Death_Before_Year"_s, 1590}},
         u" (? - ?)"_s, u" (12.03.1547 - Умер до 1590)"_s},
        // A birth year silences every born-before value.
        {{{u"Birth_Year"_s, 1547}, {u"Birth_Before_Date"_s, date(1540, 1, 1)},
          {u"Birth_Before_Year"_s, 1540}},
         u" (1547 - ?)"_s, u" (1547 - ?)"_s},
        {{{u"Birth_Before_Date"_s, date(1100, 6, 5)}, {u"Birth_Before_Year"_s, 1101}},
         u" (? - ?)"_s, u" (Родился до 05.06.1100 - ?)"_s},
        {{{u"Birth_Before_Year"_s, 1101}, {u"Death_Year"_s, 1150}},
         u" (? - 1150)"_s, u" (Родился до 1101 - 1150)"_s},
        {{{u"Death_Before_Date"_s, date(1200, 8, 7)}, {u"Death_Before_Year"_s, 1201}},
         u" (? - ?)"_s, u" (? - Умер до 07.08.1200)"_s},
        {{{u"Birth_Year"_s, 980}, {u"Death_Year"_s, 1015}, {u"Death_Date"_s, date(1015, 7, 15)},
          {u"Death_Before_Year"_s, 1016}},
         u" (980 - 1015)"_s, u" (980 - 15.07.1015)"_s},
        {{{u"Birth_Date"_s, date(862, 1, 2)}, {u"Birth_Year"_s, 862}}, u" (862 - ?)"_s,
         u" (02.01.0862 - ?)"_s},
        // The born-before value is a date and time: only the date is written.
        {{{u"Birth_Before_Date"_s, QDateTime(QDate(1540, 3, 4), QTime(12, 30))}},
         u" (? - ?)"_s, u" (Родился до 04.03.1540 - ?)"_s},
        // Only the Gregorian columns hold values: both texts read the Julian ones.
        {{{u"Gr_Birth_Year"_s, 1550}, {u"Gr_Death_Date"_s, date(1600, 1, 1)}},
         u" (? - ?)"_s, u" (? - ?)"_s},
    };
    return c;
}

class LifeDatesTest : public test::FixtureDatabaseTest<LifeDatesTest>
{
public:
    static void build(LineoFileBuilder &file)
    {
        for (size_t i = 0; i < cases().size(); ++i) {
            QVariantMap row = cases()[i].columns;
            row.insert(u"Name_ID"_s, int(i + 1));
            file.addRow(u"Names01"_s, row);
        }
    }
};

TEST_F(LifeDatesTest, TextsOfEveryRuleFromStoredRows)
{
    // A machine locale that writes dates differently must not change the texts.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Dataset ds(&m_db);
    ds.setSql(u"SELECT * FROM Names01 ORDER BY Name_ID"_s);
    ds.open();
    ASSERT_EQ(ds.recordCount(), int(cases().size()));
    for (size_t i = 0; i < cases().size(); ++i, ds.next()) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(calculateLifeDatesT(ds), cases()[i].shortText);
        EXPECT_EQ(calculateLifeDatesFull(ds), cases()[i].fullText);
    }
    QLocale::setDefault(QLocale::c());
}

TEST_F(LifeDatesTest, ShortTextNeedsOnlyTheTwoYearsInAnyCase)
{
    Dataset ds(&m_db);
    ds.setSql(u"SELECT name_id, BIRTH_YEAR, death_year FROM Names01 WHERE Name_ID = 1"_s);
    ds.open();
    EXPECT_EQ(calculateLifeDatesT(ds), u" (1547 - 1584)"_s);
    // Without the other columns the full text still follows its rules.
    EXPECT_EQ(calculateLifeDatesFull(ds), u" (1547 - 1584)"_s);
}

TEST(CalendarStyle, ChoosesTheJulianColumnOnlyForZero)
{
    const std::pair<DateRole, QString> roles[] = {
        {DateRole::BirthYear, u"Birth_Year"_s}, {DateRole::BirthDate, u"Birth_Date"_s},
        {DateRole::BirthBeforeYear, u"Birth_Before_Year"_s},
        {DateRole::BirthBeforeDate, u"Birth_Before_Date"_s},
        {DateRole::DeathYear, u"Death_Year"_s}, {DateRole::DeathDate, u"Death_Date"_s},
        {DateRole::DeathBeforeYear, u"Death_Before_Year"_s},
        {DateRole::DeathBeforeDate, u"Death_Before_Date"_s},
        {DateRole::LastYear, u"Last_Year"_s}, {DateRole::LastDate, u"Last_Date"_s},
    };
    const schema::Table *names = schema::table(u"Names01"_s);
    ASSERT_NE(names, nullptr);
    for (const auto &[role, julian] : roles) {
        EXPECT_EQ(CalendarStyle(0).column(role), julian);
        for (int hCal : {1, 2, -1})
            EXPECT_EQ(CalendarStyle(hCal).column(role), u"Gr_"_s + julian);
        // Both names are columns of the person table.
        for (const QString &name : {julian, QString(u"Gr_"_s + julian)})
            EXPECT_NE(names->column(name), nullptr) << name.toStdString();
    }
}

} // namespace
