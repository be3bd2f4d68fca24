#pragma once
// Imports GEDCOM text into a database in a temporary folder and reads its tables back
// through our own Jet reader.

#include "db/jet/jetreader.h"
#include "gedcom/gedcomimporter.h"

#include <QDate>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// Readable failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace lineo::test {

using Rows = std::vector<QVariantMap>;

inline QVariant variantOf(const jet::Value &v)
{
    using K = jet::Value::Kind;
    switch (v.kind) {
    case K::Null: return {};
    case K::Bool: return v.boolean;
    case K::Int: return qlonglong(v.integer);
    case K::Double: return v.real;
    case K::Date: {
        const jet::DateParts d = jet::fromJetDate(v.real);
        return QDate(d.year, d.month, d.day);
    }
    case K::Text: return v.text;
    case K::Bytes: return v.bytes;
    }
    return {};
}

// Every row of a table, by column name; empty when the file or the table cannot be read.
inline Rows readTable(const QString &path, const QString &table)
{
    jet::OpenError error = jet::OpenError::None;
    const std::unique_ptr<jet::JetReader> reader = jet::JetReader::open(path, QString(), &error);
    Rows rows;
    if (!reader)
        return rows;
    const jet::TableDef *def = reader->table(table);
    if (!def)
        return rows;
    reader->scan(*def, [&](const std::vector<jet::Value> &row) {
        QVariantMap m;
        for (size_t i = 0; i < row.size(); ++i)
            m.insert(def->columns[i].name, variantOf(row[i]));
        rows.push_back(m);
        return true;
    });
    return rows;
}

// One import into its own temporary folder.
class Imported
{
public:
    explicit Imported(const QByteArray &gedcom)
    {
        m_status = m_importer.importBytes(gedcom, path());
    }
    QString path() const { return m_dir.filePath(QStringLiteral("out.mdb")); }
    gedcom::GedcomImporter::Status status() const { return m_status; }
    const gedcom::GedcomImportReport &report() const { return m_importer.report(); }
    Rows table(const QString &name) const { return readTable(path(), name); }
    // The Names01 row of a person code.
    QVariantMap person(int id) const
    {
        for (const QVariantMap &r : table(QStringLiteral("Names01")))
            if (r.value(QStringLiteral("Name_ID")).toInt() == id)
                return r;
        return {};
    }

private:
    QTemporaryDir m_dir;
    gedcom::GedcomImporter m_importer;
    gedcom::GedcomImporter::Status m_status;
};

} // namespace lineo::test
