// lineo-cli synth: a generated database is reproducible and keeps the conventions of the
// person database (parents born before children, presence flags, cousin marriages).
#include "cli/commandtable.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lineo;
using namespace Qt::StringLiterals;

namespace {

class SynthTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        qputenv("LINEO_CACHE_DIR", s_dir->filePath(u"cache"_s).toUtf8());
        ASSERT_EQ(synth(u"a.mdb"_s, 7), 0);
    }
    static void TearDownTestSuite() { delete s_dir; }

    static int synth(const QString &name, int seed)
    {
        const cli::CapturedRun r = cli::runCaptured(
            {u"synth"_s, u"--persons"_s, u"3000"_s, u"--seed"_s, QString::number(seed), s_dir->filePath(name)});
        EXPECT_TRUE(r.err.isEmpty()) << r.err.constData();
        return r.exitCode;
    }
    // Rows of a statement as lists of fields.
    static QList<QStringList> query(const QString &sql)
    {
        const cli::CapturedRun r = cli::runCaptured({u"query"_s, u"--db"_s, s_dir->filePath(u"a.mdb"_s), sql});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        QList<QStringList> rows;
        const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < lines.size(); ++i)
            rows << lines.at(i).split(u'\t');
        return rows;
    }
    static QByteArray bytes(const QString &name)
    {
        QFile f(s_dir->filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static inline QTemporaryDir *s_dir = nullptr;
};

TEST_F(SynthTest, sameSeedSameFile)
{
    ASSERT_EQ(synth(u"b.mdb"_s, 7), 0);
    ASSERT_EQ(synth(u"c.mdb"_s, 8), 0);
    EXPECT_FALSE(bytes(u"a.mdb"_s).isEmpty());
    EXPECT_EQ(bytes(u"a.mdb"_s), bytes(u"b.mdb"_s));
    EXPECT_NE(bytes(u"a.mdb"_s), bytes(u"c.mdb"_s));
}

TEST_F(SynthTest, usageErrors)
{
    const QString x = s_dir->filePath(u"x.mdb"_s);
    const struct
    {
        QStringList args;
        const char *message;   // the first line of stderr
    } cases[] = {
        {{u"--persons"_s, u"0"_s, u"--seed"_s, u"1"_s, x}, "Неверное значение --persons: 0\n"},
        {{u"--persons"_s, u"1000001"_s, u"--seed"_s, u"1"_s, x}, "Неверное значение --persons: 1000001\n"},
        {{u"--persons"_s, u"10"_s, u"--seed"_s, u"-1"_s, x}, "Неверное значение --seed: -1\n"},
        {{u"--persons"_s, u"10"_s, x}, "Не указан ключ --seed S\n"},
        {{u"--persons"_s, u"10"_s, u"--seed"_s, u"1"_s}, "Нужен ровно один файл базы\n"},
        {{u"--persons"_s, u"10"_s, u"--seed"_s, u"1"_s, x, x}, "Нужен ровно один файл базы\n"},
    };
    for (const auto &c : cases) {
        const cli::CapturedRun r = cli::runCaptured(QStringList{u"synth"_s} + c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(c.message)) << r.err.constData();
        EXPECT_TRUE(r.err.contains("Использование: lineo-cli synth"));
        EXPECT_FALSE(QFile::exists(x));
    }
}

TEST_F(SynthTest, parentsAreBornBeforeTheirChildrenAndMarryCousins)
{
    const auto rows = query(u"SELECT Name_ID, Father_ID, Mother_ID, Birth_Year, Sex FROM Names01"_s);
    ASSERT_EQ(rows.size(), 3000);
    QHash<int, QStringList> byId;
    for (const QStringList &r : rows)
        byId.insert(r.at(0).toInt(), r);
    int linked = 0;
    for (const QStringList &r : rows) {
        for (int column : {1, 2}) {
            const int parent = r.at(column).toInt();
            if (parent < 1 || parent > 1000000)
                continue;
            ++linked;
            ASSERT_TRUE(byId.contains(parent)) << r.join(u' ').toStdString();
            const QStringList &p = byId.value(parent);
            EXPECT_EQ(p.at(4).toInt(), column) << "father a man, mother a woman";
            if (!p.at(3).isEmpty() && !r.at(3).isEmpty()) {
                EXPECT_GT(r.at(3).toInt(), p.at(3).toInt()) << r.join(u' ').toStdString();
            }
        }
    }
    EXPECT_GT(linked, 2000);

    // Some couple shares a grandparent.
    auto grandparents = [&](int id) {
        QSet<int> out;
        const QStringList &r = byId.value(id);
        for (int column : {1, 2}) {
            const QStringList &p = byId.value(r.value(column).toInt());
            for (int gc : {1, 2})
                if (p.value(gc).toInt() > 0)
                    out.insert(p.value(gc).toInt());
        }
        return out;
    };
    int cousins = 0;
    for (const QStringList &s : query(u"SELECT Own_ID, Spouse_ID FROM Spouses"_s))
        cousins += grandparents(s.at(0).toInt()).intersects(grandparents(s.at(1).toInt())) ? 1 : 0;
    EXPECT_GT(cousins, 0);
}

TEST_F(SynthTest, presenceFlagsMatchPicturesAndNotes)
{
    const auto counted = [](const QList<QStringList> &rows) { return rows.isEmpty() ? -1 : rows.first().first().toInt(); };
    const int withPictures = counted(query(u"SELECT Count(*) FROM Names01 WHERE Pr_Foto > 0"_s));
    EXPECT_GT(withPictures, 0);
    EXPECT_EQ(withPictures, query(u"SELECT DISTINCT Name_id FROM Fotos"_s).size());
    EXPECT_EQ(counted(query(u"SELECT Count(*) FROM Names01 WHERE Pr_Foto > 1"_s)), 0) << "a flag, not a count";
    const int withNotes = counted(query(u"SELECT Count(*) FROM Names01 WHERE Pr_AddInfo > 0"_s));
    EXPECT_GT(withNotes, 0);
    EXPECT_EQ(withNotes, counted(query(u"SELECT Count(*) FROM Names_AddInfo"_s)));
}

} // namespace
