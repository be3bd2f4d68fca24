// lineo-cli report over the written house, run in this process: the three reports in every
// format by the file's ending, the text export's content, and the wrong command lines.
#include "card/cardfixture.h"
#include "support/fixturedatabase.h"
#include "support/guiapplication.h"

#include "cli/commandtable.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lineo;
using namespace lineo::test;
using namespace Qt::StringLiterals;

namespace {

class CliReportTest : public FixtureDatabaseTest<CliReportTest>
{
public:
    static void build(LineoFileBuilder &file) { writeCardFixture(file); }

protected:
    static cli::CapturedRun report(const QStringList &args)
    {
        return cli::runCaptured(QStringList{u"report"_s, u"--db"_s, path()} + args);
    }
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(CliReportTest, EveryReportInEveryFormat)
{
    const struct
    {
        QStringList args;
        const char *start;   // of the file's bytes
    } formats[] = {{{u"x.pdf"_s}, "%PDF-"}, {{u"x.html"_s}, "<!DOCTYPE html>"}, {{u"x.txt"_s}, ""},
                   {{u"x.rtf"_s}, "{\\rtf1"}, {{u"x.csv"_s}, "\xEF\xBB\xBF"}};
    for (const QStringList &which : {QStringList{u"card"_s, u"3"_s}, QStringList{u"notes"_s, u"3"_s},
                                     QStringList{u"lca"_s, u"3"_s, u"4"_s}}) {
        for (const auto &f : formats) {
            const QString file = m_dir.filePath(which.join(u'-') + u'-' + f.args.front());
            const cli::CapturedRun r = report(which + QStringList{file});
            EXPECT_EQ(r.exitCode, 0) << which.join(u' ').toStdString() << r.err.toStdString();
            EXPECT_TRUE(r.out.isEmpty());
            EXPECT_TRUE(QString::fromUtf8(r.err).startsWith(u"Страниц: "_s)) << r.err.toStdString();
            const QByteArray bytes = read(file);
            EXPECT_GT(bytes.size(), 10) << file.toStdString();
            EXPECT_TRUE(bytes.startsWith(f.start)) << file.toStdString();
        }
    }
    const QString card = QString::fromUtf8(read(m_dir.filePath(u"card-3-x.txt"_s)));
    EXPECT_TRUE(card.startsWith(u"Имя :\tБорис\n"_s)) << card.toStdString();
    EXPECT_TRUE(card.contains(u"Зоя  Борисовна Первая,  ,  1150 - 1210\n"_s));
    EXPECT_EQ(QString::fromUtf8(read(m_dir.filePath(u"notes-3-x.txt"_s))), u"Boris ruled in Turov.\n\nСтраница 1 из 1\n"_s);
    const QString lca = QString::fromUtf8(read(m_dir.filePath(u"lca-3-4-x.txt"_s)));
    EXPECT_TRUE(lca.contains(u"3\tПервые\tБорис Андреевич Первый(1125-1190)\n"_s)) << lca.toStdString();
    EXPECT_TRUE(lca.contains(u"1\tАндрей\tПервый\tСтарый\tПервые\t1100\t1170\n"_s)) << lca.toStdString();
    // The kinship line under the persons.
    EXPECT_TRUE(lca.contains(u"\nПерсона 1 — родной брат Персоны 2; Персона 2 — родная сестра Персоны 1\nОбщие предки заданных персон\n"_s))
        << lca.toStdString();
    const QString csv = QString::fromUtf8(read(m_dir.filePath(u"card-3-x.csv"_s)).mid(3));
    EXPECT_TRUE(csv.startsWith(u"Имя :;Борис\r\n"_s)) << csv.toStdString();
}

TEST_F(CliReportTest, WrongCommandLines)
{
    const QString out = m_dir.filePath(u"r.txt"_s);
    const struct
    {
        QStringList args;
        int exit;
        const char16_t *message;
    } cases[] = {
        {{}, 1, u"Не указан отчёт: card, notes или lca"},
        {{u"tree"_s, u"3"_s, out}, 1, u"Неизвестный отчёт: tree"},
        {{u"card"_s, u"3"_s}, 1, u"Для отчёта card нужны КОД и ФАЙЛ"},
        {{u"lca"_s, u"3"_s, out}, 1, u"Для отчёта lca нужны КОД1 КОД2 и ФАЙЛ"},
        {{u"card"_s, u"3"_s, m_dir.filePath(u"r.doc"_s)}, 1, u"Формат файла"},
        {{u"card"_s, u"x"_s, out}, 1, u"Код персоны должен быть целым числом больше 0: x"},
        {{u"notes"_s, u"0"_s, out}, 1, u"Код персоны должен быть целым числом больше 0: 0"},
        {{u"card"_s, u"999"_s, out}, 3, u"Персоны с кодом 999 нет в базе"},
        {{u"lca"_s, u"3"_s, u"999"_s, out}, 3, u"Персоны с кодом 999 нет в базе"},
        {{u"lca"_s, u"1"_s, u"6"_s, out}, 3, u"ОТСУТСТВУЮТ"},
        {{u"card"_s, u"3"_s, m_dir.filePath(u"no/folder/r.txt"_s)}, 3, u"Не удалось записать файл"},
    };
    for (const auto &c : cases) {
        const cli::CapturedRun r = report(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(u' ').toStdString() << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf16(c.message))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(out));
    // The database itself is never an output, whatever its name.
    const QString db = m_dir.filePath(u"base.pdf"_s);
    ASSERT_TRUE(QFile::copy(path(), db));
    const QByteArray before = read(db);
    const cli::CapturedRun r = cli::runCaptured({u"report"_s, u"--db"_s, db, u"card"_s, u"3"_s, db});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(read(db), before);
}

} // namespace
