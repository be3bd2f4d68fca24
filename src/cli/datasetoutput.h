#pragma once
// What the commands of lineo-cli share: opening the database as the program does and writing
// a dataset's rows as tab-separated text or JSON.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace lineo {
class Dataset;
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
void openDatabase(LineoDatabase &db, const Arguments &arguments, const Console &console);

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
