#pragma once
// A test suite over one Jet file that the suite writes once into a temporary folder, with
// a cache of working copies of its own and a connection opened for each test.
//
//   class MyTest : public lineo::test::FixtureDatabaseTest<MyTest>
//   {
//   public:
//       static void build(lineo::LineoFileBuilder &file) { file.addRow(...); }
//   };

#include "db/connection/lineodatabase.h"
#include "db/jetwriter/lineofilebuilder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace lineo::test {

template <class Derived>
class FixtureDatabaseTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        qputenv("LINEO_CACHE_DIR", QDir(s_dir->path()).filePath(QStringLiteral("cache")).toUtf8());
        LineoFileBuilder file(path());
        Derived::build(file);
        QString error;
        ASSERT_TRUE(file.finish(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString path() { return s_dir->filePath(QStringLiteral("fixture.mdb")); }
    static QString folder() { return s_dir->path(); }

protected:
    void SetUp() override
    {
        m_db.setFileName(path());
        QString error;
        ASSERT_TRUE(m_db.open(&error)) << error.toStdString();
    }

    LineoDatabase m_db;

private:
    static inline std::unique_ptr<QTemporaryDir> s_dir;
};

} // namespace lineo::test
