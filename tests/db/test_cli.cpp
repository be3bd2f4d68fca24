// lineo-cli: info, tables, query output forms, and the failure message.
#include "test_statements_fixture.h"

#include "support/oracle.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

const QString Failure = u"Нет доступа или неверный формат базы данных!\n"_s;
const QString Password = u"Pa55word"_s;

class CliTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        qputenv("LINEO_CACHE_DIR", QDir(s_dir->path()).filePath(u"cache"_s).toUtf8());
        qunsetenv("LINEO_DB_PASSWORD");
        // The program's own folder layout: Lineo.mdb in the working directory.
        ASSERT_TRUE(QDir(s_dir->path()).mkpath(u"program"_s));
        QString error = writeFamilyFixture(file(u"program/Lineo.mdb"_s));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        error = writeFamilyFixture(file(u"locked.mdb"_s), Password);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        QFile garbage(file(u"garbage.mdb"_s));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, 'x'));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void TearDown() override { qunsetenv("LINEO_DB_PASSWORD"); }

    static QString file(const QString &name) { return s_dir->filePath(name); }

    struct Result
    {
        int rc = -1;
        QString out, err;
    };
    static Result run(const QStringList &args, const QString &workingDir = {})
    {
        QByteArray out, err;
        Result r;
        r.rc = runProgram(cliPath(), args, &out, &err, workingDir.isEmpty() ? file(u"program"_s) : workingDir);
        r.out = QString::fromUtf8(out);
        r.err = QString::fromUtf8(err);
        return r;
    }

    static QTemporaryDir *s_dir;
};

QTemporaryDir *CliTest::s_dir = nullptr;

const QString InfoText = u"Версия базы персон - 15\nДата обновления базы персон: 14.03.2021\n"_s;

TEST_F(CliTest, InfoUsesLineoMdbOfTheWorkingDirectory)
{
    const Result r = run({u"info"_s});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), InfoText.toStdString());
}

TEST_F(CliTest, InfoWithAnExplicitDatabase)
{
    const Result r = run({u"info"_s, u"--db"_s, file(u"program/Lineo.mdb"_s)}, s_dir->path());
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), InfoText.toStdString());
}

struct FailureCase
{
    const char *name;
    QStringList args;
    bool inProgramFolder;
};

class CliFailureTest : public CliTest, public ::testing::WithParamInterface<FailureCase> {};

// Every kind of unopenable database gives the one message, and nothing on stdout.
TEST_P(CliFailureTest, PrintsTheFailureMessage)
{
    const FailureCase &c = GetParam();
    if (c.args.join(u' ').contains(sharedDataDir())) {
        LINEO_SKIP_WITHOUT_SHARED_DATA();
    }
    QStringList args = c.args;
    for (QString &a : args)
        a.replace(u"$DIR"_s, s_dir->path());
    const Result r = run(args, c.inProgramFolder ? QString() : s_dir->path());
    EXPECT_NE(r.rc, 0);
    EXPECT_EQ(r.err.toStdString(), Failure.toStdString());
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Databases, CliFailureTest, ::testing::Values(
    FailureCase{"NoLineoMdbInTheWorkingDirectory", {u"info"_s}, false},
    FailureCase{"MissingFile", {u"tables"_s, u"--db"_s, u"$DIR/none.mdb"_s}, true},
    FailureCase{"NotAJetFile", {u"info"_s, u"--db"_s, u"$DIR/garbage.mdb"_s}, true},
    FailureCase{"WrongPassword", {u"query"_s, u"--db"_s, u"$DIR/locked.mdb"_s, u"select * from Dynasty"_s}, true},
    FailureCase{"Jet3File", {u"info"_s, u"--db"_s, sharedDataDir() + u"/access/V1997-test.mdb"_s}, true}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST_F(CliTest, PasswordComesFromTheDeploymentSetting)
{
    qputenv("LINEO_DB_PASSWORD", Password.toUtf8());
    const Result r = run({u"info"_s, u"--db"_s, file(u"locked.mdb"_s)});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), InfoText.toStdString());
    EXPECT_FALSE(r.err.contains(Password));
}

TEST_F(CliTest, TablesWithRowCountsAndColumns)
{
    Result r = run({u"tables"_s});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], u"Names01\t15"_s);
    EXPECT_TRUE(lines.contains(u"Spouses\t5"_s));
    EXPECT_TRUE(lines.contains(u"Fotos\t4"_s));
    EXPECT_TRUE(lines.contains(u"Tests\t3"_s));
    EXPECT_TRUE(lines.contains(u"Names_AddInfo\t3"_s));

    r = run({u"tables"_s, u"--columns"_s});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QStringList all = r.out.split(u'\n', Qt::SkipEmptyParts);
    const qsizetype names = all.indexOf(u"Names01\t15"_s);
    ASSERT_GE(names, 0);
    EXPECT_EQ(all[names + 1], u"\tName_ID\tLong"_s);
    EXPECT_EQ(all[names + 4], u"\tName1\tText"_s);
    EXPECT_TRUE(all.contains(u"\tBirth_Date\tDateTime"_s));
    EXPECT_TRUE(all.contains(u"\tPrD\tYes/No"_s));
    EXPECT_TRUE(all.contains(u"\tFoto\tOLE"_s));
    EXPECT_TRUE(all.contains(u"\tPla\u0441e\tText"_s));   // BirthPlace, Cyrillic с
}

TEST_F(CliTest, JsonShape)
{
    const Result r = run({u"query"_s, u"--json"_s, u"--param"_s, u"id=14"_s,
                          u"select Name_ID, Name1, Surname, NickName, Birth_Date, Last_Date, PrD, NoChildren "
                          "from Names01 where Name_ID = :id"_s});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    ASSERT_TRUE(doc.isObject()) << error.errorString().toStdString();
    const QJsonObject o = doc.object();
    EXPECT_EQ(o.keys(), (QStringList{u"columns"_s, u"rows"_s}));
    EXPECT_EQ(o[u"columns"_s].toArray(),
              (QJsonArray{u"Name_ID"_s, u"Name1"_s, u"Surname"_s, u"NickName"_s, u"Birth_Date"_s, u"Last_Date"_s,
                          u"PrD"_s, u"NoChildren"_s}));
    const QJsonArray rows = o[u"rows"_s].toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toArray(), (QJsonArray{14, u"Николай"_s, u"Романов"_s, QJsonValue::Null, u"1868-05-06"_s,
                                             u"1917-03-15T14:30:00"_s, true, false}));

    const Result bytes = run({u"query"_s, u"--json"_s, u"select Name_ID, Add_Info from Names_AddInfo where Name_ID = 7"_s});
    ASSERT_EQ(bytes.rc, 0) << bytes.err.toStdString();
    const QJsonArray row = QJsonDocument::fromJson(bytes.out.toUtf8()).object()[u"rows"_s].toArray()[0].toArray();
    EXPECT_EQ(row[1].toString(), QString::fromLatin1(familyNote(7).toBase64()));

    const Result empty = run({u"query"_s, u"--json"_s, u"select Name_ID from Names01 where Name_ID = 0"_s});
    ASSERT_EQ(empty.rc, 0) << empty.err.toStdString();
    EXPECT_EQ(empty.out.trimmed(), u"{\"columns\":[\"Name_ID\"],\"rows\":[]}"_s);
}

struct ParamCase
{
    const char *name;
    QStringList params;
    QString expected;   // the JSON rows
};

class CliParamTest : public CliTest, public ::testing::WithParamInterface<ParamCase> {};

// NAME=VALUE binds an integer, then a date (yyyy-mm-dd or dd.mm.yyyy), then text;
// --text forces text; a number as NAME binds that occurrence.
TEST_P(CliParamTest, BindsByKindOfValue)
{
    const ParamCase &c = GetParam();
    QStringList args{u"query"_s, u"--json"_s};
    args << c.params;
    args << u"select :v as v, :w as w from Dynasty where Class_ID = 1"_s;
    const Result r = run(args);
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).object()[u"rows"_s].toArray();
    EXPECT_EQ(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)).toStdString(),
              c.expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Params, CliParamTest, ::testing::Values(
    ParamCase{"Integer", {u"--param"_s, u"v=13"_s, u"--param"_s, u"w=-2"_s}, u"[[13,-2]]"_s},
    ParamCase{"ForcedText", {u"--text"_s, u"v=13"_s, u"--param"_s, u"w=Рюрик"_s}, u"[[\"13\",\"Рюрик\"]]"_s},
    ParamCase{"ByPosition", {u"--param"_s, u"2=7"_s, u"--param"_s, u"1=x=y"_s}, u"[[\"x=y\",7]]"_s},
    ParamCase{"InlineForm", {u"--param=v=1"_s, u"--text=w="_s}, u"[[1,\"\"]]"_s}),
    [](const ::testing::TestParamInfo<ParamCase> &info) { return std::string(info.param.name); });

TEST_F(CliTest, DatesAsParameterValues)
{
    for (const QString &date : {u"1700-01-01"_s, u"01.01.1700"_s}) {
        const Result r = run({u"query"_s, u"--param"_s, u"d="_s + date,
                              u"select Name_ID from Names01 where Birth_Date < :d"_s});
        ASSERT_EQ(r.rc, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), "Name_ID\n5\n9\n13\n") << date.toStdString();
    }
}

TEST_F(CliTest, TsvEscapesTabsAndLineBreaks)
{
    const Result r = run({u"query"_s, u"select RightAnswerText from Tests where TestPart_ID = 1 and RightAnswer = 2"_s});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "RightAnswerText\nСвятослав — сын Игоря\\nи Ольги\n");
}

struct ErrorCase
{
    const char *name;
    QStringList args;
    int rc;
    QString errContains;
};

class CliErrorTest : public CliTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(CliErrorTest, ReportsOnStderr)
{
    const ErrorCase &c = GetParam();
    const Result r = run(c.args);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_FALSE(r.err.trimmed().isEmpty());
    EXPECT_TRUE(r.err.contains(c.errContains)) << r.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Errors, CliErrorTest, ::testing::Values(
    ErrorCase{"NoCommand", {}, 1, u"lineo-cli query"_s},
    ErrorCase{"UnknownCommand", {u"drop"_s}, 1, u"drop"_s},
    ErrorCase{"UnknownOption", {u"info"_s, u"--verbose"_s}, 1, u"--verbose"_s},
    ErrorCase{"NoStatement", {u"query"_s}, 1, u"запроса"_s},
    ErrorCase{"ParamWithoutValue", {u"query"_s, u"--param"_s, u"v"_s, u"select 1"_s}, 1, u"ИМЯ=ЗНАЧЕНИЕ"_s},
    ErrorCase{"UnknownParam", {u"query"_s, u"--param"_s, u"zz=1"_s, u"select * from Dynasty"_s}, 3, u"zz"_s},
    ErrorCase{"UnboundParam", {u"query"_s, u"select * from Dynasty where Class_ID = :c"_s}, 3, u": c"_s},
    ErrorCase{"BadStatement", {u"query"_s, u"select frob( from Names01"_s}, 3, QString()},
    ErrorCase{"UnknownTable", {u"query"_s, u"select * from Nowhere"_s}, 3, u"Nowhere"_s}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

} // namespace
