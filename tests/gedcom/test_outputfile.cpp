// The importer's output file: created exclusively under a fresh name, written through its
// own descriptor, renamed over the target, removed on failure only while it is still ours.
#include "gedcom/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lineo::gedcom;
using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList entries(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
}

TEST(OutputFile, FreshNameEachTimeAndRenamedOverTarget)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"out.mdb"_s);
    OutputFile a(target), b(target);
    QString error;
    ASSERT_TRUE(a.create(&error)) << error.toStdString();
    ASSERT_TRUE(b.create(&error)) << error.toStdString();
    EXPECT_NE(a.temporaryPath(), b.temporaryPath());
    EXPECT_EQ(QFileInfo(a.temporaryPath()).dir(), QDir(dir.path()));
    EXPECT_TRUE(QFileInfo(a.temporaryPath()).fileName().startsWith(u"out.mdb."_s));
    ASSERT_TRUE(writeAll(a.writePath(), "first"));
    ASSERT_TRUE(writeAll(b.writePath(), "second"));
    ASSERT_TRUE(a.commit(&error)) << error.toStdString();
    EXPECT_EQ(contents(target), QByteArray("first"));
    ASSERT_TRUE(b.commit(&error)) << error.toStdString();
    EXPECT_EQ(contents(target), QByteArray("second"));
    EXPECT_EQ(entries(dir), QStringList{u"out.mdb"_s});
}

TEST(OutputFile, UncommittedFileRemoved)
{
    QTemporaryDir dir;
    {
        OutputFile out(dir.filePath(u"out.mdb"_s));
        QString error;
        ASSERT_TRUE(out.create(&error));
        ASSERT_TRUE(writeAll(out.writePath(), "half"));
    }
    EXPECT_TRUE(entries(dir).isEmpty());
}

TEST(OutputFile, MissingFolderFailsInRussian)
{
    QTemporaryDir dir;
    OutputFile out(dir.filePath(u"missing/out.mdb"_s));
    QString error;
    EXPECT_FALSE(out.create(&error));
    EXPECT_TRUE(error.startsWith(u"Не удалось создать файл в папке"_s)) << error.toStdString();
}

// The temporary name replaced by a link while the file is written: the writing still goes to
// our own file, the link's target is never written, and the stranger's link is neither
// renamed over the target nor removed.
TEST(OutputFile, ReplacedTemporaryNameNotFollowed)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"out.mdb"_s), victim = dir.filePath(u"victim"_s);
    ASSERT_TRUE(writeAll(victim, "victim"));
    ASSERT_TRUE(writeAll(target, "old"));
    QString error, link;
    {
        OutputFile out(target);
        ASSERT_TRUE(out.create(&error));
        link = out.temporaryPath();
        ASSERT_TRUE(QFile::rename(link, dir.filePath(u"moved"_s)));
        ASSERT_TRUE(QFile::link(victim, link));
        ASSERT_TRUE(writeAll(out.writePath(), "import"));
        EXPECT_FALSE(out.commit(&error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(contents(victim), QByteArray("victim"));
    EXPECT_EQ(contents(target), QByteArray("old"));
    EXPECT_EQ(contents(dir.filePath(u"moved"_s)), QByteArray("import"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

} // namespace
