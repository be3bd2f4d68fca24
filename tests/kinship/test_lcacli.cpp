// lineo-cli lca over the written house of the common-ancestor search tests, run in this
// process.
#include "lcasearchfixture.h"
#include "support/fixturedatabase.h"

#include "cli/commandtable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

class LcaCliTest : public FixtureDatabaseTest<LcaCliTest>
{
public:
    static void build(LineoFileBuilder &file) { writeLcaHouse(file); }

protected:
    static int lca(const QStringList &args, QByteArray *out, QByteArray *err, const QString &db = path())
    {
        const cli::CapturedRun r = cli::runCaptured(QStringList{u"lca"_s, u"--db"_s, db} + args);
        *out = r.out;
        *err = r.err;
        return r.exitCode;
    }
    static QJsonObject lcaJson(const QStringList &codes)
    {
        QByteArray out, err;
        EXPECT_EQ(lca(codes + QStringList{u"--json"_s}, &out, &err), 0) << err.toStdString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
        EXPECT_TRUE(doc.isObject());
        return doc.object();
    }
};

QStringList sortedKeys(const QJsonObject &o)
{
    QStringList keys = o.keys();
    keys.sort();
    return keys;
}

TEST_F(LcaCliTest, JsonOfAFoundSearch)
{
    const QJsonObject o = lcaJson({u"9"_s, u"10"_s});
    EXPECT_EQ(sortedKeys(o), (QStringList{u"G1"_s, u"G2"_s, u"PathTbl1"_s, u"PathTbl2"_s, u"ResultTable"_s,
                                          u"V1"_s, u"V2"_s, u"outcome"_s, u"warning"_s}));
    EXPECT_EQ(o[u"outcome"_s].toString(), u"found"_s);
    EXPECT_EQ(o[u"warning"_s].toString(u"-"_s), QString());
    EXPECT_EQ(o[u"G1"_s].toInt(), 3);
    EXPECT_EQ(o[u"G2"_s].toInt(), 3);
    EXPECT_EQ(o[u"V1"_s].toInt(), 8);
    EXPECT_EQ(o[u"V2"_s].toInt(), 6);

    const QJsonArray rows = o[u"ResultTable"_s].toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject rurik{{u"Name_ID"_s, 1}, {u"Name1"_s, u"Рюрик"_s}, {u"Name2"_s, u""_s},
                            {u"Surname"_s, u"Рюрикович"_s}, {u"NickName"_s, u"Варяг"_s}, {u"Dinasty"_s, 1},
                            {u"Birth_Year"_s, 830}, {u"Death_Year"_s, 879}, {u"Dynasty"_s, u"Рюриковичи"_s}};
    EXPECT_EQ(rows[0].toObject(), rurik);
    const QJsonObject efanda{{u"Name_ID"_s, 2}, {u"Name1"_s, u"Ефанда"_s}, {u"Name2"_s, u""_s},
                             {u"Surname"_s, u"Урманская"_s}, {u"NickName"_s, u""_s}, {u"Dinasty"_s, 5},
                             {u"Birth_Year"_s, QJsonValue::Null}, {u"Death_Year"_s, 900},
                             {u"Dynasty"_s, QJsonValue::Null}};
    EXPECT_EQ(rows[1].toObject(), efanda);

    const auto step = [](int code, const QString &text) {
        return QJsonObject{{u"Name_ID"_s, code}, {u"NameFull"_s, text}};
    };
    EXPECT_EQ(o[u"PathTbl1"_s].toArray(),
              (QJsonArray{step(3, u"Игорь Рюрикович Рюрикович (Старый) (877 - 945)"_s),
                          step(7, u"Святослав Игоревич Рюрикович (942 - 972)"_s)}));
    EXPECT_EQ(o[u"PathTbl2"_s].toArray(), (QJsonArray{step(4, u"Олег Рюрикович Рюрикович (880 - ?)"_s),
                                                      step(8, u"Глеб Олегович Рюрикович (? - ?)"_s)}));
}

TEST_F(LcaCliTest, JsonOfAnAncestorMissingFromNames01)
{
    const QJsonObject o = lcaJson({u"12"_s, u"13"_s});
    EXPECT_EQ(o[u"outcome"_s].toString(), u"found"_s);
    const QJsonArray rows = o[u"ResultTable"_s].toArray();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows[0].toObject();
    EXPECT_EQ(row[u"Name_ID"_s].toInt(), 99);
    for (const QString &key : {u"Name1"_s, u"Name2"_s, u"Surname"_s, u"NickName"_s, u"Dinasty"_s,
                               u"Birth_Year"_s, u"Death_Year"_s, u"Dynasty"_s})
        EXPECT_TRUE(row.contains(key) && row[key].isNull()) << key.toStdString();
    EXPECT_TRUE(o[u"PathTbl1"_s].toArray().isEmpty());
    EXPECT_TRUE(o[u"PathTbl2"_s].toArray().isEmpty());
}

TEST_F(LcaCliTest, JsonOfAFruitlessSearch)
{
    const QJsonObject o = lcaJson({u"9"_s, u"200"_s});
    EXPECT_EQ(o[u"outcome"_s].toString(), u"none"_s);
    EXPECT_EQ(o[u"warning"_s].toString(), u"Данные об общих предках заданных персон ОТСУТСТВУЮТ !"_s);
    EXPECT_EQ(o[u"G1"_s].toInt(), 3);
    EXPECT_EQ(o[u"G2"_s].toInt(), 1);
    EXPECT_EQ(o[u"V1"_s].toInt(), 10);
    EXPECT_EQ(o[u"V2"_s].toInt(), 1);
    EXPECT_TRUE(o[u"ResultTable"_s].toArray().isEmpty());
    EXPECT_TRUE(o[u"PathTbl1"_s].toArray().isEmpty());
    EXPECT_TRUE(o[u"PathTbl2"_s].toArray().isEmpty());
}

TEST_F(LcaCliTest, UsageErrors)
{
    const struct
    {
        QStringList args;
        const char *message;   // the start of stderr
    } cases[] = {
        {{u"0"_s, u"10"_s}, "Задайте 1-ю персону!\n"},
        {{u"-4"_s, u"10"_s, u"--json"_s}, "Задайте 1-ю персону!\n"},
        {{u"9"_s, u"0"_s}, "Задайте 2-ю персону!\n"},
        {{u"0"_s, u"0"_s}, "Задайте 1-ю персону!\n"},
        {{u"9"_s}, "Нужны два кода персон"},
        {{u"9"_s, u"10"_s, u"11"_s}, "Нужны два кода персон"},
        {{u"9"_s, u"x"_s}, "Код персоны должен быть целым числом: x"},
        {{u"9"_s, u"10"_s, u"--tree"_s}, "Неизвестный ключ: --tree"},
        {{u"9"_s, u"99999999999"_s}, "Код персоны должен быть целым числом: 99999999999"},
    };
    for (const auto &c : cases) {
        QByteArray out, err;
        EXPECT_EQ(lca(c.args, &out, &err), 1) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(out.isEmpty());
        EXPECT_TRUE(err.startsWith(c.message)) << err.toStdString();
    }
    QByteArray out, err;
    EXPECT_EQ(lca({u"9"_s, u"10"_s}, &out, &err, folder() + u"/missing.mdb"_s), 2);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(LcaCliTest, TextOfAFoundSearch)
{
    QByteArray out, err;
    ASSERT_EQ(lca({u"9"_s, u"10"_s}, &out, &err), 0) << err.toStdString();
    const QStringList lines = QString::fromUtf8(out).split(u'\n');
    for (const QString &expected : {
             u"Персона 1: 9 Владимир Святославич Рюрикович (Красное Солнышко) (960 - 1015)"_s,
             u"Персона 2: 10 Ярослав Глебович Рюрикович (978 - 1054)"_s,
             u"Результат поиска: общие предки найдены"_s,
             u"  1\tРюрик\t\tРюрикович\tВаряг\tРюриковичи\t830\t879"_s,
             u"  2\tЕфанда\t\tУрманская\t\t\t?\t900"_s,
             u"Путь от общего предка до Персоны 1:"_s,
             u"  1\t3\tИгорь Рюрикович Рюрикович (Старый) (877 - 945)"_s,
             u"  2\t8\tГлеб Олегович Рюрикович (? - ?)"_s,
             u"  Колен от 1-й персоны: 3"_s,
             u"  Предков от 2-й персоны: 6"_s,
             u"  Просмотрено персон всего: 14"_s,
         })
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString() << "\n" << out.toStdString();
    const QStringList time = lines.filter(u"  Время: Всего: "_s);
    ASSERT_EQ(time.size(), 1);
    EXPECT_TRUE(time[0].endsWith(u"  cек."_s));
    EXPECT_TRUE(lines.filter(u"Предупреждение"_s).isEmpty());

    ASSERT_EQ(lca({u"9"_s, u"200"_s}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(out).split(u'\n').contains(
        u"Предупреждение: Данные об общих предках заданных персон ОТСУТСТВУЮТ !"_s))
        << out.toStdString();
}

} // namespace
