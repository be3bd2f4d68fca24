// GEDCOM dates: the forms read, and the person and marriage columns each form fills.
#include "gedcomtables.h"

#include "gedcom/gedcomdate.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::gedcom;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

// ---- parsing --------------------------------------------------------------------------------

struct ParseCase
{
    const char16_t *text;
    GedcomDate::Form form;
    CalendarDate first;
    CalendarDate second;
    GedcomDate::Calendar calendar = GedcomDate::Calendar::Gregorian;
};

using F = GedcomDate::Form;
using C = GedcomDate::Calendar;

const ParseCase ParseCases[] = {
    {u"12 MAR 1054", F::Exact, {1054, 3, 12}, {}},
    {u" 5 AUG 1901", F::Exact, {1901, 8, 5}, {}},
    {u"12 mar 1054", F::Exact, {1054, 3, 12}, {}},
    {u"MAR 1054", F::Exact, {1054, 3, 0}, {}},
    {u"1054", F::Exact, {1054, 0, 0}, {}},
    {u"       1815/1816", F::Exact, {1816, 0, 0}, {}},
    {u"1699/00", F::Exact, {1700, 0, 0}, {}},
    {u"12 MAR 1637/38", F::Exact, {1638, 3, 12}, {}},
    {u"44 B.C.", F::Exact, {-43, 0, 0}, {}},
    {u"15 MAR 44 BC", F::Exact, {-43, 3, 15}, {}},
    {u"@#DJULIAN@ 12 MAR 1054", F::Exact, {1054, 3, 12}, {}, C::Julian},
    {u"@#DGREGORIAN@ 1 JAN 1900", F::Exact, {1900, 1, 1}, {}},
    {u"@#DJULIAN@ 29 FEB 1300", F::Exact, {1300, 2, 29}, {}, C::Julian},
    {u"ABT    1103", F::About, {1103, 0, 0}, {}},
    {u"CAL 1100", F::Calculated, {1100, 0, 0}, {}},
    {u"EST 1100", F::Estimated, {1100, 0, 0}, {}},
    {u"INT 1054 (about the time of the schism)", F::Interpreted, {1054, 0, 0}, {}},
    {u"BEF  4 NOV 1393", F::Before, {1393, 11, 4}, {}},
    {u"AFT    FEB 1140", F::After, {1140, 2, 0}, {}},
    {u"BET 1100 AND 1105", F::Between, {1100, 0, 0}, {1105, 0, 0}},
    {u"FROM 1100 TO 1105", F::FromTo, {1100, 0, 0}, {1105, 0, 0}},
    {u"FROM 1100", F::From, {1100, 0, 0}, {}},
    {u"TO 1105", F::To, {1105, 0, 0}, {}},
    {u"", F::Empty, {}, {}},
    // Not guessed.
    {u"1161B.C.", F::Unreadable, {}, {}},
    {u"ABT 1161B.C.", F::Unreadable, {}, {}},
    {u"@#DHEBREW@ 1 TSH 5000", F::Unreadable, {}, {}},
    {u"@#DFRENCH R@ 1 VEND 1", F::Unreadable, {}, {}},
    {u"(in the spring)", F::Unreadable, {}, {}},
    {u"10 JAN", F::Unreadable, {}, {}},
    {u"31 FEB 1900", F::Unreadable, {}, {}},
    {u"29 FEB 1900", F::Unreadable, {}, {}},
    {u"JANUARY 1900", F::Unreadable, {}, {}},
    {u"1056/1060", F::Unreadable, {}, {}},
    {u"BET 1100", F::Unreadable, {}, {}},
    {u"ABT", F::Unreadable, {}, {}},
    {u"0", F::Unreadable, {}, {}},
    {u"1054 1055", F::Unreadable, {}, {}},
    {u"1 2 MAR 1054", F::Unreadable, {}, {}},
    {u"BET 1105 AND 1100", F::Unreadable, {}, {}},
    {u"FROM 12 MAR 1100 TO 1 MAR 1100", F::Unreadable, {}, {}},
    {u"BET MAR 1100 AND 1100", F::Between, {1100, 3, 0}, {1100, 0, 0}},
};

class GedcomDateParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(GedcomDateParse, Form)
{
    const ParseCase &c = GetParam();
    const GedcomDate d = GedcomDate::parse(QStringView(c.text));
    ASSERT_EQ(int(d.form()), int(c.form)) << QString::fromUtf16(c.text).toStdString() << " " << d.error().toStdString();
    if (!d.isReadable())
        return;
    EXPECT_EQ(d.first().label(), c.first);
    EXPECT_EQ(int(d.first().calendar), int(c.calendar));
    if (c.second.year != 0) {
        EXPECT_EQ(d.second().label(), c.second);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, GedcomDateParse, ::testing::ValuesIn(ParseCases));

TEST(GedcomDateParse, InterpretedKeepsItsPhrase)
{
    EXPECT_EQ(GedcomDate::parse(u"INT 1054 (after the schism)").phrase(), u"after the schism"_s);
}

// ---- columns --------------------------------------------------------------------------------

enum class Count { Exact, Approximate, Bounds, Unreadable };

struct ColumnCase
{
    const char *tag;       // BIRT, DEAT, MARR or DIV
    const char16_t *date;
    const char16_t *columns; // "Column=value ..." of the date columns that are not null
    Count count;
    int unstored = 0;      // dates read but not stored whole
};

const ColumnCase ColumnCases[] = {
    {"BIRT", u"12 MAR 1054", u"Birth_Year=1054 Gr_Birth_Year=1054 Birth_Date=1054-03-06 Gr_Birth_Date=1054-03-12", Count::Exact},
    {"BIRT", u"@#DJULIAN@ 12 MAR 1054", u"Birth_Year=1054 Gr_Birth_Year=1054 Birth_Date=1054-03-12 Gr_Birth_Date=1054-03-18", Count::Exact},
    {"BIRT", u"@#DJULIAN@ 25 DEC 1700", u"Birth_Year=1700 Gr_Birth_Year=1701 Birth_Date=1700-12-25 Gr_Birth_Date=1701-01-05", Count::Exact},
    {"BIRT", u"MAR 1054", u"Birth_Year=1054 Gr_Birth_Year=1054", Count::Exact},
    {"BIRT", u"1054", u"Birth_Year=1054 Gr_Birth_Year=1054", Count::Exact},
    {"BIRT", u"1699/00", u"Birth_Year=1700 Gr_Birth_Year=1700", Count::Exact},
    {"BIRT", u"44 B.C.", u"Birth_Year=-43 Gr_Birth_Year=-43", Count::Exact},
    {"BIRT", u"ABT 1100", u"Birth_Year=1100 Gr_Birth_Year=1100", Count::Approximate},
    {"BIRT", u"CAL 1100", u"Birth_Year=1100 Gr_Birth_Year=1100", Count::Approximate},
    {"BIRT", u"EST 1 MAY 1100", u"Birth_Year=1100 Gr_Birth_Year=1100 Birth_Date=1100-04-24 Gr_Birth_Date=1100-05-01", Count::Approximate},
    {"BIRT", u"INT 1054 (the year of the schism)", u"Birth_Year=1054 Gr_Birth_Year=1054", Count::Approximate},
    {"BIRT", u"BEF 1200", u"Birth_Before_Year=1200 Gr_Birth_Before_Year=1200", Count::Bounds},
    {"BIRT", u"BEF 3 FEB 1276", u"Birth_Before_Year=1276 Gr_Birth_Before_Year=1276 Birth_Before_Date=1276-01-27 Gr_Birth_Before_Date=1276-02-03", Count::Bounds},
    {"BIRT", u"TO 1200", u"Birth_Before_Year=1200 Gr_Birth_Before_Year=1200", Count::Bounds},
    {"BIRT", u"BET 1100 AND 1105", u"Birth_Before_Year=1105 Gr_Birth_Before_Year=1105", Count::Bounds, 1},
    {"BIRT", u"AFT 1200", u"", Count::Bounds, 1},
    {"BIRT", u"10 JAN 50", u"Birth_Year=50 Gr_Birth_Year=50", Count::Exact, 1},
    {"BIRT", u"@#DJULIAN@ 29 FEB 1300", u"Birth_Year=1300 Gr_Birth_Year=1300 Gr_Birth_Date=1300-03-08", Count::Exact, 1},
    {"BIRT", u"40000", u"", Count::Exact, 1},
    {"BIRT", u"1161B.C.", u"", Count::Unreadable},
    {"BIRT", u"@#DHEBREW@ 1 TSH 5000", u"", Count::Unreadable},
    {"BIRT", u"(free text)", u"", Count::Unreadable},
    {"DEAT", u"22 JAN 1901", u"Death_Year=1901 Gr_Death_Year=1901 Death_Date=1901-01-09 Gr_Death_Date=1901-01-22", Count::Exact},
    {"DEAT", u"@#DJULIAN@ 1 JAN 1100", u"Death_Year=1100 Gr_Death_Year=1100 Death_Date=1100-01-01 Gr_Death_Date=1100-01-07", Count::Exact},
    {"DEAT", u"BEF 1200", u"Death_Before_Year=1200 Gr_Death_Before_Year=1200", Count::Bounds},
    {"DEAT", u"AFT 1989", u"Last_Year=1989 Gr_Last_Year=1989", Count::Bounds},
    {"DEAT", u"FROM 1100", u"Last_Year=1100 Gr_Last_Year=1100", Count::Bounds},
    {"DEAT", u"BET 1100 AND 1105", u"Last_Year=1100 Gr_Last_Year=1100 Death_Before_Year=1105 Gr_Death_Before_Year=1105", Count::Bounds},
    {"DEAT", u"FROM 1100 TO 1105", u"Last_Year=1100 Gr_Last_Year=1100 Death_Before_Year=1105 Gr_Death_Before_Year=1105", Count::Bounds},
    {"DEAT", u"ABT 1161B.C.", u"", Count::Unreadable},
    {"MARR", u"12 MAR 1054", u"Start_Year=1054 Gr_Start_Year=1054 Start_Date=1054-03-06 Gr_Start_Date=1054-03-12", Count::Exact},
    {"MARR", u"ABT 1100", u"Start_Year=1100 Gr_Start_Year=1100", Count::Approximate},
    {"MARR", u"BEF 1200", u"", Count::Bounds, 1},
    {"MARR", u"20 JUL", u"", Count::Unreadable},
    {"DIV", u"@#DJULIAN@ 1 JAN 1100", u"End_Year=1100 Gr_End_Year=1100 End_Date=1100-01-01 Gr_End_DAte=1100-01-07", Count::Exact},
};

const QStringList PersonDateColumns = {
    u"Birth_Year"_s, u"Gr_Birth_Year"_s, u"Birth_Date"_s, u"Gr_Birth_Date"_s,
    u"Birth_Before_Year"_s, u"Gr_Birth_Before_Year"_s, u"Birth_Before_Date"_s, u"Gr_Birth_Before_Date"_s,
    u"Death_Year"_s, u"Gr_Death_Year"_s, u"Death_Date"_s, u"Gr_Death_Date"_s,
    u"Last_Year"_s, u"Gr_Last_Year"_s, u"Last_Date"_s, u"Gr_Last_Date"_s,
    u"Death_Before_Year"_s, u"Gr_Death_Before_Year"_s, u"Death_Before_Date"_s, u"Gr_Death_Before_Date"_s};
const QStringList MarriageDateColumns = {
    u"Start_Year"_s, u"Gr_Start_Year"_s, u"Start_Date"_s, u"Gr_Start_Date"_s,
    u"End_Year"_s, u"Gr_End_Year"_s, u"End_Date"_s, u"Gr_End_DAte"_s};

QString cellText(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

class GedcomDateColumns : public ::testing::TestWithParam<ColumnCase>
{
};

TEST_P(GedcomDateColumns, Filled)
{
    const ColumnCase &c = GetParam();
    const bool person = qstrcmp(c.tag, "BIRT") == 0 || qstrcmp(c.tag, "DEAT") == 0;
    const QByteArray date = QString::fromUtf16(c.date).toUtf8();
    QByteArray ged = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Test/\n1 SEX F\n";
    if (person)
        ged += "1 " + QByteArray(c.tag) + "\n2 DATE " + date + "\n";
    ged += "0 @I2@ INDI\n1 NAME Otto /Test/\n1 SEX M\n0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n";
    if (!person)
        ged += "1 " + QByteArray(c.tag) + "\n2 DATE " + date + "\n";
    ged += "0 TRLR\n";

    const Imported imported(ged);
    ASSERT_EQ(imported.status(), GedcomImporter::Status::Ok);
    QVariantMap row;
    if (person) {
        row = imported.person(1);
    } else {
        const Rows spouses = imported.table(u"Spouses"_s);
        ASSERT_EQ(spouses.size(), 1u);
        row = spouses.front();
    }
    ASSERT_FALSE(row.isEmpty());

    QMap<QString, QString> expected;
    for (const QString &pair : QString::fromUtf16(c.columns).split(u' ', Qt::SkipEmptyParts))
        expected.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    for (const QString &column : person ? PersonDateColumns : MarriageDateColumns)
        EXPECT_EQ(cellText(row.value(column)), expected.value(column)) << column.toStdString();

    const GedcomImportReport &r = imported.report();
    EXPECT_EQ(r.datesExact, c.count == Count::Exact ? 1 : 0);
    EXPECT_EQ(r.datesApproximate, c.count == Count::Approximate ? 1 : 0);
    EXPECT_EQ(r.datesBounds, c.count == Count::Bounds ? 1 : 0);
    EXPECT_EQ(r.datesUnreadable, c.count == Count::Unreadable ? 1 : 0);
    EXPECT_EQ(int(r.unstoredDates.size()), c.unstored);
    if (c.count == Count::Unreadable) {
        ASSERT_EQ(r.unreadableDates.size(), 1u);
        const GedcomDateIssue &issue = r.unreadableDates.front();
        EXPECT_EQ(issue.text, QString::fromUtf16(c.date));
        EXPECT_EQ(issue.tag, QString::fromLatin1(c.tag));
        EXPECT_EQ(issue.record, person ? u"@I1@"_s : u"@F1@"_s);
        EXPECT_EQ(issue.line, person ? 7 : 13);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, GedcomDateColumns, ::testing::ValuesIn(ColumnCases));

} // namespace
