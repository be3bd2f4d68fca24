#pragma once
// The real files some tests read (Access files, GEDCOM files): the folder LINEO_TEST_DATA_DIR
// names at configure time. A test that reads them starts with
//   LINEO_SKIP_WITHOUT_SHARED_DATA();
// and is skipped, with the reason, where the folder is absent; a file missing from a folder
// that is there still fails the test.

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>
#include <string>

namespace lineo::test {

inline QString sharedDataDir()
{
    return QDir::cleanPath(QStringLiteral(LINEO_SHARED_DATA_DIR));
}

// Why the shared data cannot be read; empty when its folder is there.
inline std::string sharedDataMissing()
{
    if (QFileInfo(sharedDataDir()).isDir())
        return {};
    return "shared test data not found at " + sharedDataDir().toStdString()
           + " (set LINEO_TEST_DATA_DIR when configuring): skipped";
}

} // namespace lineo::test

#define LINEO_SKIP_WITHOUT_SHARED_DATA()                                                        \
    do {                                                                                        \
        if (const std::string lineoWhyNoData = ::lineo::test::sharedDataMissing();              \
            !lineoWhyNoData.empty())                                                            \
            GTEST_SKIP() << lineoWhyNoData;                                                     \
    } while (false)
