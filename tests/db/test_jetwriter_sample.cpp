// The shipped Lineo.mdb that the build makes from data/ keeps the conventions the program's
// queries rely on, reads the same in an independent reader, and holds the whole reference.
#include "db/jet/jetreader.h"
#include "db/schema/schema.h"
#include "support/oracle.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace lineo;
using namespace lineo::jet;

namespace {

QString sampleFile()
{
    // Test programs live in <build>/tests, the program folder is <build>/program.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).absolutePath() + QStringLiteral("/../program/Lineo.mdb");
}

class SampleDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(sampleFile()))
            GTEST_SKIP() << "the sample database is not built";
        OpenError error = OpenError::None;
        QString detail;
        m_reader = JetReader::open(sampleFile(), {}, &error, &detail);
        ASSERT_TRUE(m_reader) << detail.toStdString();
    }

    // Rows of a table as column-name -> value maps.
    std::vector<std::map<QString, Value>> rows(const QString &name) const
    {
        std::vector<std::map<QString, Value>> out;
        const TableDef *t = m_reader->table(name);
        EXPECT_TRUE(t) << name.toStdString();
        if (!t)
            return out;
        m_reader->scan(*t, [&](const std::vector<Value> &row) {
            std::map<QString, Value> r;
            for (size_t i = 0; i < row.size(); ++i)
                r[t->columns[i].name] = row[i];
            out.push_back(std::move(r));
            return true;
        });
        return out;
    }

    std::unique_ptr<JetReader> m_reader;
};

TEST_F(SampleDatabase, HasEveryTableOfTheSchema)
{
    QStringList expected;
    for (const schema::Table &t : schema::tables())
        expected << t.name;
    EXPECT_EQ(m_reader->tableNames(), expected);
    QString error;
    const auto dump = test::mdbReaderDump(sampleFile(), {}, &error);
    ASSERT_TRUE(dump) << error.toStdString();
    EXPECT_EQ(dump->value(u"tables").toObject().value(u"Names01").toObject().value(u"rows").toArray().size(),
              qsizetype(rows(QStringLiteral("Names01")).size()));
}

TEST_F(SampleDatabase, CodesAndLinksAreConsistent)
{
    const auto persons = rows(QStringLiteral("Names01"));
    ASSERT_FALSE(persons.empty());
    std::set<int64_t> ids;
    for (const auto &p : persons)
        EXPECT_TRUE(ids.insert(p.at(QStringLiteral("Name_ID")).integer).second) << "duplicate person code";

    std::set<int64_t> dynasties, causes, titleCodes, places, eventTypes;
    for (const auto &d : rows(QStringLiteral("Dynasty")))
        dynasties.insert(d.at(QStringLiteral("Class_ID")).integer);
    for (const auto &c : rows(QStringLiteral("ClassDeath")))
        causes.insert(c.at(QStringLiteral("ID")).integer);
    for (const auto &c : rows(QStringLiteral("ClassTitles")))
        titleCodes.insert(c.at(QStringLiteral("CLASS_ID")).integer);
    for (const auto &p : rows(QStringLiteral("Events_Place")))
        places.insert(p.at(QStringLiteral("ID")).integer);
    for (const auto &e : rows(QStringLiteral("ClassEvents")))
        eventTypes.insert(e.at(QStringLiteral("ID")).integer);
    EXPECT_TRUE(dynasties.count(0)) << "a dynasty row with code 0 must exist";
    EXPECT_TRUE(causes.count(0)) << "cause-of-death code 0 must exist";
    EXPECT_TRUE(eventTypes.count(3)) << "event type 3 is the reign";

    // Title classifier rows are stored in code order 0, 1, 2, ... and match ClassTitles.
    int64_t expectedCode = 0;
    for (const auto &c : rows(QStringLiteral("Classifiers"))) {
        if (c.at(QStringLiteral("Class_Type")).integer != 4)
            continue;
        EXPECT_EQ(c.at(QStringLiteral("Class_ID")).integer, expectedCode);
        EXPECT_TRUE(titleCodes.count(expectedCode));
        ++expectedCode;
    }
    EXPECT_EQ(size_t(expectedCode), titleCodes.size());

    auto linked = [&](const Value &v) { return v.isNull() || ids.count(v.integer); };
    for (const auto &p : persons) {
        const int64_t id = p.at(QStringLiteral("Name_ID")).integer;
        EXPECT_TRUE(linked(p.at(QStringLiteral("Father_ID")))) << id;
        EXPECT_TRUE(linked(p.at(QStringLiteral("Mother_ID")))) << id;
        EXPECT_TRUE(dynasties.count(p.at(QStringLiteral("Dinasty")).integer)) << id;
        const Value &cause = p.at(QStringLiteral("Death_ID"));
        EXPECT_TRUE(cause.isNull() || causes.count(cause.integer)) << id;
        // A Gregorian date is never earlier than the Julian one of the same event.
        for (const char *column : {"Birth_Date", "Death_Date"}) {
            const Value &julian = p.at(QLatin1String(column));
            const Value &gregorian = p.at(QStringLiteral("Gr_") + QLatin1String(column));
            EXPECT_EQ(julian.isNull(), gregorian.isNull()) << id << ' ' << column;
            if (!julian.isNull() && !gregorian.isNull()) {
                EXPECT_GT(gregorian.real, julian.real) << id << ' ' << column;
            }
        }
    }
    for (const auto &s : rows(QStringLiteral("Spouses"))) {
        EXPECT_TRUE(ids.count(s.at(QStringLiteral("Own_ID")).integer));
        EXPECT_TRUE(ids.count(s.at(QStringLiteral("Spouse_ID")).integer));
    }
    for (const auto &e : rows(QStringLiteral("Events"))) {
        EXPECT_TRUE(ids.count(e.at(QStringLiteral("Name_ID_1")).integer));
        EXPECT_TRUE(eventTypes.count(e.at(QStringLiteral("Event_Type")).integer));
        // A reign names its state; another event may have no place.
        const Value &place = e.at(QStringLiteral("Place_ID"));
        const bool reign = e.at(QStringLiteral("Event_Type")).integer == 3;
        EXPECT_TRUE(reign ? !place.isNull() && places.count(place.integer) : place.isNull() || places.count(place.integer))
            << e.at(QStringLiteral("Event_ID")).integer;
    }
    for (const auto &t : rows(QStringLiteral("Titles"))) {
        EXPECT_TRUE(ids.count(t.at(QStringLiteral("Name_ID")).integer));
        EXPECT_TRUE(titleCodes.count(t.at(QStringLiteral("Title_ID")).integer));
    }
}

// Records of mdb-export's CSV output (quoted fields may hold line breaks), header excluded.
qsizetype csvRecords(const QByteArray &csv)
{
    qsizetype records = 0;
    bool quoted = false, content = false;
    for (const char c : csv) {
        if (c == '"')
            quoted = !quoted;
        if (c == '\n' && !quoted) {
            records += content ? 1 : 0;
            content = false;
        } else {
            content = true;
        }
    }
    return records + (content ? 1 : 0) - 1;
}

TEST_F(SampleDatabase, EveryTableReadsTheSameInMdbExport)
{
    for (const schema::Table &t : schema::tables()) {
        QString error;
        const auto csv = test::runMdbTool(QStringLiteral("mdb-export"),
                                          {QStringLiteral("-b"), QStringLiteral("strip"), sampleFile(), t.name}, &error);
        ASSERT_TRUE(csv) << t.name.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(csvRecords(*csv), qsizetype(rows(t.name).size())) << t.name.toStdString();
    }
}

TEST_F(SampleDatabase, HoldsTheWholeReference)
{
    EXPECT_GE(rows(QStringLiteral("Names01")).size(), 1000u);
    std::set<int64_t> chapters;
    for (const auto &q : rows(QStringLiteral("Tests")))
        chapters.insert(q.at(QStringLiteral("TestPart_ID")).integer);
    EXPECT_EQ(chapters, (std::set<int64_t>{1, 2, 3}));
}

TEST_F(SampleDatabase, PresenceFlagsMirrorPicturesAndNotes)
{
    std::map<int64_t, int64_t> pictures, notes;
    for (const auto &f : rows(QStringLiteral("Fotos")))
        ++pictures[f.at(QStringLiteral("Name_id")).integer];
    for (const auto &n : rows(QStringLiteral("Names_AddInfo")))
        ++notes[n.at(QStringLiteral("Name_ID")).integer];
    for (const auto &p : rows(QStringLiteral("Names01"))) {
        const int64_t id = p.at(QStringLiteral("Name_ID")).integer;
        EXPECT_EQ(p.at(QStringLiteral("Pr_Foto")).integer, pictures[id] ? 1 : 0) << id;
        EXPECT_EQ(p.at(QStringLiteral("Pr_AddInfo")).integer, notes[id] ? 1 : 0) << id;
        EXPECT_LE(notes[id], 1) << id;
    }
}

} // namespace
