#pragma once
// One row of a table of the person database being written, filled by column index and
// added; a text wider than its column is cut and counted in the import report.

#include "gedcomimportreport.h"

#include "db/jet/jetformat.h"
#include "db/jetwriter/lineofilebuilder.h"

#include <QDate>
#include <QString>
#include <vector>

namespace lineo::gedcom {

class TableRow
{
public:
    TableRow(LineoFileBuilder &builder, const QString &table, GedcomImportReport &report);

    // The index of a column the schema has; throws std::logic_error otherwise.
    int column(const QString &name) const;

    void set(int column, const jet::Value &v) { m_values[size_t(column)] = v; }
    void setInt(int column, qint64 v) { set(column, jet::Value::fromInt(v)); }
    void setBool(int column, bool v) { set(column, jet::Value::fromBool(v)); }
    void setDate(int column, const QDate &d);
    // Empty text leaves the cell null.
    void setText(int column, const QString &text);

    // Writes the row and clears the values for the next one.
    void add();

private:
    LineoFileBuilder &m_builder;
    const schema::Table &m_table;
    int m_handle;
    std::vector<jet::Value> m_values;
    GedcomImportReport &m_report;
};

} // namespace lineo::gedcom
