#pragma once
// Owned SQLite handles and the quoting of names, for code that talks to SQLite directly.

#include <QByteArray>
#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace lineo::sqlite {

struct StatementDeleter
{
    void operator()(sqlite3_stmt *statement) const;
};
struct ConnectionDeleter
{
    void operator()(sqlite3 *db) const;
};
// Finalized / closed (sqlite3_close_v2) when they go out of scope.
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

// A table, column or schema name as an SQL identifier: in double quotes, inner quotes doubled.
QString quoted(const QString &identifier);
QByteArray quotedUtf8(const QString &identifier);

// The connection's last error text.
QString errorText(sqlite3 *db);

// One prepared statement (flags: SQLITE_PREPARE_*); null on failure, with *error set to the
// start of the statement and SQLite's message.
Statement prepare(sqlite3 *db, const QByteArray &sql, QString *error, unsigned flags = 0);
// Runs statements that return no rows; false with *error set on the first failure.
bool exec(sqlite3 *db, const QString &sql, QString *error);

} // namespace lineo::sqlite
