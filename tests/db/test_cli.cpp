// lineo-cli: info, tables, query output forms, the failure message, the command line and its
// usage text, and what the writing commands refuse to overwrite. The commands run in this
// process; a few cases start the program to see its exit codes and working folder.
#include "test_statements_fixture.h"

#include "support/oracle.h"

#include "cli/commandspec.h"
#include "cli/commandtable.h"
#include "cli/console.h"
#include "cli/datasetoutput.h"
#include "cli/usagetext.h"
#include "db/connection/lineodatabase.h"
#include "db/dataset/databaseinfo.h"
#include "db/dates/datetext.h"
#include "db/workingcopy/importprogress.h"
#include "db/sql/jetsql.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "gen/persongenerator.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <chrono>
#include <thread>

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
    // The program itself, started in the program folder unless told otherwise.
    static Result runProcess(const QStringList &args, const QString &workingDir = {})
    {
        QByteArray out, err;
        Result r;
        r.rc = runProgram(cliPath(), args, &out, &err, workingDir.isEmpty() ? file(u"program"_s) : workingDir);
        r.out = QString::fromUtf8(out);
        r.err = QString::fromUtf8(err);
        return r;
    }
    // The command in this process; "$DB" is the program folder's database.
    static Result run(QStringList args)
    {
        for (QString &a : args)
            a.replace(u"$DB"_s, file(u"program/Lineo.mdb"_s)).replace(u"$DIR"_s, s_dir->path());
        const lineo::cli::CapturedRun c = lineo::cli::runCaptured(args);
        return Result{c.exitCode, QString::fromUtf8(c.out), QString::fromUtf8(c.err)};
    }
    // A database command in this process on the program folder's database.
    static Result runOnDb(const QStringList &args)
    {
        return run(QStringList{args.first(), u"--db"_s, u"$DB"_s} + args.mid(1));
    }

    static QTemporaryDir *s_dir;
};

QTemporaryDir *CliTest::s_dir = nullptr;

const QString InfoText = u"Версия базы персон - 15\nДата обновления базы персон: 14.03.2021\n"_s;

TEST_F(CliTest, InfoUsesLineoMdbOfTheWorkingDirectory)
{
    const Result r = runProcess({u"info"_s});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), InfoText.toStdString());
}

TEST_F(CliTest, InfoWithAnExplicitDatabase)
{
    const Result r = run({u"info"_s, u"--db"_s, u"$DB"_s});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), InfoText.toStdString());
}

// The figures info prints are the ones the about window shows.
TEST_F(CliTest, InfoPrintsTheDatabaseInfo)
{
    lineo::LineoDatabase db;
    db.setFileName(file(u"program/Lineo.mdb"_s));
    ASSERT_TRUE(db.open());
    const lineo::DatabaseInfo info(&db);
    EXPECT_EQ(info.personCount(), 15);
    const QDateTime updated = info.lastUpdate();
    EXPECT_EQ(updated.date(), QDate(2021, 3, 14));
    EXPECT_EQ(updated.time(), QTime(10, 0));
    EXPECT_EQ(runOnDb({u"info"_s}).out,
              u"Версия базы персон - %1\nДата обновления базы персон: %2\n"_s.arg(info.personCount())
                  .arg(lineo::shortDateText(updated.date())));

    db.close();
    EXPECT_THROW(info.personCount(), lineo::SqlError);
    EXPECT_THROW(info.lastUpdate(), lineo::SqlError);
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
    // Without --db the program's working folder counts: start the program there.
    const Result r = c.inProgramFolder ? run(args) : runProcess(args, s_dir->path());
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
    const Result r = run({u"info"_s, u"--db"_s, u"$DIR/locked.mdb"_s});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), InfoText.toStdString());
    EXPECT_FALSE(r.err.contains(Password));
}

TEST_F(CliTest, TablesWithRowCountsAndColumns)
{
    Result r = runOnDb({u"tables"_s});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], u"Names01\t15"_s);
    EXPECT_TRUE(lines.contains(u"Spouses\t5"_s));
    EXPECT_TRUE(lines.contains(u"Fotos\t4"_s));
    EXPECT_TRUE(lines.contains(u"Tests\t3"_s));
    EXPECT_TRUE(lines.contains(u"Names_AddInfo\t3"_s));

    r = runOnDb({u"tables"_s, u"--columns"_s});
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
    const Result r = runOnDb({u"query"_s, u"--json"_s, u"--param"_s, u"id=14"_s,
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

    const Result bytes = runOnDb({u"query"_s, u"--json"_s, u"select Name_ID, Add_Info from Names_AddInfo where Name_ID = 7"_s});
    ASSERT_EQ(bytes.rc, 0) << bytes.err.toStdString();
    const QJsonArray row = QJsonDocument::fromJson(bytes.out.toUtf8()).object()[u"rows"_s].toArray()[0].toArray();
    EXPECT_EQ(row[1].toString(), QString::fromLatin1(familyNote(7).toBase64()));

    const Result empty = runOnDb({u"query"_s, u"--json"_s, u"select Name_ID from Names01 where Name_ID = 0"_s});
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
    const Result r = runOnDb(args);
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
        const Result r = runOnDb({u"query"_s, u"--param"_s, u"d="_s + date,
                              u"select Name_ID from Names01 where Birth_Date < :d"_s});
        ASSERT_EQ(r.rc, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), "Name_ID\n5\n9\n13\n") << date.toStdString();
    }
}

TEST_F(CliTest, TsvEscapesTabsAndLineBreaks)
{
    const Result r = runOnDb({u"query"_s, u"select RightAnswerText from Tests where TestPart_ID = 1 and RightAnswer = 2"_s});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "RightAnswerText\nСвятослав — сын Игоря\\nи Ольги\n");
}

struct ErrorCase
{
    const char *name;
    QStringList args;
    int rc;
    QString errStart;   // the first line of stderr
    QString usage;      // the usage text that follows it: a command's, "*" the overall one
};

class CliErrorTest : public CliTest, public ::testing::WithParamInterface<ErrorCase> {};

// One message on stderr, then the usage text for wrong command lines; nothing on stdout.
TEST_P(CliErrorTest, ReportsOnStderr)
{
    const ErrorCase &c = GetParam();
    const Result r = run(c.args);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    QString expected = c.errStart;
    if (c.usage == u"*"_s)
        expected += lineo::cli::overallUsage(lineo::cli::commandTable());
    else if (!c.usage.isEmpty())
        expected += lineo::cli::commandUsage(*lineo::cli::findCommand(c.usage));
    if (c.errStart.endsWith(u'\n'))
        EXPECT_EQ(r.err.toStdString(), expected.toStdString());
    else
        EXPECT_TRUE(r.err.startsWith(c.errStart)) << r.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Errors, CliErrorTest, ::testing::Values(
    ErrorCase{"NoCommand", {}, 1, u""_s, u"*"_s},
    ErrorCase{"UnknownCommand", {u"drop"_s}, 1, u"Неизвестная команда: drop\n"_s, u"*"_s},
    ErrorCase{"HelpOfAnUnknownCommand", {u"help"_s, u"drop"_s}, 1, u"Неизвестная команда: drop\n"_s, u"*"_s},
    ErrorCase{"UnknownOption", {u"info"_s, u"--verbose"_s}, 1, u"Неизвестный ключ: --verbose\n"_s, u"info"_s},
    ErrorCase{"UnknownInlineOption", {u"info"_s, u"--verbose=2"_s}, 1, u"Неизвестный ключ: --verbose\n"_s, u"info"_s},
    ErrorCase{"OptionOfAnotherCommand", {u"info"_s, u"--json"_s}, 1, u"Неизвестный ключ: --json\n"_s, u"info"_s},
    ErrorCase{"SwitchWithAValue", {u"query"_s, u"--json=yes"_s, u"select 1"_s}, 1, u"Ключ --json не принимает значения\n"_s, u"query"_s},
    ErrorCase{"ValueMissingAtTheEnd", {u"query"_s, u"select 1"_s, u"--db"_s}, 1, u"Не указано значение после --db\n"_s, u"query"_s},
    ErrorCase{"ExtraArguments", {u"info"_s, u"--db"_s, u"$DB"_s, u"a"_s, u"b"_s}, 1, u"Лишние аргументы: a b\n"_s, u"info"_s},
    ErrorCase{"RequiredOptionMissing", {u"note"_s, u"--db"_s, u"$DB"_s}, 1, u"Не указан ключ --person КОД\n"_s, u"note"_s},
    ErrorCase{"NoStatement", {u"query"_s}, 1, u"Нужен ровно один текст запроса\n"_s, u"query"_s},
    ErrorCase{"ParamWithoutValue", {u"query"_s, u"--param"_s, u"v"_s, u"select 1"_s}, 1,
              u"Параметр должен иметь вид ИМЯ=ЗНАЧЕНИЕ: v\n"_s, u"query"_s},
    // After "--" a dashed argument is the statement, not the switch.
    ErrorCase{"OptionsEnd", {u"query"_s, u"--db"_s, u"$DB"_s, u"--"_s, u"--json"_s}, 3, QString(), {}},
    ErrorCase{"UnknownParam", {u"query"_s, u"--db"_s, u"$DB"_s, u"--param"_s, u"zz=1"_s, u"select * from Dynasty"_s}, 3,
              u"Параметр не найден: zz\n"_s, {}},
    ErrorCase{"UnboundParam", {u"query"_s, u"--db"_s, u"$DB"_s, u"select * from Dynasty where Class_ID = :c"_s}, 3, QString(), {}},
    ErrorCase{"BadStatement", {u"query"_s, u"--db"_s, u"$DB"_s, u"select frob( from Names01"_s}, 3, QString(), {}},
    ErrorCase{"UnknownTable", {u"query"_s, u"--db"_s, u"$DB"_s, u"select * from Nowhere"_s}, 3, QString(), {}},
    ErrorCase{"NoDatabase", {u"query"_s, u"--db"_s, u"$DIR/none.mdb"_s, u"select 1"_s}, 2, Failure, {}}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

// The engines' messages name what failed.
TEST_F(CliTest, StatementErrorsNameTheirCause)
{
    const std::pair<QString, QString> cases[] = {
        {u"select * from Dynasty where Class_ID = :c"_s, u": c"_s},
        {u"select * from Nowhere"_s, u"Nowhere"_s},
    };
    for (const auto &[sql, cause] : cases) {
        const Result r = runOnDb({u"query"_s, sql});
        EXPECT_EQ(r.rc, 3);
        EXPECT_TRUE(r.err.contains(cause)) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(u'\n'));
    }
}

// The program itself: its exit codes and where its output goes.
TEST_F(CliTest, ExitCodesOfTheProgram)
{
    const struct
    {
        QStringList args;
        int rc;
        bool out;
    } cases[] = {
        {{}, 1, false},
        {{u"--help"_s}, 0, true},
        {{u"lca"_s, u"-h"_s}, 0, true},
        {{u"query"_s, u"select Name_ID from Names01 where Name_ID = 1"_s}, 0, true},
        {{u"query"_s, u"select * from Nowhere"_s}, 3, false},
        {{u"info"_s, u"--db"_s, u"none.mdb"_s}, 2, false},
        {{u"tables"_s, u"--colums"_s}, 1, false},
    };
    for (const auto &c : cases) {
        const Result r = runProcess(c.args);
        EXPECT_EQ(r.rc, c.rc) << c.args.join(u' ').toStdString();
        EXPECT_EQ(!r.out.isEmpty(), c.out) << c.args.join(u' ').toStdString();
        EXPECT_EQ(r.err.isEmpty(), c.rc == 0) << r.err.toStdString();
    }
}

// ---- the usage text, made from the command table ----------------------------------------

// The progress of a long first open: a line rewritten while it runs and wiped at the end, with
// the share done; nothing for an open shorter than the delay.
TEST(CliProgress, ALongOpenShowsItsShareAndWipesItsLine)
{
    const auto shown = [](std::chrono::milliseconds work, std::chrono::milliseconds after) {
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        lineo::cli::Console console(&out, &err);
        console.setErrTerminal(true);
        lineo::ImportProgress progress;
        lineo::cli::runWithProgress(console, progress, [&] {
            progress.begin(100);
            progress.advance(40);
            std::this_thread::sleep_for(work);
        }, after);
        return QString::fromUtf8(err.data());
    };
    const QString slow = shown(std::chrono::milliseconds(700), std::chrono::milliseconds(0));
    EXPECT_TRUE(slow.startsWith(u"\rПодготовка базы данных… 40 %\x1b[K"_s)) << slow.toStdString();
    EXPECT_TRUE(slow.endsWith(u"\r\x1b[K"_s)) << slow.toStdString();
    EXPECT_EQ(shown(std::chrono::milliseconds(50), std::chrono::milliseconds(500)), QString());
}

// Which error streams count as a terminal.
TEST(CliProgress, OnlyATerminalIsATerminal)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    QFile slave(QString::fromLocal8Bit(::ptsname(master)));
    ASSERT_TRUE(slave.open(QIODevice::WriteOnly));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QTemporaryDir dir;
    QFile file(dir.filePath(u"err.txt"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(lineo::cli::Console(&buffer, &slave).errIsTerminal());
    EXPECT_FALSE(lineo::cli::Console(&buffer, &buffer).errIsTerminal());
    EXPECT_FALSE(lineo::cli::Console(&buffer, &file).errIsTerminal());
    slave.close();
    ::close(master);
}

// Progress goes to a terminal only: into a pipe the first open writes nothing on stderr, and
// the output is the same either way.
TEST_F(CliTest, ImportProgressGoesToATerminalOnly)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(u"house.mdb"_s);
    lineo::gen::GeneratorOptions options;
    options.persons = 2000;
    QString error;
    ASSERT_TRUE(lineo::gen::PersonGenerator(options).write(db, &error)) << error.toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LINEO_CACHE_DIR"_s, dir.filePath(u"piped"_s));

    QProcess piped;
    piped.setProcessEnvironment(env);
    piped.start(cliPath(), {u"info"_s, u"--db"_s, db});
    ASSERT_TRUE(piped.waitForFinished(120000));
    EXPECT_EQ(piped.exitCode(), 0);
    const QByteArray out = piped.readAllStandardOutput();
    EXPECT_FALSE(out.isEmpty());
    EXPECT_EQ(piped.readAllStandardError(), QByteArray());

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    env.insert(u"LINEO_CACHE_DIR"_s, dir.filePath(u"terminal"_s));
    QProcess terminal;
    terminal.setProcessEnvironment(env);
    terminal.setStandardErrorFile(slave);
    terminal.start(cliPath(), {u"info"_s, u"--db"_s, db});
    // The terminal is read while the program writes, so that it never blocks on a full buffer.
    QByteArray shown;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, qsizetype(n));
    };
    while (!terminal.waitForFinished(50))
        drain();
    drain();
    ::close(master);
    EXPECT_EQ(terminal.exitCode(), 0);
    EXPECT_EQ(terminal.readAllStandardOutput(), out);
    // A short open shows nothing; had it shown its line, the line would be wiped.
    const QString text = QString::fromUtf8(shown);
    EXPECT_TRUE(text.isEmpty() || text.endsWith(u"\r\x1b[K"_s)) << text.toStdString();
}

TEST_F(CliTest, UsageTextsComeFromTheTable)
{
    using namespace lineo::cli;
    const QString overall = overallUsage(commandTable());
    EXPECT_EQ(run({u"--help"_s}).out, overall);
    EXPECT_EQ(run({u"help"_s}).out, overall);
    for (const CommandSpec &c : commandTable()) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_TRUE(overall.contains(u"  lineo-cli "_s + synopsis(c, 6) + u"\n      "_s + c.summary + u'\n'));
        const QString usage = commandUsage(c);
        EXPECT_TRUE(usage.startsWith(u"Использование: lineo-cli "_s + synopsis(c) + u'\n'));
        for (const OptionSpec &o : c.options) {
            EXPECT_TRUE(synopsis(c).contains(u"--"_s + o.name) || o.is(OptionSpec::Criterion)) << o.name.toStdString();
            EXPECT_TRUE(usage.contains(u"  --"_s + o.name)) << o.name.toStdString();
        }
        for (const QStringList &help : {QStringList{c.name, u"--help"_s}, QStringList{c.name, u"-h"_s},
                                        QStringList{u"help"_s, c.name}, QStringList{c.name, u"--bogus"_s, u"--help"_s}}) {
            const Result r = run(help);
            EXPECT_EQ(r.rc, 0) << help.join(u' ').toStdString();
            EXPECT_EQ(r.out, usage);
            EXPECT_TRUE(r.err.isEmpty());
        }
    }
    EXPECT_TRUE(overall.contains(u"по умолчанию - Lineo.mdb в текущей папке"_s));
}

// README shows the overall usage text as the program prints it.
TEST_F(CliTest, ReadmeShowsTheUsageText)
{
    QFile readme(QStringLiteral(LINEO_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype section = text.indexOf(u"\n## lineo-cli\n"_s);
    ASSERT_GE(section, 0);
    const qsizetype start = text.indexOf(u"\n```\n"_s, section) + 1;
    const qsizetype end = text.indexOf(u"```\n"_s, start + 4);
    ASSERT_GT(end, start);
    EXPECT_EQ(text.mid(start + 4, end - start - 4).toStdString(),
              lineo::cli::overallUsage(lineo::cli::commandTable()).toStdString());
}

// ---- writing commands never overwrite what they read or a Jet database ------------------

const QByteArray GedcomText = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Иван /Грозный/\n1 SEX M\n0 TRLR\n";

enum class Target { New, Input, HardLinkToInput, SymlinkToInput, JetFile, Jet3Header, AceHeader, OtherFile };

struct WriteCase
{
    const char *name;
    QStringList args;   // $IN the GEDCOM file, $OUT the output
    Target target;
    int rc;
    QString message;    // stderr's start when refused
};

class CliWriteTest : public CliTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(CliWriteTest, RefusesToOverwriteWhatItReadsOrAJetFile)
{
    const WriteCase &c = GetParam();
    QTemporaryDir dir;
    const QString in = dir.filePath(u"in.ged"_s);
    QString out = dir.filePath(u"out.mdb"_s);
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GedcomText);
    }
    const auto writeFile = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QByteArray header = QByteArray("\x00\x01\x00\x00", 4);
    switch (c.target) {
    case Target::New: break;
    case Target::Input: out = in; break;
    case Target::HardLinkToInput: ASSERT_EQ(::link(QFile::encodeName(in), QFile::encodeName(out)), 0); break;
    case Target::SymlinkToInput: ASSERT_TRUE(QFile::link(in, out)); break;
    case Target::JetFile: ASSERT_TRUE(QFile::copy(file(u"program/Lineo.mdb"_s), out)); break;
    case Target::Jet3Header: ASSERT_TRUE(writeFile(out, header + QByteArray("Standard Jet DB\0\0", 17) + QByteArray(4000, '\0'))); break;
    case Target::AceHeader: ASSERT_TRUE(writeFile(out, header + QByteArray("Standard ACE DB\0\x02", 17) + QByteArray(4000, '\0'))); break;
    case Target::OtherFile: ASSERT_TRUE(writeFile(out, QByteArray(8192, 'x'))); break;
    }
    const auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray inBefore = bytes(in), outBefore = bytes(out);

    QStringList args = c.args;
    for (QString &a : args)
        a.replace(u"$IN"_s, in).replace(u"$OUT"_s, out);
    const Result r = run(args);
    EXPECT_EQ(r.rc, c.rc) << r.err.toStdString();
    EXPECT_EQ(bytes(in), inBefore);
    if (c.rc == 0) {
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_TRUE(bytes(out).startsWith(QByteArray(header + "Standard Jet DB")));
        EXPECT_NE(bytes(out), outBefore);
    } else {
        EXPECT_EQ(r.err.toStdString(), QString(c.message.arg(out) + u'\n').toStdString());
        EXPECT_EQ(bytes(out), outBefore);
        EXPECT_TRUE(r.out.isEmpty());
    }
}

const QString ReadGedcom = u"Файл %1 - читаемый файл GEDCOM, запись в него отменена (чтобы всё же записать, укажите --force)"_s;
const QString JetRefused = u"Файл %1 - база данных Access, запись в него отменена (чтобы всё же записать, укажите --force)"_s;
const QStringList Import{u"import-gedcom"_s, u"$IN"_s, u"$OUT"_s};
const QStringList ForcedImport{u"import-gedcom"_s, u"--force"_s, u"$IN"_s, u"$OUT"_s};
const QStringList Synth{u"synth"_s, u"--persons"_s, u"20"_s, u"--seed"_s, u"3"_s, u"$OUT"_s};

INSTANTIATE_TEST_SUITE_P(Outputs, CliWriteTest, ::testing::Values(
    WriteCase{"ImportNew", Import, Target::New, 0, {}},
    WriteCase{"ImportOverAnotherFile", Import, Target::OtherFile, 0, {}},
    WriteCase{"ImportOverItsInput", Import, Target::Input, 1, ReadGedcom},
    WriteCase{"ImportOverAHardLinkToItsInput", Import, Target::HardLinkToInput, 1, ReadGedcom},
    WriteCase{"ImportOverASymlinkToItsInput", Import, Target::SymlinkToInput, 1, ReadGedcom},
    WriteCase{"ImportOverAJetFile", Import, Target::JetFile, 1, JetRefused},
    WriteCase{"ImportOverAJet3Header", Import, Target::Jet3Header, 1, JetRefused},
    WriteCase{"ImportOverAnAceHeader", Import, Target::AceHeader, 1, JetRefused},
    WriteCase{"ImportForcedOverAJetFile", ForcedImport, Target::JetFile, 0, {}},
    WriteCase{"SynthNew", Synth, Target::New, 0, {}},
    WriteCase{"SynthOverAJetFile", Synth, Target::JetFile, 1, JetRefused},
    WriteCase{"SynthForcedOverAJetFile", Synth + QStringList{u"--force"_s}, Target::JetFile, 0, {}}),
    [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

} // namespace
