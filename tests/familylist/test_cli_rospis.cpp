// lineo-cli rospis over the written house, run in this process.
#include "familylisthouse.h"
#include "support/fixturedatabase.h"

#include "cli/commandtable.h"

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

class CliRospisTest : public test::FixtureDatabaseTest<CliRospisTest>
{
public:
    static void build(LineoFileBuilder &file) { writeHouse(file); }

protected:
    static int rospis(const QStringList &args, QByteArray *out, QByteArray *err, const QString &db = path())
    {
        const cli::CapturedRun r = cli::runCaptured(QStringList{u"rospis"_s, u"--db"_s, db} + args);
        *out = r.out;
        *err = r.err;
        return r.exitCode;
    }
};

TEST_F(CliRospisTest, PrintsTheDocumentWithTheCaptionAndDynastyOfThePersonByDefault)
{
    QByteArray out, err;
    ASSERT_EQ(rospis({u"--person"_s, u"1"_s, u"--generations"_s, u"3"_s}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(out.toStdString(), doc(Head + IvanGeneration + SecondGeneration + ThirdGeneration + End).toUtf8().toStdString());
}

TEST_F(CliRospisTest, CaptionAndDynastyGivenReplaceTheDefaults)
{
    QByteArray out, err;
    ASSERT_EQ(rospis({u"--person"_s, u"1"_s, u"--generations"_s, u"1"_s, u"--dynasty"_s, u"Дом"_s,
                      u"--caption"_s, u"Царь Иван"_s},
                     &out, &err),
              0)
        << err.toStdString();
    QStringList own = IvanGeneration;
    own[0] = u"<b>Поколение I  </b>    (Династия:  Дом)<p>"_s;
    own[1] = u"<b> 1. <a href=1>Царь Иван  (1530 - 1584)</a></b><br>"_s;
    EXPECT_EQ(out.toStdString(), doc(Head + own + End).toUtf8().toStdString());
}

TEST_F(CliRospisTest, FailuresGiveTheirExitCodes)
{
    const struct
    {
        QStringList args;
        int code;
        const char *message;   // the start of stderr
    } cases[] = {
        {{u"--person"_s, u"1"_s}, 1, "Не указан ключ --generations N\n"},
        {{u"--person"_s, u"1"_s, u"--generations"_s, u"0"_s}, 1, "Число колен должно быть от 1 до 255: 0\n"},
        {{u"--person"_s, u"1"_s, u"--generations"_s, u"256"_s}, 1, "Число колен должно быть от 1 до 255: 256\n"},
        {{u"--person"_s, u"x"_s, u"--generations"_s, u"2"_s}, 1, "Код персоны должен быть целым числом: x\n"},
        {{u"--person"_s, u"1"_s, u"--generations"_s, u"2"_s, u"--colour"_s, u"red"_s}, 1, "Неизвестный ключ: --colour\n"},
        {{u"--person"_s, u"12345"_s, u"--generations"_s, u"2"_s}, 3, "Персона 12345 не найдена\n"},
        {{u"--person"_s, u"12345"_s, u"--generations"_s, u"2"_s, u"--dynasty"_s, u"Д"_s, u"--caption"_s, u"К"_s}, 3,
         "Персона 12345 не найдена\n"},
    };
    for (const auto &c : cases) {
        QByteArray out, err;
        EXPECT_EQ(rospis(c.args, &out, &err), c.code) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(out.isEmpty());
        EXPECT_TRUE(err.startsWith(c.message)) << err.toStdString();
    }
    QByteArray out, err;
    EXPECT_EQ(rospis({u"--person"_s, u"1"_s, u"--generations"_s, u"2"_s}, &out, &err, folder() + u"/missing.mdb"_s), 2);
    EXPECT_EQ(err.toStdString(), "Нет доступа или неверный формат базы данных!\n");
}

} // namespace
