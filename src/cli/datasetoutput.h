#pragma once
// What the commands of lineo-cli share: opening the database as the program does and writing
// a dataset's rows as tab-separated text or JSON.

#include <QString>

namespace lineo {
class Dataset;
class LineoDatabase;
}

namespace lineo::cli {

// Opens read-only with the deployment password; on failure writes the program's failure
// message to stderr and returns false.
bool openDatabase(LineoDatabase &db, const QString &path);

// Every row of an open dataset: a header line and tab-separated cells (dates
// yyyy-mm-dd[Thh:mm:ss], yes/no true/false, bytes base64, null empty; tab, line breaks and
// backslash in text as \t \n \r \\), or one JSON object {"columns": [...], "rows": [[...]]}.
void writeDataset(const Dataset &dataset, bool json);

QString tsvEscape(const QString &text);

} // namespace lineo::cli
