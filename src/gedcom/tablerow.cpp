#include "tablerow.h"

#include <algorithm>
#include <stdexcept>

namespace lineo::gedcom {

TableRow::TableRow(LineoFileBuilder &builder, const QString &table, GedcomImportReport &report)
    : m_builder(builder), m_table(*schema::table(table)), m_handle(builder.tableHandle(table)),
      m_values(m_table.columns.size()), m_report(report)
{
}

int TableRow::column(const QString &name) const
{
    const int i = m_table.columnIndex(name);
    if (i < 0)
        throw std::logic_error("no such column");
    return i;
}

void TableRow::setDate(int column, const QDate &d)
{
    set(column, jet::Value::fromDate(jet::toJetDate(d.year(), d.month(), d.day())));
}

void TableRow::setText(int column, const QString &text)
{
    if (text.isEmpty())
        return;
    const schema::Column &c = m_table.columns[size_t(column)];
    if (c.maxChars > 0 && text.size() > c.maxChars) {
        ++m_report.cutFields[m_table.name + u'.' + c.name];
        set(column, jet::Value::fromText(text.left(c.maxChars).trimmed()));
    } else {
        set(column, jet::Value::fromText(text));
    }
}

void TableRow::add()
{
    m_builder.writer().addRow(m_handle, m_values);
    std::fill(m_values.begin(), m_values.end(), jet::Value());
}

} // namespace lineo::gedcom
