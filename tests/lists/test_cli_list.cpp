// lineo-cli list and picture --place on the shipped database, built from data/ for the test
// program, run in this process.
#include "samplebuild.h"
#include "support/guiapplication.h"

#include "cli/commandtable.h"
#include "db/sql/jettext.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

class CliListTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        qputenv("LINEO_CACHE_DIR", QDir(s_dir->path()).filePath(u"cache"_s).toUtf8());
        const auto result = mksample::SampleBuild::run(QStringLiteral(LINEO_SOURCE_DIR) + u"/data"_s, db());
        ASSERT_EQ(result.status, 0) << result.messages.join(u'\n').toStdString();
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString db() { return QDir(s_dir->path()).filePath(u"Lineo.mdb"_s); }
    static cli::CapturedRun run(const QStringList &args)
    {
        return cli::runCaptured(QStringList{args.first(), u"--db"_s, db()} + args.mid(1));
    }
    static QJsonObject json(const QStringList &args)
    {
        const cli::CapturedRun r = run(args + QStringList{u"--json"_s});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).object();
    }
    // The code of the row of a reference list with this name.
    static qint64 codeOf(const QString &list, const QString &name)
    {
        const QJsonObject doc = json({u"list"_s, list});
        for (const QJsonValue row : doc[u"rows"_s].toArray())
            if (row[1].toString() == name)
                return row[0].toInteger();
        ADD_FAILURE() << "no " << name.toStdString();
        return -1;
    }
    static QStringList field(const QJsonObject &doc, const QString &name)
    {
        QStringList values;
        for (const QJsonValue row : doc[u"rows"_s].toArray())
            values << row[name].toString();
        return values;
    }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
};

TEST_F(CliListTest, StatesInNameOrderEachNameOnce)
{
    const cli::CapturedRun r = run({u"list"_s, u"states"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines.takeFirst(), u"ID\tPlace\tCapital\tAdd_Info"_s);
    QStringList names;
    for (const QString &line : lines)
        names << line.section(u'\t', 1, 1);
    for (int i = 1; i < names.size(); ++i)
        EXPECT_LT(jetCompare(names[i - 1], names[i]), 0) << names[i - 1].toStdString() << " / " << names[i].toStdString();
    EXPECT_EQ(names.count(u"Тмутараканское княжество"_s), 1);
}

TEST_F(CliListTest, DynastiesAndCausesInStoredOrder)
{
    const QJsonObject dynasties = json({u"list"_s, u"dynasties"_s});
    EXPECT_EQ(dynasties[u"columns"_s].toArray(), (QJsonArray{u"Class_ID"_s, u"Short_Value"_s}));
    const QJsonObject causes = json({u"list"_s, u"causes"_s});
    EXPECT_EQ(causes[u"columns"_s].toArray(), (QJsonArray{u"ID"_s, u"Reason"_s}));
    for (const QJsonObject &doc : {dynasties, causes}) {
        const QJsonArray rows = doc[u"rows"_s].toArray();
        ASSERT_GT(rows.size(), 3);
        for (qsizetype i = 1; i < rows.size(); ++i)
            EXPECT_LT(rows[i - 1][0].toInteger(), rows[i][0].toInteger());
    }
    EXPECT_GT(causes[u"rows"_s].toArray().first()[0].toInteger(), 0) << "no cause 0 or below";
    EXPECT_EQ(dynasties[u"rows"_s].toArray().at(1), (QJsonArray{1, u"Рюриковичи"_s}));
}

// The rulers of the principality that the data once gave twice are one list.
TEST_F(CliListTest, RulersOfAStateAsTheListWindowShowsThem)
{
    const qint64 code = codeOf(u"states"_s, u"Тмутараканское княжество"_s);
    const QJsonObject doc = json({u"list"_s, u"rulers"_s, QString::number(code)});
    EXPECT_EQ(doc[u"caption"_s].toString(), u"Правители - Тмутараканское княжество"_s);
    EXPECT_EQ(doc[u"count"_s].toInt(), 3);
    EXPECT_EQ(doc[u"countLabel"_s].toString(), u"Всего персон :  3"_s);
    EXPECT_EQ(field(doc, u"Name1"_s), (QStringList{u"Олег"_s, u"Роман"_s, u"Ростислав"_s}));
    const QJsonObject first = doc[u"rows"_s].toArray().first().toObject();
    EXPECT_EQ(first[u"Start_Year"_s].toInt(), 1083);
    EXPECT_EQ(first[u"Place_ID"_s].toInteger(), code);
    EXPECT_FALSE(first[u"bold"_s].toBool());

    const cli::CapturedRun text = run({u"list"_s, u"rulers"_s, QString::number(code)});
    ASSERT_EQ(text.exitCode, 0);
    const QStringList lines = QString::fromUtf8(text.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], u"Правители - Тмутараканское княжество"_s);
    EXPECT_EQ(lines[1], u"Name_ID\tFather_ID\tName1\tName2\tSurname\tNickName\tPlace_ID\tStart_Year\tEnd_Year\tStart_Date\tEnd_Date"_s);
    EXPECT_TRUE(lines[3].endsWith(u"\t1079\t\t02.08.1079"_s)) << lines[3].toStdString();
    EXPECT_EQ(lines[5], u"Всего персон :  3"_s);
}

TEST_F(CliListTest, DynastyMembersWithTheFounderBoldAndCausesWithNone)
{
    const qint64 romanovs = codeOf(u"dynasties"_s, u"Романовы"_s);
    const QJsonObject members = json({u"list"_s, u"dynasty"_s, QString::number(romanovs)});
    EXPECT_EQ(members[u"caption"_s].toString(), u"Род/Динасия/Дом - Романовы"_s);
    const QJsonArray rows = members[u"rows"_s].toArray();
    EXPECT_EQ(members[u"count"_s].toInt(), rows.size());
    QStringList bold;
    for (const QJsonValue row : rows)
        if (row[u"bold"_s].toBool())
            bold << row[u"Name1"_s].toString() + u' ' + row[u"Surname"_s].toString();
    EXPECT_FALSE(bold.isEmpty());
    for (const QJsonValue row : rows)
        EXPECT_EQ(row[u"bold"_s].toBool(), row[u"First_In_Family"_s].toBool());
    const QStringList names = field(members, u"Name1"_s);
    for (int i = 1; i < names.size(); ++i)
        EXPECT_LE(jetCompare(names[i - 1], names[i]), 0);

    const qint64 cause = json({u"list"_s, u"causes"_s})[u"rows"_s].toArray().first()[0].toInteger();
    const QJsonObject died = json({u"list"_s, u"cause"_s, QString::number(cause)});
    EXPECT_TRUE(died[u"caption"_s].toString().startsWith(u"Причины смерти: "_s));
    EXPECT_GT(died[u"count"_s].toInt(), 0);
    for (const QJsonValue row : died[u"rows"_s].toArray())
        EXPECT_FALSE(row[u"bold"_s].toBool());
}

TEST_F(CliListTest, PlaceWritesTheCoatOfArms)
{
    const qint64 moscow = codeOf(u"states"_s, u"Великое княжество Московское"_s);
    const QString out = QDir(s_dir->path()).filePath(u"arms.png"_s);
    const cli::CapturedRun r = run({u"picture"_s, u"--place"_s, QString::number(moscow), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(out);
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 16);
}

TEST_F(CliListTest, FailuresGiveTheirExitCodes)
{
    const QString out = QDir(s_dir->path()).filePath(u"x.png"_s);
    const struct
    {
        QStringList args;
        int code;
        const char *message;
    } cases[] = {
        {{u"list"_s, u"kings"_s}, 1, "Неизвестный список: kings"},
        {{u"list"_s, u"rulers"_s}, 1, "Для списка rulers нужен код\n"},
        {{u"list"_s, u"dynasty"_s, u"x"_s}, 1, "Код должен быть целым числом: x\n"},
        {{u"list"_s, u"states"_s, u"3"_s}, 1, "Списку states код не нужен: 3\n"},
        {{u"list"_s, u"rulers"_s, u"1"_s, u"2"_s}, 1, "Нужен вид списка"},
        {{u"list"_s, u"rulers"_s, u"99999"_s}, 3, "Государство 99999 не найдено\n"},
        {{u"list"_s, u"dynasty"_s, u"99999"_s}, 3, "Династия 99999 не найдена\n"},
        {{u"list"_s, u"cause"_s, u"99999"_s}, 3, "Причина смерти 99999 не найдена\n"},
        {{u"picture"_s, u"--place"_s, u"99999"_s, out}, 3, "Государство 99999 не найдено\n"},
        {{u"picture"_s, u"--place"_s, u"1"_s, u"--person"_s, u"1"_s, out}, 1, "Нужен один из ключей"},
        {{u"picture"_s, out}, 1, "Нужен один из ключей"},
        {{u"picture"_s, u"--place"_s, u"1"_s, u"--index"_s, u"2"_s, out}, 1, "У государства один герб"},
    };
    for (const auto &c : cases) {
        const cli::CapturedRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(c.message)) << r.err.toStdString();
    }
}

} // namespace
