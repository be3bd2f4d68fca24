#pragma once
// Runs a built search statement on a database file and gives the codes found, in code order.

#include "search/searchstatement.h"

#include "db/connection/lineodatabase.h"
#include "db/dataset/dataset.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace lineo::test {

inline QList<qint64> runSearch(const QString &databasePath, const SearchStatement &s)
{
    LineoDatabase db;
    db.setFileName(databasePath);
    QString error;
    EXPECT_TRUE(db.open(&error)) << error.toStdString();
    Dataset result(&db);
    result.setSql(s.text());
    for (const auto &[name, value] : s.parameters())
        result.setParam(name, value);
    result.open();
    result.sortBy(QStringLiteral("[Name_ID] ASC"));
    QList<qint64> ids;
    for (result.first(); !result.eof(); result.next())
        ids << result.asInteger(QStringLiteral("Name_ID"));
    return ids;
}

} // namespace lineo::test
