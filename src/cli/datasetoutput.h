#pragma once
// What the commands of lineo-cli share: opening the database as the program does and writing
// a dataset's rows as tab-separated text or JSON.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <functional>

namespace lineo {
class Dataset;
class ImportProgress;
class LineoDatabase;
}

namespace lineo::cli {

class Arguments;
class Console;

// The file of --db, else the connection's default name.
QString databasePath(const Arguments &arguments);
// Opens the database of --db read-only with the deployment password; throws CliError
// (NoDatabase, the program's failure message) when it cannot. What the file gave warning of
// (a stale row count) goes to the error stream.
// On a terminal, a first open long enough to import shows its progress (runWithProgress).
void openDatabase(LineoDatabase &db, const Arguments &arguments, const Console &console);
// Runs work on a thread; once it has run longer than `after`, a line on the error stream tells
// how far the import is, rewritten five times a second and wiped at the end.
void runWithProgress(const Console &console, const ImportProgress &progress, const std::function<void()> &work,
                     std::chrono::milliseconds after = std::chrono::milliseconds(500));

// Every row of an open dataset: a header line and tab-separated cells (dates
// yyyy-mm-dd[Thh:mm:ss], yes/no true/false, bytes base64, null empty; tab, line breaks and
// backslash in text as \t \n \r \\), or one JSON object {"columns": [...], "rows": [[...]]}.
void writeDataset(const Dataset &dataset, bool json, const Console &console);

QString tsvEscape(const QString &text);

// A value as JSON: dates yyyy-mm-dd[Thh:mm:ss], yes/no true/false, bytes base64, null null.
QJsonValue cellJson(const QVariant &value);
// A row (0-based) of a dataset as one object keyed by its field names.
QJsonObject rowJson(const Dataset &dataset, int row);
// A value as a reader reads it: dates in dateFormat, yes/no "да"/"нет", null empty, tab and
// line breaks escaped.
QString cellText(const QVariant &value, const QString &dateFormat);

} // namespace lineo::cli
