// lineo-cli rospis over the written house.
#include "familylisthouse.h"
#include "support/fixturedatabase.h"
#include "support/oracle.h"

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
    static int rospis(const QStringList &args, QByteArray *out, QByteArray *err)
    {
        return runProgram(cliPath(), QStringList{u"rospis"_s, u"--db"_s, path()} + args, out, err);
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
    } cases[] = {
        {{u"--person"_s, u"1"_s}, 1},
        {{u"--person"_s, u"1"_s, u"--generations"_s, u"0"_s}, 1},
        {{u"--person"_s, u"x"_s, u"--generations"_s, u"2"_s}, 1},
        {{u"--person"_s, u"1"_s, u"--generations"_s, u"2"_s, u"--colour"_s, u"red"_s}, 1},
        {{u"--person"_s, u"12345"_s, u"--generations"_s, u"2"_s}, 3},
        {{u"--person"_s, u"12345"_s, u"--generations"_s, u"2"_s, u"--dynasty"_s, u"Д"_s, u"--caption"_s, u"К"_s}, 3},
    };
    for (const auto &c : cases) {
        QByteArray out, err;
        EXPECT_EQ(rospis(c.args, &out, &err), c.code) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(out.isEmpty());
        EXPECT_FALSE(err.isEmpty());
    }
    QByteArray out, err;
    EXPECT_EQ(runProgram(cliPath(), {u"rospis"_s, u"--db"_s, folder() + u"/missing.mdb"_s, u"--person"_s, u"1"_s,
                                     u"--generations"_s, u"2"_s},
                         &out, &err),
              2);
}

} // namespace
