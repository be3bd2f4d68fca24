// lineo-cli lca over the written houses of the common-ancestor search and kinship tests, and
// over the shipped database, run in this process.
#include "kinshiphouse.h"
#include "lcasearchfixture.h"
#include "support/fixturedatabase.h"

#include "cli/commandtable.h"

#include <QFileInfo>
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
                                          u"V1"_s, u"V2"_s, u"degree"_s, u"kinship"_s, u"outcome"_s,
                                          u"warning"_s}));
    // Second cousins through Рюрик and Ефанда.
    EXPECT_EQ(o[u"kinship"_s].toObject(),
              (QJsonObject{{u"first"_s, u"троюродный брат"_s}, {u"second"_s, u"троюродный брат"_s}}));
    EXPECT_EQ(o[u"degree"_s].toObject(), (QJsonObject{{u"n1"_s, 3}, {u"n2"_s, 3}, {u"halfBlood"_s, false}}));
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
    // The shared father is a code without a row, the mothers are not recorded: brothers, no more.
    EXPECT_EQ(o[u"kinship"_s].toObject(), (QJsonObject{{u"first"_s, u"брат"_s}, {u"second"_s, u"брат"_s}}));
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
    EXPECT_TRUE(o.contains(u"kinship"_s) && o[u"kinship"_s].isNull());
    EXPECT_TRUE(o.contains(u"degree"_s) && o[u"degree"_s].isNull());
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
             u"Родство через общего предка 1: Персона 1 — троюродный брат Персоны 2; Персона 2 — троюродный брат Персоны 1"_s,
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
    EXPECT_FALSE(out.contains("Родство"));
}

struct KinshipPair
{
    const char *what;
    int p1;
    int p2;
    const char *first;    // null: no kinship
    const char *second;
    int n1;
    int n2;
    bool halfBlood;
    bool twoLines;
};

void expectKinship(const QJsonObject &o, const KinshipPair &c)
{
    if (!c.first) {
        EXPECT_TRUE(o.contains(u"kinship"_s) && o[u"kinship"_s].isNull()) << c.what;
        EXPECT_TRUE(o.contains(u"degree"_s) && o[u"degree"_s].isNull()) << c.what;
        return;
    }
    EXPECT_EQ(o[u"kinship"_s].toObject(), (QJsonObject{{u"first"_s, QString::fromUtf8(c.first)},
                                                       {u"second"_s, QString::fromUtf8(c.second)}}))
        << c.what;
    EXPECT_EQ(o[u"degree"_s].toObject(),
              (QJsonObject{{u"n1"_s, c.n1}, {u"n2"_s, c.n2}, {u"halfBlood"_s, c.halfBlood}}))
        << c.what;
}

class KinshipCliTest : public FixtureDatabaseTest<KinshipCliTest>
{
public:
    static void build(LineoFileBuilder &file) { writeKinshipHouse(file); }
};

TEST_F(KinshipCliTest, KinshipOfFixturePairs)
{
    const KinshipPair cases[] = {
        {"siblings", 10, 11, "родной брат", "родная сестра", 1, 1, false, false},
        {"half-siblings by the father", 10, 12, "единокровный брат", "единокровный брат", 1, 1, true, false},
        {"half-siblings by the mother", 13, 10, "единоутробный брат", "единоутробный брат", 1, 1, true, false},
        {"first cousins", 30, 32, "двоюродный брат", "двоюродная сестра", 2, 2, false, false},
        {"grandfather", 1, 30, "дед", "внук", 0, 2, false, false},
        {"grandson", 30, 1, "внук", "дед", 2, 0, false, false},
        {"uncle and niece", 10, 32, "дядя", "племянница", 1, 2, false, false},
        {"niece and uncle", 32, 10, "племянница", "дядя", 2, 1, false, false},
        {"second cousins once removed", 40, 50, "троюродный дядя", "троюродный племянник", 3, 4, false, false},
        {"the same, reversed", 50, 40, "троюродный племянник", "троюродный дядя", 4, 3, false, false},
        {"sex not set", 42, 40, "родной брат/родная сестра", "родной брат", 1, 1, false, false},
        {"by two lines", 70, 71, "двоюродный брат", "двоюродная сестра", 2, 2, false, true},
        {"no common ancestor", 20, 21, nullptr, nullptr, 0, 0, false, false},
    };
    for (const KinshipPair &c : cases) {
        const QStringList args{u"lca"_s, u"--db"_s, path(), QString::number(c.p1), QString::number(c.p2)};
        const cli::CapturedRun json = cli::runCaptured(args + QStringList{u"--json"_s});
        ASSERT_EQ(json.exitCode, 0) << c.what << json.err.toStdString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json.out, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << c.what;
        expectKinship(doc.object(), c);

        const cli::CapturedRun text = cli::runCaptured(args);
        ASSERT_EQ(text.exitCode, 0) << c.what << text.err.toStdString();
        const QStringList kinship = QString::fromUtf8(text.out).split(u'\n').filter(u"Родство через общего предка"_s);
        if (!c.first) {
            EXPECT_TRUE(kinship.isEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(kinship.size(), 1) << c.what;
        const QString line = u"Персона 1 — "_s + QString::fromUtf8(c.first) + u" Персоны 2; Персона 2 — "_s
                             + QString::fromUtf8(c.second) + u" Персоны 1"_s + (c.twoLines ? u" (по двум линиям)"_s : QString());
        EXPECT_TRUE(kinship[0].endsWith(u": "_s + line)) << c.what << "\n" << kinship[0].toStdString();
    }
}

// The shipped database: grandsons of Ярослав Мудрый by different sons, his son and his
// granddaughter, the last emperor and his Greek cousin, a king of Greece and his niece.
TEST(KinshipCliShipped, KinshipOfRealPersons)
{
    const QString db = QStringLiteral(LINEO_SHIPPED_DATABASE);
    ASSERT_TRUE(QFileInfo::exists(db)) << db.toStdString();
    const KinshipPair cases[] = {
        {"Владимир Всеволодович and Ярополк Изяславич", 23, 92, "двоюродный брат", "двоюродный брат", 2, 2, false, false},
        {"Святослав and Всеволод Ярославичи", 17, 20, "родной брат", "родной брат", 1, 1, false, false},
        {"Анна and Ростислав Всеволодовичи", 59, 60, "единокровная сестра", "единокровный брат", 1, 1, true, false},
        {"Елизавета Ярославна and Глеб Святославич", 56, 200, "тётя", "племянник", 1, 2, false, false},
        {"Ярослав Мудрый and Владимир Всеволодович", 13, 23, "дед", "внук", 0, 2, false, false},
        {"Николай II and Николай of Greece", 1220, 1184, "двоюродный брат", "двоюродный брат", 2, 2, false, false},
        {"Георг I of Greece and Ольга Александровна", 1182, 1233, "дядя", "племянница", 1, 2, false, false},
        {"Николай II and Ярослав Мудрый", 1220, 13, nullptr, nullptr, 0, 0, false, false},
    };
    for (const KinshipPair &c : cases) {
        const cli::CapturedRun r = cli::runCaptured(
            {u"lca"_s, u"--db"_s, db, QString::number(c.p1), QString::number(c.p2), u"--json"_s});
        ASSERT_EQ(r.exitCode, 0) << c.what << r.err.toStdString();
        expectKinship(QJsonDocument::fromJson(r.out).object(), c);
    }
}

} // namespace
