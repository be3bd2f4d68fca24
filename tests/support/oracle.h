#pragma once
// The independent Jet readers the tests compare against: the npm package mdb-reader
// (tests/oracle/dump.mjs) and mdbtools' command-line tools.

#include "support/shareddata.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace lineo::test {

// Result of `node dump.mjs FILE [PASSWORD]`: {"tables": {NAME: {"columns": [...], "rows": [...]}}}.
// Empty optional when the reader fails (its message in *error).
std::optional<QJsonObject> mdbReaderDump(const QString &file, const QString &password = {},
                                         QString *error = nullptr);

// Runs an mdbtools command (mdb-tables, mdb-schema, mdb-export ...) and returns its stdout;
// empty optional when it fails or is not installed.
std::optional<QByteArray> runMdbTool(const QString &tool, const QStringList &arguments,
                                     QString *error = nullptr);

// Runs a program with arguments; returns exit code (or -1 if it could not start),
// capturing stdout and stderr.
int runProgram(const QString &program, const QStringList &arguments, QByteArray *out,
               QByteArray *err = nullptr, const QString &workingDir = {}, int timeoutMs = 120000);

QString cliPath();         // the built lineo-cli

} // namespace lineo::test
