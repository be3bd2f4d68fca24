/*
 * Thin wrappers that turn SQLite's C results into owned handles and QString messages. prepare and
 * exec write a failure through the error pointer without testing it, so callers must pass one.
 */
#include "sqliteutil.h"

#include <sqlite3.h>

namespace lineo::sqlite {

namespace {

// Statements can be long (the translated person search); a message quotes their start.
constexpr int QuotedStatementLength = 120;

} // namespace

void StatementDeleter::operator()(sqlite3_stmt *statement) const
{
    sqlite3_finalize(statement);
}

void ConnectionDeleter::operator()(sqlite3 *db) const
{
    // The v2 close waits for statements that are still alive, so a Connection may go before its
    // Statements.
    sqlite3_close_v2(db);
}

QString quoted(const QString &identifier)
{
    QString out = identifier;
    // The name a"b becomes "a""b".
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QByteArray quotedUtf8(const QString &identifier)
{
    return quoted(identifier).toUtf8();
}

QString errorText(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

Statement prepare(sqlite3 *db, const QByteArray &sql, QString *error, unsigned flags)
{
    sqlite3_stmt *raw = nullptr;
    // The tail pointer is null, so text after the first statement is ignored.
    if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), flags, &raw, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sql.left(QuotedStatementLength)) + QStringLiteral(": ") + errorText(db);
        sqlite3_finalize(raw);
        return {};
    }
    return Statement(raw);
}

bool exec(sqlite3 *db, const QString &sql, QString *error)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = sql.left(QuotedStatementLength) + QStringLiteral(": ")
        + QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    // The message was allocated by SQLite and is copied into *error before it goes.
    sqlite3_free(message);
    return false;
}

} // namespace lineo::sqlite
