#pragma once
// Reads a Jet 4 (Access 2000-2003) file: catalog, table definitions and rows.
// The file is only ever opened for reading.

#include "jetformat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace lineo::jet {

enum class OpenError {
    None,
    Missing,       // no such file or it cannot be opened for reading
    NotJet4,       // not a Jet file, or a Jet 3 file
    Corrupt,       // truncated or inconsistent structure
    WrongPassword,
};

class JetReaderPrivate;

class JetReader
{
public:
    ~JetReader();

    // Opens and checks the header, the password and the catalog. On failure returns null,
    // sets *error and a technical *detail (never containing the password).
    static std::unique_ptr<JetReader> open(const QString &path, const QString &password,
                                           OpenError *error, QString *detail = nullptr);
    // The same over bytes already in memory (tests, fuzzing); the reader keeps a reference.
    static std::unique_ptr<JetReader> openData(const QByteArray &bytes, const QString &password,
                                               OpenError *error, QString *detail = nullptr);

    double creationDate() const;             // Jet date from the header
    QStringList tableNames() const;          // user tables, in catalog order
    QStringList systemTableNames() const;
    const TableDef *table(const QString &name) const; // case-insensitive; null when absent

    // Visits every live row of the table in stored order (data pages in usage-map order,
    // rows in row-table order; overflow rows read where they now live, deleted rows skipped).
    // The visitor gets one Value per column of TableDef::columns; it returns false to stop.
    // Returns false and sets *error when the table's pages are corrupt.
    using RowVisitor = std::function<bool(const std::vector<Value> &row)>;
    bool scan(const TableDef &table, const RowVisitor &visit, QString *error = nullptr) const;
    // The same for part `part` (from 0) of `parts` about equal parts of the table's data pages:
    // the parts in turn give the rows of the whole scan, each once, in its order. The whole table
    // is checked as by scan(); only the rows of the part are decoded.
    bool scanPart(const TableDef &table, int part, int parts, const RowVisitor &visit,
                  QString *error = nullptr) const;

private:
    JetReader();
    std::unique_ptr<JetReaderPrivate> d;
};

} // namespace lineo::jet
