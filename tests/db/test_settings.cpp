#include "db/connection/deploymentsettings.h"
#include "db/connection/programfolder.h"
#include "db/connection/settings.h"
#include "db/connection/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace lineo {
void PrintTo(const LineoSettings &s, std::ostream *os)
{
    *os << "{prGroup " << s.prGroup << ", hCal " << s.hCal << ", pCal " << s.pCal << "}";
}
} // namespace lineo

using namespace lineo;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("lineo.ini"));
    }
    QTemporaryDir m_dir;
    QString m_ini;
};

TEST_F(SettingsTest, MissingFileGivesDefaultsAndIsCreatedOnWrite)
{
    const LineoSettings s = SettingsFile::read(m_ini);
    EXPECT_EQ(s, LineoSettings{});
    EXPECT_TRUE(s.prGroup);
    EXPECT_EQ(s.hCal, 0);
    EXPECT_EQ(s.pCal, 0);
    ASSERT_TRUE(SettingsFile::write(m_ini, s));
    EXPECT_EQ(fileBytes(m_ini), QByteArray("[Menu]\r\npr_group=1\r\n\r\n[Pr_Opt]\r\nHCal=0\r\nPCal=0\r\n"));
    EXPECT_EQ(SettingsFile::read(m_ini), s);
}

// Reading: what a file says, and what it gives where it says nothing usable.
TEST_F(SettingsTest, ReadsWhatTheFileHolds)
{
    const struct
    {
        const char *name;
        const char *text;
        LineoSettings expected;
    } cases[] = {
        {"empty file", "", {true, 0, 0}},
        {"Gregorian", "[Pr_Opt]\r\nHCal=1\r\n", {true, 1, 0}},
        {"all three", "[Menu]\r\npr_group=0\r\n[Pr_Opt]\r\nHCal=1\r\nPCal=42\r\n", {false, 1, 42}},
        {"LF line ends, blanks", "[Menu]\n  pr_group = 0  \n\n[Pr_Opt]\nPCal = -3\n", {false, 0, -3}},
        {"other letter case", "[MENU]\r\nPR_GROUP=0\r\n[pr_opt]\r\nhcal=2\r\n", {false, 2, 0}},
        {"no line break at the end", "[Pr_Opt]\r\nPCal=9", {true, 0, 9}},
        {"boolean as any non-zero number", "[Menu]\r\npr_group=5\r\n", {true, 0, 0}},
        {"boolean false", "[Menu]\r\npr_group=0\r\n", {false, 0, 0}},
        {"not a number keeps the default", "[Menu]\r\npr_group=no\r\n[Pr_Opt]\r\nHCal=one\r\nPCal=\r\n", {true, 0, 0}},
        {"hex numbers", "[Pr_Opt]\r\nHCal=$1\r\nPCal=0x10\r\n", {true, 1, 16}},
        {"key in the wrong section", "[Menu]\r\nHCal=1\r\n[Pr_Opt]\r\npr_group=0\r\n", {true, 0, 0}},
        {"first of two sections counts", "[Pr_Opt]\r\nHCal=1\r\n[Pr_Opt]\r\nHCal=0\r\nPCal=4\r\n", {true, 1, 0}},
        {"first of two keys counts", "[Pr_Opt]\r\nPCal=4\r\nPCal=5\r\n", {true, 0, 4}},
        {"comments and unknown lines", "; Линеон\r\n[Menu]\r\n;pr_group=0\r\njunk\r\npr_group=0\r\n", {false, 0, 0}},
        {"UTF-8 mark", "\xEF\xBB\xBF[Pr_Opt]\r\nHCal=1\r\n", {true, 1, 0}},
        {"quoted value", "[Pr_Opt]\r\nPCal=\"7\"\r\n", {true, 0, 7}},
        {"number out of range", "[Pr_Opt]\r\nPCal=99999999999\r\n", {true, 0, 0}},
    };
    for (const auto &c : cases) {
        writeBytes(m_ini, c.text);
        EXPECT_EQ(SettingsFile::read(m_ini), c.expected) << c.name;
    }
}

TEST_F(SettingsTest, UnreadableFileGivesDefaults)
{
    QDir().mkpath(m_ini); // a folder where the file should be
    EXPECT_EQ(SettingsFile::read(m_ini), LineoSettings{});
    EXPECT_FALSE(SettingsFile::write(m_ini, LineoSettings{}));
    EXPECT_TRUE(QFileInfo(m_ini).isDir());
}

// Writing: values change where they stand, everything else stays byte for byte.
TEST_F(SettingsTest, WriteUpdatesInPlaceAndKeepsOtherLines)
{
    const struct
    {
        const char *name;
        const char *before;
        LineoSettings settings;
        const char *after;
    } cases[] = {
        {"values replaced in place",
         "[Menu]\r\npr_group=1\r\n\r\n[Pr_Opt]\r\nHCal=0\r\nPCal=0\r\n", {false, 1, 5},
         "[Menu]\r\npr_group=0\r\n\r\n[Pr_Opt]\r\nHCal=1\r\nPCal=5\r\n"},
        {"unknown lines, sections and keys kept",
         "; written by hand\r\n[Window]\r\nLeft=10\r\n[Pr_Opt]\r\nOther=x y\r\nPCal=3\r\nHCal=1\r\n[Menu]\r\nfoo=bar\r\n",
         {true, 1, 3},
         "; written by hand\r\n[Window]\r\nLeft=10\r\n[Pr_Opt]\r\nOther=x y\r\nPCal=3\r\nHCal=1\r\n[Menu]\r\nfoo=bar\r\npr_group=1\r\n"},
        {"missing key added at the end of its section, before blank lines",
         "[Menu]\r\nfoo=1\r\n\r\n[Pr_Opt]\r\nPCal=2\r\n\r\n[Tail]\r\nz=1\r\n", {true, 0, 2},
         "[Menu]\r\nfoo=1\r\npr_group=1\r\n\r\n[Pr_Opt]\r\nPCal=2\r\nHCal=0\r\n\r\n[Tail]\r\nz=1\r\n"},
        {"missing section added at the end",
         "[Menu]\r\npr_group=0\r\n", {false, 0, 0},
         "[Menu]\r\npr_group=0\r\n\r\n[Pr_Opt]\r\nHCal=0\r\nPCal=0\r\n"},
        {"LF file stays LF",
         "[Menu]\npr_group=0\n", {true, 1, 0},
         "[Menu]\npr_group=1\n\n[Pr_Opt]\nHCal=1\nPCal=0\n"},
        {"no final line break",
         "[Pr_Opt]\r\nHCal=1", {true, 1, 0},
         "[Pr_Opt]\r\nHCal=1\r\nPCal=0\r\n\r\n[Menu]\r\npr_group=1\r\n"},
        {"key of another spelling rewritten, its neighbours kept",
         "[menu]\r\n PR_GROUP = 1 \r\nx=1\r\n", {false, 0, 0},
         "[menu]\r\npr_group=0\r\nx=1\r\n\r\n[Pr_Opt]\r\nHCal=0\r\nPCal=0\r\n"},
        {"CP1251 bytes elsewhere kept",
         "[\xCC\xE5\xED\xFE]\r\n\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n", {true, 0, 0},
         "[\xCC\xE5\xED\xFE]\r\n\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n\r\n[Menu]\r\npr_group=1\r\n\r\n[Pr_Opt]\r\nHCal=0\r\nPCal=0\r\n"},
    };
    for (const auto &c : cases) {
        writeBytes(m_ini, c.before);
        ASSERT_TRUE(SettingsFile::write(m_ini, c.settings)) << c.name;
        EXPECT_EQ(fileBytes(m_ini), QByteArray(c.after)) << c.name;
        EXPECT_EQ(SettingsFile::read(m_ini), c.settings) << c.name;
    }
}

TEST_F(SettingsTest, ValuesFoundAtStartAreWrittenBackUnchanged)
{
    for (const int pCal : {0, 1, -7, 123456}) {
        writeBytes(m_ini, QByteArray("[Menu]\r\npr_group=0\r\n[Pr_Opt]\r\nHCal=1\r\nPCal=") + QByteArray::number(pCal) + "\r\n");
        const QByteArray before = fileBytes(m_ini);
        ASSERT_TRUE(SettingsFile::write(m_ini, SettingsFile::read(m_ini)));
        EXPECT_EQ(fileBytes(m_ini), before) << pCal;
    }
}

// An installed program folder the reader may not write: the settings go to the reader's copy
// and survive from run to run; a writable folder keeps them in its own file.
TEST_F(SettingsTest, StoreFallsBackToTheReadersCopyWhereTheProgramFolderCannotBeWritten)
{
    const QString fallback = m_dir.filePath(QStringLiteral("config/lineon/lineo.ini"));
    {
        const SettingsStore store(m_ini, fallback);
        ASSERT_TRUE(store.write({false, 1, 7}));
        EXPECT_FALSE(QFileInfo::exists(fallback));
        EXPECT_EQ(SettingsStore(m_ini, fallback).read(), (LineoSettings{false, 1, 7}));
    }
    // A "folder" that is a plain file cannot take lineo.ini, whoever runs the program.
    writeBytes(m_dir.filePath(QStringLiteral("plain")), "x");
    const QString unusable = m_dir.filePath(QStringLiteral("plain/lineo.ini"));
    ASSERT_TRUE(SettingsStore(unusable, fallback).write({false, 1, 0}));
    EXPECT_EQ(SettingsStore(unusable, fallback).readPath(), fallback);
    EXPECT_EQ(SettingsStore(unusable, fallback).read(), (LineoSettings{false, 1, 0}));
    // The second run changes them again, in the same file.
    ASSERT_TRUE(SettingsStore(unusable, fallback).write({true, 0, 0}));
    EXPECT_EQ(SettingsStore(unusable, fallback).read(), (LineoSettings{true, 0, 0}));
    EXPECT_EQ(fileBytes(fallback), QByteArray("[Menu]\r\npr_group=1\r\n\r\n[Pr_Opt]\r\nHCal=0\r\nPCal=0\r\n"));
}

TEST_F(SettingsTest, StoreSeedsTheReadersCopyFromAReadOnlyProgramFolder)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    writeBytes(m_ini, "; comment\r\n[Menu]\r\npr_group=1\r\n[Other]\r\nKey=v\r\n");
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString fallback = config.filePath(QStringLiteral("lineon/lineo.ini"));
    QFile::setPermissions(m_ini, QFileDevice::ReadOwner);
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const SettingsStore store(m_ini, fallback);
    EXPECT_EQ(store.readPath(), m_ini);
    const bool written = store.write({false, 1, 0});
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(written);
    EXPECT_EQ(fileBytes(m_ini), QByteArray("; comment\r\n[Menu]\r\npr_group=1\r\n[Other]\r\nKey=v\r\n"));
    EXPECT_EQ(fileBytes(fallback),
              QByteArray("; comment\r\n[Menu]\r\npr_group=0\r\n[Other]\r\nKey=v\r\n\r\n[Pr_Opt]\r\nHCal=1\r\nPCal=0\r\n"));
    EXPECT_EQ(store.read(), (LineoSettings{false, 1, 0}));
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgramWithASeparator)
{
    const QString folder = programFolder();
    EXPECT_TRUE(folder.endsWith(QDir::separator()));
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(QDir::fromNativeSeparators(folder), QFileInfo(QString::fromLocal8Bit(exe)).absolutePath() + u'/');
}

TEST(DeploymentPassword, ComesFromTheEnvironmentOrTheConfigFile)
{
    QTemporaryDir dir;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const bool hadPassword = qEnvironmentVariableIsSet("LINEO_DB_PASSWORD");
    const QByteArray oldPassword = qgetenv("LINEO_DB_PASSWORD");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    const QString conf = dir.filePath(QStringLiteral("lineon/database.conf"));
    EXPECT_EQ(deploymentSettingsFile(), conf);
    QDir().mkpath(QFileInfo(conf).path());

    const struct
    {
        const char *env;   // null: unset
        const char *conf;  // null: no file
        const char *expected;
    } cases[] = {
        {nullptr, nullptr, ""},
        {"env", nullptr, "env"},
        {"", "[Database]\nPassword=file\n", ""}, // set but empty still wins
        {nullptr, "[Database]\nPassword=file\n", "file"},
        {nullptr, "[Database]\nPassword=\"  пароль с пробелами \"\n", "  пароль с пробелами "},
        {nullptr, "[Other]\nPassword=file\n", ""},
    };
    for (const auto &c : cases) {
        if (c.env)
            qputenv("LINEO_DB_PASSWORD", c.env);
        else
            qunsetenv("LINEO_DB_PASSWORD");
        QFile::remove(conf);
        if (c.conf)
            writeBytes(conf, c.conf);
        EXPECT_EQ(deploymentPassword(), QString::fromUtf8(c.expected)) << (c.env ? c.env : "-") << " / " << (c.conf ? c.conf : "-");
    }
    qputenv("XDG_CONFIG_HOME", oldConfig);
    if (hadPassword)
        qputenv("LINEO_DB_PASSWORD", oldPassword);
    else
        qunsetenv("LINEO_DB_PASSWORD");
}

} // namespace
